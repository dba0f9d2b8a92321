/*
 * Holds the database writes shared by registration, quick registration and correction.
 * DispatchDriver and ReleaseDriverOfService move a driver between being on a service and waiting.
 * They change his queue rows through `links.mark_queue_rows` and his R_AS record, whose `Temp`
 * ties him to one service. NewServiceRow and CorrectedServiceRow turn a ServiceInput into ordered
 * column–value pairs; InsertServiceRow and UpdateServiceRow each turn those pairs into one
 * parameterised statement. RegisterService calls NextRowNumber, DispatchDriver, NewServiceRow and
 * InsertServiceRow in that order, all inside its own transaction.
 */
#include "services/service_registration_rows.h"

#include <QSqlQuery>

#include "calendar/jalali.h"
#include "data/database.h"
#include "data/text_forms.h"
#include "services/registration_words.h"
#include "services/service_registration.h"

namespace cabdesk {

namespace {

// Builds the placeholder name, e.g. 3 gives ":P3", shared by the statements built below.
QString P(int i) { return QStringLiteral(":P%1").arg(i); }
// Amounts are stored with ASCII digits and no surrounding spaces, however they were typed.
QString Amount(const QString& text) { return ToAsciiDigits(text).trimmed(); }

}  // namespace

qint64 NextRowNumber(const Database& db) {
  return db.Scalar(QStringLiteral("Select COALESCE(MAX(RR), 0) From KarRozA")).toLongLong() + 1;
}

void DispatchDriver(Database& db, const ServiceLinks& links, const QString& driver_code, qint64 row_number,
                    const QString& departure, const QString& customer) {
  const QString code = driver_code.trimmed();
  // The queue rows are marked first, then the R_AS record; both are inside the caller's
  // transaction.
  links.mark_queue_rows(db, code, reg_words::kQueueOut);
  // `Temp` keeps the service's row number; ReleaseDriverOfService later matches on it.
  db.Run(QStringLiteral("Update R_AS Set Temp=:P1, T2=:P2, T1=:P3, Vazeat=:P4 where Code=:P5"),
         {{P(1), row_number}, {P(2), customer}, {P(3), departure}, {P(4), reg_words::kDriverOnService}, {P(5), code}});
}

void ReleaseDriverOfService(Database& db, const ServiceLinks& links, const QString& driver_code, qint64 row_number) {
  const QString code = driver_code.trimmed();
  // A service with no driver code has no one to release.
  if (code.isEmpty()) return;
  const bool out_on_this_service =
      db.Exists(QStringLiteral("Select 1 From R_AS where Code=:P1 and Vazeat=:P2 and Temp=:P3"),
                {{P(1), code}, {P(2), reg_words::kDriverOnService}, {P(3), row_number}});
  if (!out_on_this_service) return;
  links.mark_queue_rows(db, code, reg_words::kQueueIn);
  db.Run(QStringLiteral("Update R_AS Set Vazeat=:P1 where Code=:P2"), {{P(1), reg_words::kDriverReady}, {P(2), code}});
}

// The date is read by position, so it must be yyyy/mm/dd. Characters 0–3 are the year, 5–6 the
// month and 8–9 the day. TK joins them into one yyyymmdd number that orders by date; a part that
// is not a number becomes 0 in Sal, Mah or Roz.
ServiceRow WorkDateColumns(const QString& work_date) {
  const QString d = work_date.trimmed();
  const int year = d.mid(0, 4).toInt();
  const int month = d.mid(5, 2).toInt();
  const int day = d.mid(8, 2).toInt();
  return {{QStringLiteral("Tarekh"), d},
          {QStringLiteral("TK"), (d.mid(0, 4) + d.mid(5, 2) + d.mid(8, 2)).toLongLong()},
          {QStringLiteral("Sal"), year},
          {QStringLiteral("Mah"), month},
          {QStringLiteral("Roz"), day}};
}

// `DTO` and `TMO` come from `now`, the moment of the save, so a correction overwrites them with
// its own time.
static ServiceRow CommonColumns(const ServiceInput& in, const QDateTime& now) {
  return {
      {QStringLiteral("DTO"), GregorianDateText(now.date())},
      {QStringLiteral("TMO"), ShortTimeText(now.time())},
      // Times and dates are stored with ASCII digits, however they were typed.
      {QStringLiteral("Timeo"), ToAsciiDigits(in.departure_time).trimmed() + QLatin1Char(' ') + in.half_day},
      {QStringLiteral("Code_M"), in.customer_code},
      {QStringLiteral("NF_M"), in.name},
      {QStringLiteral("Family"), in.family},
      {QStringLiteral("Tel"), ToAsciiDigits(in.telephone).trimmed()},
      {QStringLiteral("Address"), in.address},
      {QStringLiteral("Address2"), in.temporary_address},
      {QStringLiteral("Target"), in.destination},
      {QStringLiteral("PriceM"), Amount(in.destination_price)},
      {QStringLiteral("PriceT"), Amount(in.waiting_price)},
      {QStringLiteral("Price"), Amount(in.total)},
      {QStringLiteral("DKomo"), Amount(in.commission_percent)},
      {QStringLiteral("Komo"), Amount(in.commission_amount)},
      {QStringLiteral("Code_R"), in.driver_code.trimmed()},
      {QStringLiteral("NF_R"), in.driver_name},
      {QStringLiteral("NF_RD"), in.temporary_driver},
      {QStringLiteral("TelR"), in.driver_telephone},
      {QStringLiteral("Type"), in.car_type},
      {QStringLiteral("Color"), in.car_color},
      {QStringLiteral("Number_M"), in.car_number},
      {QStringLiteral("TimeT"), Amount(in.waiting_hours)},
      {QStringLiteral("et"), QString::number(in.delay_type)},
      {QStringLiteral("B"), QString::number(in.return_trip)},
  };
}

// A new service always starts not settled, with `Tas` 0 and return time and date "0", whatever its
// settlement box holds.
ServiceRow NewServiceRow(const ServiceInput& in, const QDateTime& now) {
  ServiceRow row = WorkDateColumns(in.work_date);
  row.emplace_back(QStringLiteral("R"), in.service_number);
  row.emplace_back(QStringLiteral("TimeI"), QStringLiteral("0"));
  row.emplace_back(QStringLiteral("TarekhI"), QStringLiteral("0"));
  for (auto& c : CommonColumns(in, now)) row.push_back(std::move(c));
  row.emplace_back(QStringLiteral("Pardakht"), reg_words::kSettledNot);
  row.emplace_back(QStringLiteral("MB"), Amount(in.return_amount));
  row.emplace_back(QStringLiteral("Tas"), 0);
  row.emplace_back(QStringLiteral("SM"), in.customer_source);
  return row;
}

// A correction writes neither the date columns nor `R`, so a service keeps its day and its number
// within that day.
ServiceRow CorrectedServiceRow(const ServiceInput& in, const QDateTime& now) {
  ServiceRow row = CommonColumns(in, now);
  row.emplace_back(QStringLiteral("Pardakht"), in.settlement);
  row.emplace_back(QStringLiteral("MB"), Amount(in.return_amount));
  row.emplace_back(QStringLiteral("SM"), in.customer_source);
  return row;
}

// `RR` is bound as ":P0" and the row's columns follow as ":P1" onward, in the order the row lists
// them.
void InsertServiceRow(Database& db, qint64 row_number, const ServiceRow& row) {
  QStringList columns{QStringLiteral("RR")};
  QStringList params{P(0)};
  Binds binds{{P(0), row_number}};
  int i = 1;
  for (const auto& [column, value] : row) {
    columns << column;
    params << P(i);
    binds.emplace_back(P(i), value);
    ++i;
  }
  db.Run(QStringLiteral("Insert Into KarRozA (%1) Values (%2)").arg(columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
         binds);
}

void UpdateServiceRow(Database& db, qint64 row_number, const ServiceRow& row, bool reopen) {
  ServiceRow all;
  if (reopen) {
    // The reopen columns come before the row's own, in the same SET.
    all.emplace_back(QStringLiteral("Tas"), 0);
    all.emplace_back(QStringLiteral("TimeI"), QStringLiteral("0"));
    all.emplace_back(QStringLiteral("TarekhI"), QStringLiteral("0"));
  }
  all.insert(all.end(), row.begin(), row.end());
  QStringList sets;
  Binds binds{{P(0), row_number}};
  int i = 1;
  for (const auto& [column, value] : all) {
    sets << column + QLatin1Char('=') + P(i);
    binds.emplace_back(P(i), value);
    ++i;
  }
  QSqlQuery q = db.Run(QStringLiteral("Update KarRozA Set %1 where RR=:P0").arg(sets.join(QLatin1Char(','))), binds);
  // An update that matches no row is turned into a DbError, so the caller's catch reports kFailed
  // instead of a silent save.
  if (q.numRowsAffected() < 1) throw DbError(QStringLiteral("no service with this row number"));
}

}  // namespace cabdesk
