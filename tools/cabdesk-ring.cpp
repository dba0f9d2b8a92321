// Rings calls into the running program through its local caller-ID source, for demonstrations,
// screenshots and end-to-end checks:
//   cabdesk-ring 09121234567 --line 2
//   cabdesk-ring P                      a withheld number
//   cabdesk-ring 0912100 --count 500 --rate 50
//                                       500 calls, 50 a second, numbers 09121000000 ... counting up
//   cabdesk-ring --disconnect [--device 1]
// Each call is answered once the program has stored it ("OK") or could not ("ERROR <reason>");
// the reason is printed. The program must run with CallerId/Source "local" (the default) under
// the same user.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTextStream>
#include <QThread>

#include "calls/caller_id_sources.h"

namespace {

// A flood on one connection: `count` calls at `rate` a second, then every answer read.
int Flood(const QString& server, int line, const QString& first_number, int count, int rate) {
  QTextStream err(stderr);
  QTextStream out(stdout);
  QLocalSocket socket;
  socket.connectToServer(server);
  if (!socket.waitForConnected(3000)) {
    err << "cabdesk-ring: " << socket.errorString() << '\n';
    return 1;
  }
  // The numbers count up from the given one, padded to its length.
  const int width = int(first_number.size());
  const qlonglong base = first_number.toLongLong();
  QElapsedTimer clock;
  clock.start();
  QByteArray answers;
  for (int i = 0; i < count; ++i) {
    const QString number = QStringLiteral("%1").arg(base + i, width, 10, QLatin1Char('0'));
    socket.write(QStringLiteral("CALL %1 %2\n").arg(line).arg(number).toUtf8());
    socket.flush();
    if (rate > 0) {
      const qint64 due = qint64(i + 1) * 1000 / rate;
      while (clock.elapsed() < due) {
        socket.waitForReadyRead(int(due - clock.elapsed()));
        answers += socket.readAll();
      }
    }
    answers += socket.readAll();
  }
  const qint64 sent_ms = clock.elapsed();
  while (answers.count('\n') < count && socket.waitForReadyRead(10000)) answers += socket.readAll();
  int ok = 0;
  int refused = 0;
  for (const QByteArray& a : answers.split('\n')) {
    if (a == "OK") {
      ++ok;
    } else if (a.startsWith("ERROR")) {
      ++refused;
      if (refused <= 5) err << "cabdesk-ring: " << QString::fromUtf8(a.mid(6)) << '\n';
    }
  }
  out << "sent " << count << " in " << sent_ms << " ms; stored (OK) " << ok << ", refused " << refused
      << ", unanswered " << (count - ok - refused) << " after " << clock.elapsed() << " ms\n";
  return ok == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("cabdesk-ring"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Delivers simulated caller-ID calls to the running program."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("number"), QStringLiteral("the calling number"));
  QCommandLineOption line_option(QStringLiteral("line"), QStringLiteral("line number (default 1)"), QStringLiteral("line"),
                                 QStringLiteral("1"));
  QCommandLineOption disconnect_option(QStringLiteral("disconnect"), QStringLiteral("report a disconnected device"));
  QCommandLineOption device_option(QStringLiteral("device"), QStringLiteral("device number for --disconnect (default 1)"),
                                   QStringLiteral("device"), QStringLiteral("1"));
  QCommandLineOption name_option(QStringLiteral("name"), QStringLiteral("local socket name of the program"),
                                 QStringLiteral("name"), cabdesk::LocalRingServerName());
  QCommandLineOption count_option(QStringLiteral("count"),
                                  QStringLiteral("send this many calls, the number counting up (default 1)"),
                                  QStringLiteral("count"), QStringLiteral("1"));
  QCommandLineOption rate_option(QStringLiteral("rate"), QStringLiteral("calls a second with --count (default: at once)"),
                                 QStringLiteral("rate"), QStringLiteral("0"));
  parser.addOptions({line_option, disconnect_option, device_option, name_option, count_option, rate_option});
  parser.process(app);

  const int count = parser.value(count_option).toInt();
  if (!parser.isSet(disconnect_option) && parser.positionalArguments().size() == 1 && count > 1) {
    return Flood(parser.value(name_option), parser.value(line_option).toInt(), parser.positionalArguments().first(),
                 count, parser.value(rate_option).toInt());
  }
  QString command;
  if (parser.isSet(disconnect_option)) {
    command = QStringLiteral("DISCONNECT ") + parser.value(device_option);
  } else if (parser.positionalArguments().size() == 1) {
    command = QStringLiteral("CALL ") + parser.value(line_option) + QLatin1Char(' ') + parser.positionalArguments().first();
  } else {
    parser.showHelp(2);
  }
  QString error;
  if (!cabdesk::SendRingCommand(parser.value(name_option), command, 10000, &error)) {
    QTextStream(stderr) << "cabdesk-ring: " << error << '\n';
    return 1;
  }
  return 0;
}
