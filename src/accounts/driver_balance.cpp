#include "accounts/driver_balance.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "accounts/driver_balance_words.h"
#include "accounts/money.h"
#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

DriverBalance UpdateDriverBalance(Database& db, const QString& driver_code) {
  // The code is stored trimmed; it is looked up and written back in that form so that a code
  // handed over with blanks still finds its services.
  const QString code = driver_code.trimmed();
  KeptQuery q = db.RunKept(
      QStringLiteral("Select Pardakht, Price, Komo From KarRozA where Code_R=:P1 and Tas=:P2 and "
                     "(Pardakht=:P3 or Pardakht=:P4) ORDER BY TK"),
      {{QStringLiteral(":P1"), code},
       {QStringLiteral(":P2"), 0},
       {QStringLiteral(":P3"), words::kPardakhtPaid},
       {QStringLiteral(":P4"), words::kPardakhtUnpaid}});
  qint64 commissions = 0;   // C, in hundredths of a rial
  qint64 unpaid_fares = 0;  // F, in hundredths of a rial
  while (q->next()) {
    const std::optional<qint64> komo = StoredHundredths(q->value(2));
    if (!komo) throw DbError(QStringLiteral("commission of a service is not a number: ") + q->value(2).toString());
    if (q->value(0).toString() == words::kPardakhtUnpaid) {
      // A fare never written counts as nothing; a fare written as letters is refused.
      const std::optional<qint64> price =
          q->value(1).isNull() ? std::optional<qint64>(0) : StoredHundredths(q->value(1));
      if (!price) throw DbError(QStringLiteral("fare of a service is not a number: ") + q->value(1).toString());
      unpaid_fares = AddHundredths(unpaid_fares, *price);
    }
    commissions = AddHundredths(commissions, *komo);
  }
  q->finish();

  const qint64 net = AddHundredths(commissions, -unpaid_fares);  // D = C - F
  DriverBalance balance;
  balance.amount = HundredthsToRials(net < 0 ? -net : net);
  if (balance.amount == 0) {
    balance.direction = words::kMalekSettled;
  } else {
    balance.direction = net > 0 ? words::kMalekDriverOwes : words::kMalekAgencyOwes;
  }

  db.RunKept(QStringLiteral("Update R_As SET Komo=:P2 , Malek=:P3 Where Code=:P1"),
         {{QStringLiteral(":P1"), code},
          {QStringLiteral(":P2"), balance.amount},
          {QStringLiteral(":P3"), balance.direction}});
  return balance;
}

}  // namespace cabdesk
