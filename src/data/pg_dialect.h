// The PostgreSQL side of the data layer. The program writes its SQL once, in the spelling the
// embedded SQLite file takes; on a PostgreSQL connection Database passes every statement through
// ToPostgres(), which rewrites the few spellings that differ, and each PostgreSQL database holds
// the objects that stand in for SQLite's own (a row id column in every table, the table of the
// schema version, sqlite_master, typeof(), group_concat()).
#pragma once

#include <QString>
#include <QStringList>

namespace cabdesk::pg {

// The statement as PostgreSQL takes it:
//  - quoted names are in lower case (the tables' names are folded to lower case);
//  - "LIKE" is ILIKE (SQLite's LIKE ignores the case of ASCII letters; the databases use the C
//    character type, so ILIKE folds exactly those);
//  - "x COLLATE NOCASE" is lower(x) (ASCII case folding, as NOCASE; user names are citext
//    columns), "INDEXED BY name" and "NOT INDEXED" are dropped;
//  - "BEGIN IMMEDIATE"/"BEGIN EXCLUSIVE" is BEGIN;
//  - "CAST(x AS INTEGER)" is bigint (SQLite's integers have 64 bits), "AS REAL" double precision;
//  - "PRAGMA user_version" reads and "PRAGMA user_version=N" writes cabdesk_schema;
//    "PRAGMA table_info(T)" lists T's columns (position, name); any other PRAGMA reads nothing.
QString ToPostgres(const QString& sql);

// A CREATE TABLE statement written for SQLite, for PostgreSQL: INTEGER columns are bigint,
// "TEXT COLLATE NOCASE" is citext, and a rowid column (bigserial) is added last.
QString CreateTableForPostgres(const QString& sqlite_create);

// What a new PostgreSQL database gets before the tables: the citext type, the schema version
// table, the sqlite_master view, the typeof() functions and the group_concat() aggregate.
QStringList CompatibilityObjects();

}  // namespace cabdesk::pg
