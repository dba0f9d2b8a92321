// Database on a PostgreSQL server: one database per Jalali year, shared by every desk.
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>

#include "data/database.h"
#include "data/pg_dialect.h"
#include "data/schema.h"
#include "data/server_link.h"
#include "data/server_credentials.h"

namespace cabdesk {
namespace {

// The server's maintenance database, where databases are listed, made and dropped.
const QString kMaintenanceDatabase = QStringLiteral("postgres");

QString Quoted(const QString& identifier) {
  QString q = identifier;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// A short-lived connection of its own (the maintenance database, or a check).
class Scratch {
 public:
  explicit Scratch(const QString& name) : name_(name) {}
  ~Scratch() {
    if (QSqlDatabase::contains(name_)) {
      {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(name_);
    }
  }
  QSqlDatabase Get() const { return QSqlDatabase::database(name_, false); }
  const QString& Name() const { return name_; }

 private:
  QString name_;
};

}  // namespace

void Database::SetSignIn(const QString& user_name, const QString& password) {
  sign_in_user_ = user_name;
  sign_in_password_ = password;
}

void Database::ClearSignIn() {
  sign_in_user_.clear();
  sign_in_password_.clear();
}

DatabaseServer Database::ToolServer() const {
  DatabaseServer tool = server_;
  if (server_.sign_in_as_user && !sign_in_user_.isEmpty()) {
    tool.sign_in_as_user = false;
    tool.user = RoleNameForUser(server_, sign_in_user_);
    tool.password = sign_in_password_;
  }
  return tool;
}

bool Database::ServerAcceptsPassword(const QString& file_path, const QString& user_name, const QString& password,
                                     QString* detail) const {
  const QString role = RoleNameForUser(server_, user_name);
  if (role.isEmpty() || password.isEmpty()) return false;
  Scratch check(name_ + QStringLiteral("_password"));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), check.Name());
  if (!server_.host.isEmpty()) db.setHostName(server_.host);
  if (server_.port > 0) db.setPort(server_.port);
  db.setUserName(role);
  db.setPassword(password);
  db.setDatabaseName(DatabaseNameForFile(server_, file_path));
  db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=CabDesk"));
  const bool ok = db.open();
  if (!ok && detail) *detail = db.lastError().text();
  db.close();
  return ok;
}

bool Database::ConnectPostgres(const QString& connection, const QString& database, QString* detail) const {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!db.isValid()) {
      if (detail) *detail = QStringLiteral("%1: the PostgreSQL driver (QPSQL) is not installed").arg(ServerDisplayName(server_));
      QSqlDatabase::removeDatabase(connection);
      return false;
    }
    if (!server_.host.isEmpty()) db.setHostName(server_.host);
    if (server_.port > 0) db.setPort(server_.port);
    if (server_.sign_in_as_user && !sign_in_user_.isEmpty()) {
      // The signed-in user's own role; the server checks his password.
      db.setUserName(RoleNameForUser(server_, sign_in_user_));
      db.setPassword(sign_in_password_);
    } else if (!server_.user.isEmpty()) {
      db.setUserName(server_.user);
      if (!server_.password.isEmpty()) db.setPassword(server_.password);
    }
    db.setDatabaseName(database);
    // Otherwise the password comes from libpq's password file, never from here. A connection that
    // goes silent ends within about half a minute at both ends (data/server_link.h).
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=CabDesk;") + KeepAliveOptions());
    bool opened = db.open();
    if (opened) {
      QSqlQuery set(db);
      set.exec(QStringLiteral("SET client_min_messages=warning"));
      // Another desk's write transaction is waited for, but not forever: the operation then
      // fails with a message and rolls back.
      set.exec(QStringLiteral("SET lock_timeout='20s'"));
      // Every statement is planned for the values it runs with. A statement kept prepared would
      // otherwise go over, after its fifth run, to one plan made for no values at all: the caller
      // lookup (five telephone columns, ORDER BY R LIMIT 1) then walked the whole register in R
      // order instead of using the five telephone indexes (over a second a call at 100,000
      // customers). Planning again costs a fraction of a millisecond.
      set.exec(QStringLiteral("SET plan_cache_mode=force_custom_plan"));
      // The set-up tool connects as a superuser and works as the databases' owner.
      if (server_.owner.isEmpty() || set.exec(QStringLiteral("SET ROLE %1").arg(Quoted(server_.owner)))) return true;
      if (detail) *detail = QStringLiteral("%1: SET ROLE %2: %3").arg(ServerDisplayName(server_), server_.owner, set.lastError().text());
      set.finish();
      db.close();
    }
    if (!opened && detail) {
      *detail = QStringLiteral("%1/%2: %3")
                    .arg(ServerDisplayName(server_), database, db.lastError().databaseText().trimmed().isEmpty()
                                                                   ? db.lastError().text()
                                                                   : db.lastError().databaseText().trimmed());
      // libpq passes over a password file others may read, and then says only that no password
      // was given: the file and its mode are named.
      const QString loose = LoosePasswordFileProblem();
      if (detail->contains(QLatin1String("no password supplied")) && !loose.isEmpty()) *detail += QLatin1Char('\n') + loose;
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return false;
}

static bool SaysMissingDatabase(const QString& detail) {
  return detail.contains(QLatin1String("does not exist")) && detail.contains(QLatin1String("database"));
}

OpenResult Database::OpenPostgres(const QString& file_path, QString* detail) {
  const QString name = DatabaseNameForFile(server_, file_path);
  QString why;
  if (!ConnectPostgres(name_, name, &why)) {
    if (detail) *detail = why;
    return SaysMissingDatabase(why) ? OpenResult::kMissing : OpenResult::kNoServer;
  }
  path_ = file_path;
  QStringList tables;
  {
    QSqlQuery q(Connection());
    if (!q.exec(QStringLiteral("SELECT table_name::text FROM information_schema.tables WHERE table_schema=current_schema()"))) {
      if (detail) *detail = q.lastError().text();
      // The connection lost on its first statement (the server went down meanwhile) says
      // nothing about the database: only an answer of the server is a verdict.
      const bool lost = IsConnectionLoss(DbError(q.lastError().text(), 0, q.lastError().nativeErrorCode(), QString(), true)) ||
                        ConnectionBroken(*this);
      q = QSqlQuery();
      Close();
      return lost ? OpenResult::kNoServer : OpenResult::kDamaged;
    }
    while (q.next()) tables << q.value(0).toString().toLower();
  }
  for (const QString& t : schema::TableNames()) {
    if (!tables.contains(t.toLower())) {
      if (detail) *detail = QStringLiteral("missing table %1").arg(t);
      Close();
      return OpenResult::kDamaged;
    }
  }
  return OpenResult::kOk;
}

OpenResult Database::CreatePostgres(const QString& file_path, QString* detail) {
  const QString name = DatabaseNameForFile(server_, file_path);
  {
    Scratch admin(name_ + QStringLiteral("_admin"));
    QString why;
    if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, &why)) {
      if (detail) *detail = why;
      return OpenResult::kNoServer;
    }
    QSqlQuery q(admin.Get());
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=?"));
    q.addBindValue(name);
    if (q.exec() && q.next()) {
      if (detail) *detail = QStringLiteral("database %1 exists").arg(name);
      return OpenResult::kUnwritable;
    }
    q.finish();
    // C collation and character type: text orders and compares by code point, as in the file,
    // and ILIKE folds the case of ASCII letters only, as SQLite's LIKE does.
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                    .arg(Quoted(name)))) {
      if (detail) *detail = QStringLiteral("%1: %2").arg(ServerDisplayName(server_), q.lastError().text());
      return OpenResult::kUnwritable;
    }
  }
  QString why;
  if (!ConnectPostgres(name_, name, &why)) {
    if (detail) *detail = why;
    Remove(file_path);
    return OpenResult::kNoServer;
  }
  path_ = file_path;
  try {
    Transaction t(*this);
    for (const QString& sql : pg::CompatibilityObjects()) Run(sql);
    schema::CreateTables(*this);
    t.Commit();
  } catch (const DbError& e) {
    if (detail) *detail = QString::fromStdString(e.what());
    Close();
    Remove(file_path);
    return OpenResult::kUnwritable;
  }
  Close();
  return Open(file_path, detail);
}

