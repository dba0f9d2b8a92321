// The daily service list offscreen: new service and correction hand the right values to the
// registration window, deletion asks and releases, a non-administrator cannot delete; the
// commissions window's two lists.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "accounts/commissions_window.h"
#include "accounts/driver_balance_words.h"
#include "services/daily_services_window.h"
#include "services/ending_fixture.h"
#include "services/ending_windows.h"
#include "services/ending_words.h"
#include "support/test_support.h"

using namespace cabdesk;
using namespace cabdesk::testing;

namespace ew = cabdesk::words::ending;

// Each test function gets a new TestApp; init also clears the recorded calls and requests, so
// nothing carries over between cases.
class DailyServicesWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestApp> app_;
  RecordingLinks rec_;
  std::vector<EndRegistrationRequest> requests_;

  // Queue calls go to rec_, and opening the registration window only stores the request, so tests
  // inspect what would have been handed over.
  EndLinks Links() {
    EndLinks links = rec_.Links();
    links.open_registration = [this](QWidget*, const EndRegistrationRequest& r) { requests_.push_back(r); };
    return links;
  }
  // Key clicks reach the widgets only once the window is active, so the test waits for that before
  // going on.
  static void ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
  }
  static QTableView* Grid(QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
  // Selecting the row and setting the current index before the key makes the window act on that
  // row.
  static void Key(QWidget* w, int row, Qt::Key key) {
    QTableView* grid = Grid(w);
    grid->setFocus();
    grid->selectRow(row);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QTest::keyClick(grid, key);
  }

  // Services 1 (open, driver 7), 2 (ended), 4 (open, settled with the driver); one of yesterday.
  void Seed() {
    // Only driver 7 has an R_AS row and queue rows; services 2 and 4 belong to drivers 8 and 9,
    // which have none.
    AddDriver(app_->db, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("K"), ew::kOnServiceWord, 11);
    AddQueueRows(app_->db, QStringLiteral("7"));
    ServiceSeed open;
    open.rr = 11;
    open.r = 1;
    AddService(app_->db, open);
    ServiceSeed ended;
    ended.rr = 12;
    ended.r = 2;
    ended.time_i = QStringLiteral("11:00 صبح");
    ended.driver = QStringLiteral("8");
    AddService(app_->db, ended);
    ServiceSeed settled;
    settled.rr = 14;
    settled.r = 4;
    settled.tas = 1;
    settled.driver = QStringLiteral("9");
    AddService(app_->db, settled);
    ServiceSeed yesterday;
    yesterday.rr = 5;
    yesterday.r = 9;
    yesterday.tarekh = QStringLiteral("1405/09/21");
    AddService(app_->db, yesterday);
  }

 private Q_SLOTS:
  void init() {
    app_ = std::make_unique<TestApp>();
    // A fresh RecordingLinks drops earlier calls and resets fail_requeue to false.
    rec_ = RecordingLinks();
    requests_.clear();
  }
  void cleanup() { app_.reset(); }

  void NewServiceOnAnEmptyDayIsNumberOne() {
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    QCOMPARE(Grid(&w)->model()->rowCount(), 0);
    QTest::keyClick(Grid(&w), Qt::Key_Insert);
    QCOMPARE(requests_.size(), size_t(1));
    QCOMPARE(requests_[0].mode, EndRegistrationMode::kNewService);
    // With no service on the day, the Insert key asks for number 1.
    QCOMPARE(requests_[0].next_service_number, 1);
  }

  void NewServiceAfterAGapTakesTheHighestPlusOne() {
    Seed();
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    QCOMPARE(Grid(&w)->model()->rowCount(), 3);  // yesterday's is not listed
    QTest::keyClick(Grid(&w), Qt::Key_Insert);
    // The highest of the day is 4, so the request gets 5; the gap at 3 is not reused.
    QCOMPARE(requests_.at(0).next_service_number, 5);
  }

  void CorrectionHandsOverTheRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<qint64>("rr");
    QTest::addColumn<bool>("open");
    // The grid lists services 1, 2 and 4, so row 0 is service 1 (RR 11, open) and row 2 is service
    // 4 (RR 14, settled, so not open).
    QTest::newRow("open service") << 0 << 1 << qint64(11) << true;
    QTest::newRow("settled service") << 2 << 4 << qint64(14) << false;
  }
  void CorrectionHandsOverTheRow() {
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(qint64, rr);
    QFETCH(bool, open);
    Seed();
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    Key(&w, row, Qt::Key_Return);  // answered No
    QCOMPARE(app_->prompter.questions, QStringList{ew::kAskEditService});
    // After a No, the question was asked once and nothing was handed over.
    QVERIFY(requests_.empty());
    app_->prompter.answers = {true};
    Key(&w, row, Qt::Key_Return);
    QCOMPARE(requests_.size(), size_t(1));
    QCOMPARE(requests_[0].mode, EndRegistrationMode::kEditService);
    QCOMPARE(requests_[0].next_service_number, number);
    QCOMPARE(requests_[0].service_row_number, rr);
    QCOMPARE(requests_[0].edited_service_open, open);
    QCOMPARE(requests_[0].daily_list_position, row);
    // The window stays on the row that was handed over.
    QCOMPARE(w.CurrentRow(), row);
  }

  // An ended row shows kMsgCannotDelete with no question; a settled row is refused with neither
  // message nor question. Only a confirmed open row leaves 2 rows.
  void Deletion_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("rows_after");
    QTest::newRow("open, confirmed") << 0 << true << QStringList{} << 1 << 2;
    QTest::newRow("open, declined") << 0 << false << QStringList{} << 1 << 3;
    QTest::newRow("ended") << 1 << true << QStringList{ew::kMsgCannotDelete} << 0 << 3;
    QTest::newRow("settled with the driver") << 2 << true << QStringList{} << 0 << 3;
  }
  void Deletion() {
    QFETCH(int, row);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, questions);
    QFETCH(int, rows_after);
    Seed();
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    app_->prompter.answers = {answer};
    Key(&w, row, Qt::Key_Delete);
    QCOMPARE(app_->prompter.messages, messages);
    QCOMPARE(app_->prompter.questions.size(), questions);
    // The documented question, then the service on the selected row: its customer and number.
    if (questions == 1) QCOMPARE(app_->prompter.questions[0], ew::kAskDeleteService + QStringLiteral("\nAli Rezaei (1)"));
    QCOMPARE(Grid(&w)->model()->rowCount(), rows_after);
    // Only the confirmed case leaves 2 rows, so the row count serves as the flag.
    const bool deleted = rows_after == 2;
    QCOMPARE(app_->db.Scalar(QStringLiteral("SELECT Vazeat FROM R_AS WHERE Code='7'")).toString(),
             deleted ? ew::kReadyWord : ew::kOnServiceWord);
    QCOMPARE(rec_.calls, deleted ? QStringList{QStringLiteral("mark 7 ورود")} : QStringList{});
  }

  void OrdinaryUserCannotDelete() {
    Seed();
    app_->state.is_administrator = false;
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    // For a non-administrator the delete button is disabled, and the Delete key does nothing, not
    // even ask.
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->isEnabled());
    app_->prompter.answers = {true};
    Key(&w, 0, Qt::Key_Delete);
    QVERIFY(app_->prompter.questions.isEmpty());
    QCOMPARE(Grid(&w)->model()->rowCount(), 3);
  }

  void DriverSearchFromF2() {
    Seed();
    // Renaming service 2's driver makes it the only one of the day whose driver starts with "Mah";
    // the others keep Hasan.
    app_->db.Run(QStringLiteral("UPDATE KarRozA SET NF_R='Mahmoud' WHERE RR=12"));
    DailyServicesWindow w(app_->ctx, Links());
    ShowActive(&w);
    auto* customer = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* driver = w.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    QTest::keyClicks(customer, QStringLiteral("zz"));
    QCOMPARE(Grid(&w)->model()->rowCount(), 0);
    // F2 in the customer field clears it and moves to the driver field, so the two searches never
    // apply together.
    QTest::keyClick(customer, Qt::Key_F2);
    QVERIFY(customer->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), driver);
    QTest::keyClicks(driver, QStringLiteral("Mah"));
    QCOMPARE(Grid(&w)->model()->rowCount(), 1);
    QCOMPARE(Grid(&w)->model()->index(0, 0).data().toInt(), 2);
    // Return in the driver field sends the focus to the grid.
    QTest::keyClick(driver, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Grid(&w));
  }

  void WindowsRegisteredByName() {
    RegisterEndingWindows(app_->ctx);
    for (const char* name : {"TForm18", "TForm16", "TForm14"}) QVERIFY2(app_->windows.Has(QString::fromLatin1(name)), name);
    // After an end of service the commissions-due path opens "TForm14".
    int opened = 0;
    // The test expects this second Register to replace the window under "TForm14", so the counter
    // shows that the path opened it.
    app_->windows.Register(QStringLiteral("TForm14"), [&](QWidget*) { ++opened; });
    EndingLinks(app_->ctx).open_commissions_due(nullptr);
    QCOMPARE(opened, 1);
  }

  void CommissionsWindowLists() {
    // The second threshold, 50000, is the one the commissions list is checked against here.
    SetSettings(app_->db, QStringLiteral("150000"), QStringLiteral("50000"));
    AddDriver(app_->db, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("K"), ew::kReadyWord);
    AddDriver(app_->db, QStringLiteral("8"), QStringLiteral("Reza"), QStringLiteral("A"), ew::kReadyWord);
    app_->db.Run(QStringLiteral("UPDATE R_AS SET Komo=50000, Malek=:P1 WHERE Code='7'"), {{QStringLiteral(":P1"), words::kMalekDriverOwes}});
    // Driver 7 owes exactly 50000 and is listed as due; driver 8 owes 49999 and is not, so the
    // threshold itself counts as due.
    app_->db.Run(QStringLiteral("UPDATE R_AS SET Komo=49999, Malek=:P1 WHERE Code='8'"), {{QStringLiteral(":P1"), words::kMalekDriverOwes}});
    CommissionsWindow w(app_->ctx);
    ShowActive(&w);
    auto* group = w.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    QCOMPARE(group->title(), ew::kDueGroup);
    QCOMPARE(Grid(&w)->model()->rowCount(), 1);
    QCOMPARE(Grid(&w)->model()->index(0, 0).data().toString(), QStringLiteral("7"));
    QCOMPARE(Grid(&w)->model()->headerData(4, Qt::Horizontal).toString(), ew::kColCommissionState);
    // F2 shows every driver (2 rows), F1 goes back to the due list (1 row), and Escape closes the
    // window.
    QTest::keyClick(Grid(&w), Qt::Key_F2);
    QCOMPARE(group->title(), ew::kAllGroup);
    QCOMPARE(Grid(&w)->model()->rowCount(), 2);
    QTest::keyClick(Grid(&w), Qt::Key_F1);
    QCOMPARE(Grid(&w)->model()->rowCount(), 1);
    QTest::keyClick(Grid(&w), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(DailyServicesWindowTest)
#include "tst_daily_services_window.moc"
