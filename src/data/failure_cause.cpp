#include "data/failure_cause.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "data/data_words.h"

namespace cabdesk {

namespace {

// SQLSTATE classes and codes of PostgreSQL that name a cause of their own.
FailureKind KindOfServerFailure(const DbError& e) {
  const QString& state = e.SqlState();
  // Class 08 (connection exception), 57P01..57P03 (the server shut down or is starting), or no
  // state at all (the connection is gone before the server could answer).
  if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) {
    return FailureKind::kServerUnreachable;
  }
  if (state == QLatin1String("53100")) return FailureKind::kDiskFull;
  if (state == QLatin1String("25006")) return FailureKind::kReadOnly;
  if (state == QLatin1String("42501")) return FailureKind::kNoPermission;
  if (state == QLatin1String("55P03") || state == QLatin1String("40P01")) return FailureKind::kHeld;
  if (state.startsWith(QLatin1String("58"))) return FailureKind::kIoError;
  // Class 22 (data), 23 (constraints), 42 (the statement), P0 (raised by a trigger or function).
  for (const char* refused : {"22", "23", "42", "P0"}) {
    if (state.startsWith(QLatin1String(refused))) return FailureKind::kRefused;
  }
  return FailureKind::kOther;
}

}  // namespace

FailureKind KindOfFailure(const DbError& e) {
  if (e.OnServer()) return KindOfServerFailure(e);
  const QFileInfo file(e.Place());
  // A file or folder taken away shows as any of several codes; what is on the disk decides.
  if (!e.Place().isEmpty()) {
    if (!file.absoluteDir().exists()) return FailureKind::kFolderGone;
    if (!file.exists()) return FailureKind::kFileGone;
  }
  switch (e.PrimaryCode()) {
    case SQLITE_FULL:
      return FailureKind::kDiskFull;
    case SQLITE_READONLY:
      if (e.Code() == SQLITE_READONLY_DBMOVED) return FailureKind::kFileGone;
      // A file that could be written but whose folder cannot (the log beside it cannot be made).
      if (file.exists() && file.isWritable() && !QFileInfo(file.absolutePath()).isWritable()) {
        return FailureKind::kNoPermission;
      }
      return FailureKind::kReadOnly;
    case SQLITE_IOERR:
      return FailureKind::kIoError;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return FailureKind::kNoPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FailureKind::kHeld;
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
      return FailureKind::kRefused;
    case SQLITE_MISUSE:
    case 0:
      // The connection is closed ("database is not open") when no code came with the failure.
      return e.Code() == 0 && QString::fromUtf8(e.what()).contains(QLatin1String("not open")) ? FailureKind::kNotOpen
                                                                                             : FailureKind::kOther;
    default:
      return FailureKind::kOther;
  }
}

QString FailureCause(const DbError& e) {
  namespace w = words;
  // Raised by the program itself ("no such row"): nothing about the disk to name.
  if (e.Code() == 0 && e.SqlState().isEmpty() && e.Place().isEmpty() && !e.OnServer()) return QString();
  const FailureKind kind = KindOfFailure(e);
  if (kind == FailureKind::kRefused) return QString();
  QString place = e.Place();
  if (!e.OnServer() && !place.isEmpty()) place = QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath());
  QString cause;
  switch (kind) {
    case FailureKind::kDiskFull:
      cause = e.OnServer() ? w::kCauseServerDiskFull : w::kCauseDiskFull;
      break;
    case FailureKind::kReadOnly:
      cause = e.OnServer() ? w::kCauseServerReadOnly : w::kCauseReadOnly;
      break;
    case FailureKind::kIoError:
      cause = w::kCauseIoError;
      break;
    case FailureKind::kFolderGone:
      cause = w::kCauseFolderGone;
      place = QDir::toNativeSeparators(QFileInfo(e.Place()).absolutePath());
      break;
    case FailureKind::kFileGone:
      cause = w::kCauseFileGone;
      break;
    case FailureKind::kNoPermission:
      cause = e.OnServer() ? w::kCauseServerNoPermission : w::kCauseNoPermission;
      break;
    case FailureKind::kHeld:
      cause = e.OnServer() ? w::kCauseServerHeld : w::kCauseHeld;
      break;
    case FailureKind::kNotOpen:
      cause = w::kCauseNotOpen;
      break;
    case FailureKind::kServerUnreachable:
      cause = w::kCauseServerUnreachable;
      break;
    case FailureKind::kRefused:
    case FailureKind::kOther:
      cause = w::kCauseOther.arg(e.OnServer() ? e.SqlState() : QString::number(e.Code()));
      break;
  }
  if (place.isEmpty()) return w::kCauseLineNoPlace.arg(cause);
  return w::kCauseLine.arg(cause, place);
}

QString FailureCause(const std::exception& e) {
  const auto* db_error = dynamic_cast<const DbError*>(&e);
  return db_error ? FailureCause(*db_error) : QString();
}

QString LastFailureCause(const Database& db) {
  const std::optional<DbError> e = LastFailureOf(db);
  return e ? FailureCause(*e) : QString();
}

QString WithFailureCause(const QString& message, const QString& cause_line) {
  return cause_line.isEmpty() ? message : message + QLatin1Char('\n') + cause_line;
}

QString WithFailureCause(const QString& message, const std::exception& e) {
  return WithFailureCause(message, FailureCause(e));
}

}  // namespace cabdesk
