// Saving a new service and correcting one: the service row, the driver record and the queue rows
// after each save, and what a refused or failed save leaves behind.
#include <QSqlQuery>
#include <QtTest>
#include <functional>

#include "services/registration_fixture.h"
#include "services/service_printout.h"
#include "services/service_registration.h"

using namespace cabdesk;
using cabdesk::testing::RegistrationDb;

// These metatype declarations let QueueKind, SlipOutput and the input-editing functions travel
// through QTest data columns and come back out through QFETCH.
Q_DECLARE_METATYPE(cabdesk::QueueKind)
Q_DECLARE_METATYPE(cabdesk::SlipOutput)
Q_DECLARE_METATYPE(std::function<void(cabdesk::ServiceInput&)>)

namespace {
using Edit = std::function<void(ServiceInput&)>;
// kOut and kIn are the queue-row words compared below. After a save, the dispatched driver's rows
// read kOut. A driver left waiting reads kIn.
const QString kOut = reg_words::kQueueOut;
const QString kIn = reg_words::kQueueIn;
// Pair builds the expected QueueState text when both queue rows carry the same word. For example,
// Pair(kIn) is kIn, then a slash, then kIn again.
QString Pair(const QString& a) { return a + QLatin1Char('/') + a; }
}  // namespace

// Each slot builds its own RegistrationDb, so no table state carries from one test to the next.
// Every save goes through RegisterService or CorrectService with the fixture's links and its fixed
// clock t.now.
class ServiceRegistrationTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // One save, then a check of every stored column of the single row, the chosen driver's record
  // and both drivers' queue rows.
  void NewServiceDispatchesTheDriver() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    ServiceInput in = t.Input();
    in.name = QStringLiteral("O'Neil");  // typed text is bound: a quote is an ordinary character
    // The first save into an empty table gets row number 1. The same number later shows up as the
    // driver's Temp.
    const SaveResult r = RegisterService(t.db, in, t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kSaved);
    QCOMPARE(r.row_number, 1);

    QSqlQuery q = t.db.Run(QStringLiteral("Select RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, TarekhI, DTO, TMO, "
                                          "Code_M, Tel, Address, Target, Price, Komo, Code_R, Pardakht, Tas, SM From KarRozA"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), t.work_date);
    // TK and the three parts Sal, Mah and Roz must describe the same day. Sal*10000 + Mah*100 +
    // Roz has to rebuild TK exactly.
    QCOMPARE(q.value(3).toLongLong(), 14050922LL);
    QCOMPARE(q.value(4).toInt() * 10000 + q.value(5).toInt() * 100 + q.value(6).toInt(), 14050922);
    // Timeo keeps the typed departure time, a space and the half-day word. TMO below reads 14:05.
    // CorrectingThePriceLeavesTheDriverAlone shows that TMO follows the clock handed to the save.
    QCOMPARE(q.value(7).toString(), QStringLiteral("02:05 ") + reg_words::kAfternoon);
    // TimeI and TarekhI are "0" while the service is on the road. Later tests write a return time
    // into TimeI to mark a service as ended.
    QCOMPARE(q.value(8).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("2026/12/13"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("14:05"));
    // Code_M is the customer code carried by the fixture input. Code_R, further down, is the code
    // of the dispatched driver.
    QCOMPARE(q.value(12).toInt(), 12);
    QCOMPARE(q.value(13).toString(), QStringLiteral("0211234567"));
    QCOMPARE(q.value(14).toString(), QStringLiteral("line one\nline two"));
    QCOMPARE(q.value(15).toString(), QStringLiteral("Airport"));
    QCOMPARE(q.value(16).toLongLong(), 1500LL);
    QCOMPARE(q.value(17).toLongLong(), 150LL);
    QCOMPARE(q.value(18).toString(), QStringLiteral("7"));
    // A new service starts unsettled with Tas 0. CorrectionRefusals shows that Tas 1 makes a
    // correction come back as kSettledWithDriver.
    QCOMPARE(q.value(19).toString(), reg_words::kSettledNot);
    QCOMPARE(q.value(20).toInt(), 0);
    QCOMPARE(q.value(21).toInt(), 1);
    // Exactly one row: a single save must not write a second one.
    QVERIFY(!q.next());
    q.finish();

    QSqlQuery d = t.db.Run(QStringLiteral("Select Temp, T1, T2, Vazeat From R_AS where Code='7'"));
    QVERIFY(d.next());
    // Temp holds the RR of the row just saved. T1 is the departure time without the half-day word.
    // T2 joins the name and the family with a space.
    QCOMPARE(d.value(0).toInt(), 1);
    QCOMPARE(d.value(1).toString(), QStringLiteral("02:05"));
    QCOMPARE(d.value(2).toString(), QStringLiteral("O'Neil Amini"));
    QCOMPARE(d.value(3).toString(), reg_words::kDriverOnService);
    d.finish();
    QCOMPARE(t.QueueState(QStringLiteral("7")), Pair(kOut));
    // The other driver is untouched.
    QCOMPARE(t.QueueState(QStringLiteral("8")), Pair(kIn));
    QCOMPARE(t.DriverState(QStringLiteral("8")), reg_words::kDriverReady);
  }

  // The row number stays unique after a deletion, and the driver's Temp names the new row.
  void RowNumberIsUniqueAfterADeletion() {
    // Three drivers, one per save, so each of the three saves finds a driver still waiting.
    RegistrationDb t;
    for (const char* code : {"7", "8", "9"}) t.AddDriver(QString::fromLatin1(code), QStringLiteral("D"));
    QCOMPARE(RegisterService(t.db, t.Input(QStringLiteral("7")), t.links, t.now).row_number, 1);
    QCOMPARE(RegisterService(t.db, t.Input(QStringLiteral("8")), t.links, t.now).row_number, 2);
    // After RR 1 is deleted, one row remains and it holds RR 2. A number taken as the row count
    // plus one would be 2 and collide with it. The expected 3 is one past the highest RR in use.
    t.db.Run(QStringLiteral("delete from KarRozA where RR=1"));
    const SaveResult r = RegisterService(t.db, t.Input(QStringLiteral("9")), t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kSaved);
    QCOMPARE(r.row_number, 3);
    QCOMPARE(t.Value(QStringLiteral("Select count(*) From KarRozA where RR=3")).toInt(), 1);
    // Driver 9's Temp must name the new row 3, not a number counted before the deletion.
    QCOMPARE(t.Value(QStringLiteral("Select Temp From R_AS where Code='9'")).toInt(), 3);
  }

  // The first save takes driver 7 out of the queue. The same input saved again therefore finds him
  // no longer waiting, is refused, and leaves one row.
  void SavingTwiceRegistersOneService() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now).status, SaveStatus::kSaved);
    const SaveResult again = RegisterService(t.db, t.Input(), t.links, t.now);
    QCOMPARE(again.status, SaveStatus::kDriverNotWaiting);
    QCOMPARE(again.message, reg_words::kMsgDriverNotWaiting);
    QCOMPARE(t.ServiceCount(), 1);
  }

  // A driver chosen from a list that is no longer true is refused and nothing is written.
  void StaleDriverIsRefused_data() {
    // setup holds one or more SQL statements separated by semicolons. They run one by one before
    // the save, to make the driver chosen in the input stale.
    QTest::addColumn<QString>("setup");
    // Both %1 markers take the same arg, so both queue tables receive the out word.
    QTest::newRow("out on a service") << QStringLiteral("Update InputC Set Vazeat='%1'; Update OutPutC Set Vazeat='%1'").arg(kOut);
    QTest::newRow("on leave") << QString::fromUtf8("Update InputC Set Vazeat='مرخصي'; Update OutPutC Set Vazeat='مرخصي'");
    QTest::newRow("turn removed") << QStringLiteral("delete from InputC; delete from OutPutC");
    // Here the queue rows stay waiting and only the driver record says he is on a service. That
    // alone must be enough to refuse the save.
    QTest::newRow("driver record on a service")
        << QStringLiteral("Update R_AS Set Vazeat='%1'").arg(reg_words::kDriverOnService);
  }
  void StaleDriverIsRefused() {
    QFETCH(QString, setup);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    // Each piece is trimmed of the space after its semicolon before it runs.
    for (const QString& sql : setup.split(QLatin1Char(';'))) t.db.Run(sql.trimmed());
    // The states are read after the setup, so the checks below prove the refused save changed
    // nothing, whatever the setup had written.
    const QString queues_before = t.QueueState(QStringLiteral("7"));
    const QString driver_before = t.DriverState(QStringLiteral("7"));
    const SaveResult r = RegisterService(t.db, t.Input(), t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kDriverNotWaiting);
    QCOMPARE(t.ServiceCount(), 0);
    QCOMPARE(t.QueueState(QStringLiteral("7")), queues_before);
    QCOMPARE(t.DriverState(QStringLiteral("7")), driver_before);
  }

  // A step that fails after others have written takes them all back.
  void FailingStepRollsEverythingBack_data() {
    QTest::addColumn<int>("failing");  // 0 queue rows, 1 removing the call
    QTest::newRow("queue rows") << 0;
    QTest::newRow("call removal") << 1;
  }
  // Row 0 lets the real marking write the queue rows and then throws, so the rollback has queue
  // writes to undo. Row 1 throws from removing the handled call, a step that is reached only
  // because a call is passed.
  void FailingStepRollsEverythingBack() {
    QFETCH(int, failing);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    // The fixture's marking function is copied before it is replaced, so the wrapper can still
    // call the real one first.
    const auto mark = t.links.mark_queue_rows;
    if (failing == 0) {
      t.links.mark_queue_rows = [mark](Database& d, const QString& c, const QString& w) {
        mark(d, c, w);
        throw DbError(QStringLiteral("disk full"));
      };
    } else {
      t.links.remove_handled_call = [](Database&, const HandledCall&) { throw DbError(QStringLiteral("disk full")); };
    }
    // A call is passed in both rows so that, in row 1, remove_handled_call is reached.
    HandledCall call;
    call.call_number = 4;
    const SaveResult r = RegisterService(t.db, t.Input(), t.links, t.now, call);
    QCOMPARE(r.status, SaveStatus::kFailed);
    QCOMPARE(r.message, reg_words::kMsgSaveFailed);
    // The status and message are fixed words. The thrown text survives only in r.error.
    QVERIFY(r.error.contains(QStringLiteral("disk full")));
    QCOMPARE(t.ServiceCount(), 0);
    QCOMPARE(t.QueueState(QStringLiteral("7")), Pair(kIn));
    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
    // Temp is back to 0 and TransactionDepth is 0. Together they show the whole save was undone
    // and its transaction closed, not left open for the next caller.
    QCOMPARE(t.Value(QStringLiteral("Select Temp From R_AS where Code='7'")).toInt(), 0);
    QCOMPARE(t.db.TransactionDepth(), 0);
  }

  void ServiceFromCallRemovesTheCall() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    HandledCall call;
    call.call_number = 4;
    call.line = 2;
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now, call).status, SaveStatus::kSaved);
    QCOMPARE(t.removed_calls, QStringList{QStringLiteral("4/2")});
  }

  // Each missing or unreadable box refuses the save with the one message.
  void IncompleteInputIsRefused_data() {
    // Each row is a function that spoils exactly one box of an input that is otherwise complete.
    QTest::addColumn<Edit>("edit");
    QTest::newRow("family empty") << Edit([](ServiceInput& i) { i.family.clear(); });
    QTest::newRow("total empty") << Edit([](ServiceInput& i) { i.total.clear(); });
    QTest::newRow("total letters") << Edit([](ServiceInput& i) { i.total = QStringLiteral("12a"); });
    // A 19-digit total is refused as unreadable, the same as letters.
    QTest::newRow("total overlong") << Edit([](ServiceInput& i) { i.total = QStringLiteral("1234567890123456789"); });
    QTest::newRow("half-day word") << Edit([](ServiceInput& i) { i.half_day = QStringLiteral("x"); });
    // The parts " 2:5 " hold single digits and padding spaces. The form accepted elsewhere is two
    // digits on each side, as in "02:05".
    QTest::newRow("time short") << Edit([](ServiceInput& i) { i.departure_time = QStringLiteral(" 2:5 "); });
    QTest::newRow("destination empty") << Edit([](ServiceInput& i) { i.destination.clear(); });
    QTest::newRow("price letters") << Edit([](ServiceInput& i) { i.destination_price = QStringLiteral("abc"); });
    QTest::newRow("percent empty") << Edit([](ServiceInput& i) { i.commission_percent.clear(); });
    QTest::newRow("commission letters") << Edit([](ServiceInput& i) { i.commission_amount = QStringLiteral("1.x"); });
    QTest::newRow("driver empty") << Edit([](ServiceInput& i) { i.driver_name.clear(); });
    // A waiting-hours box or a return-amount box holding only spaces counts as missing, not as
    // zero.
    QTest::newRow("waiting hours blank") << Edit([](ServiceInput& i) { i.waiting_hours = QStringLiteral("  "); });
    QTest::newRow("return amount blank") << Edit([](ServiceInput& i) { i.return_amount = QStringLiteral(" "); });
    QTest::newRow("settlement word") << Edit([](ServiceInput& i) { i.settlement = QStringLiteral("x"); });
    // The percent must be a whole number. Rows below refuse 7.5, 12a, 1000 and -5, while
    // StorableCommissionIsAccepted takes 0 and 100.
    QTest::newRow("percent with a fraction") << Edit([](ServiceInput& i) { i.commission_percent = QStringLiteral("7.5"); });
    QTest::newRow("percent letters") << Edit([](ServiceInput& i) { i.commission_percent = QStringLiteral("12a"); });
    QTest::newRow("percent above 100") << Edit([](ServiceInput& i) { i.commission_percent = QStringLiteral("1000"); });
    QTest::newRow("percent negative") << Edit([](ServiceInput& i) { i.commission_percent = QStringLiteral("-5"); });
    // 246.999 is refused, while StorableCommissionIsAccepted takes 246.9.
    QTest::newRow("commission three fraction digits")
        << Edit([](ServiceInput& i) { i.commission_amount = QStringLiteral("246.999"); });
    // A 17-digit commission is refused even though it holds only digits, because it is beyond what
    // the driver's balance can store.
    QTest::newRow("commission beyond the balance's range")
        << Edit([](ServiceInput& i) { i.commission_amount = QStringLiteral("99999999999999999"); });
    QTest::newRow("commission negative") << Edit([](ServiceInput& i) { i.commission_amount = QStringLiteral("-150"); });
    // A trailing dot with no fraction digit is refused, as are letters and a minus sign.
    QTest::newRow("commission dot only") << Edit([](ServiceInput& i) { i.commission_amount = QStringLiteral("150."); });
  }

  // The commission boxes the balance can read are accepted, and the balance reads them.
  void StorableCommissionIsAccepted_data() {
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("balance");  // of the driver after a correction (unpaid fare 1500)
    // The fare of 1500 stays unsettled, so the balance is the commission minus 1500. A commission
    // of 0 gives -1500, 1500 gives 0, 246.9 gives -1253.1 (expected as -1253), and Persian 150
    // gives -1350.
    QTest::newRow("zero") << "0" << "0" << qint64(-1500);
    QTest::newRow("hundred") << "100" << "1500" << qint64(0);
    QTest::newRow("fraction") << "15" << "246.9" << qint64(-1253);
    // The Persian digits in both boxes read as 10 and 150.
    QTest::newRow("persian digits") << QString::fromUtf8("۱۰") << QString::fromUtf8("۱۵۰") << qint64(-1350);
  }
  // The save is followed by a correction because the correction path recomputes the driver's
  // stored balance.
  void StorableCommissionIsAccepted() {
    QFETCH(QString, percent);
    QFETCH(QString, amount);
    QFETCH(qint64, balance);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    ServiceInput in = t.Input();
    in.commission_percent = percent;
    in.commission_amount = amount;
    QCOMPARE(RegisterService(t.db, in, t.links, t.now).status, SaveStatus::kSaved);
    // Back from the road: the balance counts a service once it has ended, as the account window does.
    t.db.Run(QStringLiteral("Update KarRozA Set TimeI='11:00' Where R=1"));
    // The correction repeats the saved input unchanged. remembered_time and remembered_driver
    // describe the row as it was saved, so neither the time nor the driver counts as changed.
    CorrectionInput c;
    c.service = in;
    c.row_number = 1;
    c.remembered_time = in.departure_time;
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = true;
    QCOMPARE(CorrectService(t.db, c, t.links, t.now).status, SaveStatus::kSaved);
    const qint64 komo = t.Value(QStringLiteral("Select Komo From R_AS where Code='7'")).toLongLong();
    const QString malek = t.Value(QStringLiteral("Select Malek From R_AS where Code='7'")).toString();
    // Malek decides the sign. When it holds the word given here, Komo is negated before it is
    // compared with the signed expected balance.
    QCOMPARE(malek == QString::fromUtf8("پرداخت به راننده") ? -komo : komo, balance);
  }

  // The day's number R is the next one when the save runs, whatever it was when the window opened.
  void ServiceNumberIsTakenAtTheSave() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    ServiceInput first = t.Input();
    first.service_number = 1;  // both windows opened when the day had no service
    ServiceInput second = t.Input(QStringLiteral("8"), QStringLiteral("Hasan M"));
    second.service_number = 1;
    // Both inputs carry service number 1, yet the second save reports 2. R is therefore taken
    // inside the save, not from the input.
    const SaveResult a = RegisterService(t.db, first, t.links, t.now);
    const SaveResult b = RegisterService(t.db, second, t.links, t.now);
    QCOMPARE(a.service_number, 1);
    QCOMPARE(b.service_number, 2);
    // group_concat over the rows ordered by RR lists each R in save order.
    QCOMPARE(t.Value(QStringLiteral("Select group_concat(R) From (Select R From KarRozA Order By RR) AS k")).toString(),
             QStringLiteral("1,2"));
  }

  // Times typed with Persian digits are stored with ASCII digits, and the same time in the other
  // digit form is no change of time: the ended service is not reopened.
  void TimesAreStoredWithAsciiDigits() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    ServiceInput in = t.Input();
    // The fixture's departure time typed with Persian digits.
    in.departure_time = QString::fromUtf8("۰۲:۰۵");
    QCOMPARE(RegisterService(t.db, in, t.links, t.now).status, SaveStatus::kSaved);
    QCOMPARE(t.Value(QStringLiteral("Select Timeo From KarRozA")).toString(),
             QStringLiteral("02:05 ") + reg_words::kAfternoon);
    QCOMPARE(t.Value(QStringLiteral("Select T1 From R_AS where Code='7'")).toString(), QStringLiteral("02:05"));
    // Ending the service and putting the driver back in the queue copies the state an ended
    // service leaves.
    t.db.Run(QStringLiteral("Update KarRozA Set TimeI='15:00', TarekhI='1405/09/22'"));
    t.db.Run(QStringLiteral("Update R_AS Set Vazeat='%1', Temp=0").arg(reg_words::kDriverReady));
    t.links.mark_queue_rows(t.db, QStringLiteral("7"), kIn);
    CorrectionInput c;
    c.service = t.Input();
    c.service.departure_time = QString::fromUtf8("۰۲:۰۵");
    c.row_number = 1;
    // The remembered time is in ASCII digits and the box is in Persian digits. They compare equal
    // after conversion, so TimeI stays 15:00 and the driver stays ready.
    c.remembered_time = QStringLiteral("02:05");
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = true;
    QCOMPARE(CorrectService(t.db, c, t.links, t.now).status, SaveStatus::kSaved);
    QCOMPARE(t.Value(QStringLiteral("Select TimeI From KarRozA")).toString(), QStringLiteral("15:00"));
    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
  }
  // The fixture input must pass ServiceInputComplete before the edit, so only the row's edit can
  // cause the refusal.
  void IncompleteInputIsRefused() {
    QFETCH(Edit, edit);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    ServiceInput in = t.Input();
    QVERIFY(ServiceInputComplete(in));
    edit(in);
    const SaveResult r = RegisterService(t.db, in, t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kIncomplete);
    QCOMPARE(r.message, reg_words::kMsgIncomplete);
    QCOMPARE(t.ServiceCount(), 0);
    // The driver stays ready, so the refused save wrote nothing to his record.
    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
  }

  // ---- corrections ----

  void CorrectingThePriceLeavesTheDriverAlone() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now).status, SaveStatus::kSaved);
    // The service has ended: the driver is back and waiting.
    t.db.Run(QStringLiteral("Update KarRozA Set TimeI='15:00', TarekhI='1405/09/22'"));
    // Temp 0, the ready word and both queue rows marked in copy what an ended service leaves
    // behind.
    t.db.Run(QStringLiteral("Update R_AS Set Vazeat='%1', Temp=0").arg(reg_words::kDriverReady));
    t.links.mark_queue_rows(t.db, QStringLiteral("7"), kIn);

    CorrectionInput c;
    c.service = t.Input();
    c.service.total = QStringLiteral("2000");
    c.service.commission_amount = QStringLiteral("200");
    c.service.settlement = reg_words::kSettled;
    c.row_number = 1;
    c.remembered_time = QStringLiteral("02:05");
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = true;
    // The correction runs one hour after t.now, so the time stamp it writes can be told apart from
    // the first save's.
    const QDateTime later = t.now.addSecs(3600);
    QCOMPARE(CorrectService(t.db, c, t.links, later).status, SaveStatus::kSaved);

    QSqlQuery q = t.db.Run(QStringLiteral("Select Price, Komo, Pardakht, TimeI, TMO From KarRozA where RR=1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 2000LL);
    QCOMPARE(q.value(1).toLongLong(), 200LL);
    QCOMPARE(q.value(2).toString(), reg_words::kSettled);
    QCOMPARE(q.value(3).toString(), QStringLiteral("15:00"));  // not reopened
    // TMO moves from 14:05 to 15:05. It takes the clock passed to the correction, not the
    // departure time.
    QCOMPARE(q.value(4).toString(), QStringLiteral("15:05"));
    q.finish();
    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
    QCOMPARE(t.QueueState(QStringLiteral("7")), Pair(kIn));
  }

  // Changing the driver in a correction releases the old driver and dispatches the new one, and
  // the row's Temp moves with the service.
  void CorrectionExchangesTheDrivers() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now).status, SaveStatus::kSaved);
    CorrectionInput c;
    c.service = t.Input(QStringLiteral("8"), QStringLiteral("Hasan M"));
    c.row_number = 1;
    c.remembered_time = QStringLiteral("02:05");
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = true;
    QCOMPARE(CorrectService(t.db, c, t.links, t.now).status, SaveStatus::kSaved);

    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
    QCOMPARE(t.QueueState(QStringLiteral("7")), Pair(kIn));
    QCOMPARE(t.DriverState(QStringLiteral("8")), reg_words::kDriverOnService);
    QCOMPARE(t.QueueState(QStringLiteral("8")), Pair(kOut));
    // Driver 8's Temp now names row 1, the corrected service.
    QCOMPARE(t.Value(QStringLiteral("Select Temp From R_AS where Code='8'")).toInt(), 1);
    QCOMPARE(t.Value(QStringLiteral("Select Code_R From KarRozA where RR=1")).toString(), QStringLiteral("8"));
    // The service is the new driver's; still on the road, it counts in neither balance until it
    // ends, as in the account windows (the old driver's stored balance is recomputed all the same).
    QCOMPARE(t.Value(QStringLiteral("Select Komo From R_AS where Code='8'")).toLongLong(), 0LL);
    // Driver 7's Malek is recomputed to the word given here, although he no longer owns the
    // service.
    QCOMPARE(t.Value(QStringLiteral("Select Malek From R_AS where Code='7'")).toString(), QString::fromUtf8("تسويه حساب شده"));
  }

  // A changed time on an ended service whose driver is out on another service now: he is not
  // pulled off that service, and the correction is refused.
  void CorrectionDoesNotReleaseADriverOnAnotherService() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now).status, SaveStatus::kSaved);
    // Setting TimeI marks the service as ended.
    t.db.Run(QStringLiteral("Update KarRozA Set TimeI='15:00'"));
    t.db.Run(QStringLiteral("Update R_AS Set Temp=9"));  // out on service 9 now
    CorrectionInput c;
    c.service = t.Input();
    // 02:15 differs from the remembered 02:05, so this correction counts as a change of time.
    c.service.departure_time = QStringLiteral("02:15");
    c.row_number = 1;
    c.remembered_time = QStringLiteral("02:05");
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = true;
    const SaveResult r = CorrectService(t.db, c, t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kDriverNotWaiting);
    // Temp still reads 9 and the queue rows still read out. The refused correction left the driver
    // on his other service.
    QCOMPARE(t.Value(QStringLiteral("Select Temp From R_AS where Code='7'")).toInt(), 9);
    QCOMPARE(t.QueueState(QStringLiteral("7")), Pair(kOut));
    // left(5) drops the half-day word. The stored time is still the one first saved.
    QCOMPARE(t.Value(QStringLiteral("Select Timeo From KarRozA where RR=1")).toString().left(5), QStringLiteral("02:05"));
  }

  void CorrectionRefusals_data() {
    // status is carried as an int, so the SaveStatus value needs no declared metatype to pass
    // through a data column.
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("tas");
    QTest::addColumn<int>("status");
    // The ordinary-user row keeps Tas at 0, so only the missing right refuses that correction.
    QTest::newRow("ordinary user") << false << 0 << int(SaveStatus::kNotAdministrator);
    QTest::newRow("settled with the driver") << true << 1 << int(SaveStatus::kSettledWithDriver);
  }
  void CorrectionRefusals() {
    QFETCH(bool, administrator);
    QFETCH(int, tas);
    QFETCH(int, status);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QCOMPARE(RegisterService(t.db, t.Input(), t.links, t.now).status, SaveStatus::kSaved);
    // Tas is bound through :P1 into every service row, and the table holds just one.
    t.db.Run(QStringLiteral("Update KarRozA Set Tas=:P1"), {{QStringLiteral(":P1"), tas}});
    CorrectionInput c;
    c.service = t.Input();
    c.service.total = QStringLiteral("9999");
    c.row_number = 1;
    c.remembered_time = QStringLiteral("02:05");
    c.remembered_driver = QStringLiteral("7");
    c.is_administrator = administrator;
    const SaveResult r = CorrectService(t.db, c, t.links, t.now);
    QCOMPARE(int(r.status), status);
    // Each refusal carries a message. A Price still at 1500 shows the 9999 total was not written.
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(t.Value(QStringLiteral("Select Price From KarRozA")).toLongLong(), 1500LL);
  }

  // ---- queue kind and slip ----

  void QueueKindByThreshold_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QueueKind>("kind");
    // With layout 0, a price of 1000 or more picks the out-of-city queue and 999 picks the in-city
    // one. Layout 1 picks out-of-city even for a price of 10.
    QTest::newRow("at the threshold") << QStringLiteral("1000") << 0 << QueueKind::kOutOfCity;
    QTest::newRow("one rial less") << QStringLiteral("999") << 0 << QueueKind::kInCity;
    QTest::newRow("one-part layout") << QStringLiteral("10") << 1 << QueueKind::kOutOfCity;
    // An unreadable price reads as 0, which falls below the threshold.
    QTest::newRow("letters count as 0") << QStringLiteral("abc") << 0 << QueueKind::kInCity;
  }
  void QueueKindByThreshold() {
    QFETCH(QString, price);
    QFETCH(int, layout);
    QFETCH(QueueKind, kind);
    RegistrationDb t;
    QCOMPARE(DriverQueueKind(t.db, price, layout), kind);
  }

  void SlipValues() {
    // The temporary RegistrationDb only supplies the ready-made input. SlipOfService itself takes
    // no database.
    ServiceInput in = RegistrationDb().Input();
    in.name = QStringLiteral("O'Neil");
    // The unknown-destination word prints as an empty destination on the slip.
    in.destination = reg_words::kUnknownDestination;
    ServiceSlip slip = SlipOfService(in, QStringLiteral(" Agency "));
    QCOMPARE(slip.customer, QStringLiteral("O'Neil Amini"));
    QCOMPARE(slip.destination, QString());
    QCOMPARE(slip.amount, QStringLiteral("1500"));
    // The slip time has no space before the half-day word, unlike Timeo in KarRozA.
    QCOMPARE(slip.time, QStringLiteral("02:05") + reg_words::kAfternoon);
    // The agency name is trimmed of its surrounding spaces.
    QCOMPARE(slip.agency_name, QStringLiteral("Agency"));
    // A total of 0 prints no amount at all.
    in.total = QStringLiteral("0");
    QCOMPARE(SlipOfService(in, QString()).amount, QString());
  }

  void PrintoutFollowsTheSetting_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("calls");
    QTest::addColumn<SlipOutput>("output");
    QTest::newRow("print") << 0 << 1 << SlipOutput::kPrint;
    QTest::newRow("preview") << 1 << 1 << SlipOutput::kPreview;
    QTest::newRow("nothing") << 2 << 0 << SlipOutput::kNone;
  }
  void PrintoutFollowsTheSetting() {
    QFETCH(int, setting);
    QFETCH(int, calls);
    QFETCH(SlipOutput, output);
    RegistrationDb t;
    // Setting "17" chooses the output: 0 means print, 1 means preview and 2 means nothing.
    t.Setting(QStringLiteral("17"), setting);
    int called = 0;
    SlipOutput seen = SlipOutput::kNone;
    // The fake printer counts its calls and keeps the output it was asked for. With kNone it is
    // never called, so seen keeps its starting kNone.
    t.links.print_slip = [&](QWidget*, const ServiceSlip& s, SlipOutput o) {
      ++called;
      seen = o;
      // The driver on the slip is the one in the fixture's input.
      QCOMPARE(s.driver, QStringLiteral("Ali K"));
    };
    QCOMPARE(ServicePrintout(t.db, t.links, nullptr, SlipOfService(t.Input(), QString())), output);
    QCOMPARE(called, calls);
    QCOMPARE(seen, output);
  }
};

// No widget is created here, so a GUI-less application is enough, and ServicePrintout gets a null
// parent.
QTEST_GUILESS_MAIN(ServiceRegistrationTest)
#include "tst_service_registration.moc"
