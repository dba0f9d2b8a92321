// The readers of amounts an operator types or the file holds: whole-number boxes, stored amounts
// in hundredths, the commission boxes, the price recomputation of the registration and end of
// service windows, and the code boxes.
#include "accounts/money.h"
#include "customers/customers.h"
#include "drivers/driver_entry.h"
#include "fuzz_support.h"
#include "services/destinations.h"
#include "services/pricing.h"

using namespace cabdesk;

// Fields pads the input to at least eight fields split at byte 0x1f, so f[0]..f[7] below always
// exist. Each field goes through every reader, then the first seven act as the window's price
// boxes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartQt();
  const QStringList f = fuzz::Fields(data, size, 8);
  for (const QString& text : f) {
    if (const std::optional<qint64> n = ReadWholeNumber(text)) FUZZ_CHECK(*n >= 0, "a whole number below zero");
    if (const std::optional<qint64> h = StoredHundredths(QVariant(text))) {
      // A stored amount must stay within ±kMaxStoredRials rials, counted in hundredths.
      FUZZ_CHECK(*h <= kMaxStoredRials * 100 && *h >= -kMaxStoredRials * 100, "a stored amount out of range");
      HundredthsToRials(*h);
      if (*h >= 0) HundredthsText(*h);
    }
    // Any amount the commission box accepts must also be readable as a stored amount.
    if (IsStorableCommissionAmount(text)) FUZZ_CHECK(StoredHundredths(QVariant(text)).has_value(), "a storable amount the balance cannot read");
    IsStorableCommissionPercent(text);
    ParseDriverCode(text);
    ParseCustomerCode(text);
    ParseDestinationCode(text);
  }
  WaitingPrice(f[0], f[1]);
  ServiceTotal(f[0], f[1], f[2], f[3]);
  CommissionAmount(f[4], f[5]);
  PricingSettings settings;
  settings.fixed_commission_percent = f[7];
  settings.ten_percent_threshold = f[6];
  const PriceBoxes boxes{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  for (PercentSource source : {PercentSource::kUngated, PercentSource::kGated, PercentSource::kTyped}) {
    // The input length's parity picks the last flag, so both of its values are exercised for each
    // of the three percent sources.
    const RecomputeResult r = RecomputePrice(boxes, settings, source, size % 2);
    if (r.status == RecomputeStatus::kDone) {
      FUZZ_CHECK(IsStorableCommissionAmount(r.boxes.commission_amount) || !IsStorableCommissionPercent(r.boxes.commission_percent),
                 "a recomputed commission that cannot be stored");
    }
  }
  return 0;
}
