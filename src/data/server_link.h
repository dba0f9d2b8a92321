// The connection to a PostgreSQL server as a thing that can break: the options that make a dead
// connection end within about half a minute on both sides, how a failed statement or a failed
// connection is told apart (lost connection, server unreachable, login refused, database
// missing), and the operator's message for each. None of these is ever a verdict of damage.
#pragma once

#include <QString>

#include "data/database.h"

namespace cabdesk {

// Seconds until a silent connection counts as dead: the first keepalive probe after this much
// idle time, then `kKeepAliveProbes` probes `kKeepAliveInterval` apart; unacknowledged data
// ends it after `kDeadAfterMs`. Both ends use them, so the server also ends the session (and
// the locks it holds) of a desk that lost power or network.
constexpr int kKeepAliveIdle = 10;
constexpr int kKeepAliveInterval = 5;
constexpr int kKeepAliveProbes = 3;
constexpr int kDeadAfterMs = 25000;

// The libpq connection options for the above, separated by ';' as QPSQL takes them: keepalives
// and tcp_user_timeout for this end, and the server's tcp_keepalives_* and tcp_user_timeout for
// the session (sent with the connection, no round trip).
QString KeepAliveOptions();

// A connection option of the open connection as libpq holds it (PQconninfo), else empty.
QString ConnectionOption(const Database& db, const char* keyword);

// True when the open server connection is known to be gone (libpq's status is bad): the server
// restarted or stopped, the session was ended, the network dropped. False on SQLite, or closed.
bool ConnectionBroken(const Database& db);
// libpq's words for why the connection is gone (empty when it is not).
QString BrokenConnectionText(const Database& db);

// True when the server has given up the open transaction (a statement in it failed): its COMMIT
// would only roll it back, so it must not be reported as saved.
bool TransactionAborted(const Database& db);

// True when `e` says the server connection is lost or cannot be had: SQLSTATE class 08, 57P01
// (session ended by an administrator), 57P02 (crash shutdown), 57P03 (not accepting
// connections yet), or a server failure with no state at all (the driver lost the connection
// before the server answered).
bool IsConnectionLoss(const DbError& e);

// The password file libpq reads (PGPASSFILE, else ~/.pgpass) when it exists and others may read
// or write it (libpq then ignores it with a warning on the terminal only); else empty.
QString PassFileTooOpen();

// Why connecting to the server failed, from the driver's text.
enum class ServerFailure {
  kUnreachable,      // refused, timed out, no route, no such host, starting up or shutting down
  kLoginRefused,     // wrong password, no password, unknown role, no pg_hba.conf entry
  kPassFileMode,     // the password file was skipped for its mode, so no password was sent
  kDatabaseMissing,  // the database does not exist on the server
  kOther,
};
ServerFailure ClassifyServerFailure(const QString& detail, const QString& pass_file = PassFileTooOpen());

// The operator's message for a failed connection to `database` on `server`: the cause in
// Persian, never damage, and the driver's words on the last line.
QString ServerFailureText(const DatabaseServer& server, const QString& database, const QString& detail);
// The same followed by the Retry question.
QString ServerFailureQuestion(const DatabaseServer& server, const QString& database, const QString& detail);

}  // namespace cabdesk
