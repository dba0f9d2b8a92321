// The price of a service and the agency's commission.
//
// A price is built from the destination price, the waiting price, the return amount and the
// flower charge of a bridal car; the commission is a percentage of the total that depends on the
// size of the total. The registration, quick registration and end-of-service windows apply these
// operations to their own boxes: every operation takes box texts and returns box texts, and the
// window writes them back.
//
// Amounts are whole rials. A waiting price or return amount whose product has a fraction is
// rounded to the nearest whole rial (halves up) before it goes into a box; only the commission
// amount keeps its fraction ("246.9"). A box that does not hold a whole number (letters, nothing,
// a sign, more digits than the arithmetic holds) stops the recomputation that needs it: the
// operation returns std::nullopt and the window leaves that box and the ones after it as they were.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace cabdesk {
class Database;

// `DelayType` (column `et`): the index is what is stored.
enum class DelayType { kNone = 0, kInCity = 1, kOutOfCity = 2, kBridalCar = 3, kBridalConvoy = 4, kFilmingCar = 5 };
// `ReturnTrip` (column `B`): the index is what is stored.
enum class ReturnTrip { kNone = 0, kInCity = 1, kOutOfCity = 2 };

std::optional<DelayType> DelayTypeFromIndex(int index);
std::optional<ReturnTrip> ReturnTripFromIndex(int index);
// Types 0 to 2 allow a return trip; the bridal car, the convoy and the filming car do not.
bool ReturnTripAllowed(DelayType type);

// Boxes of the amounts: at most this many digits.
inline constexpr int kMaxAmountDigits = 12;

// The settings fields the pricing reads, as stored (trimmed text).
struct PricingSettings {
  QString fixed_commission_percent;    // "2"  FixedCommissionPercent
  QString hourly_rate_in_city;         // "4"
  QString hourly_rate_out_of_city;     // "5"
  QString return_percent_in_city;      // "6"
  QString return_percent_out_of_city;  // "7"
  QString flower_charge;               // "8"
  QString hourly_rate_bridal_car;      // "9"
  QString hourly_rate_bridal_convoy;   // "10"
  QString hourly_rate_filming_car;     // "11"
  QString ten_percent_threshold;       // "16" TenPercentThreshold
};

// Reads the fields above from the settings row; all empty when there is no row.
PricingSettings ReadPricingSettings(const Database& db);

// ---- number texts ------------------------------------------------------------------------

// A box read as a whole number: blanks trimmed, digits only (Persian and Arabic-Indic digits
// count as digits), no sign, no separators; std::nullopt when empty, not a number or too large
// for the arithmetic (above 18 digits).
std::optional<qint64> ReadWholeNumber(const QString& text);
// 7500 -> "7500".
QString WholeNumberText(qint64 value);
// A non-negative amount held in hundredths of a rial, in its shortest decimal form:
// 24690 -> "246.9", 8600 -> "86", 5 -> "0.05".
QString HundredthsText(qint64 hundredths);

// ---- the delay list ------------------------------------------------------------------------

// What choosing or confirming a delay type does to the window's boxes. A box whose optional is
// empty keeps its text.
struct DelayTypeEffect {
  QString hourly_rate;                   // rate of the type, kept by the window for WaitingPrice
  bool return_boxes_enabled = true;      // the return-trip list and the return amount box
  bool return_trip_to_none = false;      // set the return-trip list to "نداريم"
  std::optional<QString> return_amount;  // new text of the return amount box
  std::optional<QString> flower_charge;
  std::optional<QString> waiting_time;
  std::optional<QString> waiting_price;
};

// The hourly rate text of a delay type; empty for type 0, which has none.
QString HourlyRate(DelayType type, const PricingSettings& settings);

// The selection of the delay list changed, before any Enter.
DelayTypeEffect SelectDelayType(DelayType type, const PricingSettings& settings);
DelayTypeEffect SelectDelayType(const Database& db, DelayType type);
// Enter on the delay list.
DelayTypeEffect ConfirmDelayType(DelayType type, const PricingSettings& settings);
DelayTypeEffect ConfirmDelayType(const Database& db, DelayType type);

