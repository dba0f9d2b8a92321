#include "data/yearly_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/database.h"
#include "data/failure_cause.h"
#include "data/fault_points.h"
#include "data/file_space.h"
#include "data/platform_files.h"
#include "data/schema.h"

namespace cabdesk {

QString YearFilePath(const QString& folder, int year) {
  return folder + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + QStringLiteral(".sqlite");
}

QString YearFileFromBase(const QString& base_path) { return base_path + QStringLiteral(".sqlite"); }

QString FindSourceYearFile(const QString& folder, int year) {
  for (int k = 1; k <= 200; ++k) {
    const QString p = YearFilePath(folder, year - k);
    if (QFileInfo::exists(p)) return p;
  }
  for (int k = 1; k <= 200; ++k) {
    const QString p = YearFilePath(folder, year + k);
    if (QFileInfo::exists(p)) return p;
  }
  return {};
}

bool FolderHoldsYearFiles(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) return false;
  const QStringList files = dir.entryList({QStringLiteral("[0-9][0-9][0-9][0-9].sqlite")}, QDir::Files);
  return !files.isEmpty();
}

// The temporary copy goes with every file SQLite may have left beside it: a log left there by a
// crash would otherwise be replayed into the next attempt's fresh copy.
static void RemoveTempCopy(const QString& temp) {
  QFile::remove(temp);
  for (const char* suffix : {"-wal", "-journal", "-shm"}) QFile::remove(temp + QLatin1String(suffix));
}

NewYearResult CreateNewYearFile(Database& db, const QString& folder, int year, QString* detail) {
  if (db.IsPostgres()) return CreateNewYearDatabase(db, folder, year, detail);
  const QString source = FindSourceYearFile(folder, year);
  if (source.isEmpty()) return NewYearResult::kNoSource;
  const QString target = YearFilePath(folder, year);
  const QString temp = target + QStringLiteral(".new");
  RemoveTempCopy(temp);
  // Closed first: open on the source, it would hold the file (and its newest rows in its log)
  // while the copy is made.
  db.Close();
  {
    // A log left beside the source by a crash is folded into it first, so the copy holds every
    // committed change.
    Database settle(QStringLiteral("cabdesk_settle_source"));
    if (settle.Open(source) == OpenResult::kOk) settle.Close();
  }
  if (!QFile::copy(source, temp)) {
    if (detail) *detail = QStringLiteral("cannot copy %1").arg(source);
    return NewYearResult::kFailed;
  }
  QFile(temp).setPermissions(QFile(temp).permissions() | QFileDevice::WriteOwner);
  // Open the copy under its temporary name (Database::Open wants the real tables).
  const OpenResult opened = db.Open(temp, detail);
  if (opened != OpenResult::kOk) {
    db.Close();
    RemoveTempCopy(temp);
    return NewYearResult::kFailed;
  }
  try {
    OpenDatabaseTables(db);
    schema::ClearNewYearTables(db, year);
    // Written again without the pages of last year's rows, the new year starts as small as its
    // registers. All or nothing: a full disk leaves the copy as it was, and the source untouched.
    FaultPoint(fault_points::kNewYearBeforeCompact);
    CompactYearFile(db);
  } catch (const DbError& e) {
    if (detail) {
      const QString cause = FailureCause(e);
      *detail = cause.isEmpty() ? QString::fromStdString(e.what()) : cause;
    }
    db.Close();
    RemoveTempCopy(temp);
    return NewYearResult::kFailed;
  }
  db.Close();
  // On the disk before it takes the year's name, and the name kept once given.
  int sync_error = 0;
  if (!SyncFileToDisk(temp, &sync_error)) {
    if (detail) *detail = QStringLiteral("%1: %2").arg(temp, qt_error_string(sync_error));
    RemoveTempCopy(temp);
    return NewYearResult::kFailed;
  }
  if (QFileInfo::exists(target) && !QFile::remove(target)) {
    RemoveTempCopy(temp);
    return NewYearResult::kFailed;
  }
  if (!QFile::rename(temp, target)) {
    RemoveTempCopy(temp);
    return NewYearResult::kFailed;
  }
  SyncFolderToDisk(QFileInfo(target).absolutePath());
  return NewYearResult::kCreated;
}

void OpenDatabaseTables(Database& db) {
  schema::UpgradeSchema(db);
  for (const QString& table : schema::TableNames()) {
    // Reading one row of each table proves it can be opened. On a server a desk may not read
    // System's PassWord column: the columns it may read stand for the row.
    const bool users = db.IsPostgres() && table.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0;
    db.Run(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(users ? QStringLiteral("R, UserName, Type, MG") : QStringLiteral("*"), table))
        .finish();
  }
}

}  // namespace cabdesk
