#include "accounts/driver_balance.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <optional>

#include "accounts/driver_balance_words.h"
#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace {

// Larger stored amounts are refused rather than risk overflowing the sums.
constexpr qint64 kMaxStoredRials = 1'000'000'000'000'000LL;  // 10^15

// A stored amount (`Komo` or `Price`) in hundredths of a rial. Whole numbers and numbers with a
// fraction of up to two digits are read; anything else (letters, an empty text) is refused.
std::optional<qint64> StoredHundredths(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
      const qint64 v = value.toLongLong();
      if (v > kMaxStoredRials || v < -kMaxStoredRials) return std::nullopt;
      return v * 100;
    }
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kMaxStoredRials)) return std::nullopt;
      return static_cast<qint64>(std::llround(d * 100.0));
    }
    default:
      break;
  }
  QString t = ToAsciiDigits(value.toString().trimmed());
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative) t.remove(0, 1);
  const int dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
  if (whole.isEmpty() || fraction.size() > 2 || (dot >= 0 && fraction.isEmpty())) return std::nullopt;
  if (!IsAllDigits(whole) || (!fraction.isEmpty() && !IsAllDigits(fraction))) return std::nullopt;
  if (whole.size() > 15) return std::nullopt;
  const qint64 rials = whole.toLongLong();
  if (rials > kMaxStoredRials) return std::nullopt;
  while (fraction.size() < 2) fraction += QLatin1Char('0');
  const qint64 h = rials * 100 + fraction.toLongLong();
  return negative ? -h : h;
}

qint64 Add(qint64 sum, qint64 v) {
  qint64 r = 0;
  if (__builtin_add_overflow(sum, v, &r)) throw DbError(QStringLiteral("driver balance overflow"));
  return r;
}

}  // namespace

DriverBalance UpdateDriverBalance(Database& db, const QString& driver_code) {
  // The code is stored trimmed; it is looked up and written back in that form so that a code
  // handed over with blanks still finds its services.
  const QString code = driver_code.trimmed();
  QSqlQuery q = db.Run(
      QStringLiteral("Select Pardakht, Price, Komo From KarRozA where Code_R=:P1 and Tas=:P2 and "
                     "(Pardakht=:P3 or Pardakht=:P4) ORDER BY TK"),
      {{QStringLiteral(":P1"), code},
       {QStringLiteral(":P2"), 0},
       {QStringLiteral(":P3"), words::kPardakhtPaid},
       {QStringLiteral(":P4"), words::kPardakhtUnpaid}});
  qint64 commissions = 0;   // C, in hundredths of a rial
  qint64 unpaid_fares = 0;  // F, in hundredths of a rial
  while (q.next()) {
    const std::optional<qint64> komo = StoredHundredths(q.value(2));
    if (!komo) throw DbError(QStringLiteral("commission of a service is not a number: ") + q.value(2).toString());
    if (q.value(0).toString() == words::kPardakhtUnpaid) {
      // A fare never written counts as nothing; a fare written as letters is refused.
      const std::optional<qint64> price = q.value(1).isNull() ? std::optional<qint64>(0) : StoredHundredths(q.value(1));
      if (!price) throw DbError(QStringLiteral("fare of a service is not a number: ") + q.value(1).toString());
      unpaid_fares = Add(unpaid_fares, *price);
    }
    commissions = Add(commissions, *komo);
  }
  q.finish();

  const qint64 net = Add(commissions, -unpaid_fares);  // D = C - F
  const qint64 magnitude = net < 0 ? -net : net;
  DriverBalance balance;
  balance.amount = (magnitude + 50) / 100;
  if (balance.amount == 0) {
    balance.direction = words::kMalekSettled;
  } else {
    balance.direction = net > 0 ? words::kMalekDriverOwes : words::kMalekAgencyOwes;
  }

  db.Run(QStringLiteral("Update R_As SET Komo=:P2 , Malek=:P3 Where Code=:P1"),
         {{QStringLiteral(":P1"), code},
          {QStringLiteral(":P2"), balance.amount},
          {QStringLiteral(":P3"), balance.direction}});
  return balance;
}

}  // namespace cabdesk
