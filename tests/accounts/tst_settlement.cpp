// Driver and customer accounts and their settlement, against a fresh database: the totals and the
// net label, services with a fare of 0 or another payment word, unreadable amounts, the history
// row, a failure at every step rolled back whole, and a second settlement that writes nothing.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "support/fault_trigger.h"
#include "support/server_numbers.h"
#include "accounts/customer_settlement.h"
#include "accounts/driver_balance.h"
#include "accounts/driver_settlement.h"
#include "accounts/settlement_reports.h"
#include "data/schema.h"
#include "data/yearly_files.h"
#include "reports/report_render.h"
#include "reports/report_rows.h"
#include "settlement_fixture.h"

using namespace cabdesk;
using namespace cabdesk::testing;

namespace {
using Trips = QList<Trip>;
const QString kPaid = words::kPardakhtPaid;
const QString kUnpaid = words::kPardakhtUnpaid;
Trip T(const QString& date, const QString& pardakht, const QVariant& price, const QVariant& komo,
       const QString& driver = QStringLiteral("7")) {
  Trip t;
  t.date = date;
  t.driver = driver;
  t.pardakht = pardakht;
  t.price = price;
  t.komo = komo;
  return t;
}
const QString kName = QStringLiteral("Hasan Rezaei");
}  // namespace

Q_DECLARE_METATYPE(Trip)

class SettlementTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<Database> db_;
  int n_ = 0;

  void Fill(const Trips& trips) {
    AddSettlementDriver(*db_, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("Rezaei"));
    AddSettlementDriver(*db_, QStringLiteral("8"), QStringLiteral("Ali"), QStringLiteral("Nouri"));
    for (const Trip& t : trips) AddTrip(*db_, t);
  }
  DriverSettlementRequest Request(const DriverAccount& a, const QString& net = QString()) {
    DriverSettlementRequest r;
    r.driver_code = QStringLiteral("7");
    r.display_name = kName;
    r.net_text = net.isNull() ? a.NetText() : net;
    r.pay_to_driver = a.pay_to_driver;
    r.work_date = QStringLiteral("1405/09/30");
    r.time_text = QStringLiteral("05:10:00 عصر");
    return r;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("settlement_test"));
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("f%1.db").arg(++n_))), OpenResult::kOk);
  }
  void cleanup() { db_.reset(); }

  void DriverAccountTotals_data() {
    QTest::addColumn<Trips>("trips");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("fares");
    QTest::addColumn<QString>("net");
    QTest::addColumn<bool>("pay_to_driver");
    const QString d = QStringLiteral("1405/09/01");
    QTest::newRow("one unpaid fare: the agency pays the driver")
        << Trips{T(d, kUnpaid, "50000", "5000")} << 1 << "5000" << "50000" << "45000" << true;
    QTest::newRow("paid commissions equal to unpaid fares: 0 to receive")
        << Trips{T(d, kPaid, "40000", "3000"), T(d, kUnpaid, "4000", "1000")} << 2 << "4000" << "44000" << "0" << false;
    QTest::newRow("paid services only: the driver pays the commissions")
        << Trips{T(d, kPaid, "20000", "1000"), T(d, kPaid, "30000", "2000")} << 2 << "3000" << "50000" << "3000" << false;
    // What the driver owes for it is shown, so the window, the settlement and the stored balance
    // agree; a service with neither a fare nor a commission is not listed.
    QTest::newRow("a fare of 0 with a commission is listed and its commission counts")
        << Trips{T(d, kPaid, "20000", "1000"), T(d, kUnpaid, "0", "500"), T(d, kUnpaid, "0", "0")} << 2 << "1500"
        << "20000" << "1500" << false;
    QTest::newRow("another payment word, a settled service and another driver count nowhere")
        << Trips{T(d, kPaid, "20000", "1000"), T(d, QStringLiteral("x"), "90000", "9000"),
                 [&] { Trip t = T(d, kUnpaid, "70000", "7000"); t.tas = 1; return t; }(),
                 T(d, kUnpaid, "60000", "6000", QStringLiteral("8"))}
        << 1 << "1000" << "20000" << "1000" << false;
    QTest::newRow("fractional commissions are summed, then rounded")
        << Trips{T(d, kPaid, "2469", "246.9"), T(d, kPaid, "2469", "246.9"), T(d, kUnpaid, "600", "0.35")} << 3
        << "494" << "5538" << "106" << true;  // net 600 - 494.15 = 105.85
    QTest::newRow("persian digits in a stored amount") << Trips{T(d, kUnpaid, QString::fromUtf8("۵۰۰۰۰"), "5000")}
                                                       << 1 << "5000" << "50000" << "45000" << true;
    QTest::newRow("no open service") << Trips{} << 0 << "0" << "0" << "0" << false;
  }

  void DriverAccountTotals() {
    QFETCH(Trips, trips);
    for (const Trip& t : trips) SKIP_ON_SERVER_IF_NOT_NUMBERS(t.price, t.komo);
    Fill(trips);
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    QVERIFY(!a.bad_amount);
    QTEST(a.service_count, "count");
    QTEST(a.CommissionTotalText(), "commission");
    QTEST(a.FareTotalText(), "fares");
    QTEST(a.NetText(), "net");
    QTEST(a.pay_to_driver, "pay_to_driver");
  }

  // The settlement closes every open service of the driver (the fare-0 one too, its commission
  // counted) and nothing else, writes one history row with the net on its side, and leaves the balance settled. A
  // second press writes nothing.
  void SettleDriverOnce_data() {
    QTest::addColumn<Trips>("trips");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("tas");
    const QString time = QStringLiteral("05:10:00 عصر");
    QTest::newRow("the agency pays")
        << Trips{T("1405/09/03", kUnpaid, "50000", "5000"), T("1405/09/05", kUnpaid, "0", "500"),
                 T("1405/09/07", kPaid, "30000", "3000"), T("1405/09/08", QStringLiteral("x"), "10", "1"),
                 T("1405/09/09", kPaid, "10000", "1000", QStringLiteral("8"))}
        << QStringLiteral("1|%1|1405/09/03|1405/09/07|8500|80000|1405/09/30|%2|41500|0").arg(kName, time)
        << "1,1,1,0,0";
    QTest::newRow("the driver pays")
        << Trips{T("1405/09/04", kPaid, "50000", "5000"), T("1405/09/06", kPaid, "20000", "2000")}
        << QStringLiteral("1|%1|1405/09/04|1405/09/06|7000|70000|1405/09/30|%2|0|7000").arg(kName, time) << "1,1";
  }

  void SettleDriverOnce() {
    QFETCH(Trips, trips);
    for (const Trip& t : trips) SKIP_ON_SERVER_IF_NOT_NUMBERS(t.price, t.komo);
    Fill(trips);
    const QString other_before = StoredBalance(*db_, QStringLiteral("8"));
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    const DriverSettlementResult r = SettleDriver(*db_, Request(a));
    QCOMPARE(r.outcome, SettlementOutcome::kSettled);
    QCOMPARE(r.history_number, qint64(1));
    QTEST(History(*db_), "history");
    QTEST(TasColumn(*db_), "tas");
    QCOMPARE(StoredBalance(*db_, QStringLiteral("7")), QStringLiteral("0/") + words::kMalekSettled);
    QCOMPARE(StoredBalance(*db_, QStringLiteral("8")), other_before);
    QCOMPARE(ReadDriverAccount(*db_, QStringLiteral("7")).service_count, 0);

    // Pressed again, with the totals the window had before: nothing more is written.
    const QString history = History(*db_);
    QCOMPARE(SettleDriver(*db_, Request(a)).outcome, SettlementOutcome::kNothingToSettle);
    QCOMPARE(History(*db_), history);
    QCOMPARE(db_->TransactionDepth(), 0);
  }

  // The net box is what is recorded; Persian digits are read, anything else refused unwritten.
  // A driver settled while he is still out on a service: that service stays open, and what it
  // earns when it ends is in his next balance instead of being lost.
  void SettleDriverLeavesServiceOnTheRoad() {
    Trip running = T("1405/09/10", kPaid, "40000", "4000");
    running.return_time = QStringLiteral("0");
    Fill({T("1405/09/04", kPaid, "50000", "5000"), running});
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    QCOMPARE(a.service_count, 1);
    QCOMPARE(a.CommissionTotalText(), QStringLiteral("5000"));
    QCOMPARE(SettleDriver(*db_, Request(a)).outcome, SettlementOutcome::kSettled);
    QCOMPARE(TasColumn(*db_), QStringLiteral("1,0"));

    // The service ends with its final figures; the balance counts it.
    db_->Run(QStringLiteral("Update KarRozA Set TimeI='11:30 صبح', Price='46000', Komo='4600' Where RR=2"));
    UpdateDriverBalance(*db_, QStringLiteral("7"));
    QCOMPARE(StoredBalance(*db_, QStringLiteral("7")), QStringLiteral("4600/") + words::kMalekDriverOwes);
    QCOMPARE(ReadDriverAccount(*db_, QStringLiteral("7")).CommissionTotalText(), QStringLiteral("4600"));
  }

  // Another desk ends or changes a service of the driver while his account is on screen: the
  // net typed for what was shown is not recorded for more (or other) services. Nothing is written
  // until the account is read again.
  void SettleDriverRefusesAnAccountChangedSinceShown_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::newRow("unchanged") << QString() << false;
    QTest::newRow("a service ended since") << QStringLiteral("Update KarRozA Set TimeI='11:30 صبح' Where RR=2") << true;
    QTest::newRow("a fare changed since") << QStringLiteral("Update KarRozA Set Price='60000' Where RR=1") << true;
    QTest::newRow("a commission changed since") << QStringLiteral("Update KarRozA Set Komo='6000' Where RR=1") << true;
    QTest::newRow("paid since") << QStringLiteral("Update KarRozA Set Pardakht='%1' Where RR=1").arg(kPaid) << true;
  }
  void SettleDriverRefusesAnAccountChangedSinceShown() {
    QFETCH(QString, change);
    QFETCH(bool, refused);
    Trip running = T("1405/09/10", kPaid, "40000", "4000");
    running.return_time = QStringLiteral("0");
    Fill({T("1405/09/04", kUnpaid, "50000", "5000"), running});
    DriverSettlementRequest request = Request(ReadDriverAccount(*db_, QStringLiteral("7")));
    request.shown = ReadDriverAccount(*db_, QStringLiteral("7"));
    if (!change.isEmpty()) db_->Run(change);
    const QString tas_before = TasColumn(*db_);
    const DriverSettlementResult r = SettleDriver(*db_, request);
    if (!refused) {
      QCOMPARE(r.outcome, SettlementOutcome::kSettled);
      return;
    }
    QCOMPARE(r.outcome, SettlementOutcome::kAccountChanged);
    QCOMPARE(History(*db_), QString());
    QCOMPARE(TasColumn(*db_), tas_before);
    QCOMPARE(db_->TransactionDepth(), 0);
    // Shown again, the account settles with the net for what is now there.
    const DriverAccount again = ReadDriverAccount(*db_, QStringLiteral("7"));
    DriverSettlementRequest second = Request(again);
    second.shown = again;
    QCOMPARE(SettleDriver(*db_, second).outcome, SettlementOutcome::kSettled);
    QVERIFY(History(*db_).endsWith(again.pay_to_driver ? again.NetText() + QStringLiteral("|0")
                                                       : QStringLiteral("0|") + again.NetText()));
  }

  void SettleDriverNetBox_data() {
    QTest::addColumn<QString>("net");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("as shown") << "45000" << true << "45000";
    QTest::newRow("changed by the operator, persian digits") << QString::fromUtf8("۴۰ ۰۰۰") << true << "40000";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("negative") << "-5" << false << "";
  }

  void SettleDriverNetBox() {
    QFETCH(QString, net);
    QFETCH(bool, settled);
    QFETCH(QString, recorded);
    Fill({T("1405/09/03", kUnpaid, "50000", "5000")});
    const DriverSettlementResult r = SettleDriver(*db_, Request(ReadDriverAccount(*db_, "7"), net));
    QCOMPARE(r.outcome, settled ? SettlementOutcome::kSettled : SettlementOutcome::kBadNet);
    QCOMPARE(db_->Scalar(QStringLiteral("Select P_beR From DateKomo")).toString(), recorded);
    QCOMPARE(TasColumn(*db_), settled ? QStringLiteral("1") : QStringLiteral("0"));
  }

  // An amount that cannot be read names its service and is never summed as 0; settling refuses
  // and writes nothing.
  void UnreadableAmount_data() {
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("komo");
    QTest::newRow("commission in letters") << QVariant("20000") << QVariant("abc");
    QTest::newRow("empty commission") << QVariant("20000") << QVariant("");
    QTest::newRow("fare in letters") << QVariant("2OOOO") << QVariant("1000");
  }

  void UnreadableAmount() {
    QFETCH(QVariant, price);
    QFETCH(QVariant, komo);
    SKIP_ON_SERVER_IF_NOT_NUMBERS(price, komo);
    Fill({T("1405/09/03", kPaid, "50000", "5000"), T("1405/09/04", kUnpaid, price, komo)});
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    QVERIFY(a.bad_amount);
    QCOMPARE(a.bad_amount->date, QStringLiteral("1405/09/04"));
    QCOMPARE(a.bad_amount->number, QStringLiteral("2"));
    QCOMPARE(a.FareTotalText(), QStringLiteral("0"));
    DriverAccount shown;
    shown.net = 1;
    const DriverSettlementResult r = SettleDriver(*db_, Request(shown));
    QCOMPARE(r.outcome, SettlementOutcome::kBadAmount);
    QCOMPARE(r.bad_amount->number, QStringLiteral("2"));
    QCOMPARE(History(*db_), QString());
    QCOMPARE(TasColumn(*db_), QStringLiteral("0,0"));
  }

  // A failure at any step leaves every service open, no history row and the balance unchanged.
  void SettleDriverRollsBack_data() {
    QTest::addColumn<QString>("trigger");
    QTest::newRow("history row") << "BEFORE INSERT ON DateKomo";
    QTest::newRow("closing the services") << "BEFORE UPDATE ON KarRozA";
    QTest::newRow("storing the balance") << "BEFORE UPDATE ON R_AS";
  }

  void SettleDriverRollsBack() {
    QFETCH(QString, trigger);
    Fill({T("1405/09/03", kUnpaid, "50000", "5000"), T("1405/09/04", kPaid, "0", "700")});
    testing::AddFaultTrigger(*db_, QStringLiteral("fail"), trigger, QStringLiteral("disk full"));
    const QString balance = StoredBalance(*db_, QStringLiteral("7"));
    const DriverSettlementResult r = SettleDriver(*db_, Request(ReadDriverAccount(*db_, "7")));
    QCOMPARE(r.outcome, SettlementOutcome::kFailed);
    QCOMPARE(History(*db_), QString());
    QCOMPARE(TasColumn(*db_), QStringLiteral("0,0"));
    QCOMPARE(StoredBalance(*db_, QStringLiteral("7")), balance);
    QCOMPARE(db_->TransactionDepth(), 0);
    testing::DropFaultTrigger(*db_, QStringLiteral("fail"), trigger.section(QLatin1Char(' '), -1));
    QCOMPARE(SettleDriver(*db_, Request(ReadDriverAccount(*db_, "7"))).outcome, SettlementOutcome::kSettled);
  }

  // History rows are numbered on, found by the display name and by any of their three dates; a
  // renamed driver's earlier rows stay under his old name, which is reported.
  void HistoryAndRename() {
    Fill({T("1405/08/02", kUnpaid, "50000", "5000")});
    QCOMPARE(SettleDriver(*db_, Request(ReadDriverAccount(*db_, "7"))).outcome, SettlementOutcome::kSettled);
    db_->Run(QStringLiteral("Update R_AS Set Family='Rezaee' Where Code='7'"));
    const QString renamed = QStringLiteral("Hasan Rezaee");
    Trip t = T("1405/09/10", kPaid, "30000", "3000");
    t.driver_name = renamed;
    AddTrip(*db_, t);
    DriverSettlementRequest second = Request(ReadDriverAccount(*db_, "7"));
    second.display_name = renamed;
    second.work_date = QStringLiteral("1405/09/12");
    const DriverSettlementResult r = SettleDriver(*db_, second);
    QCOMPARE(r.history_number, qint64(2));

    auto count = [&](const GridQuery& q) {
      QSqlQuery rows = db_->Run(q.sql, q.binds);
      int n = 0;
      while (rows.next()) ++n;
      return n;
    };
    QCOMPARE(count(SettlementHistoryQuery(renamed)), 1);
    QCOMPARE(count(SettlementHistoryQuery(kName)), 1);
    QCOMPARE(FormerSettlementNames(*db_, QStringLiteral("7"), renamed), QStringList{kName});
    QCOMPARE(FormerSettlementNames(*db_, QStringLiteral("7"), kName), QStringList{renamed});
    QCOMPARE(FormerSettlementNames(*db_, QStringLiteral("8"), QStringLiteral("Ali Nouri")), QStringList());
    QCOMPARE(count(SettlementHistoryByDate(renamed, HistoryDate::kStart, QStringLiteral("1405/09/10"))), 1);
    QCOMPARE(count(SettlementHistoryByDate(renamed, HistoryDate::kSettlement, QStringLiteral("1405/09/12"))), 1);
    QCOMPARE(count(SettlementHistoryByDate(renamed, HistoryDate::kEnd, QStringLiteral("1405/09/11"))), 0);
    QCOMPARE(count(SettlementHistoryByDate(kName, HistoryDate::kStart, QStringLiteral("1405/09/10"))), 0);
    // A date is bound, never pasted into the statement.
    QCOMPARE(count(SettlementHistoryByDate(renamed, HistoryDate::kStart, QStringLiteral("14' or '1'='1"))), 0);
    QCOMPARE(count(SettlementHistoryByDate(renamed, HistoryDate::kStart, QStringLiteral("%"))), 0);
  }

  void DateBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("date");
    const int half = int(DateBoxText::State::kIncomplete), bad = int(DateBoxText::State::kImpossible),
              ok = int(DateBoxText::State::kValid);
    QTest::newRow("ascii") << "1405/09/22" << ok << "1405/09/22";
    QTest::newRow("persian digits") << QString::fromUtf8("۱۴۰۵/۰۹/۲۲") << ok << "1405/09/22";
    QTest::newRow("blanks around") << " 1405/06/31 " << ok << "1405/06/31";
    QTest::newRow("leap esfand 30") << "1403/12/30" << ok << "1403/12/30";
    QTest::newRow("half typed") << "1405/09/2" << half << "";
    QTest::newRow("month 13") << "1405/13/01" << bad << "";
    QTest::newRow("mehr 31") << "1405/07/31" << bad << "";
    QTest::newRow("esfand 30 of a common year") << "1404/12/30" << bad << "";
    QTest::newRow("day 00") << "1405/09/00" << bad << "";
    QTest::newRow("letters") << "1405/0a/22" << bad << "";
  }

  void DateBox() {
    QFETCH(QString, typed);
    const DateBoxText r = ReadDateBox(typed);
    QTEST(int(r.state), "state");
    QTEST(r.date, "date");
  }

  void CustomerAccountTotals_data() {
    QTest::addColumn<Trips>("trips");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("total");
    const QString d = QStringLiteral("1405/09/01");
    Trip settled_with_driver = T(d, kUnpaid, "15000", "1500");
    settled_with_driver.tas = 1;
    Trip other_customer = T(d, kUnpaid, "99000", "1");
    other_customer.customer = QStringLiteral("6");
    QTest::newRow("two unpaid and one paid") << Trips{T(d, kUnpaid, "10000", "1000"), T(d, kUnpaid, "20000", "2000"),
                                                      T(d, kPaid, "40000", "4000")}
                                             << 2 << "30000";
    QTest::newRow("only a fare of 0") << Trips{T(d, kUnpaid, "0", "100")} << 0 << "0";
    QTest::newRow("settled with the driver but not paid")
        << Trips{settled_with_driver, other_customer} << 1 << "15000";
  }

  void CustomerAccountTotals() {
    QFETCH(Trips, trips);
    for (const Trip& t : trips) SKIP_ON_SERVER_IF_NOT_NUMBERS(t.price, t.komo);
    Fill(trips);
    const CustomerAccount a = ReadCustomerAccount(*db_, QStringLiteral("5"));
    QVERIFY(!a.bad_amount);
    QTEST(a.service_count, "count");
    QTEST(a.TotalText(), "total");
  }

  // Settling a customer takes his unpaid services off his bill and nothing else: the services stay
  // open with their drivers as they were (Tas, Pardakht), every driver's window and stored balance
  // stay as they were, and a second press finds nothing to settle.
  void SettleCustomerLeavesTheDriversAlone() {
    Fill({T("1405/09/01", kUnpaid, "10000", "1000"), T("1405/09/02", kUnpaid, "20000", "2000"),
          T("1405/09/03", kPaid, "40000", "4000"), T("1405/09/04", kUnpaid, "0", "300"),
          T("1405/09/05", kUnpaid, "5000", "500", QStringLiteral("8"))});
    Trip other = T("1405/09/06", kUnpaid, "70000", "7000");
    other.customer = QStringLiteral("6");
    AddTrip(*db_, other);
    Transaction t(*db_);
    UpdateDriverBalance(*db_, QStringLiteral("7"));
    UpdateDriverBalance(*db_, QStringLiteral("8"));
    t.Commit();
    const QString seven = StoredBalance(*db_, QStringLiteral("7"));
    QCOMPARE(seven, QStringLiteral("85700/") + words::kMalekAgencyOwes);
    QCOMPARE(StoredBalance(*db_, QStringLiteral("8")), QStringLiteral("4500/") + words::kMalekAgencyOwes);
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("35000"));

    QCOMPARE(SettleCustomer(*db_, QStringLiteral("5")).outcome, SettlementOutcome::kSettled);
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).service_count, 0);
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("6")).TotalText(), QStringLiteral("70000"));
    QCOMPARE(TasColumn(*db_), QStringLiteral("0,0,0,0,0,0"));
    QCOMPARE(db_->Scalar(QStringLiteral("Select count(*) From KarRozA Where Pardakht=:P1"), {{QStringLiteral(":P1"), kPaid}})
                 .toInt(),
             1);
    QCOMPARE(StoredBalance(*db_, QStringLiteral("7")), seven);
    QCOMPARE(StoredBalance(*db_, QStringLiteral("8")), QStringLiteral("4500/") + words::kMalekAgencyOwes);
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    QCOMPARE(a.service_count, 5);
    QCOMPARE(a.NetText() + QLatin1Char('/') + (a.pay_to_driver ? words::kMalekAgencyOwes : words::kMalekDriverOwes), seven);
    QCOMPARE(History(*db_), QString());  // no history row for a customer

    // Pressed again: nothing to settle.
    QCOMPARE(SettleCustomer(*db_, QStringLiteral("5")).outcome, SettlementOutcome::kNothingToSettle);
  }

  // A customer settled before, between or after the settlements of his two drivers: each driver is
  // paid the unpaid fares of the customer's services at his own settlement, the same amounts in
  // every order, and the customer's settlement changes no driver's window or stored balance. A
  // service still on the road is on neither the bill nor a settlement; when it ends, the customer
  // is billed for it once and its driver gets it.
  void CustomerAndDriversInAnyOrder_data() {
    QTest::addColumn<QStringList>("order");
    QTest::newRow("customer first") << QStringList{"C", "7", "8"};
    QTest::newRow("customer between") << QStringList{"7", "C", "8"};
    QTest::newRow("customer last") << QStringList{"7", "8", "C"};
  }
  void CustomerAndDriversInAnyOrder() {
    QFETCH(QStringList, order);
    Trip road = T("1405/09/05", kUnpaid, "7000", "700", QStringLiteral("8"));
    road.return_time = QStringLiteral("0");
    Trip paid_elsewhere = T("1405/09/02", kPaid, "10000", "1000");
    paid_elsewhere.customer = QStringLiteral("6");
    Fill({T("1405/09/01", kUnpaid, "50000", "5000"), paid_elsewhere, T("1405/09/03", kUnpaid, "20000", "2000", "8"),
          T("1405/09/04", kPaid, "30000", "3000", "8"), road});
    {
      Transaction t(*db_);
      UpdateDriverBalance(*db_, QStringLiteral("7"));
      UpdateDriverBalance(*db_, QStringLiteral("8"));
      t.Commit();
    }
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("70000"));
    for (const QString& step : order) {
      if (step == QLatin1String("C")) {
        const QString seven = StoredBalance(*db_, QStringLiteral("7"));
        const QString eight = StoredBalance(*db_, QStringLiteral("8"));
        const qint64 seven_net = ReadDriverAccount(*db_, QStringLiteral("7")).net;
        const qint64 eight_net = ReadDriverAccount(*db_, QStringLiteral("8")).net;
        QCOMPARE(SettleCustomer(*db_, QStringLiteral("5"), ReadCustomerAccount(*db_, QStringLiteral("5"))).outcome,
                 SettlementOutcome::kSettled);
        QCOMPARE(StoredBalance(*db_, QStringLiteral("7")), seven);
        QCOMPARE(StoredBalance(*db_, QStringLiteral("8")), eight);
        QCOMPARE(ReadDriverAccount(*db_, QStringLiteral("7")).net, seven_net);
        QCOMPARE(ReadDriverAccount(*db_, QStringLiteral("8")).net, eight_net);
        continue;
      }
      const DriverAccount a = ReadDriverAccount(*db_, step);
      DriverSettlementRequest r = Request(a);
      r.driver_code = step;
      r.display_name = step;
      QCOMPARE(SettleDriver(*db_, r).outcome, SettlementOutcome::kSettled);
      QCOMPARE(StoredBalance(*db_, step), QStringLiteral("0/") + words::kMalekSettled);
    }
    // Driver 7: 50000 unpaid less 6000 commission; driver 8: 20000 unpaid less 5000.
    QCOMPARE(db_->Scalar(QStringLiteral("Select P_beR From DateKomo Where Name='7'")).toString(), QStringLiteral("44000"));
    QCOMPARE(db_->Scalar(QStringLiteral("Select P_beR From DateKomo Where Name='8'")).toString(), QStringLiteral("15000"));
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).service_count, 0);

    // The service on the road ends: on the bill once, in its driver's account once.
    db_->Run(QStringLiteral("Update KarRozA Set TimeI='11:30 صبح' Where RR=5"));
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("7000"));
    const DriverAccount eight = ReadDriverAccount(*db_, QStringLiteral("8"));
    QCOMPARE(eight.service_count, 1);
    QCOMPARE(eight.NetText(), QStringLiteral("6300"));
    QVERIFY(eight.pay_to_driver);
  }

  // A file made before the customer's settlement had a column of its own (its customers settled
  // as "شده" with Tas 1) opens with the column added, and shows the same bills and accounts.
  void FileOfThePreviousSchemaShowsTheSameAccounts() {
    Trip settled_by_customer = T("1405/09/01", kPaid, "10000", "1000");
    settled_by_customer.tas = 1;
    Trip other = T("1405/09/04", kUnpaid, "70000", "7000");
    other.customer = QStringLiteral("6");
    Fill({settled_by_customer, T("1405/09/02", kUnpaid, "20000", "2000"), T("1405/09/03", kPaid, "40000", "4000"),
          other});
    db_->Run(QStringLiteral("ALTER TABLE KarRozA DROP COLUMN TasM"));
    db_->Run(QStringLiteral("DROP TABLE GMR_Log"));
    db_->Run(QStringLiteral("PRAGMA user_version=13"));
    OpenDatabaseTables(*db_);
    QCOMPARE(db_->Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
    QCOMPARE(db_->Scalar(QStringLiteral("Select count(*) From KarRozA Where TasM=0")).toInt(), 4);
    QCOMPARE(db_->Scalar(QStringLiteral("Select count(*) From GMR_Log")).toInt(), 0);
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("20000"));
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("6")).TotalText(), QStringLiteral("70000"));
    const DriverAccount a = ReadDriverAccount(*db_, QStringLiteral("7"));
    QCOMPARE(a.service_count, 3);
    QCOMPARE(a.NetText(), QStringLiteral("77000"));
    // New services of the file are unsettled with their customer.
    AddTrip(*db_, T("1405/09/05", kUnpaid, "5000", "500"));
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("25000"));
  }

  // A bill is settled only as it was shown: a service added, changed or paid at another desk in
  // between leaves everything as it was, and the bill shown again settles.
  void SettleCustomerRefusesABillChangedSinceShown_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::newRow("unchanged") << QString() << false;
    QTest::newRow("a service added since") << QStringLiteral("add") << true;
    QTest::newRow("a fare changed since") << QStringLiteral("Update KarRozA Set Price='60000' Where RR=1") << true;
    QTest::newRow("paid since") << QStringLiteral("Update KarRozA Set Pardakht='%1' Where RR=2").arg(kPaid) << true;
    QTest::newRow("a commission changed since (not on the bill)")
        << QStringLiteral("Update KarRozA Set Komo='6000' Where RR=1") << false;
  }
  void SettleCustomerRefusesABillChangedSinceShown() {
    QFETCH(QString, change);
    QFETCH(bool, refused);
    Fill({T("1405/09/01", kUnpaid, "10000", "1000"), T("1405/09/02", kUnpaid, "20000", "2000")});
    const CustomerAccount shown = ReadCustomerAccount(*db_, QStringLiteral("5"));
    QCOMPARE(shown.service_count, 2);
    if (change == QStringLiteral("add")) {
      AddTrip(*db_, T("1405/09/03", kUnpaid, "30000", "3000"));
    } else if (!change.isEmpty()) {
      db_->Run(change);
    }
    const QString tas_before = TasColumn(*db_);
    const CustomerSettlementResult r = SettleCustomer(*db_, QStringLiteral("5"), shown);
    if (!refused) {
      QCOMPARE(r.outcome, SettlementOutcome::kSettled);
      QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).service_count, 0);
      return;
    }
    QCOMPARE(r.outcome, SettlementOutcome::kAccountChanged);
    QCOMPARE(TasColumn(*db_), tas_before);
    QVERIFY(ReadCustomerAccount(*db_, QStringLiteral("5")).service_count > 0);  // nothing paid by the settlement
    QCOMPARE(db_->TransactionDepth(), 0);
    // Shown again, the bill settles.
    const CustomerAccount again = ReadCustomerAccount(*db_, QStringLiteral("5"));
    QCOMPARE(SettleCustomer(*db_, QStringLiteral("5"), again).outcome, SettlementOutcome::kSettled);
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).service_count, 0);
  }

  void SettleCustomerRefusesAndRollsBack() {
    // A fare in letters, which the file can hold (a server's number column cannot), is refused.
    const bool letters = !testing::OnPostgresServer();
    Fill({T("1405/09/01", kUnpaid, "10000", "1000"),
          T("1405/09/02", kUnpaid, letters ? QVariant(QStringLiteral("x")) : QVariant(QStringLiteral("20000")), "2000")});
    if (letters) {
      const CustomerSettlementResult bad = SettleCustomer(*db_, QStringLiteral("5"));
      QCOMPARE(bad.outcome, SettlementOutcome::kBadAmount);
      QCOMPARE(bad.bad_amount->date, QStringLiteral("1405/09/02"));
      QCOMPARE(TasColumn(*db_), QStringLiteral("0,0"));
      db_->Run(QStringLiteral("Update KarRozA Set Price='20000' Where R=2"));
    }
    testing::AddFaultTrigger(*db_, QStringLiteral("fail"), QStringLiteral("BEFORE UPDATE ON KarRozA"), QStringLiteral("x"));
    QCOMPARE(SettleCustomer(*db_, QStringLiteral("5")).outcome, SettlementOutcome::kFailed);
    QCOMPARE(TasColumn(*db_), QStringLiteral("0,0"));
    QCOMPARE(ReadCustomerAccount(*db_, QStringLiteral("5")).TotalText(), QStringLiteral("30000"));
    QCOMPARE(db_->TransactionDepth(), 0);
  }

  // A file of the previous schema gets the accounts' indexes when it is opened, and the account
  // statements use them (no sort of a driver's or customer's rows).
  void UpgradeAddsAccountIndexes() {
    if (testing::OnPostgresServer()) QSKIP("a check of SQLite's query plans");
    const QString kIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN ('ix_service_driver_open', "
        "'ix_service_customer_unpaid', 'ix_datekomo_name')");
    QCOMPARE(db_->Scalar(kIndexes).toInt(), 3);
    for (const char* name : {"ix_service_driver_open", "ix_service_customer_unpaid", "ix_datekomo_name"}) {
      db_->Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
    }
    db_->Run(QStringLiteral("PRAGMA user_version=3"));
    OpenDatabaseTables(*db_);
    QCOMPARE(db_->Scalar(kIndexes).toInt(), 3);
    QCOMPARE(db_->Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
    for (const GridQuery& q : {DriverAccountQuery(QStringLiteral("7")), CustomerAccountQuery(QStringLiteral("5")),
                               SettlementHistoryQuery(kName)}) {
      QSqlQuery plan = db_->Run(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
      QString details;
      while (plan.next()) details += plan.value(3).toString() + QLatin1Char(';');
      QVERIFY2(details.contains(QStringLiteral("USING INDEX")) && !details.contains(QStringLiteral("TEMP B-TREE")),
               qPrintable(details));
    }
  }

  // The bills print the rows their windows list; the customer bill's total band carries the
  // window's total.
  void BillsPrintTheListedRows() {
    Fill({T("1405/09/01", kUnpaid, "10000", "1000"), T("1405/09/02", kUnpaid, "20000", "2000"),
          T("1405/09/03", kPaid, "40000", "4000")});
    const GridQuery customer = CustomerAccountQuery(QStringLiteral("5"));
    QueryRows rows(*db_, customer.sql, customer.binds);
    const ReportJob bill = CustomerBillReport(QStringLiteral("Setareh"), QStringLiteral(" Ali Karimi "));
    QVERIFY(bill.assignments.UnknownNames(bill.layout).empty());
    const RenderResult printed = WriteReportPdf(bill.layout, bill.assignments, rows, dir_.filePath("c.pdf"));
    QVERIFY2(printed.ok, qPrintable(printed.error));
    QCOMPARE(printed.rows, 2L);
    QCOMPARE(printed.totals.at(QStringLiteral("SumPrice")), ReadCustomerAccount(*db_, "5").TotalText());

    const GridQuery driver = DriverAccountQuery(QStringLiteral("7"));
    QueryRows driver_rows(*db_, driver.sql, driver.binds);
    const ReportJob driver_bill = DriverBillReport(kName);
    QCOMPARE(driver_bill.zoom, 0.9);
    const RenderResult d = WriteReportPdf(driver_bill.layout, driver_bill.assignments, driver_rows, dir_.filePath("d.pdf"));
    QVERIFY(d.ok);
    QCOMPARE(d.rows, 3L);

    QVERIFY(SettleDriver(*db_, Request(ReadDriverAccount(*db_, "7"))).outcome == SettlementOutcome::kSettled);
    const GridQuery history = SettlementHistoryQuery(kName);
    QueryRows history_rows(*db_, history.sql, history.binds);
    const ReportJob paid = PaidCommissionsReport(QStringLiteral("Setareh"), kName);
    const RenderResult h = WriteReportPdf(paid.layout, paid.assignments, history_rows, dir_.filePath("h.pdf"));
    QVERIFY(h.ok);
    QCOMPARE(h.totals.at(QStringLiteral("SumMk")), QStringLiteral("7000"));
    QCOMPARE(h.totals.at(QStringLiteral("SumGk")), QStringLiteral("70000"));
    QCOMPARE(h.totals.at(QStringLiteral("SumP_beR")), QStringLiteral("23000"));
    QCOMPARE(h.totals.at(QStringLiteral("SumD_asR")), QStringLiteral("0"));
  }
};

QTEST_MAIN(SettlementTest)
#include "tst_settlement.moc"
