// Texts of service registration and quick registration, exactly as the program shows and
// stores them. Their own namespace keeps them apart from the same-named words of other parts.
#pragma once

#include <QString>

namespace cabdesk::reg_words {

#ifndef CABDESK_WORD
// Each word is an inline variable, so every file including this header shares one QString built
// from the UTF-8 text; the #ifndef keeps an earlier definition of the macro if one exists.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)
#endif

// Captions and buttons of the registration window
CABDESK_WORD(kCaptionNewService, "ثبت سرويس");
// kButtonSave pairs with kCaptionNewService and kButtonCorrect with kCaptionEditService: one
// caption and button for a new service, one for correcting a saved one.
CABDESK_WORD(kButtonSave, "ثبت");
CABDESK_WORD(kCaptionEditService, "اصلاح سرويس");
CABDESK_WORD(kButtonCorrect, "اصلاح");
CABDESK_WORD(kSaving, "درحال ثبت اطلاعات");
// Also the Cancel button caption of the quick registration window, whose Esc menu action clicks
// that button.
CABDESK_WORD(kCancelEsc, "انصراف(Esc)");
CABDESK_WORD(kLabelDepartureTime, "ساعت خروج:");
CABDESK_WORD(kLabelReturnTime, "ساعت ورود:");
CABDESK_WORD(kLabelReturnDate, "تاريخ ورود:");
CABDESK_WORD(kCustomerFromList, "انتخاب مشتري ازليست");
CABDESK_WORD(kCustomerByHand, "انتخاب مشتري بصورت دستي");
CABDESK_WORD(kLabelCustomerName, "نام مشتري:");
CABDESK_WORD(kLabelCustomerFamily, "فاميلي مشتري:");
CABDESK_WORD(kLabelCustomerAddress, "آدرس مشتري:");
CABDESK_WORD(kLabelTelephone, "تلفن تماس:");
CABDESK_WORD(kLabelTemporaryAddress, "آدرس موقتي(مبدا):");
CABDESK_WORD(kLabelDestination, "مقصد:");
CABDESK_WORD(kLabelDestinationPrice, "قيمت مقصد:");
CABDESK_WORD(kRial, "ريال");
CABDESK_WORD(kLabelWaitingPrice, "قيمت تاخيري:");
CABDESK_WORD(kLabelWaitingHours, "ميزان تاخير:");
CABDESK_WORD(kHour, "ساعت");
CABDESK_WORD(kLabelFlowerCharge, "نرخ بابت گلكاري:");
CABDESK_WORD(kLabelReturnAmount, "مبلغ برگشتي:");
CABDESK_WORD(kLabelCommissionPercent, "كمسيون:");
CABDESK_WORD(kLabelCommissionAmount, "قيمت كمسيون:");
CABDESK_WORD(kLabelSettlement, "تسويه مشتري:");
CABDESK_WORD(kLabelTotal, "قيمت كل:");
CABDESK_WORD(kLabelDriverCode, "كد راننده:");
CABDESK_WORD(kLabelDriverName, "اسم راننده:");
CABDESK_WORD(kLabelTemporaryDriver, "اسم راننده موقت:");
CABDESK_WORD(kLabelCarType, "نوع ماشين:");
CABDESK_WORD(kLabelCarColor, "رنگ ماشين:");
CABDESK_WORD(kLabelCarNumber, "شماره ماشين:");

// Stored and shown words
CABDESK_WORD(kMorning, "صبح");
// kMorning and kAfternoon are the half-day words that EndInput carries and that end of service
// stores after the return time in TimeI.
CABDESK_WORD(kAfternoon, "عصر");
CABDESK_WORD(kSettledNot, "نشده");
// kSettled and kSettledNot have the same texts EndInput names for the settlement list, the only
// two that end of service accepts.
CABDESK_WORD(kSettled, "شده");
// Same text as the Vazeat value the drivers-on-service list selects.
CABDESK_WORD(kDriverOnService, "سرويس");
CABDESK_WORD(kQueueOut, "خروج");
// kQueueIn has the same text the end of service marks a driver's queue rows with, as its header
// states.
CABDESK_WORD(kQueueIn, "ورود");
// Same text as the state a driver is given when his service ends.
CABDESK_WORD(kDriverReady, "آماده");
// Shown by the quick window's destination box when the call carries no picked target.
CABDESK_WORD(kUnknownDestination, "نامعلوم");
CABDESK_WORD(kAgencyOrigin, "آژانس");
CABDESK_WORD(kUnknownCaller, "ناشناس");

// Messages and questions
CABDESK_WORD(kMsgDepartureTime, "لطفا ساعت خروج راننده را درست مشخص نماييد");
CABDESK_WORD(kAskChangeCustomer, "آيا ميخواهيد مشتري را تعويض نماييد؟");
CABDESK_WORD(kMsgFamilyMissing, "لطفا فاميلي مشتري را مشخص نماييد");
CABDESK_WORD(kMsgAddressMissing, "لطفا آدرس مشتري را وارد نماييد");
CABDESK_WORD(kAskChangeDestination, "آيا ميخواهيد مقصد را تغيير دهيد؟");
CABDESK_WORD(kAskChangeDriver, "آيا ميخواهيد راننده را تعويض نماييد؟");
CABDESK_WORD(kMsgIncomplete, "لطفا اطلاعات را بطور كامل پر نماييد");
CABDESK_WORD(kMsgOrdinaryUserCannotCorrect, "کاربر عادي نميتواند اين اطلاعات را اصلاح نمايد");
CABDESK_WORD(kMsgSettledCannotCorrect, "تسويه حساب انجام شده و قابل اصلاح نميباشد");
CABDESK_WORD(kAskCancel, "آيا از ادامه عمليات منصرف شده ايد");
CABDESK_WORD(kMsgSetCommissionPercent, "لطفا درصد كمسيون را تنظيم نماييد");
// Said when a save could not be written (everything rolled back), as the end of service says it.
CABDESK_WORD(kMsgSaveFailed, "ثبت اطلاعات انجام نشد");

// The service slip
CABDESK_WORD(kSlipDepartureDate, "تاريخ خروج");
CABDESK_WORD(kSlipDepartureTime, "ساعت خروج");
CABDESK_WORD(kSlipDriverName, "نام راننده");
CABDESK_WORD(kSlipCustomerLabel, "نام مشتري:");
CABDESK_WORD(kSlipAddressLabel, "آدرس مشتري:");
CABDESK_WORD(kSlipDestinationLabel, "مقصد:");
// Starts with a space so it can follow an amount directly; otherwise it is the kRial word.
CABDESK_WORD(kSlipAmountSuffix, " ريال");

// Quick registration
CABDESK_WORD(kQuickCaption, "ثبت سريع");
// Quick button captions show their key in parentheses; each kQuickMenu word is the same caption
// without it, as are kCancelEsc and kQuickMenuCancel.
CABDESK_WORD(kQuickSave, "ثبت(Enter)");
CABDESK_WORD(kQuickCustomerGroup, "مشخصات مشتري");
CABDESK_WORD(kQuickLabelSubscription, "اشتراک:");
CABDESK_WORD(kQuickLabelLine, "خط:");
CABDESK_WORD(kQuickLabelCaller, "نام تماس گيرنده:");
CABDESK_WORD(kQuickDriverGroup, "مشخصات راننده");
CABDESK_WORD(kQuickLabelTurn, "نوبت راننده:");
CABDESK_WORD(kQuickLabelDriver, "نام وفاميلي راننده:");
CABDESK_WORD(kQuickMenuSave, "ثبت");
CABDESK_WORD(kQuickNext, "راننده بعدي(PageDown)");
CABDESK_WORD(kQuickMenuNext, "راننده بعدي");
CABDESK_WORD(kQuickPrevious, "راننده قبلي(PageUp)");
CABDESK_WORD(kQuickMenuPrevious, "راننده قبلي");
CABDESK_WORD(kQuickMenuCancel, "انصراف");
CABDESK_WORD(kMsgNoDriver, "هيچ راننده اي براي اين سرويس وجود ندارد");
CABDESK_WORD(kMsgDriverInDebt, "اين راننده به آژانس بدهکار است ");
// Asked only after the proposed driver passes CheckQuickDriver; declining leaves the window open
// with nothing written.
CABDESK_WORD(kAskSave, "آيا ميخواهيد اين اطلاعات را ثبت نماييد؟");
// A driver chosen from a list that has changed since: he is no longer waiting for a service.
CABDESK_WORD(kMsgDriverNotWaiting, "اين راننده ديگر در نوبت منتظر نيست، لطفا راننده ديگري انتخاب نماييد");

}  // namespace cabdesk::reg_words
