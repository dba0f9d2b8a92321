// The awards windows driven by keys: prizes saved by Enter (winners kept), the draw window's
// build with its messages and failure, the winner window's figures, registration and its
// message when only last month's winner holds tickets, the winner details and their deletion,
// and the main window's three buttons.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTableWidget>
#include <QtTest>

#include "awards/award_fixture.h"
#include "awards/award_windows.h"
#include "awards/award_words.h"
#include "awards/draw_window.h"
#include "awards/prizes_window.h"
#include "awards/ticket_pages.h"
#include "awards/winner_window.h"
#include "awards/winners_window.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "support/fault_trigger.h"
#include "support/test_support.h"

using namespace cabdesk;
using testing::AwardFixture;
using testing::FixedGenerator;
using testing::Month;
namespace aw = cabdesk::award_words;

namespace {

// Bundles one test's fixture, program state, scripted prompter and window registry into the
// AppContext that every window here takes. Both point sizes get the same value, so with the
// default of 10,000 a customer with 25,000 paid holds 2 tickets. The work date and the clock
// lambda are fixed, so kept draws show that work date and the time 10:00:00.
struct UiApp {
  explicit UiApp(long long point = 10000) : f(point, point) { state.work_date = QStringLiteral("1405/09/22"); }
  AwardFixture f;
  ProgramState state;
  testing::ScriptedPrompter prompter;
  WindowRegistry windows;
  // Members are built in declaration order, so ctx, declared last, refers to f.db, state, prompter
  // and windows only after they exist; moving it above them would hand the windows unbuilt
  // objects.
  AppContext ctx{f.db, state, prompter, [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0)); }, windows};
};

// qFatal ends the whole test run, not only the current test, so a renamed control stops every
// later test too; the pointer returned is never null.
template <typename T>
T* Find(QWidget& window, const QString& name) {
  T* found = window.findChild<T*>(name);
  if (!found) qFatal("no control %s", qPrintable(name));
  return found;
}

// Key presses below go to QApplication::focusWidget(), which is the window's control only once the
// window is active. QVERIFY here returns from Show alone, so a failed activation is recorded while
// the calling test goes on.
void Show(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Each press goes to whichever widget holds focus at that moment, so the tests can only steer the
// windows along the focus moves that Enter and the other keys make. Focused returns an empty name
// when no widget has focus.
void Press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }
QString Focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

// Customer 12: 25,000 paid and 50,000 unpaid in خرداد; customer 13: 30,000 paid.
void TwoCustomers(AwardFixture& f) {
  f.Customer("12");
  f.Customer("13");
  f.Service("12", "Ali", "9", "D", 3, 25000, true, 1);
  f.Service("12", "Ali", "9", "D", 3, 50000, false, 2);
  f.Service("13", "Sara", "9", "D", 3, 30000, true, 2);
}

// The draw window to the built ticket list by keys: customers, year, month خرداد.
void BuildByKeys(DrawWindow& window) {
  QCOMPARE(Focused(), QStringLiteral("RadioButton1"));
  Press(Qt::Key_Return);
  QVERIFY(Find<QRadioButton>(window, "RadioButton1")->isChecked());
  QCOMPARE(Focused(), QStringLiteral("SpinEdit1"));
  Press(Qt::Key_Return);
  QCOMPARE(Focused(), QStringLiteral("ComboBox1"));
  Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(2);
  Press(Qt::Key_Return);
}

}  // namespace

class AwardWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Enter walks year, month, the two prizes and saves; the month's registered winner stays.
  void prizesSavedByEnterKeepWinner() {
    UiApp app;
    app.f.Prizes(Month(3), "TV", "Car");
    // The winner is registered before the window opens, so the check at the end shows that saving
    // the prizes leaves him in place.
    QVERIFY(RegisterWinner(app.f.db, DrawKind::kCustomers, 1405, Month(3), {"Ali F", "12", "7", "2", "75000"}));
    PrizesWindow window(app.ctx);
    Show(window);
    QCOMPARE(window.windowTitle(), aw::kPrizesCaption);
    QCOMPARE(Focused(), QStringLiteral("SpinEdit1"));
    QCOMPARE(Find<QSpinBox>(window, "SpinEdit1")->value(), 1405);
    Press(Qt::Key_Return);
    QCOMPARE(Focused(), QStringLiteral("ComboBox1"));
    // With no month chosen, Enter shows kMsgBadMonth instead of moving on, so the next Enter,
    // after a month is set, is still taken by ComboBox1.
    Press(Qt::Key_Return);  // no month yet
    QCOMPARE(app.prompter.messages, QStringList{aw::kMsgBadMonth});
    // Choosing the month fills Edit1 and Edit2 with the prizes stored for it: TV for customers and
    // Car for drivers.
    Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(2);
    Press(Qt::Key_Return);
    QCOMPARE(Focused(), QStringLiteral("Edit1"));
    QCOMPARE(Find<QLineEdit>(window, "Edit1")->text(), QStringLiteral("TV"));
    QCOMPARE(Find<QLineEdit>(window, "Edit2")->text(), QStringLiteral("Car"));
    // End puts the cursor after TV, so the typed text is appended and the saved customer prize
    // becomes TV 32in.
    Press(Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" 32in"));
    Press(Qt::Key_Return);
    QCOMPARE(Focused(), QStringLiteral("Edit2"));
    // Control on Edit2 sends focus back to Edit1. The next two Enters then pass Edit1 and Edit2
    // again, and the second one saves and closes the window as accepted.
    Press(Qt::Key_Control);
    QCOMPARE(Focused(), QStringLiteral("Edit1"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    const auto w = LoadWinner(app.f.db, DrawKind::kCustomers, 1405, Month(3));
    QCOMPARE(w->prize, QStringLiteral("TV 32in"));
    QCOMPARE(w->name, QStringLiteral("Ali F"));
    // The save rewrites the month's one GMR row instead of adding a second one beside the
    // winner's.
    QCOMPARE(app.f.db.Scalar("SELECT COUNT(*) FROM GMR").toInt(), 1);
  }

  // Each row sets up one reason the build stops and the single message the operator sees. In every
  // case the draw button stays off and no ticket is left.
  void drawWindowRefuses_data() {
    QTest::addColumn<bool>("prize");
    QTest::addColumn<long long>("point");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("no prize") << false << 10000LL << false << aw::kMsgNoPrize;
    QTest::newRow("no point size") << true << 0LL << false << aw::kMsgNoPointSize;
    QTest::newRow("database refuses a ticket") << true << 10000LL << true << aw::kMsgBuildFailed;
    // Nobody reaches a point: the operator is told, and there is nothing to draw.
    QTest::newRow("a month without tickets") << true << 10000000LL << false << aw::kMsgNoTickets;
  }
  void drawWindowRefuses() {
    QFETCH(bool, prize);
    QFETCH(long long, point);
    QFETCH(bool, fails);
    QFETCH(QString, message);
    UiApp app(point);
    TwoCustomers(app.f);
    // Without prizes for the third month the build stops with kMsgNoPrize before writing any
    // ticket.
    if (prize) app.f.Prizes(Month(3));
    if (fails) {
      // The trigger refuses ticket 3, Sara's first, so the build fails after Ali's two tickets are
      // written. The row count checked below shows that those two are gone as well.
      testing::AddFaultTrigger(app.f.db, QStringLiteral("refuse"), QStringLiteral("AFTER INSERT ON GMR_Temp"), QStringLiteral("x"),
                               QStringLiteral("NEW.R = 3"));
    }
    // An empty generator, because none of these rows may reach a draw.
    FixedGenerator g({});
    DrawWindow window(app.ctx, g, nullptr, 0);
    Show(window);
    BuildByKeys(window);
    QCOMPARE(app.prompter.messages, QStringList{message});
    // BitBtn1 starts the draw, and it stays disabled while there are no tickets.
    QVERIFY(!Find<QPushButton>(window, "BitBtn1")->isEnabled());
    QVERIFY(!window.Tickets());
    QCOMPARE(window.TicketModel()->rowCount(), 0);
    QCOMPARE(app.f.TicketRows(), qint64(0));
    // The caption changes only after a successful build, to kDrawCaptionAfterBuild.
    QCOMPARE(window.windowTitle(), aw::kDrawCaption);
  }

  // The whole draw by keys: tickets in the grid, the winner window's figures (75000, 2
  // services, 7 points), registering, and both windows closed with the ticket list emptied.
  void drawAndRegisterByKeys() {
    UiApp app;
    TwoCustomers(app.f);
    app.f.Prizes(Month(3));
    // The generator's value v wins ticket v + 1, so 1 picks ticket 2, the second of Ali's tickets
    // 1-2.
    FixedGenerator g({1});
    DrawWindow window(app.ctx, g, nullptr, 0);
    Show(window);
    BuildByKeys(window);
    QVERIFY(app.prompter.messages.isEmpty());
    QCOMPARE(window.windowTitle(), aw::kDrawCaptionAfterBuild);
    QCOMPARE(window.TicketModel()->rowCount(), 5);  // Ali 2 (paid only), Sara 3
    auto* grid = Find<QTableView>(window, "DBGrid1");
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("Ali F"));
    QCOMPARE(grid->model()->index(4, 1).data().toString(), QStringLiteral("Sara F"));
    // After a build focus lands on BitBtn1, so one Enter is enough to start the draw.
    QCOMPARE(Focused(), QStringLiteral("BitBtn1"));
    // Another month chosen after building: the tickets are dropped until it is built.
    Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(3);
    QVERIFY(!Find<QPushButton>(window, "BitBtn1")->isEnabled());
    QCOMPARE(window.TicketModel()->rowCount(), 0);
    QCOMPARE(app.f.TicketRows(), qint64(0));
    // Going back to the month does not bring the tickets back by itself; Enter on ComboBox1
    // rebuilds them.
    Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(2);
    Find<QComboBox>(window, "ComboBox1")->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(window.TicketModel()->rowCount(), 5);
    QCOMPARE(Focused(), QStringLiteral("BitBtn1"));
    QString name, code, total, services, points, title;
    bool revealed = false;
    // Enter on BitBtn1 opens the WinnerWindow modally and blocks in its event loop, and this
    // zero-delay timer fires inside that loop. It reads the figures once the winner is revealed,
    // queues a Yes for the register question and presses Enter on the window's BitBtn1.
    QTimer::singleShot(0, [&] {
      auto* winner = dynamic_cast<WinnerWindow*>(QApplication::activeModalWidget());
      if (!winner) return;
      QTRY_VERIFY(winner->Revealed());
      name = Find<QLineEdit>(*winner, "Edit1")->text();
      code = Find<QLineEdit>(*winner, "Edit2")->text();
      total = Find<QLineEdit>(*winner, "Edit3")->text();
      services = Find<QLineEdit>(*winner, "Edit4")->text();
      points = Find<QLineEdit>(*winner, "Edit5")->text();
      title = winner->windowTitle();
      revealed = true;
      app.prompter.answers = {true};
      QCOMPARE(Focused(), QStringLiteral("BitBtn1"));
      Press(Qt::Key_Return);
    });
    Press(Qt::Key_Return);
    QVERIFY(revealed);
    QCOMPARE(name, QStringLiteral("Ali F"));
    QCOMPARE(code, QStringLiteral("12"));
    // 75000 sums all of Ali's fares in the month, paid and unpaid, though his tickets came from
    // the paid 25,000 only. 7 points is 75,000 at 10,000 a point, with the remainder dropped.
    QCOMPARE(total, QStringLiteral("75000"));
    QCOMPARE(services, QStringLiteral("2"));
    QCOMPARE(points, QStringLiteral("7"));
    QVERIFY(title.isEmpty());
    QCOMPARE(app.prompter.questions, QStringList{aw::kAskRegister});
    // Registering closes the draw window too, as accepted, and empties GMR_Temp.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(app.f.TicketRows(), qint64(0));
    const auto w = LoadWinner(app.f.db, DrawKind::kCustomers, 1405, Month(3));
    QCOMPARE(w->name, QStringLiteral("Ali F"));
    QCOMPARE(w->code, QStringLiteral("12"));
    QCOMPARE(w->points, QStringLiteral("7"));
    QCOMPARE(w->services, QStringLiteral("2"));
    QCOMPARE(w->total, QStringLiteral("75000"));
    // Only the customers' winner is written; the drivers' name for the same month stays empty.
    QCOMPARE(LoadWinner(app.f.db, DrawKind::kDrivers, 1405, Month(3))->name, QString());
  }

  // Answering No closes without recording; only last month's winner holding tickets ends with
  // the message, and the list is emptied either way.
  void winnerWindowEndings() {
    UiApp app;
    TwoCustomers(app.f);
    app.f.Prizes(Month(3));
    BuildResult b = BuildDrawTickets(app.f.db, DrawKind::kCustomers, 1405, Month(3));
    // Value 3 picks ticket 4, which falls in Sara's tickets 3-5.
    FixedGenerator g({3});
    {
      WinnerWindow winner(app.ctx, b.tickets, g, nullptr, 0);
      Show(winner);
      QTRY_VERIFY(winner.Revealed());
      QCOMPARE(Find<QLineEdit>(winner, "Edit1")->text(), QStringLiteral("Sara F"));
      // The No is queued before the click, so the question BitBtn1 asks is answered No and the
      // window closes with nothing recorded.
      app.prompter.answers = {false};
      Find<QPushButton>(winner, "BitBtn1")->click();
      QVERIFY(!winner.isVisible());
    }
    QVERIFY(LoadWinner(app.f.db, DrawKind::kCustomers, 1405, Month(3))->name.isEmpty());
    QCOMPARE(app.f.TicketRows(), qint64(0));

    // Sara, code 13, becomes the previous month's winner. With Ali's services deleted she holds
    // all 3 tickets of the third month, so nobody else can be drawn.
    app.f.Prizes(Month(2));
    QVERIFY(RegisterWinner(app.f.db, DrawKind::kCustomers, 1405, Month(2), {"Sara F", "13", "3", "1", "30000"}));
    app.f.db.Run("DELETE FROM KarRozA WHERE Code_M=12");
    b = BuildDrawTickets(app.f.db, DrawKind::kCustomers, 1405, Month(3));
    QCOMPARE(b.tickets.count, qint64(3));
    // No value is supplied, so the window has to end without asking the source for one.
    FixedGenerator none({});
    WinnerWindow winner(app.ctx, b.tickets, none, nullptr, 0);
    // The window closes itself after the message, so the test waits for it to hide instead of
    // waiting for it to become active.
    winner.show();
    QTRY_VERIFY(winner.Revealed());
    QTRY_VERIFY(!winner.isVisible());
    QCOMPARE(app.prompter.messages, QStringList{aw::kMsgNoOtherCandidate});
    // Ending this way gives Rejected, and the ticket list is emptied just as in the No case.
    QCOMPARE(winner.result(), int(QDialog::Rejected));
    QCOMPARE(app.f.TicketRows(), qint64(0));
  }

  // Every draw is kept, the one closed without registering too; the details window lists the
  // month's draws with when, who and what came of them, and prints any of them again after the
  // ticket list is gone.
  void keptDrawsListedAndReprinted() {
    UiApp app;
    // The current user's name is kept with each draw as its operator, and the grid shows it in
    // column 3.
    app.state.current_user_name = QStringLiteral("ali");
    TwoCustomers(app.f);
    app.f.Prizes(Month(3));
    // The first pass draws ticket 1 (Ali) and closes with BitBtn2 without registering. The second
    // pass draws ticket 4 (Sara) and registers her with BitBtn1, answered Yes. Each pass builds
    // its own list, since closing a winner window empties it.
    for (bool register_winner : {false, true}) {
      const BuildResult b = BuildDrawTickets(app.f.db, DrawKind::kCustomers, 1405, Month(3));
      FixedGenerator g({register_winner ? 3u : 0u});
      WinnerWindow winner(app.ctx, b.tickets, g, nullptr, 0);
      Show(winner);
      QTRY_VERIFY(winner.Revealed());
      app.prompter.answers = {register_winner};
      Find<QPushButton>(winner, register_winner ? "BitBtn1" : "BitBtn2")->click();
      QVERIFY(!winner.isVisible());
    }
    QCOMPARE(app.f.TicketRows(), qint64(0));
    WinnerDetailsWindow window(app.ctx, DrawKind::kCustomers);
    Show(window);
    // Enter on the year, then the third month and Enter, load the month's winner and its kept
    // draws.
    Press(Qt::Key_Return);
    Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(2);
    Press(Qt::Key_Return);
    QCOMPARE(Find<QLineEdit>(window, "Edit1")->text(), QStringLiteral("Sara F"));
    auto* draws = Find<QTableWidget>(window, "DrawsGrid");
    QCOMPARE(draws->rowCount(), 2);
    auto cell = [&](int r, int c) { return draws->item(r, c)->text(); };
    // Columns 1 and 2 hold the work date and the clock time from UiApp, and column 4 the ticket
    // count, 5, of the draw.
    QCOMPARE(cell(0, 1) + QLatin1Char(' ') + cell(0, 2), QStringLiteral("1405/09/22 10:00:00 ") + QString::fromUtf8("صبح"));
    QCOMPARE(cell(0, 3), QStringLiteral("ali"));
    QCOMPARE(cell(0, 4), QStringLiteral("5"));
    // Row 0 is the first draw, Ali's and not registered; row 1 is the registered Sara.
    QCOMPARE(cell(0, 6) + QLatin1Char('|') + cell(0, 7), QStringLiteral("Ali F|") + aw::kLogNotRegistered);
    QCOMPARE(cell(1, 6) + QLatin1Char('|') + cell(1, 7), QStringLiteral("Sara F|") + aw::kLogRegistered);
    // SelectedDrawRecord fills these rows with the selected draw's holder ranges.
    VectorRows rows({}, {});
    // Row 0 is selected, so the unregistered draw is reprinted, although its tickets were removed
    // when its window closed.
    draws->setCurrentCell(0, 0);
    const std::optional<ReportJob> job = window.SelectedDrawRecord(&rows);
    QVERIFY(job);
    const ReportLayout printed = Assigned(job->layout, job->assignments);
    QStringList texts;
    for (const ReportMemo& m : printed.total_memos) texts << m.text;
    for (const ReportMemo& m : printed.header_memos) texts << m.text;
    QVERIFY(texts.contains(aw::kRecordWinner + QStringLiteral(" Ali F")));
    QVERIFY(texts.contains(aw::kRecordDrawn + QStringLiteral(" 1")));
    QVERIFY(texts.join(QLatin1Char('\n')).contains(aw::kLogNotRegistered));
    long n = 0;
    for (rows.Start(); rows.Next();) ++n;
    QCOMPARE(n, 2L);  // Ali and Sara with their ranges
  }

  // The details window shows a month's winner of its kind; F1 deletes him after the question,
  // leaving the prize.
  void detailsShowAndDelete() {
    UiApp app;
    // The customers' prize is TV and the drivers' prize is Car. Both kinds get a winner for the
    // fifth month, so deleting one can be checked to spare the other.
    app.f.Prizes(Month(5), "TV", "Car");
    QVERIFY(RegisterWinner(app.f.db, DrawKind::kDrivers, 1405, Month(5), {"Reza K", "5", "4", "2", "80000"}));
    QVERIFY(RegisterWinner(app.f.db, DrawKind::kCustomers, 1405, Month(5), {"Ali F", "12", "7", "2", "75000"}));
    // Opened for drivers, the window shows kDriverGroup and the drivers' figures and prize of the
    // month.
    WinnerDetailsWindow window(app.ctx, DrawKind::kDrivers);
    Show(window);
    QCOMPARE(Find<QGroupBox>(window, "GroupBox1")->title(), aw::kDriverGroup);
    Press(Qt::Key_Return);
    // Index 4 is the fifth month.
    Find<QComboBox>(window, "ComboBox1")->setCurrentIndex(4);
    Press(Qt::Key_Return);
    QCOMPARE(Find<QLineEdit>(window, "Edit1")->text(), QStringLiteral("Reza K"));
    QCOMPARE(Find<QLineEdit>(window, "Edit5")->text(), QStringLiteral("80000"));
    QCOMPARE(Find<QLineEdit>(window, "Edit6")->text(), QStringLiteral("Car"));
    // A No to the F1 question leaves the winner in place.
    app.prompter.answers = {false};
    Press(Qt::Key_F1);
    QCOMPARE(LoadWinner(app.f.db, DrawKind::kDrivers, 1405, Month(5))->name, QStringLiteral("Reza K"));
    app.prompter.answers = {true};
    Press(Qt::Key_F1);
    const QString named = aw::kAskDeleteWinner + QStringLiteral("\nReza K");  // the question names the winner shown
    QCOMPARE(app.prompter.questions, (QStringList{named, named}));
    QVERIFY(Find<QLineEdit>(window, "Edit1")->text().isEmpty());
    QCOMPARE(Find<QLineEdit>(window, "Edit6")->text(), QStringLiteral("Car"));
    // A deleted winner is stored as a single blank, unlike a kind never registered, whose name
    // loads empty as in drawAndRegisterByKeys.
    QCOMPARE(LoadWinner(app.f.db, DrawKind::kDrivers, 1405, Month(5))->name, QStringLiteral(" "));
    QCOMPARE(LoadWinner(app.f.db, DrawKind::kCustomers, 1405, Month(5))->name, QStringLiteral("Ali F"));
    Press(Qt::Key_F1);  // nothing left to delete: no question
    QCOMPARE(app.prompter.questions.size(), 2);
  }

  // Each button of the winners window opens the kind its caption names.
  void winnersButtonsOpenTheirKind() {
    UiApp app;
    std::vector<DrawKind> opened;
    // Instead of opening windows, the callback records the kind each button asks for. click()
    // works while the window is not shown.
    WinnersWindow window(app.ctx, [&](QWidget*, DrawKind k) { opened.push_back(k); });
    QCOMPARE(Find<QPushButton>(window, "BitBtn1")->text(), aw::kViewDriverWinner);
    Find<QPushButton>(window, "BitBtn1")->click();
    Find<QPushButton>(window, "BitBtn2")->click();
    QCOMPARE(opened, (std::vector<DrawKind>{DrawKind::kDrivers, DrawKind::kCustomers}));
  }

  void mainWindowButtonsEnabled() {
    // testing::TestApp carries its own context, and the award windows are registered in it before
    // MainWindow is built and its buttons refreshed.
    testing::TestApp app;
    RegisterAwardWindows(app.ctx);
    MainWindow main(app.ctx);
    main.RefreshButtons();
    for (const char* b : {"sSpeedButton5", "sSpeedButton2", "sSpeedButton3"}) {
      QVERIFY2(Find<QToolButton>(main, QString::fromLatin1(b))->isEnabled(), b);
    }
    // With this permission text sSpeedButton3 turns off; the other two buttons are not checked
    // here.
    ApplyPermissions(app.state, QStringLiteral("111111111112"));
    main.RefreshButtons();
    QVERIFY(!Find<QToolButton>(main, "sSpeedButton3")->isEnabled());
  }
};

QTEST_MAIN(AwardWindowsTest)
#include "tst_award_windows_ui.moc"
