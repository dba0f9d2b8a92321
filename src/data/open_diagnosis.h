// Why a yearly file did not open: the file system's facts about it and SQLite's extended result
// code, told apart. "Damaged" is only the verdict of SQLite's own checks (not a database,
// corrupt, not one of ours), never of a refused permission, a read-only file, a long path, a lock
// held by someone else or a missing folder.
#pragma once

#include <QString>

#include "data/database.h"
#include "data/platform_files.h"

namespace cabdesk {

// The longest path (in bytes, with a "-journal" suffix's room) SQLite's file layer takes: a
// failed opening of a longer one is put down to its length.
constexpr int kSqliteLongestPath = 512;

// The verdict from the facts alone (sqlite_code 0) or with the extended code of a failed step.
// kOk when nothing in them stops the opening.
OpenResult DiagnoseOpen(const FileFacts& facts, int sqlite_code, const QString& path);

// A short English note of the cause for logs and `detail` (the facts and the code named).
QString DescribeOpenFailure(const FileFacts& facts, int sqlite_code);

}  // namespace cabdesk
