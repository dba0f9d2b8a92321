// Texts of the backup and database location windows, exactly as the program shows them.
#pragma once

#include <QString>

namespace cabdesk::maintenance_words {

// Each text becomes an inline const QString decoded from UTF-8, so every file that includes this
// header shares one object per name; the macro is undefined at the end so it does not leak into
// includers.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

CABDESK_WORD(kBackupChoice, "پشتيبانگيري");
CABDESK_WORD(kRestoreChoice, "بازيابي");
CABDESK_WORD(kBackupPlace, "مکان فايل پشتيبان");
CABDESK_WORD(kConfirm, "تاييد");
CABDESK_WORD(kCancel, "انصراف");
CABDESK_WORD(kAskBackup, "آيا ميخواهيداز اين اطلاعات پشتيبان تهيه نماييد؟");
CABDESK_WORD(kAskRestore, "آيا ميخواهيد اطلاعات را بازيابي نماييد؟");
CABDESK_WORD(kMsgOperationFailed, "اشتباه در انجام عمليات رخ داد");
CABDESK_WORD(kMsgNoSpace, "اشتباه در ذخيره سازي");
CABDESK_WORD(kMsgBackupDone, "عمليات پشتيبانگيري به درستي انجام گرفت");
CABDESK_WORD(kMsgNoBackupFile, "فايل پشتيبان در اين مسير وجود ندارد");
CABDESK_WORD(kMsgRestoreDone, "عمليات بازيابي به درستي انجام گرفت");
CABDESK_WORD(kLocationCaption, "مسير بانک اطلاعاتي برنامه");
CABDESK_WORD(kSave, "ثبت");
CABDESK_WORD(kMsgNoDatabaseHere, "در اين مسير بانک اطلاعاتي برنامه وجود ندارد");
// ServerBackupFileName puts this prefix before the year and ".dump" to name a server backup on the
// chosen volume.
CABDESK_WORD(kBackupFilePrefix, "BackupCabDesk_");
CABDESK_WORD(kBackupExtension, ".Zip");

// Texts of our own (the program had none for these cases).
CABDESK_WORD(kMsgFolderMissing,
             "پوشه بانک اطلاعاتي پيدا نشد (ديسک يا مسير شبکه در دسترس نيست):\n%1\nمسير بانک اطلاعاتي برنامه را تنظيم کنيد");
// The %1 slot is filled by QString::arg, and the newline before it sets the filled-in text on a
// line of its own.
CABDESK_WORD(kMsgNoYearFileIn, "بانک اطلاعاتي اين سال در اين پوشه نيست:\n%1");
CABDESK_WORD(kLastYearButton, "حساب سال قبل");
// Here and in the next two texts, %1 takes one QString::arg value, placed inside the sentence
// rather than on its own line.
CABDESK_WORD(kLastYearCaption, "مانده حساب و سرويسهاي باز سال %1 (فقط خواندني)");
CABDESK_WORD(kLastYearNone, "در بانک اطلاعاتي سال %1 حساب باز يا سرويس بازي نيست");
CABDESK_WORD(kLastYearMissing, "بانک اطلاعاتي سال %1 در اين پوشه نيست");
CABDESK_WORD(kColumnCode, "كد راننده");
CABDESK_WORD(kColumnName, "نام راننده");
CABDESK_WORD(kColumnFamily, "فاميلي راننده");
CABDESK_WORD(kColumnKomo, "كمسيون");
CABDESK_WORD(kColumnMalek, "وضعيت کمسيون");
CABDESK_WORD(kColumnOpenServices, "سرويس باز");
CABDESK_WORD(kMalekSettled, "تسويه حساب شده");
// The compiler joins the two adjacent literals into one string before fromUtf8 decodes it, so %1
// can sit between two line breaks.
CABDESK_WORD(kMsgDesksConnected,
             "بازيابي انجام نشد: اين ميزها هنوز به بانک اطلاعاتي سال وصل هستند:\n%1\n"
             "برنامه را در آنها ببنديد و دوباره بازيابي کنيد. اطلاعات سال تغييري نکرد");
// As OpenLocationWindow's contract says, this message names the server, and %1 receives it; the
// second line tells where that server is set.
CABDESK_WORD(kMsgLocationOnServer,
             "بانک اطلاعاتي برنامه روي سرور %1 است و مسير پوشه در اين حالت به کار نمي رود.\n"
             "سرور در گروه [Database] فايل تنظيمات برنامه تعيين مي شود");

// Like the text above, it is built from two joined literals, and its single %1 sits on a line of
// its own.
CABDESK_WORD(kMsgRestoreHeld,
             "بازيابي انجام نشد: فايل بانک اطلاعاتي در اختيار برنامه ديگري است (شايد نسخه ديگري از همين برنامه):\n%1\n"
             "آن برنامه را ببنديد و دوباره بازيابي کنيد. اطلاعات تغييري نکرد");
// %1 follows a line break, so the text passed to it is shown apart from the sentence.
CABDESK_WORD(kMsgKeptBeforeRestore, "فايل قبلي بانک اطلاعاتي (پيش از بازيابي) در اين مسير نگه داشته شد:\n%1");
// Two arg slots on separate lines, so two texts can be stacked into one message.
CABDESK_WORD(kMsgCause, "%1\n%2");
// Isolated right to left, inside a left-to-right path line.
CABDESK_WORD(kFolderMissingMark, "\u2067(پوشه پيدا نشد)\u2069");

#undef CABDESK_WORD

}  // namespace cabdesk::maintenance_words
