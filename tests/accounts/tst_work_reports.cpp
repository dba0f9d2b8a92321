// The work reports' statements, totals, titles and printouts against a fresh database.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "support/server_numbers.h"
#include "accounts/report_fixture.h"
#include "accounts/work_report_printouts.h"
#include "accounts/work_report_words.h"
#include "accounts/work_reports.h"
#include "accounts/work_time.h"
#include "reports/report_render.h"
#include "reports/report_rows.h"

using namespace cabdesk;
using cabdesk::testing::AddService;
using cabdesk::testing::Service;
using cabdesk::testing::Worked;
namespace w = cabdesk::report_work_words;

// Registered so that QFETCH can carry whole requests and lists of services through the data
// tables.
Q_DECLARE_METATYPE(WorkReportRequest)
Q_DECLARE_METATYPE(QList<cabdesk::testing::Service>)

namespace {

using Services = QList<Service>;

// Sets only fare, commission, TKM and payment word. Other fields keep Service's defaults, which
// the tests find under customer 5, driver 12 and the day 1405/09/12.
Service With(QVariant price, QVariant komo, QVariant tkm, QString pardakht = w::kUnpaid) {
  Service s;
  s.price = std::move(price);
  s.komo = std::move(komo);
  s.tkm = std::move(tkm);
  s.pardakht = std::move(pardakht);
  return s;
}

// Worked `minutes` by its typed times, as `pardakht`.
Service Timed(int minutes, QString pardakht = w::kUnpaid) { return Worked(minutes, With(1, 0, 3, std::move(pardakht))); }

// A day report for 1405/09/12, with the year box and the working year both at 1405. The code is 12
// unless one is given.
WorkReportRequest DayOf(WorkReportKind kind, SettlementChoice settlement, QString code = QStringLiteral("12")) {
  WorkReportRequest r;
  r.kind = kind;
  r.period = ReportPeriod::kDay;
  r.settlement = settlement;
  r.code = std::move(code);
  r.date = QStringLiteral("1405/09/12");
  r.work_year = 1405;
  r.year = 1405;
  return r;
}

// The year box and the working year are set apart, so a test can make them differ. The code is 5
// for a customer and 12 otherwise.
WorkReportRequest MonthOf(WorkReportKind kind, AgencyScope scope, SettlementChoice settlement, int month, int year_box,
                          int work_year) {
  WorkReportRequest r;
  r.kind = kind;
  r.scope = scope;
  r.period = ReportPeriod::kMonth;
  r.settlement = settlement;
  r.code = kind == WorkReportKind::kCustomer ? QStringLiteral("5") : QStringLiteral("12");
  r.month = month;
  r.year = year_box;
  r.work_year = work_year;
  return r;
}

}  // namespace

class WorkReportsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Recreated in init for every test, so each test starts on an empty database.
  std::unique_ptr<Database> db_;
  // Numbers the database files, so each test gets a new file in the one temporary directory, which
  // lives as long as the test object.
  int files_ = 0;

  // Adds the services in the order given. UnreadableAmount relies on this for the service numbers.
  void Fill(const Services& services) {
    for (const Service& s : services) AddService(*db_, s);
  }

  // The dates of the rows the report's statement lists, in order.
  QStringList Listed(const WorkReportRequest& request) {
    // Builds the statement and runs it on db_ with its binds, so the SQL is checked apart from the
    // totals code.
    const WorkReportStatement st = WorkReportQuery(request);
    QSqlQuery q = db_->Run(st.sql, st.binds);
    QStringList dates;
    while (q.next()) dates << q.value(QStringLiteral("Tarekh")).toString();
    return dates;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("work_reports_test"));
    // Create makes a new file. ReportIndexesExist checks the indexes it holds right after this.
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1.db").arg(++files_))), OpenResult::kOk);
  }
  // Closes the database before the next init opens a new file.
  void cleanup() { db_.reset(); }

  // Count and totals of one day of driver 12 (customer 5), "both" settlements.
  void Totals_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("money");
    QTest::addColumn<Services>("services");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("commission");
    // The printed commission can differ from the shown commission. In the driver row it adds every
    // row, while the shown commission adds only paid and unpaid ones.
    QTest::addColumn<QString>("printed_commission");

    const int customer = static_cast<int>(WorkReportKind::kCustomer);
    const int driver = static_cast<int>(WorkReportKind::kDriver);
    const int agency = static_cast<int>(WorkReportKind::kAgency);
    // Paid 1000 + unpaid 2000 = 3000, and 100 + 200 = 300. The row with an empty word counts in
    // the 3 and in the printed 700 = 100 + 200 + 400, and nowhere else.
    QTest::newRow("driver adds paid and unpaid rows only")
        << driver << true
        << Services{With(1000, 100, 10, w::kPaid), With(2000, 200, 10, w::kUnpaid), With(4000, 400, 10, QString())}
        << qint64(3) << "3000" << "300" << "700";
    // The agency adds both rows: 1000 + 4000 = 5000 and 100 + 400 = 500, the same printed.
    QTest::newRow("agency adds every row") << agency << true
                                           << Services{With(1000, 100, 10, w::kPaid), With(4000, 400, 10, QString())}
                                           << qint64(2) << "5000" << "500" << "500";
    // 45 + 30 + 50 = 125 minutes, which is 2 hours 5 minutes. The commissions are 0 because Timed
    // gives each service a commission of 0.
    QTest::newRow("time mode 45+30+50 is 02:05")
        << customer << false << Services{Timed(45), Timed(30), Timed(50)} << qint64(3) << "02:05" << "0" << "0";
    QTest::newRow("time mode one row of 45 is 00:45")
        << driver << false << Services{Timed(45, w::kPaid)} << qint64(1) << "00:45" << "0" << "0";
    // The row marked "x" is counted but its 50 minutes are not added.
    QTest::newRow("time mode driver skips a row neither paid nor unpaid")
        << driver << false << Services{Timed(45, w::kPaid), Timed(50, QStringLiteral("x"))} << qint64(2) << "00:45"
        << "0" << "0";
    // 06:42 to 08:12 in the afternoon is 90 minutes. The second service has a return time of "0"
    // and no TKM, so it is still open: it counts but adds nothing, giving 01:30.
    Service persian = With(1, 0, 3);
    persian.time_out = QString::fromUtf8("۰۶:۴۲ عصر");
    persian.time_in = QString::fromUtf8("۰۸:۱۲ عصر");
    Service on_the_road = With(1, 0, QVariant());
    on_the_road.time_in = QStringLiteral("0");
    QTest::newRow("time mode typed in Persian digits, and a service on the road")
        << agency << false << Services{persian, on_the_road} << qint64(2) << "01:30" << "0" << "0";
    QTest::newRow("a day without services") << agency << true << Services{} << qint64(0) << "0" << "0" << "0";
    QTest::newRow("a day without services in time mode")
        << agency << false << Services{} << qint64(0) << "00:00" << "0" << "0";
    // 246.5 and 0.5 are 24650 + 50 = 24700 hundredths, which is 247. Rounding each one first could
    // give 248.
    QTest::newRow("fractions add in hundredths, rounded once")
        << agency << true << Services{With(1000, QStringLiteral("246.5"), 0), With(1000, 0.5, 0)} << qint64(2)
        << "2000" << "247" << "247";
    // The Persian-digit 1500 plus 2500 makes 4000. The blank and the null add nothing but still
    // count among the 4.
    QTest::newRow("text amounts with Persian digits, blanks add nothing")
        << customer << true
        << Services{With(QString::fromUtf8("۱۵۰۰"), 0, 0), With(QStringLiteral(" "), 0, 0), With(QVariant(), 0, 0),
                    With(QStringLiteral("2500"), 0, 0)}
        << qint64(4) << "4000" << "0" << "0";
    // Fare, commission and TKM are not read in time mode, so their letters cause no error and the
    // 20 minutes is the total.
    QTest::newRow("letters in a column the mode does not total are no error")
        << agency << false << Services{Worked(20, With(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y")))}
        << qint64(1) << "00:20" << "0" << "0";
  }
  void Totals() {
    QFETCH(int, kind);
    QFETCH(bool, money);
    QFETCH(Services, services);
    // Every service is checked before Fill, so a skip happens before anything is stored.
    for (const Service& s : services) SKIP_ON_SERVER_IF_NOT_NUMBERS(s.price, s.komo, s.tkm);
    Fill(services);
    const WorkReportRequest request =
        DayOf(static_cast<WorkReportKind>(kind), SettlementChoice::kBoth,
              kind == static_cast<int>(WorkReportKind::kCustomer) ? QStringLiteral("5") : QStringLiteral("12"));
    // The money flag alone decides whether fares or typed times are totalled.
    const WorkReportTotals t = ComputeWorkReportTotals(*db_, request, money);
    QVERIFY(!t.unreadable);
    QTEST(t.count, "count");
    QTEST(t.TotalText(), "total");
    QTEST(t.CommissionText(), "commission");
    QTEST(t.PrintedCommissionText(), "printed_commission");
  }

  // The working time of one service from its typed departure and return.
  void WorkTime_data() {
    QTest::addColumn<QString>("out_date");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("in_date");
    QTest::addColumn<QString>("in");
    // Compared as an int, as the enum cannot go into the data table directly.
    QTest::addColumn<int>("state");  // ServiceWorkTime::State
    QTest::addColumn<qint64>("minutes");
    // The column that could not be read, Timeo or TimeI, and empty otherwise.
    QTest::addColumn<QString>("field");
    const int open = static_cast<int>(ServiceWorkTime::State::kOpen);
    const int minutes = static_cast<int>(ServiceWorkTime::State::kMinutes);
    const int unreadable = static_cast<int>(ServiceWorkTime::State::kUnreadable);
    const QString d = QStringLiteral("1405/09/12");
    const QString next = QStringLiteral("1405/09/13");
    auto t = [](const char* s) { return QString::fromUtf8(s); };
    // 18:42 to 20:12 is 90 minutes.
    QTest::newRow("same afternoon") << d << t("06:42 عصر") << d << t("08:12 عصر") << minutes << qint64(90) << "";
    // Twelve in the afternoon is noon, so 11:50 to 12:10 is 20 minutes.
    QTest::newRow("morning to afternoon") << d << t("11:50 صبح") << d << t("12:10 عصر") << minutes << qint64(20) << "";
    // Twelve in the morning is hour 0, so 00:30 to 01:00 is 30 minutes.
    QTest::newRow("half past midnight") << d << t("12:30 صبح") << d << t("01:00 صبح") << minutes << qint64(30) << "";
    // 23:30 to 00:20 is 50 minutes, whether the return date is the next day, the same day or
    // missing, as the next two rows show.
    QTest::newRow("across midnight, next day's date")
        << d << t("11:30 عصر") << next << t("12:20 صبح") << minutes << qint64(50) << "";
    QTest::newRow("across midnight, date left at the departure's")
        << d << t("11:30 عصر") << d << t("12:20 صبح") << minutes << qint64(50) << "";
    QTest::newRow("across midnight, no return date")
        << d << t("11:30 عصر") << QString() << t("12:20 صبح") << minutes << qint64(50) << "";
    // The last month of 1404 has 29 days (DateBox refuses 1404/12/30), so 1405/01/01 is the next
    // day, and 23:00 to 01:00 is 120 minutes.
    QTest::newRow("across the year's end")
        << t("1404/12/29") << t("11:00 عصر") << t("1405/01/01") << t("01:00 صبح") << minutes << qint64(120) << "";
    // Two days later and one hour on: 2 * 1440 + 60 = 2940 minutes.
    QTest::newRow("two days out of town")
        << d << t("08:00 صبح") << t("1405/09/14") << t("09:00 صبح") << minutes << qint64(2 * 1440 + 60) << "";
    // A return date before the departure is not used, so only the times count: 08:00 to 09:00 is
    // 60 minutes.
    QTest::newRow("return date before the departure: the times alone")
        << d << t("08:00 صبح") << t("1405/09/11") << t("09:00 صبح") << minutes << qint64(60) << "";
    // A 24-hour time with no word is read as it stands, so 18:42 to 20:12 gives 90 minutes as
    // well.
    QTest::newRow("24-hour times") << d << t("18:42") << d << t("20:12 عصر") << minutes << qint64(90) << "";
    QTest::newRow("Persian digits, one-digit hour")
        << d << t("۶:۴۲ عصر") << d << t("۰۸:۱۲ عصر") << minutes << qint64(90) << "";
    QTest::newRow("back the same minute") << d << t("08:12 عصر") << d << t("08:12 عصر") << minutes << qint64(0) << "";
    // "0" in both return fields, or nothing stored at all, leaves the service open with 0 minutes.
    QTest::newRow("on the road") << d << t("08:12 عصر") << t("0") << t("0") << open << qint64(0) << "";
    QTest::newRow("nothing stored") << d << t("08:12 عصر") << QString() << QString() << open << qint64(0) << "";
    // A one-digit minute is refused in the departure, although a one-digit hour is read.
    QTest::newRow("departure no time") << d << t("8:1 عصر") << d << t("08:12 عصر") << unreadable << qint64(0) << "Timeo";
    // 60 is not a minute, so the return time is refused.
    QTest::newRow("minute 60") << d << t("08:12 عصر") << d << t("08:60 عصر") << unreadable << qint64(0) << "TimeI";
    // Only the two words are read, so "PM" is refused.
    QTest::newRow("another word") << d << t("08:12 عصر") << d << t("09:12 PM") << unreadable << qint64(0) << "TimeI";
  }
  void WorkTime() {
    QFETCH(QString, out_date);
    QFETCH(QString, out);
    QFETCH(QString, in_date);
    QFETCH(QString, in);
    const ServiceWorkTime work = ServiceWorkMinutes(out_date, out, in_date, in);
    QTEST(static_cast<int>(work.state), "state");
    QTEST(work.minutes, "minutes");
    QTEST(work.field, "field");
  }

  // In time mode the report's rows, their work-time column and their total follow the typed times,
  // not the clicks' 3 minutes (TKM, TKS) stored on each service.
  void TimeModeReadsTypedTimes() {
    // The times set just after Worked(0) are the ones the report must read.
    Service evening = Worked(0);
    evening.time_out = QString::fromUtf8("06:42 عصر");
    evening.time_in = QString::fromUtf8("08:12 عصر");
    Service night = Worked(0);
    night.time_out = QString::fromUtf8("11:30 عصر");
    night.time_in = QString::fromUtf8("12:20 صبح");
    // The return is dated the next day, so 23:30 to 00:20 is 50 minutes.
    night.date_in = QStringLiteral("1405/09/13");
    Service out = Worked(0);
    out.time_in = QStringLiteral("0");
    Fill({evening, night, out});
    const WorkReport report = ReadWorkReport(*db_, DayOf(WorkReportKind::kAgency, SettlementChoice::kBoth), false);
    QVERIFY(!report.totals.unreadable);
    QCOMPARE(report.totals.count, qint64(3));
    // 90 + 50 + 0 = 140 minutes, which is 02:20. The open service is among the 3 but adds nothing.
    QCOMPARE(report.totals.TotalText(), QStringLiteral("02:20"));
    const WorkReportRows& rows = *report.rows;
    const int tks = rows.FieldIndex(QStringLiteral("TKS"));
    const int tkm = rows.FieldIndex(QStringLiteral("TKM"));
    const int number = rows.FieldIndex(QStringLiteral("R"));
    // By the service's number (rows of one day come in no fixed order on a server).
    QMap<qint64, QString> shown;
    QMap<qint64, qint64> minutes;
    for (int r = 0; r < rows.Rows(); ++r) {
      shown[rows.Value(r, number).toLongLong()] = rows.Value(r, tks).toString();
      minutes[rows.Value(r, number).toLongLong()] = rows.Value(r, tkm).toLongLong();
    }
    // The open service shows an empty time and 0 minutes.
    QCOMPARE(shown.values(), QStringList({"01:30", "00:50", ""}));
    QCOMPARE(minutes.values(), QList<qint64>({90, 50, 0}));
    // Money mode shows the stored columns as they are.
    const WorkReport money = ReadWorkReport(*db_, DayOf(WorkReportKind::kAgency, SettlementChoice::kBoth), true);
    // Money mode keeps the stored TKS, the clicks' 00:03, unchanged.
    QCOMPARE(money.rows->Value(0, money.rows->FieldIndex(QStringLiteral("TKS"))).toString(), QStringLiteral("00:03"));
  }

  // A value that is not a number stops the totals and names the service.
  void UnreadableAmount_data() {
    QTest::addColumn<bool>("money");
    QTest::addColumn<Service>("odd");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("fare") << true << With(QStringLiteral("12a00"), 100, 10) << "Price" << "12a00";
    // The comma in "1,000" makes the commission unreadable. It is not taken as a thousands
    // separator.
    QTest::newRow("commission") << true << With(1000, QStringLiteral("1,000"), 10) << "Komo" << "1,000";
    Service out = With(1000, 100, 10);
    // The letter O in place of a zero.
    out.time_out = QString::fromUtf8("O8:15 صبح");
    QTest::newRow("departure time") << false << out << "Timeo" << out.time_out;
    Service in = With(1000, 100, 10);
    // Hour 25 cannot be read.
    in.time_in = QString::fromUtf8("25:10 عصر");
    QTest::newRow("return time") << false << in << "TimeI" << in.time_in;
    Service word = With(1000, 100, 10);
    // A word other than the two read by ServiceWorkMinutes.
    word.time_in = QString::fromUtf8("08:45 شب");
    QTest::newRow("return time with another word") << false << word << "TimeI" << word.time_in;
  }
  void UnreadableAmount() {
    QFETCH(bool, money);
    QFETCH(Service, odd);
    SKIP_ON_SERVER_IF_NOT_NUMBERS(odd.price, odd.komo, odd.tkm);
    // The odd service is added third, so its number is 3, which the message must give.
    Fill({With(1000, 100, 10), With(1000, 100, 10), odd});
    const WorkReportTotals t =
        ComputeWorkReportTotals(*db_, DayOf(WorkReportKind::kDriver, SettlementChoice::kBoth), money);
    QVERIFY(t.unreadable);
    QCOMPARE(t.unreadable->date, QStringLiteral("1405/09/12"));
    QCOMPARE(t.unreadable->r, qint64(3));
    QTEST(t.unreadable->field, "field");
    QTEST(t.unreadable->value, "value");
    const QString message = UnreadableAmountMessage(*t.unreadable);
    QVERIFY(message.contains(QStringLiteral("1405/09/12")));
    // The spaces make sure 3 appears as the service number on its own, not as a digit inside
    // something else.
    QVERIFY(message.contains(QStringLiteral(" 3 ")));
  }

  // The month is always of the working year: year box 1392, working year 1390, month 7.
  void MonthOfWorkingYear_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("settlement");
    const auto k = [](WorkReportKind v) { return static_cast<int>(v); };
    const auto s = [](AgencyScope v) { return static_cast<int>(v); };
    const auto c = [](SettlementChoice v) { return static_cast<int>(v); };
    QTest::newRow("customer unsettled") << k(WorkReportKind::kCustomer) << s(AgencyScope::kAll)
                                        << c(SettlementChoice::kUnsettled);
    QTest::newRow("customer both") << k(WorkReportKind::kCustomer) << s(AgencyScope::kAll) << c(SettlementChoice::kBoth);
    QTest::newRow("driver unsettled") << k(WorkReportKind::kDriver) << s(AgencyScope::kAll)
                                      << c(SettlementChoice::kUnsettled);
    QTest::newRow("driver both") << k(WorkReportKind::kDriver) << s(AgencyScope::kAll) << c(SettlementChoice::kBoth);
    QTest::newRow("agency customers") << k(WorkReportKind::kAgency) << s(AgencyScope::kCustomers)
                                      << c(SettlementChoice::kUnsettled);
    QTest::newRow("agency drivers") << k(WorkReportKind::kAgency) << s(AgencyScope::kDrivers)
                                    << c(SettlementChoice::kUnsettled);
    QTest::newRow("agency drivers both") << k(WorkReportKind::kAgency) << s(AgencyScope::kDrivers)
                                         << c(SettlementChoice::kBoth);
    QTest::newRow("agency all") << k(WorkReportKind::kAgency) << s(AgencyScope::kAll) << c(SettlementChoice::kBoth);
  }
  void MonthOfWorkingYear() {
    QFETCH(int, kind);
    QFETCH(int, scope);
    QFETCH(int, settlement);
    // One service for each wrong choice: month 7 of the year box 1392, month 7 of 1391, month 8 of
    // 1390. Only 1390/07/20 and 1390/07/02 fall in month 7 of the working year 1390.
    for (const char* date : {"1392/07/03", "1390/07/20", "1390/07/02", "1390/08/01", "1391/07/05"}) {
      Service s;
      s.date = QString::fromLatin1(date);
      AddService(*db_, s);
    }
    const WorkReportRequest request =
        MonthOf(static_cast<WorkReportKind>(kind), static_cast<AgencyScope>(scope),
                static_cast<SettlementChoice>(settlement), 7, 1392, 1390);
    // Listed in the order of TK.
    QCOMPARE(Listed(request), QStringList({"1390/07/02", "1390/07/20"}));
    QCOMPARE(ComputeWorkReportTotals(*db_, request, true).count, qint64(2));
    // The sort must end the statement, so the list is ordered for every kind and scope.
    QVERIFY(WorkReportQuery(request).sql.endsWith(QStringLiteral(" ORDER BY TK")));
  }

  // Settled, unsettled and both: on Pardakht for customers, on Tas for drivers.
  void SettlementChoices_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("settlement");
    QTest::addColumn<QStringList>("dates");
    const auto k = [](WorkReportKind v) { return static_cast<int>(v); };
    const auto s = [](AgencyScope v) { return static_cast<int>(v); };
    const auto c = [](SettlementChoice v) { return static_cast<int>(v); };
    // Fixture: 01 paid/open, 02 unpaid/settled, 03 unpaid/open, 04 paid/open of another
    // customer and driver.
    const QStringList all = {"1405/02/01", "1405/02/02", "1405/02/03"};
    // Customer settled keeps the paid service (01). Unsettled keeps the unpaid ones (02, 03),
    // whatever their tas.
    QTest::newRow("customer settled") << k(WorkReportKind::kCustomer) << s(AgencyScope::kAll)
                                      << c(SettlementChoice::kSettled) << QStringList{"1405/02/01"};
    QTest::newRow("customer unsettled") << k(WorkReportKind::kCustomer) << s(AgencyScope::kAll)
                                        << c(SettlementChoice::kUnsettled) << QStringList{"1405/02/02", "1405/02/03"};
    QTest::newRow("customer both") << k(WorkReportKind::kCustomer) << s(AgencyScope::kAll)
                                   << c(SettlementChoice::kBoth) << all;
    // Driver settled keeps tas 1 (02). Unsettled keeps tas 0 (01, 03), whatever the payment word.
    QTest::newRow("driver settled") << k(WorkReportKind::kDriver) << s(AgencyScope::kAll)
                                    << c(SettlementChoice::kSettled) << QStringList{"1405/02/02"};
    QTest::newRow("driver unsettled") << k(WorkReportKind::kDriver) << s(AgencyScope::kAll)
                                      << c(SettlementChoice::kUnsettled) << QStringList{"1405/02/01", "1405/02/03"};
    // The agency scopes apply the same rules with no code filter, so 04, of code 6, is included.
    QTest::newRow("agency customers settled")
        << k(WorkReportKind::kAgency) << s(AgencyScope::kCustomers) << c(SettlementChoice::kSettled)
        << QStringList{"1405/02/01", "1405/02/04"};
    QTest::newRow("agency drivers settled") << k(WorkReportKind::kAgency) << s(AgencyScope::kDrivers)
                                            << c(SettlementChoice::kSettled) << QStringList{"1405/02/02"};
    QTest::newRow("agency drivers unsettled")
        << k(WorkReportKind::kAgency) << s(AgencyScope::kDrivers) << c(SettlementChoice::kUnsettled)
        << QStringList{"1405/02/01", "1405/02/03", "1405/02/04"};
    // The "all" scope lists every row even when "settled" is chosen.
    QTest::newRow("agency all ignores the choice")
        << k(WorkReportKind::kAgency) << s(AgencyScope::kAll) << c(SettlementChoice::kSettled)
        << QStringList{"1405/02/01", "1405/02/02", "1405/02/03", "1405/02/04"};
  }
  void SettlementChoices() {
    QFETCH(int, kind);
    QFETCH(int, scope);
    QFETCH(int, settlement);
    struct Row {
      const char* date;
      bool paid;
      int tas;
      const char* code;
    };
    // Rows are added with 03 first, so the listed order has to come from the statement. Each row
    // uses one code for both customer and driver.
    for (const Row& r : {Row{"1405/02/03", false, 0, "5"}, Row{"1405/02/01", true, 0, "5"},
                         Row{"1405/02/02", false, 1, "5"}, Row{"1405/02/04", true, 0, "6"}}) {
      Service s;
      s.date = QString::fromLatin1(r.date);
      s.pardakht = r.paid ? w::kPaid : w::kUnpaid;
      s.tas = r.tas;
      s.customer = QString::fromLatin1(r.code);
      s.driver = QString::fromLatin1(r.code);
      AddService(*db_, s);
    }
    WorkReportRequest request = MonthOf(static_cast<WorkReportKind>(kind), static_cast<AgencyScope>(scope),
                                        static_cast<SettlementChoice>(settlement), 2, 1405, 1405);
    // Code 5 for every kind. The agency rows show that it is not used there.
    request.code = QStringLiteral("5");
    QTEST(Listed(request), "dates");
    // The year gives the same rows.
    request.period = ReportPeriod::kYear;
    QTEST(Listed(request), "dates");
  }

  // A code is bound: quotes and SQL in it find nothing; "05" finds customer 5 (Code_M is a number).
  void CodeIsBound() {
    // A default service, found under customer 5.
    AddService(*db_, Service{});
    // The code is bound as a value, so the quote-and-OR text matches no code and changes no
    // clause.
    WorkReportRequest request = DayOf(WorkReportKind::kCustomer, SettlementChoice::kBoth, QStringLiteral("5' or '1'='1"));
    QCOMPARE(Listed(request).size(), 0);
    request.code = QStringLiteral("05");
    // "05" and the Persian 5 both compare as the number 5.
    QCOMPARE(Listed(request).size(), 1);
    request.code = QString::fromUtf8("۵");
    QCOMPARE(Listed(request).size(), 1);
  }

  void Titles_data() {
    QTest::addColumn<WorkReportRequest>("request");
    QTest::addColumn<QString>("title");
    // r is changed step by step, so each row keeps every field set by the rows before it. For
    // example, "agency all day" is still settled with year 1404.
    WorkReportRequest r = DayOf(WorkReportKind::kCustomer, SettlementChoice::kUnsettled);
    QTest::newRow("customer day unsettled") << r << w::kTitleUnsettledDayCustomer + "1405/09/12";
    r.kind = WorkReportKind::kDriver;
    QTest::newRow("driver day unsettled") << r << w::kTitleUnsettledDayDriver + "1405/09/12";
    // Some expected titles run words and the month name together with no space. They are compared
    // exactly as built.
    r = MonthOf(WorkReportKind::kDriver, AgencyScope::kAll, SettlementChoice::kBoth, 7, 1405, 1405);
    QTest::newRow("driver month both") << r << QString::fromUtf8("ليست کل کارکرد در ماهمهر");
    r.kind = WorkReportKind::kCustomer;
    QTest::newRow("customer month both") << r << QString::fromUtf8("ليست کل کارکرددر ماه مهر");
    r.period = ReportPeriod::kYear;
    r.year = 1404;
    r.settlement = SettlementChoice::kSettled;
    QTest::newRow("customer year settled") << r << w::kTitleSettledYear + "1404";
    r.kind = WorkReportKind::kAgency;
    r.scope = AgencyScope::kDrivers;
    // The agency drivers' settled title carries no date, month or year.
    QTest::newRow("agency drivers settled") << r << w::kTitleDriversSettled;
    r.scope = AgencyScope::kAll;
    QTest::newRow("agency all year") << r << QString::fromUtf8("ليست سرويسهاي آژانس درسال1404");
    r.period = ReportPeriod::kDay;
    r.date = QStringLiteral("1404/01/05");
    // The agency day title starts with a blank.
    QTest::newRow("agency all day") << r << QString::fromUtf8(" ليست سرويسهاي تاريخ 1404/01/05");
  }
  void Titles() {
    QFETCH(WorkReportRequest, request);
    QTEST(WorkReportTitle(request), "title");
  }

  void DateBox_data() {
    QTest::addColumn<QString>("typed");
    // Each row gives the typed text and the date expected back. An empty expectation means
    // ReadReportDate returns nullopt.
    QTest::addColumn<QString>("read");  // empty: refused
    QTest::newRow("ascii") << "1405/09/12" << "1405/09/12";
    // Persian digits are read as ASCII ones.
    QTest::newRow("persian digits") << QString::fromUtf8("۱۴۰۵/۰۹/۱۲") << "1405/09/12";
    // Blanks around the date are trimmed.
    QTest::newRow("blanks around") << " 1405/01/31 " << "1405/01/31";
    QTest::newRow("month 13") << "1405/13/01" << "";
    // The seventh month has 30 days.
    QTest::newRow("day 31 of mehr") << "1405/07/31" << "";
    QTest::newRow("day 0") << "1405/07/00" << "";
    // 1403 is a leap year and 1404 is not, so day 30 of the last month is accepted only in 1403.
    QTest::newRow("esfand 30 of a leap year") << "1403/12/30" << "1403/12/30";
    QTest::newRow("esfand 30 of a common year") << "1404/12/30" << "";
    // A blank inside the month's two places is refused.
    QTest::newRow("unfilled mask") << "1405/ 9/12" << "";
    // The bare mask, with no digits, is refused.
    QTest::newRow("empty") << "    /  /  " << "";
  }
  void DateBox() {
    QFETCH(QString, typed);
    QFETCH(QString, read);
    const std::optional<QString> date = ReadReportDate(typed);
    QCOMPARE(date.value_or(QString()), read);
  }

  void YearAndMonth() {
    // 1379 and 1431 are refused and 1380 is accepted. Persian digits are read.
    QCOMPARE(ReadReportYear(QStringLiteral("1379")), std::optional<int>());
    QCOMPARE(ReadReportYear(QStringLiteral("1380")), std::optional<int>(1380));
    QCOMPARE(ReadReportYear(QString::fromUtf8("۱۳۹۰")), std::optional<int>(1390));
    QCOMPARE(ReadReportYear(QStringLiteral("1431")), std::optional<int>());
    QCOMPARE(MonthFromName(QString::fromUtf8("مهر")), 7);
    QCOMPARE(MonthFromName(QString::fromUtf8("اسفند")), 12);
    // The name must match exactly. A trailing blank gives 0, the value for no month.
    QCOMPARE(MonthFromName(QString::fromUtf8("مهر ")), 0);
    QCOMPARE(MonthFromName(QString::fromUtf8("دی")), 0);  // Persian yeh: not the list's name
  }

  // The printout's assignments per mode, and what the total band prints.
  void Printout_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("money");
    const int driver = static_cast<int>(WorkReportKind::kDriver);
    const int agency = static_cast<int>(WorkReportKind::kAgency);
    const int customer = static_cast<int>(WorkReportKind::kCustomer);
    QTest::newRow("driver money") << driver << true;
    QTest::newRow("driver time") << driver << false;
    QTest::newRow("agency money") << agency << true;
    QTest::newRow("agency time") << agency << false;
    QTest::newRow("customer time") << customer << false;
  }
  void Printout() {
    QFETCH(int, kind);
    QFETCH(bool, money);
    // Fares of 1500 paid and 2500 unpaid, with 45 and 30 minutes, so the totals are 4000 and 01:15
    // whichever kind is reported.
    AddService(*db_, Worked(45, With(1500, 150, 3, w::kPaid)));
    AddService(*db_, Worked(30, With(2500, 250, 3, w::kUnpaid)));
    WorkReportRequest request = DayOf(static_cast<WorkReportKind>(kind), SettlementChoice::kBoth);
    request.code = kind == static_cast<int>(WorkReportKind::kCustomer) ? QStringLiteral("5") : QStringLiteral("12");
    const WorkReport report = ReadWorkReport(*db_, request, money);
    const WorkReportTotals& totals = report.totals;
    WorkReportPrint print;
    print.money_mode = money;
    // The total and the subject name are padded with blanks, and the agency name holds quotes. The
    // header checks below expect the subject trimmed and the agency name unchanged.
    print.total = QStringLiteral(" ") + totals.TotalText() + QStringLiteral(" ");
    print.commission = totals.PrintedCommissionText();
    print.agency_name = QString::fromUtf8("آژانس 'ستاره'");
    print.subject_name = QString::fromUtf8(" رضا احمدي ");
    const ReportJob job = WorkReportPrintout(request, print);
    QCOMPARE(job.zoom, 1.25);
    // Every name in the assignments exists in the layout.
    QVERIFY(job.assignments.UnknownNames(job.layout).empty());

    // The printed rows wrap the same rows the totals came from, so the PDF's own sum can be
    // compared with them.
    WorkReportPrintRows rows(report.rows);
    const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, dir_.filePath(QStringLiteral("r.pdf")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 2L);
    // Memo13 is summed while rendering and must match the report's totals.
    QCOMPARE(r.totals.at(QStringLiteral("Memo13")), money ? QStringLiteral("4000") : QStringLiteral("01:15"));
    // Commission columns, their sum and their rules show in money mode only.
    const ReportLayout assigned = Assigned(job.layout, job.assignments);
    for (const ReportColumn& c : assigned.columns) {
      // Memo75 prints Price in money mode and the typed work time TKS in time mode, under the
      // Memo23 title.
      if (c.value.name == QLatin1String("Memo75")) QCOMPARE(c.value.field, money ? QStringLiteral("Price") : QStringLiteral("TKS"));
      if (c.title.name == QLatin1String("Memo23")) QCOMPARE(c.title.text, money ? w::kPrintPaidAmount : w::kColWorkTime);
      // Memo4 and Memo18 are the commission column, shown only in money mode.
      if (c.title.name == QLatin1String("Memo4") || c.value.name == QLatin1String("Memo18")) {
        QCOMPARE(c.title.visible && c.value.visible, money);
      }
    }
    for (const ReportLine& l : assigned.lines) QCOMPARE(l.visible, money);
    if (kind != static_cast<int>(WorkReportKind::kCustomer)) {
      // Memo19, the commission sum of 150 + 250 = 400, is rendered only in money mode. The
      // customer is left out of this check.
      QCOMPARE(r.totals.count(QStringLiteral("Memo19")) > 0, money);
      if (money) QCOMPARE(r.totals.at(QStringLiteral("Memo19")), QStringLiteral("400"));
    }
    for (const ReportMemo& m : assigned.header_memos) {
      if (m.name == QLatin1String("Memo1")) QCOMPARE(m.text, print.agency_name);
      if (m.name == QLatin1String("Memo6")) QCOMPARE(m.text, WorkReportTitle(request));
      if (m.name == QLatin1String("Memo3")) {
        QCOMPARE(m.text, (kind == static_cast<int>(WorkReportKind::kDriver) ? w::kSubjectDriver : w::kSubjectCustomer) +
                             QString::fromUtf8("رضا احمدي"));
      }
    }
  }

  void Printable() {
    // An empty total and a money 0 are not printable. "00:00" is, so a time report with no minutes
    // still prints.
    QVERIFY(!WorkReportPrintable(QString()));
    QVERIFY(!WorkReportPrintable(QStringLiteral(" 0 ")));
    QVERIFY(WorkReportPrintable(QStringLiteral("00:00")));
    QVERIFY(WorkReportPrintable(QStringLiteral("3000")));
  }

  // A year of the agency reaches the indexes of migration 5 and keeps its order.
  void ReportIndexesExist() {
    for (const char* name : {"ix_service_month_tk", "ix_service_driver_month", "ix_service_customer_month",
                             "ix_service_figures", "ix_service_chart"}) {
      // The name is bound as :P1 and looked up in sqlite_master, SQLite's catalog of the database
      // file.
      QVERIFY2(db_->Exists(QStringLiteral("Select name From sqlite_master where type='index' and name=:P1"),
                           {{QStringLiteral(":P1"), QString::fromLatin1(name)}}),
               name);
    }
  }
};

QTEST_MAIN(WorkReportsTest)
#include "tst_work_reports.moc"
