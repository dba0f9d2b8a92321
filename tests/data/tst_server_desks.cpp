// Several desks on one PostgreSQL server, each a connection of its own in a thread of its own.
// Run against the throwaway cluster (ctest -L postgresql); skipped on the SQLite file.
#include <QtTest>

#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

#include "data/change_listener.h"
#include "data/database.h"
#include "data/desk_registry.h"
#include "data/yearly_files.h"
#include "reports/report_rows.h"

using namespace cabdesk;

class ServerDesksTest : public QObject {
  Q_OBJECT
 private:
  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

 private Q_SLOTS:
  void init() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
  }

  void numbersTakenInsideTransactionsStayUnique() {
    // Each desk takes the next call number (the largest plus one) and writes it, many times over,
    // all desks at once: every number is taken exactly once.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    {
      Database db(QStringLiteral("maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
    }
    constexpr int kDesks = 3;
    constexpr int kCalls = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d) {
      desks.emplace_back([&, d] {
        Database db(QStringLiteral("desk%1").arg(d));
        if (db.Open(file) != OpenResult::kOk) {
          ++failures;
          return;
        }
        for (int i = 0; i < kCalls; ++i) {
          try {
            Transaction t(db);
            const qint64 next = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(R),0)+1 FROM Log")).toLongLong();
            db.Run(QStringLiteral("INSERT INTO Log (R, Line) VALUES (:P1, :P2)"),
                   {{QStringLiteral(":P1"), next}, {QStringLiteral(":P2"), d}});
            t.Commit();
          } catch (const DbError&) {
            ++failures;
          }
        }
      });
    }
    for (std::thread& t : desks) t.join();
    QCOMPARE(failures.load(), 0);
    Database db(QStringLiteral("check"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), kDesks * kCalls);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT R) FROM Log")).toInt(), kDesks * kCalls);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT MAX(R) FROM Log")).toInt(), kDesks * kCalls);
  }

  void keptStatementsArePlannedForTheirValues() {
    // A statement kept prepared and run many times is planned for each run's values, never once
    // for no values: a generic plan of the caller lookup walks the register instead of its indexes.
    QTemporaryDir dir;
    Database db(QStringLiteral("kept"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    for (int i = 0; i < 40; ++i) {
      db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Tel, Tel2) VALUES (:P1, :P2, :P3, :P4)"),
             {{QStringLiteral(":P1"), i}, {QStringLiteral(":P2"), QString::number(i)},
              {QStringLiteral(":P3"), QStringLiteral("2200%1").arg(i, 4, 10, QLatin1Char('0'))},
              {QStringLiteral(":P4"), QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))}});
    }
    db.Run(QStringLiteral("ANALYZE Customer"));
    const QString lookup = QStringLiteral("select Code from Customer where Tel=:P1 or Tel2=:P2 ORDER BY R LIMIT 1");
    constexpr int kRuns = 12;
    for (int i = 0; i < kRuns; ++i) {
      const QString tel = QStringLiteral("2200%1").arg(i, 4, 10, QLatin1Char('0'));
      QCOMPARE(db.ScalarKept(lookup, {{QStringLiteral(":P1"), tel}, {QStringLiteral(":P2"), tel}}).toString(),
               QString::number(i));
    }
    QSqlQuery plans = db.Run(QStringLiteral("SELECT generic_plans, custom_plans FROM pg_prepared_statements "
                                            "WHERE statement ILIKE :P1"),
                             {{QStringLiteral(":P1"), QStringLiteral("%from Customer where Tel=%")}});
    QVERIFY(plans.next());
    QCOMPARE(plans.value(0).toInt(), 0);
    QCOMPARE(plans.value(1).toInt(), kRuns);
  }

  void keptStatementsStayBounded() {
    // Statements whose texts carry their own values are not all kept prepared on the server for
    // as long as the desk is open; the ones still being read stay whole.
    QTemporaryDir dir;
    Database db(QStringLiteral("bounded"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
    db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
    KeptQuery held = db.RunKept(QStringLiteral("select R from Log where R>=1 ORDER BY R"));
    QVERIFY(held->next());
    for (int i = 0; i < 600; ++i) QCOMPARE(db.ScalarKept(QStringLiteral("select %1 from Log where R=1").arg(i)).toInt(), i);
    const int kept = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
    QVERIFY2(kept > 0 && kept <= 300, qPrintable(QString::number(kept)));
    QCOMPARE(held->value(0).toInt(), 1);
    QVERIFY(held->next());
    QCOMPARE(held->value(0).toInt(), 2);
  }

  void reportRowsAreReadInTheServersSpelling() {
    // A printout's rows come from a statement in the file's spelling (a quoted name here, as the
    // leave list's "DO"); on the server it is rewritten like every other statement. While the
    // rows are walked another statement runs on the same connection, as a report's totals do.
    QTemporaryDir dir;
    Database db(QStringLiteral("reportrows"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    for (int r : {3, 1, 2}) db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (:P1)"), {{QStringLiteral(":P1"), r}});
    QueryRows rows(db, QStringLiteral("SELECT \"R\" FROM Log WHERE \"R\" >= :P1 ORDER BY \"R\""), {{QStringLiteral(":P1"), 2}});
    QVERIFY2(rows.Start(), qPrintable(rows.Error()));
    QList<int> seen;
    while (rows.Next()) {
      QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 3);
      seen << rows.Value(rows.IndexOf(QStringLiteral("R"))).toInt();
    }
    QCOMPARE(seen, (QList<int>{2, 3}));
  }

  void otherDesksHearOfACommittedChange() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    Database here(QStringLiteral("here"));
    QCOMPARE(here.Create(file), OpenResult::kOk);
    Database there(QStringLiteral("there"));
    QCOMPARE(there.Open(file), OpenResult::kOk);
    ChangeListener listener;
    QVERIFY(listener.Listen(here));
    int heard = 0;
    connect(&listener, &ChangeListener::Changed, this, [&heard] { ++heard; });
    // A change of this desk's own is not news to it; a rolled-back one is no change at all.
    {
      Transaction t(here);
      here.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
      t.Commit();
    }
    {
      Transaction t(there);
      there.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
    }
    QTest::qWait(300);
    QCOMPARE(heard, 0);
    {
      Transaction t(there);
      there.Run(QStringLiteral("INSERT INTO Log (R) VALUES (3)"));
      t.Commit();
    }
    QTRY_VERIFY_WITH_TIMEOUT(heard >= 1, 5000);
    QCOMPARE(here.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 2);
  }

  // Each desk keeps its row with its name; the others see it while it was seen within the last
  // minute or its session is connected, and never themselves. The marks notify nobody.
  void desksKnowEachOtherByName() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    Database here(QStringLiteral("here"));
    QCOMPARE(here.Create(file), OpenResult::kOk);
    ChangeListener listener;
    QVERIFY(listener.Listen(here));
    int heard = 0;
    connect(&listener, &ChangeListener::Changed, this, [&heard] { ++heard; });
    const DeskIdentity me{QStringLiteral("id-here"), QString(), QStringLiteral("pc-1")};
    const DeskIdentity reception{QStringLiteral("id-there"), QStringLiteral("Reception"), QStringLiteral("pc-12")};
    QVERIFY(MarkDeskSeen(here, me));
    QVERIFY(OtherDesksSeen(here, me.id).isEmpty());
    {
      Database there(QStringLiteral("there"));
      QCOMPARE(there.Open(file), OpenResult::kOk);
      DeskPresence presence(there, reception);
      QCOMPARE(OtherDesksSeen(here, me.id), QStringList{QStringLiteral("Reception (pc-12)")});
      QCOMPARE(OtherDesksSeen(there, reception.id), QStringList{QStringLiteral("pc-1")});
      // Its program cut off without a word: the row stays, seen a moment ago.
      const QVariant pid = there.Scalar(QStringLiteral("select pg_backend_pid()"));
      QVERIFY(here.Scalar(QStringLiteral("select pg_terminate_backend(:P1)"), {{QStringLiteral(":P1"), pid}}).toBool());
    }
    QCOMPARE(OtherDesksSeen(here, me.id), QStringList{QStringLiteral("Reception (pc-12)")});
    // Not seen for more than a minute and not connected: no longer a working desk.
    here.Run(QStringLiteral("update Desks set Seen=Seen-:P1 where Id='id-there'"), {{QStringLiteral(":P1"), kDeskSeenSeconds + 1}});
    QVERIFY(OtherDesksSeen(here, me.id).isEmpty());
    // A desk that ends in order takes its row away.
    {
      Database there(QStringLiteral("there"));
      QCOMPARE(there.Open(file), OpenResult::kOk);
      { DeskPresence presence(there, reception); }
      QCOMPARE(here.Scalar(QStringLiteral("select count(*) from Desks where Id='id-there'")).toInt(), 0);
    }
    QTest::qWait(300);
    QCOMPARE(heard, 0);
  }

  void aListenerFollowsTheDatabaseWhenItIsOpenedAgain_data() {
    QTest::addColumn<bool>("close_first");
    QTest::addColumn<bool>("other_year");
    QTest::newRow("closed, then opened again") << true << false;
    QTest::newRow("opened again over the open connection") << false << false;
    QTest::newRow("the next year's database opened") << true << true;
  }
  void aListenerFollowsTheDatabaseWhenItIsOpenedAgain() {
    QFETCH(bool, close_first);
    QFETCH(bool, other_year);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = YearFilePath(folder, 1405);
    const QString next = other_year ? YearFilePath(folder, 1406) : file;
    Database here(QStringLiteral("here"));
    QCOMPARE(here.Create(file), OpenResult::kOk);
    if (other_year) {
      Database maker(QStringLiteral("maker"));
      QCOMPARE(maker.Create(next), OpenResult::kOk);
    }
    Database there(QStringLiteral("there"));
    QCOMPARE(there.Open(next), OpenResult::kOk);
    ChangeListener listener;
    QVERIFY(listener.Listen(here));
    int heard = 0;
    connect(&listener, &ChangeListener::Changed, this, [&heard] { ++heard; });
    auto commit_there = [&there](int r) {
      Transaction t(there);
      there.Run(QStringLiteral("INSERT INTO Log (R) VALUES (:P1)"), {{QStringLiteral(":P1"), r}});
      t.Commit();
    };

    if (close_first) here.Close();
    QVERIFY(!close_first || !listener.IsListening());
    // Committed while this desk was away: heard as soon as it is back, once.
    commit_there(1);
    QCOMPARE(here.Open(next), OpenResult::kOk);
    QVERIFY(listener.IsListening());
    QTRY_COMPARE_WITH_TIMEOUT(heard, 1, 5000);
    QTest::qWait(300);
    QCOMPARE(heard, 1);
    // And every later commit of the other desk on the new connection.
    commit_there(2);
    QTRY_COMPARE_WITH_TIMEOUT(heard, 2, 5000);
    commit_there(3);
    QTRY_COMPARE_WITH_TIMEOUT(heard, 3, 5000);

    // Stopped, it follows no more.
    listener.Stop();
    QCOMPARE(here.Open(next), OpenResult::kOk);
    QVERIFY(!listener.IsListening());
    commit_there(4);
    QTest::qWait(300);
    QCOMPARE(heard, 3);
  }

  void desksCrossingMidnightMakeOneNewYear() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    {
      Database db(QStringLiteral("maker"));
      QCOMPARE(db.Create(YearFilePath(folder, 1404)), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO System (R, UserName) VALUES (1, 'admin')"));
      db.Run(QString::fromUtf8("INSERT INTO R_AS (Code, Vazeat, Temp, Komo) VALUES ('10', 'آماده', 1, 5000)"));
      db.Run(QStringLiteral("INSERT INTO Customer (Code, MB) VALUES ('5', 3)"));
      db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R) VALUES (1, 1)"));
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
    }
    constexpr int kDesks = 3;
    std::vector<NewYearResult> results(kDesks, NewYearResult::kFailed);
    std::vector<QString> details(kDesks);
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d) {
      desks.emplace_back([&, d] {
        Database db(QStringLiteral("desk%1").arg(d));
        results[d] = CreateNewYearFile(db, folder, 1405, &details[d]);
      });
    }
    for (std::thread& t : desks) t.join();
    for (int d = 0; d < kDesks; ++d) QVERIFY2(results[d] == NewYearResult::kCreated, qPrintable(details[d]));

    Database db(QStringLiteral("check"));
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM System")).toInt(), 1);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(), 1);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT MB FROM Customer")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Temp=0 AND Komo=0")).toInt(), 1);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM KarRozA")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 0);
    // No half-made copy is left on the server, and last year is as it was.
    const QStringList names = db.ServerDatabases();
    for (const QString& name : names) QVERIFY2(!name.contains(QLatin1String("_new_")), qPrintable(name));
    Database last(QStringLiteral("last"));
    QCOMPARE(last.Open(YearFilePath(folder, 1404)), OpenResult::kOk);
    QCOMPARE(last.Scalar(QStringLiteral("SELECT COUNT(*) FROM KarRozA")).toInt(), 1);
  }
};

QTEST_GUILESS_MAIN(ServerDesksTest)
#include "tst_server_desks.moc"
