/*
 * Builds the customer's bill query, counts and totals its rows, and settles the bill.
 * CustomerAccountSum adds fares in hundredths; at the first unreadable Price it resets to an empty
 * account that names that service. ReadCustomerAccount runs the query and feeds each row to it
 * until then. SettleCustomer reads the bill again inside a transaction and compares it with the
 * bill shown. Only then does it mark the same rows with TasM 1, through an update whose where
 * clause repeats the query's.
 */
#include "accounts/customer_settlement.h"

#include <QSqlQuery>
#include <QVariant>

#include "data/failure_cause.h"
#include "accounts/driver_balance_words.h"
#include "accounts/money.h"
#include "data/database.h"

namespace cabdesk {

GridQuery CustomerAccountQuery(const QString& customer_code) {
  // A service the customer has settled with the agency (TasM 1) is off his bill, whatever its
  // driver's settlement; a service still on the road (TimeI '0') joins the bill when it ends, with
  // its final fare.
  return {QStringLiteral("Select Tarekh, Timeo, TimeI, Komo, DKomo, Price, NF_R, Target, Pardakht, R, TK From KarRozA "
                         "where Code_M=:P1 and Pardakht=:P2 and Price<>0 and coalesce(TasM,0)=0 and "
                         "coalesce(TimeI,'')<>'0' ORDER BY TK"),
          {{QStringLiteral(":P1"), customer_code}, {QStringLiteral(":P2"), words::kPardakhtUnpaid}}};
}

QString CustomerAccount::TotalText() const { return QString::number(HundredthsToRials(total)); }

bool CustomerAccountSum::Add(const QVariant& date, const QVariant& number, const QVariant& price) {
  // Once a bad amount is recorded every later call returns false without adding, so the result
  // keeps naming the first unreadable fare.
  if (a_.bad_amount) return false;
  const std::optional<qint64> p = StoredHundredths(price);
  if (!p) {
    // The reset puts count and total at 0 beside the bad amount, as CustomerAccount requires.
    a_ = CustomerAccount{};
    a_.bad_amount = ServiceRef{date.toString(), number.toString()};
    return false;
  }
  ++a_.service_count;
  a_.total = AddHundredths(a_.total, *p);
  return true;
}

CustomerAccount ReadCustomerAccount(const Database& db, const QString& customer_code) {
  CustomerAccountSum sum;
  const GridQuery query = CustomerAccountQuery(customer_code);
  QSqlQuery q = db.Run(query.sql, query.binds);
  // The loop body is empty: the condition both steps the query and adds, stopping at the last row
  // or the first unreadable fare.
  while (q.next() && sum.Add(q.value(0), q.value(9), q.value(5))) {
  }
  q.finish();
  return sum.Result();
}

CustomerSettlementResult SettleCustomer(Database& db, const QString& customer_code,
                                        const std::optional<CustomerAccount>& shown) {
  CustomerSettlementResult result;
  try {
    Transaction t(db);
    const CustomerAccount account = ReadCustomerAccount(db, customer_code);
    // The comparison is skipped when no bill is given or the given one had a bad amount. For
    // example, 3 services shown against 4 read now returns kAccountChanged before anything is
    // written or committed.
    if (shown && !shown->bad_amount &&
        (shown->service_count != account.service_count || shown->total != account.total)) {
      result.outcome = SettlementOutcome::kAccountChanged;
      return result;
    }
    if (account.bad_amount) {
      result.outcome = SettlementOutcome::kBadAmount;
      result.bad_amount = account.bad_amount;
      return result;
    }
    // The test is made in whole rials, the unit TotalText shows, so it agrees with the window's
    // test of its total box for 0.
    if (HundredthsToRials(account.total) == 0) {
      result.outcome = SettlementOutcome::kNothingToSettle;
      return result;
    }
    // Exactly the services on the bill: the drivers' side (Tas, Pardakht) is left as it was.
    db.Run(QStringLiteral("Update KarRozA Set TasM=1 Where Code_M=:P1 and Pardakht=:P2 and Price<>0 and "
                          "coalesce(TasM,0)=0 and coalesce(TimeI,'')<>'0'"),
           {{QStringLiteral(":P1"), customer_code}, {QStringLiteral(":P2"), words::kPardakhtUnpaid}});
    t.Commit();
    result.outcome = SettlementOutcome::kSettled;
  } catch (const DbError& e) {
    // The result is rebuilt so no outcome or bad amount set before the error survives beside
    // kFailed.
    result = CustomerSettlementResult{};
    result.outcome = SettlementOutcome::kFailed;
    result.cause = FailureCause(e);
  }
  return result;
}

}  // namespace cabdesk
