// Why a write failed, in the words the operator reads: "disk full", "file is read-only",
// "input/output error", "folder no longer exists", "no permission", "held by another program",
// "server unreachable", each with the file, folder or server it concerns.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "data/database.h"

namespace cabdesk {

enum class FailureKind {
  kDiskFull,
  kReadOnly,
  kIoError,
  kFolderGone,
  kFileGone,
  kNoPermission,
  kHeld,
  kNotOpen,
  kServerUnreachable,
  kRefused,  // the statement itself was refused (a constraint, a trigger, its SQL): nothing about
             // the disk or the server to name
  kOther,
};

// The kind of `e`, judged by its code and, for a file, by whether the file and its folder are
// still in place (a folder removed under the program shows as an I/O or open error).
FailureKind KindOfFailure(const DbError& e);

// One Persian line: "علت: <cause>: <file, folder or server>"; empty for a failure the program
// raised itself (a DbError with no code, state or place).
QString FailureCause(const DbError& e);

// The cause line of `e` when it is a database failure, else empty.
QString FailureCause(const std::exception& e);

// The last statement of `db` that failed since its outermost transaction last began (none when
// nothing failed): what an operation that reports only "not saved" failed on.
std::optional<DbError> LastFailureOf(const Database& db);
// Its cause line, else empty.
QString LastFailureCause(const Database& db);

// `message` (the program's own text, unchanged) followed by `cause_line` on a line of its own;
// `message` alone when there is no cause line.
QString WithFailureCause(const QString& message, const QString& cause_line);
QString WithFailureCause(const QString& message, const std::exception& e);

}  // namespace cabdesk
