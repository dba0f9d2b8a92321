// Midnight, and New Year's night, while a service is being registered: the change of day waits
// until the window is saved or cancelled, the service lands in the day and the file it was begun
// in, and the calls still listed go into the new day's list. The clock is the test's own.
#include <QSqlQuery>
#include <QtTest>
#include <memory>

#include "accounts/driver_balance_words.h"
#include "app/register_windows.h"
#include "app/service_wiring.h"
#include "calls/call_intake_window.h"
#include "calls/calls_words.h"
#include "data/database_server.h"
#include "data/data_words.h"
#include "data/fault_points.h"
#include "data/yearly_files.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/quick_registration_window.h"
#include "services/service_end_window.h"
#include "services/service_registration_window.h"
#include "shell/main_window.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "support/fault_vfs.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace qw = cabdesk::queue_words;

namespace {

const QString kReza = QString::fromUtf8("رضا");
const QString kDriver = QString::fromUtf8("حسن");

// An agency with one driver in the queues and one customer, its working date `evening`'s day.
struct Night : testing::TestApp {
  RegisteredWindows registered;
  CallIntake intake{ctx};
  QueuedCallerIdDevice* device = nullptr;
  testing::ModalScript script;
  std::unique_ptr<MainWindow> main;
  int quit_code = -1;

  explicit Night(const QDateTime& evening) {
    now = evening;
    state.work_date = TodayJalali(now);
    state.clock_day = now.date();
    // No slip, the call list opens on a call, both queues.
    db.Run(QStringLiteral(R"(Update Service Set "2"=5, "3"=150000, "15"=1000000, "16"=100000, "17"=2, "19"=0, "20"=0)"));
    ReadLoginSettings(db, state);
    db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Tel, Type, Color, Number_M, Vazeat, Temp, Komo, Malek) "
                          "Values (1, '1', :P1, 'A', '09120000001', 'Pride', 'White', '12B341', :P2, 0, 0, :P3)"),
           {{QStringLiteral(":P1"), kDriver}, {QStringLiteral(":P2"), qw::kDriverAbsent},
            {QStringLiteral(":P3"), words::kMalekSettled}});
    EnterQueues(db, QueueLayout::kTwoPart, QStringLiteral("1"), kDriver + QStringLiteral(" A"), {});
    db.Run(QStringLiteral("Insert Into Customer (R, Code, Name, Family, Tel, Address, TarekhE, MB) "
                          "Values (1, '1', :P1, 'B', '22334455', 'Street 1', '1405/01/10', 0)"),
           {{QStringLiteral(":P1"), kReza}});
    registered = RegisterAllWindows(ctx);
    auto queued = std::make_unique<QueuedCallerIdDevice>();
    device = queued.get();
    intake.SetDevice(std::move(queued));
    intake.SetRinger(std::make_unique<SilentRinger>());
    main = std::make_unique<MainWindow>(ctx);
    main->SetQuitHandler([this](int code) { quit_code = code; });
  }

  // A call on `line` at `when`; one poll, then whatever the poll opens runs to its end.
  void Ring(const QString& number, int line, const QDateTime& when) {
    now = when;
    device->PushCall(1, line, number);
    intake.Poll(nullptr);
    QEventLoop after_poll;
    QTimer::singleShot(0, &after_poll, &QEventLoop::quit);
    after_poll.exec();
  }
};

// "R|Line|TimeT|NameT" of the listed calls of `date` in the yearly file `file`, by number.
QStringList ListedCalls(const QString& file, const QString& date) {
  Database look(QStringLiteral("look"));
  if (look.Open(file) != OpenResult::kOk) return {QStringLiteral("cannot open ") + file};
  QStringList rows;
  QSqlQuery q = look.Run(QStringLiteral("Select R, Line, TimeT, NameT From Log Where DateT=:P1 ORDER BY R"),
                         {{QStringLiteral(":P1"), date}});
  while (q.next()) {
    rows << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()})
                .join(QLatin1Char('|'));
  }
  q.finish();
  look.Close();
  return rows;
}

