// Where the yearly databases live: one SQLite file per year in a folder (the default), or one
// PostgreSQL database per year on a server shared by several desks.
//
// The configuration file's [Database] group chooses: Backend=sqlite|postgresql, Host, Port,
// User and NamePrefix. The password is never part of the configuration: libpq reads it from its
// password file (~/.pgpass, or the file PGPASSFILE names).
#pragma once

#include <QString>

class QSettings;

namespace cabdesk {

enum class Backend { kSqlite, kPostgres };

struct DatabaseServer {
  Backend backend = Backend::kSqlite;
  QString host;  // empty: libpq's default (PGHOST, else the local Unix socket)
  int port = 0;  // 0: libpq's default (PGPORT, else 5432)
  QString user;  // empty: libpq's default (PGUSER, else the login name)
  QString name_prefix = QStringLiteral("cabdesk_");
  // Each folder gets databases of its own (prefix + a short key of the folder + the file's
  // name): test runs make many folders in one process.
  bool name_by_folder = false;
};

// Reads the [Database] group; an unknown or missing Backend is SQLite.
DatabaseServer ReadDatabaseServer(QSettings& settings);
// Writes the keys that are missing (never a password), so the file shows what can be set.
void WriteDatabaseServerDefaults(QSettings& settings);

// The server as a person reads it: "user@host:port" (the parts libpq chooses left out).
QString ServerDisplayName(const DatabaseServer& server);

// The database that stands for a yearly file: prefix + the file's base name ("cabdesk_1405" for
// ".../1405.sqlite"), lower case, letters, digits and '_' only, at most 63 characters.
QString DatabaseNameForFile(const DatabaseServer& server, const QString& file_path);

// The server every new Database object uses. It starts as SQLite, unless the environment sets
// CABDESK_TEST_BACKEND=postgresql (test runs against a throwaway cluster: the libpq variables
// PGHOST, PGPORT and PGUSER name it, and every folder gets databases of its own; their names start
// with CABDESK_TEST_DB_PREFIX when set, else "t_").
const DatabaseServer& DefaultDatabaseServer();
void SetDefaultDatabaseServer(const DatabaseServer& server);

}  // namespace cabdesk
