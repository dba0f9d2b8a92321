// The night list, leave and uninsured windows, offscreen: roles, keys, questions and messages.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>
#include <deque>

#include "calendar/jalali.h"
#include "drivers/leave_window.h"
#include "drivers/night_queue_window.h"
#include "drivers/queue_fixture.h"
#include "drivers/queue_words.h"
#include "drivers/uninsured_window.h"
#include "drivers/grid_columns.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace qw = cabdesk::queue_words;
using testing::Column;
using testing::VisibleTitles;

namespace {

// Shows the window, makes it the active one and waits until it is, so that later key clicks reach
// its focused widget and the focus checks see the window's own choice.
void ShowActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

// keyClicks() takes ASCII only; Persian letters are sent as key presses carrying their text.
void TypeText(QWidget* w, const QString& text) {
  // One key-press event per QChar, each with Qt::Key_unknown and the character as its text, so the
  // line edit inserts exactly that text and its filter runs once per character.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Every window here names its main grid DBGrid1; the result is null if the window has no such
// grid.
QTableView* Grid(QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
// Looks up a push button by its object name, for example BitBtn2; the result is null if the button
// is missing.
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

// Scans the actions added directly to the window and compares their text exactly. The first match
// decides, and a text with no action reads as disabled.
bool MenuItemEnabled(QWidget* w, const QString& text) {
  for (QAction* a : w->actions()) {
    if (a->text() == text) return a->isEnabled();
  }
  return false;
}

// A driver picker that offers the given codes one by one, as an operator pressing Enter on them in
// turn: a refused driver keeps the list open and the next code is tried; `refused` counts the
// refusals.
struct FakePicker {
  // One queue shared by every opening of the picker: each opening resumes where the previous one
  // stopped, so the codes must be listed in the order all the Insert presses will consume them.
  std::deque<QString> codes;
  // One entry is appended per opening, even when no driver ends up accepted.
  std::vector<DriverPickPurpose> purposes;
  int refused = 0;
  // The returned picker captures this, so the FakePicker must outlive the window that calls it.
  // Names are built as "N<code> F<code>", for example "N7 F7", to match the names used in the
  // questions. An empty accept takes the first code. Once the codes run out, the picker returns
  // nothing, as if the list were closed.
  DriverPicker Get() {
    return [this](QWidget*, DriverPickPurpose p, const PickAccept& accept) -> std::optional<PickedDriver> {
      purposes.push_back(p);
      while (!codes.empty()) {
        const QString c = codes.front();
        codes.pop_front();
        const PickedDriver d{c, QStringLiteral("N%1 F%1").arg(c)};
        if (!accept || accept(d)) return d;
        ++refused;
      }
      return std::nullopt;
    };
  }
};

}  // namespace

class NightLeaveWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The same key presses run once for each role, and the expected results depend on the role.
  void nightListRoles_data() {
    QTest::addColumn<bool>("manager");
    QTest::newRow("system manager") << true;
    QTest::newRow("normal user") << false;
  }
  void nightListRoles() {
    QFETCH(bool, manager);
    testing::TestApp app;
    app.state.is_administrator = manager;
    testing::Seed(app.db, QStringLiteral("drv[7:A 8:A]"));
    // Rows are inserted directly with R and Nobat 1 and 2, so the grid starts with driver 7 on top
    // and driver 8 below.
    app.db.Run(QStringLiteral("Insert Into NobatSh (R, Nobat, Code, NF) Values (1, '1', '7', 'N7 F7'), (2, '2', '8', 'N8 F8')"));
    // A single yes is queued for the delete question, which only a manager should be asked.
    app.prompter.answers = {true};
    // No picker is passed because Insert is never pressed here.
    NightQueueWindow w(app.ctx, nullptr);
    ShowActive(w);
    QCOMPARE(w.windowTitle(), qw::kNightCaption);
    QVERIFY(Button(&w, "BitBtn1")->isEnabled());
    QCOMPARE(Button(&w, "BitBtn2")->isEnabled(), manager);
    QCOMPARE(Button(&w, "BitBtn3")->isEnabled(), manager);
    QCOMPARE(MenuItemEnabled(&w, qw::kMenuDelete), manager);
    QCOMPARE(MenuItemEnabled(&w, qw::kMenuMoveNight), manager);
    QTableView* grid = Grid(&w);
    // On showing, the window puts focus on its grid, so the keys below go to the grid without any
    // click.
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Delete);
    // Enter moved 7 to the end; Del then removed the selected row (the first one, 8).
    QCOMPARE(Column(grid, QStringLiteral("Code")), manager ? QStringList{"7"} : (QStringList{"7", "8"}));
    // A normal user gets neither the move nor the delete, so the prompter records no question at
    // all.
    QCOMPARE(app.prompter.questions.size(), manager ? 1 : 0);
  }

