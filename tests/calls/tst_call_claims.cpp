// A call one desk has opened for registration is taken at the others, until that desk gives it
// back, saves it, or its program ends or crashes. Two desks are two connections to one year's
// database on the throwaway PostgreSQL cluster; on the SQLite file, which one desk holds alone,
// nothing is ever taken.
#include <QtTest>

#include <QTemporaryDir>

#include "calls/call_claims.h"
#include "calls/call_list.h"
#include "data/database.h"
#include "data/database_server.h"

using namespace cabdesk;

namespace {

const QString kToday = QStringLiteral("1405/09/22");

struct TwoDesks {
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("1405.sqlite"));
  Database a{QStringLiteral("desk_a")};
  Database b{QStringLiteral("desk_b")};
  TwoDesks() {
    QCOMPARE(a.Create(file), OpenResult::kOk);
    QCOMPARE(b.Open(file), OpenResult::kOk);
    for (const auto& [date, r, line] : {std::tuple{kToday, 1, 1}, std::tuple{kToday, 1, 2}, std::tuple{kToday, 2, 1},
                                        std::tuple{QStringLiteral("1405/09/21"), 1, 1}}) {
      a.Run(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (:P1, :P2, :P3, 'x')"),
            {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), line}, {QStringLiteral(":P3"), date}});
    }
  }
};

}  // namespace

class CallClaimsTest : public QObject {
  Q_OBJECT
  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

