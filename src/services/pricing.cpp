/*
 * Derives the price boxes of a service as text: reads the pricing settings from the first row of
 * table Service, reads box texts as bounded whole numbers or decimals, and computes waiting price,
 * return amount, total, commission percent and commission amount. A computation that cannot
 * produce a valid text returns std::nullopt rather than a partial result. RecomputePrice chains
 * total, percent (unless typed) and amount in that order, and its status names the step it stopped
 * at, leaving later boxes untouched. Each Database overload only reads the settings and forwards
 * to its settings overload.
 */
#include "services/pricing.h"

#include <QSqlQuery>
#include <QVariant>
#include <limits>

#include "accounts/money.h"
#include "data/database.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace {

// Largest value a box may be read as: 18 digits, so that four of them add up without overflow
// and any two multiply inside 128 bits.
constexpr qint64 kMaxReadable = 999'999'999'999'999'999LL;
// Twelve nines; a result longer than this is refused as too long for an amount box.
constexpr qint64 kMaxAmount = 999'999'999'999LL;  // kMaxAmountDigits nines

// Digits of `text` (trimmed, digit forms folded) accumulated into `value`; false on anything
// that is not a digit or when the value passes kMaxReadable.
bool AccumulateDigits(const QString& digits, qint64* value) {
  // Only ASCII '0' to '9' pass; signs, spaces and dots fail, so callers fold digit forms first.
  // Digits are added onto the value already in `*value`.
  for (const QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int d = c.unicode() - '0';
    // Checks value × 10 + d ≤ kMaxReadable before multiplying, so nothing overflows; with 18 nines
    // already read, any further digit fails.
    if (*value > (kMaxReadable - d) / 10) return false;
    *value = *value * 10 + d;
  }
  // Empty text returns true with the value unchanged; both callers reject blank input on their
  // own.
  return true;
}

// A decimal number read as mantissa / 10^scale (the waiting time: "1.5", ".5", "2.").
struct Decimal {
  qint64 mantissa = 0;
  int scale = 0;
};

// "1.5" gives mantissa 15, scale 1; ".5" gives 5, scale 1; "2." gives 2, scale 0. Only the first
// dot splits, so a second dot lands in the fraction and fails the digit check.
std::optional<Decimal> ReadDecimal(const QString& text) {
  const QString t = ToAsciiDigits(text.trimmed());
  const int dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
  // Blank text or a lone "." reads as nothing.
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (fraction.size() > 18) return std::nullopt;  // finer than any clock; keeps 10^scale in range
  Decimal d;
  if (!AccumulateDigits(whole + fraction, &d.mantissa)) return std::nullopt;
  d.scale = static_cast<int>(fraction.size());
  return d;
}

// a × b ÷ divisor rounded to the nearest whole number (halves up); std::nullopt when the result
// is longer than an amount box holds. All operands are non-negative.
std::optional<qint64> RoundedProduct(qint64 a, qint64 b, unsigned __int128 divisor) {
  // Both operands are at most 18 digits, so the product stays below 10^36 and fits in 128 bits.
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b);
  // Adding half the divisor rounds halves up: 25 × 3 ÷ 10 is 7.5 and becomes (75 + 5) / 10 = 8.
  const unsigned __int128 rounded = (product + divisor / 2) / divisor;
  if (rounded > static_cast<unsigned __int128>(kMaxAmount)) return std::nullopt;
  return static_cast<qint64>(rounded);
}

QString Setting(const QSqlQuery& q, int column) {
  const QVariant v = q.value(column);
  // A NULL setting reads as empty text; other values are trimmed.
  return v.isNull() ? QString() : v.toString().trimmed();
}

