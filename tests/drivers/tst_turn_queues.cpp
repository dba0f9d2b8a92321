// Turn queue operations and the queue picker's rules, on a fresh yearly file.
#include <QtTest>

#include "drivers/queue_fixture.h"
#include "drivers/queue_picker.h"
#include "drivers/turn_queues.h"
#include "support/fault_trigger.h"

using namespace cabdesk;
using testing::QueueFixture;

namespace {

// Any word other than "in" selects the out-of-city queue, so both "out" and a mistyped word mean
// out-of-city.
QueueKind KindOf(const QString& word) { return word == QLatin1String("in") ? QueueKind::kInCity : QueueKind::kOutOfCity; }

// Runs one step and returns an optional flag ("ask" when the extra-turn question came, "none"
// when a removal found no waiting row) followed by the whole state.
QString RunStep(QueueFixture& f, QueueLayout layout, const QString& step) {
  // Fields are read by position after the operation word, e.g. "remove out 7 2" means the
  // out-of-city queue, position 7, driver code 2.
  const QStringList a = step.split(QLatin1Char(' '));
  QString flag;
  const QString& op = a[0];
  if (op == QLatin1String("enter")) {
    // QStringList::value gives an empty string past the end, so a bare "enter 7" answers no if the
    // extra-turn question comes.
    const bool answer = a.value(2) == QLatin1String("yes");
    bool asked = false;
    // The name is built from the code, so driver 7 enters as "N7 F7"; the callback only records
    // that it was called and returns the step's answer.
    const EnterResult result = EnterQueues(f.db, layout, a[1], QStringLiteral("N%1 F%1").arg(a[1]), [&] {
      asked = true;
      return answer;
    });
    if (asked) flag = QStringLiteral("ask");
    // A refusal replaces "ask", so a refused entry shows only "refused" whether or not the
    // question came.
    if (result != EnterResult::kEntered) flag = QStringLiteral("refused");
  } else if (op == QLatin1String("move")) {
    MoveToQueueEnd(f.db, KindOf(a[1]), a[2]);
  } else if (op == QLatin1String("remove")) {
    // RemoveTurn takes the kind, the position as a number and then the code; it reports false when
    // no waiting row matches, as the "a row on a service is not removed" entry expects.
    if (!RemoveTurn(f.db, KindOf(a[1]), a[2].toLongLong(), a[3])) flag = QStringLiteral("none");
  } else if (op == QLatin1String("requeue")) {
    RequeueAfterService(f.db, a[1], KindOf(a[2]));
  } else if (op == QLatin1String("mark")) {
    MarkQueueRows(f.db, a[1], testing::RowWord(a[2]));
  } else if (op == QLatin1String("drop")) {
    RemoveDriverFromQueues(f.db, a[1]);
  } else if (op == QLatin1String("layout")) {
    // In the data, 0 goes with two queues and 1 with the out-of-city queue alone, as the "one-part
    // layout" entry's empty in-city queue shows.
    CarryTurnsToLayout(f.db, static_cast<QueueLayout>(a[1].toInt()), static_cast<QueueLayout>(a[2].toInt()));
  } else {
    // qFatal stops the whole run, so a mistyped step cannot pass silently.
    qFatal("unknown step %s", qPrintable(step));
  }
  const QString state = f.State();
  // The flag comes first and is separated by one space, e.g. "none in[] out[] drv[7:A]".
  return flag.isEmpty() ? state : flag + QLatin1Char(' ') + state;
}

}  // namespace

class TurnQueuesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void scenarios_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("seed");
    // Each entry: "step => expected state after it".
    QTest::addColumn<QStringList>("steps");

    // States are written as in[position:code:word ...] out[...] drv[code:status]; the fixture
    // reads and prints the letters.
    QTest::newRow("first driver of empty queues gets 1") << 0 << "drv[7:A]"
        << QStringList{"enter 7 => in[1:7:W] out[1:7:W] drv[7:R]"};

    // A new position is one past the largest in that queue: entering 4 gets in-city 6 (after 5)
    // and out-of-city 9 (after 8). Removals never renumber, and driver 2 goes back to A only after
    // its last row, out-of-city 7, is removed.
    QTest::newRow("positions 1 2 5 then 6, gaps stay")
        << 0 << "in[1:1:W 2:2:W 5:3:W] out[4:1:W 7:2:W 8:3:W] drv[1:R 2:R 3:R 4:A]"
        << QStringList{
               "enter 4 => in[1:1:W 2:2:W 5:3:W 6:4:W] out[4:1:W 7:2:W 8:3:W 9:4:W] drv[1:R 2:R 3:R 4:R]",
               "remove in 2 2 => in[1:1:W 5:3:W 6:4:W] out[4:1:W 7:2:W 8:3:W 9:4:W] drv[1:R 2:R 3:R 4:R]",
               "remove out 7 2 => in[1:1:W 5:3:W 6:4:W] out[4:1:W 8:3:W 9:4:W] drv[1:R 2:A 3:R 4:R]",
               "enter 2 => in[1:1:W 5:3:W 6:4:W 7:2:W] out[4:1:W 8:3:W 9:4:W 10:2:W] drv[1:R 2:R 3:R 4:R]"};

    // Driver 9 has no driver row at all and is refused too.
    QTest::newRow("a driver out on a service or on leave gets no turn")
        << 0 << "in[1:7:X 2:8:L] out[1:7:X 2:8:L] drv[7:S 8:L]"
        << QStringList{"enter 7 yes => refused in[1:7:X 2:8:L] out[1:7:X 2:8:L] drv[7:S 8:L]",
                       "enter 8 yes => refused in[1:7:X 2:8:L] out[1:7:X 2:8:L] drv[7:S 8:L]",
                       "enter 9 => refused in[1:7:X 2:8:L] out[1:7:X 2:8:L] drv[7:S 8:L]"};

    // In-city rows go after out-of-city position 5, so 7 gets 6 and 8 gets 7. Drivers 6 and 9
    // already have out-of-city rows and are skipped; a second identical carry changes nothing.
    QTest::newRow("to one part: in-city turns carried to the out-of-city queue, words kept")
        << 0 << "in[1:7:W 2:8:X 3:9:L 4:6:W] out[2:9:L 5:6:W] drv[6:R 7:R 8:S 9:L]"
        << QStringList{"layout 0 1 => in[] out[2:9:L 5:6:W 6:7:W 7:8:X] drv[6:R 7:R 8:S 9:L]",
                       "layout 1 1 => in[] out[2:9:L 5:6:W 6:7:W 7:8:X] drv[6:R 7:R 8:S 9:L]"};

    // Driver 7's two out-of-city rows yield one in-city row, and the in-city positions are
    // numbered 1, 2, 3 rather than copied from 1, 2, 4.
    QTest::newRow("to two parts: one in-city row per driver, in out-of-city order")
        << 1 << "out[1:7:X 2:8:W 3:7:X 4:9:L] drv[7:S 8:R 9:L]"
        << QStringList{"layout 1 0 => in[1:7:X 2:8:W 3:9:L] out[1:7:X 2:8:W 3:7:X 4:9:L] drv[7:S 8:R 9:L]",
                       "layout 0 0 => in[1:7:X 2:8:W 3:9:L] out[1:7:X 2:8:W 3:7:X 4:9:L] drv[7:S 8:R 9:L]"};

    // Answering no leaves the queues as they were; yes adds only the out-of-city row, at 2.
    QTest::newRow("entered again: one in-city row, extra out-of-city row on yes")
        << 0 << "in[1:7:W] out[1:7:W] drv[7:R]"
        << QStringList{"enter 7 no => ask in[1:7:W] out[1:7:W] drv[7:R]",
                       "enter 7 yes => ask in[1:7:W] out[1:7:W 2:7:W] drv[7:R]"};

    // With two rows, requeueing consumes the one at 1 and keeps 2; with one row left, that row
    // moves from 2 to 3, one past the largest.
    QTest::newRow("one-part layout uses the out-of-city queue alone")
        << 1 << "drv[7:A 8:A]"
        << QStringList{"enter 7 => in[] out[1:7:W] drv[7:R 8:A]",
                       "enter 7 yes => ask in[] out[1:7:W 2:7:W] drv[7:R 8:A]",
                       "requeue 7 out => in[] out[2:7:W] drv[7:R 8:A]",
                       "requeue 7 out => in[] out[3:7:W] drv[7:R 8:A]"};

    QTest::newRow("removing turns one by one, absent after the last")
        << 0 << "in[1:7:W] out[1:7:W 2:7:W] drv[7:R]"
        << QStringList{"remove out 2 7 => in[1:7:W] out[1:7:W] drv[7:R]",
                       "remove out 1 7 => in[1:7:W] out[] drv[7:R]",
                       "remove in 1 7 => in[] out[] drv[7:A]"};

    QTest::newRow("a row on a service is not removed")
        << 0 << "in[1:7:X] out[1:7:X] drv[7:S]"
        << QStringList{"remove out 1 7 => none in[1:7:X] out[1:7:X] drv[7:S]",
                       "remove in 1 7 => none in[1:7:X] out[1:7:X] drv[7:S]"};

    // Both rows of driver 7 move to 4, one past the largest (3), and share that position; the
    // remove then takes only one of them.
    QTest::newRow("two out-of-city rows moved together, then one removed")
        << 0 << "in[1:7:W 2:8:W] out[1:7:W 2:8:W 3:7:W] drv[7:R 8:R]"
        << QStringList{"move out 7 => in[1:7:W 2:8:W] out[2:8:W 4:7:W 4:7:W] drv[7:R 8:R]",
                       "remove out 4 7 => in[1:7:W 2:8:W] out[2:8:W 4:7:W] drv[7:R 8:R]",
                       "move in 7 => in[2:8:W 3:7:W] out[2:8:W 4:7:W] drv[7:R 8:R]"};

    // Only the in-city row moves, to 3, keeping its word; mark then changes the word in both
    // queues.
    QTest::newRow("in-city service end keeps the out-of-city place")
        << 0 << "in[1:7:X 2:8:W] out[1:8:W 2:7:X] drv[7:S 8:R]"
        << QStringList{"requeue 7 in => in[2:8:W 3:7:X] out[1:8:W 2:7:X] drv[7:S 8:R]",
                       "mark 7 W => in[2:8:W 3:7:W] out[1:8:W 2:7:W] drv[7:S 8:R]"};

    QTest::newRow("out-of-city service end with one turn: end of both queues")
        << 0 << "in[1:7:X 2:8:W] out[1:7:X 2:8:W] drv[7:S 8:R]"
        << QStringList{"requeue 7 out => in[2:8:W 3:7:X] out[2:8:W 3:7:X] drv[7:S 8:R]"};

    // The out-of-city row at 3 is consumed and 9 is kept; the in-city row moves to the end because
    // driver 7 heads that queue.
    QTest::newRow("rows 3 and 9, heading the in-city queue")
        << 0 << "in[1:7:X 2:8:W] out[3:7:X 5:8:W 9:7:X] drv[7:S 8:R]"
        << QStringList{"requeue 7 out => in[2:8:W 3:7:X] out[5:8:W 9:7:X] drv[7:S 8:R]"};

    // The same out-of-city rows, but driver 8 heads the in-city queue, so driver 7's in-city row
    // stays at 2.
    QTest::newRow("rows 3 and 9, another driver heads the in-city queue")
        << 0 << "in[1:8:W 2:7:X] out[3:7:X 5:8:W 9:7:X] drv[7:S 8:R]"
        << QStringList{"requeue 7 out => in[1:8:W 2:7:X] out[5:8:W 9:7:X] drv[7:S 8:R]"};

    QTest::newRow("two turns at one position: only one is consumed")
        << 0 << "in[1:8:W 2:7:X] out[4:7:X 4:7:X 5:8:W] drv[7:S 8:R]"
        << QStringList{"requeue 7 out => in[1:8:W 2:7:X] out[4:7:X 5:8:W] drv[7:S 8:R]"};

    // Drop deletes every row of driver 7 from both queues but leaves its status at R.
    QTest::newRow("mark and drop touch both queues")
        << 0 << "in[1:7:W 2:8:W] out[1:7:W 2:7:W 3:8:W] drv[7:R 8:R]"
        << QStringList{"mark 7 L => in[1:7:L 2:8:W] out[1:7:L 2:7:L 3:8:W] drv[7:R 8:R]",
                       "drop 7 => in[2:8:W] out[3:8:W] drv[7:R 8:R]"};

    QTest::newRow("empty queues: nothing changes")
        << 0 << "drv[7:A]"
        << QStringList{"move in 7 => in[] out[] drv[7:A]", "move out 7 => in[] out[] drv[7:A]",
                       "remove in 1 7 => none in[] out[] drv[7:A]", "requeue 7 out => in[] out[] drv[7:A]",
                       "requeue 7 in => in[] out[] drv[7:A]", "drop 7 => in[] out[] drv[7:A]"};

    QTest::newRow("unknown driver: nothing changes")
        << 0 << "in[1:7:W] out[1:7:W] drv[7:R]"
        << QStringList{"move out 9 => in[1:7:W] out[1:7:W] drv[7:R]",
                       "remove out 1 9 => none in[1:7:W] out[1:7:W] drv[7:R]",
                       "requeue 9 out => in[1:7:W] out[1:7:W] drv[7:R]",
                       "mark 9 X => in[1:7:W] out[1:7:W] drv[7:R]"};
  }
  // One fixture serves each entry's steps in turn, so each expected state builds on the previous
  // step's result.
  void scenarios() {
    QFETCH(int, layout);
    QFETCH(QString, seed);
    QFETCH(QStringList, steps);
    QueueFixture f;
    f.Seed(seed);
    for (const QString& s : steps) {
      const QStringList parts = s.split(QStringLiteral(" => "));
      // The entry's layout is passed to every step; only "enter" uses it.
      QCOMPARE(RunStep(f, static_cast<QueueLayout>(layout), parts[0]), parts[1]);
    }
  }

  void enteredRowCarriesNameAndKind() {
    QueueFixture f;
    f.AddDriver(QStringLiteral("7"), testing::StatusWord(QStringLiteral("A")));
    EnterQueues(f.db, QueueLayout::kTwoPart, QStringLiteral("7"), QStringLiteral("N7 F7"), nullptr);
    const std::vector<QueueRow> rows = QueueRows(f.db, QueueKind::kInCity);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].nf, QStringLiteral("N7 F7"));
    // The position is compared as a string, so Nobat is read back as text.
    QCOMPARE(rows[0].nobat, QStringLiteral("1"));
    QCOMPARE(rows[0].sh, queue_words::kTurnKind);
  }

  void unreadablePositionCountsAsZero() {
    QueueFixture f;
    // SQLite accepts 'x' in a number column; PostgreSQL rejects the insert, so the case cannot
    // arise there.
    if (f.db.IsPostgres()) QSKIP("a number column of PostgreSQL holds numbers only");
    f.db.Run(QStringLiteral("Insert Into InputC (R, Nobat, Code, Vazeat) Values ('x', 'x', '8', :P1)"),
             {{QStringLiteral(":P1"), queue_words::kRowWaiting}});
    // The only row has position 'x', which LastR reads as 0.
    QCOMPARE(LastR(f.db, QueueKind::kInCity), 0LL);
  }

  void nextWaitingDriverAndRank() {
    QueueFixture f;
    f.Seed(QStringLiteral("in[1:7:X 3:8:W 4:9:W] drv[7:S 8:R 9:R]"));
    // Row 1 is driver 7 with word X, so the first waiting row is driver 8 at position 3.
    QCOMPARE(NextWaitingDriver(f.db, QueueKind::kInCity)->code, QStringLiteral("8"));
    QVERIFY(!NextWaitingDriver(f.db, QueueKind::kOutOfCity));
    // The rank counts waiting rows only: driver 9 sits at position 4 but is the second waiting
    // row; driver 7 is not waiting and gets 0.
    QCOMPARE(WaitingPosition(f.db, QueueKind::kInCity, QStringLiteral("9")), 2);
    QCOMPARE(WaitingPosition(f.db, QueueKind::kInCity, QStringLiteral("7")), 0);
  }

  // A failing statement in the middle of an operation leaves queues and drivers as they were.
  void errorLeavesEverythingAsBefore_data() {
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("step");
    // The trigger text chooses which statement fails, after the operation's earlier statements
    // have already run.
    QTest::newRow("enter, status update fails") << "drv[7:A]" << "BEFORE UPDATE ON R_AS" << "enter 7";
    QTest::newRow("extra turn, status update fails") << "in[1:7:W] out[1:7:W] drv[7:A]" << "BEFORE UPDATE ON R_AS"
                                                    << "enter 7 yes";
    // The out-of-city row at 3 is consumed before the in-city update fails, so the comparison
    // shows that removal is undone too.
    QTest::newRow("requeue, in-city move fails after the consumed turn")
        << "in[1:7:X] out[3:7:X 9:7:X] drv[7:S]" << "BEFORE UPDATE ON InputC" << "requeue 7 out";
    QTest::newRow("requeue one turn, in-city move fails after the out-of-city move")
        << "in[1:7:X] out[1:7:X] drv[7:S]" << "BEFORE UPDATE ON InputC" << "requeue 7 out";
    QTest::newRow("remove last turn, status update fails") << "in[1:7:W] drv[7:R]" << "BEFORE UPDATE ON R_AS"
                                                          << "remove in 1 7";
    QTest::newRow("mark, in-city update fails after out-of-city") << "in[1:7:W] out[1:7:W] drv[7:R]"
                                                                  << "BEFORE UPDATE ON InputC" << "mark 7 X";
    QTest::newRow("drop, out-of-city delete fails") << "in[1:7:W] out[1:7:W] drv[7:R]"
                                                    << "BEFORE DELETE ON OutPutC" << "drop 7";
  }
  void errorLeavesEverythingAsBefore() {
    QFETCH(QString, seed);
    QFETCH(QString, trigger);
    QFETCH(QString, step);
    QueueFixture f;
    f.Seed(seed);
    cabdesk::testing::AddFaultTrigger(f.db, QStringLiteral("fail"), trigger, QStringLiteral("disk fault"));
    const QString before = f.State();
    // The step must throw DbError; the states must then match, and depth 0 shows no transaction
    // was left open.
    QVERIFY_THROWS_EXCEPTION(DbError, RunStep(f, QueueLayout::kTwoPart, step));
    QCOMPARE(f.State(), before);
    QCOMPARE(f.db.TransactionDepth(), 0);
  }

  void debtCheck_data() {
    QTest::addColumn<QString>("malek");
    QTest::addColumn<QVariant>("komo");
    QTest::addColumn<bool>("accepted");
    const QString owe = queue_words::kOweAgency;
    QTest::newRow("owes exactly the threshold") << owe << QVariant(50000) << false;
    QTest::newRow("owes one rial less") << owe << QVariant(49999) << true;
    // As text "120000" sorts before "50000", so its refusal shows the amounts are compared as
    // numbers.
    QTest::newRow("owes more, written as text") << owe << QVariant(QStringLiteral("120000")) << false;
    QTest::newRow("one rial less, written as text") << owe << QVariant(QStringLiteral("49999")) << true;
    QTest::newRow("agency owes him") << queue_words::kAgencyOwes << QVariant(900000) << true;
    QTest::newRow("settled") << queue_words::kSettled << QVariant(900000) << true;
  }
  void debtCheck() {
    QFETCH(QString, malek);
    QFETCH(QVariant, komo);
    QFETCH(bool, accepted);
    QueueFixture f;
    // 50000 is the threshold the debtCheck_data rows name; owing exactly 50000 is refused and
    // 49999 is accepted.
    f.Setting(QStringLiteral("15"), 50000);
    f.AddDriver(QStringLiteral("7"), queue_words::kDriverReady, malek);
    // The update has no WHERE clause and sets Komo on every row; the only driver row is 7's.
    f.db.Run(QStringLiteral("Update R_AS Set Komo=:P1"), {{QStringLiteral(":P1"), komo}});
    const std::optional<QueuePick> pick = TakeQueueRow(f.db, QStringLiteral("7"), QStringLiteral("N7 F7"));
    QCOMPARE(pick.has_value(), accepted);
    if (accepted) {
      QCOMPARE(pick->code, QStringLiteral("7"));
      QCOMPARE(pick->nf, QStringLiteral("N7 F7"));
      // The phone, car, colour and plate values come from the fixture's AddDriver, not from this
      // test.
      QCOMPARE(pick->tel, QStringLiteral("09127"));
      QCOMPARE(pick->car_type, QStringLiteral("Pride"));
      QCOMPARE(pick->color, QStringLiteral("White"));
      QCOMPARE(pick->plate, QStringLiteral("12-345"));
    }
  }

  void pickerListsWaitingRowsByTypedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("codes");
    // Turn order follows R: code 3 at 1, code 1 at 2, code 2 at 3, code 4 at 4; code 5 is left out
    // because its word is kRowOut.
    QTest::newRow("nothing typed: waiting rows in turn order") << "" << "3 1 2 4";
    // Code 5's name also matches, but its row is not waiting, so only code 1 is listed.
    QTest::newRow("Persian yeh finds Arabic yeh") << QString::fromUtf8("علی") << "1";
    QTest::newRow("quote is a character") << "O'" << "2";
    // "%" is matched literally, so "ab" is not found and only "a%b" is.
    QTest::newRow("percent is a character") << "a%" << "3";
    // "_" is matched literally, and no stored name contains "a_".
    QTest::newRow("underscore is a character") << "a_" << "";
    QTest::newRow("no match") << "z" << "";
  }
  void pickerListsWaitingRowsByTypedName() {
    QFETCH(QString, typed);
    QFETCH(QString, codes);
    QueueFixture f;
    const QString w = queue_words::kRowWaiting;
    const struct {
      long long r;
      const char* code;
      const char* nf;
      QString word;
    } rows[] = {{2, "1", "علي رضايي", w}, {3, "2", "O'Neil", w}, {1, "3", "a%b", w},
                {4, "4", "ab", w},        {5, "5", "علي خروج", queue_words::kRowOut}};
    for (const auto& r : rows) {
      // :P1 fills both R and Nobat, so each row's position equals its R.
      f.db.Run(QStringLiteral("Insert Into OutPutC (R, Nobat, Code, NF, Vazeat) Values (:P1, :P1, :P2, :P3, :P4)"),
               {{QStringLiteral(":P1"), r.r}, {QStringLiteral(":P2"), QString::fromUtf8(r.code)},
                {QStringLiteral(":P3"), QString::fromUtf8(r.nf)}, {QStringLiteral(":P4"), r.word}});
    }
    // PickerListQuery only builds the SQL and its binds; the test runs them on the fixture's
    // database.
    const auto [sql, binds] = PickerListQuery(QueueKind::kOutOfCity, typed);
    QStringList found;
    QSqlQuery q = f.db.Run(sql, binds);
    while (q.next()) found << q.value(QStringLiteral("Code")).toString();
    QCOMPARE(found.join(QLatin1Char(' ')), codes);
  }
};

QTEST_GUILESS_MAIN(TurnQueuesTest)
#include "tst_turn_queues.moc"
