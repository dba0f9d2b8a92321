// The rows of ReadRowTable on a PostgreSQL connection, read through libpq on the connection's own
// handle (the same session and transaction as every other statement of the Database).
#pragma once

#include <QString>
#include <QVariant>

#include "data/database.h"
#include "data/row_table.h"

namespace cabdesk {

// What QtSql binds as NULL: an invalid variant, or a null text, byte array or date.
bool BindsAsNull(const QVariant& v);

// Runs the statement (SQLite's spelling, named binds) on the server connection's libpq handle,
// prepared once and kept, and reads its rows into `table` with the cells QtSql would give. False,
// with nothing sent, when it cannot run there: the connection has no libpq handle, or a result
// QtSql reads a row at a time is still open on it. Throws DbError with the server's message.
bool ReadRowTableOnServer(const Database& db, const QString& sql, const Binds& binds, RowTable* table);

namespace pg {
// The statement with its named placeholders (:Name) numbered $1, $2... in order of first use (a
// name used twice is one parameter); `names` gets each number's name. Quoted texts and names,
// comments and :: casts are left alone.
QString NumberedParameters(const QString& sql, QStringList* names);
}  // namespace pg

}  // namespace cabdesk