  void nightListAddMoveRemove() {
    testing::TestApp app;
    testing::Seed(app.db, QStringLiteral("in[1:9:W] out[1:9:W] drv[7:A 8:A 9:R 10:A]"));
    FakePicker picker;
    // Trace: the first Insert takes 7 and the second takes 8. The third is refused 7 because 7 is
    // already on the list, is refused 9 because 9 is not absent, and then takes 10. That uses all
    // five codes across three openings.
    picker.codes = {"7", "8", "7", "9", "10"};
    NightQueueWindow w(app.ctx, picker.Get());
    ShowActive(w);
    QTableView* grid = Grid(&w);
    // Only the code and the name columns are visible. The R, Nobat and Code columns read below are
    // still present in the model.
    QCOMPARE(VisibleTitles(grid), (QStringList{qw::kColumnDriverCode, qw::kColumnDriverName}));
    for (int i = 0; i < 3; ++i) QTest::keyClick(grid, Qt::Key_Insert);
    // The third opening refused 7 and 9 with the list still open, then took 10.
    QCOMPARE(app.prompter.messages, (QStringList{qw::kMsgAlreadyOnNightList, qw::kMsgNotAbsent}));
    QCOMPARE(picker.refused, 2);
    QCOMPARE(picker.purposes.size(), size_t(3));
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"7", "8", "10"}));
    // Each new row gets the next R in the order it was added: 1, 2 and 3.
    QCOMPARE(Column(grid, QStringLiteral("R")), (QStringList{"1", "2", "3"}));
    QVERIFY(picker.purposes.front() == DriverPickPurpose::kPickForNightQueue);

    // Row 0 is driver 7. Column 2 is used only to place the current index on that row.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"8", "10", "7"}));
    // The moved row gets the next number after the highest Nobat, which is 3, so 7 becomes 4 while
    // 8 and 10 keep 2 and 3.
    QCOMPARE(Column(grid, QStringLiteral("Nobat")), (QStringList{"2", "3", "4"}));

    // The answers are consumed in order: no to the first Delete, which changes nothing, then yes
    // to each of the next two Deletes.
    app.prompter.answers = {false, true, true};
    grid->setCurrentIndex(grid->model()->index(2, 2));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"8", "10", "7"}));
    QTest::keyClick(grid, Qt::Key_Delete);
    // The question wraps the driver's name between the start text and the night-list ending.
    QCOMPARE(app.prompter.questions.last(), qw::kAskRemoveTurnStart + "N7 F7" + qw::kAskRemoveNightEnd);
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"8", "10"}));
    // After the last row is removed, the current index moves up to the new last row, row 1.
    QCOMPARE(grid->currentIndex().row(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(Column(grid, QStringLiteral("Code")), QStringList{"10"});
    // After the first row is removed, the current index stays on row 0, which now holds 10.
    QCOMPARE(grid->currentIndex().row(), 0);
    // The night list changes no status and no day turn.
    QCOMPARE(testing::State(app.db), QStringLiteral("in[1:9:W] out[1:9:W] drv[7:A 8:A 9:R 10:A]"));
    // Escape closes the window.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  // The first two rows sit on either side of the limit set in leaveReturn for a leave taken at
  // 10:15:20: a return at 10:45:59 keeps the driver's turns, and a return at 10:46:00 drops them
  // and makes him absent. Answering no leaves the leave open and shows no message.
  void leaveReturn_data() {
    QTest::addColumn<bool>("began_yesterday");
    QTest::addColumn<QTime>("back");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    QTest::newRow("back in time") << false << QTime(10, 45, 59) << true << qw::kMsgTurnKept
                                  << "in[1:7:W] out[1:7:W] drv[7:R 8:S]";
    QTest::newRow("one minute late") << false << QTime(10, 46, 0) << true << qw::kMsgTooLong << "in[] out[] drv[7:A 8:S]";
    QTest::newRow("began the day before") << true << QTime(10, 20, 0) << true << qw::kMsgOtherDay
                                          << "in[] out[] drv[7:A 8:S]";
    QTest::newRow("not back yet") << false << QTime(10, 20, 0) << false << "" << "in[1:7:L] out[1:7:L] drv[7:L 8:S]";
  }
  void leaveReturn() {
    QFETCH(bool, began_yesterday);
    QFETCH(QTime, back);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    QFETCH(QString, state);
    testing::TestApp app;
    // Service column "21" is set to 30 before seeding. The timing rows in leaveReturn_data are
    // built against this value.
    app.db.Run(QStringLiteral("Update Service Set \"21\"=30"));
    testing::Seed(app.db, QStringLiteral("in[1:7:W] out[1:7:W] drv[7:R 8:S]"));
    const QDate today = app.now.date();
    // The leave starts at 10:15:20, either today or the day before.
    app.now = QDateTime(began_yesterday ? today.addDays(-1) : today, QTime(10, 15, 20));
    const QString work_date = app.state.work_date;
    // For the previous-day row, the working date is moved to that day's Jalali date while the
    // leave is taken. It is put back before the return.
    if (began_yesterday) app.state.work_date = TodayJalali(app.now);
    FakePicker picker;
    // Code 8 is tried first and refused because 8 is on a service. The second Insert then takes 7.
    picker.codes = {"8", "7"};
    LeaveWindow w(app.ctx, picker.Get());
    ShowActive(w);
    QTableView* grid = Grid(&w);
    QTest::keyClick(grid, Qt::Key_Insert);  // 8 is on a service
    QCOMPARE(app.prompter.messages, QStringList{qw::kMsgNotReady});
    QTest::keyClick(grid, Qt::Key_Insert);
    QVERIFY(picker.purposes.back() == DriverPickPurpose::kPickForLeave);
    // The TO column shows the leave time followed by the Persian word for morning.
    QCOMPARE(Column(grid, QStringLiteral("TO")), QStringList{"10:15:20 " + QString::fromUtf8("صبح")});
    // Taking leave marks 7 as on leave in both queues and on the driver row.
    QCOMPARE(testing::State(app.db), QStringLiteral("in[1:7:L] out[1:7:L] drv[7:L 8:S]"));

    app.state.work_date = work_date;
    app.now = QDateTime(today, back);
    // The window is reloaded because the clock and the working date changed after it was shown.
    w.Reload();
    app.prompter.messages.clear();
    app.prompter.answers = {answer};
    // Row 0 is 7's leave. Enter on it asks whether he has returned.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(app.prompter.questions, QStringList{qw::kAskReturned});
    QCOMPARE(app.prompter.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(testing::State(app.db), state);
    if (answer) {
      QCOMPARE(Column(grid, QStringLiteral("TI")), QStringList{LongTimeText(back)});
      QTest::keyClick(grid, Qt::Key_Return);  // already back: nothing is asked
      QCOMPARE(app.prompter.questions.size(), 1);
    }
  }

  void leaveSearchDeleteAndRoles() {
    testing::TestApp app;
    testing::Seed(app.db, QStringLiteral("in[1:7:W] out[1:7:W 2:8:W] drv[7:R 8:R]"));
    app.db.Run(QStringLiteral("Update R_AS Set Name=:P1 Where Code='8'"), {{QStringLiteral(":P1"), QString::fromUtf8("كريم")}});
    FakePicker picker;
    picker.codes = {"7", "8"};
    // The window starts as a normal user. The role is switched to manager further down.
    app.state.is_administrator = false;
    LeaveWindow w(app.ctx, picker.Get());
    ShowActive(w);
    QTableView* grid = Grid(&w);
    QCOMPARE(VisibleTitles(grid), (QStringList{qw::kColumnDriverName, qw::kColumnFamily, qw::kColumnLeaveDate,
                                               qw::kColumnLeaveTime, qw::kColumnReturnDate, qw::kColumnReturnTime,
                                               qw::kColumnLeaveMinutes, qw::kColumnTurn}));
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Insert);
    // Both drivers were available, so each Insert adds one leave row in pick order.
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"7", "8"}));

    auto* name = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* family = w.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    // F1 on the grid sends focus to the name search box.
    QTest::keyClick(grid, Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), name);
    TypeText(name, QString::fromUtf8("کر"));  // Persian kaf finds the Arabic one
    QCOMPARE(Column(grid, QStringLiteral("Code")), QStringList{"8"});
    // Enter in the name box moves focus on to the family box.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), family);
    // A quote and a percent sign in the family box leave the grid empty, without an error and
    // without matching every row.
    QTest::keyClicks(family, QStringLiteral("'%"));
    QCOMPARE(Column(grid, QStringLiteral("Code")), QStringList());
    // F1 in the family box clears both boxes and brings back the full list.
    QTest::keyClick(family, Qt::Key_F1);
    QCOMPARE(name->text(), QString());
    QCOMPARE(family->text(), QString());
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"7", "8"}));

    // A normal user cannot delete.
    QVERIFY(!Button(&w, "BitBtn3")->isEnabled());
    QVERIFY(!MenuItemEnabled(&w, qw::kMenuDelete));
    app.prompter.answers = {true};
    // Delete is pressed with a yes queued. No question is asked and no row goes, so Delete is
    // blocked before the prompt is reached.
    QTest::keyClick(grid, Qt::Key_Delete);
    QVERIFY(app.prompter.questions.isEmpty());
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"7", "8"}));

    // A system manager can; the driver goes back to his turns.
    app.state.is_administrator = true;
    // Hiding and showing the window again lets it pick up the new role. The test depends on the
    // role being read when the window is shown.
    w.hide();
    ShowActive(w);
    // Row 1 is driver 8's leave.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Delete);
    // The documented question, then the leave it is about: driver 8's.
    QCOMPARE(app.prompter.questions.size(), 1);
    QVERIFY(app.prompter.questions[0].startsWith(qw::kAskDeleteLeave + QLatin1Char('\n')));
    QVERIFY(app.prompter.questions[0].contains(QString::fromUtf8("كريم")));
    QCOMPARE(Column(grid, QStringLiteral("Code")), QStringList{"7"});
    // Deleting the leave sets 8 back to R and keeps his out-of-city turn 2 as waiting. 7's leave
    // is untouched.
    QCOMPARE(testing::State(app.db), QStringLiteral("in[1:7:L] out[1:7:L 2:8:W] drv[7:L 8:R]"));
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  // Against the working date 1405/09/22, insurance ending one day earlier lists driver 7, and
  // insurance ending on that same date does not.
  void uninsuredListAndPrint_data() {
    QTest::addColumn<QString>("insured_until");
    QTest::addColumn<int>("printed");
    QTest::newRow("one driver's insurance ran out") << "1405/09/21" << 1;
    QTest::newRow("insured up to the working date") << "1405/09/22" << 0;
  }
  void uninsuredListAndPrint() {
    QFETCH(QString, insured_until);
    QFETCH(int, printed);
    testing::TestApp app;
    QCOMPARE(app.state.work_date, QStringLiteral("1405/09/22"));
    testing::AddDriver(app.db, QStringLiteral("7"), qw::kDriverReady, {}, 0, insured_until);
    // Driver 8 is insured well past the working date, so he is never listed.
    testing::AddDriver(app.db, QStringLiteral("8"), qw::kDriverReady, {}, 0, QStringLiteral("1406/01/01"));
    int calls = 0;
    std::vector<UninsuredDriver> rows;
    // The print callback counts its calls and keeps a copy of the rows it was handed.
    UninsuredWindow w(app.ctx, [&](QWidget*, const std::vector<UninsuredDriver>& r) {
      ++calls;
      rows = r;
    });
    ShowActive(w);
    QCOMPARE(w.windowTitle(), qw::kUninsuredCaption);
    QTableView* grid = Grid(&w);
    QCOMPARE(VisibleTitles(grid),
             (QStringList{qw::kColumnDriverCode, qw::kColumnDriverName, qw::kColumnFamily, qw::kColumnInsuranceEnd}));
    QCOMPARE(Column(grid, QStringLiteral("Code")), printed ? QStringList{"7"} : QStringList());
    QTest::keyClick(grid, Qt::Key_F9);
    // F9 prints only when the list has rows, so with nothing listed the callback is never called.
    QCOMPARE(calls, printed);
    if (printed) {
      QCOMPARE(rows.size(), size_t(1));
      QCOMPARE(rows[0].insurance_end, insured_until);
    }
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(NightLeaveWindowTest)
#include "tst_night_leave_window.moc"
