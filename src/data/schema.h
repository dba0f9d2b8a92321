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

// Empties the year-bound tables and resets drivers and customers for a new year.
void ClearNewYearTables(Database& db);

}  // namespace schema
}  // namespace cabdesk
