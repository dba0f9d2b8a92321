// Where the yearly databases live: one SQLite file per year in a folder (the default), or one
// PostgreSQL database per year on a server shared by several desks.
//
// The configuration file's [Database] group chooses: Backend=sqlite|postgresql, Host, Port and
// NamePrefix. On a server each user of the program signs in as a database role of his own, with
// the password typed at the login window (the server checks it); no password is stored on a
// desk. An unknown value is refused with a message naming the key (data/config_values.h).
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
  // True: the connection is made at sign-in as the signed-in user's own role (RoleNameForUser)
  // with the password he typed. False: as `user` (libpq's default), the way the owner's tools
  // (cabdesk-server-year) and test runs on a throwaway cluster connect.
  bool sign_in_as_user = false;
  // When set, every connection takes this role (SET ROLE) once open: the owner of the yearly
  // databases, for the set-up tool connecting as a superuser.
  QString owner;
  // A password given for `user` (the signed-in user's, for the tools run on his behalf such as
  // pg_dump; see Database::ToolServer). In memory only, never in the configuration.
  QString password;
  QString name_prefix = QStringLiteral("cabdesk_");
  // Each folder gets databases of its own (prefix + a short key of the folder + the file's
  // name): test runs make many folders in one process.
  bool name_by_folder = false;
};

// Reads the [Database] group; a missing Backend is SQLite. An unknown value (a Backend it does
// not know, a value carrying a comment, a port that is no number) sets `problem` to the
// operator's message naming the key and the values allowed; the program then does not start.
DatabaseServer ReadDatabaseServer(QSettings& settings, QString* problem = nullptr);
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
// The database role of a user of the program: the prefix + the name, its ASCII letters in lower
// case (user names compare without regard to case), at most 63 bytes. Empty when the name does
// not fit in a role name.
QString RoleNameForUser(const DatabaseServer& server, const QString& user_name);

const DatabaseServer& DefaultDatabaseServer();
void SetDefaultDatabaseServer(const DatabaseServer& server);

}  // namespace cabdesk
