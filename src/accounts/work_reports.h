// The work reports of a customer, of a driver and of the whole agency: which services of a day,
// a month or a year they list, their count and totals in money mode or time mode, their titles,
// and the checks of the period the operator typed.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "accounts/work_report_rows.h"
#include "data/database.h"

namespace cabdesk {

enum class WorkReportKind { kCustomer, kDriver, kAgency };
enum class ReportPeriod { kDay, kMonth, kYear };
enum class SettlementChoice { kSettled, kBoth, kUnsettled };
// The agency report's view of the services: as customers' work (settled on Pardakht), every
// service, or as drivers' work (settled on Tas).
enum class AgencyScope { kCustomers, kAll, kDrivers };

// What the report window gathered.
struct WorkReportRequest {
  WorkReportKind kind = WorkReportKind::kCustomer;
  AgencyScope scope = AgencyScope::kAll;  // agency report only
  ReportPeriod period = ReportPeriod::kDay;
  SettlementChoice settlement = SettlementChoice::kSettled;
  QString code;       // customer or driver code (customer and driver reports)
  QString date;       // day: 'yyyy/mm/dd' with ASCII digits
  int month = 0;      // month: 1 to 12, always of the working year
  int year = 0;       // year: the year box
  int work_year = 0;  // the year of WorkDate
};

// The statement the grid shows and the printout prints, with its values (P1 code, P2 settlement
// word or 0/1, P3 date, month or year, P5 working year).
struct WorkReportStatement {
  QString sql;
  Binds binds;
};
WorkReportStatement WorkReportQuery(const WorkReportRequest& request);

// A service whose fare or commission cannot be read as a number, or whose departure or return
// time is no time.
struct UnreadableAmount {
  QString date;   // Tarekh
  qint64 r = 0;   // R, the service's number within its day
  QString field;  // "Price", "Komo", "Timeo" or "TimeI"
  QString value;
};
// "the fare of the service 5 of 1405/09/12 is not a number: abc" in Persian.
QString UnreadableAmountMessage(const UnreadableAmount& bad);

struct WorkReportTotals {
  qint64 count = 0;
  // Money mode: fares in hundredths of a rial; time mode: working minutes.
  qint64 total = 0;
  // Commissions of the rows that add (the window's box), and of every listed row (the printout's
  // sum under the commission column), in hundredths. Money mode only.
  qint64 commission = 0;
  qint64 printed_commission = 0;
  std::optional<UnreadableAmount> unreadable;  // set: no total is shown
  bool money_mode = true;

  // Whole rials in money mode, 'hh:mm' of the minutes in time mode.
  QString TotalText() const;
  QString CommissionText() const;
  QString PrintedCommissionText() const;
};

// The report's services, read by its one statement (WorkReportQuery), and their count and totals,
// added from those same rows: the fares (`Price`) and the commissions (`Komo`) in money mode, the
// working minutes in time mode, each service's own from its typed departure and return
// (ServiceWorkMinutes; a service still on the road adds nothing). The customer and agency reports
// add every row; the driver report adds only rows paid ("شده") or unpaid ("نشده"). Empty values add
// nothing; a value that is not a number, or a time that is no time, is reported, never taken as 0.
// Throws DbError when the statement fails.
struct WorkReport {
  std::shared_ptr<const WorkReportRows> rows;
  WorkReportTotals totals;
};
WorkReport ReadWorkReport(const Database& db, const WorkReportRequest& request, bool money_mode);
// The totals of ReadWorkReport.
WorkReportTotals ComputeWorkReportTotals(const Database& db, const WorkReportRequest& request, bool money_mode);

// The report's title (printout `Memo6`).
QString WorkReportTitle(const WorkReportRequest& request);

// The grid's columns, in order from the right: field and title.
struct GridColumn {
  QString field;
  QString title;
};
std::vector<GridColumn> WorkReportColumns(WorkReportKind kind, bool money_mode);

// The date box's text as a date: Persian or ASCII digits, 'yyyy/mm/dd', a day that exists in
// the Jalali calendar. The text with ASCII digits, or nothing.
std::optional<QString> ReadReportDate(const QString& typed);
// The month list's text: 1 to 12 when it is exactly one of the twelve names, else 0.
int MonthFromName(const QString& text);
// The year box's text: the year when it is a number from 1380 to 1430, else nothing.
std::optional<int> ReadReportYear(const QString& typed);

inline constexpr int kFirstReportYear = 1380;
inline constexpr int kLastReportYear = 1430;

}  // namespace cabdesk
