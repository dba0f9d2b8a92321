// A failed connection to the server told apart (unreachable, login refused, password file
// skipped for its mode, database missing), each with its own message that never speaks of
// damage; failed statements that mean the connection is lost.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "data/data_words.h"
#include "data/database.h"
#include "data/server_link.h"
#include "data/server_words.h"
#include "shell/shell_words.h"

using namespace cabdesk;
// Registers ServerFailure with Qt's meta-type system. The addColumn<ServerFailure> and
// QFETCH(ServerFailure, ...) calls below need it to store and read the enum as test data.
Q_DECLARE_METATYPE(cabdesk::ServerFailure)

class ServerLinkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The driver's texts as libpq 15 gives them for a failed connection.
  void connectFailuresToldApart_data() {
    // Each row holds the driver's text for a failed connect, whether a too-open password file is
    // to be reported beside it, and the kind ClassifyServerFailure must return for that pair.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("loose_pass_file");
    QTest::addColumn<ServerFailure>("kind");
    // Shared lead-in in the driver's form: user@host:port/database, then "connection to server at
    // ... failed: ". Most rows append only the tail that decides their kind, so the classifier
    // must look past this prefix.
    const QString at = QStringLiteral("desk@db1:5432/cabdesk_1405: connection to server at \"db1\" (10.0.0.5), port 5432 failed: ");
    // Failures below the login (refused, timed out, unresolved host name, missing local socket)
    // are all expected as kUnreachable.
    QTest::newRow("refused") << at + QStringLiteral("Connection refused Is the server running on that host?") << false
                             << ServerFailure::kUnreachable;
    QTest::newRow("timeout") << at + QStringLiteral("timeout expired") << false << ServerFailure::kUnreachable;
    QTest::newRow("no host") << QStringLiteral("could not translate host name \"dbx\" to address: Name or service not known")
                             << false << ServerFailure::kUnreachable;
    QTest::newRow("socket gone") << QStringLiteral(
                                        "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory")
                                 << false << ServerFailure::kUnreachable;
    // A FATAL from a server that is starting up or shutting down counts as kUnreachable too, not
    // as a refused login, although the server itself wrote it.
    QTest::newRow("starting up") << at + QStringLiteral("FATAL:  the database system is starting up") << false
                                 << ServerFailure::kUnreachable;
    QTest::newRow("shutting down") << at + QStringLiteral("FATAL:  the database system is shutting down") << false
                                   << ServerFailure::kUnreachable;
    // Bad password, no password, unknown role and no pg_hba.conf entry all map to kLoginRefused.
    QTest::newRow("wrong password") << at + QStringLiteral("FATAL:  password authentication failed for user \"desk\"") << false
                                    << ServerFailure::kLoginRefused;
    QTest::newRow("no password") << at + QStringLiteral("fe_sendauth: no password supplied") << false
                                 << ServerFailure::kLoginRefused;
    // Same driver text as the row above. Only the second column differs, so the password-file
    // argument alone moves "no password supplied" from kLoginRefused to kPassFileMode.
    QTest::newRow("no password, loose file") << at + QStringLiteral("fe_sendauth: no password supplied") << true
                                             << ServerFailure::kPassFileMode;
    QTest::newRow("unknown role") << at + QStringLiteral("FATAL:  role \"desk\" does not exist") << false
                                  << ServerFailure::kLoginRefused;
    QTest::newRow("not in pg_hba") << at + QStringLiteral("FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"desk\"")
                                   << false << ServerFailure::kLoginRefused;
    // Also a FATAL, but a missing database is kept apart from a refused login so its message can
    // name the database.
    QTest::newRow("database missing") << at + QStringLiteral("FATAL:  database \"cabdesk_1405\" does not exist") << false
                                      << ServerFailure::kDatabaseMissing;
    // A FATAL that matches none of the cases above falls through to kOther.
    QTest::newRow("something else") << at + QStringLiteral("FATAL:  sorry, too many clients already") << false
                                    << ServerFailure::kOther;
  }
  void connectFailuresToldApart() {
    QFETCH(QString, detail);
    QFETCH(bool, loose_pass_file);
    QFETCH(ServerFailure, kind);
    // Only the loose-file row passes a password-file path. Every other row passes QString().
    QCOMPARE(ClassifyServerFailure(detail, loose_pass_file ? QStringLiteral("/home/desk/.pgpass") : QString()), kind);
  }

  // Each kind its own words, the server and the database named, never damage or a restore.
  void messagesNameTheServerAndNeverDamage() {
    // PGPASSFILE is cleared first. loosePasswordFileNamed shows that a too-open file named there
    // changes the message, and it must not leak into these texts.
    qunsetenv("PGPASSFILE");
    DatabaseServer server;
    server.backend = Backend::kPostgres;
    server.host = QStringLiteral("db1");
    server.user = QStringLiteral("desk");
    // One detail per kind: unreachable, login refused, database missing, and other.
    const QStringList details = {QStringLiteral("Connection refused"), QStringLiteral("password authentication failed"),
                                 QStringLiteral("database \"cabdesk_1405\" does not exist"), QStringLiteral("weird")};
    // First lines of the messages. Because a set drops duplicates, its size matching the number of
    // details proves that each kind opens with its own words.
    QSet<QString> firsts;
    for (const QString& detail : details) {
      const QString text = ServerFailureText(server, QStringLiteral("cabdesk_1405"), detail);
      QVERIFY2(text.contains(QStringLiteral("desk@db1")), qPrintable(text));
      QVERIFY2(text.contains(QStringLiteral("cabdesk_1405")), qPrintable(text));
      QVERIFY2(text.contains(detail), qPrintable(text));
      QVERIFY(!text.contains(words::kMsgDatabaseDamaged));
      // section('\n', 0, 0) keeps the text up to the first newline. A message with no newline
      // contributes itself whole.
      firsts.insert(text.section(QLatin1Char('\n'), 0, 0));
      // Whatever the kind, the question form of the failure ends with the same retry prompt.
      QVERIFY(ServerFailureQuestion(server, QStringLiteral("cabdesk_1405"), detail).endsWith(server_words::kAskRetry));
    }
    QCOMPARE(firsts.size(), details.size());
  }

  // libpq skips a password file others can read, saying so only on the terminal: the message
  // says it, naming the file.
  void loosePasswordFileNamed() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("*:*:*:desk:secret\n");
    file.close();
    // Points PGPASSFILE at the temporary file before the permission checks, so PassFileTooOpen
    // inspects this file and no other.
    qputenv("PGPASSFILE", QFile::encodeName(path));
    // Owner read and write only, i.e. 0600: not too open, so PassFileTooOpen returns an empty
    // string.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(PassFileTooOpen(), QString());
    // Adding group and other read makes PassFileTooOpen return the file's path.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(PassFileTooOpen(), path);
    // A default-constructed server is enough. The expected path and the "0600" advice come from
    // the environment's password file, not from server fields.
    DatabaseServer server;
    const QString text = ServerFailureText(server, QStringLiteral("cabdesk_1405"), QStringLiteral("fe_sendauth: no password supplied"));
    QVERIFY2(text.contains(path) && text.contains(QStringLiteral("0600")), qPrintable(text));
    // Unset again so the loose file does not reach tests that run later.
    qunsetenv("PGPASSFILE");
  }

  // Rows give a failed statement's SQLSTATE, whether the error came from the server, and whether
  // IsConnectionLoss must call it a lost connection.
  void connectionLossByState_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("on_server");
    QTest::addColumn<bool>("lost");
    // The 57P0x shutdown and cannot-connect states and 08006 are losses. So is a server error that
    // carries no state at all.
    QTest::newRow("admin shutdown") << QStringLiteral("57P01") << true << true;
    QTest::newRow("crash shutdown") << QStringLiteral("57P02") << true << true;
    QTest::newRow("cannot connect now") << QStringLiteral("57P03") << true << true;
    QTest::newRow("connection failure") << QStringLiteral("08006") << true << true;
    QTest::newRow("no state (driver lost it)") << QString() << true << true;
    // Cancel, unique violation and lock timeout are ordinary statement failures, expected not to
    // count as a loss.
    QTest::newRow("query cancelled") << QStringLiteral("57014") << true << false;
    QTest::newRow("unique violation") << QStringLiteral("23505") << true << false;
    QTest::newRow("lock timeout") << QStringLiteral("55P03") << true << false;
    // Same empty state as the driver-lost row, but on_server is false. For an empty state, the
    // server flag alone decides.
    QTest::newRow("file") << QString() << false << false;
  }
  void connectionLossByState() {
    QFETCH(QString, state);
    QFETCH(bool, on_server);
    QFETCH(bool, lost);
    // Only the state and on_server vary between rows. The other DbError arguments stay fixed.
    QCOMPARE(IsConnectionLoss(DbError(QStringLiteral("x"), 0, state, QStringLiteral("db1"), on_server)), lost);
  }
};

// Builds main() around a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(ServerLinkTest)
#include "tst_server_link.moc"
