// Texts of the drivers' commissions window, the driver and customer account windows, the paid
// commissions window and their printouts, exactly as the program shows them.
#pragma once

#include <QString>

namespace cabdesk::words::accounts {

#ifndef CABDESK_WORD
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)
#endif

// The drivers' commissions window (TForm14).
CABDESK_WORD(kCommissionsCaption, "مشاهده کمسيون رانندگان");
CABDESK_WORD(kDueButton, "ليست زمان پرداخت کمسيون  (F1)");
CABDESK_WORD(kDueMenu, "ليست رانندگاني که زمان پرداخت کمسيون آنها فرا رسيده");
CABDESK_WORD(kDueGroup, "ليست راننده گاني که زمان پرداخت کمسيون آنها فرا رسيده");
CABDESK_WORD(kAllButton, "  ليست تمام رانندگان  (F2)  ");
CABDESK_WORD(kAllMenu, "ليست تمام رانندگان");
CABDESK_WORD(kAllGroup, "ليست تمام راننده گان");
CABDESK_WORD(kCommissionsCancel, "     انصراف  (Esc)         ");
CABDESK_WORD(kColDriverCode, "كد راننده");
CABDESK_WORD(kColDriverName, "نام راننده");
CABDESK_WORD(kColDriverFamily, "فاميلي راننده");
CABDESK_WORD(kColCommission, "كمسيون");
CABDESK_WORD(kColCommissionState, "وضعيت کمسيون");

