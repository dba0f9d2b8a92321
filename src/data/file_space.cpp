#include "data/file_space.h"

#include <sqlite3.h>

#include <QSqlDriver>

#include "data/database.h"
#include "data/failure_cause.h"

namespace cabdesk {
namespace {

sqlite3* SqliteOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// Runs `sql` to its end (PRAGMA incremental_vacuum releases one page per step); throws DbError
// with SQLite's extended code and the file, as a failed statement of Database::Run does.
void RunToEnd(const Database& db, const char* sql) {
  sqlite3* handle = SqliteOf(db);
  if (!handle) throw DbError(QStringLiteral("no SQLite connection for [%1]").arg(QLatin1String(sql)));
  char* message = nullptr;
  if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) == SQLITE_OK) return;
  const QString text = message ? QString::fromUtf8(message) : QStringLiteral("error");
  sqlite3_free(message);
  throw DbError(QStringLiteral("%1 [%2]").arg(text, QLatin1String(sql)), sqlite3_extended_errcode(handle), QString(),
                db.FilePath(), false);
}

qint64 Pragma(const Database& db, const char* name) {
  return db.Scalar(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).toLongLong();
}

constexpr qint64 kIncremental = 2;  // PRAGMA auto_vacuum

}  // namespace

void CompactYearFile(Database& db) {
  if (db.IsPostgres()) return;
  if (db.TransactionDepth() > 0) throw DbError(QStringLiteral("a file is not compacted inside a transaction"));
  RunToEnd(db, "PRAGMA auto_vacuum=INCREMENTAL");
  RunToEnd(db, "VACUUM");
  // The rewritten pages went through the log: folded into the file now, the log emptied.
  RunToEnd(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

bool ReclaimFreeSpace(Database& db, QString* cause) {
  if (db.IsPostgres() || !db.IsOpen() || db.TransactionDepth() > 0) return true;
  try {
    const qint64 free_pages = Pragma(db, "freelist_count");
    if (free_pages <= 0) return true;
    if (Pragma(db, "auto_vacuum") == kIncremental) {
      RunToEnd(db, "PRAGMA incremental_vacuum");
      // The moved pages and the smaller size reach the file at the checkpoint, which truncates it.
      RunToEnd(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    } else if (free_pages * Pragma(db, "page_size") >= kRewriteWorthBytes) {
      CompactYearFile(db);
    }
    return true;
  } catch (const DbError& e) {
    if (cause) *cause = FailureCause(e);
    return false;
  }
}

}  // namespace cabdesk
