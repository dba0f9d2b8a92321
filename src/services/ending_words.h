// Texts of the end-of-service windows, the daily service list and the drivers' commissions
// window, exactly as the program shows and stores them.
#pragma once

#include <QString>

#include "accounts/settlement_words.h"

namespace cabdesk::words::ending {

#ifndef CABDESK_WORD
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)
#endif

CABDESK_WORD(kEndCaption, "اتمام سرويس");
CABDESK_WORD(kOnServiceWord, "سرويس");
CABDESK_WORD(kReadyWord, "آماده");
CABDESK_WORD(kQueueBackWord, "ورود");
CABDESK_WORD(kColDriverName, "نام راننده");
CABDESK_WORD(kColDriverFamily, "فاميلي راننده");
CABDESK_WORD(kColState, "وضعيت");
CABDESK_WORD(kDriverSearchGroup, "جستجوي راننده");
CABDESK_WORD(kDriverSearchName, "نام راننده (F1):");
CABDESK_WORD(kDriverSearchFamily, "فاميلي راننده:");
CABDESK_WORD(kEndButtonEnter, "اتمام سرويس(Enter)");
CABDESK_WORD(kCancelEsc, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");
CABDESK_WORD(kLabelReturnTime, "ساعت ورود:");
CABDESK_WORD(kLabelReturnDate, "تاريخ ورود:");
CABDESK_WORD(kLabelDepartureTime, "ساعت خروج:");
CABDESK_WORD(kLabelDepartureDate, "تاريخ خروج:");
CABDESK_WORD(kLabelDriver, "نام راننده:");
CABDESK_WORD(kLabelPassenger, "نام مسافر:");
CABDESK_WORD(kLabelDestination, "مقصد:");
CABDESK_WORD(kLabelOrigin, "مبدا:");
CABDESK_WORD(kLabelDestinationPrice, "قيمت مقصد:");
CABDESK_WORD(kLabelWaitingTime, "ميزان تاخير:");
CABDESK_WORD(kLabelHours, "ساعت");
CABDESK_WORD(kLabelWaitingPrice, "قيمت تاخيري:");
CABDESK_WORD(kLabelFlowerCharge, "نرخ بابت گلكاري:");
CABDESK_WORD(kLabelReturnAmount, "مبلغ برگشتي:");
CABDESK_WORD(kLabelCommissionPercent, "درصد كمسيون:");
CABDESK_WORD(kLabelPercentSign, "%");
CABDESK_WORD(kLabelCommissionAmount, "قيمت كمسيون:");
CABDESK_WORD(kLabelCustomerSettlement, "تسويه مشتري:");
CABDESK_WORD(kLabelTotal, "قيمت كل:");
CABDESK_WORD(kSaving, "درحال ثبت اطلاعات");
CABDESK_WORD(kMsgBadReturnTime, "لطفا ساعت ورود راننده را درست مشخص نماييد");
CABDESK_WORD(kMsgBadReturnDate, "لطفا تاريخ ورود راننده را درست مشخص نماييد");
CABDESK_WORD(kAskChangeDestination, "آيا ميخواهيد مقصد را تغيير دهيد؟");
CABDESK_WORD(kMsgBadInput, "لطفا اطلاعات را درست وارد نماييد");
CABDESK_WORD(kDailyCaption, "سرويس روزانه");
CABDESK_WORD(kColRow, "رديف");
CABDESK_WORD(kColDepartureDate, "تاريخ خروج");
CABDESK_WORD(kColReturnDate, "تاريخ ورود");
CABDESK_WORD(kColDepartureTime, "ساعت خروج");
CABDESK_WORD(kColReturnTime, "ساعت ورود");
CABDESK_WORD(kColAmount, "مبلغ");
CABDESK_WORD(kColCustomerName, "نام مشتري");
CABDESK_WORD(kColCustomerFamily, "فاميلي مشتري");
CABDESK_WORD(kColPayment, "پرداخت");
CABDESK_WORD(kColDestination, "مقصد");
CABDESK_WORD(kDailyNew, "سرويس جديد (Ins)");
CABDESK_WORD(kDailyEdit, "اصلاح (Enter)");
CABDESK_WORD(kDailyDelete, "حذف (Del)");
CABDESK_WORD(kMenuSearchCustomer, "جستجو براساس نام مشتري");
CABDESK_WORD(kMenuSearchDriver, "جستجو براساس نام راننده");
CABDESK_WORD(kMenuNew, "سرويس جديد");
CABDESK_WORD(kMenuEdit, "اصلاح");
CABDESK_WORD(kMenuDelete, "حذف");
CABDESK_WORD(kDailySearchGroup, "جستجو براساس ");
CABDESK_WORD(kDailySearchCustomer, "نام مشتري(F1):");
CABDESK_WORD(kDailySearchFamily, "فاميلي:");
CABDESK_WORD(kDailySearchDriver, "نام و فاميلي راننده(F2):");
CABDESK_WORD(kAskEditService, "آيا مي خواهيد اين اطلاعات را اصلاح کنيد؟");
CABDESK_WORD(kMsgCannotDelete, "اين اطلاعات  قابل حذف نميباشد");
CABDESK_WORD(kAskDeleteService, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");

// The drivers' commissions window's texts live with the accounts.
using words::accounts::kCommissionsCaption;
using words::accounts::kDueButton;
using words::accounts::kDueMenu;
using words::accounts::kDueGroup;
using words::accounts::kAllButton;
using words::accounts::kAllMenu;
using words::accounts::kAllGroup;
using words::accounts::kCommissionsCancel;
using words::accounts::kColDriverCode;
using words::accounts::kColCommission;
using words::accounts::kColCommissionState;

// Not among the shown texts above: said when the chosen driver has no open service any more
// (the list was out of date) and when a save could not be written.
CABDESK_WORD(kMsgNoOpenService, "اين راننده سرويس باز ندارد");
CABDESK_WORD(kMsgSaveFailed, "ثبت اطلاعات انجام نشد");
// Said when the commission percent of the settings cannot be applied to a picked destination.
CABDESK_WORD(kMsgSetCommissionPercent, "لطفا درصد كمسيون را تنظيم نماييد");

}  // namespace cabdesk::words::ending
