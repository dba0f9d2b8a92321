// Quick registration: the service written with default charges, the fixed 10/15 commission, the
// debt refusal, the first caller becoming a customer and the call leaving the list.
#include <QtTest>

#include "services/quick_registration.h"
#include "services/registration_fixture.h"

using namespace cabdesk;
using cabdesk::testing::RegistrationDb;

Q_DECLARE_METATYPE(cabdesk::QueueKind)

namespace {

QuickInput Quick(const RegistrationDb& t, const QString& driver = QStringLiteral("7")) {
  QuickInput in;
  in.work_date = t.work_date;
  in.driver_code = driver;
  in.driver_name = QStringLiteral("Ali K");
  in.call.customer_code = QStringLiteral("58");
  in.call.call_number = 3;
  in.call.line = 2;
  in.call.caller_name = QStringLiteral("Sara");
  in.call.caller_family = QStringLiteral("Nik");
  in.call.telephone = QStringLiteral("02155556666 ");
  in.call.address = QStringLiteral("Street 5");
  in.call.next_service_number = 4;
  return in;
}

// Counts customer rows, to see whether a save added one.
int Customers(const RegistrationDb& t) { return t.Value(QStringLiteral("Select count(*) From Customer")).toInt(); }

}  // namespace

// Each test starts from a new RegistrationDb fixture, adds the drivers it needs, calls the quick
// registration functions and reads the written rows back.
class QuickRegistrationTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void WithoutDestination() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    // The day's services so far end at number 3: this one is 4.
    t.db.Run(QStringLiteral("Insert Into KarRozA (RR, R, Tarekh, TimeI) Values (1, 3, :P1, '15:00 x')"),
             {{QStringLiteral(":P1"), t.work_date}});
    // The day's highest number is 3, so the saved row gets R = 4, which matches the call's next
    // number.
    const SaveResult r = QuickRegisterService(t.db, Quick(t), t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kSaved);
    // Without a picked destination the service gets the unknown-destination and agency-origin
    // words, prices "0" and 0, and percent 15 with amount 0, since a price of 0 is below the
    // threshold.
    QSqlQuery q = t.db.Run(QStringLiteral(
        "Select R, Target, Address2, PriceM, Price, DKomo, Komo, Timeo, Code_M, TelR, Type, Code_R, Pardakht, SM, TimeI "
        "From KarRozA where RR=:P1"), {{QStringLiteral(":P1"), r.row_number}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(q.value(1).toString(), reg_words::kUnknownDestination);
    QCOMPARE(q.value(2).toString(), reg_words::kAgencyOrigin);
    QCOMPARE(q.value(3).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(4).toLongLong(), 0LL);
    QCOMPARE(q.value(5).toString(), QStringLiteral("15"));
    QCOMPARE(q.value(6).toLongLong(), 0LL);
    // Timeo holds the fixture's current time as hours and minutes plus the afternoon word; the
    // driver row below gets the same text.
    QCOMPARE(q.value(7).toString(), QStringLiteral("02:05 ") + reg_words::kAfternoon);
    QCOMPARE(q.value(8).toInt(), 58);
    QCOMPARE(q.value(9).toString(), QStringLiteral("0912"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("Pride"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("7"));
    // The service is saved as not settled, with SM 1 and TimeI "0".
    QCOMPARE(q.value(12).toString(), reg_words::kSettledNot);
    QCOMPARE(q.value(13).toInt(), 1);
    QCOMPARE(q.value(14).toString(), QStringLiteral("0"));
    q.finish();
    // The driver row points at the new service through Temp, shows the caller's name and family
    // joined by a blank, and is marked on service.
    QSqlQuery d = t.db.Run(QStringLiteral("Select Temp, T1, T2, Vazeat From R_AS where Code='7'"));
    QVERIFY(d.next());
    QCOMPARE(d.value(0).toLongLong(), r.row_number);
    QCOMPARE(d.value(1).toString(), QStringLiteral("02:05 ") + reg_words::kAfternoon);
    QCOMPARE(d.value(2).toString(), QStringLiteral("Sara Nik"));
    QCOMPARE(d.value(3).toString(), reg_words::kDriverOnService);
    d.finish();
    // Both of the driver's queue marks change from in to out.
    QCOMPARE(t.QueueState(QStringLiteral("7")), reg_words::kQueueOut + QLatin1Char('/') + reg_words::kQueueOut);
    // The call is removed from the call list by its number and line, recorded as "3/2".
    QCOMPARE(t.removed_calls, QStringList{QStringLiteral("3/2")});
  }

  // Settings field "16" is 800 in the fixture; the 15 is fixed, whatever field "2" says.
  void CommissionRule_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("amount");
    // At or above 800 the percent is 10 (1005 gives 100.5); below it the percent is 15 (799 gives
    // 119.85), and with no price the amount is 0.
    QTest::newRow("at the threshold") << QStringLiteral("800") << QStringLiteral("10") << QStringLiteral("80");
    QTest::newRow("above") << QStringLiteral("1005") << QStringLiteral("10") << QStringLiteral("100.5");
    QTest::newRow("one rial below") << QStringLiteral("799") << QStringLiteral("15") << QStringLiteral("119.85");
    QTest::newRow("no price") << QString() << QStringLiteral("15") << QStringLiteral("0");
  }
  void CommissionRule() {
    QFETCH(QString, price);
    QFETCH(QString, percent);
    QFETCH(QString, amount);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QuickInput in = Quick(t);
    in.call.picked_price = price;
    // A target is picked only together with a price.
    in.call.picked_target = price.isEmpty() ? QString() : QStringLiteral("Airport");
    const SaveResult r = QuickRegisterService(t.db, in, t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kSaved);
    QCOMPARE(t.Value(QStringLiteral("Select DKomo From KarRozA")).toString(), percent);
    QCOMPARE(t.Value(QStringLiteral("Select Komo From KarRozA")).toDouble(), amount.toDouble());
    // The slip shows the picked price and target as they were passed in.
    const ServiceSlip slip = QuickSlip(in, t.now, QString());
    QCOMPARE(slip.amount, price);
    QCOMPARE(slip.destination, in.call.picked_target);
  }

  // Only a debt the driver owes the agency refuses him, as everywhere else in the program.
  void DebtRefusal_data() {
    QTest::addColumn<qint64>("komo");
    QTest::addColumn<QString>("malek");
    QTest::addColumn<bool>("refused");
    // The three Malek texts the rows use, as the names say: the driver owes the agency, the agency
    // owes the driver, and settled.
    const QString owes = QString::fromUtf8("دريافت از راننده");
    const QString owed = QString::fromUtf8("پرداخت به راننده");
    const QString settled = QString::fromUtf8("تسويه حساب شده");
    // Refusal needs both a Malek saying the driver owes and a Komo of at least 50000: 49999
    // passes, and so does any amount owed the other way.
    QTest::newRow("driver owes, at the threshold") << qint64(50000) << owes << true;
    QTest::newRow("driver owes, one rial below") << qint64(49999) << owes << false;
    QTest::newRow("agency owes the driver") << qint64(50000) << owed << false;
    QTest::newRow("agency owes a lot") << qint64(900000) << owed << false;
    QTest::newRow("settled") << qint64(0) << settled << false;
  }
  void DebtRefusal() {
    QFETCH(qint64, komo);
    QFETCH(QString, malek);
    QFETCH(bool, refused);
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"), komo);
    t.db.Run(QStringLiteral("Update R_AS Set Malek=:P1"), {{QStringLiteral(":P1"), malek}});
    // CheckQuickDriver and QuickRegisterService must agree: a refused driver gets kDriverInDebt
    // with its message, and no service row is written.
    QCOMPARE(CheckQuickDriver(t.db, QStringLiteral("7"), QStringLiteral("Ali K")),
             refused ? QuickCheck::kDriverInDebt : QuickCheck::kOk);
    const SaveResult r = QuickRegisterService(t.db, Quick(t), t.links, t.now);
    QCOMPARE(r.status, refused ? SaveStatus::kDriverInDebt : SaveStatus::kSaved);
    QCOMPARE(t.ServiceCount(), refused ? 0 : 1);
    if (refused) QCOMPARE(r.message, reg_words::kMsgDriverInDebt);
  }

  // A full registration opened before a quick one from the call list: each gets its own number.
  void QuickAndFullRegistrationTakeTheirOwnNumbers() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    ServiceInput full = t.Input(QStringLiteral("8"), QStringLiteral("Hasan M"));
    full.service_number = 1;  // the window opened on an empty day
    QuickInput quick = Quick(t);
    quick.call.next_service_number = 1;  // the call list opened over it, on the same day
    // Both windows expect number 1; the quick save comes first and takes it, and the full
    // registration then gets 2 instead of its stale 1.
    QCOMPARE(QuickRegisterService(t.db, quick, t.links, t.now).status, SaveStatus::kSaved);
    QCOMPARE(RegisterService(t.db, full, t.links, t.now).status, SaveStatus::kSaved);
    QCOMPARE(t.Value(QStringLiteral("Select count(distinct R) From KarRozA where Tarekh=:P1"),
                     {{QStringLiteral(":P1"), t.work_date}}).toInt(), 2);
    QCOMPARE(t.Value(QStringLiteral("Select R From KarRozA where Code_R='8'")).toInt(), 2);
  }

  void NoDriverProposed() {
    RegistrationDb t;
    // An empty driver code and name mean no driver was proposed; the save refuses before anything
    // is written.
    QuickInput in = Quick(t, QString());
    in.driver_name.clear();
    const SaveResult r = QuickRegisterService(t.db, in, t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kNoDriver);
    QCOMPARE(r.message, reg_words::kMsgNoDriver);
    QCOMPARE(t.ServiceCount(), 0);
  }

  void FirstCallerBecomesACustomerOnce() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    QCOMPARE(QuickRegisterService(t.db, Quick(t, QStringLiteral("7")), t.links, t.now).status, SaveStatus::kSaved);
    // The first service for customer 58 adds one customer row whose R and Code are the customer
    // code, with the trimmed telephone, the work date as TarekhE and MB 0.
    QSqlQuery c = t.db.Run(QStringLiteral("Select R, Code, Name, Family, Tel, Address, TarekhE, MB From Customer"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toInt(), 58);
    QCOMPARE(c.value(1).toString(), QStringLiteral("58"));
    QCOMPARE(c.value(2).toString(), QStringLiteral("Sara"));
    QCOMPARE(c.value(3).toString(), QStringLiteral("Nik"));
    QCOMPARE(c.value(4).toString(), QStringLiteral("02155556666"));
    QCOMPARE(c.value(5).toString(), QStringLiteral("Street 5"));
    QCOMPARE(c.value(6).toString(), t.work_date);
    QCOMPARE(c.value(7).toInt(), 0);
    c.finish();
    // A second call from the same customer, served by driver 8, adds no customer row.
    QCOMPARE(QuickRegisterService(t.db, Quick(t, QStringLiteral("8")), t.links, t.now).status, SaveStatus::kSaved);
    QCOMPARE(Customers(t), 1);
    // Each service has its own row number, and each driver names his own.
    QCOMPARE(t.Value(QStringLiteral("Select count(distinct RR) From KarRozA")).toInt(), 2);
    // Driver 8's Temp holds the row number of its own service, 2.
    QCOMPARE(t.Value(QStringLiteral("Select Temp From R_AS where Code='8'")).toInt(), 2);
  }

  void StaleDriverAndDoubleSave() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    QCOMPARE(QuickRegisterService(t.db, Quick(t), t.links, t.now).status, SaveStatus::kSaved);
    // After the first save driver 7 is on service, so the same input is refused as not waiting and
    // no second row appears.
    QCOMPARE(QuickRegisterService(t.db, Quick(t), t.links, t.now).status, SaveStatus::kDriverNotWaiting);
    QCOMPARE(t.ServiceCount(), 1);
  }

  void FailingCallDeletionRollsBack() {
    RegistrationDb t;
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    // Deleting the call throws after the service, customer and driver writes; the checks below
    // show all of them undone.
    t.links.delete_call = [](Database&, int, int) { throw DbError(QStringLiteral("locked")); };
    const SaveResult r = QuickRegisterService(t.db, Quick(t), t.links, t.now);
    QCOMPARE(r.status, SaveStatus::kFailed);
    QCOMPARE(r.message, reg_words::kMsgSaveFailed);
    QCOMPARE(t.ServiceCount(), 0);
    QCOMPARE(Customers(t), 0);
    // The driver is back to ready and both queue marks are back to in.
    QCOMPARE(t.DriverState(QStringLiteral("7")), reg_words::kDriverReady);
    QCOMPARE(t.QueueState(QStringLiteral("7")), reg_words::kQueueIn + QLatin1Char('/') + reg_words::kQueueIn);
  }

  void QueueKindOfTheCall_data() {
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QueueKind>("kind");
    // In layout 1 only a picked destination matters; in layout 0 the picked price is compared with
    // settings field "3", where 999 stays in the city and 1000 goes out, so the bound is
    // inclusive.
    QTest::newRow("no destination, one-part") << false << QString() << 1 << QueueKind::kInCity;
    QTest::newRow("picked, one-part") << true << QStringLiteral("10") << 1 << QueueKind::kOutOfCity;
    QTest::newRow("picked below field 3") << true << QStringLiteral("999") << 0 << QueueKind::kInCity;
    QTest::newRow("picked at field 3") << true << QStringLiteral("1000") << 0 << QueueKind::kOutOfCity;
  }
  void QueueKindOfTheCall() {
    QFETCH(bool, picked);
    QFETCH(QString, price);
    QFETCH(int, layout);
    QFETCH(QueueKind, kind);
    RegistrationDb t;
    QCOMPARE(QuickQueueKind(t.db, picked, price, layout), kind);
  }
};

// Runs without a GUI application, since these tests open no window.
QTEST_GUILESS_MAIN(QuickRegistrationTest)
#include "tst_quick_registration.moc"
