// Texts of the work reports and the charts, exactly as the windows and printouts show them.
// Generated from the program's text list; do not retype.
#pragma once

#include <QString>

namespace cabdesk::report_work_words {

// Each entry becomes an inline const QString built from the UTF-8 bytes of its text, so every
// source file that includes this header shares one object per name instead of getting its own
// copy. The macro is undefined at the end of the namespace, so it can't be used outside this list.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// The window captions, one for each report kind: customer, driver and agency.
CABDESK_WORD(kCustomerReportCaption, "گزارش مشتري");
CABDESK_WORD(kDriverReportCaption, "گزارش راننده");
CABDESK_WORD(kAgencyReportCaption, "گزارش كاركرد آژانس");
// ReadWorkReport compares a driver row's Pardakht with these two texts, and WhereBinds binds one
// of them as :P2 on the customer side. So they must match the stored words byte for byte. Any
// other Pardakht value counts as neither paid nor unpaid.
CABDESK_WORD(kPaid, "شده");
CABDESK_WORD(kUnpaid, "نشده");
// Each action has a button text that names its key and a shorter menu text without it.
CABDESK_WORD(kPickCustomerButton, "جستجوي مشتري (Ins)");
CABDESK_WORD(kPickCustomerMenu, "جستجوي مشتري  ");
CABDESK_WORD(kPickDriverButton, "جستجوي راننده (Ins)");
CABDESK_WORD(kPickDriverMenu, "جستجوي راننده");
CABDESK_WORD(kPrintButton, "چاپ گزارش(F9)");
CABDESK_WORD(kPrintMenu, "چاپ گزارش");
CABDESK_WORD(kCancelButton, "انصراف(Esc)");
CABDESK_WORD(kCancelMenu, "انصراف");
// Captions of the subject boxes; the name caption follows the report kind.
CABDESK_WORD(kCodeLabel, "كد اشتراك:");
CABDESK_WORD(kCustomerNameLabel, "نام مشتري:");
CABDESK_WORD(kDriverNameLabel, "نام راننده:");
CABDESK_WORD(kDaily, "روزانه:");
CABDESK_WORD(kMonthly, "ماهانه");
CABDESK_WORD(kMonthlyColon, "ماهانه:");
CABDESK_WORD(kYearly, "سالانه:");
// The three settlement choices, then the three agency scopes, in the order of their radio buttons.
CABDESK_WORD(kSettled, "تسويه حساب شده");
CABDESK_WORD(kBoth, "هردو حالت");
CABDESK_WORD(kUnsettled, "تسويه حساب نشده");
CABDESK_WORD(kScopeCustomers, "مشتريان");
CABDESK_WORD(kScopeAll, "نمايش تمام اطلاعات");
CABDESK_WORD(kScopeDrivers, "رانندگان");
// Captions of the count, total and commission boxes.
CABDESK_WORD(kCountLabel, "تعداد سرويس:");
CABDESK_WORD(kTotalLabel, "جمع كل:");
CABDESK_WORD(kAmountTotalLabel, "مبلغ كل:");
CABDESK_WORD(kCommissionTotalLabel, "جمع مبلغ كمسيون:");
// Shown when the typed date, month or year can't be read as one.
CABDESK_WORD(kMsgBadDate, "لطفا تاريخ را درست مشخص نماييد");
CABDESK_WORD(kMsgBadMonth, "لطفا ماه را درست مشخص نماييد");
CABDESK_WORD(kMsgBadYear, "لطفا سال را درست مشخص نماييد");
// Grid column headers; WorkReportColumns pairs each one with a field name for each kind and mode.
CABDESK_WORD(kColDate, "تاريخ");
CABDESK_WORD(kColTimeOut, "ساعت خروج");
CABDESK_WORD(kColTimeIn, "ساعت ورود");
CABDESK_WORD(kColPrice, "مبلغ");
CABDESK_WORD(kColDriverName, "نام راننده");
CABDESK_WORD(kColTarget, "مقصد");
CABDESK_WORD(kColCommission, "مبلغ كمسيون");
CABDESK_WORD(kColPercent, "درصد");
CABDESK_WORD(kColCustomerName, "نام مشتري");
CABDESK_WORD(kColCustomerFamily, "فاميلي مشتري");
CABDESK_WORD(kColTime, "ساعت");
CABDESK_WORD(kColWorkTime, "ساعت كاركرد");
// Titles of the customer and driver reports. WorkReportTitle appends the date, month name or year
// right after the text, so any space before that value must come from the text itself. Titles
// without a Customer or Driver suffix serve both kinds.
CABDESK_WORD(kTitleSettledDay, "ليست کارکرد تسويه حساب شده در روز ");
CABDESK_WORD(kTitleUnsettledDayCustomer, "ليست کارکرد  تسويه حساب نشده در روز ");
CABDESK_WORD(kTitleAllDayCustomer, "ليست کل کارکرد در روز ");
CABDESK_WORD(kTitleSettledMonth, "ليست کارکرد تسويه حساب شده در ماه ");
CABDESK_WORD(kTitleUnsettledMonth, "ليست کارکرد تسويه حساب نشده در ماه ");
CABDESK_WORD(kTitleAllMonthCustomer, "ليست کل کارکرددر ماه ");
CABDESK_WORD(kTitleSettledYear, "ليست کارکرد تسويه حساب شده در سال ");
CABDESK_WORD(kTitleUnsettledYear, "ليست کارکرد تسويه حساب نشده در سال ");
CABDESK_WORD(kTitleAllYearCustomer, "ليست کل کارکرد در سال ");
CABDESK_WORD(kTitleUnsettledDayDriver, "ليست  کارکرد تسويه حساب نشده در روز ");
CABDESK_WORD(kTitleAllDayDriver, "ليست کل کارکرد در روز");
CABDESK_WORD(kTitleAllMonthDriver, "ليست کل کارکرد در ماه");
CABDESK_WORD(kTitleAllYearDriver, "ليست کل کارکرد در سال");
// Agency titles chosen by scope carry no period. The three all-scope titles below get the date,
// month name or year appended.
CABDESK_WORD(kTitleCustomersSettled, "ليست مشتريان تسويه شده");
CABDESK_WORD(kTitleCustomersUnsettled, "ليست مشتريان تسويه نشده");
CABDESK_WORD(kTitleCustomers, "ليست مشتريان");
CABDESK_WORD(kTitleDriversSettled, "ليست رانندگان تسويه شده");
CABDESK_WORD(kTitleDriversUnsettled, "ليست رانندگان تسويه نشده");
CABDESK_WORD(kTitleDrivers, "ليست رانندگان");
CABDESK_WORD(kTitleAllDay, " ليست سرويسهاي تاريخ ");
CABDESK_WORD(kTitleAllMonth, " ليست سرويسهاي ماه ");
CABDESK_WORD(kTitleAllYear, "ليست سرويسهاي آژانس درسال");
// Texts that appear only on the printouts.
CABDESK_WORD(kGrandTotal, "جمع کل");
CABDESK_WORD(kManagerSignature, "مهر و امضاء مدير آژانس");
CABDESK_WORD(kRowNumber, "رديف");
CABDESK_WORD(kPrintCommissionPercent, "درصد کمسيون");
CABDESK_WORD(kPrintDriverFullName, "نام و فاميلي راننده");
CABDESK_WORD(kPrintCommission, "مبلغ کمسيون");
// Captions, buttons and messages of the work charts.
CABDESK_WORD(kYearlyChartCaption, "نمودار كاركرد ساليانه");
CABDESK_WORD(kMonthlyChartCaption, "نمودار كاركرد ماهيانه");
CABDESK_WORD(kChartTitleMoney, "نمودار مبلغ دريافتي از كمسيون");
CABDESK_WORD(kChartTitleTime, "نمودار ساعت كاركرد برحسب دقيقه");
CABDESK_WORD(kChartYearLabel, "گزارش سال:");
CABDESK_WORD(kChartMonthLabel, "ماه:");
CABDESK_WORD(kChartView, "مشاهده");
CABDESK_WORD(kChartPrint, "چاپ");
CABDESK_WORD(kChartHeadingYear, " نمودار كاركرد آژانس درسال ");
CABDESK_WORD(kChartPleaseWait, "لطفا چند لحظه صبر كنيد...");
// The message for an empty result and the message for a database error.
CABDESK_WORD(kMsgNoData, "اطلاعات وجود ندارد");
CABDESK_WORD(kChartHeadingMonth, " ماه ");
CABDESK_WORD(kMsgDbError, "اشتباه در بانك اطلاعاتي رخ داده مجددا برنامه را اجرا كنيد");
CABDESK_WORD(kPrintPaidAmount, "مبلغ پرداختي");
CABDESK_WORD(kSubjectCustomer, "نام و فاميلي مشتري: ");
CABDESK_WORD(kSubjectDriver, "نام و فاميلي راننده: ");

// The program's own messages: an amount that is not a number or a time that is no time, named by
// the service's number within its day (%1), its date (%2) and the stored text (%3).
CABDESK_WORD(kBadFare, "مبلغ سرويس شماره %1 تاريخ %2 عدد نيست: %3");
// UnreadableAmountMessage fills these texts. A Komo field picks this one, Timeo and TimeI pick the
// two below, and any other field falls back to kBadFare.
CABDESK_WORD(kBadCommission, "كمسيون سرويس شماره %1 تاريخ %2 عدد نيست: %3");
CABDESK_WORD(kBadTimeOut, "ساعت خروج سرويس شماره %1 تاريخ %2 درست نيست: %3");
CABDESK_WORD(kBadTimeIn, "ساعت ورود سرويس شماره %1 تاريخ %2 درست نيست: %3");
// The total box's caption in time mode, where it holds hours and minutes of work.
CABDESK_WORD(kWorkTimeTotalLabel, "ساعت كاركرد");

#undef CABDESK_WORD

}  // namespace cabdesk::report_work_words