// `confirmed` separates the preview (select) from the confirmed choice. The bridal car takes the
// flower charge setting in both; other types set it to "0" only when confirmed, otherwise it keeps
// its default.
DelayTypeEffect EffectOf(DelayType type, const PricingSettings& settings, bool confirmed) {
  DelayTypeEffect e;
  e.hourly_rate = HourlyRate(type, settings);
  e.return_boxes_enabled = ReturnTripAllowed(type);
  // The return trip falls back to none whenever the return boxes are disabled.
  e.return_trip_to_none = !e.return_boxes_enabled;
  const QString zero = QStringLiteral("0");
  if (type == DelayType::kBridalCar) {
    e.flower_charge = settings.flower_charge;
  } else if (confirmed) {
    e.flower_charge = zero;
  }
  if (confirmed) {
    e.waiting_time = zero;
    e.waiting_price = zero;
    // Return amount is zeroed only on confirmation of a type with no return trip.
    if (!e.return_boxes_enabled) e.return_amount = zero;
  }
  return e;
}

}  // namespace

std::optional<DelayType> DelayTypeFromIndex(int index) {
  // Indices outside 0 to 5 give nothing; the rest are cast straight to DelayType.
  if (index < 0 || index > 5) return std::nullopt;
  return static_cast<DelayType>(index);
}

std::optional<ReturnTrip> ReturnTripFromIndex(int index) {
  if (index < 0 || index > 2) return std::nullopt;
  return static_cast<ReturnTrip>(index);
}

bool ReturnTripAllowed(DelayType type) {
  // Bridal car, bridal convoy and filming car have no return trip.
  return type == DelayType::kNone || type == DelayType::kInCity || type == DelayType::kOutOfCity;
}

PricingSettings ReadPricingSettings(const Database& db) {
  // Only the first row is read; an empty table leaves every setting as empty text.
  QSqlQuery q = db.Run(QStringLiteral(
      R"(SELECT "2", "4", "5", "6", "7", "8", "9", "10", "11", "16" FROM Service LIMIT 1)"));
  PricingSettings s;
  if (q.next()) {
    s.fixed_commission_percent = Setting(q, 0);
    s.hourly_rate_in_city = Setting(q, 1);
    s.hourly_rate_out_of_city = Setting(q, 2);
    s.return_percent_in_city = Setting(q, 3);
    s.return_percent_out_of_city = Setting(q, 4);
    s.flower_charge = Setting(q, 5);
    s.hourly_rate_bridal_car = Setting(q, 6);
    s.hourly_rate_bridal_convoy = Setting(q, 7);
    s.hourly_rate_filming_car = Setting(q, 8);
    s.ten_percent_threshold = Setting(q, 9);
  }
  q.finish();
  return s;
}

// Blank, signed, dotted or over-18-digit text gives nothing.
std::optional<qint64> ReadWholeNumber(const QString& text) {
  const QString t = ToAsciiDigits(text.trimmed());
  if (t.isEmpty()) return std::nullopt;
  qint64 value = 0;
  if (!AccumulateDigits(t, &value)) return std::nullopt;
  return value;
}

QString WholeNumberText(qint64 value) { return QString::number(value); }

// 86415 gives "864.15", 86410 gives "864.1", 86405 gives "864.05": the tenths digit is always
// written, the hundredths only when nonzero.
QString HundredthsText(qint64 hundredths) {
  QString text = QString::number(hundredths / 100);
  const qint64 cents = hundredths % 100;
  if (cents != 0) {
    text += QLatin1Char('.') + QString::number(cents / 10);
    if (cents % 10 != 0) text += QString::number(cents % 10);
  }
  return text;
}

QString HourlyRate(DelayType type, const PricingSettings& settings) {
  switch (type) {
    // kNone has no rate; the return after the switch covers values outside the enumerators.
    case DelayType::kNone: return QString();
    case DelayType::kInCity: return settings.hourly_rate_in_city;
    case DelayType::kOutOfCity: return settings.hourly_rate_out_of_city;
    case DelayType::kBridalCar: return settings.hourly_rate_bridal_car;
    case DelayType::kBridalConvoy: return settings.hourly_rate_bridal_convoy;
    case DelayType::kFilmingCar: return settings.hourly_rate_filming_car;
  }
  return QString();
}

