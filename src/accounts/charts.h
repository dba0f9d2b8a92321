// The figures of the yearly and monthly work charts: one bar per month of a year, or per day of
// a month, measuring the agency's commissions (money mode) or the working minutes (time mode),
// each service's own from its typed departure and return (accounts/work_time.h).
// The bars are kept here, in the order they are drawn, and nowhere else.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "accounts/work_reports.h"
#include "data/database.h"

namespace cabdesk {

enum class ChartKind { kYearly, kMonthly };

struct ChartBar {
  QString label;  // the month's name, or the day's number
  qint64 value = 0;  // whole rials or minutes
};

struct ChartData {
  ChartKind kind = ChartKind::kYearly;
  bool money_mode = true;
  int year = 0;
  int month = 0;  // monthly chart
  // In drawing order: the last month (or day) first.
  std::vector<ChartBar> bars;
  std::optional<UnreadableAmount> unreadable;  // set: nothing is drawn

  // Some bar is not 0.
  bool HasData() const;
  QString Title() const;         // the mode's chart title
  QString RightHeading() const;  // " نمودار كاركرد آژانس درسال " + year (+ " ماه " + month)
};

// Progress as the figures are gathered, 0 to 100.
using ChartProgress = std::function<void(int percent)>;

// Months 12 down to 1 of `year`. Throws DbError when a statement fails.
ChartData GatherYearlyChart(const Database& db, int year, bool money_mode, const ChartProgress& progress = {});
// Days of `month` (1 to 12) of `year`, from the last down to 1; no bar when the month is not
// 1 to 12. Throws DbError when a statement fails.
ChartData GatherMonthlyChart(const Database& db, int year, int month, bool money_mode,
                             const ChartProgress& progress = {});

// Days a month's chart has: 31 for months 1 to 6, 30 for 7 to 12.
int ChartDaysInMonth(int month);

}  // namespace cabdesk
