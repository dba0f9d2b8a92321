// A customer's account with the agency: his services not paid to the driver, their total, and
// the settlement after which all his services count as paid and settled.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "accounts/driver_settlement.h"
#include "accounts/grid_query.h"

namespace cabdesk {
class Database;

// The customer's bill: his services with `Pardakht` "نشده" and a fare that he has not settled with
// the agency (`TasM` 0), by `TK`, whatever their `Tas` (the driver's side); a service still on the
// road is left out until it ends. Columns, in order: Tarekh, Timeo, TimeI, Komo, DKomo, Price,
// NF_R, Target, Pardakht (the grid's nine), then R, TK.
GridQuery CustomerAccountQuery(const QString& customer_code);

struct CustomerAccount {
  int service_count = 0;
  qint64 total = 0;  // hundredths of a rial
  std::optional<ServiceRef> bad_amount;  // a listed `Price` that is not a number; the total is then 0
  QString TotalText() const;             // whole rials
};

// The count and total built row by row from the columns of CustomerAccountQuery (for a window
// that reads the rows into its grid once). Add returns false from the first unreadable fare on.
class CustomerAccountSum {
 public:
  bool Add(const QVariant& date, const QVariant& number, const QVariant& price);
  CustomerAccount Result() const { return a_; }

 private:
  CustomerAccount a_;
};

// ShowCustomerAccount: the count and total of CustomerAccountQuery.
CustomerAccount ReadCustomerAccount(const Database& db, const QString& customer_code);

struct CustomerSettlementResult {
  SettlementOutcome outcome = SettlementOutcome::kFailed;
  std::optional<ServiceRef> bad_amount;
  QString cause;  // kFailed: why, in the operator's words (FailureCause)
};

// SettleCustomer, in one transaction: `TasM` 1 on every service of the bill (CustomerAccountQuery).
// The drivers' side of those services (`Tas`, `Pardakht`) is left alone: a driver still gets the
// fare of a service the customer did not pay him at his own settlement, before or after the
// customer's, and no driver's balance changes. Nothing is written when the total is 0. When
// `shown` is given (the bill as the window showed it) and the bill read inside the transaction
// differs (a service added, ended, changed or paid at another desk since), nothing is written
// either: kAccountChanged.
CustomerSettlementResult SettleCustomer(Database& db, const QString& customer_code,
                                        const std::optional<CustomerAccount>& shown = std::nullopt);

}  // namespace cabdesk