DelayTypeEffect SelectDelayType(DelayType type, const PricingSettings& settings) {
  return EffectOf(type, settings, false);
}

DelayTypeEffect SelectDelayType(const Database& db, DelayType type) {
  return SelectDelayType(type, ReadPricingSettings(db));
}

DelayTypeEffect ConfirmDelayType(DelayType type, const PricingSettings& settings) {
  return EffectOf(type, settings, true);
}

DelayTypeEffect ConfirmDelayType(const Database& db, DelayType type) {
  return ConfirmDelayType(type, ReadPricingSettings(db));
}

// Unreadable hours or rate give "0", not nothing; only a result too long for the box gives
// nothing. Example: "0.25" hours at rate 30 is 25 × 30 ÷ 100 = 7.5, rounded to 8.
std::optional<QString> WaitingPrice(const QString& waiting_time, const QString& hourly_rate) {
  const std::optional<Decimal> hours = ReadDecimal(waiting_time);
  const std::optional<qint64> rate = ReadWholeNumber(hourly_rate);
  if (!hours || !rate) return QStringLiteral("0");
  unsigned __int128 divisor = 1;
  // Scale is at most 18, so 10^scale fits the 128-bit divisor.
  for (int i = 0; i < hours->scale; ++i) divisor *= 10;
  const std::optional<qint64> price = RoundedProduct(hours->mantissa, *rate, divisor);
  if (!price) return std::nullopt;
  return WholeNumberText(*price);
}

std::optional<QString> ReturnAmount(ReturnTrip trip, const QString& destination_price,
                                    const PricingSettings& settings) {
  // No trip gives "0" without reading anything. Example: price 150000 with an in-city percent of
  // 20 gives 30000.
  if (trip == ReturnTrip::kNone) return QStringLiteral("0");
  const std::optional<qint64> price = ReadWholeNumber(destination_price);
  const std::optional<qint64> percent = ReadWholeNumber(
      trip == ReturnTrip::kInCity ? settings.return_percent_in_city : settings.return_percent_out_of_city);
  if (!price || !percent) return std::nullopt;
  const std::optional<qint64> amount = RoundedProduct(*price, *percent, 100);
  if (!amount) return std::nullopt;
  return WholeNumberText(*amount);
}

std::optional<QString> ServiceTotal(const QString& destination_price, const QString& waiting_price,
                                    const QString& return_amount, const QString& flower_charge) {
  qint64 sum = 0;
  // Every box must read as a whole number; one blank box makes the whole total fail.
  for (const QString* box : {&destination_price, &waiting_price, &return_amount, &flower_charge}) {
    const std::optional<qint64> v = ReadWholeNumber(*box);
    if (!v) return std::nullopt;
    sum += *v;  // four values of at most 18 digits: no overflow
  }
  if (sum > kMaxAmount) return std::nullopt;
  return WholeNumberText(sum);
}

std::optional<QString> CommissionPercent(const QString& total, const PricingSettings& settings) {
  const std::optional<qint64> value = ReadWholeNumber(total);
  if (!value) return std::nullopt;
  // An unreadable threshold counts as 0, so every total then gets "10". With threshold 500000,
  // total 600000 gives "10" and 400000 gives the fixed percent text as stored, even when empty.
  const qint64 threshold = ReadWholeNumber(settings.ten_percent_threshold).value_or(0);
  if (*value >= threshold) return QStringLiteral("10");
  return settings.fixed_commission_percent;
}

std::optional<QString> GatedCommissionPercent(const QString& total, const PricingSettings& settings, int setting2) {
  // Setting 0 forces percent "0" regardless of the total.
  if (setting2 == 0) return QStringLiteral("0");
  return CommissionPercent(total, settings);
}

