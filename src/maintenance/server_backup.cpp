#include "maintenance/server_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVersionNumber>

#include "data/database.h"
#include "data/desk_registry.h"
#include "data/platform_files.h"
#include "data/schema.h"
#include "data/server_roles.h"
#include "maintenance/maintenance_words.h"

namespace cabdesk {
namespace {

void Tell(const Progress& progress, int percent) {
  if (progress) progress(percent);
}

void SetDetail(QString* detail, const QString& text) {
  if (detail) *detail = text;
}

// How the program reaches the server, as pg_dump and pg_restore take it (never a password).
QStringList ConnectionArguments(const DatabaseServer& server) {
  QStringList args;
  if (!server.host.isEmpty()) args << QStringLiteral("--host=") + server.host;
  if (server.port > 0) args << QStringLiteral("--port=") + QString::number(server.port);
  if (!server.user.isEmpty()) args << QStringLiteral("--username=") + server.user;
  // Never waits for a password typed at a terminal: the password file or nothing.
  args << QStringLiteral("--no-password");
  return args;
}

// Runs `program` with `args` (no shell) to its end. `marker` is the start of the line the
// program's --verbose output prints for each table's data; each one moves the progress from
// `from` towards `to`. True when it exited normally with status 0; otherwise `detail` holds the
// end of what it printed.
// The signed-in user's password reaches pg_dump and pg_restore in a password file of their own
// (mode 0600, in a folder only this user may enter, removed when done): never on a command line.
class ToolPassword {
 public:
  explicit ToolPassword(const DatabaseServer& server) {
    if (server.password.isEmpty() || !dir_.isValid()) return;
    const QString path = dir_.filePath(QStringLiteral("pgpass"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !RestrictToOwner(path)) return;
    QString password = server.password;
    password.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    QString user = server.user;
    user.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    f.write(QStringLiteral("*:*:*:%1:%2\n").arg(user, password).toUtf8());
    f.close();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("PGPASSFILE"), path);
    set_ = true;
  }
  void ApplyTo(QProcess& p) const {
    if (set_) p.setProcessEnvironment(env_);
  }

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
  bool set_ = false;
};

bool RunTool(const QString& program, const QStringList& args, const QString& marker, const Progress& progress, int from,
             int to, QString* detail, const ToolPassword* password = nullptr) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  if (password) password->ApplyTo(p);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForStarted(30000)) {
    SetDetail(detail, program + QStringLiteral(": ") + p.errorString());
    return false;
  }
  const int tables = static_cast<int>(schema::TableNames().size()) + 1;  // and the schema version's table
  int seen = 0;
  QByteArray pending;
  QStringList last_lines;
  auto read = [&] {
    pending += p.readAllStandardError();
    for (int nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
      const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
      pending.remove(0, nl + 1);
      if (line.contains(marker)) {
        seen = std::min(seen + 1, tables);
        Tell(progress, from + (to - from) * seen / tables);
      } else if (!line.isEmpty()) {
        last_lines << line;
        if (last_lines.size() > 6) last_lines.removeFirst();
      }
    }
  };
  while (!p.waitForFinished(100)) {
    if (p.state() == QProcess::NotRunning) break;
    read();
    Tell(progress, from + (to - from) * seen / tables);
  }
  read();
  p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    last_lines << QString::fromUtf8(pending).trimmed();
    SetDetail(detail, QStringLiteral("%1 exited with %2: %3")
                          .arg(QFileInfo(program).fileName())
                          .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                          .arg(last_lines.join(QLatin1Char('\n')).trimmed()));
    return false;
  }
  Tell(progress, to);
  return true;
}

// Every table of the program present and its rows readable, and the schema version known.
bool CheckRestored(const DatabaseServer& server, const QString& restore_file, QString* detail) {
  Database check(QStringLiteral("cabdesk_restore_check"));
  check.UseServer(server);
  if (check.Open(restore_file, detail) != OpenResult::kOk) return false;
  try {
    for (const QString& table : schema::TableNames()) check.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    const QVariant version = check.Scalar(QStringLiteral("PRAGMA user_version"));
    if (!version.isValid() || version.toInt() <= 0) {
      SetDetail(detail, QStringLiteral("no schema version"));
      return false;
    }
  } catch (const DbError& e) {
    SetDetail(detail, QString::fromStdString(e.what()));
    return false;
  }
  // The desks recorded in the backup worked on the database as it was then, not on this one.
  check.TryRun(QStringLiteral("delete from Desks"));
  return true;
}

}  // namespace

QString ServerBackupFileName(int year) {
  return maintenance_words::kBackupFilePrefix + QString::number(year) + QStringLiteral(".dump");
}

QString ServerBackupFileOnVolume(const QString& volume_root, int year) {
  return QDir(volume_root).filePath(ServerBackupFileName(year));
}

QString ServerWorkingBackupPath(const QString& program_data_folder, int year) {
  return QDir(program_data_folder).filePath(QStringLiteral("Backup/") + QString::number(year) + QStringLiteral(".dump"));
}

QString PostgresProgram(const QString& name) {
  // The newest server version's client first: pg_dump refuses a server newer than itself.
  QString best;
  QVersionNumber best_version;
  const QDir lib(QStringLiteral("/usr/lib/postgresql"));
  for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString candidate = lib.filePath(v + QStringLiteral("/bin/") + name);
    const QVersionNumber version = QVersionNumber::fromString(v);
    if (QFileInfo(candidate).isExecutable() && (best.isEmpty() || version > best_version)) {
      best = candidate;
      best_version = version;
    }
  }
  if (!best.isEmpty()) return best;
  return QStandardPaths::findExecutable(name);
}

