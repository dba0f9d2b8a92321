// Texts of the start-up, login, users and main windows, exactly as the program shows them.
#pragma once

#include <QString>

namespace cabdesk::words {

// Each CABDESK_WORD makes one inline const QString, so every file that includes this header shares
// a single object per name. The literals are UTF-8 Persian text, which is why fromUtf8 is used.
// The macro is undefined further down, so the second namespace block spells its definitions out by
// hand.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// The window title shared by the program's windows.
CABDESK_WORD(kApplicationTitle, "نرم افزارتاکسي تلفني");
CABDESK_WORD(kVersionStamp, "97.12.02");

// Login window
CABDESK_WORD(kLoginUserLabel, "نام کاربر:");
// Labels and buttons of the login window; kButtonConfirm and kButtonCancel are its two buttons.
CABDESK_WORD(kLoginPasswordLabel, "کلمه عبور:");
CABDESK_WORD(kButtonConfirm, "تاييد");
CABDESK_WORD(kButtonCancel, "انصراف");
// The following messages are shown during sign-in and start-up, as plain notices with no
// placeholders.
CABDESK_WORD(kMsgOtherYear, "براي رفتن به سال ديگر بايستي تاريخ سيستم را تغيير دهيد و مجددا وارد برنامه شويد");
CABDESK_WORD(kMsgWrongLogin, "اسم کاربر وکلمه عبور اشتباه مي باشد لطفا بيشتر دقت نماييد");
CABDESK_WORD(kAskExit, "آيا ميخواهيد ازبرنامه خارج شويد؟");
// Shown when the configured database file is missing, as opposed to kMsgDatabaseDamaged, which is
// shown when the file exists but cannot be used.
CABDESK_WORD(kMsgNoDatabaseFile, "فايل بانک اطلاعاتي وجود ندارد لطفا مسير بانک اطلاعاتي برنامه را درست تنظيم کنيد");
CABDESK_WORD(kMsgDatabaseDamaged, "دربانك اطلاعات اختلال ايجاد شده لطفا اطلاعات را بازيابي نماييد");
CABDESK_WORD(kMsgRestart, "لطفا برنامه را مجددا اجرا نماييد");
// %1 the year file or server database; the cause follows on a line of its own.
CABDESK_WORD(kMsgDayChangeFailed, "بانک اطلاعاتي روز جديد آماده نشد: %1\nبرنامه بسته مي شود؛ اطلاعات ثبت شده محفوظ است. پس از رفع مشکل برنامه را مجددا اجرا نماييد");

// Users
CABDESK_WORD(kUsersCaption, "رمزگذاري");
// The single column header that UsersWindow::ShowUsers puts over the list of names.
CABDESK_WORD(kUsersColumnName, "نام کاربر");
// The button captions carry their key in brackets, matching the Insert, Enter, Delete and Escape
// handling that UsersWindow installs.
CABDESK_WORD(kUsersCreate, "ايجاد کاربر(Ins)");
CABDESK_WORD(kUsersEdit, "اصلاح کاربر(Enter)");
CABDESK_WORD(kUsersDelete, "حذف کاربر(Del)");
CABDESK_WORD(kCancelEsc, "انصراف(Esc)");
// The pop-up menu captions drop the key names because UsersWindow gives each menu action its own
// shortcut.
CABDESK_WORD(kMenuCreate, "ايجاد کاربر");
CABDESK_WORD(kMenuEdit, "اصلاح کاربر");
CABDESK_WORD(kMenuDelete, "حذف کاربر");
CABDESK_WORD(kMenuCancel, "انصراف");
// kUserTypeOrdinary and kUserTypeAdministrator are also the exact values that CreateUser and
// UserEditorDialog::CheckTypeText compare the type box against. Editing either text therefore
// changes which type a new user gets, or whether the user is refused.
CABDESK_WORD(kUserTypeOrdinary, "عادي");
CABDESK_WORD(kUserTypeAdministrator, "مدير سيستم");
// Only shown in the disabled type box of an existing ordinary user. It is not one of the two texts
// CheckTypeText accepts.
CABDESK_WORD(kUserTypeOrdinaryShown, "كاربر عادي");
// Row labels of the user editor, in the order its form adds them.
CABDESK_WORD(kEditorTypeLabel, "نوع كاربر:");
CABDESK_WORD(kEditorOldPasswordLabel, "كلمه عبور قبلي:");
CABDESK_WORD(kEditorUserNameLabel, "نام كاربر:");
CABDESK_WORD(kEditorNewPasswordLabel, "كلمه عبور جديد:");
CABDESK_WORD(kEditorRepeatLabel, "تكرار كلمه عبور جديد:");
// Tooltip on both new-password boxes of the editor.
CABDESK_WORD(kEditorPasswordTip, "رمزعبور بايستي بيش از 6 كاراكتر باشد");
// Caption of the group box that holds the twelve permission boxes; kPermissionCaptions below gives
// their labels in box order.
CABDESK_WORD(kEditorFrame, "مجوز دسترسي به قسمتاي برنامه ");
CABDESK_WORD(kEditorCreateCaption, "ايجاد كاربر");
CABDESK_WORD(kEditorEditCaption, "اصلاح كاربر");
// Shown by CheckOldPassword when the typed old password does not match.
CABDESK_WORD(kMsgWrongOldPassword, "کلمه عبور اشتباه مي باشد لطفا بيشتر دقت نماييد");
CABDESK_WORD(kMsgEnterPassword, "رمز عبور را وارد نماييد");
CABDESK_WORD(kMsgWrong, "اشتباه");
// kMsgEnterExactly goes with a refused kInvalid save, and kMsgDuplicateUser with kDuplicateName.
CABDESK_WORD(kMsgEnterExactly, "لطفا اطلاعات را به طور دقيق وارد نماييد");
CABDESK_WORD(kMsgDuplicateUser, "اين نام کاربر تکراري ميباشد");
CABDESK_WORD(kAskEdit, "آيا مي خواهيد اين اطلاعات را اصلاح کنيد؟");
CABDESK_WORD(kAskDelete, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");
// Shown when an administrator tries to delete the user who is signed in.
CABDESK_WORD(kMsgCannotDeleteSelf, "شما نمي توانيد اين کاربررا حذف نماييد");

// The twelve permission boxes, in position order.
inline const QString kPermissionCaptions[12] = {
    QString::fromUtf8("سرويس روزانه"),          QString::fromUtf8("حسابرسي"),
    QString::fromUtf8("گزارشات"),               QString::fromUtf8("نمودار"),
    QString::fromUtf8("تنظيمات آژانس"),         QString::fromUtf8(" تنظيم مشخصات مقصد"),
    QString::fromUtf8("تنظيم مشخصات رانندگان"), QString::fromUtf8("نوبت رانندگان ومرخصي"),
    QString::fromUtf8("پشتيبانگيري و بازيابي"), QString::fromUtf8("تنظيم مشخصات مشتري"),
    QString::fromUtf8("رانندگان بدون بيمه"),    QString::fromUtf8("قرعه كشي"),
};

// Main window groups
CABDESK_WORD(kGroupService, "سرويس دهـــــي");
// Captions of the main window's groups of commands.
CABDESK_WORD(kGroupData, "مديريت اطلاعـــات");
CABDESK_WORD(kGroupOther, "ســـــاير امکانات");
CABDESK_WORD(kGroupAccounts, "حسابرسي و گزارشات");

#undef CABDESK_WORD

}  // namespace cabdesk::words

namespace cabdesk::words {
// Start-up on a computer without a database, and a second copy of the program.
inline const QString kAskCreateDatabase = QString::fromUtf8(
    "هيچ بانک اطلاعاتي در پوشه زير پيدا نشد:\n%1\nآيا بانک اطلاعاتي جديد ساخته شود؟");
// Texts of the first-run dialog that asks for the administrator's name and password.
inline const QString kFirstRunCaption = QString::fromUtf8("ايجاد بانک اطلاعاتي جديد");
inline const QString kFirstRunIntro = QString::fromUtf8("نام و کلمه عبور مدير سيستم را وارد نماييد");
inline const QString kFirstRunCreate = QString::fromUtf8("ايجاد");
inline const QString kMsgAlreadyRunning = QString::fromUtf8(
    "بانک اطلاعاتي اين سال در اختيار برنامه ديگري است؛ برنامه فقط يک بار اجرا مي شود");
// The failure cause replaces %1 on a line of its own.
inline const QString kMsgCannotCreate = QString::fromUtf8("ساختن بانک اطلاعاتي ممکن نشد:\n%1");
// Several desks on one PostgreSQL server.
inline const QString kAskCreateServerDatabase = QString::fromUtf8(
    "بانک اطلاعاتي اين سال (%1) روي سرور %2 پيدا نشد.\nآيا بانک اطلاعاتي جديد ساخته شود؟");
// Signing in on a server as the user's own role.
inline const QString kMsgServerDatabaseMissing = QString::fromUtf8(
    "بانک اطلاعاتي اين سال (%1) روي سرور %2 پيدا نشد.\n"
    "پيشوند نام بانک (NamePrefix در گروه [Database] فايل تنظيمات) را بررسي کنيد. "
    "بانک اطلاعاتي سال را فقط صاحب بانک ها روي سرور مي سازد (scripts/server)");
// Three placeholders; the third sits on its own line after the instruction to run scripts/server
// again.
inline const QString kMsgServerNeedsOwner = QString::fromUtf8(
    "بانک اطلاعاتي %1 روي سرور %2 بايد به نسخه تازه برنامه درآيد و اين کار فقط از صاحب بانک ها برمي آيد:\n"
    "scripts/server را روي سرور دوباره اجرا کنيد.\n%3");
// Two placeholders, filled in order by the caller.
inline const QString kMsgNotAUserOfThisYear = QString::fromUtf8(
    "کاربر %1 در بانک اطلاعاتي اين سال (%2) تعريف نشده است");
inline const QString kMsgNoSourceYear = QString::fromUtf8("بانک اطلاعاتي سال ديگري براي ساختن سال جديد پيدا نشد");
}  // namespace cabdesk::words
