// Texts of the driver list, status board, wait window and driver editor, exactly as the program
// shows and stores them (note the Arabic ي and ك in many of them).
#pragma once

#include <QString>

namespace cabdesk::drivers::words {

// Each word becomes an inline const QString built from the UTF-8 literal, so there is one object
// per name across translation units; the #undef at the end keeps the macro out of every file that
// includes this one.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// List window
CABDESK_WORD(kListCaption, "رانندگان");
// Grid column headings of the driver list.
CABDESK_WORD(kColumnCode, "كد راننده");
CABDESK_WORD(kColumnName, "نام راننده");
CABDESK_WORD(kColumnFamily, "فاميلي راننده");
CABDESK_WORD(kColumnStatus, "وضعيت");

// Status words
CABDESK_WORD(kStatusAbsent, "غايب");
// The status words are stored in R_AS.Vazeat and compared with = by the counters, filters,
// searches and DeleteDriver. Changing a single letter form here would stop them matching the
// stored rows.
CABDESK_WORD(kStatusReady, "آماده");
CABDESK_WORD(kStatusService, "سرويس");
CABDESK_WORD(kStatusLeave, "مرخصي");

// Buttons and menu
CABDESK_WORD(kButtonAdd, "افزودن(Ins)");
// Menu texts are the button texts without the key hint in parentheses.
CABDESK_WORD(kMenuAdd, "افزودن");
CABDESK_WORD(kButtonEditPick, "اصلاح/انتخاب(Enter)");
CABDESK_WORD(kMenuEditPick, "اصلاح/انتخاب");
CABDESK_WORD(kButtonDelete, "حذف(Del)");
CABDESK_WORD(kMenuDelete, "حذف");
CABDESK_WORD(kButtonCancel, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");

// Searches
CABDESK_WORD(kSearchCodeLabel, "کد راننده (F1):");
CABDESK_WORD(kMenuSearchCode, "جستجو براساس كد راننده");
CABDESK_WORD(kSearchNameLabel, "نام راننده (F2):");
CABDESK_WORD(kMenuSearchName, "جستجو براساس نام راننده");
CABDESK_WORD(kSearchFamilyLabel, "فاميلي راننده:");
CABDESK_WORD(kSearchGroup, "جستجو براساس");

// Status board
CABDESK_WORD(kBoardGroup, "آمار");
CABDESK_WORD(kBoardReady, "رانندگان آماده:");
// Caption both for the ready filter of the status board and for the leave picker's list.
CABDESK_WORD(kListReady, "ليست رانندگان آماده");
CABDESK_WORD(kBoardAbsent, "رانندگان غايبن:");
// Caption both for the absent filter and for the night queue picker's list.
CABDESK_WORD(kListAbsent, "ليست رانندگان غايب");
CABDESK_WORD(kBoardService, "رانندگان درسرويس:");
CABDESK_WORD(kListService, "ليست رانندگان درسرويس");
CABDESK_WORD(kBoardLeave, "رانندگان درمرخصي:");
CABDESK_WORD(kListLeave, "ليست رانندگان در مرخصي");
CABDESK_WORD(kBoardAll, "كليه رانندگان:");
// StatusFilterCaption uses this one for any word that is not a status, while DriverListCaption
// uses kListAll below; the two texts differ.
CABDESK_WORD(kListAllFiltered, "ليست همه رانندگان");
CABDESK_WORD(kListAll, "ليست کليه رانندگان");

// Wait window
CABDESK_WORD(kWaitText, "لطفا چند لحظه صبرکنيد...");

// List messages
CABDESK_WORD(kAskEdit, "آيا مي خواهيد اين اطلاعات را اصلاح کنيد؟");
CABDESK_WORD(kMsgCannotDelete, "اين اطلاعات را فعلا نميتوانيد حذف كنيد");
CABDESK_WORD(kAskDelete, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");
CABDESK_WORD(kMsgNotSettled, "اين راننده هنوز تسويه حساب نكرده بنابراين قابل حذف نميباشد");

// Editor
CABDESK_WORD(kEditorCodeLabel, "كد راننده:");
CABDESK_WORD(kMsgEnterCode, "لطفا كد راننده را وارد نماييد");
CABDESK_WORD(kMsgDuplicateCode, "اين کد تکراري ميباشد");
CABDESK_WORD(kEditorNameLabel, "نام راننده:");
CABDESK_WORD(kMsgEnterName, "لطفا نام راننده را وارد نماييد");
// A reference, not a copy: the editor's family label is the very object used as the search box's
// family label.
inline const QString& kEditorFamilyLabel = kSearchFamilyLabel;
CABDESK_WORD(kMsgEnterFamily, "لطفا فاميلي راننده را وارد نماييد");
CABDESK_WORD(kEditorBirthLabel, "شماره شناسنامه:");
CABDESK_WORD(kMsgEnterBirth, "لطفا شماره شناسنامه را وارد نماييد");
CABDESK_WORD(kEditorFatherLabel, "نام پدر:");
CABDESK_WORD(kMsgEnterFather, "لطفا نام پدر راوارد نماييد");
CABDESK_WORD(kEditorCarTypeLabel, "نوع ماشين:");
CABDESK_WORD(kMsgEnterCarType, "لطفا نوع ماشين را وارد كنيد");
CABDESK_WORD(kEditorInsuranceLabel, "شماره بيمه:");
CABDESK_WORD(kEditorColorLabel, "رنگ ماشين:");
CABDESK_WORD(kEditorLicenceLabel, "شماره گواهينامه:");
CABDESK_WORD(kMsgEnterLicence, "لطفا شماره گواهينامه راوارد نماييد");
CABDESK_WORD(kEditorInsuranceEndLabel, "پايان بيمه:");
CABDESK_WORD(kMsgBadDate, "لطفا تاريخ را درست مشخص نماييد");
CABDESK_WORD(kEditorTelLabel, "شماره تلفن:");
CABDESK_WORD(kEditorMobileLabel, "تلفن همراه:");
CABDESK_WORD(kEditorStartLabel, "شروع همكاري:");
CABDESK_WORD(kEditorPlateLabel, "شماره ماشين:");
CABDESK_WORD(kMsgEnterPlate, "لطفا شماره پلاک ماشين را وارد نماييد");
CABDESK_WORD(kEditorAddressLabel, "آدرس:");
CABDESK_WORD(kEditorAddCaption, "ثبت اطلاعات");
CABDESK_WORD(kEditorEditCaption, "اصلاح اطلاعات");
CABDESK_WORD(kMsgEnterExactly, "لطفا اطلاعات را به طور دقيق وارد نماييد");
CABDESK_WORD(kMsgDuplicatePerson, "اين اطلاعات تكراري ميباشد بيشتر دقت نماييد");
CABDESK_WORD(kMsgCannotEdit, "اين اطلاعات را فعلا نميتوانيد اصلاح كنيد");
CABDESK_WORD(kMsgDuplicatePersonEdit, "اين اطلاعات تكراري ميباشد");

// Our own: a save the database refused (rolled back, the form stays open).
CABDESK_WORD(kMsgSaveFailed, "اطلاعات ذخيره نشد لطفا دوباره سعي كنيد");

#undef CABDESK_WORD

}  // namespace cabdesk::drivers::words
