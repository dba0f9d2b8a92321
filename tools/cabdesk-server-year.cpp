// Makes and keeps a Jalali year's database on a PostgreSQL server, for scripts/server. It works
// as the owner of the databases (--owner: connected as a superuser, it takes that role):
//   - the year's database there: its schema brought up to date and its rights applied again;
//   - missing, with another year on the server: made from the nearest other year (registers and
//     users carried over, day tables empty);
//   - missing, with no year at all: made as a first database with its first administrator, whose
//     password is read from standard input (one line), never from the command line.
// --check only says which of these it would be (exit 0: nothing needs a password, 3: the first
// administrator's password is needed, 1: the server cannot be reached).
//   cabdesk-server-year --host HOST --port PORT --user SUPERUSER --owner ROLE --prefix cabdesk_ \
//     --admin NAME [--year 1405] [--check] < password
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include "calendar/jalali.h"
#include "data/database.h"
#include "data/database_server.h"
#include "data/server_roles.h"
#include "data/yearly_files.h"
#include "shell/session.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("cabdesk-server-year"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Makes and keeps a year's CabDesk database on a PostgreSQL server."));
  parser.addHelpOption();
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("server host or socket folder"), QStringLiteral("host"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("port"));
  const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("role to connect as (a superuser, or the owner)"),
                                QStringLiteral("role"));
  const QCommandLineOption owner(QStringLiteral("owner"), QStringLiteral("owner of the databases (SET ROLE)"),
                                 QStringLiteral("role"));
  const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("database name prefix"), QStringLiteral("prefix"),
                                  QStringLiteral("cabdesk_"));
  const QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("first administrator's user name"),
                                 QStringLiteral("name"), QStringLiteral("admin"));
  const QCommandLineOption year_option(QStringLiteral("year"), QStringLiteral("Jalali year (default: this year)"),
                                       QStringLiteral("year"));
  const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("only say whether a password is needed"));
  parser.addOptions({host, port, user, owner, prefix, admin, year_option, check});
  parser.process(app);

  using namespace cabdesk;
  DatabaseServer server;
  server.backend = Backend::kPostgres;
  server.host = parser.value(host);
  server.port = parser.value(port).toInt();
  server.user = parser.value(user);
  server.owner = parser.value(owner);
  server.name_prefix = parser.value(prefix);
  SetDefaultDatabaseServer(server);

  QTextStream out(stdout);
  QTextStream err(stderr);
  const int year = parser.isSet(year_option) ? parser.value(year_option).toInt()
                                             : TodayJalali(QDateTime::currentDateTime()).left(4).toInt();
  if (year < 1000 || year > 9999) {
    err << "Not a Jalali year: " << parser.value(year_option) << '\n';
    return 2;
  }
  const QString file = YearFilePath(QStringLiteral("/"), year);
  const QString name = DatabaseNameForFile(server, file);
  Database db(QStringLiteral("server_year"));
  QString detail;
  const QStringList names = db.ServerDatabases(&detail);
  if (names.isEmpty()) {
    err << "Cannot reach the server: " << detail << '\n';
    return 1;
  }
  bool other_year = false;
  for (int k = 1; k <= 200 && !other_year; ++k) {
    other_year = names.contains(DatabaseNameForFile(server, YearFilePath(QStringLiteral("/"), year - k))) ||
                 names.contains(DatabaseNameForFile(server, YearFilePath(QStringLiteral("/"), year + k)));
  }
  if (parser.isSet(check)) return names.contains(name) || other_year ? 0 : 3;

  if (names.contains(name)) {
    if (db.Open(file, &detail) != OpenResult::kOk) {
      err << "Cannot open " << name << ": " << detail << '\n';
      return 1;
    }
    try {
      OpenDatabaseTables(db);
      ApplyServerPrivileges(db);
    } catch (const DbError& e) {
      err << "Cannot bring " << name << " up to date: " << e.what() << '\n';
      return 1;
    }
    db.Close();
    out << "The database " << name << " is there; its schema and rights are up to date.\n";
    return 0;
  }
  if (other_year) {
    const NewYearResult made = CreateNewYearDatabase(db, QStringLiteral("/"), year, &detail);
    if (made == NewYearResult::kCreated) {
      out << "Made " << name << " from the nearest other year, with its users.\n";
      return 0;
    }
    if (made == NewYearResult::kFailed) {
      err << "Cannot make " << name << ": " << detail << '\n';
      return 1;
    }
  }
  const QString password = QTextStream(stdin).readLine();
  if (password.isEmpty()) {
    err << "No password given for the first administrator " << parser.value(admin) << ".\n";
    return 2;
  }
  if (!CreateFirstDatabase(db, file, parser.value(admin), password, &detail)) {
    err << "Cannot make the database " << name << ": " << detail << '\n';
    return 1;
  }
  db.Close();
  out << "Made " << name << " with the administrator " << parser.value(admin) << ".\n";
  return 0;
}
