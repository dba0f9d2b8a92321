#include "accounts/driver_balance.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "accounts/driver_balance_words.h"
#include "accounts/driver_settlement.h"
#include "accounts/money.h"
#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

DriverBalance UpdateDriverBalance(Database& db, const QString& driver_code) {
  // The code is stored trimmed; it is looked up and written back in that form so that a code
  // handed over with blanks still finds its services.
  const QString code = driver_code.trimmed();
  // The rows and the sums of the account window (DriverAccountQuery, DriverAccountSum): the
  // stored balance is what the window shows for the driver, and what his settlement records.
  const GridQuery query = DriverAccountQuery(code);
  KeptQuery q = db.RunKept(query.sql, query.binds);
  DriverAccountSum sum;
  while (q->next() && sum.Add(q->value(0), q->value(8), q->value(9), q->value(4), q->value(2))) {
  }
  q->finish();
  const DriverAccount account = sum.Result();
  if (account.bad_amount) {
    throw DbError(QStringLiteral("an amount of service %1 of %2 is not a number")
                      .arg(account.bad_amount->number, account.bad_amount->date));
  }

  DriverBalance balance;
  balance.amount = account.net;
  if (balance.amount == 0) {
    balance.direction = words::kMalekSettled;
  } else {
    balance.direction = account.pay_to_driver ? words::kMalekAgencyOwes : words::kMalekDriverOwes;
  }

  db.RunKept(QStringLiteral("Update R_As SET Komo=:P2 , Malek=:P3 Where Code=:P1"),
         {{QStringLiteral(":P1"), code},
          {QStringLiteral(":P2"), balance.amount},
          {QStringLiteral(":P3"), balance.direction}});
  return balance;
}

}  // namespace cabdesk
