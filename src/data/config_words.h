// Texts of the configuration file's checks.
#pragma once

#include <QString>

namespace cabdesk::config_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// %1 the key as "[Group] Key", %2 the value as found, %3 the values allowed, %4 the file.
CABDESK_WORD(kMsgBadValue,
             "مقدار «%2» براي کليد %1 در فايل تنظيمات برنامه پذيرفته نيست.\n"
             "مقدارهاي مجاز: %3\n"
             "فايل تنظيمات: %4\n"
             "مقدار را درست کنيد (يادداشت را در سطري جدا که با # شروع مي شود بنويسيد، نه در انتهاي سطر مقدار) و برنامه را دوباره اجرا کنيد");
CABDESK_WORD(kAllowedNumber, "عددي صحيح از %1 تا %2");
CABDESK_WORD(kAllowedText, "متني بدون يادداشت در انتهاي آن");
CABDESK_WORD(kAllowedName, "حروف لاتين، رقم و _");

#undef CABDESK_WORD

}  // namespace cabdesk::config_words
