// Makes this Jalali year's database on a PostgreSQL server, with its first administrator, for
// scripts/server. The administrator's password is read from standard input (one line), never
// from the command line; the server password comes from libpq's password file.
//   cabdesk-server-year --host HOST --port PORT --user ROLE --prefix cabdesk_ --admin NAME < password
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include "calendar/jalali.h"
#include "data/database.h"
#include "data/database_server.h"
#include "data/yearly_files.h"
#include "shell/session.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("cabdesk-server-year"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Makes this year's CabDesk database on a PostgreSQL server."));
  parser.addHelpOption();
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("server host or socket folder"), QStringLiteral("host"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("port"));
  const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("database role"), QStringLiteral("role"));
  const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("database name prefix"), QStringLiteral("prefix"),
                                  QStringLiteral("cabdesk_"));
  const QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("first administrator's user name"),
                                 QStringLiteral("name"), QStringLiteral("admin"));
  parser.addOptions({host, port, user, prefix, admin});
  parser.process(app);

  using namespace cabdesk;
  DatabaseServer server;
  server.backend = Backend::kPostgres;
  server.host = parser.value(host);
  server.port = parser.value(port).toInt();
  server.user = parser.value(user);
  server.name_prefix = parser.value(prefix);
  SetDefaultDatabaseServer(server);

  QTextStream out(stdout);
  QTextStream err(stderr);
  const QString year = TodayJalali(QDateTime::currentDateTime()).left(4);
  const QString file = QStringLiteral("/") + year + QStringLiteral(".sqlite");
  Database db(QStringLiteral("server_year"));
  QString detail;
  if (db.YearExists(file, &detail)) {
    out << "The database " << DatabaseNameForFile(server, file) << " exists already.\n";
    return 0;
  }
  if (!detail.isEmpty()) {
    err << "Cannot reach the server: " << detail << '\n';
    return 1;
  }
  const QString password = QTextStream(stdin).readLine();
  if (password.isEmpty()) {
    err << "No administrator password given.\n";
    return 2;
  }
  if (!CreateFirstDatabase(db, file, parser.value(admin), password, &detail)) {
    err << "Cannot make the database: " << detail << '\n';
    return 1;
  }
  db.Close();
  out << "Made " << DatabaseNameForFile(server, file) << " with the administrator " << parser.value(admin) << ".\n";
  return 0;
}
