#include "accounts/customer_settlement.h"

#include <QSqlQuery>
#include <QVariant>

#include "data/failure_cause.h"
#include "accounts/driver_balance.h"
#include "accounts/driver_balance_words.h"
#include "accounts/money.h"
#include "data/database.h"

namespace cabdesk {

GridQuery CustomerAccountQuery(const QString& customer_code) {
  return {QStringLiteral("Select Tarekh, Timeo, TimeI, Komo, DKomo, Price, NF_R, Target, Pardakht, R, TK From KarRozA "
                         "where Code_M=:P1 and Pardakht=:P2 and Price<>0 ORDER BY TK"),
          {{QStringLiteral(":P1"), customer_code}, {QStringLiteral(":P2"), words::kPardakhtUnpaid}}};
}

QString CustomerAccount::TotalText() const { return QString::number(HundredthsToRials(total)); }

bool CustomerAccountSum::Add(const QVariant& date, const QVariant& number, const QVariant& price) {
  if (a_.bad_amount) return false;
  const std::optional<qint64> p = StoredHundredths(price);
  if (!p) {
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
    if (HundredthsToRials(account.total) == 0) {
      result.outcome = SettlementOutcome::kNothingToSettle;
      return result;
    }
    const Binds open_binds = {{QStringLiteral(":P1"), customer_code},
                              {QStringLiteral(":P2"), 0},
                              {QStringLiteral(":P3"), words::kPardakhtPaid},
                              {QStringLiteral(":P4"), words::kPardakhtUnpaid}};
    QSqlQuery drivers = db.Run(QStringLiteral("Select Code_R From KarRozA where Code_M=:P1 and Tas=:P2 and "
                                              "(Pardakht=:P3 or Pardakht=:P4) GROUP BY Code_R ORDER BY Code_R"),
                               open_binds);
    while (drivers.next()) {
      const QString code = drivers.value(0).toString().trimmed();
      if (!code.isEmpty()) result.drivers << code;
    }
    drivers.finish();
    db.Run(QStringLiteral("Update KarRozA Set Tas=1, Pardakht=:P2 Where Code_M=:P1"),
           {{QStringLiteral(":P1"), customer_code}, {QStringLiteral(":P2"), words::kPardakhtPaid}});
    for (const QString& code : result.drivers) {
      // A driver with an unreadable amount elsewhere keeps his stored balance; it is recomputed
      // when his services are next changed, and the settlement of the customer still goes through.
      try {
        Transaction one(db);
        UpdateDriverBalance(db, code);
        one.Commit();
      } catch (const DbError&) {
      }
    }
    t.Commit();
    result.outcome = SettlementOutcome::kSettled;
  } catch (const DbError& e) {
    result = CustomerSettlementResult{};
    result.outcome = SettlementOutcome::kFailed;
    result.cause = FailureCause(e);
  }
  return result;
}

}  // namespace cabdesk
