// Rings a call into the running program through its local caller-ID source, for demonstrations,
// screenshots and end-to-end checks:
//   cabdesk-ring 09121234567 --line 2
//   cabdesk-ring P                      a withheld number
//   cabdesk-ring --disconnect [--device 1]
// The program must run with CallerId/Source "local" (the default) under the same user.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "calls/caller_id_sources.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("cabdesk-ring"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Delivers a simulated caller-ID call to the running program."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("number"), QStringLiteral("the calling number"));
  QCommandLineOption line_option(QStringLiteral("line"), QStringLiteral("line number (default 1)"), QStringLiteral("line"),
                                 QStringLiteral("1"));
  QCommandLineOption disconnect_option(QStringLiteral("disconnect"), QStringLiteral("report a disconnected device"));
  QCommandLineOption device_option(QStringLiteral("device"), QStringLiteral("device number for --disconnect (default 1)"),
                                   QStringLiteral("device"), QStringLiteral("1"));
  QCommandLineOption name_option(QStringLiteral("name"), QStringLiteral("local socket name of the program"),
                                 QStringLiteral("name"), cabdesk::LocalRingServerName());
  parser.addOptions({line_option, disconnect_option, device_option, name_option});
  parser.process(app);

  QString command;
  if (parser.isSet(disconnect_option)) {
    command = QStringLiteral("DISCONNECT ") + parser.value(device_option);
  } else if (parser.positionalArguments().size() == 1) {
    command = QStringLiteral("CALL ") + parser.value(line_option) + QLatin1Char(' ') + parser.positionalArguments().first();
  } else {
    parser.showHelp(2);
  }
  QString error;
  if (!cabdesk::SendRingCommand(parser.value(name_option), command, 3000, &error)) {
    QTextStream(stderr) << "cabdesk-ring: " << error << '\n';
    return 1;
  }
  return 0;
}
