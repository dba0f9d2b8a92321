/*
 * Gives each program user a PostgreSQL role of their own and manages it through functions on the
 * server. ApplyServerPrivileges builds a list of statements (group roles, grants, the SQL
 * functions, the membership refresh) with names and texts quoted here, runs them all in one
 * transaction through Exec, then limits the three user functions to the year's desk group.
 * ServerAddUser, ServerChangeUser and ServerRemoveUser only call those functions. The first two
 * turn the password into a SCRAM-SHA-256 verifier on this side, using libpq on the open
 * connection's handle, because the server functions take nothing else.
 */
#include "data/server_roles.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "data/database.h"

namespace cabdesk {
namespace {

// Double-quotes an identifier and doubles any quote inside it, so a"b becomes "a""b". The quoted
// name keeps its case, so a group role is matched exactly as GroupRole built it.
QString Ident(const QString& identifier) {
  QString q = identifier;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// Makes an SQL string literal and doubles any single quote inside it, so O'Neil becomes 'O''Neil'.
QString Literal(const QString& text) {
  QString q = text;
  q.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Keeps the result within PostgreSQL's 63-character name limit by cutting the database name, never
// the suffix. With "_admin" (6 characters) at most 57 characters of the name are kept, so a
// 60-character name loses its last 3.
QString GroupRole(const QString& database_name, const char* suffix) {
  return database_name.left(63 - int(qstrlen(suffix))) + QLatin1String(suffix);
}

// The QSqlDriver handle is a QVariant holding the libpq connection under either of two type names.
// Anything else, or an invalid handle, gives nullptr, and Verifier then throws.
PGconn* Handle(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0)) return nullptr;
  return *static_cast<PGconn* const*>(v.constData());
}

// The server's stored form of a password, made on this side (libpq's own SCRAM-SHA-256): the
// password itself never travels in a statement, so no statement log can show it.
QString Verifier(const Database& db, const QString& role, const QString& password) {
  PGconn* conn = Handle(db);
  if (!conn) throw DbError(QStringLiteral("no server connection to encrypt the password"));
  // The algorithm is named here, so the server's password_encryption setting plays no part. libpq
  // allocates the result, so it is copied into a QString before PQfreemem. A null result means
  // failure, and PQerrorMessage says why.
  char* made = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
  if (!made) throw DbError(QStringLiteral("password not encrypted: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
  const QString verifier = QString::fromLatin1(made);
  PQfreemem(made);
  return verifier;
}

// The role of a user, as the functions on the server make it (ASCII letters in lower case, as
// RoleNameForUser does).
QString RoleExpression(const QString& prefix, const QString& name_sql) {
  // translate lowers only ASCII A–Z, so other letters keep their case. With prefix "cd_" and name
  // "Ali" the result is 'cd_' || 'ali' = cd_ali. name_sql is pasted in unquoted: here it is the
  // p_name variable every function below declares or takes.
  return QStringLiteral("%1 || translate(%2, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')")
      .arg(Literal(prefix), name_sql);
}

// Sent to the server as written (no translation of the program's SQL dialect): the statements
// here are PostgreSQL's own.
void Exec(const Database& db, const QString& sql) {
  QSqlQuery q(db.Connection());
  // On failure the DbError carries the driver's text with the failing statement on its next line,
  // the native error code and the server's display name. In ApplyServerPrivileges the throw leaves
  // the transaction without its Commit.
  if (!q.exec(sql)) {
    const QSqlError e = q.lastError();
    throw DbError(QStringLiteral("%1\n%2").arg(e.text(), sql), 0, e.nativeErrorCode(), ServerDisplayName(db.Server()), true);
  }
}

}  // namespace

// For a database named taxi these give taxi_desk and taxi_admin.
QString DeskGroupRole(const QString& database_name) { return GroupRole(database_name, "_desk"); }
QString AdminGroupRole(const QString& database_name) { return GroupRole(database_name, "_admin"); }

void ApplyServerPrivileges(Database& db) {
  // The name comes from the server rather than from the file path, so the grants name the database
  // this connection is actually on.
  const QString database = db.Scalar(QStringLiteral("SELECT current_database()::text")).toString();
  const QString desk = DeskGroupRole(database);
  const QString admin = AdminGroupRole(database);
  const QString prefix = db.Server().name_prefix;
  const QString role_of_name = RoleExpression(prefix, QStringLiteral("p_name"));
  // Order matters. The DO block that makes the groups comes first because every later grant names
  // them, and cabdesk_user_role must exist before the last DO block calls it. cabdesk_decoded
  // reads its text in pairs: each output character is the second code minus (the first code minus
  // 60), so "AB" gives chr(66 - 5) = '='. cabdesk_user_role refuses a name over 63 bytes or one
  // equal to the bare prefix. It refuses a verifier not starting SCRAM-SHA-256$, and any existing
  // role that cannot log in, has special attributes or belongs to a pg_ role. It then grants the
  // desk group and grants or revokes the admin group.
  const QStringList statements = {
      // The two groups of this year.
      QStringLiteral("DO $g$BEGIN "
                     "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname=%1) THEN CREATE ROLE %2 NOLOGIN; END IF; "
                     "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname=%3) THEN CREATE ROLE %4 NOLOGIN; END IF; "
                     "END$g$")
          .arg(Literal(desk), Ident(desk), Literal(admin), Ident(admin)),
      // Only this year's users reach this year's database.
      QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(Ident(database)),
      QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(Ident(database), Ident(desk)),
      QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
      QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(Ident(desk)),
      QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(Ident(desk)),
      QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(Ident(desk)),
      // Tables a later upgrade adds get the same rights.
      QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1")
          .arg(Ident(desk)),
      QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1").arg(Ident(desk)),
      // The schema's version is the owner's to change.
      QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON cabdesk_schema FROM %1").arg(Ident(desk)),
      // System is read without its password column and changed only through the functions below.
      QStringLiteral("REVOKE ALL ON System FROM %1").arg(Ident(desk)),
      QStringLiteral("DO $g$DECLARE cols text; BEGIN "
                     "SELECT string_agg(quote_ident(column_name), ',') INTO cols FROM information_schema.columns "
                     "WHERE table_schema=current_schema() AND table_name='system' AND column_name<>'password'; "
                     "EXECUTE format('GRANT SELECT (%s) ON System TO %I', cols, %1); END$g$")
          .arg(Literal(desk)),
      // The administrators read all of System (a backup with pg_dump reads every column): its
      // PassWord column holds no hash on a server.
      QStringLiteral("GRANT SELECT ON System TO %1").arg(Ident(admin)),
      // No password hash is kept: the server checks the passwords.
      QStringLiteral("UPDATE System SET PassWord='' WHERE PassWord IS NULL OR PassWord<>''"),
      // The first character of an encoded Type or MG field (users.cpp EncodeField), and the whole
      // text.
      QStringLiteral("CREATE OR REPLACE FUNCTION cabdesk_decoded(stored text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ "
                     "SELECT COALESCE(string_agg(chr(ascii(substr(stored, i + 1, 1)) - (ascii(substr(stored, i, 1)) - 60)), '' "
                     "ORDER BY i), '') FROM generate_series(1, length(stored) - 1, 2) AS i $f$"),
      // Makes or changes the role of a user and its memberships of this year's groups. Only a
      // role that is an ordinary user's is ever touched: not the owner, a group or any role
      // with rights of its own.
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION cabdesk_user_role(p_role text, p_verifier text, p_admin boolean) RETURNS void "
          "LANGUAGE plpgsql SET search_path = public, pg_temp AS $f$ DECLARE x pg_roles%ROWTYPE; BEGIN "
          "IF octet_length(p_role) > 63 OR p_role = %1 THEN "
          "  RAISE EXCEPTION 'user name does not fit a role name: %', p_role USING ERRCODE = '22023'; END IF; "
          "IF p_verifier IS NOT NULL AND p_verifier NOT LIKE 'SCRAM-SHA-256$%' THEN "
          "  RAISE EXCEPTION 'password must be given encrypted' USING ERRCODE = '22023'; END IF; "
          "SELECT * INTO x FROM pg_roles WHERE rolname = p_role; "
          "IF NOT FOUND THEN "
          "  IF p_verifier IS NULL THEN RETURN; END IF; "
          "  EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', p_role, p_verifier); "
          "ELSE "
          "  IF NOT x.rolcanlogin OR x.rolsuper OR x.rolcreaterole OR x.rolcreatedb OR x.rolreplication OR x.rolbypassrls "
          "     OR EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
          "                WHERE m.member = x.oid AND g.rolname LIKE 'pg\\_%') THEN "
          "    RAISE EXCEPTION 'role % is not a user of the program', p_role USING ERRCODE = '42501'; END IF; "
          "  IF p_verifier IS NOT NULL THEN EXECUTE format('ALTER ROLE %I PASSWORD %L', p_role, p_verifier); END IF; "
          "END IF; "
          "EXECUTE format('GRANT %I TO %I', %2, p_role); "
          "IF p_admin THEN EXECUTE format('GRANT %I TO %I', %3, p_role); "
          "ELSIF EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
          "              WHERE g.rolname = %3 AND m.member = (SELECT oid FROM pg_roles WHERE rolname = p_role)) THEN "
          "  EXECUTE format('REVOKE %I FROM %I', %3, p_role); END IF; "
          "END $f$")
          .arg(Literal(prefix), Literal(desk), Literal(admin)),
      QStringLiteral("REVOKE ALL ON FUNCTION cabdesk_user_role(text, text, boolean) FROM PUBLIC"),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION cabdesk_user_add(p_r integer, p_name text, p_verifier text, p_admin boolean, "
          "p_type text, p_mg text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $f$ "
          "BEGIN "
          "IF NOT pg_has_role(session_user, %1, 'MEMBER') THEN "
          "  RAISE EXCEPTION 'only an administrator adds users' USING ERRCODE = '42501'; END IF; "
          "IF p_verifier IS NULL THEN RAISE EXCEPTION 'a new user needs a password' USING ERRCODE = '22023'; END IF; "
          "PERFORM cabdesk_user_role(%2, p_verifier, p_admin); "
          "INSERT INTO System (R, UserName, PassWord, Type, MG) VALUES (p_r, p_name, '', p_type, p_mg); "
          "END $f$")
          .arg(Literal(admin), role_of_name),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION cabdesk_user_change(p_r integer, p_verifier text, p_mg text) RETURNS boolean "
          "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $f$ "
          "DECLARE p_name text; v_type text; v_mg text; v_role text; BEGIN "
          "SELECT UserName::text, Type, MG INTO p_name, v_type, v_mg FROM System WHERE R = p_r; "
          "IF NOT FOUND THEN RETURN false; END IF; "
          "v_role := %2; "
          "IF NOT pg_has_role(session_user, %1, 'MEMBER') THEN "
          "  IF v_role <> session_user::text OR cabdesk_decoded(p_mg) <> cabdesk_decoded(v_mg) THEN "
          "    RAISE EXCEPTION 'only an administrator changes users and rights' USING ERRCODE = '42501'; END IF; "
          "END IF; "
          "PERFORM cabdesk_user_role(v_role, p_verifier, left(cabdesk_decoded(v_type), 1) = '1'); "
          "UPDATE System SET MG = p_mg, PassWord = '' WHERE R = p_r; "
          "RETURN true; END $f$")
          .arg(Literal(admin), role_of_name),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION cabdesk_user_remove(p_r integer) RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
          "SET search_path = public, pg_temp AS $f$ DECLARE p_name text; v_role text; v_group text; BEGIN "
          "IF NOT pg_has_role(session_user, %1, 'MEMBER') THEN "
          "  RAISE EXCEPTION 'only an administrator removes users' USING ERRCODE = '42501'; END IF; "
          "FOR p_name IN SELECT UserName::text FROM System WHERE R = p_r LOOP "
          "  v_role := %2; "
          "  FOR v_group IN SELECT g.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
          "                 JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = v_role AND g.rolname IN (%3, %1) LOOP "
          "    EXECUTE format('REVOKE %I FROM %I', v_group, v_role); END LOOP; "
          "END LOOP; "
          "DELETE FROM System WHERE R = p_r; END $f$")
          .arg(Literal(admin), role_of_name, Literal(desk)),
      // The users of this year (a year carried over from another, a database restored) get
      // their memberships again; their roles keep their passwords.
      QStringLiteral("DO $g$DECLARE p_name text; v_type text; BEGIN "
                     "FOR p_name, v_type IN SELECT UserName::text, Type FROM System LOOP "
                     "  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %1) THEN "
                     "    PERFORM cabdesk_user_role(%1, NULL, left(cabdesk_decoded(v_type), 1) = '1'); END IF; "
                     "END LOOP; END$g$")
          .arg(role_of_name),
  };
  // All statements share one transaction, so a refusal part way leaves none of the grants or
  // functions committed.
  Transaction t(db);
  for (const QString& sql : statements) Exec(db, sql);
  // These signatures must match the CREATE FUNCTION argument types exactly, or REVOKE and GRANT
  // cannot find the functions.
  for (const char* fn : {"cabdesk_user_add(integer, text, text, boolean, text, text)",
                         "cabdesk_user_change(integer, text, text)", "cabdesk_user_remove(integer)"}) {
    // A new function is executable by PUBLIC by default. Revoking that leaves only members of the
    // desk group able to call it. The check for administrators happens inside each function,
    // against session_user.
    Exec(db, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(QLatin1String(fn)));
    Exec(db, QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(QLatin1String(fn), Ident(desk)));
  }
  // Nothing above takes effect on the server until this Commit.
  t.Commit();
}