bool Database::YearExists(const QString& file_path, QString* detail) const {
  if (!IsPostgres()) return QFileInfo::exists(file_path);
  Scratch admin(name_ + QStringLiteral("_check"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return false;
  QSqlQuery q(admin.Get());
  q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=?"));
  q.addBindValue(DatabaseNameForFile(server_, file_path));
  return q.exec() && q.next();
}

bool Database::Remove(const QString& file_path, QString* detail) const {
  if (!IsPostgres()) return !QFileInfo::exists(file_path) || QFile::remove(file_path);
  Scratch admin(name_ + QStringLiteral("_drop"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return false;
  QSqlQuery q(admin.Get());
  if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Quoted(DatabaseNameForFile(server_, file_path))))) {
    if (detail) *detail = q.lastError().text();
    return false;
  }
  return true;
}

bool Database::TryRun(const QString& sql) const {
  const bool guarded = IsPostgres() && depth_ > 0;
  try {
    if (guarded) Run(QStringLiteral("SAVEPOINT try_run"));
    Run(sql);
    if (guarded) Run(QStringLiteral("RELEASE try_run"));
    return true;
  } catch (const DbError&) {
    if (guarded) {
      QSqlQuery q(Connection());
      q.exec(QStringLiteral("ROLLBACK TO try_run"));
      q.exec(QStringLiteral("RELEASE try_run"));
    }
    return false;
  }
}

QSqlQuery Database::RunPostgres(const QString& sql, const Binds& binds) const {
  // Not forward-only: QPSQL would read such a result a row at a time, and the next statement on
  // the connection would cut it short; the program often writes while it walks a result.
  QSqlQuery q(Connection());
  const QString text = pg::ToPostgres(sql);
  if (binds.empty()) {
    // Sent as it stands: one round trip, and statements PostgreSQL cannot prepare (DDL, BEGIN).
    if (!q.exec(text)) throw Failure(q.lastError(), text);
    return q;
  }
  if (!q.prepare(text)) throw Failure(q.lastError(), text);
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  if (!q.exec()) throw Failure(q.lastError(), text);
  return q;
}

}  // namespace cabdesk