std::optional<QString> CommissionAmount(const QString& total, const QString& percent) {
  const std::optional<qint64> t = ReadWholeNumber(total);
  const std::optional<qint64> p = ReadWholeNumber(percent);
  if (!t || !p) return std::nullopt;
  // total × percent ÷ 100 is exactly total × percent hundredths of a rial.
  const unsigned __int128 hundredths = static_cast<unsigned __int128>(*t) * static_cast<unsigned __int128>(*p);
  // This is the only limit here; kMaxAmount is not applied to the commission amount.
  if (hundredths > static_cast<unsigned __int128>(std::numeric_limits<qint64>::max())) return std::nullopt;
  return HundredthsText(static_cast<qint64>(hundredths));
}

std::optional<SavedCommission> CommissionAtSave(const QString& total, const QString& percent_box,
                                                const PricingSettings& settings, PercentSource source, int setting2) {
  const QString shown = ToAsciiDigits(percent_box).trimmed();
  // The percents the program itself writes into the box; any other was typed and stays.
  const bool programs = shown.isEmpty() || shown == settings.fixed_commission_percent.trimmed() ||
                        shown == QLatin1String("10") || (setting2 == 0 && shown == QLatin1String("0"));
  SavedCommission saved;
  if (programs) {
    // kGated uses the gated rule; any other source uses the ungated one.
    const std::optional<QString> rule = source == PercentSource::kGated ? GatedCommissionPercent(total, settings, setting2)
                                                                        : CommissionPercent(total, settings);
    if (!rule) return std::nullopt;
    saved.percent = *rule;
  } else {
    saved.percent = shown;
  }
  const std::optional<QString> amount = CommissionAmount(total, saved.percent);
  if (!amount) return std::nullopt;
  saved.amount = *amount;
  return saved;
}

bool IsStorableCommissionPercent(const QString& text) {
  const std::optional<qint64> percent = ReadWholeNumber(text);
  // A whole number from 0 to 100.
  return percent && *percent <= 100;
}

bool IsStorableCommissionAmount(const QString& text) {
  const std::optional<qint64> hundredths = StoredHundredths(QVariant(text.trimmed()));
  // Accepted when StoredHundredths reads it as a non-negative value.
  return hundredths && *hundredths >= 0;
}

RecomputeResult RecomputePrice(const PriceBoxes& boxes, const PricingSettings& settings, PercentSource source,
                               int setting2) {
  // Starts as a copy of the boxes; when the total fails they come back unchanged, marked as
  // stopped at the total.
  RecomputeResult r{boxes, RecomputeStatus::kStoppedAtTotal};
  const std::optional<QString> total =
      ServiceTotal(boxes.destination_price, boxes.waiting_price, boxes.return_amount, boxes.flower_charge);
  if (!total) return r;
  r.boxes.total = *total;

  // The status moves ahead before each step, so an early return names the step that failed.
  r.status = RecomputeStatus::kStoppedAtAmount;
  // A typed percent stays in its box and is used as is.
  if (source != PercentSource::kTyped) {
    // The new total is a whole number, so the percent is always found.
    const std::optional<QString> percent = source == PercentSource::kGated
                                               ? GatedCommissionPercent(*total, settings, setting2)
                                               : CommissionPercent(*total, settings);
    if (!percent) return r;
    r.boxes.commission_percent = *percent;
  }

  // With a typed percent that is not a whole number, the result stops at the amount, keeping the
  // new total.
  const std::optional<QString> amount = CommissionAmount(r.boxes.total, r.boxes.commission_percent);
  if (!amount) return r;
  r.boxes.commission_amount = *amount;
  r.status = RecomputeStatus::kDone;
  return r;
}

RecomputeResult RecomputePrice(const Database& db, const PriceBoxes& boxes, PercentSource source, int setting2) {
  return RecomputePrice(boxes, ReadPricingSettings(db), source, setting2);
}

}  // namespace cabdesk
