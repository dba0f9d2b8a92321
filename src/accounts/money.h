// Money as the program stores it: whole rials, and commissions that may carry a fraction of up
// to two digits ("246.9"). Sums are kept in hundredths of a rial in 64-bit integers, never in
// floating point, and rounded to whole rials only when shown or stored as a balance.
#pragma once

#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace cabdesk {

// Larger stored amounts are refused rather than risk overflowing the sums.
inline constexpr qint64 kMaxStoredRials = 1'000'000'000'000'000LL;  // 10^15

// A stored amount (`Komo`, `Price`, ...) in hundredths of a rial. Integers, doubles and texts
// of digits (Persian or ASCII) with an optional '-' and a fraction of one or two digits are read;
// anything else (letters, an empty text, three fraction digits) gives nullopt.
std::optional<qint64> StoredHundredths(const QVariant& value);

// sum + v; throws DbError on overflow.
qint64 AddHundredths(qint64 sum, qint64 v);

// Hundredths rounded to the nearest whole rial, halves away from zero.
qint64 HundredthsToRials(qint64 hundredths);

}  // namespace cabdesk