void ServerAddUser(Database& db, int r, const QString& user_name, const QString& password, bool administrator,
                   const QString& stored_type, const QString& stored_mg) {
  // An empty role means the name cannot become a role. This is checked before a verifier is made
  // for it.
  const QString role = RoleNameForUser(db.Server(), user_name);
  if (role.isEmpty()) throw DbError(QStringLiteral("user name too long for a role: %1").arg(user_name));
  // On the server cabdesk_user_add refuses a caller outside the admin group and a null verifier.
  // It then makes the role through cabdesk_user_role, whose owner rights come from SECURITY
  // DEFINER, and inserts the System row with an empty PassWord.
  db.Run(QStringLiteral("SELECT cabdesk_user_add(:P1, :P2, :P3, :P4, :P5, :P6)"),
         {{QStringLiteral(":P1"), r},
          {QStringLiteral(":P2"), user_name},
          {QStringLiteral(":P3"), Verifier(db, role, password)},
          {QStringLiteral(":P4"), administrator},
          {QStringLiteral(":P5"), stored_type},
          {QStringLiteral(":P6"), stored_mg}})
      .finish();
}

void ServerChangeUser(Database& db, int r, const QString& password, const QString& stored_mg) {
  // The name is read here only to make the verifier. The server function reads row r again itself
  // and derives the role from that.
  const QString name = db.Scalar(QStringLiteral("Select UserName From System Where R=:P1"), {{QStringLiteral(":P1"), r}}).toString();
  const QString role = RoleNameForUser(db.Server(), name);
  if (role.isEmpty()) throw DbError(QStringLiteral("no user in row %1").arg(r));
  // A caller outside the admin group may change only their own role and may not change the decoded
  // MG. Administrator status is taken from the first decoded character of the stored Type being
  // '1', never from the caller. False means row r was gone when the function ran, for instance
  // removed after the read above.
  const bool changed = db.Scalar(QStringLiteral("SELECT cabdesk_user_change(:P1, :P2, :P3)"),
                                 {{QStringLiteral(":P1"), r},
                                  {QStringLiteral(":P2"), Verifier(db, role, password)},
                                  {QStringLiteral(":P3"), stored_mg}})
                           .toBool();
  // A missing row is reported the same way as at the read above, so either way the caller sees "no
  // user in row".
  if (!changed) throw DbError(QStringLiteral("no user in row %1").arg(r));
}

void ServerRemoveUser(Database& db, int r) {
  // Only administrators may call this. It revokes the role's membership of this year's two groups
  // only, then deletes the row. The role itself stays, with its password and its other
  // memberships. If no row r exists, nothing is revoked or deleted and no error is raised.
  db.Run(QStringLiteral("SELECT cabdesk_user_remove(:P1)"), {{QStringLiteral(":P1"), r}}).finish();
}

}  // namespace cabdesk