BackupOutcome MakeServerBackup(const DatabaseServer& server, const BackupRequest& request, const Progress& progress,
                               QString* detail) {
  Tell(progress, 0);
  const QString pg_dump = PostgresProgram(QStringLiteral("pg_dump"));
  if (pg_dump.isEmpty()) {
    SetDetail(detail, QStringLiteral("pg_dump not found (Debian package postgresql-client)"));
    return BackupOutcome::kFailed;
  }
  QDir().mkpath(QFileInfo(request.working_copy).absolutePath());
  const QString part = request.working_copy + QStringLiteral(".part");
  QFile::remove(part);
  // Every customer's data: made readable by its owner only before pg_dump writes into it.
  {
    QFile made(part);
    if (!made.open(QIODevice::WriteOnly) || !RestrictToOwner(part)) {
      SetDetail(detail, QStringLiteral("%1: %2").arg(part, made.errorString()));
      QFile::remove(part);
      return BackupOutcome::kFailed;
    }
  }
  QStringList args = ConnectionArguments(server);
  args << QStringLiteral("--format=custom") << QStringLiteral("--verbose") << QStringLiteral("--file=") + part
       << QStringLiteral("--dbname=") + DatabaseNameForFile(server, request.database_file);
  const ToolPassword password(server);
  if (!RunTool(pg_dump, args, QStringLiteral("dumping contents of table"), progress, 0, 80, detail, &password)) {
    QFile::remove(part);
    return BackupOutcome::kFailed;
  }
  QFile::remove(request.working_copy);
  if (!QFile::rename(part, request.working_copy)) {
    SetDetail(detail, QStringLiteral("cannot rename %1").arg(part));
    QFile::remove(part);
    return BackupOutcome::kFailed;
  }
  return CopyBackupToVolume(request.working_copy, request.target, progress, detail);
}

QString ServerRestoreFile(const QString& year_file) {
  const QFileInfo info(year_file);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("_restore.") + info.suffix());
}

RestoreOutcome RestoreServerBackup(const DatabaseServer& server, const QString& backup_file, const QString& year_file,
                                   const Progress& progress, QString* detail, QStringList* sessions) {
  Tell(progress, 10);
  if (!QFileInfo(backup_file).isFile()) return RestoreOutcome::kMissing;
  const QString pg_restore = PostgresProgram(QStringLiteral("pg_restore"));
  if (pg_restore.isEmpty()) {
    SetDetail(detail, QStringLiteral("pg_restore not found (Debian package postgresql-client)"));
    return RestoreOutcome::kFailed;
  }
  // Not a custom-format archive at all (another kind of file, a cut-off copy): refused before the
  // server is asked for anything.
  if (!RunTool(pg_restore, {QStringLiteral("--list"), QStringLiteral("--file=") + QProcess::nullDevice(), backup_file},
               QStringLiteral("\x01"), progress, 10, 15, detail)) {
    return RestoreOutcome::kRefused;
  }
  Database admin(QStringLiteral("cabdesk_restore_admin"));
  admin.UseServer(server);
  const QString restore_file = ServerRestoreFile(year_file);
  // A restore database left by an interrupted restore goes first.
  if (!admin.Remove(restore_file, detail) || !admin.CreateEmptyYear(restore_file, detail)) return RestoreOutcome::kFailed;
  Tell(progress, 20);
  QStringList args = ConnectionArguments(server);
  // One transaction, stopping at the first error: a damaged archive leaves nothing half-loaded.
  // Owners and rights are the restoring role's.
  args << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner")
       << QStringLiteral("--no-privileges") << QStringLiteral("--verbose")
       << QStringLiteral("--dbname=") + DatabaseNameForFile(server, restore_file) << backup_file;
  const ToolPassword password(server);
  if (!RunTool(pg_restore, args, QStringLiteral("processing data for table"), progress, 20, 85, detail, &password) ||
      !CheckRestored(server, restore_file, detail)) {
    admin.Remove(restore_file);
    return RestoreOutcome::kRefused;
  }
  Tell(progress, 90);
  bool asked = false;
  // The desks seen within the last minute (a desk cut off for a moment is still working) and
  // every connection to the year's database, each named by its desk.
  const QStringList others = OtherDesksOnYear(server, year_file, ThisDesk().id, &asked, detail);
  if (!asked || !others.isEmpty()) {
    admin.Remove(restore_file);
    if (sessions) *sessions = others;
    return asked ? RestoreOutcome::kInUse : RestoreOutcome::kFailed;
  }
  if (!admin.ReplaceYear(restore_file, year_file, detail)) {
    admin.Remove(restore_file);
    // A desk that connected in the meantime keeps the year's database where it is.
    bool again = false;
    const QStringList now = OtherDesksOnYear(server, year_file, ThisDesk().id, &again);
    if (again && !now.isEmpty()) {
      if (sessions) *sessions = now;
      return RestoreOutcome::kInUse;
    }
    return RestoreOutcome::kFailed;
  }
  // The backup was loaded without its rights: the year's are given again.
  {
    Database year(QStringLiteral("cabdesk_restore_rights"));
    year.UseServer(server);
    if (year.Open(year_file, detail) == OpenResult::kOk) {
      try {
        ApplyServerPrivileges(year);
      } catch (const DbError& e) {
        SetDetail(detail, QString::fromStdString(e.what()));
      }
    }
  }
  Tell(progress, 100);
  return RestoreOutcome::kDone;
}

}  // namespace cabdesk
