/*
 * Sums a driver's open services into commission and fare totals kept in hundredths of a rial, and
 * settles them by writing a DateKomo history row and setting `Tas` 1 on those services.
 * SumDriverAccount runs DriverAccountQuery and passes each row to DriverAccountSum::Add, which
 * stops at the first unreadable amount; Result then works out the net and which way it is paid.
 * SettleDriver reads the account again inside its transaction and checks it against the copy the
 * window showed before it writes anything, then stores the new balance through
 * UpdateDriverBalance. The history queries read DateKomo by display name, not by driver code.
 */
#include "accounts/driver_settlement.h"

#include <QSqlQuery>
#include <QVariant>

#include "data/failure_cause.h"
#include "accounts/driver_balance_words.h"
#include "accounts/money.h"
#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace {

// The order is fixed because SumDriverAccount reads by index: 0 is Tarekh, 2 Komo, 4 Price, 8 R
// and 9 Pardakht.
const QString kAccountColumns =
    QStringLiteral("Tarekh, Timeo, Komo, DKomo, Price, NF_M, Family, Target, R, Pardakht, TK");
const QString kHistoryColumns = QStringLiteral("Date3, Timetsv, Date1, Date2, MK, GK, D_asR, P_beR, R, Name");

// Rounds to the nearest rial, so 24690 hundredths becomes "247".
QString WholeRials(qint64 hundredths) { return QString::number(HundredthsToRials(hundredths)); }

// Reads the rows of DriverAccountQuery into the totals.
DriverAccount SumDriverAccount(const Database& db, const QString& driver_code) {
  DriverAccountSum sum;
  const GridQuery query = DriverAccountQuery(driver_code);
  QSqlQuery q = db.Run(query.sql, query.binds);
  // The empty body is intended: reading stops when the rows run out or when Add refuses a row, so
  // no row after a bad amount is counted.
  while (q.next() && sum.Add(q.value(0), q.value(8), q.value(9), q.value(4), q.value(2))) {
  }
  // Ends the statement before the caller goes on, which matters in SettleDriver because its writes
  // follow in the same transaction.
  q.finish();
  return sum.Result();
}

}  // namespace

bool DriverAccountSum::Add(const QVariant& date, const QVariant& number, const QVariant& pardakht, const QVariant& price,
                          const QVariant& komo) {
  // Once an amount has been refused, every later call returns at once, so the first bad service
  // stays the one reported.
  if (a_.bad_amount) return false;
  // A null commission gets no allowance like the one below: StoredHundredths returns nullopt for
  // it and the account is refused.
  const std::optional<qint64> k = StoredHundredths(komo);
  // A fare never written counts as nothing; a fare written as letters is refused.
  const std::optional<qint64> p = price.isNull() ? std::optional<qint64>(0) : StoredHundredths(price);
  if (!k || !p) {
    // Clears the totals so that no partial sum is ever shown together with bad_amount.
    a_ = DriverAccount{};
    a_.bad_amount = ServiceRef{date.toString(), number.toString()};
    return false;
  }
  // Rows arrive ordered by TK, so first_date and last_date are the Tarekh values of the lowest and
  // highest TK.
  if (a_.service_count == 0) a_.first_date = date.toString();
  a_.last_date = date.toString();
  ++a_.service_count;
  // AddHundredths throws DbError on overflow; SettleDriver catches it as kFailed, while
  // ReadDriverAccount lets it reach its caller.
  a_.commission_total = AddHundredths(a_.commission_total, *k);
  a_.fare_total = AddHundredths(a_.fare_total, *p);
  // Only unpaid fares count towards N; a paid fare counts only in fare_total.
  if (pardakht.toString() == words::kPardakhtUnpaid) a_.unpaid_fares = AddHundredths(a_.unpaid_fares, *p);
  return true;
}

