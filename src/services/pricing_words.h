// Texts of the delay and return-trip lists, exactly as the program shows them. The position of
// an entry in its list is the index stored in the service row (`et`, `B`).
#pragma once

#include <QString>
#include <QStringList>

namespace cabdesk::words {

#ifndef CABDESK_WORD
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)
#endif

CABDESK_WORD(kDelayTypeCaption, "علت تاخير:");
CABDESK_WORD(kDelayTypeNone, "بدون تاخير");
CABDESK_WORD(kDelayTypeInCity, "نرخ تاخير همراه مسافرداخل شهر");
CABDESK_WORD(kDelayTypeOutOfCity, "نرخ تاخير همراه مسافرخارج شهر");
CABDESK_WORD(kDelayTypeBridalCar, "تاخيرماشين عروس همراه باهزينه گلكاري");
CABDESK_WORD(kDelayTypeBridalConvoy, "تاخيرماشين كاروان عروس");
CABDESK_WORD(kDelayTypeFilmingCar, "تاخيرماشين فيلمبردار");

CABDESK_WORD(kReturnTripCaption, "برگشتي مسافر:");
CABDESK_WORD(kReturnTripNone, "نداريم");
CABDESK_WORD(kReturnTripInCity, "داخل شهر");
CABDESK_WORD(kReturnTripOutOfCity, "خارج شهر");

// The `DelayType` list, in index order.
inline QStringList DelayTypeEntries() {
  return {kDelayTypeNone, kDelayTypeInCity, kDelayTypeOutOfCity, kDelayTypeBridalCar, kDelayTypeBridalConvoy,
          kDelayTypeFilmingCar};
}
// The `ReturnTrip` list, in index order.
inline QStringList ReturnTripEntries() { return {kReturnTripNone, kReturnTripInCity, kReturnTripOutOfCity}; }

}  // namespace cabdesk::words
