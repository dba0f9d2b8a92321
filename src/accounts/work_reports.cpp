/*
 * Builds and runs the work report query over KarRozA and turns its rows into the totals, titles,
 * grid columns and parsed inputs the windows use. WorkReportQuery joins the fixed column list, a
 * WHERE clause chosen from the report kind, scope, settlement and period, and the ordering.
 * WhereBinds then binds only the placeholders that clause contains. ReadWorkReport runs that
 * statement and walks the rows once: it sums fare and commission in hundredths in money mode, or
 * work minutes in time mode. It then hands the table, with one minute value per row, to
 * WorkReportRows. The first value that can't be read is recorded, and it zeroes every total.
 */
#include "accounts/work_reports.h"

#include "accounts/date_box.h"
#include "accounts/money.h"
#include "accounts/work_report_words.h"
#include "accounts/work_time.h"
#include "calendar/jalali.h"
#include "data/row_table.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace w = report_work_words;

namespace {

// The columns the windows show, the printouts print and the totals add; not the addresses,
// telephones and car details a service also carries, which would only be read to be left out.
const QString kSelect = QStringLiteral(
    "Select R, Tarekh, TK, Timeo, TimeI, TarekhI, TKS, TKM, Code_M, NF_M, Family, Target, Price, DKomo, Komo, "
    "Code_R, NF_R, Pardakht, Tas, TasM From KarRozA where ");
// Rows come back ordered by TK, and both the grid and the printout keep that order.
const QString kOrder = QStringLiteral(" ORDER BY TK");

// The customer's side of the settlement: a service is settled with the customer when he paid the
// driver ("شده") or has since paid the agency (TasM 1); unsettled when neither.
QString CustomerSettledSql(const WorkReportRequest& q) {
  // Each result ends in "and " because the period condition is appended after it. coalesce makes a
  // NULL TasM count as not yet settled with the agency.
  return q.settlement == SettlementChoice::kSettled ? QStringLiteral("(Pardakht=:P2 or TasM=1) and ")
                                                    : QStringLiteral("Pardakht=:P2 and coalesce(TasM,0)=0 and ");
}

// The condition of the statement.
QString WhereClause(const WorkReportRequest& q) {
  // With both settlement states chosen, no settlement condition is added and :P2 never appears.
  const bool both = q.settlement == SettlementChoice::kBoth;
  // Customer and driver reports always filter on the subject's code through :P1, in Code_M or
  // Code_R.
  if (q.kind != WorkReportKind::kAgency) {
    const QString subject = q.kind == WorkReportKind::kCustomer ? QStringLiteral("Code_M=:P1 and ")
                                                                : QStringLiteral("Code_R=:P1 and ");
    const QString settled = both ? QString()
                                 : (q.kind == WorkReportKind::kCustomer ? CustomerSettledSql(q)
                                                                        : QStringLiteral("Tas=:P2 and "));
    switch (q.period) {
      case ReportPeriod::kDay: return subject + settled + QStringLiteral("Tarekh=:P3");
      // Mah alone repeats every year, so a month is also tied to the working year through :P5.
      case ReportPeriod::kMonth: return subject + settled + QStringLiteral("Sal=:P5 and Mah=:P3");
      case ReportPeriod::kYear: return subject + settled + QStringLiteral("Sal=:P3");
    }
  }
  // An agency report over all services ignores the settlement choice, and any agency scope with
  // both states keeps only the period condition.
  if (q.scope == AgencyScope::kAll || both) {
    switch (q.period) {
      case ReportPeriod::kDay: return QStringLiteral("Tarekh=:P3");
      case ReportPeriod::kMonth:
        // Both strings test the same two columns; only the order of the text differs.
        return q.scope == AgencyScope::kAll ? QStringLiteral("Mah=:P3 and Sal=:P5")
                                            : QStringLiteral("Sal=:P5 and Mah=:P3");
      case ReportPeriod::kYear: return QStringLiteral("Sal=:P3");
    }
  }
  // Reached only for the agency's customer or driver scope with a single settlement state.
  const QString settled =
      q.scope == AgencyScope::kCustomers ? CustomerSettledSql(q) : QStringLiteral("Tas=:P2 and ");
  switch (q.period) {
    case ReportPeriod::kDay: return settled + QStringLiteral("Tarekh=:P3");
    case ReportPeriod::kMonth: return settled + QStringLiteral("Mah=:P3 and Sal=:P5");
    case ReportPeriod::kYear: return settled + QStringLiteral("Sal=:P3");
  }
  // Reached only if the period is none of the three enum values; the clause is then empty.
  return QString();
}

// Settlement on the customer's side is the word in Pardakht (and TasM), on the driver's side 1/0 in Tas.
bool SettlesOnPardakht(const WorkReportRequest& q) {
  // Only these reports test the Pardakht word; the driver report and the agency's driver scope
  // test Tas as 1 or 0.
  return q.kind == WorkReportKind::kCustomer || (q.kind == WorkReportKind::kAgency && q.scope == AgencyScope::kCustomers);
}

// Every bind is added only when its placeholder is in the clause. For example, an agency month
// report over all services gets just :P3 and :P5.
Binds WhereBinds(const WorkReportRequest& q, const QString& where) {
  Binds binds;
  if (where.contains(QStringLiteral(":P1"))) {
    const QString code = ToAsciiDigits(q.code.trimmed());
    // Driver codes are bound as text.
    if (q.kind != WorkReportKind::kCustomer) {
      binds.emplace_back(QStringLiteral(":P1"), code);
    } else {
      // The customer's code column holds numbers: a typed code is compared as the number it
      // reads as ("05" is customer 5); one that reads as no number matches no one (bound as NULL,
      // which a server's number column takes where it would refuse the text).
      bool whole = false;
      bool number = false;
      // "05" reads as whole, so it binds the integer 5. "5.5" fails as a whole number but reads as
      // a double. "abc" fails both and binds a null QVariant.
      const qlonglong n = code.toLongLong(&whole);
      const double d = code.toDouble(&number);
      binds.emplace_back(QStringLiteral(":P1"), whole ? QVariant(n) : number ? QVariant(d) : QVariant());
    }
  }
  if (where.contains(QStringLiteral(":P2"))) {
    // Anything but kSettled reaches here only as kUnsettled, because kBoth produces no :P2.
    const bool settled = q.settlement == SettlementChoice::kSettled;
    if (SettlesOnPardakht(q)) {
      binds.emplace_back(QStringLiteral(":P2"), settled ? w::kPaid : w::kUnpaid);
    } else {
      binds.emplace_back(QStringLiteral(":P2"), settled ? 1 : 0);
    }
  }
  // :P3 always carries the period's own value: the date text, the month number or the year.
  switch (q.period) {
    case ReportPeriod::kDay: binds.emplace_back(QStringLiteral(":P3"), q.date); break;
    case ReportPeriod::kMonth: binds.emplace_back(QStringLiteral(":P3"), q.month); break;
    case ReportPeriod::kYear: binds.emplace_back(QStringLiteral(":P3"), q.year); break;
  }
  // The month is always a month of the working year.
  if (where.contains(QStringLiteral(":P5"))) binds.emplace_back(QStringLiteral(":P5"), q.work_year);
  return binds;
}

// A null value or whitespace-only text counts as no amount, so it is skipped rather than reported
// as unreadable.
bool IsBlank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

}  // namespace

