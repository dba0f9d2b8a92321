// Texts of the customer list and the subscription editor, exactly as the program shows and
// stores them, and the fixed statements they run.
#pragma once

#include <QString>

namespace cabdesk::customer_words {

// Each text is an inline variable, so all translation units share one QString; fromUtf8 reads the
// UTF-8 source literal. The macro is undefined at the end so it does not leak to includers.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// Customer list
CABDESK_WORD(kListCaption, "مشتركين");
CABDESK_WORD(kColumnCode, "كد اشتراك");
CABDESK_WORD(kColumnName, "نام");
CABDESK_WORD(kColumnFamily, "فاميلي");
CABDESK_WORD(kColumnDate, "تاريخ اشتراك");
CABDESK_WORD(kColumnTel1, "تلفن1");
CABDESK_WORD(kColumnTel2, "تلفن2");
CABDESK_WORD(kColumnAddress, "آدرس");
// The key names in brackets on the button texts match the keys FormKeys binds in the list window:
// Insert, Delete, F9 and Escape.
CABDESK_WORD(kButtonAdd, "افزودن (Ins)");
CABDESK_WORD(kMenuAdd, "افزودن");
CABDESK_WORD(kButtonConfirmEdit, "تاييدواصلاح");
CABDESK_WORD(kMenuEditPick, "اصلاح/انتخاب");
CABDESK_WORD(kButtonDelete, "حذف (Del)");
CABDESK_WORD(kMenuDelete, "حذف");
CABDESK_WORD(kButtonPrint, "چاپ (F9)");
CABDESK_WORD(kMenuPrint, "چاپ");
CABDESK_WORD(kButtonCancel, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");
CABDESK_WORD(kMenuSearch, "جستجو براساس كد مشتري");
// The F1 shown here is the key bound to FocusSearch on the dialog, the grid and the search box.
CABDESK_WORD(kSearchLabel, "كد-نام و فاميلي - تلفن - آدرس(F1):");
CABDESK_WORD(kSearchGroup, "جستجو براساس");
CABDESK_WORD(kAskEdit, "آيا مي خواهيد اين اطلاعات را اصلاح نماييد؟");
CABDESK_WORD(kAskDelete, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");
// Bound as :P2 of kSqlUnpaidServices in DeleteCustomer, so this exact text must equal what the
// services table stores in Pardakht.
CABDESK_WORD(kUnpaid, "نشده");
// Shown when DeleteCustomer reports unpaid services; the customer is then kept.
CABDESK_WORD(kMsgNotSettled, "اين مشتري هنوز تسويه حساب نكرده بنابراين قابل حذف نميباشد");

// Customer list printout
CABDESK_WORD(kReportScriptBegin, "Begin");
CABDESK_WORD(kReportScriptEnd, "end.");
CABDESK_WORD(kReportTitle, "ليست مشتركين");
CABDESK_WORD(kReportPage, "صفحه:[Page]");
CABDESK_WORD(kReportColumnLine, "رديف");
CABDESK_WORD(kReportColumnCode, "كد اشتراك");
CABDESK_WORD(kReportColumnFamily, "فاميلي");
CABDESK_WORD(kReportColumnTel1, "تلفن1");
CABDESK_WORD(kReportColumnTel2, "تلفن2");
CABDESK_WORD(kReportColumnTel3, "تلفن3");
CABDESK_WORD(kReportColumnAddress, "آدرس");

// Subscription editor
CABDESK_WORD(kLabelCode, "كد اشتراك:");
CABDESK_WORD(kMsgDuplicateCode, "اين کد تکراري است");
CABDESK_WORD(kLabelName, "نام مشتري:");
CABDESK_WORD(kLabelFamily, "فاميلي مشتري:");
CABDESK_WORD(kMsgEnterFamily, "لطفا فاميلي مشتري را وارد نماييد");
CABDESK_WORD(kLabelTel1, "شماره تلفن1:");
CABDESK_WORD(kLabelTel2, "شماره تلفن2:");
CABDESK_WORD(kLabelTel3, "شماره تلفن3:");
CABDESK_WORD(kLabelTel4, "شماره تلفن4:");
CABDESK_WORD(kLabelTel5, "شماره تلفن5:");
CABDESK_WORD(kLabelDate, "تاريخ اشتراك:");
CABDESK_WORD(kMsgBadDate, "لطفا تاريخ اشتراك را درست مشخص نماييد");
CABDESK_WORD(kLabelAddress, "آدرس مشتري:");
CABDESK_WORD(kCreateCaption, "ايجاد اشتراك");
CABDESK_WORD(kEditCaption, "اصلاح اشتراك");
CABDESK_WORD(kMsgEnterExactly, "لطفا اطلاعات را به طور دقيق وارد نماييد");
CABDESK_WORD(kMsgDuplicateSubscriberAdd, "اين اطلاعات تكراري ميباشد بيشتر دقت نماييد");
CABDESK_WORD(kMsgDuplicateSubscriberEdit, "اين اطلاعات تكراري ميباشد");

// Our own messages where the program had none (a save that could not be written).
CABDESK_WORD(kMsgSaveFailed, "اطلاعات ذخيره نشد");
// Passed to WithFailureCause together with the database's last failure cause when a delete fails.
CABDESK_WORD(kMsgDeleteFailed, "اطلاعات حذف نشد");
CABDESK_WORD(kMsgCustomerGone, "اين مشتري ديگر وجود ندارد");

// Statements
CABDESK_WORD(kSqlAllByR, "Select * From Customer ORDER BY R");
// AllCustomersQuery uses the order by R; this statement orders by Code instead.
CABDESK_WORD(kSqlAllByCode, "Select * From Customer ORDER BY Code");
// A service counts as unpaid when its payment state equals :P2 and TasM is NULL or 0; coalesce
// makes NULL behave as 0.
CABDESK_WORD(kSqlUnpaidServices, "Select * From KarRozA where Code_M=:P1 and Pardakht=:P2 and coalesce(TasM,0)=0 ORDER BY TK");
// Deletes by R, the number DeleteCustomer receives from the selected row.
CABDESK_WORD(kSqlDeleteByR, "delete from Customer where R=:P1");
// Code is compared as text; callers bind the code as QString::number, with no leading zeros.
CABDESK_WORD(kSqlCodeTaken, "Select * From Customer where Code=:P1 ORDER BY Code");
// The lower-case :p6 is matched exactly by DuplicateSubscriber's bind name. :P4 is compared with
// both Tel and Tel2, and the form's second telephone is not bound at all; an empty telephone is
// bound as NULL, which matches no stored value.
CABDESK_WORD(kSqlDuplicateSubscriber, "Select * From Customer where Name=:P2 and Family=:P3 and (Tel=:P4 or Tel2=:P4 or Tel3=:P5 or Tel4=:p6 or tel5=:P7) ORDER BY Code");

#undef CABDESK_WORD

}  // namespace cabdesk::customer_words
