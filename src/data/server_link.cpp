/*
 * Reaches through QtSql's PostgreSQL driver to the libpq connection under a Database to read its
 * options, status and transaction state, and turns a failed connection's driver text into a
 * category and an operator's message. HandleOf feeds every libpq query here and gives null for a
 * database that is not PostgreSQL, so those helpers then answer empty or false. ServerFailureText
 * classifies with PassFileTooOpen's answer and appends the driver's own words.
 */
#include "data/server_link.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSqlDriver>

#include "data/server_words.h"

namespace cabdesk {
namespace {

PGconn* HandleOf(const Database& db) {
  // Not IsOpen(): QPSQL calls a connection whose status is bad closed.
  if (!db.IsPostgres()) return nullptr;
  const QSqlDatabase connection = db.Connection();
  if (!connection.isValid()) return nullptr;
  QSqlDriver* driver = connection.driver();
  if (!driver) return nullptr;
  const QVariant v = driver->handle();
  // Only a variant holding a PGconn pointer under either type name is unwrapped; any other handle
  // gives null rather than a wrong cast.
  if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0)) return nullptr;
  return *static_cast<PGconn* const*>(v.constData());
}

}  // namespace

QString KeepAliveOptions() {
  // The same four values are given twice: as libpq's own keepalive options for the client socket,
  // and through options as the server session's tcp_ settings, so both ends probe an idle link.
  return QStringLiteral(
             "keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=%3;tcp_user_timeout=%4;"
             "options='-c tcp_keepalives_idle=%1 -c tcp_keepalives_interval=%2 -c tcp_keepalives_count=%3 "
             "-c tcp_user_timeout=%4'")
      .arg(kKeepAliveIdle)
      .arg(kKeepAliveInterval)
      .arg(kKeepAliveProbes)
      .arg(kDeadAfterMs);
}

QString ConnectionOption(const Database& db, const char* keyword) {
  PGconn* conn = HandleOf(db);
  if (!conn) return QString();
  QString value;
  PQconninfoOption* options = PQconninfo(conn);
  // PQconninfo's array ends at a null keyword; a null array skips the loop, an unset option leaves
  // the text empty, and the array is freed whatever was found.
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (qstrcmp(o->keyword, keyword) == 0 && o->val) value = QString::fromUtf8(o->val);
  }
  PQconninfoFree(options);
  return value;
}

bool ConnectionBroken(const Database& db) {
  PGconn* conn = HandleOf(db);
  // False for SQLite or a missing handle; true only when libpq itself reports the link bad.
  return conn && PQstatus(conn) == CONNECTION_BAD;
}

QString BrokenConnectionText(const Database& db) {
  PGconn* conn = HandleOf(db);
  if (!conn || PQstatus(conn) != CONNECTION_BAD) return QString();
  return QString::fromUtf8(PQerrorMessage(conn)).simplified();
}

bool TransactionAborted(const Database& db) {
  PGconn* conn = HandleOf(db);
  // PQTRANS_INERROR: a statement failed inside an open transaction, and the server refuses every
  // further statement until it is rolled back.
  return conn && PQtransactionStatus(conn) == PQTRANS_INERROR;
}

bool IsConnectionLoss(const DbError& e) {
  if (!e.OnServer()) return false;
  const QString& state = e.SqlState();
  // A server error without SQLSTATE had no answer from the server; class 08 codes are connection
  // failures, and 57P01 to 57P03 are the server shutting down or not yet accepting connections.
  return state.isEmpty() || state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
         state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

// The path comes back only when it is a regular file with any group or other permission bit; a
// missing file or failed stat gives empty.
QString PassFileTooOpen() {
  QString path = qEnvironmentVariable("PGPASSFILE");
  if (path.isEmpty()) path = QDir::homePath() + QStringLiteral("/.pgpass");
  struct stat facts {};
  if (::stat(QFile::encodeName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode)) return QString();
  return (facts.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? path : QString();
}

// Lowercased substring tests, in order: refusals first, then a missing database, then
// unreachability. For example, "no password supplied" with a loose password file gives
// kPassFileMode, without one kLoginRefused.
ServerFailure ClassifyServerFailure(const QString& detail, const QString& pass_file) {
  const QString text = detail.toLower();
  auto has = [&text](const char* words) { return text.contains(QLatin1String(words)); };
  // The server answered and refused who we are.
  if (has("password authentication failed") || has("no password supplied") || has("authentication failed") ||
      has("no pg_hba.conf entry") || (has("role \"") && has("does not exist")) || has("scram")) {
    // libpq skipped a password file others may read and so sent none.
    if (!pass_file.isEmpty() && has("no password supplied")) return ServerFailure::kPassFileMode;
    return ServerFailure::kLoginRefused;
  }
  if (has("database \"") && has("does not exist")) return ServerFailure::kDatabaseMissing;
  for (const char* unreachable :
       {"could not connect", "connection refused", "timeout expired", "timed out", "no such file or directory",
        "could not translate host name", "network is unreachable", "no route to host", "server closed the connection",
        "the database system is", "not yet accepting connections", "terminating connection",
        "connection reset", "host is down", "name or service not known", "database is not open"}) {
    if (has(unreachable)) return ServerFailure::kUnreachable;
  }
  return ServerFailure::kOther;
}

QString ServerFailureText(const DatabaseServer& server, const QString& database, const QString& detail) {
  namespace w = server_words;
  // U+2066 and U+2069 isolate the left-to-right names inside the right-to-left message.
  const QString shown_server = QStringLiteral("\u2066") + ServerDisplayName(server) + QStringLiteral("\u2069");
  const QString shown_database = QStringLiteral("\u2066") + database + QStringLiteral("\u2069");
  const QString pass_file = PassFileTooOpen();
  QString text;
  switch (ClassifyServerFailure(detail, pass_file)) {
    case ServerFailure::kUnreachable:
      text = w::kMsgUnreachable.arg(shown_server, shown_database);
      break;
    case ServerFailure::kLoginRefused:
      text = w::kMsgLoginRefused.arg(shown_server, shown_database);
      break;
    case ServerFailure::kPassFileMode:
      text = w::kMsgPassFileMode.arg(shown_server, shown_database,
                                     QStringLiteral("\u2066") + QDir::toNativeSeparators(pass_file) + QStringLiteral("\u2069"));
      break;
    case ServerFailure::kDatabaseMissing:
      text = w::kMsgDatabaseMissing.arg(shown_server, shown_database);
      break;
    case ServerFailure::kOther:
      text = w::kMsgOther.arg(shown_server, shown_database);
      break;
  }
  // The driver's words are added on their own line only when something remains after whitespace is
  // collapsed.
  const QString said = detail.simplified();
  if (!said.isEmpty()) text += QLatin1Char('\n') + w::kDriverWords.arg(QStringLiteral("\u2066") + said + QStringLiteral("\u2069"));
  return text;
}

QString ServerFailureQuestion(const DatabaseServer& server, const QString& database, const QString& detail) {
  return ServerFailureText(server, database, detail) + QLatin1Char('\n') + server_words::kAskRetry;
}

}  // namespace cabdesk