// "Tarekh|R|Code_M" of every service in `file`.
QStringList Services(const QString& file) {
  Database look(QStringLiteral("look_services"));
  if (look.Open(file) != OpenResult::kOk) return {QStringLiteral("cannot open ") + file};
  QStringList rows;
  QSqlQuery q = look.Run(QStringLiteral("Select Tarekh, R, Code_M From KarRozA ORDER BY RR"));
  while (q.next()) rows << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}).join('|');
  q.finish();
  look.Close();
  return rows;
}

// A key pressed where the window's focus is.
void Press(QDialog* w, Qt::Key key) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key); }

// The disk fills just as the new year's file is compacted.
void FillDiskBeforeCompaction(const char* point) {
  if (qstrcmp(point, fault_points::kNewYearBeforeCompact) == 0) {
    testing::FaultVfs::Install().Arm(testing::kFaultWrite, 1, SQLITE_FULL, /*persist=*/true);
  }
}

QString Call(int r, int line, const QTime& time, const QString& name) {
  return QStringList({QString::number(r), QString::number(line), LongTimeText(time), name}).join(QLatin1Char('|'));
}

}  // namespace

class YearSwitchTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A quick registration open from a call when the clock passes midnight; a second caller rings
  // while it is open. Saved or cancelled, the day changes only after it.
  void switchWaitsForTheRegistration_data() {
    QTest::addColumn<QDateTime>("evening");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("new_year");
    const QDateTime last_of_year(QDate(2027, 3, 20), QTime(23, 58));
    const QDateTime ordinary(QDate(2026, 12, 13), QTime(23, 58));
    QTest::newRow("new year, saved") << last_of_year << true << true;
    QTest::newRow("new year, cancelled") << last_of_year << false << true;
    QTest::newRow("ordinary night, saved") << ordinary << true << false;
    QTest::newRow("ordinary night, cancelled") << ordinary << false << false;
  }
  void switchWaitsForTheRegistration() {
    QFETCH(QDateTime, evening);
    QFETCH(bool, save);
    QFETCH(bool, new_year);
    Night night(evening);
    const QString old_date = night.state.work_date;
    const QString old_file = YearFileFromBase(night.state.database_base_path);
    const QDateTime after_midnight(evening.date().addDays(1), QTime(0, 0, 2));
    const QString new_date = TodayJalali(after_midnight);
    const QString new_file = YearFilePath(night.state.database_folder, new_date.left(4).toInt());
    const QTime second_call(0, 0, 30);

    night.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) {
      night.prompter.answers = {false, save};  // no destination; then save or not
      Press(list, Qt::Key_Return);
      Press(list, Qt::Key_Escape);
    });
    night.script.Expect(QStringLiteral("TForm54"), [&](QDialog* quick) {
      night.now = after_midnight;
      night.main->Tick();
      // Nothing changes under the open window: same working date, same file, no restart.
      QCOMPARE(night.state.work_date, old_date);
      QVERIFY(night.db.IsOpen());
      QCOMPARE(night.db.FilePath(), old_file);
      QVERIFY(!night.db.YearExists(new_file) || !new_year);
      QCOMPARE(night.prompter.messages, QStringList());
      QCOMPARE(night.quit_code, -1);
      // A caller rings meanwhile: the open list takes him.
      night.now = QDateTime(after_midnight.date(), second_call);
      night.device->PushCall(1, 2, QStringLiteral("09121234567"));
      night.intake.Poll(nullptr);
      night.main->Tick();
      QCOMPARE(night.state.work_date, old_date);
      Press(quick, save ? Qt::Key_Return : Qt::Key_Escape);
    });
    night.Ring(QStringLiteral("02122334455"), 1, evening);
    QCOMPARE(night.script.pending(), QStringList());
    QCOMPARE(night.script.out_of_turn, QStringList());

    // The window is closed: the next tick changes the day.
    night.main->Tick();
    QCOMPARE(night.state.work_date, new_date);
    if (new_year) {
      QCOMPARE(night.prompter.messages, QStringList({words::kMsgRestart}));
      QCOMPARE(night.quit_code, 0);
      QVERIFY(night.db.YearExists(new_file));
    } else {
      QCOMPARE(night.prompter.messages, QStringList());
      QCOMPARE(night.quit_code, -1);
      QCOMPARE(night.db.FilePath(), old_file);
      night.db.Close();
    }

    // The service belongs to the day it was registered in, in that day's file.
    QCOMPARE(Services(old_file), save ? QStringList({old_date + QStringLiteral("|1|1")}) : QStringList());
    if (new_year) QCOMPARE(Services(new_file), QStringList());
    const QString first = Call(1, 1, evening.time(), kReza);
    const QString second = Call(2, 2, second_call, calls_words::kUnknownCaller);
    if (new_year) {
      // Every call still listed is in the new year's list, with its number, time and line, and
      // has left last year's list (another desk crossing later must not carry it again).
      QCOMPARE(ListedCalls(new_file, new_date), save ? QStringList({second}) : QStringList({first, second}));
      QCOMPARE(ListedCalls(old_file, old_date), QStringList());
    } else {
      // The caller who rang after midnight is in the new day's list; the call from before it
      // stays with its own day.
      QCOMPARE(ListedCalls(old_file, new_date), QStringList({second}));
      QCOMPARE(ListedCalls(old_file, old_date), save ? QStringList() : QStringList({first}));
    }
  }

  // The carried call is listed in the new day as any other: the next caller takes the number
  // after it, and registering it removes it.
  void carriedCallGoesOnInTheNewYear() {
    Night night(QDateTime(QDate(2027, 3, 20), QTime(23, 59, 10)));
    night.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) { Press(list, Qt::Key_Escape); });
    night.Ring(QStringLiteral("02122334455"), 3, night.now);
    night.now = QDateTime(QDate(2027, 3, 21), QTime(0, 0, 1));
    night.main->Tick();
    QCOMPARE(night.quit_code, 0);
    // The program starts again on the new year's file.
    const QString new_file = YearFilePath(night.state.database_folder, 1406);
    QCOMPARE(night.db.Open(new_file), OpenResult::kOk);
    const std::vector<CallRow> listed = OpenCalls(night.db, night.state.work_date);
    QCOMPARE(int(listed.size()), 1);
    QCOMPARE(listed[0].r, 1);
    QCOMPARE(listed[0].line, 3);
    QCOMPARE(listed[0].tel, QStringLiteral("02122334455"));  // as delivered
    QCOMPARE(NextCallNumber(night.db, night.state.work_date), 2);
    ProgramState& state = night.state;
    CallHandOver h = PrepareDetailedRegistration(night.db, state, listed[0]);
    RemoveHandledCall(night.db, state, h, NewCustomerBoxes{});
    QVERIFY(OpenCalls(night.db, state.work_date).empty());
  }

  // The new year's file cannot be made (the disk fills): the program ends, but never without a
  // word: the operator reads which file and why, and last year's file keeps every call.
  void failedNewYearIsTold() {
    if (DefaultDatabaseServer().backend == Backend::kPostgres) QSKIP("the file's disk");
    testing::FaultVfs& vfs = testing::FaultVfs::Install();
    Night night(QDateTime(QDate(2027, 3, 20), QTime(23, 59, 10)));
    night.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) { Press(list, Qt::Key_Escape); });
    night.Ring(QStringLiteral("02122334455"), 3, night.now);
    const QString old_file = night.db.FilePath();
    const QString old_date = night.state.work_date;
    SetFaultHandler(&FillDiskBeforeCompaction);
    night.now = QDateTime(QDate(2027, 3, 21), QTime(0, 0, 1));
    night.main->Tick();
    SetFaultHandler(nullptr);
    vfs.Reset();
    QCOMPARE(night.quit_code, 1);
    QCOMPARE(night.prompter.messages.size(), 1);
    const QString told = night.prompter.messages.front();
    QVERIFY2(told.contains(words::kMsgDayChangeFailed.section(QLatin1Char(':'), 0, 0)), qPrintable(told));
    QVERIFY2(told.contains(words::kCauseDiskFull), qPrintable(told));
    QVERIFY(!QFile::exists(YearFilePath(night.state.database_folder, 1406)));
    QCOMPARE(ListedCalls(old_file, old_date).size(), 1);
  }

  // Two desks on one server: the first to cross New Year's night carries the listed call; its
  // operator registers it in the new year; the second desk, crossing later, must not bring it back.
  void laterDeskDoesNotCarryTheCallAgain() {
    if (DefaultDatabaseServer().backend != Backend::kPostgres) QSKIP("one desk holds a yearly file alone");
    Night night(QDateTime(QDate(2027, 3, 20), QTime(23, 59, 10)));
    night.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) { Press(list, Qt::Key_Escape); });
    night.Ring(QStringLiteral("02122334455"), 3, night.now);
    const QString old_file = YearFileFromBase(night.state.database_base_path);
    Database other_desk(QStringLiteral("other_desk"));
    QCOMPARE(other_desk.Open(old_file), OpenResult::kOk);
    ProgramState other_state = night.state;
    QDate other_last_day;

    QDate last_day;
    const QDateTime after(QDate(2027, 3, 21), QTime(0, 0, 1));
    QCOMPARE(RollOverIfNewDay(night.db, night.state, after, last_day), DayChange::kNewYearRestart);
    const QString new_file = YearFilePath(night.state.database_folder, 1406);
    QCOMPARE(ListedCalls(new_file, night.state.work_date), QStringList({Call(1, 3, QTime(23, 59, 10), kReza)}));
    QCOMPARE(night.db.Open(new_file), OpenResult::kOk);
    DeleteCall(night.db, night.state.work_date, 1, 3);  // registered

    QCOMPARE(RollOverIfNewDay(other_desk, other_state, after.addSecs(60), other_last_day), DayChange::kNewDay);
    QCOMPARE(other_desk.FilePath(), new_file);
    QCOMPARE(ListedCalls(new_file, night.state.work_date), QStringList());
  }

  // Each window in which a service is typed holds the change of day for as long as it is open.
  void windowsHoldTheDayChange_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("registration") << 0;
    QTest::newRow("quick registration") << 1;
    QTest::newRow("end of service") << 2;
  }
  void windowsHoldTheDayChange() {
    QFETCH(int, window);
    Night night(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    QDate last_day;
    const QDateTime after(QDate(2026, 12, 14), QTime(0, 0, 1));
    {
      std::unique_ptr<QDialog> open;
      if (window == 0) open = std::make_unique<ServiceRegistrationWindow>(night.ctx, MakeServiceLinks(night.ctx), RegistrationOpening{});
      if (window == 1) open = std::make_unique<QuickRegistrationWindow>(night.ctx, MakeServiceLinks(night.ctx), QuickCall{});
      if (window == 2) open = std::make_unique<EndOfServiceWindow>(night.ctx, EndLinks{});
      QCOMPARE(RollOverIfNewDay(night.db, night.state, after, last_day), DayChange::kWaiting);
      QCOMPARE(night.state.work_date, QStringLiteral("1405/09/22"));
    }
    QCOMPARE(RollOverIfNewDay(night.db, night.state, after.addSecs(1), last_day), DayChange::kNewDay);
    QCOMPARE(night.state.work_date, QStringLiteral("1405/09/23"));
  }
};

QTEST_MAIN(YearSwitchTest)
#include "tst_year_switch_ui.moc"