DriverAccount DriverAccountSum::Result() const {
  DriverAccount a = a_;
  if (a.bad_amount) return a;
  const qint64 k = a.commission_total;
  const qint64 n = a.unpaid_fares;
  // Example: K = 150000 and N = 400050 gives pay_to_driver true and net HundredthsToRials(250050)
  // = 2501. When K equals N, pay_to_driver is false and net is 0.
  a.pay_to_driver = k < n;
  // The rounding is done once, on the difference, so the sums themselves carry no rounding.
  a.net = HundredthsToRials(k < n ? n - k : k - n);
  return a;
}

QString DriverAccount::CommissionTotalText() const { return WholeRials(commission_total); }
QString DriverAccount::FareTotalText() const { return WholeRials(fare_total); }

// Only rows with `Tas` 0 and one of the two Pardakht words are read; any other Pardakht value
// leaves a service out.
GridQuery DriverAccountQuery(const QString& driver_code) {
  // A service still on the road (TimeI '0') is left to the next settlement: its fare and
  // commission are fixed only when it ends, and a settled service is never counted again.
  // A service with neither a fare nor a commission counts nothing and is not listed; one with a
  // commission and no fare is, so what the driver owes for it is shown, recorded and settled.
  return {QStringLiteral("Select %1 From KarRozA where Code_R=:P1 and Tas=:P2 and (Pardakht=:P3 or Pardakht=:P4) "
                         "and coalesce(TimeI,'')<>'0' and (coalesce(Price,0)<>0 or coalesce(Komo,0)<>0) ORDER BY TK")
              .arg(kAccountColumns),
          {{QStringLiteral(":P1"), driver_code},
           {QStringLiteral(":P2"), 0},
           {QStringLiteral(":P3"), words::kPardakhtPaid},
           {QStringLiteral(":P4"), words::kPardakhtUnpaid}}};
}

DriverAccount ReadDriverAccount(const Database& db, const QString& driver_code) {
  return SumDriverAccount(db, driver_code);
}

