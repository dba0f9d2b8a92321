// Two desks on one PostgreSQL server: what one desk commits shows in the other desk's open
// windows at once, heard through the server's notifications (a change written without a commit
// notice is not seen, so nothing polls); each window stays on its row and keeps its typed
// search. A call taken at one desk is marked at the other, which cannot open it too. Run against
// the throwaway cluster (ctest -L postgresql); skipped on the SQLite file, which one desk holds.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

#include "calls/call_claims.h"
#include "calls/call_intake_window.h"
#include "calls/call_notice_widget.h"
#include "calls/caller_id_device.h"
#include "calls/call_list_model.h"
#include "calls/call_list_window.h"
#include "calls/calls_words.h"
#include "data/database_server.h"
#include "data/yearly_files.h"
#include "drivers/leave.h"
#include "drivers/leave_window.h"
#include "drivers/driver_list_window.h"
#include "drivers/grid_columns.h"
#include "drivers/queue_fixture.h"
#include "drivers/turn_queue_window.h"
#include "services/daily_services.h"
#include "services/daily_services_window.h"
#include "services/service_end_list_window.h"
#include "services/ending_fixture.h"
#include "shell/session.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace w = calls_words;
using testing::Column;

namespace {

// This desk is the TestApp; the other desk a second connection to the same year's database.
struct Desks : testing::TestApp {
  Database there{QStringLiteral("there")};
  Desks() { QCOMPARE(there.Open(state.database_base_path + QStringLiteral(".sqlite")), OpenResult::kOk); }
  // One write of the other desk, committed (the other desks are told).
  void Commit(const QString& sql, const Binds& binds = {}) {
    Transaction t(there);
    there.Run(sql, binds);
    t.Commit();
  }
};

void ShowActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QVERIFY(QTest::qWaitForWindowActive(w));
}

QTableView* Grid(QWidget* w, const char* name = "DBGrid1") { return w->findChild<QTableView*>(QLatin1String(name)); }
QString Current(QTableView* grid, const QString& field) {
  auto* model = static_cast<QSqlQueryModel*>(grid->model());
  return grid->currentIndex().isValid() ? model->record(grid->currentIndex().row()).value(field).toString() : QString();
}
void GoTo(QTableView* grid, int row) {
  grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class FakeServices : public ServiceWindows {
 public:
  bool RegistrationOnScreen() const override { return false; }
  std::optional<PickedDestination> PickDestinationForCall(QWidget*) override { return std::nullopt; }
  void OpenRegistrationFromCall(QWidget*, const CallHandOver& h) override { Opened(h); }
  void OpenQuickRegistration(QWidget*, const CallHandOver& h) override { Opened(h); }
  void Opened(const CallHandOver& h) {
    opened.push_back(h.handled_call_number);
    if (while_open) while_open();
  }
  std::vector<int> opened;
  std::function<void()> while_open;
};

}  // namespace

class LiveDesksTest : public QObject {
  Q_OBJECT
  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

