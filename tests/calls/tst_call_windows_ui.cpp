// The caller-ID poll, the call list (TForm51) and the call archive (TForm39), driven through
// their controls.
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <future>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include "calls/call_archive_pages.h"
#include "calls/call_intake_window.h"
#include "calls/call_list_model.h"
#include "calls/call_list_window.h"
#include "calls/caller_id_sources.h"
#include "calls/calls_words.h"
#include "shell/main_window.h"
#include "shell/shell_words.h"
#include "support/fault_trigger.h"
#include "support/test_support.h"
#include "ui/window_fit.h"

using namespace cabdesk;
namespace w = calls_words;
namespace sw = cabdesk::words;

namespace {

// Stands in for the registration windows. It records every hand-over in call order, so a test can
// check which registration path opened and with what data. picked is what the destination picker
// returns, with an empty optional meaning nothing was picked. on_open lets a test act while a
// detailed registration is being opened.
class FakeServices : public ServiceWindows {
 public:
  bool RegistrationOnScreen() const override { return on_screen; }
  // Each call to the picker is counted, so tests can check whether the list asked for a
  // destination at all.
  std::optional<PickedDestination> PickDestinationForCall(QWidget*) override {
    ++picks;
    return picked;
  }
  // The hand-over is stored before on_open runs. A callback can therefore see it already in
  // detailed, and any rows it changes are in place before the list goes on.
  void OpenRegistrationFromCall(QWidget*, const CallHandOver& h) override {
    detailed.push_back(h);
    if (on_open) on_open(h);
  }
  void OpenQuickRegistration(QWidget*, const CallHandOver& h) override { quick.push_back(h); }

  bool on_screen = false;
  int picks = 0;
  std::optional<PickedDestination> picked;
  std::vector<CallHandOver> detailed, quick;
  std::function<void(const CallHandOver&)> on_open;
};

// Test application fixture with helpers that fill the database the way the windows and the poll
// expect.
struct App : testing::TestApp {
  // The code is used both as the numeric key R and, as text, as Code. The family and address are
  // always "fam" and "addr", which later checks rely on: the quick-registration name box and the
  // memo text.
  void AddCustomer(int code, const QString& name, const QString& tel) {
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Address) values (:R, :C, :N, :F, :T, :A)"),
           {{":R", code}, {":C", QString::number(code)}, {":N", name}, {":F", QStringLiteral("fam")}, {":T", tel},
            {":A", QStringLiteral("addr")}});
  }
  // A call logged as the poll logs it.
  void Ring(const QString& number, int line = 1) {
    SilentRinger silent;
    LogIncomingCall(db, state, ctx.clock, silent, line, number);
  }
  // Reads the first column of a one-value query. A NULL or non-numeric result comes back as 0
  // through toInt.
  int Count(const QString& sql) { return db.Scalar(sql).toInt(); }
  // The two factories do nothing. Tests that expect the registration actions to be enabled call
  // this and also pass a FakeServices. The "no registration windows" row does neither and expects
  // registration to be disabled.
  void RegisterServiceWindows() {
    windows.Register(QStringLiteral("TForm15"), [](QWidget*) {});
    windows.Register(QStringLiteral("TForm54"), [](QWidget*) {});
  }
};

