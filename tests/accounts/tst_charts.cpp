// The figures of the yearly and monthly charts against a fresh database.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "support/server_numbers.h"
#include "accounts/charts.h"
#include "accounts/report_fixture.h"
#include "accounts/work_report_words.h"
#include "calendar/jalali.h"

using namespace cabdesk;
using cabdesk::testing::AddService;
using cabdesk::testing::Service;
using cabdesk::testing::Worked;
namespace w = cabdesk::report_work_words;

// Lets a QList of Service be a QTest data column.
Q_DECLARE_METATYPE(QList<cabdesk::testing::Service>)

namespace {

using Services = QList<Service>;

Service On(const char* date, QVariant komo, QVariant tkm) {
  Service s;
  s.date = QString::fromLatin1(date);
  s.komo = std::move(komo);
  s.tkm = std::move(tkm);
  return s;
}

QStringList Labels(const ChartData& d) {
  QStringList l;
  for (const ChartBar& b : d.bars) l << b.label;
  return l;
}

QList<qint64> Values(const ChartData& d) {
  QList<qint64> v;
  for (const ChartBar& b : d.bars) v << b.value;
  return v;
}

}  // namespace

class ChartsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Each test function gets a new database. files_ numbers the file, so no test reads another's
  // rows.
  std::unique_ptr<Database> db_;
  int files_ = 0;

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("charts_test"));
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1.db").arg(++files_))), OpenResult::kOk);
  }
  // Dropping the Database after each test closes it before init opens the next file.
  void cleanup() { db_.reset(); }

  // Twelve bars, the last month first; each the month's sum in the mode.
  void Yearly_data() {
    QTest::addColumn<bool>("money");
    QTest::addColumn<Services>("services");
    QTest::addColumn<QList<qint64>>("values");  // اسفند ... فروردين
    QTest::addColumn<bool>("has_data");
    // Mehr is month 7, at index 12 - 7 = 5, and holds 1000 + 500 = 1500.
    QTest::newRow("only mehr") << true << Services{On("1405/07/03", 1000, 10), On("1405/07/29", 500, 10)}
                               << QList<qint64>{0, 0, 0, 0, 0, 1500, 0, 0, 0, 0, 0, 0} << true;
    // Month 2 sits at index 10. The empty commission adds nothing, so 1000 + 2000 = 3000.
    QTest::newRow("commissions 1000, empty, 2000")
        << true << Services{On("1405/02/01", 1000, 0), On("1405/02/02", QString(), 0), On("1405/02/03", 2000, 0)}
        << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3000, 0} << true;
    // Month 12 sums 0.5 + 0.25 + 1000 = 1000.75, which rounds to 1001 at index 0. Month 1 at the
    // last index holds 1.
    QTest::newRow("fractions and Persian digits, rounded once")
        << true
        << Services{On("1405/12/01", QStringLiteral("0.5"), 0), On("1405/12/02", 0.25, 0),
                    On("1405/12/03", QString::fromUtf8("۱۰۰۰"), 0), On("1405/01/01", 1, 0)}
        << QList<qint64>{1001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1} << true;
    // In time mode the commissions of 999 and the stored TKM of 3 are ignored. 45 + 50 = 95 lands
    // in month 9, at index 3.
    QTest::newRow("time mode sums the typed times")
        << false << Services{Worked(45, On("1405/09/01", 999, 3)), Worked(50, On("1405/09/05", 999, 3))}
        << QList<qint64>{0, 0, 0, 95, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    // All-zero bars mean HasData is false.
    QTest::newRow("all zero or empty") << true
                                       << Services{On("1405/03/01", 0, 30), On("1405/04/01", QString(), 30),
                                                   On("1405/05/01", QVariant(), 30)}
                                       << QList<qint64>(12, 0) << false;
    QTest::newRow("another year only") << true << Services{On("1404/07/03", 1000, 10)} << QList<qint64>(12, 0)
                                       << false;
    QTest::newRow("no services") << false << Services{} << QList<qint64>(12, 0) << false;
  }
  void Yearly() {
    QFETCH(bool, money);
    QFETCH(Services, services);
    for (const Service& s : services) SKIP_ON_SERVER_IF_NOT_NUMBERS(s.komo, s.tkm);
    for (const Service& s : services) AddService(*db_, s);
    QList<int> progress;
    // Collects every progress value reported while the year is gathered.
    const ChartData d = GatherYearlyChart(*db_, 1405, money, [&](int p) { progress << p; });
    QVERIFY(!d.unreadable);
    QStringList months;
    for (int m = 12; m >= 1; --m) months << JalaliMonthName(m);
    QCOMPARE(Labels(d), months);
    QTEST(Values(d), "values");
    QTEST(d.HasData(), "has_data");
    QCOMPARE(d.Title(), money ? w::kChartTitleMoney : w::kChartTitleTime);
    QCOMPARE(d.RightHeading(), w::kChartHeadingYear + QStringLiteral("1405"));
    // Progress starts at 4, ends at 100 and never goes down.
    QCOMPARE(progress.first(), 4);
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
  }

  // One bar per day, the last day first: 31 days in months 1 to 6, 30 in 7 to 12.
  void Monthly_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("farvardin") << 1 << 31;
    QTest::newRow("shahrivar") << 6 << 31;
    QTest::newRow("mehr") << 7 << 30;
    QTest::newRow("esfand") << 12 << 30;
    // Month 0 yields no bars. The services are still written, into month 1 through max(month, 1).
    QTest::newRow("no month chosen") << 0 << 0;
  }
  void Monthly() {
    QFETCH(int, month);
    QFETCH(int, days);
    // Example: month 7 gives "07".
    const QString m = QStringLiteral("%1").arg(std::max(month, 1), 2, 10, QLatin1Char('0'));
    // Two services on day 1 sum to 1000 on the last bar. The one on day 30 sits at index days -
    // 30: 0 in a 30-day month, 1 in a 31-day one.
    AddService(*db_, On(qPrintable(QStringLiteral("1405/%1/01").arg(m)), 700, 10));
    AddService(*db_, On(qPrintable(QStringLiteral("1405/%1/01").arg(m)), 300, 10));
    AddService(*db_, On(qPrintable(QStringLiteral("1405/%1/30").arg(m)), 50, 10));
    const ChartData d = GatherMonthlyChart(*db_, 1405, month, true);
    QCOMPARE(static_cast<int>(d.bars.size()), days);
    if (days == 0) {
      QVERIFY(!d.HasData());
      return;
    }
    QCOMPARE(d.bars.front().label, QString::number(days));
    QCOMPARE(d.bars.back().label, QStringLiteral("1"));
    QCOMPARE(d.bars.back().value, qint64(1000));
    QCOMPARE(d.bars[static_cast<size_t>(days - 30)].value, qint64(50));
    QCOMPARE(d.RightHeading(), w::kChartHeadingYear + QStringLiteral("1405") + w::kChartHeadingMonth + JalaliMonthName(month));
  }

  // A day of four trips in time mode: each trip's own typed times, one of them across midnight;
  // a trip still on the road adds nothing. The clicks' 2 minutes stored on each (TKM) play no part.
  void DayOfTripsInTimeMode() {
    const int worked[] = {90, 45, 30};
    for (int minutes : worked) AddService(*db_, Worked(minutes, On("1405/09/05", 100, 2)));
    Service night = On("1405/09/05", 100, 2);
    // Departs before midnight and returns the next day, as TarekhI; the sum below counts it as 50
    // minutes.
    night.time_out = QString::fromUtf8("11:30 عصر");
    night.time_in = QString::fromUtf8("12:20 صبح");
    night.date_in = QStringLiteral("1405/09/06");
    AddService(*db_, night);
    // A trip with TimeI "0" and no TKM, still on the road.
    Service on_the_road = On("1405/09/05", 100, QVariant());
    on_the_road.time_in = QStringLiteral("0");
    AddService(*db_, on_the_road);
    const ChartData month = GatherMonthlyChart(*db_, 1405, 9, false);
    QVERIFY(!month.unreadable);
    // Month 9 has 30 days, so day 5 sits at index 30 - 5 = 25. The night trip counts on day 5, its
    // departure day, and day 6 stays at 0.
    QCOMPARE(month.bars.at(30 - 5).label, QStringLiteral("5"));
    QCOMPARE(month.bars.at(30 - 5).value, qint64(90 + 45 + 30 + 50));
    QCOMPARE(month.bars.at(30 - 6).value, qint64(0));
    const ChartData year = GatherYearlyChart(*db_, 1405, false);
    // Month 9 is at index 12 - 9 = 3 of the yearly chart, with the same 215.
    QCOMPARE(year.bars.at(12 - 9).value, qint64(215));
    // The work report of the day totals the same minutes.
    WorkReportRequest day;
    day.kind = WorkReportKind::kAgency;
    day.period = ReportPeriod::kDay;
    day.date = QStringLiteral("1405/09/05");
    day.work_year = 1405;
    QCOMPARE(ComputeWorkReportTotals(*db_, day, false).total, qint64(215));
  }

  // A value that is not a number stops the drawing and names the service.
  void Unreadable_data() {
    QTest::addColumn<bool>("money");
    QTest::addColumn<Service>("odd");
    QTest::addColumn<QString>("value");
    // A commission that is not a number, "12o0", is reported in money mode. Malformed departure or
    // return times are reported in time mode.
    QTest::newRow("commission") << true << On("1405/08/04", QStringLiteral("12o0"), 10) << "12o0";
    Service departure = On("1405/08/04", 100, 10);
    departure.time_out = QStringLiteral("x");
    QTest::newRow("departure time") << false << departure << "x";
    Service back = On("1405/08/04", 100, 10);
    back.time_in = QStringLiteral("08:4");
    QTest::newRow("return time") << false << back << "08:4";
  }
  void Unreadable() {
    QFETCH(bool, money);
    QFETCH(Service, odd);
    SKIP_ON_SERVER_IF_NOT_NUMBERS(odd.komo, odd.tkm);
    // This valid service takes R 1 of the day, so the odd one written next is R 2, the R the
    // report names.
    AddService(*db_, On("1405/08/04", 100, 10));
    AddService(*db_, odd);
    // The yearly and monthly gatherers must both report the odd service, and both return no bars.
    for (const ChartData& d : {GatherYearlyChart(*db_, 1405, money), GatherMonthlyChart(*db_, 1405, 8, money)}) {
      QVERIFY(d.unreadable);
      QCOMPARE(d.unreadable->date, QStringLiteral("1405/08/04"));
      QCOMPARE(d.unreadable->r, qint64(2));
      QTEST(d.unreadable->value, "value");
      QVERIFY(d.bars.empty());
    }
  }
};

QTEST_MAIN(ChartsTest)
#include "tst_charts.moc"
