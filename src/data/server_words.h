// Texts of the connection to a PostgreSQL server: why it could not be made or was lost, and the
// strip a desk shows while it connects again.
#pragma once

#include <QString>

namespace cabdesk::server_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// %1 the server, %2 the database; the driver's own words follow on the last line.
CABDESK_WORD(kMsgUnreachable,
             "سرور بانک اطلاعاتي %1 (بانک %2) در دسترس نيست: خاموش است، در حال راه اندازي دوباره است يا شبکه قطع است.\n"
             "بانک اطلاعاتي آسيبي نديده است و بازيابي لازم نيست.");
CABDESK_WORD(kMsgLoginRefused,
             "سرور بانک اطلاعاتي %1 (بانک %2) نام کاربر يا رمز اتصال را نپذيرفت.\n"
             "بانک اطلاعاتي آسيبي نديده است. رمز اتصال يا نام کاربر تنظيمات برنامه را درست کنيد.");
CABDESK_WORD(kMsgDatabaseMissing,
             "بانک اطلاعاتي %2 روي سرور %1 وجود ندارد.\n"
             "نام بانک (NamePrefix) و سرور تنظيمات برنامه را بررسي کنيد. چيزي ساخته يا بازيابي نمي شود.");
// %3 the password file.
CABDESK_WORD(kMsgPassFileMode,
             "فايل رمز اتصال %3 به کار نرفت چون کاربران ديگر اجازه خواندن آن را دارند؛ اجازه آن بايد 0600 باشد (chmod 600).\n"
             "سرور بانک اطلاعاتي %1 (بانک %2) بدون رمز اتصال را نپذيرفت. بانک اطلاعاتي آسيبي نديده است.");
CABDESK_WORD(kMsgOther, "اتصال به سرور بانک اطلاعاتي %1 (بانک %2) برقرار نشد.\nبانک اطلاعاتي آسيبي نديده است.");
CABDESK_WORD(kDriverWords, "پيام سرور: %1");
CABDESK_WORD(kAskRetry, "دوباره امتحان شود؟");
// Why an attempt to connect again failed before any word of the server.
CABDESK_WORD(kProbeNoAnswer, "سرور پاسخ نمي دهد (اتصال پذيرفته نشد يا زمان آن گذشت)");
CABDESK_WORD(kProbeStarting, "سرور هنوز اتصال نمي پذيرد (در حال راه اندازي است)");
CABDESK_WORD(kProbeBadSettings, "تنظيمات اتصال به سرور نادرست است");

// The strip on the main window. %1 the server, %2 the database, %3 the attempts so far, %4 the
// seconds to the next one, %5 why the last one failed.
CABDESK_WORD(kBannerReconnecting,
             "ارتباط با سرور بانک اطلاعاتي %1 (بانک %2) قطع شد. برنامه خودش دوباره وصل مي شود "
             "(تلاش %3، تلاش بعدي تا %4 ثانيه ديگر).\n"
             "پنجره هاي باز و آنچه تايپ شده مي مانند؛ تا وصل شدن هيچ اطلاعاتي ثبت نمي شود. %5");
CABDESK_WORD(kBannerRestored,
             "ارتباط با سرور بانک اطلاعاتي %1 (بانک %2) دوباره برقرار شد؛ فهرست هاي باز دوباره خوانده شدند.");

#undef CABDESK_WORD

}  // namespace cabdesk::server_words
