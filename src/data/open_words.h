// Texts of the opening of a yearly file: what stopped it, which file, what to do.
#pragma once

#include <QString>

namespace cabdesk::open_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// The file is named on the line after the first; the last line says what to do.
CABDESK_WORD(kMsgReadOnly,
             "فايل بانک اطلاعاتي فقط خواندني است و برنامه نمي تواند در آن بنويسد:\n%1\n"
             "فايل آسيبي نديده است و بازيابي لازم نيست. اجازه نوشتن فايل يا ديسک آن را برقرار کنيد و برنامه را دوباره اجرا کنيد");
CABDESK_WORD(kMsgNoPermission,
             "برنامه اجازه دسترسي به فايل يا پوشه بانک اطلاعاتي را ندارد:\n%1\n"
             "فايل آسيبي نديده است. اجازه خواندن و نوشتن فايل و پوشه آن را به کاربر برنامه بدهيد و برنامه را دوباره اجرا کنيد");
CABDESK_WORD(kMsgFolderNotWritable,
             "برنامه اجازه نوشتن در پوشه بانک اطلاعاتي را ندارد (فايل ثبت تغييرات در آن ساخته نمي شود):\n%1\n"
             "فايل آسيبي نديده است. اجازه نوشتن در اين پوشه را بدهيد و برنامه را دوباره اجرا کنيد");
CABDESK_WORD(kMsgPathTooLong,
             "مسير فايل بانک اطلاعاتي طولاني تر از حد مجاز يا نادرست است:\n%1\n"
             "فايل آسيبي نديده است. پوشه بانک اطلاعاتي را به مسيري کوتاهتر منتقل کنيد و مسير بانک اطلاعاتي برنامه را تنظيم کنيد");
CABDESK_WORD(kMsgHeld,
             "فايل بانک اطلاعاتي در اختيار برنامه ديگري است (شايد نسخه ديگري از همين برنامه):\n%1\n"
             "برنامه ديگر را ببنديد و دوباره امتحان کنيد. فايل آسيبي نديده است");
CABDESK_WORD(kMsgIoError,
             "خواندن فايل بانک اطلاعاتي با خطاي ورودي/خروجي ديسک روبرو شد:\n%1\n"
             "ديسک يا اتصال شبکه را بررسي کنيد و برنامه را دوباره اجرا کنيد");
CABDESK_WORD(kMsgCannotOpen,
             "فايل بانک اطلاعاتي باز نشد:\n%1\n%2");
CABDESK_WORD(kMsgFileMissing,
             "فايل بانک اطلاعاتي وجود ندارد:\n%1\nلطفا مسير بانک اطلاعاتي برنامه را درست تنظيم کنيد");
CABDESK_WORD(kMsgFolderMissing,
             "پوشه بانک اطلاعاتي وجود ندارد (ديسک يا مسير شبکه در دسترس نيست):\n%1\n"
             "ديسک را وصل کنيد يا مسير بانک اطلاعاتي برنامه را تنظيم کنيد");
// The file as it was found before the restore, kept.
CABDESK_WORD(kMsgDamagedFile, "فايل:\n%1");
// Writes refused while the file is not in its place.
CABDESK_WORD(kFolderGone, "پوشه بانک اطلاعاتي ديگر وجود ندارد: %1");
CABDESK_WORD(kFileGone, "فايل بانک اطلاعاتي ديگر در جاي خود نيست: %1");
CABDESK_WORD(kFileReplaced, "فايل ديگري جاي فايل بانک اطلاعاتي را گرفته است: %1");
CABDESK_WORD(kFileGoneAdvice,
             "\nتا برگشتن آن هيچ اطلاعاتي ثبت نمي شود. ديسک يا پوشه را برگردانيد؛ برنامه خودش ادامه مي دهد");
CABDESK_WORD(kFileBack, "فايل بانک اطلاعاتي دوباره در دسترس است؛ ثبت اطلاعات ادامه دارد");

#undef CABDESK_WORD

}  // namespace cabdesk::open_words
