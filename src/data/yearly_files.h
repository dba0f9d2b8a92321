// One database file per Jalali year: its name, and making a new year's file from another year's.
#pragma once

#include <QString>

namespace cabdesk {
class Database;

// Folder + four-digit year + ".sqlite". The folder ends with a separator.
QString YearFilePath(const QString& folder, int year);
// The file `base_path` + ".sqlite" (base path = folder + year).
QString YearFileFromBase(const QString& base_path);

// The nearest earlier year's file within 200 years, else the nearest later one; empty if none.
QString FindSourceYearFile(const QString& folder, int year);
// True when the folder holds at least one yearly file.
bool FolderHoldsYearFiles(const QString& folder);

enum class NewYearResult { kCreated, kNoSource, kFailed };

// Makes the file of `year` as a copy of FindSourceYearFile(), upgrades its schema and clears its
// year-bound tables, then compacts it (CompactYearFile: no free pages, incremental auto-vacuum).
// The copy is written under a temporary name, synced and renamed when complete, so a crash never
// leaves a half-made year file; a failure (`detail`: the cause, a full disk for one) leaves no
// new file and the source as it was. `db` is used for the work and is closed afterwards.
// On a PostgreSQL server (db.IsPostgres()) the new year is a database: CreateNewYearDatabase.
NewYearResult CreateNewYearFile(Database& db, const QString& folder, int year, QString* detail = nullptr);
// The new year's database on the server, made from the nearest other year's (registers carried
// over, day tables empty), once even when several desks make it at the same moment.
NewYearResult CreateNewYearDatabase(Database& db, const QString& folder, int year, QString* detail = nullptr);

// Upgrades the schema of the open file and checks its tables (the "reopen all tables" step of
// login, restore, folder change and midnight). Throws DbError when a table cannot be read.
void OpenDatabaseTables(Database& db);

}  // namespace cabdesk