// Looked up by object name. A missing child gives null, which crashes the test wherever it is
// dereferenced.
QTableView* Grid(QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
// Types any text, Persian letters and digits included, one key at a time.
void Type(QWidget* target, const QString& text) {
  // Each character goes out as event text with Qt::Key_unknown, so the receiving widget inserts
  // the text itself without needing a key code for that character.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}
// Reads the display value as a string. An index outside the model yields an invalid index and so
// an empty string.
QString Cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

}  // namespace

class CallWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The list is opened by the registered factory and runs a modal exec() loop. The poll timer
  // keeps firing inside that loop, so a call arriving meanwhile is logged and shown on the open
  // list. opened staying at 1 shows the intake does not open a second list for it.
  void pollKeepsRunningWhileTheListIsOpen() {
    App app;
    app.AddCustomer(5, QString::fromUtf8("علي"), QStringLiteral("22334455"));
    auto device = std::make_unique<QueuedCallerIdDevice>();
    QueuedCallerIdDevice* queue = device.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    // The main window's poll timer.
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { intake.Poll(nullptr); });
    timer.start(10);

    int opened = 0;
    int rows_seen = 0;
    QString top_name;
    // The list lives on the stack inside the factory, so it exists only until exec() returns. Rows
    // and the top name are therefore sampled before reject() ends that loop.
    app.windows.Register(QStringLiteral("TForm51"), [&](QWidget* parent) {
      ++opened;
      CallListWindow list(app.ctx, nullptr, parent);
      // A second call while the list is open: logged and shown on top, no second window.
      QTimer::singleShot(50, [&] { queue->PushCall(1, 1, QStringLiteral("09120000000")); });
      // After 400 ms the state is sampled and the dialog is closed. QTRY_COMPARE below waits on
      // rows_seen until this has run.
      QTimer::singleShot(400, [&] {
        rows_seen = Grid(&list)->model()->rowCount();
        // Column 4 holds the caller's name. The newest call is on row 0 and comes from a number
        // with no customer.
        top_name = Cell(Grid(&list), 0, 4);
        list.reject();
      });
      list.exec();
    });

    // The second PushCall argument is the line, as the Line=2 check below confirms. The number
    // carries surrounding spaces and a leading 021.
    queue->PushCall(1, 2, QStringLiteral("  02122334455 "));
    QTRY_COMPARE(opened, 1);
    QTRY_COMPARE(rows_seen, 2);
    QCOMPARE(top_name, w::kUnknownCaller);
    QCOMPARE(opened, 1);
    // Log stores TelT as 22334455, with the spaces and the leading 021 gone. That is what lets the
    // call match the customer added above.
    QCOMPARE(app.Count("select count(*) from Log where TelT='22334455' and Line=2"), 1);

    // The disconnect of device 3 is told through exactly one prompter message. QTRY_COMPARE waits
    // for it.
    queue->PushDisconnect(3);
    QTRY_COMPARE(app.prompter.messages,
                 QStringList{QString::fromUtf8("دستگاه شماره 3 قطع دستگاه از پورت USB")});
  }

  // With Service column "19" set to 1, the call is still archived once, but the list factory never
  // runs. qWait gives any queued attempt to open the list a chance to show up.
  void settingNineteenKeepsTheListClosed() {
    App app;
    app.db.Run(QStringLiteral("update Service set \"19\"=1"));
    auto device = std::make_unique<QueuedCallerIdDevice>();
    device->PushCall(1, 1, QStringLiteral("0912"));
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    int opened = 0;
    app.windows.Register(QStringLiteral("TForm51"), [&](QWidget*) { ++opened; });
    intake.Poll(nullptr);
    QTest::qWait(50);
    QCOMPARE(opened, 0);
    QCOMPARE(app.Count("select count(*) from Arshive"), 1);
  }

  // Delete follows only the user type: 1 enables it, 0 and -1 do not. Registration needs a
  // signed-in user, registration windows, and a permission string whose first character is 1. "0"
  // and a leading 2 both disable it.
  void buttonsFollowRoleAndPermission_data() {
    QTest::addColumn<int>("user_type");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<bool>("services");
    QTest::addColumn<bool>("can_delete");
    QTest::addColumn<bool>("can_register");
    QTest::newRow("administrator") << 1 << "111111111111" << true << true << true;
    QTest::newRow("ordinary user") << 0 << "111111111111" << true << false << true;
    QTest::newRow("nobody signed in yet") << -1 << "" << true << false << false;
    // Rights left in the state do not count while the user type is -1.
    QTest::newRow("nobody signed in, rights left over") << -1 << "111111111111" << true << false << false;
    QTest::newRow("daily services unset") << 1 << "0" << true << true << false;
    QTest::newRow("daily services denied") << 1 << "211111111111" << true << true << false;
    QTest::newRow("no registration windows") << 1 << "111111111111" << false << true << false;
  }
  void buttonsFollowRoleAndPermission() {
    QFETCH(int, user_type);
    QFETCH(QString, permissions);
    QFETCH(bool, services);
    QFETCH(bool, can_delete);
    QFETCH(bool, can_register);
    App app;
    app.state.current_user_type = user_type;
    // Permissions are cleared first, so each row starts from none rather than from whatever the
    // fixture set up.
    app.state.permissions = {};
    ApplyPermissions(app.state, permissions);
    FakeServices fake;
    if (services) app.RegisterServiceWindows();
    // Without services no ServiceWindows is passed at all, and the registration buttons stay
    // disabled.
    CallListWindow list(app.ctx, services ? &fake : nullptr);
    list.show();
    // BitBtn4 and BitBtn6 track can_delete, while BitBtn1 and BitBtn2 track can_register.
    QCOMPARE(Button(&list, "BitBtn4")->isEnabled(), can_delete);
    QCOMPARE(Button(&list, "BitBtn6")->isEnabled(), can_delete);
    QCOMPARE(Button(&list, "BitBtn1")->isEnabled(), can_register);
    QCOMPARE(Button(&list, "BitBtn2")->isEnabled(), can_register);
  }

  // With nobody signed in, the call is still listed, but Enter and Insert neither open a
  // registration nor ask anything. After a sign-in, the next call plus ShowTodayCalls re-evaluates
  // the actions, and Insert opens a detailed registration.
  void registrationWaitsForSignIn() {
    App app;
    app.state.current_user_type = -1;
    app.state.permissions = {};
    app.AddCustomer(9, QString::fromUtf8("علي"), QStringLiteral("22334455"));
    app.Ring(QStringLiteral("02122334455"));
    app.RegisterServiceWindows();
    FakeServices fake;
    CallListWindow list(app.ctx, &fake);
    list.show();
    QCOMPARE(Grid(&list)->model()->rowCount(), 1);  // listed as before
    // An answer is queued in case a question is asked. The empty questions check below shows none
    // is.
    app.prompter.answers = {false};
    QTest::keyClick(Grid(&list), Qt::Key_Return);
    QTest::keyClick(Grid(&list), Qt::Key_Insert);
    QVERIFY(fake.quick.empty());
    QVERIFY(fake.detailed.empty());
    QVERIFY(app.prompter.questions.isEmpty());
    // Someone signs in while the list is open; the next call refreshes it and the actions.
    app.state.current_user_type = 0;
    // A permission string of "1" has a leading 1, which is what enables registration in the data
    // rows above.
    ApplyPermissions(app.state, QStringLiteral("1"));
    app.Ring(QStringLiteral("02122334455"));
    // ShowTodayCalls is what the poll does for each new call. It is what brings the action state
    // up to date here.
    list.ShowTodayCalls();
    QTest::keyClick(Grid(&list), Qt::Key_Insert);
    QCOMPARE(fake.detailed.size(), size_t(1));
  }

  void selectionFollowsTheCallWhenNewCallsArrive_data() {
    QTest::addColumn<int>("selected_row");  // before the new calls
    QTest::addColumn<int>("new_calls");
    QTest::newRow("bottom row, one new call") << 2 << 1;
    QTest::newRow("middle row, two new calls") << 1 << 2;
    QTest::newRow("top row, one new call") << 0 << 1;
  }
  // The list shows the newest call first, so each new call pushes the chosen row down by one. For
  // example, row 1 with two new calls ends at row 3. The selection must follow the same call,
  // matched by r and line, and Insert must hand that call over.
  void selectionFollowsTheCallWhenNewCallsArrive() {
    QFETCH(int, selected_row);
    QFETCH(int, new_calls);
    App app;
    app.AddCustomer(1, QString::fromUtf8("علي"), QStringLiteral("11111111"));
    app.AddCustomer(2, QString::fromUtf8("رضا"), QStringLiteral("22222222"));
    app.AddCustomer(3, QString::fromUtf8("مينا"), QStringLiteral("33333333"));
    app.AddCustomer(4, QString::fromUtf8("سارا"), QStringLiteral("44444444"));
    // Calls 1..3 on lines 1..3; the same number R=1 on another day does not confuse the list.
    app.Ring(QStringLiteral("02111111111"), 1);
    app.Ring(QStringLiteral("02122222222"), 2);
    app.Ring(QStringLiteral("02133333333"), 3);
    app.RegisterServiceWindows();
    FakeServices fake;
    CallListWindow list(app.ctx, &fake);
    list.show();
    QTableView* grid = Grid(&list);
    // Setting the current row selects a call and fills Memo1 from its customer.
    grid->setCurrentIndex(grid->model()->index(selected_row, 0));
    // The selected row is copied before any new call arrives, so later checks compare against the
    // original call.
    const CallRow chosen = *list.SelectedCall();
    auto* memo = list.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));

    for (int i = 0; i < new_calls; ++i) {
      app.Ring(QStringLiteral("02144444444"), 4);
      list.ShowTodayCalls();  // what the poll does for every new call
    }
    QCOMPARE(grid->model()->rowCount(), 3 + new_calls);
    QCOMPARE(list.SelectedCall()->r, chosen.r);
    QCOMPARE(list.SelectedCall()->line, chosen.line);
    QCOMPARE(grid->currentIndex().row(), selected_row + new_calls);
    // All customers share the address "addr". This check shows the memo is still filled after the
    // list refreshes.
    QCOMPARE(memo->toPlainText(), QStringLiteral("addr"));

    // Ins registers the chosen caller, not whoever now stands at the old position.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(fake.detailed.size(), size_t(1));
    QCOMPARE(fake.detailed.front().handled_call_number, chosen.r);
    QCOMPARE(fake.detailed.front().handled_call_line, chosen.line);
    QCOMPARE(fake.detailed.front().name_box, chosen.name);
  }

  // Both international forms reach the list through a local socket source. Log stores them as the
  // national number matched to customer 5, while the archive keeps each number exactly as
  // delivered. The source name includes the process id, so two test processes never share a
  // socket.
  void internationalNumberReachesTheList() {
    App app;
    app.AddCustomer(5, QString::fromUtf8("علي"), QStringLiteral("9121234567"));
    const QString name = QStringLiteral("cabdesk-ui-test-%1").arg(QCoreApplication::applicationPid());
    auto source = std::make_unique<LocalCallerIdSource>(name);
    LocalCallerIdSource* local = source.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(source));
    intake.SetRinger(std::make_unique<SilentRinger>());
    int opened = 0;
    app.windows.Register(QStringLiteral("TForm51"), [&](QWidget*) { ++opened; });
    // Sending only works while the source listens, so this is checked before any command is sent.
    QVERIFY(local->IsListening());
    for (const QString& number : {QStringLiteral("+989121234567"), QStringLiteral("00989121234567")}) {
      // SendRingCommand blocks until it is answered or its 2000 ms run out. It therefore runs on
      // another thread while this thread keeps serving events and polling. The lambda captures
      // number by reference, which holds because the future is finished within the same loop pass.
      auto sent = std::async(std::launch::async, [&] {
        return SendRingCommand(name, QStringLiteral("CALL 2 ") + number, 2000, nullptr);
      });
      // Answered once the poll has stored the call.
      while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        intake.Poll(nullptr);
      }
      // true means the source acknowledged the command.
      QVERIFY(sent.get());
    }
    // The factory here returns at once, so each of the two calls opens the list once.
    QTRY_COMPARE(opened, 2);
    QCOMPARE(app.Count("select count(*) from Log where TelT='9121234567' and CodeT='5' and Line=2"), 2);
    QCOMPARE(app.Count("select count(*) from Arshive where TelT='+989121234567'"), 1);
    QCOMPARE(app.Count("select count(*) from Arshive where TelT='00989121234567'"), 1);
  }

  // The state handler fires on the first poll and afterwards only when the device state differs
  // from the last one reported. Five polls give three reports: waiting, connected, waiting.
  void callerIdStateIsReportedOnChange() {
    App app;
    // Only State() is overridden, so the test can switch the reported state between polls.
    class Switchable : public QueuedCallerIdDevice {
     public:
      CallerIdState State() const override { return state; }
      CallerIdState state = CallerIdState::kWaiting;
    };
    auto device = std::make_unique<Switchable>();
    Switchable* dev = device.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    std::vector<CallerIdState> seen;
    intake.SetStateHandler([&](CallerIdState s) { seen.push_back(s); });
    intake.Poll(nullptr);
    intake.Poll(nullptr);
    dev->state = CallerIdState::kConnected;
    intake.Poll(nullptr);
    intake.Poll(nullptr);
    dev->state = CallerIdState::kWaiting;
    intake.Poll(nullptr);
    QCOMPARE(seen, (std::vector<CallerIdState>{CallerIdState::kWaiting, CallerIdState::kConnected,
                                               CallerIdState::kWaiting}));
    // Each state has its own display text.
    QCOMPARE(CallerIdStateText(CallerIdState::kConnected), w::kCallerIdConnected);
    QCOMPARE(CallerIdStateText(CallerIdState::kWaiting), w::kCallerIdWaiting);
    QCOMPARE(CallerIdStateText(CallerIdState::kNone), w::kCallerIdNone);
  }

  // Call numbers R restart each day. The earlier day's calls are 1 and 2, and today's 333, 444 and
  // 555 are 1 to 3, so R=2 exists on both days. Delete must remove only today's R=2, leave the
  // archive at five rows, and move the selection to the row above.
  void deleteOneKeepsOtherDaysAndArchive() {
    App app;
    // The fixture's work date is saved and restored around the calls logged on an earlier day.
    const QString today = app.state.work_date;
    app.state.work_date = QStringLiteral("1405/09/21");
    app.Ring(QStringLiteral("111"));
    app.Ring(QStringLiteral("222"));
    app.state.work_date = today;
    for (const char* n : {"333", "444", "555"}) app.Ring(QString::fromLatin1(n));
    CallListWindow list(app.ctx, nullptr);
    list.show();
    QTableView* grid = Grid(&list);
    // Newest first, so row 1 of today's three calls is call 2, from 444.
    grid->setCurrentIndex(grid->model()->index(1, 0));  // call 2 of today
    QCOMPARE(list.SelectedCall()->r, 2);

    // Answering No to the question leaves all five Log rows.
    app.prompter.answers = {false};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.Count("select count(*) from Log"), 5);

    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    // The documented question, then the call it is about: today's call 2, from 444.
    QVERIFY(app.prompter.questions.last().startsWith(w::kAskDeleteCalls + QLatin1Char('\n')));
    QVERIFY(app.prompter.questions.last().contains(QStringLiteral("444")));
    QVERIFY(!app.prompter.questions.last().contains(QStringLiteral("555")));
    QCOMPARE(app.Count("select count(*) from Log where R=2 and DateT='1405/09/22'"), 0);
    QCOMPARE(app.Count("select count(*) from Log where R=2 and DateT='1405/09/21'"), 1);
    QCOMPARE(app.Count("select count(*) from Arshive"), 5);
    QCOMPARE(grid->model()->rowCount(), 2);
    // After the delete, two rows remain, and the selection lands on r=3, now at row 0.
    QCOMPARE(list.SelectedCall()->r, 3);  // the row above the deleted one
  }

  void deleteAllNeedsTwoYes_data() {
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("left_today");
    QTest::newRow("yes, no") << true << false << 2;
    QTest::newRow("no") << false << true << 2;
    QTest::newRow("yes, yes") << true << true << 0;
  }
  // Ctrl+Delete asks two questions, and only Yes to both clears today's calls. The "no" row shows
  // the first No ends it, leaving the second queued answer unused. In every row the earlier day's
  // call survives.
  void deleteAllNeedsTwoYes() {
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(int, left_today);
    App app;
    const QString today = app.state.work_date;
    app.state.work_date = QStringLiteral("1405/09/21");
    app.Ring(QStringLiteral("111"));
    app.state.work_date = today;
    app.Ring(QStringLiteral("222"));
    app.Ring(QStringLiteral("333"));
    CallListWindow list(app.ctx, nullptr);
    list.show();
    // The answers are consumed in order: the first for the first question, the second for the
    // confirmation.
    app.prompter.answers = {first, second};
    QTest::keyClick(Grid(&list), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.Count("select count(*) from Log where DateT='1405/09/22'"), left_today);
    QCOMPARE(app.Count("select count(*) from Log where DateT='1405/09/21'"), 1);
    QCOMPARE(Grid(&list)->model()->rowCount(), left_today);
  }

  // An unknown caller gets a new customer whose code is one past customer 57, so 58. The hand-over
  // carries the next service number: KarRozA holds R=6 for the work date and the hand-over carries
  // 7. on_open removes the handled call from inside the open callback, so the list has no rows
  // once Insert returns.
  void detailedRegistrationOfUnknownCallerRecordsCustomer() {
    App app;
    app.AddCustomer(57, QString::fromUtf8("رضا"), QStringLiteral("88776655"));
    app.db.Run(QStringLiteral("insert into KarRozA (R, Tarekh) values (6, :P1)"), {{":P1", app.state.work_date}});
    app.Ring(QStringLiteral("09121234567"), 3);
    app.RegisterServiceWindows();
    FakeServices fake;
    fake.on_open = [&](const CallHandOver& h) {
      RemoveHandledCall(app.db, app.state, h,
                        {QString::fromUtf8("مينا"), QStringLiteral("x"), QString::fromUtf8(" ۰۹۱۲۱۲۳۴۵۶۷ "), QStringLiteral("a")});
    };
    CallListWindow list(app.ctx, &fake);
    list.show();
    QTest::keyClick(Grid(&list), Qt::Key_Insert);
    QCOMPARE(fake.detailed.size(), size_t(1));
    const CallHandOver& h = fake.detailed.front();
    QCOMPARE(h.registration_mode, kServiceFromCall);
    QCOMPARE(h.next_service_number, 7);
    QCOMPARE(h.current_customer_code_text, QStringLiteral("58"));
    QCOMPARE(h.current_customer_code, 58);
    QCOMPARE(h.handled_call_number, 1);
    QCOMPARE(h.handled_call_line, 3);
    QCOMPARE(h.name_box, w::kUnknownCaller);
    // The number as delivered, its leading 0 kept.
    QCOMPARE(h.tel_box, QStringLiteral("09121234567"));
    // A Customer row with code 58 and the delivered number exists afterwards for the work date.
    QCOMPARE(app.Count("select count(*) from Customer where Code='58' and Tel='09121234567' and TarekhE='1405/09/22'"), 1);
    QCOMPARE(Grid(&list)->model()->rowCount(), 0);

    // A known caller: no new customer.
    app.Ring(QStringLiteral("88776655"));
    list.ShowTodayCalls();
    QTest::keyClick(Grid(&list), Qt::Key_Insert);
    QCOMPARE(fake.detailed.back().current_customer_code_text, QStringLiteral("57"));
    QCOMPARE(app.Count("select count(*) from Customer"), 2);
  }

  // The price rows lie on either side of the 10000 written to Service column "3". A price of 5000
  // gives kind 1, 20000 gives kind 2, and queue layout 1 gives kind 2 even for 5000. Declining the
  // destination question gives kind 1. Accepting it with nothing picked opens nothing.
  void quickRegistration_data() {
    QTest::addColumn<bool>("ask_destination");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("kind");  // 0: no registration opens
    QTest::newRow("no destination") << false << "" << 0 << 1;
    QTest::newRow("cheap: in city") << true << "5000" << 0 << 1;
    QTest::newRow("dear: out of city") << true << "20000" << 0 << 2;
    QTest::newRow("one-part layout") << true << "5000" << 1 << 2;
    QTest::newRow("nothing picked") << true << "" << 0 << 0;
  }
  void quickRegistration() {
    QFETCH(bool, ask_destination);
    QFETCH(QString, price);
    QFETCH(int, layout);
    QFETCH(int, kind);
    App app;
    app.db.Run(QStringLiteral("update Service set \"3\"=10000"));
    app.state.queue_layout = layout;
    app.AddCustomer(9, QString::fromUtf8("علي"), QStringLiteral("22334455"));
    app.Ring(QStringLiteral("02122334455"), 2);
    app.RegisterServiceWindows();
    FakeServices fake;
    // An empty price leaves picked empty, so the picker returns nothing.
    if (!price.isEmpty()) fake.picked = PickedDestination{QStringLiteral("a"), QStringLiteral("b"), price};
    CallListWindow list(app.ctx, &fake);
    list.show();
    app.prompter.answers = {ask_destination};
    // Enter starts a quick registration. Exactly one question, about the destination, is asked in
    // every row.
    QTest::keyClick(Grid(&list), Qt::Key_Return);
    QCOMPARE(app.prompter.questions, QStringList{w::kAskPickDestination});
    QCOMPARE(fake.picks, ask_destination ? 1 : 0);
    QCOMPARE(fake.quick.size(), size_t(kind ? 1 : 0));
    if (kind) {
      const CallHandOver& h = fake.quick.front();
      QCOMPARE(h.service_queue_kind, kind);
      QCOMPARE(h.current_customer_code, 9);
      QCOMPARE(h.handled_call_number, 1);
      QCOMPARE(h.line_box, QStringLiteral("2"));
      // The name box joins the customer's name and family with a space.
      QCOMPARE(h.name_box, QString::fromUtf8("علي fam"));
      QCOMPARE(h.picked.price, price);
    }
  }

  // Quick registration needs a known customer. For an unknown caller, Enter asks nothing and opens
  // nothing, and only shows a message. The queued Yes is left unused.
  void quickRegistrationRefusesUnknownCaller() {
    App app;
    app.Ring(QStringLiteral("0912"));
    app.RegisterServiceWindows();
    FakeServices fake;
    CallListWindow list(app.ctx, &fake);
    list.show();
    app.prompter.answers = {true};
    QTest::keyClick(Grid(&list), Qt::Key_Return);
    QVERIFY(app.prompter.questions.isEmpty());
    QVERIFY(fake.quick.empty());
    // Enter on an unknown caller says why nothing opens.
    QCOMPARE(app.prompter.messages, QStringList{w::kQuickNeedsKnownCaller});
  }

  // Column 3 shows the number exactly as delivered, for a call read when the list opens and for
  // one the poll puts on top of the open list. Insert then hands over the call still selected, not
  // the new top row.
  void listShowsTheNumberAsDelivered() {
    App app;
    app.Ring(QStringLiteral("09121001001"));
    app.RegisterServiceWindows();
    FakeServices fake;
    CallListWindow list(app.ctx, &fake);
    list.show();
    QCOMPARE(Cell(Grid(&list), 0, 3), QStringLiteral("09121001001"));
    // A call put on top by the poll shows the same.
    auto device = std::make_unique<QueuedCallerIdDevice>();
    device->PushCall(1, 2, QStringLiteral("09121001002"));
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    intake.SetRinger(std::make_unique<SilentRinger>());
    intake.Poll(nullptr);
    // The poll's call is now row 0.
    QCOMPARE(Cell(Grid(&list), 0, 3), QStringLiteral("09121001002"));
    QTest::keyClick(Grid(&list), Qt::Key_Insert);
    QCOMPARE(fake.detailed.size(), size_t(1));
    // The operator's call stays selected; it is handed on as delivered too.
    QCOMPARE(fake.detailed.front().tel_box, QStringLiteral("09121001001"));
  }

  // A trigger makes every insert into Log fail with a disk-full error, so polled calls are held in
  // the list as unsaved. They are shown newest first, with a mark in column 2 and the cause as the
  // tooltip. The banner handler is told once, not once per held call.
  void unsavedCallsShownUntilWrittenOnce() {
    App app;
    app.RegisterServiceWindows();
    FakeServices fake;
    CallListWindow list(app.ctx, &fake);
    list.show();
    auto device = std::make_unique<QueuedCallerIdDevice>();
    QueuedCallerIdDevice* queue = device.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    intake.SetRinger(std::make_unique<SilentRinger>());
    QStringList banners;
    intake.SetBannerHandler([&](const QString& text) { banners << text; });
    testing::AddFaultTrigger(app.db, QStringLiteral("full_disk"), QStringLiteral("BEFORE INSERT ON Log"),
                             QStringLiteral("database or disk is full"));
    queue->PushCall(1, 1, QStringLiteral("02155550001"));
    queue->PushCall(1, 1, QStringLiteral("02155550002"));
    // Two calls were queued and two polls are made.
    intake.Poll(nullptr);
    intake.Poll(nullptr);
    QTableView* grid = Grid(&list);
    QCOMPARE(list.UnsavedCount(), 2);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(Cell(grid, 0, 3), QStringLiteral("02155550002"));  // newest first
    QVERIFY(Cell(grid, 0, 2).contains(w::kUnsavedMark));
    // Row 1 is the older held call. The tooltip carries the cause of the failure.
    QVERIFY(grid->model()->index(1, 2).data(Qt::ToolTipRole).toString().contains(w::kCauseDiskFull));
    QCOMPARE(banners.size(), 1);
    QVERIFY(banners.back().contains(w::kCauseDiskFull));
    // An unsaved call cannot be registered yet; the operator is told why.
    QTest::keyClick(grid, Qt::Key_Insert);
    QVERIFY(fake.detailed.empty());
    QCOMPARE(app.prompter.messages, QStringList{w::kUnsavedCallChosen});

    // With the trigger gone, polls with an empty queue still write the held calls. The rows are
    // neither duplicated nor reordered, and the banner is cleared with an empty string.
    testing::DropFaultTrigger(app.db, QStringLiteral("full_disk"), QStringLiteral("Log"));
    intake.Poll(nullptr);
    intake.Poll(nullptr);
    QCOMPARE(list.UnsavedCount(), 0);
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(!Cell(grid, 0, 2).contains(w::kUnsavedMark));
    QCOMPARE(Cell(grid, 0, 3), QStringLiteral("02155550002"));
    QCOMPARE(banners.back(), QString());
    QCOMPARE(app.Count("select count(*) from Arshive"), 2);
    // The older call is written with R=1, so the held order is kept when writing.
    QCOMPARE(app.Count("select count(*) from Arshive where R=1 and TelT='02155550001'"), 1);
  }

  // The main window's banner holds the unsaved-calls text. Leaving asks a question built with
  // AboutRecord from the exit question and that text. Answering No leaves close_allowed false, and
  // an empty string clears the banner.
  void bannerShownAndAskedAboutOnExit() {
    App app;
    MainWindow main(app.ctx);
    QVERIFY(main.CallBannerText().isEmpty());
    const QString text = w::kUnsavedBanner.arg(2).arg(w::kCauseDiskFull);
    main.SetCallBanner(text);
    QCOMPARE(main.CallBannerText(), text);
    // Leaving with calls held: the question names them; No keeps the program.
    app.prompter.answers = {false};
    main.AskExit();
    QCOMPARE(app.prompter.questions, QStringList{AboutRecord(sw::kAskExit, text)});
    QVERIFY(!app.state.close_allowed);
    main.SetCallBanner(QString());
    QVERIFY(main.CallBannerText().isEmpty());
  }

  // Each source kind has its own lost-connection message. The network and local texts include the
  // device's Where() text, and the serial text names device 1.
  void lostSourceToldOncePerOutage_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("network") << int(CallerIdKind::kNetwork)
                             << QString::fromUtf8("ارتباط با سرور نمايشگر شماره 10.0.0.5:3333 قطع شد");
    QTest::newRow("serial") << int(CallerIdKind::kSerial) << QString::fromUtf8("دستگاه شماره 1 قطع دستگاه از پورت USB");
    QTest::newRow("local") << int(CallerIdKind::kLocal)
                           << QString::fromUtf8("سوكت محلي نمايشگر شماره 10.0.0.5:3333 در دسترس نيست");
  }
  // A source that drops eleven times with only one connected poll between drops is told once.
  // After 60 connected polls, the next drop counts as a new outage and is told again.
  void lostSourceToldOncePerOutage() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    App app;
    // Overrides state, kind and location, so one device class can play every source kind.
    class Flapping : public QueuedCallerIdDevice {
     public:
      CallerIdState State() const override { return state; }
      CallerIdKind Kind() const override { return kind; }
      QString Where() const override { return QStringLiteral("10.0.0.5:3333"); }
      CallerIdState state = CallerIdState::kWaiting;
      CallerIdKind kind = CallerIdKind::kNone;
    };
    auto device = std::make_unique<Flapping>();
    Flapping* dev = device.get();
    dev->kind = CallerIdKind(kind);
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    // Drops eleven times, coming back for a moment in between.
    for (int i = 0; i < 11; ++i) {
      dev->state = CallerIdState::kConnected;
      intake.Poll(nullptr);
      dev->state = CallerIdState::kWaiting;
      dev->PushDisconnect(1);
      intake.Poll(nullptr);
      // Events are processed each round, so any message sent through the event loop reaches the
      // prompter before the next drop.
      QApplication::processEvents();
    }
    QCOMPARE(app.prompter.messages, QStringList{text});
    if (kind == int(CallerIdKind::kNetwork)) {
      // For a network source, the waiting text given the device includes its Where() text.
      QVERIFY(CallerIdStateText(CallerIdState::kWaiting, intake.Device()).contains(QStringLiteral("10.0.0.5:3333")));
    }
    // Up for a good while: the next loss is a new outage, told again.
    dev->state = CallerIdState::kConnected;
    for (int i = 0; i < 60; ++i) intake.Poll(nullptr);
    dev->state = CallerIdState::kWaiting;
    dev->PushDisconnect(1);
    intake.Poll(nullptr);
    // QTRY_COMPARE waits for the second message to arrive.
    QTRY_COMPARE(app.prompter.messages, (QStringList{text, text}));
  }

  // A list opened on a day with no call has its columns as wide as their titles; each call that
  // arrives widens the columns its texts do not fit in, to the widths sizing the whole list gives.
  void newCallWidensTheColumnsItDoesNotFit() {
    App app;
    app.AddCustomer(1, QString::fromUtf8("محمدرضا"), QStringLiteral("11111111"));
    app.AddCustomer(2, QString::fromUtf8("عبدالحسين"), QStringLiteral("22222222"));
    CallListWindow list(app.ctx, nullptr);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();  // the sizing that follows the list's first reading
    QTableView* grid = Grid(&list);
    QCOMPARE(grid->model()->rowCount(), 0);
    auto device = std::make_unique<QueuedCallerIdDevice>();
    QueuedCallerIdDevice* queue = device.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    intake.SetRinger(std::make_unique<SilentRinger>());
    QHeaderView* header = grid->horizontalHeader();
    // Column 1 with no rows is as wide as its title alone. The last check shows a call makes it
    // wider.
    const int title_width = header->sectionSize(1);
    for (const char* number : {"02111111111", "09350000000", "02122222222"}) {
      queue->PushCall(1, 1, QString::fromLatin1(number));
      intake.Poll(nullptr);
      QList<int> grown;
      // Every shown column except the last is compared. The widths after the poll are recorded
      // first.
      for (int c = 0; c + 1 < CallListModel::kShownColumns; ++c) grown << header->sectionSize(c);
      // Sizing the whole list must leave each recorded width unchanged. That shows the widening
      // done per call already reached the full-list widths.
      WindowFit::SizeColumns(grid);
      for (int c = 0; c + 1 < CallListModel::kShownColumns; ++c) QCOMPARE(grown[c], header->sectionSize(c));
    }
    QVERIFY(header->sectionSize(1) > title_width);  // the date is wider than its title
  }

  // New calls are inserted at row 0 without a model reset, and the rows must match a fresh run of
  // TodayCallsSql. A call the list already holds is not added again. When the work date changes,
  // the next call resets the list to the new day.
  void newCallsGoOnTopWithoutReadingTheDayAgain() {
    App app;
    app.AddCustomer(1, QString::fromUtf8("علي"), QStringLiteral("11111111"));
    app.Ring(QStringLiteral("02111111111"), 1);
    app.Ring(QStringLiteral("09120000000"), 2);
    app.Ring(QStringLiteral("02111111111"), 3);
    CallListWindow list(app.ctx, nullptr);
    list.show();
    QTableView* grid = Grid(&list);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const CallRow chosen = *list.SelectedCall();
    int resets = 0;
    QList<int> inserted;
    connect(grid->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    connect(grid->model(), &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int first, int) { inserted << first; });

    auto device = std::make_unique<QueuedCallerIdDevice>();
    QueuedCallerIdDevice* queue = device.get();
    CallIntake intake(app.ctx);
    intake.SetDevice(std::move(device));
    intake.SetRinger(std::make_unique<SilentRinger>());
    // What a reload would show, column by column.
    auto same_as_a_reload = [&] {
      QSqlQuery q = app.db.Run(TodayCallsSql(), {{QStringLiteral(":P1"), app.state.work_date}});
      int row = 0;
      for (; q.next(); ++row) {
        // The first nine columns are compared as strings. Counting rows afterwards also catches a
        // grid with extra or missing rows.
        for (int c = 0; c < 9; ++c) {
          if (grid->model()->index(row, c).data().toString() != q.value(c).toString()) return false;
        }
      }
      return row == grid->model()->rowCount();
    };
    for (const char* number : {"02111111111", "+989350000000"}) {
      queue->PushCall(1, 2, QString::fromLatin1(number));
      intake.Poll(nullptr);
    }
    QCOMPARE(resets, 0);
    // Each of the two calls was inserted at row 0.
    QCOMPARE(inserted, QList<int>({0, 0}));
    QVERIFY(same_as_a_reload());
    QCOMPARE(list.SelectedCall()->r, chosen.r);
    QCOMPARE(list.SelectedCall()->line, chosen.line);

    // A call the list already read (logged before the list was read) is not shown a second time.
    const int rows = grid->model()->rowCount();
    // The selected call was read when the list opened, so showing it again adds nothing.
    list.ShowNewCall(chosen);
    QCOMPARE(grid->model()->rowCount(), rows);
    QCOMPARE(resets, 0);
    QVERIFY(same_as_a_reload());

    // Past midnight the list shows the new day: the first call of the day replaces it.
    app.state.work_date = QStringLiteral("1405/09/23");
    queue->PushCall(1, 1, QStringLiteral("02111111111"));
    intake.Poll(nullptr);
    QCOMPARE(resets, 1);
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(same_as_a_reload());
    QCOMPARE(list.SelectedCall()->r, 1);
  }

  // Each query builds 1000 archive rows with varied month parts: i=5 gives month 12-5=7, written
  // "07", and i=12 gives 12. Numbers are '0912'||i for every tenth i, so 100 rows, and '021'||i
  // otherwise. The grid holds one page after opening and reads further pages as Ctrl+End moves
  // past the rows it holds.
  void archiveGridReadsAsItScrolls() {
    App app;
    constexpr int kCalls = 1000;
    app.db.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO Arshive (R, Line, DateT, TimeT, TelT, NameT, FamilyT) "
                              "SELECT i, 1, '1405/' || CASE WHEN 12 - i % 12 < 10 THEN '0' ELSE '' END || (12 - i % 12) || '/01', "
                              "'10:00:00', "
                              "CASE WHEN i % 10 = 0 THEN '0912' || i ELSE '021' || i END, 'n', 'f' FROM n")
                   .arg(kCalls));
    // The grid's last row must hold the number that ordering by DateT desc, R desc puts first.
    const QString last_tel =
        app.db.Scalar(QStringLiteral("select TelT from Arshive order by DateT desc, R desc limit 1")).toString();
    CallArchiveWindow archive(app.ctx, {});
    archive.show();
    QTableView* grid = Grid(&archive);
    QCOMPARE(grid->model()->rowCount(), ArchivePages::kPageRows);  // one page held after opening
    // kCalls/kPageRows plus two presses is more than enough to reach the end of all pages.
    for (int i = 0; i < kCalls / ArchivePages::kPageRows + 2; ++i) QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->model()->rowCount(), kCalls);
    QCOMPARE(grid->currentIndex().row(), kCalls - 1);
    QCOMPARE(Cell(grid, kCalls - 1, 3), last_tel);

    // A search narrows the list and starts again from its first page.
    auto* tel = archive.findChild<QLineEdit*>(QStringLiteral("MaskEdit2"));
    // F2 followed by typing into MaskEdit2 searches by number. The grid is re-read from its first
    // page.
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(tel, QStringLiteral("0912"));
    // Only the hundred numbers for multiples of ten start with 0912.
    QCOMPARE(grid->model()->rowCount(), kCalls / 10);
    for (int row = 0; row < grid->model()->rowCount(); ++row) QVERIFY(Cell(grid, row, 3).startsWith(QStringLiteral("0912")));
    QTest::keyClicks(tel, QStringLiteral("10"));
    QCOMPARE(grid->model()->rowCount(), 3);  // 091210, 0912100, 09121000
  }

  // Column widths follow only the rows in view. A long name on row 149 of the first page is cut
  // until it is scrolled into view, and a new search that excludes it sizes the column down again.
  void archiveColumnsFitTheRowsInView() {
    App app;
    // A long name far down the first page, out of view when the archive opens.
    const QString long_name = QString::fromUtf8("عبدالحسين محمدرضا غلامعلي");
    app.db.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                              "INSERT INTO Arshive (R, Line, DateT, TimeT, TelT, NameT, FamilyT) "
                              "SELECT i, 1, '1405/01/01', '10:00:00', '021' || i, "
                              "CASE WHEN i = 150 THEN :long ELSE 'n' END, 'f' FROM n"),
               {{":long", long_name}});
    CallArchiveWindow archive(app.ctx, {});
    archive.show();
    QVERIFY(QTest::qWaitForWindowExposed(&archive));
    QApplication::processEvents();  // the sizing that follows the first page
    QTableView* grid = Grid(&archive);
    QHeaderView* header = grid->horizontalHeader();
    QCOMPARE(Cell(grid, 149, 5), long_name);
    // The needed width is the view's own size hint for that cell.
    const int needed = grid->sizeHintForIndex(grid->model()->index(149, 5)).width();
    // Only the rows in view were measured, not the page's 200.
    QVERIFY2(header->sectionSize(5) < needed, qPrintable(QString::number(header->sectionSize(5))));
    grid->scrollTo(grid->model()->index(149, 5));
    QVERIFY(header->sectionSize(5) >= needed);
    // A new search sizes the columns to its own rows again.
    auto* tel = archive.findChild<QLineEdit*>(QStringLiteral("MaskEdit2"));
    QTest::keyClick(grid, Qt::Key_F2);
    // The long name belongs to number '021150', which does not start with 0212, so the search
    // excludes it.
    QTest::keyClicks(tel, QStringLiteral("0212"));
    QApplication::processEvents();
    QVERIFY(header->sectionSize(5) < needed);
  }

  // Searches run against the archive, which still holds the four calls deleted from Log plus the
  // later day's call, five in all. The number search narrows as digits are added. A name typed
  // with the Persian yeh matches both spellings. The quote and % are matched literally, so % alone
  // matches no name.
  void archiveSearches() {
    App app;
    app.AddCustomer(1, QString::fromUtf8("علي'"), QStringLiteral("22334455"));  // Arabic yeh, a quote
    app.AddCustomer(2, QString::fromUtf8("علیرضا"), QStringLiteral("33445566"));  // Persian yeh
    app.Ring(QStringLiteral("02122334455"));
    app.Ring(QStringLiteral("02133445566"));
    app.Ring(QStringLiteral("09121234567"));
    app.Ring(QStringLiteral("09129999999"));
    // Log is emptied directly, while Arshive keeps its rows.
    app.db.Run(QStringLiteral("delete from Log"));  // deleted from the list, still archived
    app.state.work_date = QStringLiteral("1405/09/23");
    app.Ring(QStringLiteral("09350000000"));

    std::vector<ArchiveQuery> printed;
    CallArchiveWindow archive(app.ctx, [&](const ArchiveQuery& q) { printed.push_back(q); });
    archive.show();
    QTableView* grid = Grid(&archive);
    auto rows = [&] { return grid->model()->rowCount(); };
    QCOMPARE(rows(), 5);

    auto* tel = archive.findChild<QLineEdit*>(QStringLiteral("MaskEdit2"));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(tel, QStringLiteral("0912"));
    QCOMPARE(rows(), 2);
    QTest::keyClicks(tel, QStringLiteral("9"));
    QCOMPARE(rows(), 1);

    auto* name = archive.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // F3 clears the number box and moves to the name search.
    QTest::keyClick(tel, Qt::Key_F3);
    QCOMPARE(tel->text(), QString());
    Type(name, QString::fromUtf8("علی"));  // typed with the Persian yeh
    QCOMPARE(rows(), 2);
    QTest::keyClicks(name, QStringLiteral("'"));
    QCOMPARE(rows(), 1);
    QCOMPARE(Cell(grid, 0, 5), QString::fromUtf8("علي'"));
    QTest::keyClicks(name, QStringLiteral("%"));
    QCOMPARE(rows(), 0);

    auto* date = archive.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
    // F1 clears the name search, showing all five rows again, and moves to the date box.
    QTest::keyClick(name, Qt::Key_F1);
    QCOMPARE(rows(), 5);
    QTest::keyClicks(date, QStringLiteral("140509"));
    QTest::keyClick(date, Qt::Key_Return);
    // The date is incomplete, so Return starts no search and all five rows stay.
    QCOMPARE(rows(), 5);  // not a complete date: no search
    QTest::keyClick(grid, Qt::Key_F1);
    // A complete date entered through Type finds only the call logged on the later work date.
    Type(date, QString::fromUtf8("۱۴۰۵۰۹۲۳"));
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(rows(), 1);
    QCOMPARE(Cell(grid, 0, 3), QStringLiteral("09350000000"));

    // F9 passes the query currently shown to the print callback.
    QTest::keyClick(grid, Qt::Key_F9);
    QCOMPARE(printed.size(), size_t(1));
    QCOMPARE(printed.front().sql, archive.Shown().sql);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(tel, QStringLiteral("7"));
    QCOMPARE(rows(), 0);
    // With no rows shown, F9 does not call the print callback.
    QTest::keyClick(tel, Qt::Key_F9);
    QCOMPARE(printed.size(), size_t(1));  // nothing to print
  }
};

QTEST_MAIN(CallWindowsTest)
#include "tst_call_windows_ui.moc"
