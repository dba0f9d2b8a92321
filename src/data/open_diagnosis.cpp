/*
 * Turns the file system's facts about a yearly file and SQLite's extended result code into one
 * OpenResult verdict, and the same facts into a short English note for logs. DiagnoseOpen tests
 * the causes in a fixed order (the path and folder, the file, a lock, writability, path length,
 * then SQLite's code), so the first one that holds decides. DescribeOpenFailure instead names
 * every fact that is present.
 */
#include "data/open_diagnosis.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace cabdesk {

OpenResult DiagnoseOpen(const FileFacts& f, int sqlite_code, const QString& path) {
  // The primary code is the low byte of an extended code, so SQLITE_READONLY_DBMOVED is judged as
  // SQLITE_READONLY.
  const int primary = sqlite_code & 0xff;
  const int path_bytes = int(QFile::encodeName(QFileInfo(path).absoluteFilePath()).size());
  // sizeof counts the terminating zero, so the suffix adds 9 bytes: a 503-byte path gives 512 and
  // passes, while a 504-byte one gives 513 and is too long.
  const bool too_long_for_sqlite = path_bytes + int(sizeof("-journal")) > kSqliteLongestPath;
  if (f.name_too_long) return OpenResult::kPathTooLong;
  if (!f.folder_exists) return OpenResult::kFolderMissing;
  if (!f.folder_searchable) return OpenResult::kNoPermission;
  if (!f.file_exists) return OpenResult::kMissing;
  // An unreadable file is an I/O error only when the read failed with EIO; any other reason counts
  // as refused permission.
  if (!f.file_readable) return f.read_errno == EIO ? OpenResult::kIoError : OpenResult::kNoPermission;
  // Someone else's lock says nothing about the file: it is told first.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return OpenResult::kLocked;
  if (f.read_only_volume || !f.file_writable) {
    return f.write_errno == EIO ? OpenResult::kIoError : OpenResult::kReadOnly;
  }
  if (!f.folder_writable) return OpenResult::kNoPermission;
  // SQLite's file layer refuses a path longer than it can hold (CANTOPEN, an I/O error of the
  // name): with such a path that is the cause.
  if (sqlite_code != 0 && too_long_for_sqlite && primary != SQLITE_ROW && primary != SQLITE_DONE) {
    return OpenResult::kPathTooLong;
  }
  switch (primary) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return OpenResult::kOk;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return OpenResult::kDamaged;
    case SQLITE_READONLY:
      return OpenResult::kReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return OpenResult::kNoPermission;
    case SQLITE_IOERR:
      return OpenResult::kIoError;
    case SQLITE_FULL:
      return OpenResult::kUnwritable;
    case SQLITE_CANTOPEN:
      return OpenResult::kCannotOpen;
    default:
      return OpenResult::kCannotOpen;
  }
}

// Each fact is named on its own, and the folder's access and writability only when the folder
// exists; the result is empty when no fact and no code is set.
QString DescribeOpenFailure(const FileFacts& f, int sqlite_code) {
  QStringList parts;
  if (!f.folder_exists) parts << QStringLiteral("folder missing");
  if (f.folder_exists && !f.folder_searchable) parts << QStringLiteral("folder not accessible");
  if (f.folder_exists && !f.folder_writable) parts << QStringLiteral("folder not writable");
  if (f.read_only_volume) parts << QStringLiteral("read-only volume");
  if (f.read_errno) parts << QStringLiteral("read: %1").arg(QString::fromLocal8Bit(std::strerror(f.read_errno)));
  if (f.write_errno) parts << QStringLiteral("write: %1").arg(QString::fromLocal8Bit(std::strerror(f.write_errno)));
  if (sqlite_code) {
    parts << QStringLiteral("sqlite %1 (%2)").arg(sqlite_code).arg(QString::fromUtf8(sqlite3_errstr(sqlite_code)));
  }
  return parts.join(QStringLiteral("; "));
}

}  // namespace cabdesk