// The driver account window (TForm25) and its bill.
CABDESK_WORD(kDriverAccountCaption, "حساب راننده");
CABDESK_WORD(kLabelCode, "كد اشتراك:");
CABDESK_WORD(kLabelDriverName, "نام راننده:");
CABDESK_WORD(kLabelServiceCount, "تعداد سرويس:");
CABDESK_WORD(kLabelCommissionTotal, "جمع مبلغ كمسيون:");
CABDESK_WORD(kLabelFareTotal, "جمع مبلغ :");
CABDESK_WORD(kLabelPayToDriver, "مبلغ پرداختي به راننده:");
CABDESK_WORD(kLabelTakeFromDriver, "مبلغ دريافتي از راننده:");
CABDESK_WORD(kColDate, "تاريخ");
CABDESK_WORD(kColTime, "ساعت");
CABDESK_WORD(kColCommissionAmount, "مبلغ كمسيون");
CABDESK_WORD(kColPercent, "درصد");
CABDESK_WORD(kColAmount, "مبلغ");
CABDESK_WORD(kColCustomerName, "نام مشتري");
CABDESK_WORD(kColCustomerFamily, "فاميلي مشتري");
CABDESK_WORD(kColDestination, "مقصد");
CABDESK_WORD(kPickDriverButton, "جستجوي راننده (Ins)");
CABDESK_WORD(kPickDriverMenu, "جستجوي راننده");
CABDESK_WORD(kSettleButton, "تسويه حساب(Ctrl+Del)");
CABDESK_WORD(kSettleMenu, "تسويه حساب");
CABDESK_WORD(kAskSettle, "آيا ميخواهيد كاملا تسويه حساب نماييد؟");
CABDESK_WORD(kMenuPrint, "چاپ");
CABDESK_WORD(kPaidButton, "كمسيونهاي پرداختي(Enter)");
CABDESK_WORD(kPaidMenu, "كمسيون پرداخت شده    ");
CABDESK_WORD(kCancelButton, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");
CABDESK_WORD(kDriverBillTitlePrefix, "صورتحساب: ");
CABDESK_WORD(kPrintRow, "رديف");
CABDESK_WORD(kPrintCommission, "كمسيون");
CABDESK_WORD(kPrintPercent, "درصد كمسيون");
CABDESK_WORD(kPrintPrice, "قيمت");

// The paid commissions window (TForm40) and its printout.
CABDESK_WORD(kPaidCaption, "كمسيونهاي پرداخت شده");
CABDESK_WORD(kLabelSettleDate, "تاريخ تسويه(F1):");
CABDESK_WORD(kLabelStartDate, "تاريخ شروع(F2):");
CABDESK_WORD(kLabelEndDate, "تاريخ پايان(F3):");
CABDESK_WORD(kPrintButton, "چاپ(F9)");
CABDESK_WORD(kMenuSearchSettleDate, "جستجو بر اساس تاريخ تسويه");
CABDESK_WORD(kMenuSearchStartDate, "جستجو بر اساس تاريخ شروع");
CABDESK_WORD(kMenuSearchEndDate, "جستجو بر اساس تاريخ پايان");
CABDESK_WORD(kColSettleDate, "تاريخ تسويه");
CABDESK_WORD(kColSettleTime, "ساعت تسويه");
CABDESK_WORD(kColStartDate, "تاريخ شروع");
CABDESK_WORD(kColEndDate, "تاريخ پايان");
CABDESK_WORD(kColTotalWork, "جمع كل كاركرد");
CABDESK_WORD(kColTakenFromDriver, "دريافت از راننده");
CABDESK_WORD(kColPaidToDriver, "پرداخت به راننده");
CABDESK_WORD(kBillTitlePrefix, "صورتحساب ");
CABDESK_WORD(kPrintCommissionAmount, "مبلغ کمسيون");
CABDESK_WORD(kPrintTotalWork, "جمع کل کارکرد");
CABDESK_WORD(kPrintTakenFromDriver, "دريافت ازراننده");
CABDESK_WORD(kPrintTotal, "جمع کل");
CABDESK_WORD(kPrintStamp, "مهر و امضاء مدير آژانس");

// The customer account window (TForm24) and its bill.
CABDESK_WORD(kCustomerAccountCaption, "حساب مشتري");
CABDESK_WORD(kLabelCustomerName, "نام مشتري:");
CABDESK_WORD(kLabelCustomerTotal, "مبلغ كل:");
CABDESK_WORD(kPickCustomerButton, "جستجوي مشتري (Ins)");
CABDESK_WORD(kPickCustomerMenu, "جستجوي مشتري");
CABDESK_WORD(kPrintBillButton, "چاپ صورتحساب(F9)");
CABDESK_WORD(kPrintBillMenu, "چاپ صورتحساب");
CABDESK_WORD(kColDepartureTime, "ساعت خروج");
CABDESK_WORD(kColReturnTime, "ساعت ورود");
CABDESK_WORD(kColPercentLong, "درصد كمسيون");
CABDESK_WORD(kColDriver, "نام راننده");
CABDESK_WORD(kColPayment, "پرداخت");
CABDESK_WORD(kPrintWholeAmount, "کل مبلغ");

// Messages.
CABDESK_WORD(kMsgBadDate, "لطفا تاريخ را درست مشخص نماييد");
CABDESK_WORD(kMsgBadInput, "لطفا اطلاعات را درست وارد نماييد");
CABDESK_WORD(kMsgSaveFailed, "ثبت اطلاعات انجام نشد");
// Our own: a settlement refused because another desk changed the account after it was shown.
CABDESK_WORD(kMsgAccountChanged, "حساب اين راننده در ميز ديگري تغيير كرد؛ حساب دوباره نمايش داده شد. مبلغ را دوباره بررسي كنيد");
CABDESK_WORD(kMsgBillChanged, "صورتحساب اين مشترك در ميز ديگري تغيير كرد؛ دوباره نمايش داده شد. آن را دوباره بررسي كنيد");
// Said when an amount of a service cannot be read as a number: %1 its date, %2 its number `R`.
CABDESK_WORD(kMsgBadAmount, "مبلغ يا كمسيون سرويس تاريخ %1 رديف %2 عدد نيست");
// Shown in the paid commissions window when settlements of this driver were recorded under a
// name he had before: %1 the old names.
CABDESK_WORD(kNoteOldNames, "سوابق تسويه قبلي اين راننده با نام %1 نگهداري مي شود");

}  // namespace cabdesk::words::accounts
