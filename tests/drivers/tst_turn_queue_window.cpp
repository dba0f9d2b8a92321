// The queue windows and the queue picker, offscreen: keys, questions and what they write.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

#include "drivers/queue_fixture.h"
#include "drivers/queue_picker_window.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queue_window.h"
#include "drivers/grid_columns.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace qw = cabdesk::queue_words;
using testing::Column;
using testing::VisibleTitles;

namespace {

// Looks up a grid by object name, for example DBGrid1 for the in-city queue or DBGrid2 for the
// out-of-city queue. The result is null if the grid is missing.
QTableView* Grid(QWidget* w, const char* name) { return w->findChild<QTableView*>(QString::fromLatin1(name)); }

// Activates the window and waits, so that focus checks and key clicks act on it.
void ShowActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Shared starting state: 7 holds out-of-city turns 2 and 5, 8 is out on a service in both queues,
// 9 holds in-city 4 and out-of-city 3, and 10 has no turn.
const char kSeed[] = "in[1:7:W 2:8:X 4:9:W] out[1:8:X 2:7:W 3:9:W 5:7:W] drv[7:R 8:S 9:R 10:A]";

}  // namespace

class TurnQueueWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void twoQueueWindowShowsBothQueuesSideBySide() {
    testing::TestApp app;
    testing::Seed(app.db, QString::fromLatin1(kSeed));
    TurnQueueWindow w(app.ctx, QueueLayout::kTwoPart, nullptr);
    ShowActive(w);
    QCOMPARE(w.objectName(), QStringLiteral("TForm22"));
    QCOMPARE(w.windowTitle(), qw::kQueuesCaption);
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), qw::kGroupInCity);
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title(), qw::kGroupOutOfCity);
    QTableView* in = Grid(&w, "DBGrid1");
    QTableView* out = Grid(&w, "DBGrid2");
    QCOMPARE(Column(in, QStringLiteral("Code")), (QStringList{"7", "8", "9"}));
    QCOMPARE(Column(out, QStringLiteral("Code")), (QStringList{"8", "7", "9", "7"}));
    QCOMPARE(VisibleTitles(out), (QStringList{qw::kColumnDriverName, qw::kColumnStatus}));
    QCOMPARE(QApplication::focusWidget(), in);
    // Choosing a row on the left moves the right grid to the same row number. Right row 3 has no
    // partner on the left, so the left grid stays on row 2, and right row 1 brings the left grid
    // to row 1.
    in->setCurrentIndex(in->model()->index(2, 3));
    QCOMPARE(out->currentIndex().row(), 2);
    out->setCurrentIndex(out->model()->index(3, 3));  // row 4 exists only on the right
    QCOMPARE(in->currentIndex().row(), 2);
    out->setCurrentIndex(out->model()->index(1, 3));
    QCOMPARE(in->currentIndex().row(), 1);
    QTest::keyClick(out, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  void twoQueueKeys_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("state");
    // Rows 1 and 3 of the right grid both belong to driver 7, so the F5 rows expect this question.
    const QString out_q = qw::kAskRemoveTurnStart + "N7 F7" + qw::kAskRemoveOutOfCityEnd;
    // Row 0 is 8 out on a service, so F5 asks nothing and writes nothing.
    QTest::newRow("F5 on a row out on a service does nothing")
        << "DBGrid2" << 0 << int(Qt::Key_F5) << "" << "" << kSeed;
    QTest::newRow("F5 answered no") << "DBGrid2" << 1 << int(Qt::Key_F5) << "n" << out_q << kSeed;
    // Yes removes only the selected turn, 5, and 7 keeps turn 2.
    QTest::newRow("F5 answered yes removes one out-of-city turn")
        << "DBGrid2" << 3 << int(Qt::Key_F5) << "y" << out_q
        << "in[1:7:W 2:8:X 4:9:W] out[1:8:X 2:7:W 3:9:W] drv[7:R 8:S 9:R 10:A]";
    // F6 removes 9's in-city turn 4 and leaves his out-of-city turn 3.
    QTest::newRow("F6 answered yes removes the in-city turn")
        << "DBGrid1" << 2 << int(Qt::Key_F6) << "y" << qw::kAskRemoveTurnStart + "N9 F9" + qw::kAskRemoveInCityEnd
        << "in[1:7:W 2:8:X] out[1:8:X 2:7:W 3:9:W 5:7:W] drv[7:R 8:S 9:R 10:A]";
    // Both of 7's out-of-city rows move past the highest number, 5, and both become 6.
    QTest::newRow("F1 moves every out-of-city row of the driver")
        << "DBGrid2" << 1 << int(Qt::Key_F1) << "" << ""
        << "in[1:7:W 2:8:X 4:9:W] out[1:8:X 3:9:W 6:7:W 6:7:W] drv[7:R 8:S 9:R 10:A]";
    // 8's service row moves to 6 and keeps its X mark.
    QTest::newRow("F1 moves a driver out on a service too")
        << "DBGrid2" << 0 << int(Qt::Key_F1) << "" << ""
        << "in[1:7:W 2:8:X 4:9:W] out[2:7:W 3:9:W 5:7:W 6:8:X] drv[7:R 8:S 9:R 10:A]";
    // F2 moves 7 to 5, one past the in-city maximum of 4.
    QTest::newRow("F2 moves the in-city driver")
        << "DBGrid1" << 0 << int(Qt::Key_F2) << "" << ""
        << "in[2:8:X 4:9:W 5:7:W] out[1:8:X 2:7:W 3:9:W 5:7:W] drv[7:R 8:S 9:R 10:A]";
  }
  void twoQueueKeys() {
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, state);
    testing::TestApp app;
    testing::Seed(app.db, QString::fromLatin1(kSeed));
    // An answer is queued only for rows that expect a question, so an unexpected question would
    // find no answer.
    if (!answer.isEmpty()) app.prompter.answers.push_back(answer == QLatin1String("y"));
    TurnQueueWindow w(app.ctx, QueueLayout::kTwoPart, nullptr);
    ShowActive(w);
    QTableView* g = w.findChild<QTableView*>(grid);
    // Showing the window focuses the left grid, so the chosen grid is focused explicitly. The
    // check at the end confirms the key leaves focus on it.
    g->setFocus();
    g->setCurrentIndex(g->model()->index(row, 3));
    QTest::keyClick(g, Qt::Key(key));
    QCOMPARE(app.prompter.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(testing::State(app.db), state);
    QCOMPARE(QApplication::focusWidget(), g);
  }

  void insertAsksThePickerAndEntersTheDriver() {
    testing::TestApp app;
    testing::Seed(app.db, QString::fromLatin1(kSeed));
    std::vector<DriverPickPurpose> purposes;
    // The picker offers driver 10 while next holds a value. Resetting next later makes it return
    // nothing, as a cancelled pick would.
    std::optional<PickedDriver> next = PickedDriver{QStringLiteral("10"), QStringLiteral("N10 F10")};
    TurnQueueWindow w(app.ctx, QueueLayout::kTwoPart, [&](QWidget*, DriverPickPurpose p, const PickAccept& accept) {
      purposes.push_back(p);
      return next && accept(*next) ? next : std::nullopt;
    });
    ShowActive(w);
    QTest::keyClick(Grid(&w, "DBGrid1"), Qt::Key_Insert);
    // One Insert gives absent driver 10 a turn in both queues, each numbered after its own
    // maximum: in-city 4 becomes 5 and out-of-city 5 becomes 6. His status becomes R.
    QCOMPARE(testing::State(app.db),
             QStringLiteral("in[1:7:W 2:8:X 4:9:W 5:10:W] out[1:8:X 2:7:W 3:9:W 5:7:W 6:10:W] drv[7:R 8:S 9:R 10:R]"));
    // Both grids move their current index to the rows just added.
    QCOMPARE(Grid(&w, "DBGrid1")->currentIndex().row(), 3);
    QCOMPARE(Grid(&w, "DBGrid2")->currentIndex().row(), 4);
    QVERIFY(app.prompter.questions.isEmpty());
    // Inserting 10 again asks whether to add him once more. Yes adds out-of-city turn 7.
    app.prompter.answers = {true};
    QTest::keyClick(Grid(&w, "DBGrid2"), Qt::Key_Insert);
    QCOMPARE(app.prompter.questions, QStringList{qw::kAskAddAgain});
    QCOMPARE(testing::Rows(app.db, QStringLiteral("OutPutC")),
             QStringLiteral("1:8:X 2:7:W 3:9:W 5:7:W 6:10:W 7:10:W"));
    next.reset();
    const QString before = testing::State(app.db);
    // With no driver picked, Insert writes nothing.
    QTest::keyClick(Grid(&w, "DBGrid2"), Qt::Key_Insert);
    QCOMPARE(testing::State(app.db), before);
    // The picker opened three times, the first time for the queues.
    QCOMPARE(purposes.size(), size_t(3));
    QVERIFY(purposes[0] == DriverPickPurpose::kPickForQueues);
  }

  // A driver out on a service or on leave is refused in the driver list, which stays open with the
  // reason; the operator then picks an absent driver and he gets his turn.
  void insertRefusesDriverOnServiceOrLeave() {
    testing::TestApp app;
    testing::Seed(app.db, QStringLiteral("in[1:7:W 2:8:X 3:10:L] out[1:8:X 2:7:W 3:10:L] drv[7:R 8:S 9:A 10:L]"));
    QStringList tried;
    TurnQueueWindow w(app.ctx, QueueLayout::kTwoPart, [&](QWidget*, DriverPickPurpose, const PickAccept& accept) {
      // 8 is refused because he is on a service, 10 because he is on leave, and absent 9 is then
      // accepted.
      for (const QString& code : {QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("9")}) {
        tried << code;
        const PickedDriver d{code, QStringLiteral("N%1 F%1").arg(code)};
        if (accept(d)) return std::optional<PickedDriver>(d);
      }
      return std::optional<PickedDriver>();
    });
    app.prompter.answers = {true, true, true};  // a yes to any extra-turn question
    ShowActive(w);
    QTest::keyClick(Grid(&w, "DBGrid1"), Qt::Key_Insert);
    QCOMPARE(tried, (QStringList{"8", "10", "9"}));
    QCOMPARE(app.prompter.messages, (QStringList{qw::kMsgOnServiceNoTurn, qw::kMsgOnLeaveNoTurn}));
    QVERIFY(app.prompter.questions.isEmpty());
    // 9 gets turn 4 in both queues, one past each maximum of 3, and his status becomes R.
    QCOMPARE(testing::State(app.db),
             QStringLiteral("in[1:7:W 2:8:X 3:10:L 4:9:W] out[1:8:X 2:7:W 3:10:L 4:9:W] drv[7:R 8:S 9:R 10:L]"));
  }

  void oneQueueWindow() {
    testing::TestApp app;
    // Only out-of-city rows are seeded, because the one-part layout shows a single queue.
    testing::Seed(app.db, QStringLiteral("out[1:7:W] drv[7:R 8:A]"));
    app.prompter.answers = {true};
    TurnQueueWindow w(app.ctx, QueueLayout::kOnePart, [](QWidget*, DriverPickPurpose, const PickAccept& accept) {
      const PickedDriver d{QStringLiteral("8"), QStringLiteral("N8 F8")};
      return accept(d) ? std::optional<PickedDriver>(d) : std::nullopt;
    });
    ShowActive(w);
    QCOMPARE(w.objectName(), QStringLiteral("TForm53"));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), qw::kGroupOneQueue);
    // The one-part layout has no second grid and no BitBtn3.
    QVERIFY(!Grid(&w, "DBGrid2"));
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("BitBtn3")));
    QTableView* grid = Grid(&w, "DBGrid1");
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Insert);
    // Insert writes only the single queue: 8 gets turn 2 and becomes R.
    QCOMPARE(testing::State(app.db), QStringLiteral("in[] out[1:7:W 2:8:W] drv[7:R 8:R]"));
    grid->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClick(grid, Qt::Key_F5);
    // Removing 7's only turn also sets him back to absent, A.
    QCOMPARE(app.prompter.questions, QStringList{qw::kAskRemoveTurnStart + "N7 F7" + qw::kAskRemoveOneQueueEnd});
    QCOMPARE(testing::State(app.db), QStringLiteral("in[] out[2:8:W] drv[7:A 8:R]"));
    QTest::keyClick(grid, Qt::Key_F6);  // no in-city queue here
    // After the delete, the current row is 8's. F1 moves him to 3, one past his own 2.
    QTest::keyClick(grid, Qt::Key_F1);
    QCOMPARE(testing::State(app.db), QStringLiteral("in[] out[3:8:W] drv[7:A 8:R]"));
  }

  void pickerSearchAndKeys() {
    testing::TestApp app;
    testing::Seed(app.db, QStringLiteral("out[1:7:X 2:8:W 3:9:W 4:10:L] drv[7:S 8:R 9:R 10:L]"));
    // A quote is put into 9's name to check that the search box accepts it.
    app.db.Run(QStringLiteral("Update OutPutC Set NF=:P1 Where Code='9'"), {{QStringLiteral(":P1"), QStringLiteral("O'Brien")}});
    QueuePickerWindow w(app.ctx, QueueKind::kOutOfCity);
    ShowActive(w);
    QCOMPARE(w.objectName(), QStringLiteral("TForm23"));
    QCOMPARE(w.windowTitle(), qw::kPickerOutOfCityCaption);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QTableView* grid = Grid(&w, "DBGrid1");
    QCOMPARE(QApplication::focusWidget(), box);
    // Only waiting rows are listed: 7 is on a service and 10 is on leave, so neither appears.
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"8", "9"}));
    QCOMPARE(VisibleTitles(grid), (QStringList{qw::kColumnCode, qw::kColumnDriverName, qw::kColumnKind}));
    // Typing O' narrows the list to 9 with no error from the quote.
    QTest::keyClicks(box, QStringLiteral("O'"));
    QCOMPARE(Column(grid, QStringLiteral("Code")), QStringList{"9"});
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), grid);
    // Pressing Control on the grid returns focus to the search box.
    QTest::keyClick(grid, Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), box);
    // F1 clears the box and restores the full list.
    QTest::keyClick(box, Qt::Key_F1);
    QCOMPARE(box->text(), QString());
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"8", "9"}));
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    // Escape closes the window without a pick.
    QVERIFY(!w.Picked());
  }

  // Service column "15" is set to 50000. A debt equal to it is refused, and one rial less is
  // accepted.
  void pickerDebtCheck_data() {
    QTest::addColumn<int>("komo");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("owes the threshold") << 50000 << false;
    QTest::newRow("owes one rial less") << 49999 << true;
  }
  void pickerDebtCheck() {
    QFETCH(int, komo);
    QFETCH(bool, accepted);
    testing::TestApp app;
    app.db.Run(QStringLiteral("Update Service Set \"15\"=50000"));
    testing::AddDriver(app.db, QStringLiteral("8"), qw::kDriverReady, qw::kOweAgency, komo);
    testing::AddRow(app.db, QStringLiteral("InputC"), 1, QStringLiteral("8"), qw::kRowWaiting);
    QueuePickerWindow w(app.ctx, QueueKind::kInCity);
    ShowActive(w);
    QCOMPARE(w.windowTitle(), qw::kPickerInCityCaption);
    QTableView* grid = Grid(&w, "DBGrid1");
    grid->setFocus();
    // Enter on the row picks the driver. An accepted pick closes the window; a refused one keeps
    // it open and shows the debt message.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(w.Picked().has_value(), accepted);
    QCOMPARE(w.isVisible(), !accepted);
    QCOMPARE(app.prompter.messages, accepted ? QStringList() : QStringList{qw::kMsgDriverInDebt});
    if (accepted) {
      QCOMPARE(w.Picked()->code, QStringLiteral("8"));
      QCOMPARE(w.Picked()->nf, QStringLiteral("N8 F8"));
      // The plate comes from the fixture's driver row, not from the queue row.
      QCOMPARE(w.Picked()->plate, QStringLiteral("12-345"));
    }
  }

  void registration() {
    testing::TestApp app;
    RegisterQueueWindows(app.ctx);
    // All five window names must be registered.
    for (const char* name : {"TForm22", "TForm53", "TForm13", "TForm30", "TForm38"}) {
      QVERIFY2(app.windows.Has(QString::fromLatin1(name)), name);
    }
    // Index 0 maps to the two-part window and index 1 to the one-part window. Any other index
    // gives an empty name.
    QCOMPARE(QueueWindowName(0), QStringLiteral("TForm22"));
    QCOMPARE(QueueWindowName(1), QStringLiteral("TForm53"));
    QCOMPARE(QueueWindowName(2), QString());
  }
};

QTEST_MAIN(TurnQueueWindowTest)
#include "tst_turn_queue_window.moc"
