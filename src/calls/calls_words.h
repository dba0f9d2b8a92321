// Texts of the call intake: the device message, the call list and the call archive, exactly as
// the program shows them.
#pragma once

#include <QString>

namespace cabdesk::calls_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// Call logging
CABDESK_WORD(kUnknownCaller, "ناشناس");
CABDESK_WORD(kDeviceNumberPrefix, "دستگاه شماره ");
CABDESK_WORD(kDeviceDisconnectedSuffix, " قطع دستگاه از پورت USB");

// A source lost, by its kind (the serial modem keeps the two texts above)
CABDESK_WORD(kNetworkSourceLost, "ارتباط با سرور نمايشگر شماره %1 قطع شد");
CABDESK_WORD(kLocalSourceLost, "سوكت محلي نمايشگر شماره %1 در دسترس نيست");
CABDESK_WORD(kWaitingSerial, "پورت %1");
CABDESK_WORD(kWaitingNetwork, "سرور %1");
CABDESK_WORD(kWaitingLocal, "سوكت محلي %1");

// Calls that could not be stored: held in memory, shown unsaved, written when the file can be
// written again
CABDESK_WORD(kUnsavedMark, "ثبت نشده");
CABDESK_WORD(kUnsavedBanner, "%1 تماس ثبت نشده در حافظه نگه داشته شده است. علت: %2 — به محض رفع مشكل ثبت ميشود");
CABDESK_WORD(kUnsavedCallChosen, "اين تماس هنوز در بانك اطلاعات ثبت نشده است. پس از رفع مشكل ثبت ميشود و سپس قابل استفاده است");
CABDESK_WORD(kCauseDiskFull, "ديسك پر است");
CABDESK_WORD(kCauseReadOnly, "فايل بانك اطلاعات فقط خواندني است");
CABDESK_WORD(kCauseIo, "خطاي ورودي/خروجي ديسك");
CABDESK_WORD(kCauseNotOpen, "بانك اطلاعات باز نيست");
CABDESK_WORD(kCauseBusy, "فايل بانك اطلاعات در اختيار برنامه ديگري است");
CABDESK_WORD(kCauseInFile, "%1 (%2)");

// The caller-ID source's state on the main window
CABDESK_WORD(kCallerIdConnected, "نمايشگر شماره: وصل");
CABDESK_WORD(kCallerIdWaiting, "نمايشگر شماره: در انتظار اتصال");
CABDESK_WORD(kCallerIdNone, "نمايشگر شماره: ندارد");

// Call list
CABDESK_WORD(kCallListCaption, "ليست تماسها");
CABDESK_WORD(kColumnLine, "خط");
CABDESK_WORD(kColumnDate, "تاريخ");
CABDESK_WORD(kColumnTime, "ساعت");
CABDESK_WORD(kColumnTel, "شماره تلفن");
CABDESK_WORD(kColumnName, "نام مشتري");
CABDESK_WORD(kColumnFamily, "فاميلي مشتري");
CABDESK_WORD(kAddressFrame, "آدرس مشتري");
CABDESK_WORD(kQuickButton, "ثبت سريع(Enter)");
CABDESK_WORD(kQuickMenu, "ثبت سريع");
CABDESK_WORD(kDetailedButton, "ثبت باجزئيات (Ins)");
CABDESK_WORD(kDetailedMenu, "ثبت باجزئيات");
CABDESK_WORD(kDeleteButton, "حذف(Del)");
CABDESK_WORD(kDeleteMenu, "حذف");
CABDESK_WORD(kDeleteAllButton, "حذف کل(Ctrl+Del)");
CABDESK_WORD(kDeleteAllMenu, "حذف کل");
CABDESK_WORD(kCancelButton, "انصراف(Esc)");
CABDESK_WORD(kCancelMenu, "انصراف");
CABDESK_WORD(kAskDeleteCalls, "آيا ميخواهيد همه اين اطلاعات را حذف نماييد؟");
CABDESK_WORD(kAskReallySure, "آيا واقعا مطمئن هستيد ؟");
CABDESK_WORD(kAskPickDestination, "آيا ميخواهيد مقصد را تعيين کنيد؟");
CABDESK_WORD(kQuickNeedsKnownCaller,
             "ثبت سريع فقط براي مشتري ثبت شده است. اين شماره به هيچ مشتري تعلق ندارد؛ با ثبت باجزئيات (Ins) مشتري را ثبت كنيد");
// Several desks on one server: a call another desk has opened for registration, and one that
// another desk registered or deleted meanwhile.
CABDESK_WORD(kCallTakenElsewhere, "اين تماس در ميز ديگري در حال ثبت است");
CABDESK_WORD(kCallNoLongerListed, "اين تماس ديگر در ليست نيست");
// Ctrl+Del kept the calls other desks are registering (%1: how many).
CABDESK_WORD(kCallsKeptTakenElsewhere, "%1 تماس كه در ميز ديگري در حال ثبت است حذف نشد");
// A desk without a caller-ID source of its own: a call another desk logged (%1: number, %2: name).
CABDESK_WORD(kCallAtOtherDesk, "تماس جديد: %1 %2");

// Call archive
CABDESK_WORD(kArchiveCaption, "ليست کل تماسها");
CABDESK_WORD(kColumnCallDate, "تاريخ تماس");
CABDESK_WORD(kColumnCallTime, "ساعت تماس");
CABDESK_WORD(kColumnCustomerCode, "کد اشتراک");
CABDESK_WORD(kSearchFrame, "جستجو براساس ");
CABDESK_WORD(kDateSearchLabel, "تاريخ(F1):");
CABDESK_WORD(kTelSearchLabel, "شماره تلفن(F2):");
CABDESK_WORD(kNameSearchLabel, "نام مشتري(F3):");
CABDESK_WORD(kFamilySearchLabel, "فاميلي:");
CABDESK_WORD(kPrintButton, "چاپ (F9)");
CABDESK_WORD(kMenuDateSearch, "جستجو بر اساس تاريخ");
CABDESK_WORD(kMenuTelSearch, "جستجو بر اساس شماره تلفن");
CABDESK_WORD(kMenuNameSearch, "جستجو بر اساس نام و فاميلي مشتري");
CABDESK_WORD(kMenuPrint, "چاپ");
CABDESK_WORD(kReportPage, "صفحه:[Page]");
CABDESK_WORD(kReportTitle, "ليست تماسها");
CABDESK_WORD(kReportRow, "رديف");

#undef CABDESK_WORD

}  // namespace cabdesk::calls_words
