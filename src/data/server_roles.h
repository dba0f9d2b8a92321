// Rights on a PostgreSQL server: every user of the program is a database role of his own that
// signs in with his own password (checked by the server, stored by it as a SCRAM-SHA-256
// verifier), and what a desk may do is what that role may do.
//
// Each yearly database has two group roles: <database>_desk (every user of that year: connect,
// read and write the tables, read System without its PassWord column) and <database>_admin
// (its administrators). The owner of the databases (the role scripts/server keeps) owns the
// tables and the functions through which users are added, changed and removed: SECURITY DEFINER
// functions that check the caller's membership of the administrators' group and never take a
// password in clear text. No desk role may create or drop a database, make or change a role, or
// change System directly.
#pragma once

#include <QString>

namespace cabdesk {
class Database;

QString DeskGroupRole(const QString& database_name);
QString AdminGroupRole(const QString& database_name);

// Run by the owner on the open yearly database (after its tables and migrations): the group
// roles, the grants, the user functions, the memberships of the users listed in System whose
// roles exist, and no password hash left in System. Safe to run again. Throws DbError.
void ApplyServerPrivileges(Database& db);

// The user functions, as the signed-in user (an administrator, or a user changing his own
// password). `stored_type` and `stored_mg` are System's encoded Type and MG. The password goes to
// the server as a SCRAM-SHA-256 verifier made here. Throw DbError (the server's refusal included).
void ServerAddUser(Database& db, int r, const QString& user_name, const QString& password, bool administrator,
                   const QString& stored_type, const QString& stored_mg);
void ServerChangeUser(Database& db, int r, const QString& password, const QString& stored_mg);
void ServerRemoveUser(Database& db, int r);

}  // namespace cabdesk
