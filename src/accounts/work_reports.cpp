#include "accounts/work_reports.h"

#include <QSqlQuery>

#include "accounts/amount_sql.h"
#include "accounts/date_box.h"
#include "accounts/money.h"
#include "accounts/work_report_words.h"
#include "calendar/jalali.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace w = report_work_words;

namespace {

const QString kSelect = QStringLiteral("Select * From KarRozA where ");
const QString kOrder = QStringLiteral(" ORDER BY TK");

// The customer's side of the settlement: a service is settled with the customer when he paid the
// driver ("شده") or has since paid the agency (TasM 1); unsettled when neither.
QString CustomerSettledSql(const WorkReportRequest& q) {
  return q.settlement == SettlementChoice::kSettled ? QStringLiteral("(Pardakht=:P2 or TasM=1) and ")
                                                    : QStringLiteral("Pardakht=:P2 and coalesce(TasM,0)=0 and ");
}

// The condition of the statement.
QString WhereClause(const WorkReportRequest& q) {
  const bool both = q.settlement == SettlementChoice::kBoth;
  if (q.kind != WorkReportKind::kAgency) {
    const QString subject = q.kind == WorkReportKind::kCustomer ? QStringLiteral("Code_M=:P1 and ")
                                                                : QStringLiteral("Code_R=:P1 and ");
    const QString settled = both ? QString()
                                 : (q.kind == WorkReportKind::kCustomer ? CustomerSettledSql(q)
                                                                        : QStringLiteral("Tas=:P2 and "));
    switch (q.period) {
      case ReportPeriod::kDay: return subject + settled + QStringLiteral("Tarekh=:P3");
      case ReportPeriod::kMonth: return subject + settled + QStringLiteral("Sal=:P5 and Mah=:P3");
      case ReportPeriod::kYear: return subject + settled + QStringLiteral("Sal=:P3");
    }
  }
  if (q.scope == AgencyScope::kAll || both) {
    switch (q.period) {
      case ReportPeriod::kDay: return QStringLiteral("Tarekh=:P3");
      case ReportPeriod::kMonth:
        return q.scope == AgencyScope::kAll ? QStringLiteral("Mah=:P3 and Sal=:P5")
                                            : QStringLiteral("Sal=:P5 and Mah=:P3");
      case ReportPeriod::kYear: return QStringLiteral("Sal=:P3");
    }
  }
  const QString settled =
      q.scope == AgencyScope::kCustomers ? CustomerSettledSql(q) : QStringLiteral("Tas=:P2 and ");
  switch (q.period) {
    case ReportPeriod::kDay: return settled + QStringLiteral("Tarekh=:P3");
    case ReportPeriod::kMonth: return settled + QStringLiteral("Mah=:P3 and Sal=:P5");
    case ReportPeriod::kYear: return settled + QStringLiteral("Sal=:P3");
  }
  return QString();
}

// Settlement on the customer's side is the word in Pardakht (and TasM), on the driver's side 1/0 in Tas.
bool SettlesOnPardakht(const WorkReportRequest& q) {
  return q.kind == WorkReportKind::kCustomer || (q.kind == WorkReportKind::kAgency && q.scope == AgencyScope::kCustomers);
}

Binds WhereBinds(const WorkReportRequest& q, const QString& where) {
  Binds binds;
  if (where.contains(QStringLiteral(":P1"))) {
    const QString code = ToAsciiDigits(q.code.trimmed());
    if (q.kind != WorkReportKind::kCustomer) {
      binds.emplace_back(QStringLiteral(":P1"), code);
    } else {
      // The customer's code column holds numbers: a typed code is compared as the number it
      // reads as ("05" is customer 5); one that reads as no number matches no one (bound as NULL,
      // which a server's number column takes where it would refuse the text).
      bool whole = false;
      bool number = false;
      const qlonglong n = code.toLongLong(&whole);
      const double d = code.toDouble(&number);
      binds.emplace_back(QStringLiteral(":P1"), whole ? QVariant(n) : number ? QVariant(d) : QVariant());
    }
  }
  if (where.contains(QStringLiteral(":P2"))) {
    const bool settled = q.settlement == SettlementChoice::kSettled;
    if (SettlesOnPardakht(q)) {
      binds.emplace_back(QStringLiteral(":P2"), settled ? w::kPaid : w::kUnpaid);
    } else {
      binds.emplace_back(QStringLiteral(":P2"), settled ? 1 : 0);
    }
  }
  switch (q.period) {
    case ReportPeriod::kDay: binds.emplace_back(QStringLiteral(":P3"), q.date); break;
    case ReportPeriod::kMonth: binds.emplace_back(QStringLiteral(":P3"), q.month); break;
    case ReportPeriod::kYear: binds.emplace_back(QStringLiteral(":P3"), q.year); break;
  }
  // The month is always a month of the working year.
  if (where.contains(QStringLiteral(":P5"))) binds.emplace_back(QStringLiteral(":P5"), q.work_year);
  return binds;
}

QString HundredthsSql(const QString& col) { return amount_sql::Hundredths(col); }
QString MinutesSql(const QString& col) { return amount_sql::Minutes(col); }
QString OddMoneySql(const QString& col) { return amount_sql::OddMoney(col); }
QString OddMinutesSql(const QString& col) { return amount_sql::OddMinutes(col); }

bool IsBlank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

std::optional<qint64> ReadMinutes(const QVariant& v) {
  const QString t = ToAsciiDigits(v.toString().trimmed());
  if (!IsAllDigits(t) || t.size() > 12) return std::nullopt;
  return t.toLongLong();
}

}  // namespace