DriverSettlementResult SettleDriver(Database& db, const DriverSettlementRequest& request) {
  DriverSettlementResult result;
  const QString code = request.driver_code.trimmed();
  // Persian digits become ASCII and spaces are dropped, so a net typed with spacing still reads as
  // one number.
  const QString net_text = ToAsciiDigits(request.net_text).remove(QLatin1Char(' '));
  try {
    // All the checks below return before anything is written, and only a run that reaches Commit
    // keeps its writes.
    Transaction t(db);
    const DriverAccount account = SumDriverAccount(db, request.driver_code);
    if (account.bad_amount) {
      result.outcome = SettlementOutcome::kBadAmount;
      result.bad_amount = account.bad_amount;
      return result;
    }
    if (account.service_count == 0) {
      result.outcome = SettlementOutcome::kNothingToSettle;
      return result;
    }
    // Only the four stored totals are compared, because net and pay_to_driver are derived from
    // them.
    if (request.shown && (request.shown->service_count != account.service_count ||
                          request.shown->commission_total != account.commission_total ||
                          request.shown->fare_total != account.fare_total ||
                          request.shown->unpaid_fares != account.unpaid_fares)) {
      result.outcome = SettlementOutcome::kAccountChanged;
      return result;
    }
    // IsAllDigits rules out a sign or a fraction, and the limit of 15 digits keeps toLongLong
    // within range.
    if (net_text.isEmpty() || !IsAllDigits(net_text) || net_text.size() > 15) {
      result.outcome = SettlementOutcome::kBadNet;
      return result;
    }
    // Re-printing the number drops leading zeros, so "007" is stored as "7".
    const QString net = QString::number(net_text.toLongLong());
    const QString zero = QStringLiteral("0");

    // The next history number is the largest R plus one, or 1 when DateKomo is empty. It is read
    // inside the same transaction as the insert.
    result.history_number = db.Scalar(QStringLiteral("Select coalesce(max(R), 0) + 1 From DateKomo")).toLongLong();
    // The direction comes from request.pay_to_driver, the label the operator saw. The net goes
    // into P_beR for a payment to the driver and into D_asR otherwise, with "0" in the other
    // column.
    db.Run(QStringLiteral("Insert Into DateKomo (R, Name, Date1, Date2, MK, GK, Date3, Timetsv, P_beR, D_asR) "
                          "Values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10)"),
           {{QStringLiteral(":P1"), result.history_number},
            {QStringLiteral(":P2"), request.display_name},
            {QStringLiteral(":P3"), account.first_date},
            {QStringLiteral(":P4"), account.last_date},
            {QStringLiteral(":P5"), account.CommissionTotalText()},
            {QStringLiteral(":P6"), account.FareTotalText()},
            {QStringLiteral(":P7"), request.work_date},
            {QStringLiteral(":P8"), request.time_text},
            {QStringLiteral(":P9"), request.pay_to_driver ? net : zero},
            {QStringLiteral(":P10"), request.pay_to_driver ? zero : net}});
    // The filter matches the account query except for the fare and commission test, so open
    // services with neither are closed as well.
    db.Run(QStringLiteral("Update KarRozA Set Tas=1 Where Code_R=:P1 and Tas=:P2 and (Pardakht=:P3 or Pardakht=:P4) "
                          "and coalesce(TimeI,'')<>'0'"),
           {{QStringLiteral(":P1"), code},
            {QStringLiteral(":P2"), 0},
            {QStringLiteral(":P3"), words::kPardakhtPaid},
            {QStringLiteral(":P4"), words::kPardakhtUnpaid}});
    // The balance is computed after the services are marked and before Commit, so it is stored in
    // the same transaction.
    result.balance = UpdateDriverBalance(db, code);
    t.Commit();
    result.outcome = SettlementOutcome::kSettled;
  } catch (const DbError& e) {
    // Starts again from an empty result so that no history number or balance from the failed run
    // is reported.
    result = DriverSettlementResult{};
    result.outcome = SettlementOutcome::kFailed;
    result.cause = FailureCause(e);
  }
  return result;
}

// Matches on the display name, so rows stored under an earlier name are not listed here.
GridQuery SettlementHistoryQuery(const QString& display_name) {
  return {QStringLiteral("Select %1 From DateKomo where Name=:P1 ORDER BY R").arg(kHistoryColumns),
          {{QStringLiteral(":P1"), display_name}}};
}

// The column comes only from these three literals, so just the date is bound. LikePrefixPattern
// matches rows whose date begins with it, using backslash as the escape.
GridQuery SettlementHistoryByDate(const QString& display_name, HistoryDate which, const QString& date) {
  const QString column = which == HistoryDate::kSettlement ? QStringLiteral("Date3")
                         : which == HistoryDate::kStart    ? QStringLiteral("Date1")
                                                           : QStringLiteral("Date2");
  return {QStringLiteral("Select %1 From DateKomo where Name=:P1 and %2 like :P2 ESCAPE '\\' ORDER BY R")
              .arg(kHistoryColumns, column),
          {{QStringLiteral(":P1"), display_name}, {QStringLiteral(":P2"), LikePrefixPattern(date)}}};
}

QStringList FormerSettlementNames(const Database& db, const QString& driver_code, const QString& display_name) {
  QStringList names;
  // GROUP BY Name lists each former name once, and ORDER BY min(R) puts the name with the oldest
  // settlement first.
  QSqlQuery q = db.Run(QStringLiteral("Select Name From DateKomo where Name<>:P2 and Name in "
                                      "(Select NF_R From KarRozA where Code_R=:P1) GROUP BY Name ORDER BY min(R)"),
                       {{QStringLiteral(":P1"), driver_code.trimmed()}, {QStringLiteral(":P2"), display_name}});
  while (q.next()) names << q.value(0).toString();
  q.finish();
  return names;
}

}  // namespace cabdesk