namespace cabdesk {

QStringList Database::ServerDatabases(QString* detail) const {
  QStringList names;
  Scratch admin(name_ + QStringLiteral("_list"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return names;
  QSqlQuery q(admin.Get());
  if (!q.exec(QStringLiteral("SELECT datname::text FROM pg_database WHERE NOT datistemplate"))) {
    if (detail) *detail = q.lastError().text();
    return names;
  }
  while (q.next()) names << q.value(0).toString();
  return names;
}

bool Database::RenameYear(const QString& from_file, const QString& to_file, QString* detail) const {
  Scratch admin(name_ + QStringLiteral("_rename"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return false;
  QSqlQuery q(admin.Get());
  if (!q.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                  .arg(Quoted(DatabaseNameForFile(server_, from_file)), Quoted(DatabaseNameForFile(server_, to_file))))) {
    if (detail) *detail = q.lastError().text();
    return false;
  }
  return true;
}

bool Database::CreateEmptyYear(const QString& file_path, QString* detail) const {
  Scratch admin(name_ + QStringLiteral("_empty"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return false;
  QSqlQuery q(admin.Get());
  // As CreatePostgres makes a year: code point order and ASCII-only case folding.
  if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                  .arg(Quoted(DatabaseNameForFile(server_, file_path))))) {
    if (detail) *detail = q.lastError().text();
    return false;
  }
  return true;
}

QStringList Database::YearSessions(const QString& file_path, bool* ok, QString* detail) const {
  QStringList sessions;
  *ok = false;
  Scratch admin(name_ + QStringLiteral("_sessions"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return sessions;
  QSqlQuery q(admin.Get());
  q.prepare(QStringLiteral(
      "SELECT COALESCE(NULLIF(application_name,''),'?') || ' (' || COALESCE(host(client_addr),'local') || ')' "
      "FROM pg_stat_activity WHERE datname=? AND pid<>pg_backend_pid() ORDER BY backend_start"));
  q.addBindValue(DatabaseNameForFile(server_, file_path));
  if (!q.exec()) {
    if (detail) *detail = q.lastError().text();
    return sessions;
  }
  while (q.next()) sessions << q.value(0).toString();
  *ok = true;
  return sessions;
}

bool Database::ReplaceYear(const QString& restored_file, const QString& year_file, QString* detail) const {
  Scratch admin(name_ + QStringLiteral("_replace"));
  if (!ConnectPostgres(admin.Name(), kMaintenanceDatabase, detail)) return false;
  const QString year = DatabaseNameForFile(server_, year_file);
  const QString restored = DatabaseNameForFile(server_, restored_file);
  const QString aside = year.left(55) + QStringLiteral("_old");
  QSqlQuery q(admin.Get());
  auto fail = [&](const QString& what) {
    if (detail) *detail = what + QStringLiteral(": ") + q.lastError().text();
    QSqlQuery(admin.Get()).exec(QStringLiteral("ROLLBACK"));
    return false;
  };
  // A year set aside by an earlier, interrupted replacement goes first.
  if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Quoted(aside)))) return fail(QStringLiteral("drop ") + aside);
  q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=?"));
  q.addBindValue(year);
  if (!q.exec()) return fail(QStringLiteral("list"));
  const bool year_exists = q.next();
  q.finish();
  // Both renames or neither: the year's database is never missing. The first rename fails while
  // anyone is connected to the year's database.
  if (!q.exec(QStringLiteral("BEGIN"))) return fail(QStringLiteral("begin"));
  if (year_exists && !q.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Quoted(year), Quoted(aside)))) {
    return fail(QStringLiteral("rename ") + year);
  }
  if (!q.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Quoted(restored), Quoted(year)))) {
    return fail(QStringLiteral("rename ") + restored);
  }
  if (!q.exec(QStringLiteral("COMMIT"))) return fail(QStringLiteral("commit"));
  // The replaced year is dropped; should that fail it stays aside until the next replacement.
  if (year_exists) q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Quoted(aside)));
  return true;
}

}  // namespace cabdesk
