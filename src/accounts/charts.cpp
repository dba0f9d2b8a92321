/*
 * Gathers the figures of the work charts from the KarRozA services table. Each bar is one filtered
 * sum. In money mode, SumCommissions adds Komo as hundredths inside SQL and reads oddly stored
 * values one by one. In time mode, SumWorkMinutes works out each service's minutes from its dates
 * and times. The gatherers walk months 12 to 1 or days last to 1, append one bar per step and
 * report progress. They stop at the first unreadable value and keep no bars.
 */
#include "accounts/charts.h"

#include <QSqlQuery>
#include <algorithm>

#include "accounts/amount_sql.h"
#include "accounts/money.h"
#include "accounts/work_report_words.h"
#include "accounts/work_time.h"
#include "calendar/jalali.h"
#include "data/row_table.h"

namespace cabdesk {

namespace w = report_work_words;

namespace {

// One bar: the sum of the commissions (hundredths, shown as whole rials) or of the working minutes
// of the services the condition selects.
struct BarSum {
  qint64 value = 0;
  std::optional<UnreadableAmount> unreadable;
};

// Money mode: values SQLite holds as numbers are added inside the statement; a text value is read
// here; a blank adds nothing; anything else is reported.
BarSum SumCommissions(const Database& db, const QString& where, const Binds& binds) {
  BarSum bar;
  const QString field = QStringLiteral("Komo");
  const QString odd = amount_sql::OddMoney(field);
  const QString sql =
      QStringLiteral("Select sum(%2), sum(%3) From KarRozA where %1").arg(where, amount_sql::Hundredths(field), odd);
  QSqlQuery q = db.Run(sql, binds);
  qint64 sum = 0;
  qint64 odd_rows = 0;
  if (q.next()) {
    sum = q.value(0).toLongLong();
    odd_rows = q.value(1).toLongLong();
  }
  q.finish();
  // A second pass is made only when odd values exist, and only over those rows, in TK, R order.
  // Each is read with StoredHundredths and added to the statement's sum. The first that cannot be
  // read ends the pass and is reported with its date, R and stored text.
  if (odd_rows > 0) {
    QSqlQuery rows = db.Run(
        QStringLiteral("Select Tarekh, R, %2 From KarRozA where %1 and %3 ORDER BY TK, R").arg(where, field, odd), binds);
    while (rows.next()) {
      const QVariant v = rows.value(2);
      const std::optional<qint64> read = StoredHundredths(v);
      if (!read) {
        bar.unreadable = UnreadableAmount{rows.value(0).toString(), rows.value(1).toLongLong(), field, v.toString()};
        break;
      }
      sum = AddHundredths(sum, *read);
    }
    rows.finish();
  }
  // Hundredths are turned into whole rials once, on the total, after every row has been added.
  bar.value = HundredthsToRials(sum);
  return bar;
}

// Time mode: each service's own working time, from its typed departure and return (the same as
// the work reports add); a service still on the road adds nothing; a time that is no time is
// reported.
BarSum SumWorkMinutes(const Database& db, const QString& where, const Binds& binds) {
  BarSum bar;
  const RowTable rows = ReadRowTable(
      db, QStringLiteral("Select Tarekh, R, Timeo, TarekhI, TimeI From KarRozA where %1 ORDER BY TK, R").arg(where),
      binds);
  for (int row = 0; row < rows.Rows(); ++row) {
    const QString date = rows.Value(row, 0).toString();
    const QString out = rows.Value(row, 2).toString();
    const QString in = rows.Value(row, 4).toString();
    const ServiceWorkTime work = ServiceWorkMinutes(date, out, rows.Value(row, 3).toString(), in);
    // work.field names the time that failed, so the reported text is the departure when it is
    // Timeo and the return otherwise.
    if (work.state == ServiceWorkTime::State::kUnreadable) {
      bar.unreadable = UnreadableAmount{date, rows.Value(row, 1).toLongLong(), work.field,
                                        work.field == QLatin1String("Timeo") ? out : in};
      break;
    }
    // Only a kMinutes result adds; any other readable state, such as a service still on the road,
    // adds nothing.
    if (work.state == ServiceWorkTime::State::kMinutes) bar.value += work.minutes;
  }
  return bar;
}

BarSum SumBar(const Database& db, const QString& where, const Binds& binds, bool money_mode) {
  return money_mode ? SumCommissions(db, where, binds) : SumWorkMinutes(db, where, binds);
}

void Report(const ChartProgress& progress, int percent) {
  // The percentage is capped at 100, because the monthly steps can overshoot it.
  if (progress) progress(std::min(100, percent));
}

}  // namespace

bool ChartData::HasData() const {
  // An empty bar list counts as no data, the same as all zero bars.
  return std::any_of(bars.begin(), bars.end(), [](const ChartBar& b) { return b.value != 0; });
}

QString ChartData::Title() const { return money_mode ? w::kChartTitleMoney : w::kChartTitleTime; }

QString ChartData::RightHeading() const {
  QString heading = w::kChartHeadingYear + QString::number(year);
  if (kind == ChartKind::kMonthly) heading += w::kChartHeadingMonth + JalaliMonthName(month);
  return heading;
}

int ChartDaysInMonth(int month) {
  if (month < 1 || month > 12) return 0;
  // Month 7 gives 30 days, hence 30 bars; a month outside 1 to 12 gives 0, so the monthly loop
  // makes no bar.
  return month <= 6 ? 31 : 30;
}

ChartData GatherYearlyChart(const Database& db, int year, bool money_mode, const ChartProgress& progress) {
  ChartData data;
  data.kind = ChartKind::kYearly;
  data.money_mode = money_mode;
  data.year = year;
  // Progress starts at 4 and gains 8 before each month's sum: 12 for month 12, up to 4 + 12 × 8 =
  // 100 for month 1.
  int percent = 4;
  Report(progress, percent);
  // Counting down puts the last month first in bars, the drawing order.
  for (int m = 12; m >= 1; --m) {
    percent += 8;
    Report(progress, percent);
    const BarSum bar = SumBar(db, QStringLiteral("Mah=:P3 and Sal=:P5"),
                              {{QStringLiteral(":P3"), m}, {QStringLiteral(":P5"), year}}, money_mode);
    if (bar.unreadable) {
      data.unreadable = bar.unreadable;
      // Bars are cleared so that no chart is ever drawn from part of the period.
      data.bars.clear();
      return data;
    }
    data.bars.push_back({JalaliMonthName(m), bar.value});
  }
  return data;
}

ChartData GatherMonthlyChart(const Database& db, int year, int month, bool money_mode, const ChartProgress& progress) {
  ChartData data;
  data.kind = ChartKind::kMonthly;
  data.money_mode = money_mode;
  data.year = year;
  data.month = month;
  // Progress reports 5, then 10, then gains 3 after each day; 30 days end at 100, and 31 days
  // reach 103, which Report caps at 100.
  Report(progress, 5);
  int percent = 10;
  Report(progress, percent);
  for (int d = ChartDaysInMonth(month); d >= 1; --d) {
    const BarSum bar = SumBar(db, QStringLiteral("Mah=:P3 and Sal=:P5 and Roz=:P1"),
                              {{QStringLiteral(":P3"), month}, {QStringLiteral(":P5"), year}, {QStringLiteral(":P1"), d}},
                              money_mode);
    if (bar.unreadable) {
      data.unreadable = bar.unreadable;
      data.bars.clear();
      return data;
    }
    data.bars.push_back({QString::number(d), bar.value});
    percent += 3;
    Report(progress, percent);
  }
  return data;
}

}  // namespace cabdesk
