/*
 * Reads stored amounts of any type as hundredths of a rial, adds them with an overflow check, and
 * rounds hundredths back to whole rials.
 */
#include "accounts/money.h"

#include <QString>
#include <cmath>

#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

std::optional<qint64> StoredHundredths(const QVariant& value) {
  // NULL is no amount, whatever type the driver gives the empty value (a server's numeric column
  // hands it over as a null double).
  if (value.isNull()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
      const qint64 v = value.toLongLong();
      if (v > kMaxStoredRials || v < -kMaxStoredRials) return std::nullopt;
      // Amounts are capped at 10^15, so multiplying by 100 gives at most 10^17, well inside
      // qint64.
      return v * 100;
    }
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kMaxStoredRials)) return std::nullopt;
      // llround takes away the binary error of the double, so 246.9 becomes 24690.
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
  // Refuses "", ".5", "12." and "1.234".
  if (whole.isEmpty() || fraction.size() > 2 || (dot >= 0 && fraction.isEmpty())) return std::nullopt;
  if (!IsAllDigits(whole) || (!fraction.isEmpty() && !IsAllDigits(fraction))) return std::nullopt;
  if (whole.size() > 15) return std::nullopt;
  const qint64 rials = whole.toLongLong();
  if (rials > kMaxStoredRials) return std::nullopt;
  while (fraction.size() < 2) fraction += QLatin1Char('0');
  const qint64 h = rials * 100 + fraction.toLongLong();
  return negative ? -h : h;
}

qint64 AddHundredths(qint64 sum, qint64 v) {
  qint64 r = 0;
  if (__builtin_add_overflow(sum, v, &r)) throw DbError(QStringLiteral("money sum overflow"));
  return r;
}

qint64 HundredthsToRials(qint64 hundredths) {
  const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
  // Adding 50 before dividing rounds halves away from zero once the sign is put back: 24650 gives
  // 247 and 24649 gives 246.
  const qint64 rials = (magnitude + 50) / 100;
  return hundredths < 0 ? -rials : rials;
}

}  // namespace cabdesk
