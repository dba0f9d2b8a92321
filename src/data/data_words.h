// Texts of the data layer: why a write to the yearly file or the server failed.
#pragma once

#include <QString>

namespace cabdesk::words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// The line that follows a failed save's message: the cause, then the file, folder or server.
// The left-to-right mark keeps a path's leading "/" in front of it in the right-to-left line.
CABDESK_WORD(kCauseLine, "علت: %1: \u200E%2");
CABDESK_WORD(kCauseLineNoPlace, "علت: %1");
CABDESK_WORD(kCauseDiskFull, "ديسک پر است");
CABDESK_WORD(kCauseReadOnly, "فايل فقط خواندني است");
CABDESK_WORD(kCauseIoError, "خطاي ورودي/خروجي ديسک");
CABDESK_WORD(kCauseFolderGone, "پوشه بانک اطلاعاتي ديگر وجود ندارد");
CABDESK_WORD(kCauseFileGone, "فايل بانک اطلاعاتي ديگر در جاي خود نيست");
CABDESK_WORD(kCauseNoPermission, "اجازه نوشتن در فايل يا پوشه نيست");
CABDESK_WORD(kCauseHeld, "فايل در اختيار برنامه ديگري است");
CABDESK_WORD(kCauseNotOpen, "بانک اطلاعاتي باز نيست");
CABDESK_WORD(kCauseServerUnreachable, "سرور بانک اطلاعاتي در دسترس نيست");
CABDESK_WORD(kCauseServerDiskFull, "ديسک سرور بانک اطلاعاتي پر است");
CABDESK_WORD(kCauseServerReadOnly, "بانک اطلاعاتي سرور فقط خواندني است");
CABDESK_WORD(kCauseServerNoPermission, "کاربر برنامه اجازه نوشتن در بانک اطلاعاتي سرور را ندارد");
CABDESK_WORD(kCauseServerHeld, "رديف در اختيار ميز ديگري است");
// A write the window has no text of its own for (a deletion, a user, the settings).
CABDESK_WORD(kMsgNotWritten, "تغييرات ذخيره نشد");
// Any other code: the database's own code, so the cause can still be looked up.
CABDESK_WORD(kCauseOther, "خطاي بانک اطلاعاتي (کد %1)");

}  // namespace cabdesk::words