// ---- the price parts ------------------------------------------------------------------------

// Waiting time (hours, may have a fraction) × hourly rate, rounded to a whole rial. "0" when the
// waiting time or the rate cannot be read; std::nullopt when the product is longer than an
// amount box holds.
std::optional<QString> WaitingPrice(const QString& waiting_time, const QString& hourly_rate);

// Destination price × the return percent of the trip ÷ 100, rounded to a whole rial; "0" for no
// return trip. std::nullopt when the price or the percent cannot be read or the result is too long.
std::optional<QString> ReturnAmount(ReturnTrip trip, const QString& destination_price, const PricingSettings& settings);

// Destination price + waiting price + return amount + flower charge, each read as a whole
// number; std::nullopt when one cannot be read or the sum is longer than an amount box holds.
std::optional<QString> ServiceTotal(const QString& destination_price, const QString& waiting_price,
                                    const QString& return_amount, const QString& flower_charge);

// "10" when the total reaches settings field "16" (an unreadable field counts as 0), otherwise
// the text of field "2". std::nullopt when the total cannot be read.
std::optional<QString> CommissionPercent(const QString& total, const PricingSettings& settings);
// As CommissionPercent, but "0" whenever `setting2` (field "2" as read at login) is 0.
std::optional<QString> GatedCommissionPercent(const QString& total, const PricingSettings& settings, int setting2);

// Total × percent ÷ 100 with its fraction ("246.9"); std::nullopt when either cannot be read.
std::optional<QString> CommissionAmount(const QString& total, const QString& percent);

// ---- what may be stored ------------------------------------------------------------------

// A commission percent (`DKomo`) that may be stored: a whole number from 0 to 100.
bool IsStorableCommissionPercent(const QString& text);
// A commission amount (`Komo`) that may be stored: what the driver balance reads (a whole number
// or one with a fraction of one or two digits, Persian or ASCII digits), not negative and within
// the stored range, so that no saved service can make a later balance of its driver fail.
bool IsStorableCommissionAmount(const QString& text);

// ---- the full recomputation ----------------------------------------------------------------

struct PriceBoxes {
  QString destination_price;
  QString waiting_price;
  QString return_amount;
  QString flower_charge;
  QString total;
  QString commission_percent;
  QString commission_amount;
};

enum class PercentSource {
  kUngated,  // CommissionPercent of the new total
  kGated,    // GatedCommissionPercent of the new total
  kTyped,    // the percent the operator typed (the box as it is)
};

enum class RecomputeStatus {
  kDone,
  kStoppedAtTotal,   // a price box was unreadable: nothing changed
  kStoppedAtAmount,  // the percent was unreadable: the total (and a computed percent) changed
};

struct RecomputeResult {
  PriceBoxes boxes;  // the boxes after the recomputation; those not reached keep their texts
  RecomputeStatus status = RecomputeStatus::kDone;
};

// total <- ServiceTotal; percent <- CommissionPercent (as `source` says); amount <- CommissionAmount.
RecomputeResult RecomputePrice(const PriceBoxes& boxes, const PricingSettings& settings, PercentSource source,
                               int setting2);
RecomputeResult RecomputePrice(const Database& db, const PriceBoxes& boxes, PercentSource source, int setting2);

// ---- at the save ------------------------------------------------------------------------

// The percent and commission saved with a service, from the total box as it is at the save,
// however the operator got there (a destination picked with the mouse, a box left without Enter):
// the percent by the rule for that total (CommissionPercent, or GatedCommissionPercent for
// kGated) unless the box holds a percent of the operator's own (anything but empty, the fixed
// percent, 10, or 0 where commissions are off), which stays; the amount is total × percent ÷ 100.
// std::nullopt when the total or the percent cannot be read (the boxes are then left as they are).
struct SavedCommission {
  QString percent;
  QString amount;
};
std::optional<SavedCommission> CommissionAtSave(const QString& total, const QString& percent_box,
                                                const PricingSettings& settings, PercentSource source, int setting2);

}  // namespace cabdesk