WorkReportStatement WorkReportQuery(const WorkReportRequest& request) {
  const QString where = WhereClause(request);
  return {kSelect + where + kOrder, WhereBinds(request, where)};
}

QString UnreadableAmountMessage(const UnreadableAmount& bad) {
  QString what = w::kBadFare;
  if (bad.field == QLatin1String("Komo")) what = w::kBadCommission;
  if (bad.field == QLatin1String("TKM")) what = w::kBadMinutes;
  return what.arg(bad.r).arg(bad.date, bad.value);
}

QString WorkReportTotals::TotalText() const {
  return money_mode ? QString::number(HundredthsToRials(total)) : MinutesToHHMM(total);
}
QString WorkReportTotals::CommissionText() const { return QString::number(HundredthsToRials(commission)); }
QString WorkReportTotals::PrintedCommissionText() const {
  return QString::number(HundredthsToRials(printed_commission));
}

WorkReportTotals ComputeWorkReportTotals(const Database& db, const WorkReportRequest& request, bool money_mode) {
  WorkReportTotals t;
  t.money_mode = money_mode;
  const QString where = WhereClause(request);
  Binds binds = WhereBinds(request, where);
  // The driver report adds only rows paid or unpaid; the others are counted.
  QString adds = QStringLiteral("1=1");
  if (request.kind == WorkReportKind::kDriver) {
    adds = QStringLiteral("(Pardakht=:W1 OR Pardakht=:W2)");
    binds.emplace_back(QStringLiteral(":W1"), w::kPaid);
    binds.emplace_back(QStringLiteral(":W2"), w::kUnpaid);
  }
  const bool commissions = money_mode && request.kind != WorkReportKind::kCustomer;
  // Values SQLite holds as numbers are added inside the statement, in integers; the rare text
  // value (Persian digits, a typing slip) is read below, row by row.
  QString amount_sql = money_mode ? HundredthsSql(QStringLiteral("Price")) : MinutesSql(QStringLiteral("TKM"));
  QString odd = money_mode ? OddMoneySql(QStringLiteral("Price")) : OddMinutesSql(QStringLiteral("TKM"));
  QString odd_komo = commissions ? OddMoneySql(QStringLiteral("Komo")) : QStringLiteral("0");
  const QString sql =
      QStringLiteral(
          "Select count(*), sum(CASE WHEN %2 THEN %3 END), sum(CASE WHEN %2 THEN %4 END), %5, "
          "sum(CASE WHEN (%2 AND %6=1) OR %7=1 THEN 1 ELSE 0 END) From KarRozA where %1")
          .arg(where, adds, amount_sql, commissions ? HundredthsSql(QStringLiteral("Komo")) : QStringLiteral("0"),
               commissions ? QStringLiteral("sum(%1)").arg(HundredthsSql(QStringLiteral("Komo"))) : QStringLiteral("0"),
               odd, odd_komo);
  QSqlQuery q = db.Run(sql, binds);
  qint64 odd_rows = 0;
  if (q.next()) {
    t.count = q.value(0).toLongLong();
    t.total = q.value(1).toLongLong();
    t.commission = q.value(2).toLongLong();
    t.printed_commission = q.value(3).toLongLong();
    odd_rows = q.value(4).toLongLong();
  }
  q.finish();
  if (odd_rows == 0) return t;

  QSqlQuery rows = db.Run(
      QStringLiteral("Select Tarekh, R, Price, Komo, TKM, %2 From KarRozA where %1 and (%3 OR %4) ORDER BY TK, R")
          .arg(where, adds, odd, odd_komo),
      binds);
  while (rows.next()) {
    const bool row_adds = rows.value(5).toBool();
    auto bad = [&](const char* field, const QVariant& v) {
      t.unreadable = UnreadableAmount{rows.value(0).toString(), rows.value(1).toLongLong(), QString::fromLatin1(field),
                                      v.toString()};
    };
    if (money_mode) {
      const QVariant price = rows.value(2);
      if (row_adds && !IsBlank(price) && price.typeId() != QMetaType::LongLong && price.typeId() != QMetaType::Double) {
        const std::optional<qint64> h = StoredHundredths(price);
        if (!h) {
          bad("Price", price);
          break;
        }
        t.total = AddHundredths(t.total, *h);
      }
      const QVariant komo = rows.value(3);
      if (commissions && !IsBlank(komo) && komo.typeId() != QMetaType::LongLong && komo.typeId() != QMetaType::Double) {
        const std::optional<qint64> h = StoredHundredths(komo);
        if (!h) {
          bad("Komo", komo);
          break;
        }
        t.printed_commission = AddHundredths(t.printed_commission, *h);
        if (row_adds) t.commission = AddHundredths(t.commission, *h);
      }
    } else {
      const QVariant minutes = rows.value(4);
      if (row_adds && !IsBlank(minutes) && minutes.typeId() != QMetaType::LongLong) {
        const std::optional<qint64> m = ReadMinutes(minutes);
        if (!m) {
          bad("TKM", minutes);
          break;
        }
        t.total += *m;
      }
    }
  }
  rows.finish();
  return t;
}

QString WorkReportTitle(const WorkReportRequest& q) {
  const bool settled = q.settlement == SettlementChoice::kSettled;
  const bool unsettled = q.settlement == SettlementChoice::kUnsettled;
  const QString date = q.date.trimmed();
  const QString month = JalaliMonthName(q.month);
  const QString year = QString::number(q.year);
  if (q.kind == WorkReportKind::kAgency) {
    switch (q.scope) {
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
  if (box.state != DateBoxText::State::kValid) return std::nullopt;
  return box.date;
}

int MonthFromName(const QString& text) {
  for (int m = 1; m <= 12; ++m) {
    if (text == JalaliMonthName(m)) return m;
  }
  return 0;
}

std::optional<int> ReadReportYear(const QString& typed) {
  const QString t = ToAsciiDigits(typed.trimmed());
  if (!IsAllDigits(t) || t.size() > 4) return std::nullopt;
  const int year = t.toInt();
  if (year < kFirstReportYear || year > kLastReportYear) return std::nullopt;
  return year;
}

}  // namespace cabdesk
