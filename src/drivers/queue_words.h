// Texts of the turn queues, the night list, leave and the uninsured list, exactly as the
// program shows and stores them (many with Arabic yeh and kaf). Blanks at either end are part
// of the texts.
#pragma once

#include <QString>

namespace cabdesk::queue_words {

// Each word becomes an inline const QString built from its UTF-8 text, so every file that includes
// this header shares one object per name.
#define CABDESK_QUEUE_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// Stored words
CABDESK_QUEUE_WORD(kTurnKind, "ر");
// Row status word of the queue tables. RemoveTurn, NextWaitingDriver and WaitingPosition match it
// exactly, and the queue window lets only rows holding it be removed.
CABDESK_QUEUE_WORD(kRowWaiting, "ورود");
CABDESK_QUEUE_WORD(kRowOut, "خروج");
// Also compared with a driver's R_As status: EnterQueues refuses a driver whose status is this
// word as being on leave.
CABDESK_QUEUE_WORD(kRowLeave, "مرخصي");
// Driver status words of R_As. EnterQueues accepts only absent or ready drivers, refuses one on a
// service and leaves each driver it enters ready. RemoveTurn makes a driver absent once he has no
// row in either queue.
CABDESK_QUEUE_WORD(kDriverReady, "آماده");
CABDESK_QUEUE_WORD(kDriverOnService, "سرويس");
CABDESK_QUEUE_WORD(kDriverAbsent, "غايب");
CABDESK_QUEUE_WORD(kOweAgency, "دريافت از راننده");
CABDESK_QUEUE_WORD(kAgencyOwes, "پرداخت به راننده");
CABDESK_QUEUE_WORD(kSettled, "تسويه حساب شده");
CABDESK_QUEUE_WORD(kLeaveOpen, "نامعلوم");
CABDESK_QUEUE_WORD(kLeaveKept, "ثبت");
CABDESK_QUEUE_WORD(kLeaveCancelled, "حذف");

// Queue windows
CABDESK_QUEUE_WORD(kQueuesCaption, "نوبت رانندگان");
CABDESK_QUEUE_WORD(kColumnDriverName, "نام راننده");
CABDESK_QUEUE_WORD(kColumnStatus, "وضعيت");
// The in-city and out-of-city group captions end in a blank, which the window shows. The one-part
// window uses kGroupOneQueue over its single list.
CABDESK_QUEUE_WORD(kGroupInCity, "ليست نوبت داخل شهر ");
CABDESK_QUEUE_WORD(kGroupOutOfCity, "ليست نوبت خارج شهر ");
CABDESK_QUEUE_WORD(kGroupOneQueue, "ليست نوبت");
// The two-part window labels its add button with this text, which starts with a blank, and the
// one-part window uses kButtonAddTurnOne. The menu entry is kMenuAddTurn in both.
CABDESK_QUEUE_WORD(kButtonAddTurnTwo, " افزودن نوبت(Ins)");
CABDESK_QUEUE_WORD(kMenuAddTurn, "افزودن نوبت");
CABDESK_QUEUE_WORD(kButtonAddTurnOne, "افزودن نوبت(Ins)");
CABDESK_QUEUE_WORD(kButtonMoveOutOfCity, "انتقال خارج شهر(F1)");
CABDESK_QUEUE_WORD(kMenuMoveOutOfCity, "انتقال خارج شهر");
CABDESK_QUEUE_WORD(kButtonMoveTurn, "انتقال نوبت(F1)");
CABDESK_QUEUE_WORD(kMenuMoveTurn, "انتقال نوبت");
// Padded with blanks on both sides, and shown only in the two-part window, like
// kButtonRemoveInCity.
CABDESK_QUEUE_WORD(kButtonMoveInCity, "  انتقال داخل شهر(F2)  ");
CABDESK_QUEUE_WORD(kMenuMoveInCity, "انتقال داخل شهر");
CABDESK_QUEUE_WORD(kButtonRemoveOutOfCity, "حذف نوبت خارج شهر(F5)");
CABDESK_QUEUE_WORD(kMenuRemoveOutOfCity, "حذف نوبت خارج شهر");
CABDESK_QUEUE_WORD(kButtonRemoveTurn, "حذف نوبت(F5)");
CABDESK_QUEUE_WORD(kMenuRemoveTurn, "حذف نوبت");
CABDESK_QUEUE_WORD(kButtonRemoveInCity, "  حذف نوبت داخل شهر(F6)  ");
CABDESK_QUEUE_WORD(kMenuRemoveInCity, "حذف نوبت داخل شهر");
CABDESK_QUEUE_WORD(kButtonCancelQueues, "   انصراف(Esc)    ");
CABDESK_QUEUE_WORD(kMenuCancel, "انصراف");
// The remove question is kAskRemoveTurnStart, then the driver's name, then one of the three
// endings below, chosen by layout and queue. The blanks at the joins keep the name apart from the
// words around it.
CABDESK_QUEUE_WORD(kAskRemoveTurnStart, " آيا ميخواهيد نوبت ");
CABDESK_QUEUE_WORD(kAskRemoveOutOfCityEnd, " راازخارج شهر حذف نماييد؟ ");
CABDESK_QUEUE_WORD(kAskRemoveInCityEnd, " راازداخل شهر حذف نماييد؟ ");
CABDESK_QUEUE_WORD(kAskRemoveOneQueueEnd, " راازليست نوبت حذف نماييد؟ ");
// AddTurn asks this as the extra-turn question. EnterQueues puts it only to a driver who already
// holds an out-of-city row.
CABDESK_QUEUE_WORD(kAskAddAgain, "اين اطلاعات در ليست نوبت وجود دارد مجددا اضافه شود؟");

// Queue picker
CABDESK_QUEUE_WORD(kPickerInCityCaption, "نوبت داخل شهر");
CABDESK_QUEUE_WORD(kPickerOutOfCityCaption, "نوبت خارج شهر");
CABDESK_QUEUE_WORD(kColumnCode, "كد");
CABDESK_QUEUE_WORD(kColumnKind, "نوع");
CABDESK_QUEUE_WORD(kPickerSearchLabel, "نام راننده(F1):");
CABDESK_QUEUE_WORD(kPickerSearchGroup, "جستجو بر اساس");
CABDESK_QUEUE_WORD(kMenuSearchByName, "جستجو بر اساس نام راننده");
CABDESK_QUEUE_WORD(kMsgDriverInDebt, "اين راننده به آژانس بدهکار است ");

// Night list
CABDESK_QUEUE_WORD(kNightCaption, "تعيين نوبت شبانه");
CABDESK_QUEUE_WORD(kColumnDriverCode, "كد راننده");
CABDESK_QUEUE_WORD(kButtonAdd, "افزودن(Ins)");
CABDESK_QUEUE_WORD(kMenuAdd, "افزودن");
CABDESK_QUEUE_WORD(kButtonMoveNight, "انتقال نوبت(Enter)");
CABDESK_QUEUE_WORD(kMenuMoveNight, "انتقال نوبت");
CABDESK_QUEUE_WORD(kButtonDelete, "حذف (Del)");
CABDESK_QUEUE_WORD(kMenuDelete, "حذف");
CABDESK_QUEUE_WORD(kButtonCancel, "انصراف(Esc)");
CABDESK_QUEUE_WORD(kMsgAlreadyOnNightList, "اطلاعات اين راننده به ليست نوبت قبلا اضافه شده");
CABDESK_QUEUE_WORD(kAskRemoveNightEnd, " راحذف نماييد؟ ");

// Leave
CABDESK_QUEUE_WORD(kLeaveCaption, "وضعيت مرخصي رانندگان");
CABDESK_QUEUE_WORD(kColumnFamily, "فاميلي راننده");
CABDESK_QUEUE_WORD(kColumnLeaveDate, "تاريخ خروج");
CABDESK_QUEUE_WORD(kColumnLeaveTime, "ساعت خروج");
CABDESK_QUEUE_WORD(kColumnReturnDate, "تاريخ ورود");
CABDESK_QUEUE_WORD(kColumnReturnTime, "ساعت ورود");
CABDESK_QUEUE_WORD(kColumnLeaveMinutes, "زمان مرخصي");
CABDESK_QUEUE_WORD(kColumnTurn, "نوبت");
CABDESK_QUEUE_WORD(kButtonSendOnLeave, "انتخاب راننده (Ins)");
CABDESK_QUEUE_WORD(kMenuSendOnLeave, "انتخاب راننده");
CABDESK_QUEUE_WORD(kButtonReturn, "برگشت به آژانس (Enter)");
CABDESK_QUEUE_WORD(kMenuReturn, "برگشت به آژانس");
CABDESK_QUEUE_WORD(kMenuSearchNameFamily, "جستجو براساس نام وفاميلي راننده");
CABDESK_QUEUE_WORD(kLeaveSearchGroup, "جستجو براساس ");
CABDESK_QUEUE_WORD(kLeaveNameLabel, "نام راننده(F1):");
CABDESK_QUEUE_WORD(kLeaveFamilyLabel, "فاميلي:");
CABDESK_QUEUE_WORD(kAskReturned, "آيا اين راننده به آژانس برگشته است؟");
CABDESK_QUEUE_WORD(kMsgOtherDay, "تاريخ خروج شما با تاريخ ورود برابر نميباشد بنابراين نوبت شما باطل ميشود");
CABDESK_QUEUE_WORD(kMsgTooLong, "زمان مرخصي شما بيش از مقدار تعيين شده ميباشد بنابراين نوبت شما باطل ميشود");
CABDESK_QUEUE_WORD(kMsgTurnKept, "نوبت شما راننده گرامي حفظ ميگردد");
CABDESK_QUEUE_WORD(kAskDeleteLeave, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");

// Uninsured drivers
CABDESK_QUEUE_WORD(kUninsuredCaption, "ليست رانندگان  بدون بيمه");
CABDESK_QUEUE_WORD(kColumnInsuranceEnd, "پايان بيمه");
CABDESK_QUEUE_WORD(kButtonPrint, "چاپ(F9)");
CABDESK_QUEUE_WORD(kMenuPrint, "چاپ");
CABDESK_QUEUE_WORD(kReportTitle, "ليست رانندگان بدون بيمه");
CABDESK_QUEUE_WORD(kReportPage, "صفحه:[Page]");
CABDESK_QUEUE_WORD(kReportLine, "رديف");
CABDESK_QUEUE_WORD(kReportCode, "کد");
CABDESK_QUEUE_WORD(kReportDriverName, "نام راننده");
CABDESK_QUEUE_WORD(kReportFamily, "فاميلي راننده");
CABDESK_QUEUE_WORD(kReportInsuranceEnd, "تاريخ پايان بيمه نامه");

// Refusals of our own: the driver pickers may list drivers of any status while searching.
CABDESK_QUEUE_WORD(kMsgNotAbsent, "اين راننده غايب نميباشد");
// EnterRefusalMessage shows kMsgNotReady for every kNotFound result, so it also stands for an
// unknown code or an unknown status word.
CABDESK_QUEUE_WORD(kMsgNotReady, "اين راننده آماده نميباشد");

// EnterRefusalMessage shows this for kOnService and kMsgOnLeaveNoTurn for kOnLeave. In both cases
// EnterQueues has changed nothing.
CABDESK_QUEUE_WORD(kMsgOnServiceNoTurn, "اين راننده در سرويس ميباشد و تا پايان سرويس نوبت جديد نميگيرد");
CABDESK_QUEUE_WORD(kMsgOnLeaveNoTurn, "اين راننده در مرخصي ميباشد؛ برگشت او را در پنجره مرخصي ثبت نماييد");
CABDESK_QUEUE_WORD(kMsgNotOnLeave, "اين راننده در مرخصي نميباشد");

#undef CABDESK_QUEUE_WORD

}  // namespace cabdesk::queue_words
