// How often SQLite prepared the statements of a connection again since they were prepared: a
// statement kept prepared whose plan hangs on a bound value is prepared again before each run with
// another value, which defeats keeping it.
#pragma once

#include <QSqlDriver>
#include <sqlite3.h>

#include "data/database.h"

namespace cabdesk::testing {

// Over every statement open on `db`'s SQLite handle (the file, not a server).
inline int StatementsPreparedAgain(const Database& db) {
  sqlite3* h = *static_cast<sqlite3* const*>(db.Connection().driver()->handle().data());
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s)) {
    n += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  }
  return n;
}

}  // namespace cabdesk::testing
