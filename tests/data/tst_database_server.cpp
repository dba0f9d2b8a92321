/*
 * Tests how the [Database] and [CallerId] settings groups are read and refused, how server
 * database names are made from year-file paths, how SQLite statements and table definitions are
 * rewritten for PostgreSQL, and what is reported when no server answers. Each settings case writes
 * its INI text to a file in a fresh temporary folder and reads it back through QSettings, so the
 * reader sees the text exactly as a desk's file would hold it. The data slots fill QFETCH columns
 * in the order they are added.
 */
#include <QtTest>

#include <QSettings>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/database_server.h"
#include "data/pg_dialect.h"
#include "calls/caller_id_sources.h"

using namespace cabdesk;

class DatabaseServerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void readsTheDatabaseGroup_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("prefix");
    // With no group at all the result is not PostgreSQL, has no host, user or port, and takes the
    // prefix "cabdesk_".
    QTest::newRow("nothing set") << QString() << false << QString() << 0 << QString() << QStringLiteral("cabdesk_");
    // The host is still read when the backend is sqlite.
    QTest::newRow("sqlite") << QStringLiteral("[Database]\nBackend=sqlite\nHost=db1\n") << false << QStringLiteral("db1") << 0
                            << QString() << QStringLiteral("cabdesk_");
    // "PostgreSQL" in mixed case is accepted, and the prefix "Agency-A" is lowered with its hyphen
    // turned to an underscore, giving "agency_a" with no trailing underscore added.
    QTest::newRow("postgresql") << QStringLiteral("[Database]\nBackend=PostgreSQL\nHost=db1\nPort=5433\nUser=desk\n"
                                                  "NamePrefix=Agency-A\n")
                                << true << QStringLiteral("db1") << 5433 << QStringLiteral("desk") << QStringLiteral("agency_a");
    // Read without a problem string, an unknown backend falls back to the non-server defaults
    // instead of failing.
    QTest::newRow("unknown backend") << QStringLiteral("[Database]\nBackend=oracle\n") << false << QString() << 0 << QString()
                                     << QStringLiteral("cabdesk_");
  }
  void readsTheDatabaseGroup() {
    QFETCH(QString, ini);
    QFETCH(bool, postgres);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CabDesk.conf"));
    {
      // The inner block closes the file, flushing the written text, before QSettings opens the
      // same path.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(ini.toUtf8());
    }
    QSettings settings(path, QSettings::IniFormat);
    const DatabaseServer server = ReadDatabaseServer(settings);
    // Only whether the backend is PostgreSQL is compared, so sqlite and the fallback both give
    // false.
    QCOMPARE(server.backend == Backend::kPostgres, postgres);
    QCOMPARE(server.host, host);
    QCOMPARE(server.port, port);
    QCOMPARE(server.user, user);
    QCOMPARE(server.name_prefix, prefix);
  }

  // A value the program does not know is refused, naming the key and the values allowed; a
  // value line carrying a comment (as a sample pasted with its notes) is such a value, never
  // taken for the default (a local file in place of the server).
  void refusesUnknownValues_data() {
    QTest::addColumn<QString>("ini");
    // When the key is empty, the row expects both checks to report nothing.
    QTest::addColumn<QString>("key");      // as the message names it; empty: no refusal
    QTest::addColumn<QString>("allowed");  // a part of the allowed values the message shows
    QTest::newRow("good server") << QStringLiteral("[Database]\nBackend=postgresql\nHost=db1\nPort=5432\nNamePrefix=north_\n")
                                 << QString() << QString();
    QTest::newRow("good caller-ID") << QStringLiteral("[CallerId]\nSource=ncid\nNcidHost=10.0.0.5\nNcidPort=3333\n") << QString()
                                    << QString();
    QTest::newRow("unknown backend") << QStringLiteral("[Database]\nBackend=oracle\n") << QStringLiteral("[Database] Backend")
                                     << QStringLiteral("postgresql");
    // The text after the "#" stays part of the value, so the whole value is unknown, and the
    // message lists "sqlite" among the values allowed.
    QTest::newRow("backend with a comment") << QStringLiteral("[Database]\nBackend=postgresql   # the agency's server\n")
                                            << QStringLiteral("[Database] Backend") << QStringLiteral("sqlite");
    // A host carrying a comment is refused in the same way, even though any host name would
    // otherwise be taken.
    QTest::newRow("host with a comment") << QStringLiteral("[Database]\nBackend=postgresql\nHost=db1 # main office\n")
                                         << QStringLiteral("[Database] Host") << QString();
    // The port is refused as a whole and not read up to the comment; the message shows the upper
    // bound 65535.
    QTest::newRow("port with a comment") << QStringLiteral("[Database]\nBackend=postgresql\nPort=5432 # default\n")
                                         << QStringLiteral("[Database] Port") << QStringLiteral("65535");
    QTest::newRow("port not a number") << QStringLiteral("[Database]\nBackend=postgresql\nPort=five\n")
                                       << QStringLiteral("[Database] Port") << QStringLiteral("65535");
    // The message for a refused prefix shows "_" as part of what a prefix may hold.
    QTest::newRow("prefix with a comment") << QStringLiteral("[Database]\nBackend=postgresql\nNamePrefix=cabdesk_ # one per agency\n")
                                           << QStringLiteral("[Database] NamePrefix") << QStringLiteral("_");
    QTest::newRow("unknown caller-ID source") << QStringLiteral("[CallerId]\nSource=modem\n") << QStringLiteral("[CallerId] Source")
                                              << QStringLiteral("serial");
    QTest::newRow("caller-ID source with a comment") << QStringLiteral("[CallerId]\nSource=none # this desk has no line\n")
                                                     << QStringLiteral("[CallerId] Source") << QStringLiteral("ncid");
    // 70000 is above 65535, so a number that parses is still refused for its range.
    QTest::newRow("caller-ID port out of range") << QStringLiteral("[CallerId]\nSource=ncid\nNcidPort=70000\n")
                                                 << QStringLiteral("[CallerId] NcidPort") << QStringLiteral("65535");
  }
  void refusesUnknownValues() {
    QFETCH(QString, ini);
    QFETCH(QString, key);
    QFETCH(QString, allowed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CabDesk.conf"));
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(ini.toUtf8());
    }
    QSettings settings(path, QSettings::IniFormat);
    QString problem;
    // The database group is checked first, with its problem written to the string.
    const DatabaseServer server = ReadDatabaseServer(settings, &problem);
    // The caller-ID group is checked only when the database group passed, so the message names the
    // first group that failed.
    if (problem.isEmpty()) problem = CheckCallerIdSettings(settings);
    if (key.isEmpty()) {
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      return;
    }
    QVERIFY2(problem.contains(key), qPrintable(problem));
    QVERIFY2(problem.contains(allowed), qPrintable(problem));
    // Every refusal also names the settings file by its path.
    QVERIFY2(problem.contains(path), qPrintable(problem));
  }

  void defaultsWrittenHoldNoSecret() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("CabDesk.conf")), QSettings::IniFormat);
    WriteDatabaseServerDefaults(settings);
    // sync writes the defaults to the file before the keys are listed.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Database/Backend")).toString(), QStringLiteral("sqlite"));
    // No written key may contain "pass" in any letter case.
    for (const QString& key : settings.allKeys()) QVERIFY2(!key.contains(QLatin1String("pass"), Qt::CaseInsensitive), qPrintable(key));
  }

  // The name is the prefix followed by the file's base name without ".sqlite". In the last row "My
  // File-2" is lowered and its space and hyphen become underscores, giving "c_my_file_2". Folders
  // differ between rows, and only the base name shows in the result.
  void yearDatabaseNames_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("year file") << QStringLiteral("cabdesk_") << QStringLiteral("/home/a/CabDesk/DataBase/1405.sqlite")
                               << QStringLiteral("cabdesk_1405");
    QTest::newRow("other prefix") << QStringLiteral("north_") << QStringLiteral("/x/1406.sqlite") << QStringLiteral("north_1406");
    QTest::newRow("odd characters") << QStringLiteral("c_") << QStringLiteral("/x/My File-2.sqlite")
                                    << QStringLiteral("c_my_file_2");
  }
  void yearDatabaseNames() {
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QFETCH(QString, name);
    DatabaseServer server;
    server.backend = Backend::kPostgres;
    server.name_prefix = prefix;
    QCOMPARE(DatabaseNameForFile(server, file), name);
  }

  // With name_by_folder set, the same path always gives the same name, the same file name in
  // another folder gives another name, the year suffix is kept, and the name fits PostgreSQL's
  // 63-character identifier limit.
  void foldersKeepTheirOwnDatabasesWhenAsked() {
    DatabaseServer server;
    server.backend = Backend::kPostgres;
    server.name_by_folder = true;
    const QString a = DatabaseNameForFile(server, QStringLiteral("/tmp/a/1405.sqlite"));
    QCOMPARE(DatabaseNameForFile(server, QStringLiteral("/tmp/a/1405.sqlite")), a);
    QVERIFY(a != DatabaseNameForFile(server, QStringLiteral("/tmp/b/1405.sqlite")));
    QVERIFY(a.endsWith(QLatin1String("_1405")));
    QVERIFY(a.size() <= 63);
  }

  void statementsForPostgres_data() {
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    // ILIKE gives LIKE's ASCII case folding on PostgreSQL, and the ESCAPE clause is passed through
    // as written.
    QTest::newRow("like ignores ascii case")
        << QStringLiteral("select * from Customer where Code LIKE :P1 ESCAPE '\\'")
        << QStringLiteral("select * from Customer where Code ILIKE :P1 ESCAPE '\\'");
    // INDEXED BY is dropped, and COLLATE NOCASE becomes lower() around the compared expression
    // only; the bound value is left untouched.
    QTest::newRow("nocase and indexed by")
        << QStringLiteral("select * from Customer INDEXED BY ix_customer_name_o where Name COLLATE NOCASE >= :P2 order by Name")
        << QStringLiteral("select * from Customer where lower(Name) >= :P2 order by Name");
    // NOT INDEXED is dropped like INDEXED BY.
    QTest::newRow("not indexed") << QStringLiteral("SELECT rowid From Arshive NOT INDEXED WHERE rowid > :K3")
                                 << QStringLiteral("SELECT rowid From Arshive WHERE rowid > :K3");
    // NOCASE folds ASCII case: an upper-case name stays inside a lower-case prefix's range.
    QTest::newRow("nocase on a folded expression")
        << QStringLiteral("select 1 from T where replace(replace(Name,'ی','ي'),'(',')') COLLATE NOCASE < :P3 and x=1")
        << QStringLiteral("select 1 from T where lower(replace(replace(Name,'ی','ي'),'(',')')) < :P3 and x=1");
    // The lowered expression gets its own parentheses, because a PostgreSQL index on an expression
    // needs them.
    QTest::newRow("nocase in an index")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS ix ON Customer(Tel COLLATE NOCASE)")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS ix ON Customer((lower(Tel)))");
    // Plain INTEGER and REAL would narrow on PostgreSQL, so the casts become bigint and double
    // precision.
    QTest::newRow("casts keep 64 bits and double precision")
        << QStringLiteral("select CAST(ROUND(Komo*100) AS INTEGER), CAST(Komo AS REAL) from T")
        << QStringLiteral("select CAST(ROUND(Komo*100) AS bigint), CAST(Komo AS double precision) from T");
    // PostgreSQL has no IMMEDIATE form, so only BEGIN is kept.
    QTest::newRow("begin immediate") << QStringLiteral("BEGIN IMMEDIATE") << QStringLiteral("BEGIN");
    QTest::newRow("schema version read") << QStringLiteral("PRAGMA user_version")
                                         << QStringLiteral("SELECT version FROM cabdesk_schema");
    QTest::newRow("schema version written") << QStringLiteral("PRAGMA user_version=12")
                                            << QStringLiteral("UPDATE cabdesk_schema SET version=12");
    QTest::newRow("other pragma reads nothing") << QStringLiteral("PRAGMA synchronous=OFF")
                                                << QStringLiteral("SELECT NULL WHERE false");
    // Quoted names are lowered to meet the lower-case names PostgreSQL gives unquoted ones; the
    // unquoted TO_X is left as written.
    QTest::newRow("quoted names in lower case") << QStringLiteral("Select \"DO\", \"21\", TO_X From Morakhasi")
                                                << QStringLiteral("Select \"do\", \"21\", TO_X From Morakhasi");
    // Keywords are matched as whole words, so the LIKE inside UNLIKELY_COL is not rewritten.
    QTest::newRow("words inside names stay") << QStringLiteral("select UNLIKELY_COL from T")
                                             << QStringLiteral("select UNLIKELY_COL from T");
  }
  void statementsForPostgres() {
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    QCOMPARE(pg::ToPostgres(sqlite), postgres);
  }

  // NOCASE text becomes citext, a plain INTEGER becomes bigint, a quoted name is lowered, NUMERIC
  // is kept, and a rowid bigserial column is appended so statements using rowid, as in the
  // not-indexed row, still find one.
  void tablesForPostgres() {
    QCOMPARE(pg::CreateTableForPostgres(
                 QStringLiteral("CREATE TABLE System (R INTEGER, UserName TEXT COLLATE NOCASE, \"TO\" TEXT, Price NUMERIC)")),
             QStringLiteral("CREATE TABLE System (R bigint, UserName citext, \"to\" TEXT, Price NUMERIC, rowid bigserial)"));
  }

  void unreachableServerIsNamedWithTheReason() {
    // No server listens in an empty folder: the failure names the server and says why.
    QTemporaryDir dir;
    DatabaseServer server;
    server.backend = Backend::kPostgres;
    // A host starting with "/" is taken by libpq as a socket folder; an empty temporary folder
    // holds no socket, so connecting fails there.
    server.host = dir.path();
    server.user = QStringLiteral("desk");
    Database db(QStringLiteral("unreachable"));
    db.UseServer(server);
    QString detail;
    QCOMPARE(db.Open(dir.filePath(QStringLiteral("1405.sqlite")), &detail), OpenResult::kNoServer);
    QVERIFY(!db.IsOpen());
    QVERIFY2(detail.contains(dir.path()), qPrintable(detail));
    // The detail must say more than the path alone: at least 20 more characters give the reason.
    QVERIFY2(detail.size() > dir.path().size() + 20, qPrintable(detail));
    // Creating a year fails the same way and leaves nothing to find afterwards.
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite")), &detail), OpenResult::kNoServer);
    QVERIFY(!db.YearExists(dir.filePath(QStringLiteral("1405.sqlite"))));
  }
};

// The tests need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(DatabaseServerTest)
#include "tst_database_server.moc"
