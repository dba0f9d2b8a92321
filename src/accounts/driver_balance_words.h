// Stored words of the driver balance: the customer payment word of a service (`Pardakht`) and
// the direction of a driver's balance (`Malek`). Stored exactly as written here.
#pragma once

#include <QString>

namespace cabdesk::words {

#ifndef CABDESK_WORD
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)
#endif

CABDESK_WORD(kPardakhtPaid, "شده");
CABDESK_WORD(kPardakhtUnpaid, "نشده");

CABDESK_WORD(kMalekDriverOwes, "دريافت از راننده");
CABDESK_WORD(kMalekAgencyOwes, "پرداخت به راننده");
CABDESK_WORD(kMalekSettled, "تسويه حساب شده");

}  // namespace cabdesk::words
