// Giving a yearly file's free space back to the disk. Rows deleted leave their pages free inside
// the file: SQLite fills them again with later rows but never makes the file smaller by itself. A
// file in incremental auto-vacuum mode gives its free pages back on request, at the cost of the
// pages it moves; a file made before that mode enters it by one rewrite (VACUUM).
#pragma once

#include <QString>
#include <QtGlobal>

namespace cabdesk {
class Database;

// Free space below this stays inside a file made before the incremental mode, for the next rows
// to fill: it is not worth rewriting the whole file for.
inline constexpr qint64 kRewriteWorthBytes = 8 * 1024 * 1024;

// Rewrites the open file without its free pages (VACUUM), in incremental auto-vacuum mode from
// then on, and folds the log into it. Runs outside any transaction. All or nothing: when it fails
// (a full disk) the file is as it was and the DbError says why. Nothing to do on a server, where
// a new year's database is written compactly from the start.
void CompactYearFile(Database& db);

// Gives back the pages left free by rows just deleted (the draw's tickets): in incremental mode
// the free pages are released (PRAGMA incremental_vacuum) and the file truncated; a file made
// before that mode is rewritten once by CompactYearFile when kRewriteWorthBytes or more are free.
// Nothing is done inside a transaction, nor on a server (its own autovacuum takes the dead rows
// and truncates the emptied table). False when it failed, with the cause line (FailureCause) in
// `cause`: no row is lost then, the space merely stays inside the file.
bool ReclaimFreeSpace(Database& db, QString* cause = nullptr);

}  // namespace cabdesk