 private Q_SLOTS:
  void init() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
  }

  void queueWindowFollowsTheOtherDeskOnTheSameDriver() {
    Desks desks;
    testing::Seed(desks.db, QStringLiteral("in[1:7:W 2:8:W 4:9:W] out[1:8:W 2:7:W 3:9:W] drv[7:R 8:R 9:R]"));
    TurnQueueWindow window(desks.ctx, QueueLayout::kTwoPart, nullptr);
    ShowActive(&window);
    QTableView* in = Grid(&window, "DBGrid1");
    QTableView* out = Grid(&window, "DBGrid2");
    GoTo(in, 1);
    QCOMPARE(Current(in, QStringLiteral("Code")), QStringLiteral("8"));
    QCOMPARE(Current(out, QStringLiteral("Code")), QStringLiteral("7"));

    // Written without a commit notice: the window does not read the lists again by itself.
    desks.there.Run(QStringLiteral("Delete From InputC where R=1"));
    QTest::qWait(1500);
    QCOMPARE(Column(in, QStringLiteral("Code")), (QStringList{"7", "8", "9"}));

    desks.Commit(QStringLiteral("Delete From OutPutC where R=1"));
    QTRY_COMPARE(Column(out, QStringLiteral("Code")), (QStringList{"7", "9"}));
    QCOMPARE(Column(in, QStringLiteral("Code")), (QStringList{"8", "9"}));
    // Each list is still on its driver, now a row higher.
    QCOMPARE(Current(in, QStringLiteral("Code")), QStringLiteral("8"));
    QCOMPARE(Current(out, QStringLiteral("Code")), QStringLiteral("7"));
  }

  void dailyListFollowsTheOtherDeskKeepingTheSearch() {
    Desks desks;
    for (const auto& [rr, r, customer] : {std::tuple{11, 1, "Ali"}, std::tuple{12, 2, "Reza"}, std::tuple{13, 3, "Ali"}}) {
      testing::ServiceSeed s;
      s.rr = rr;
      s.r = r;
      s.customer = QString::fromLatin1(customer);
      testing::AddService(desks.db, s);
    }
    testing::RecordingLinks links;
    DailyServicesWindow window(desks.ctx, links.Links());
    ShowActive(&window);
    auto* customer = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QTest::keyClicks(customer, QStringLiteral("Ali"));
    QTableView* grid = Grid(&window);
    QCOMPARE(grid->model()->rowCount(), 2);
    GoTo(grid, 1);  // service 3
    const int rr_column = kDailyColumnRR;
    auto current_rr = [&] { return grid->model()->index(grid->currentIndex().row(), rr_column).data().toInt(); };
    QCOMPARE(current_rr(), 13);

    // The other desk registers a service for Ali and one for Reza, and deletes Ali's first.
    testing::ServiceSeed ali;
    ali.rr = 14;
    ali.r = 4;
    ali.customer = QStringLiteral("Ali");
    testing::ServiceSeed reza = ali;
    reza.rr = 15;
    reza.r = 5;
    reza.customer = QStringLiteral("Reza");
    {
      Transaction t(desks.there);
      testing::AddService(desks.there, ali);
      testing::AddService(desks.there, reza);
      desks.there.Run(QStringLiteral("Delete From KarRozA where RR=11"));
      t.Commit();
    }
    QTRY_COMPARE(grid->model()->index(1, rr_column).data().toInt(), 14);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(customer->text(), QStringLiteral("Ali"));
    QCOMPARE(current_rr(), 13);
    QCOMPARE(grid->currentIndex().row(), 0);
  }

  void statusBoardFollowsTheOtherDesk() {
    Desks desks;
    testing::Seed(desks.db, QStringLiteral("drv[7:R 8:R 9:A 17:R]"));
    DriverBoardState board;
    DriverListWindow list(desks.ctx, board, DriverWindowPurpose::kManage);
    ShowActive(&list);
    auto* ready = list.findChild<QLabel*>(QStringLiteral("CountReady"));
    auto* absent = list.findChild<QLabel*>(QStringLiteral("CountAbsent"));
    QCOMPARE(ready->text(), QStringLiteral("3"));
    auto* code_box = list.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
    QTest::keyClicks(code_box, QStringLiteral("1"));
    QTableView* grid = Grid(&list);
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"17"}));

    desks.Commit(QStringLiteral("Update R_AS Set Vazeat=:P1 where Code='9'"),
                 {{QStringLiteral(":P1"), queue_words::kDriverReady}});
    QTRY_COMPARE(ready->text(), QStringLiteral("4"));
    QCOMPARE(absent->text(), QStringLiteral("0"));
    {
      Transaction t(desks.there);
      testing::AddDriver(desks.there, QStringLiteral("12"), queue_words::kDriverReady);
      t.Commit();
    }
    QTRY_COMPARE(ready->text(), QStringLiteral("5"));
    // The search typed stays and the list follows it.
    QCOMPARE(Column(grid, QStringLiteral("Code")), (QStringList{"12", "17"}));
    QCOMPARE(code_box->text(), QStringLiteral("1"));
  }

  void openListsHearTheOtherDeskAfterTheDatabaseIsOpenedAgain_data() {
    QTest::addColumn<bool>("new_year");
    QTest::newRow("midnight: next year's database, made at another desk") << true;
    QTest::newRow("closed and opened again (a restore)") << false;
  }
  void openListsHearTheOtherDeskAfterTheDatabaseIsOpenedAgain() {
    QFETCH(bool, new_year);
    Desks desks;
    FakeServices services;
    CallListWindow list(desks.ctx, &services);
    ShowActive(&list);
    auto* model = static_cast<CallListModel*>(Grid(&list)->model());
    QCOMPARE(model->rowCount(), 0);

    if (new_year) {
      QCOMPARE(CreateNewYearFile(desks.there, desks.state.database_folder, 1406), NewYearResult::kCreated);
      QCOMPARE(desks.there.Open(YearFilePath(desks.state.database_folder, 1406)), OpenResult::kOk);
      QDate last_day = desks.now.date();
      desks.now = QDateTime(QDate(2027, 3, 21), QTime(0, 0, 5));
      QCOMPARE(RollOverIfNewDay(desks.db, desks.state, desks.now, last_day), DayChange::kNewDay);
      QVERIFY(desks.state.work_date.startsWith(QLatin1String("1406")));
    } else {
      const QString file = desks.db.FilePath();
      desks.db.Close();
      QCOMPARE(desks.db.Open(file), OpenResult::kOk);
    }
    const QString today = desks.state.work_date;
    desks.Commit(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (1, 1, :P1, 'Omid')"),
                 {{QStringLiteral(":P1"), today}});
    QTRY_COMPARE(model->rowCount(), 1);

    // Calls are taken on the new connection: the other desk's claim greys the call here, and
    // this desk's claim holds against the other desk.
    QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kClaimed);
    QTRY_VERIFY(model->At(0).taken_elsewhere);
    ReleaseCall(desks.there, today, 1, 1);
    QTRY_VERIFY(!model->At(0).taken_elsewhere);
    {
      const HeldCall held(desks.db, today, 1, 1);
      QCOMPARE(held.Result(), ClaimResult::kClaimed);
      QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kTakenElsewhere);
    }
    QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kClaimed);
    ReleaseCall(desks.there, today, 1, 1);
  }

  void aTakenMarkGoesSoonAfterTheDeskHoldingTheCallIsGone() {
    Desks desks;
    const QString today = desks.state.work_date;
    for (int r : {1, 2}) {
      desks.db.Run(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (:P1, 1, :P2, 'Sara')"),
                   {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), today}});
    }
    CallListWindow list(desks.ctx, nullptr);
    ShowActive(&list);
    QTableView* grid = Grid(&list);
    auto* model = static_cast<CallListModel*>(grid->model());
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(!list.WatchingTakenCalls());

    Database crashing(QStringLiteral("crashing"));
    QCOMPARE(crashing.Open(desks.db.FilePath()), OpenResult::kOk);
    QCOMPARE(ClaimCall(crashing, today, 1, 1), ClaimResult::kClaimed);
    QTRY_VERIFY(model->At(1).taken_elsewhere);
    QVERIFY(list.WatchingTakenCalls());
    GoTo(grid, 1);
    // Written without a commit notice: the watch looks at the locks only, never at the calls.
    desks.there.Run(QStringLiteral("Delete From Log where R=2"));
    // The desk's session ends without giving the call back (its program killed): no notice comes.
    const QVariant pid = crashing.Scalar(QStringLiteral("select pg_backend_pid()"));
    QVERIFY(desks.there.Scalar(QStringLiteral("select pg_terminate_backend(:P1)"), {{QStringLiteral(":P1"), pid}}).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!model->At(1).taken_elsewhere, 8000);
    QVERIFY(!model->index(1, 4).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(list.SelectedCall()->r, 1);
    QVERIFY(!list.WatchingTakenCalls());
  }

  void leaveWindowFollowsTheOtherDeskKeepingItsLeaveAndSearch() {
    Desks desks;
    testing::Seed(desks.db, QStringLiteral("in[1:7:W 2:17:W 3:18:W 4:19:W] out[1:7:W 2:17:W 3:18:W 4:19:W] "
                                           "drv[7:R 17:R 18:R 19:R]"));
    const QString today = desks.state.work_date;
    for (const char* code : {"17", "19"}) {
      QCOMPARE(SendOnLeave(desks.db, QLatin1String(code), today, desks.now), SendOnLeaveResult::kSent);
    }
    LeaveWindow window(desks.ctx, nullptr);
    ShowActive(&window);
    QTableView* grid = Grid(&window);
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QTest::keyClicks(name, QStringLiteral("N1"));
    QStringList codes = Column(grid, QStringLiteral("Code"));
    codes.sort();
    QCOMPARE(codes, (QStringList{"17", "19"}));
    GoTo(grid, Column(grid, QStringLiteral("Code")).indexOf(QStringLiteral("19")));
    QCOMPARE(Current(grid, QStringLiteral("Code")), QStringLiteral("19"));

    // Leaves recorded at the other desk show under the search typed; the leave stays current.
    QCOMPARE(SendOnLeave(desks.there, QStringLiteral("18"), today, desks.now), SendOnLeaveResult::kSent);
    QCOMPARE(SendOnLeave(desks.there, QStringLiteral("7"), today, desks.now), SendOnLeaveResult::kSent);
    QTRY_VERIFY(Column(grid, QStringLiteral("Code")).contains(QStringLiteral("18")));
    QVERIFY(!Column(grid, QStringLiteral("Code")).contains(QStringLiteral("7")));
    QCOMPARE(name->text(), QStringLiteral("N1"));
    QCOMPARE(Current(grid, QStringLiteral("Code")), QStringLiteral("19"));

    // While a window of its own is over it, the list waits; in front again, it follows.
    auto return_date = [&](const QString& code) {
      const int row = Column(grid, QStringLiteral("Code")).indexOf(code);
      return static_cast<QSqlQueryModel*>(grid->model())->record(row).value(QStringLiteral("DI")).toString();
    };
    QDialog child(&window);
    child.setModal(true);
    ShowActive(&child);
    const QString start_date = desks.there.Scalar(QStringLiteral("select \"DO\" from Morakhasi where Code=17")).toString();
    const QString start_time = desks.there.Scalar(QStringLiteral("select \"TO\" from Morakhasi where Code=17")).toString();
    QCOMPARE(ReturnFromLeave(desks.there, {QStringLiteral("17"), start_date, start_time}, today, desks.now).outcome,
             ReturnOutcome::kKept);
    QTest::qWait(1000);
    QCOMPARE(return_date(QStringLiteral("17")), QString());
    child.hide();
    ShowActive(&window);
    QTRY_COMPARE(return_date(QStringLiteral("17")), today);
    QCOMPARE(Current(grid, QStringLiteral("Code")), QStringLiteral("19"));
    QCOMPARE(name->text(), QStringLiteral("N1"));
  }

  void aCallTakenAtTheOtherDeskIsMarkedAndNotOpenedTwice_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("quick registration (Enter)") << int(Qt::Key_Return);
    QTest::newRow("registration with details (Ins)") << int(Qt::Key_Insert);
  }
  void aCallTakenAtTheOtherDeskIsMarkedAndNotOpenedTwice() {
    QFETCH(int, key);
    Desks desks;
    ApplyPermissions(desks.state, QStringLiteral("111111111111"));
    desks.windows.Register(QStringLiteral("TForm15"), [](QWidget*) {});
    desks.windows.Register(QStringLiteral("TForm54"), [](QWidget*) {});
    const QString today = desks.state.work_date;
    for (int r : {1, 2}) {
      desks.db.Run(QStringLiteral("insert into Log (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
                                  "values (:P1, 1, '5', :P2, '10:00', '0912', 'Sara', 'Nik', 'Street')"),
                   {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), today}});
    }
    FakeServices services;
    CallListWindow list(desks.ctx, &services);
    ShowActive(&list);
    QTableView* grid = Grid(&list);
    auto* model = static_cast<CallListModel*>(grid->model());
    QCOMPARE(model->rowCount(), 2);

    // Call 2 registered at the other desk, its list not yet read again here: this desk is told
    // the call is gone, and the list drops it.
    desks.there.Run(QStringLiteral("Delete From Log where R=2"));  // no commit notice
    GoTo(grid, 0);
    QCOMPARE(list.SelectedCall()->r, 2);
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(desks.prompter.messages, QStringList{w::kCallNoLongerListed});
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(services.opened.empty());
    desks.prompter.messages.clear();

    // The other desk opens call 1 and a new call comes in there.
    QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kClaimed);
    QTRY_VERIFY(model->At(0).taken_elsewhere);
    QCOMPARE(model->index(0, 4).data(Qt::ToolTipRole).toString(), w::kCallTakenElsewhere);
    QVERIFY(model->index(0, 4).data(Qt::BackgroundRole).isValid());
    desks.Commit(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (3, 1, :P1, 'Omid')"),
                 {{QStringLiteral(":P1"), today}});
    QTRY_COMPARE(model->rowCount(), 2);
    QVERIFY(!model->At(0).taken_elsewhere);
    QVERIFY(!model->index(0, 4).data(Qt::BackgroundRole).isValid());
    QVERIFY(model->At(1).taken_elsewhere);
    QCOMPARE(list.SelectedCall()->r, 1);  // still the operator's call

    // This desk cannot open it: it is told why, and no registration window opens.
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(desks.prompter.messages, QStringList{w::kCallTakenElsewhere});
    QVERIFY(services.opened.empty());

    // Given back at the other desk: the mark goes, and this desk opens it, holding it against
    // the other desk until its registration window closes.
    ReleaseCall(desks.there, today, 1, 1);
    QTRY_VERIFY(!model->At(1).taken_elsewhere);
    ClaimResult there_while_open = ClaimResult::kClaimed;
    services.while_open = [&] { there_while_open = ClaimCall(desks.there, today, 1, 1); };
    QCOMPARE(list.SelectedCall()->r, 1);
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(services.opened, std::vector<int>{1});
    QCOMPARE(there_while_open, ClaimResult::kTakenElsewhere);
    QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kClaimed);
    ReleaseCall(desks.there, today, 1, 1);
  }

  // Del on a call another desk is registering: the same message as opening it, and it stays; the
  // other calls are deleted as before. A greyed call keeps its grey look while selected.
  void aCallTakenAtTheOtherDeskIsNotDeletedAndStaysGreyWhenSelected() {
    Desks desks;
    desks.state.current_user_type = 1;  // deleting is for administrators
    const QString today = desks.state.work_date;
    for (int r : {1, 2}) {
      desks.db.Run(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (:P1, 1, :P2, 'Sara')"),
                   {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), today}});
    }
    CallListWindow list(desks.ctx, nullptr);
    ShowActive(&list);
    QTableView* grid = Grid(&list);
    auto* model = static_cast<CallListModel*>(grid->model());
    QCOMPARE(ClaimCall(desks.there, today, 1, 1), ClaimResult::kClaimed);
    QTRY_VERIFY(model->At(1).taken_elsewhere);
    GoTo(grid, 1);

    // Painted selected: grey, not the list's blue selection.
    auto cell_colour = [&](int row) {
      const QRect cell = grid->visualRect(model->index(row, 4));
      const QImage shot = grid->viewport()->grab().toImage();
      return shot.pixelColor(cell.left() + 2, cell.center().y());
    };
    const QColor taken_selected = cell_colour(1);
    QCOMPARE(taken_selected.red(), taken_selected.blue());
    QCOMPARE(taken_selected, QColor(0x70, 0x70, 0x70));
    GoTo(grid, 0);
    QCOMPARE(cell_colour(0), grid->palette().color(QPalette::Active, QPalette::Highlight));
    GoTo(grid, 1);

    desks.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(desks.prompter.messages, QStringList{w::kCallTakenElsewhere});
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(desks.there.Scalar(QStringLiteral("select count(*) from Log")).toInt(), 2);
    desks.prompter.messages.clear();
    // Ctrl+Del keeps it and says how many were kept.
    desks.prompter.answers = {true, true};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(desks.there.Scalar(QStringLiteral("select R from Log")).toInt(), 1);
    QTRY_COMPARE(model->rowCount(), 1);
    QCOMPARE(desks.prompter.messages.size(), 1);
    QCOMPARE(desks.prompter.messages.front(), w::kCallsKeptTakenElsewhere.arg(1));
    ReleaseCall(desks.there, today, 1, 1);
  }

  // A desk killed while it holds a call: its session ends with it, the call is free at once for
  // the others and its grey mark goes from their lists within a few seconds.
  void aKilledDesksCallIsFreedAndItsMarkGoes() {
    Desks desks;
    const QString today = desks.state.work_date;
    desks.db.Run(QStringLiteral("insert into Log (R, Line, DateT, NameT) values (1, 2, :P1, 'Sara')"),
                 {{QStringLiteral(":P1"), today}});
    CallListWindow list(desks.ctx, nullptr);
    ShowActive(&list);
    auto* model = static_cast<CallListModel*>(Grid(&list)->model());
    QProcess desk;
    desk.start(QStringLiteral(DESK_WORKER), {desks.db.FilePath(), QStringLiteral("hold"), QStringLiteral("1"),
                                             QStringLiteral("2"), today});
    QVERIFY(desk.waitForStarted(30000));
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += desk.readAllStandardOutput()).contains("held"),
                              qPrintable(QString::fromUtf8(out + desk.readAllStandardError())), 30000);
    QTRY_VERIFY(model->At(0).taken_elsewhere);
    QCOMPARE(ClaimCall(desks.there, today, 1, 2), ClaimResult::kTakenElsewhere);
    desk.kill();
    QVERIFY(desk.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!model->At(0).taken_elsewhere, 5000);
    QCOMPARE(ClaimCall(desks.there, today, 1, 2), ClaimResult::kClaimed);
    ReleaseCall(desks.there, today, 1, 2);
  }

  // The list of drivers on service follows services sent and ended at the other desk, keeping the
  // name typed and the current driver.
  void endOfServiceListFollowsTheOtherDesk() {
    Desks desks;
    for (const char* code : {"7", "17", "27"}) testing::AddDriver(desks.db, QLatin1String(code), queue_words::kDriverOnService);
    DriversOnServiceWindow window(desks.ctx, {});
    ShowActive(&window);
    QTableView* grid = Grid(&window);
    auto codes = [&] {
      QStringList out;
      for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 3).data().toString();
      return out;
    };
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QTest::keyClicks(name, QStringLiteral("N"));
    GoTo(grid, 1);
    QCOMPARE(codes(), (QStringList{"17", "27", "7"}));
    desks.Commit(QStringLiteral("Update R_AS Set Vazeat='x' where Code='7'"));
    {
      Transaction t(desks.there);
      testing::AddDriver(desks.there, QStringLiteral("12"), queue_words::kDriverOnService);
      t.Commit();
    }
    QTRY_COMPARE(codes(), (QStringList{"12", "17", "27"}));
    QCOMPARE(name->text(), QStringLiteral("N"));
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 3).data().toString(), QStringLiteral("27"));
  }

  // A desk without a caller-ID source of its own hears of the calls the other desks log: the call
  // list opens, or a notice shows without taking the keyboard.
  void aDeskWithoutASourceHearsTheOtherDesksCalls_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("the list opens") << "list";
    QTest::newRow("a notice") << "notice";
    QTest::newRow("off") << "off";
  }
  void aDeskWithoutASourceHearsTheOtherDesksCalls() {
    QFETCH(QString, mode);
    Desks desks;
    int opened = 0;
    desks.windows.Register(QStringLiteral("TForm51"), [&opened](QWidget*) { ++opened; });
    CallIntake intake(desks.ctx);
    intake.SetDevice(std::make_unique<NoCallerIdDevice>());
    intake.SetOtherDesksCalls(mode);
    QVERIFY(intake.HearsOtherDesksCalls());
    QWidget main_window;
    QLineEdit typing(&main_window);
    ShowActive(&main_window);
    typing.setFocus();
    intake.Poll(&main_window);
    // Other commits are no call.
    desks.Commit(QStringLiteral("Update R_AS Set Vazeat='x' where Code='7'"));
    QTest::qWait(500);
    QCOMPARE(opened, 0);
    SilentRinger ringer;
    const QDateTime at = desks.now;
    LogIncomingCall(desks.there, desks.state, [at] { return at; }, ringer, 1, QStringLiteral("09121234567"));
    if (mode == QLatin1String("list")) {
      QTRY_COMPARE(opened, 1);
    } else if (mode == QLatin1String("notice")) {
      QTRY_VERIFY(intake.Notice() && intake.Notice()->isVisible());
      QVERIFY(intake.Notice()->text().contains(QStringLiteral("09121234567")));
      QCOMPARE(QApplication::activeWindow(), &main_window);
      QCOMPARE(QApplication::focusWidget(), &typing);
      QCOMPARE(opened, 0);
    } else {
      QTest::qWait(800);
      QCOMPARE(opened, 0);
      QVERIFY(!intake.Notice());
    }
  }
};

QTEST_MAIN(LiveDesksTest)
#include "tst_live_desks_ui.moc"