WorkReportStatement WorkReportQuery(const WorkReportRequest& request) {
  const QString where = WhereClause(request);
  return {kSelect + where + kOrder, WhereBinds(request, where)};
}

QString UnreadableAmountMessage(const UnreadableAmount& bad) {
  QString what = w::kBadFare;
  if (bad.field == QLatin1String("Komo")) what = w::kBadCommission;
  if (bad.field == QLatin1String("Timeo")) what = w::kBadTimeOut;
  if (bad.field == QLatin1String("TimeI")) what = w::kBadTimeIn;
  // arg(bad.r) fills %1. The two-argument arg then fills %2 and %3 in a single pass, so a %
  // sequence inside the date is never substituted again.
  return what.arg(bad.r).arg(bad.date, bad.value);
}

QString WorkReportTotals::TotalText() const {
  // In money mode the total is held in hundredths and shown in rials; in time mode it is a count
  // of minutes.
  return money_mode ? QString::number(HundredthsToRials(total)) : MinutesToHHMM(total);
}
QString WorkReportTotals::CommissionText() const { return QString::number(HundredthsToRials(commission)); }
// The printed commission includes rows that the window's commission leaves out; see the loop
// below.
QString WorkReportTotals::PrintedCommissionText() const {
  return QString::number(HundredthsToRials(printed_commission));
}