 private Q_SLOTS:
  void onTheFileEveryCallCanBeOpened() {
    if (OnServer()) QSKIP("the SQLite file only");
    QTemporaryDir dir;
    Database db(QStringLiteral("file"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("insert into Log (R, Line, DateT) values (1, 1, '1405/09/22')"));
    const HeldCall first(db, kToday, 1, 1);
    const HeldCall again(db, kToday, 1, 1);
    QCOMPARE(first.Result(), ClaimResult::kClaimed);
    QCOMPARE(again.Result(), ClaimResult::kClaimed);
    QVERIFY(CallsTakenElsewhere(db, kToday).empty());
  }

  void aCallTakenAtOneDeskIsTakenAtTheOther_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("expected");
    QTest::newRow("the same call") << kToday << 1 << 1 << int(ClaimResult::kTakenElsewhere);
    QTest::newRow("same number, another line") << kToday << 1 << 2 << int(ClaimResult::kClaimed);
    QTest::newRow("another number") << kToday << 2 << 1 << int(ClaimResult::kClaimed);
    QTest::newRow("same number and line yesterday") << QStringLiteral("1405/09/21") << 1 << 1 << int(ClaimResult::kClaimed);
    QTest::newRow("a call not in the list") << kToday << 3 << 1 << int(ClaimResult::kGone);
  }
  void aCallTakenAtOneDeskIsTakenAtTheOther() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    QFETCH(QString, date);
    QFETCH(int, r);
    QFETCH(int, line);
    QFETCH(int, expected);
    TwoDesks desks;
    const HeldCall at_a(desks.a, kToday, 1, 1);
    QCOMPARE(at_a.Result(), ClaimResult::kClaimed);
    // Desk A does not see its own call as taken; desk B does, and only that one.
    QVERIFY(CallsTakenElsewhere(desks.a, kToday).empty());
    QCOMPARE(CallsTakenElsewhere(desks.b, kToday), (std::set<std::pair<int, int>>{{1, 1}}));
    QVERIFY(CallsTakenElsewhere(desks.b, QStringLiteral("1405/09/21")).empty());
    const HeldCall at_b(desks.b, date, r, line);
    QCOMPARE(int(at_b.Result()), expected);
  }

  // Del and Ctrl+Del at desk B while desk A registers call 1 of line 1: that call stays, the
  // others go, and desk A's registration still finds its call.
  void aHeldCallIsNotDeletedAtAnotherDesk() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    TwoDesks desks;
    const HeldCall at_a(desks.a, kToday, 1, 1);
    QCOMPARE(at_a.Result(), ClaimResult::kClaimed);
    auto listed = [&] {
      return desks.b.Scalar(QStringLiteral("select count(*) from Log where DateT=:P1"), {{QStringLiteral(":P1"), kToday}}).toInt();
    };
    QCOMPARE(DeleteOneCall(desks.b, kToday, 1, 1), DeleteCallResult::kTakenElsewhere);
    QCOMPARE(listed(), 3);
    QCOMPARE(DeleteOneCall(desks.b, kToday, 1, 2), DeleteCallResult::kDeleted);
    QCOMPARE(listed(), 2);
    int kept = -1;
    QVERIFY(DeleteAllCalls(desks.b, kToday, &kept));
    QCOMPARE(kept, 1);
    QCOMPARE(listed(), 1);
    // The desk holding it deletes it as any call.
    QCOMPARE(DeleteOneCall(desks.a, kToday, 1, 1), DeleteCallResult::kDeleted);
    QCOMPARE(listed(), 0);
    QCOMPARE(desks.b.Scalar(QStringLiteral("select count(*) from Log")).toInt(), 1);  // yesterday's
  }

  void onTheFileDelDeletesEveryCall() {
    if (OnServer()) QSKIP("the SQLite file only");
    QTemporaryDir dir;
    Database db(QStringLiteral("file"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("insert into Log (R, Line, DateT) values (1, 1, '1405/09/22'), (2, 1, '1405/09/22')"));
    const HeldCall held(db, kToday, 1, 1);
    QCOMPARE(DeleteOneCall(db, kToday, 1, 1), DeleteCallResult::kDeleted);
    int kept = -1;
    QVERIFY(DeleteAllCalls(db, kToday, &kept));
    QCOMPARE(kept, 0);
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from Log")).toInt(), 0);
  }

  void theCallIsFreeAgainAfterCancelSaveOrCrash_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("registration cancelled") << "cancel" << int(ClaimResult::kClaimed);
    QTest::newRow("service saved, call removed") << "save" << int(ClaimResult::kGone);
    QTest::newRow("program closed") << "close" << int(ClaimResult::kClaimed);
    QTest::newRow("program crashed") << "crash" << int(ClaimResult::kClaimed);
  }
  void theCallIsFreeAgainAfterCancelSaveOrCrash() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    QFETCH(QString, how);
    QFETCH(int, expected);
    TwoDesks desks;
    {
      const HeldCall at_a(desks.a, kToday, 1, 1);
      QCOMPARE(at_a.Result(), ClaimResult::kClaimed);
      QCOMPARE(ClaimCall(desks.b, kToday, 1, 1), ClaimResult::kTakenElsewhere);
      if (how == QLatin1String("save")) {
        Transaction t(desks.a);
        desks.a.Run(QStringLiteral("delete from Log where R=1 and Line=1 and DateT=:P1"), {{QStringLiteral(":P1"), kToday}});
        t.Commit();
      } else if (how == QLatin1String("close")) {
        desks.a.Close();
      } else if (how == QLatin1String("crash")) {
        // The desk's connection ends without a word, as when its program is killed.
        const QVariant pid = desks.a.Scalar(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(desks.b.Scalar(QStringLiteral("select pg_terminate_backend(:P1)"), {{QStringLiteral(":P1"), pid}}).toBool());
        QTRY_VERIFY(CallsTakenElsewhere(desks.b, kToday).empty());
      }
    }
    // A closed or killed session's lock goes when the server has ended its backend, a moment later.
    QTRY_VERIFY(CallsTakenElsewhere(desks.b, kToday).empty());
    const HeldCall at_b(desks.b, kToday, 1, 1);
    QCOMPARE(int(at_b.Result()), expected);
    if (at_b.Result() == ClaimResult::kClaimed && how == QLatin1String("cancel")) {
      // Now desk A is the one turned away.
      QCOMPARE(ClaimCall(desks.a, kToday, 1, 1), ClaimResult::kTakenElsewhere);
    }
  }

  void aHeldCallIsTakenAgainWhenItsDeskOpensTheDatabaseAgain_data() {
    QTest::addColumn<bool>("taken_meanwhile");
    QTest::newRow("left free while the desk was away") << false;
    QTest::newRow("taken at the other desk meanwhile") << true;
  }
  void aHeldCallIsTakenAgainWhenItsDeskOpensTheDatabaseAgain() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    QFETCH(bool, taken_meanwhile);
    TwoDesks desks;
    const std::set<std::pair<int, int>> call{{1, 1}};
    {
      const HeldCall at_a(desks.a, kToday, 1, 1);
      QCOMPARE(at_a.Result(), ClaimResult::kClaimed);
      // The day's change or a restore: the connection, and its lock, are replaced.
      desks.a.Close();
      // The server ends the closed session's backend, and with it the lock, a moment later.
      QTRY_VERIFY(CallsTakenElsewhere(desks.b, kToday).empty());
      if (taken_meanwhile) QCOMPARE(ClaimCall(desks.b, kToday, 1, 1), ClaimResult::kClaimed);
      QCOMPARE(desks.a.Open(desks.file), OpenResult::kOk);
      if (taken_meanwhile) {
        QCOMPARE(at_a.Result(), ClaimResult::kTakenElsewhere);
        QCOMPARE(CallsTakenElsewhere(desks.a, kToday), call);
      } else {
        QCOMPARE(at_a.Result(), ClaimResult::kClaimed);
        QCOMPARE(CallsTakenElsewhere(desks.b, kToday), call);
        QCOMPARE(ClaimCall(desks.b, kToday, 1, 1), ClaimResult::kTakenElsewhere);
      }
    }
    // Given back when it ends, if this desk held it; the other desk's claim stays the other's.
    QCOMPARE(CallsTakenElsewhere(desks.b, kToday).empty(), true);
    QCOMPARE(CallsTakenElsewhere(desks.a, kToday) == call, taken_meanwhile);
  }
};

QTEST_GUILESS_MAIN(CallClaimsTest)
#include "tst_call_claims.moc"
