// The tables of a yearly file, the schema upgrade run at every (re)opening, and the clearing
// of the year-bound tables in a new year's file.
#pragma once

#include <QStringList>

namespace cabdesk {
class Database;

namespace schema {

// The fifteen tables every yearly file holds, in the order they are opened.
const QStringList& TableNames();

// Version of our own schema changes (PRAGMA user_version) after UpgradeSchema.
inline constexpr int kSchemaVersion = 16;

// Creates all tables of an empty file with the current schema and indexes.
void CreateTables(Database& db);

// The long-standing upgrade (each missing column of KarRozA and Customer added, present ones left
// alone, errors of a step ignored), then our numbered migrations in one transaction.
void UpgradeSchema(Database& db);

// The outcome ("نوبت") of a leave that the year change closed: an open leave of a driver who was
// not on leave (his return never recorded), in a new year's file.
inline constexpr char kLeaveClosedByNewYear[] = "پايان سال";

// Empties the year-bound tables and resets drivers and customers for the new year `year`. A
// driver on leave stays on leave, his open leave and his turn rows (marked on leave) carried;
// every other driver starts absent with no turn, and any other open leave is closed as ended
// by the year (kLeaveClosedByNewYear, dated `year`/01/01).
void ClearNewYearTables(Database& db, int year);

}  // namespace schema
}  // namespace cabdesk