WorkReport ReadWorkReport(const Database& db, const WorkReportRequest& request, bool money_mode) {
  const WorkReportStatement statement = WorkReportQuery(request);
  RowTable table = ReadRowTable(db, statement.sql, statement.binds);
  WorkReportTotals t;
  t.money_mode = money_mode;
  // The count covers every returned row, including driver rows that add nothing to the totals.
  t.count = table.Rows();
  const int date = table.FieldIndex(QStringLiteral("Tarekh"));
  const int number = table.FieldIndex(QStringLiteral("R"));
  const int price = table.FieldIndex(QStringLiteral("Price"));
  const int komo = table.FieldIndex(QStringLiteral("Komo"));
  const int pardakht = table.FieldIndex(QStringLiteral("Pardakht"));
  const int time_out = table.FieldIndex(QStringLiteral("Timeo"));
  const int time_in = table.FieldIndex(QStringLiteral("TimeI"));
  const int date_in = table.FieldIndex(QStringLiteral("TarekhI"));
  // The driver report adds only rows paid or unpaid; the others are counted.
  const bool driver = request.kind == WorkReportKind::kDriver;
  // Customer reports never read Komo; only driver and agency reports in money mode total the
  // commission.
  const bool commissions = money_mode && request.kind != WorkReportKind::kCustomer;
  std::vector<qint64> minutes;
  // In time mode exactly one value is pushed per row, -1 when the row has no minutes. This keeps
  // the vector's indices aligned with the table's rows.
  if (!money_mode) minutes.reserve(size_t(table.Rows()));

  for (int row = 0; row < table.Rows(); ++row) {
    bool adds = true;
    if (driver) {
      const QString p = table.Value(row, pardakht).toString();
      // A driver row adds only when Pardakht is exactly one of the two words. An empty or
      // different value leaves the row counted but not summed.
      adds = p == w::kPaid || p == w::kUnpaid;
    }
    // Only the first unreadable value is kept; later ones are not recorded.
    auto bad = [&](const QString& field, const QVariant& v) {
      if (t.unreadable) return;
      t.unreadable = UnreadableAmount{table.Value(row, date).toString(), table.Value(row, number).toLongLong(), field,
                                      v.toString()};
    };
    if (money_mode) {
      if (adds) {
        const QVariant v = table.Value(row, price);
        if (!IsBlank(v)) {
          const std::optional<qint64> h = StoredHundredths(v);
          if (h) {
            t.total = AddHundredths(t.total, *h);
          } else {
            bad(QStringLiteral("Price"), v);
          }
        }
      }
      if (commissions) {
        const QVariant v = table.Value(row, komo);
        if (!IsBlank(v)) {
          const std::optional<qint64> h = StoredHundredths(v);
          if (h) {
            t.printed_commission = AddHundredths(t.printed_commission, *h);
            // Every row's commission goes into the printed total, but only adding rows go into the
            // shown one. The two match for the agency, where every row adds, and can differ for a
            // driver.
            if (adds) t.commission = AddHundredths(t.commission, *h);
          } else {
            bad(QStringLiteral("Komo"), v);
          }
        }
      }
      // A money-mode row ends here and never reaches the time calculation.
      continue;
    }
    const QString out = table.Value(row, time_out).toString();
    const QString in = table.Value(row, time_in).toString();
    const ServiceWorkTime work =
        ServiceWorkMinutes(table.Value(row, date).toString(), out, table.Value(row, date_in).toString(), in);
    // (The date is read again only for the message of a time that is no time.)
    minutes.push_back(work.state == ServiceWorkTime::State::kMinutes ? work.minutes : -1);
    // A row that doesn't add still got its minutes entry above and is just left out of the sum.
    if (!adds) continue;
    if (work.state == ServiceWorkTime::State::kMinutes) t.total += work.minutes;
    // An unreadable state reports the raw text of the field it names. Any other state that isn't
    // kMinutes adds nothing and reports nothing.
    if (work.state == ServiceWorkTime::State::kUnreadable) bad(work.field, work.field == QLatin1String("Timeo") ? out : in);
  }
  // Once any value fails to read, all three totals are zeroed so a partial sum is never shown. The
  // count is kept.
  if (t.unreadable) {
    t.total = 0;
    t.commission = 0;
    t.printed_commission = 0;
  }
  WorkReport report;
  report.rows = std::make_shared<const WorkReportRows>(std::move(table), money_mode, std::move(minutes));
  report.totals = t;
  return report;
}

// Runs the full read, including building the rows, and keeps only the totals.
WorkReportTotals ComputeWorkReportTotals(const Database& db, const WorkReportRequest& request, bool money_mode) {
  return ReadWorkReport(db, request, money_mode).totals;
}

QString WorkReportTitle(const WorkReportRequest& q) {
  const bool settled = q.settlement == SettlementChoice::kSettled;
  const bool unsettled = q.settlement == SettlementChoice::kUnsettled;
  const QString date = q.date.trimmed();
  const QString month = JalaliMonthName(q.month);
  const QString year = QString::number(q.year);
  if (q.kind == WorkReportKind::kAgency) {
    switch (q.scope) {
      // Agency titles for the customer or driver scope name the settlement but no period.
      case AgencyScope::kCustomers:
        return settled ? w::kTitleCustomersSettled : unsettled ? w::kTitleCustomersUnsettled : w::kTitleCustomers;
      case AgencyScope::kDrivers:
        return settled ? w::kTitleDriversSettled : unsettled ? w::kTitleDriversUnsettled : w::kTitleDrivers;
      case AgencyScope::kAll:
        switch (q.period) {
          case ReportPeriod::kDay: return w::kTitleAllDay + q.date;
          case ReportPeriod::kMonth: return w::kTitleAllMonth + month;
          case ReportPeriod::kYear: return w::kTitleAllYear + year;
        }
    }
    return QString();
  }
  const bool customer = q.kind == WorkReportKind::kCustomer;
  switch (q.period) {
    case ReportPeriod::kDay:
      if (settled) return w::kTitleSettledDay + date;
      if (unsettled) return (customer ? w::kTitleUnsettledDayCustomer : w::kTitleUnsettledDayDriver) + date;
      return (customer ? w::kTitleAllDayCustomer : w::kTitleAllDayDriver) + date;
    case ReportPeriod::kMonth:
      if (settled) return w::kTitleSettledMonth + month;
      if (unsettled) return w::kTitleUnsettledMonth + month;
      return (customer ? w::kTitleAllMonthCustomer : w::kTitleAllMonthDriver) + month;
    case ReportPeriod::kYear:
      if (settled) return w::kTitleSettledYear + year;
      if (unsettled) return w::kTitleUnsettledYear + year;
      return (customer ? w::kTitleAllYearCustomer : w::kTitleAllYearDriver) + year;
  }
  return QString();
}

// Money mode shows amounts (Price, plus Komo and DKomo for drivers and the agency); time mode
// shows the TKS work time column instead.
std::vector<GridColumn> WorkReportColumns(WorkReportKind kind, bool money_mode) {
  auto c = [](const char* field, const QString& title) { return GridColumn{QString::fromLatin1(field), title}; };
  switch (kind) {
    case WorkReportKind::kCustomer:
      return {c("Tarekh", w::kColDate), c("Timeo", w::kColTimeOut), c("TimeI", w::kColTimeIn),
              money_mode ? c("Price", w::kColPrice) : c("TKS", w::kColWorkTime), c("NF_R", w::kColDriverName),
              c("Target", w::kColTarget)};
    case WorkReportKind::kDriver:
      if (money_mode) {
        return {c("Tarekh", w::kColDate),       c("Timeo", w::kColTimeOut), c("TimeI", w::kColTimeIn),
                c("Komo", w::kColCommission),   c("DKomo", w::kColPercent), c("Price", w::kColPrice),
                c("NF_M", w::kColCustomerName), c("Family", w::kColCustomerFamily), c("Target", w::kColTarget)};
      }
      return {c("Tarekh", w::kColDate), c("Timeo", w::kColTimeOut), c("TimeI", w::kColTimeIn),
              c("TKS", w::kColWorkTime), c("Price", w::kColPrice), c("Family", w::kColCustomerFamily),
              c("Target", w::kColTarget)};
    case WorkReportKind::kAgency:
      if (money_mode) {
        return {c("Tarekh", w::kColDate),        c("Timeo", w::kColTime),       c("Komo", w::kColCommission),
                c("DKomo", w::kColPercent),      c("Price", w::kColPrice),      c("NF_R", w::kColDriverName),
                c("NF_M", w::kColCustomerName),  c("Family", w::kColCustomerFamily), c("Target", w::kColTarget)};
      }
      return {c("Tarekh", w::kColDate),       c("Timeo", w::kColTime),          c("TKS", w::kColWorkTime),
              c("NF_R", w::kColDriverName),   c("NF_M", w::kColCustomerName),   c("Family", w::kColCustomerFamily),
              c("Target", w::kColTarget)};
  }
  return {};
}

std::optional<QString> ReadReportDate(const QString& typed) {
  const DateBoxText box = ReadDateBox(typed);
  // Any state other than kValid makes the date unreadable for a report.
  if (box.state != DateBoxText::State::kValid) return std::nullopt;
  return box.date;
}

// Matches the text exactly against the twelve month names and returns 1 to 12, or 0 when no name
// matches.
int MonthFromName(const QString& text) {
  for (int m = 1; m <= 12; ++m) {
    if (text == JalaliMonthName(m)) return m;
  }
  return 0;
}

std::optional<int> ReadReportYear(const QString& typed) {
  const QString t = ToAsciiDigits(typed.trimmed());
  // After digit conversion and trimming, the year must be all digits, at most four of them, and
  // within the range of report years checked below.
  if (!IsAllDigits(t) || t.size() > 4) return std::nullopt;
  const int year = t.toInt();
  if (year < kFirstReportYear || year > kLastReportYear) return std::nullopt;
  return year;
}

}  // namespace cabdesk
