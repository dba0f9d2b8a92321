// Texts of the settings, destination list and destination editor windows, exactly as the
// program shows them.
#pragma once

#include <QString>

namespace cabdesk::service_words {

// Each word is an inline const QString, so every file that includes this header shares one object.
// The macro is undefined at the end so it does not reach the includers.
#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// Destination list window
CABDESK_WORD(kDestinationCaption, "مقصد");
CABDESK_WORD(kColumnCode, "كد");
CABDESK_WORD(kColumnTarget, "نام مقصد");
CABDESK_WORD(kColumnPrice, "قيمت به ريال");
// The key names in parentheses are part of the shown text itself.
CABDESK_WORD(kSearchCodeLabel, "کد(F1):");
CABDESK_WORD(kSearchNameLabel, "نام مقصد(F2):");
// The button texts carry their key in parentheses. The matching kMenu* words are the same texts
// without it.
CABDESK_WORD(kButtonAdd, "افزودن (Ins)");
CABDESK_WORD(kMenuAdd, "افزودن");
CABDESK_WORD(kButtonEditPick, "اصلاح/انتخاب (Enter)");
CABDESK_WORD(kMenuEditPick, "اصلاح/انتخاب");
CABDESK_WORD(kButtonDelete, "حذف (Del)");
CABDESK_WORD(kMenuDelete, "حذف");
CABDESK_WORD(kCancelEsc, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");
CABDESK_WORD(kMenuSearchCode, "جستجوبر اساس کد");
CABDESK_WORD(kMenuSearchSourceTarget, "جستجوبر اساس نام مبدا و مقصد");
CABDESK_WORD(kMenuSearchTarget, "جستجوبر اساس نام مقصد");
CABDESK_WORD(kMsgSetCommissionPercent, "لطفا درصد كمسيون را تنظيم نماييد");
CABDESK_WORD(kAskEditDestination, "آيا مي خواهيد اين اطلاعات را اصلاح نماييد؟");
CABDESK_WORD(kAskDeleteDestination, "آيا ميخواهيد اين اطلاعات را حذف نماييد؟");

// Destination editor window
CABDESK_WORD(kEditorAddCaption, "ثبت اطلاعات");
CABDESK_WORD(kEditorEditCaption, "اصلاح اطلاعات");
CABDESK_WORD(kEditorCodeLabel, "كد مقصد:");
CABDESK_WORD(kEditorSourceLabel, "نام مبدا:");
CABDESK_WORD(kEditorTargetLabel, "نام مقصد:");
CABDESK_WORD(kEditorPriceLabel, "قيمت به ريال:");
CABDESK_WORD(kMsgSetDestinationCode, "لطفا كد مقصد را تعيين نماييد");
CABDESK_WORD(kMsgDuplicateCode, "اين کد تکراري ميباشد");
CABDESK_WORD(kMsgSetSource, "لطفا نام مبدا را مشخص نماييد");
CABDESK_WORD(kMsgSetTarget, "لطفا نام مقصد را مشخص نماييد");
CABDESK_WORD(kMsgSetPrice, "لطفا قيمت را دقيقا مشخص نماييد");
CABDESK_WORD(kMsgEnterExactly, "لطفا اطلاعات را به طور دقيق وارد نماييد");
CABDESK_WORD(kMsgDuplicateDestination, "اين اطلاعات تکراري ميباشد");

// Settings window
CABDESK_WORD(kSettingsCaption, "تنظيمات اوليه");
CABDESK_WORD(kSettingsButtonSave, "ثبت");
CABDESK_WORD(kSettingsButtonUsers, "رمزگذاري");
// Several settings rows are split into a text before the box and a text after it, such as the
// kRowTenPercent, kRowPrintout and kRowQueueLayout pairs. The settings window places the box
// between them.
CABDESK_WORD(kRowDriverPoints, "يك امتيازدرقرعه كشي ويژه براي رانندگان هر");
CABDESK_WORD(kUnitRialIs, "ريال ميباشد");
CABDESK_WORD(kRowFixedCommission, "كمسيون ثابت آژانس");
// Unit words are shown after the box on their row.
CABDESK_WORD(kUnitPercent, "%");
CABDESK_WORD(kRowOutOfCity, "از اين مبلغ به بالا براي خارج شهر محسوب ميشود");
CABDESK_WORD(kUnitRial, "ريال");
CABDESK_WORD(kRowWaitInCity, "نرخ تاخير همراه مسافرداخل شهر ساعتي");
CABDESK_WORD(kRowWaitOutOfCity, "نرخ تاخير همراه مسافرخارج شهر ساعتي");
CABDESK_WORD(kRowReturnInCity, "نرخ كرايه برگشتي همراه مسافر داخل شهر");
CABDESK_WORD(kUnitPercentOfFare, "%اصل كرايه");
CABDESK_WORD(kRowReturnOutOfCity, "نرخ كرايه برگشتي همراه مسافر خارج شهر");
CABDESK_WORD(kRowFlowers, "نرخ بابت گلكاري ماشين عروس");
CABDESK_WORD(kRowBridalWait, "نرخ تاخير ماشين عروس ساعتي");
CABDESK_WORD(kRowBridalConvoy, "نرخ كرايه ماشين كاروان عروس ساعتي");
CABDESK_WORD(kRowFilmingWait, "نرخ تاخير ماشين فيلمبرداري ساعتي");
CABDESK_WORD(kRowCustomerPoints, "يك امتيازدرقرعه كشي ويژه براي مشتريان هر");
CABDESK_WORD(kRowDebtThreshold, "از اين مبلغ به بالا رانندگان بايستي کمسيون پرداخت کنند");
// The trailing space is part of the text and separates it from the box beside it.
CABDESK_WORD(kRowTenPercentBefore, "کرايه يک سرويس بيشتر از ");
CABDESK_WORD(kRowTenPercentAfter, "ريال 10% کمسيون محاسبه ميشود");
CABDESK_WORD(kRowPrintoutBefore, "اطلاعات ثبت سرويس موقع ذخيره سازي");
CABDESK_WORD(kRowPrintoutAfter, "شود");
// These three are listed in index order: 0 print, 1 preview, 2 none. The stored value is the list
// index, so this order must match SettingsForm::printout.
CABDESK_WORD(kPrintoutPrint, "چاپ");
CABDESK_WORD(kPrintoutPreview, "مشاهده");
CABDESK_WORD(kPrintoutNone, "غيرفعال");
CABDESK_WORD(kRowFormColor, "رنگ پنجره ها");
CABDESK_WORD(kRowCallList, "آيا پنجره ليست تماس بازنگ تلفن نمايش داده شود؟");
// Index 0 is yes and index 1 is no, as stored in call_list.
CABDESK_WORD(kYes, "بله");
CABDESK_WORD(kNo, "خير");
CABDESK_WORD(kRowQueueLayoutBefore, "ليست نوبت رانندگان");
CABDESK_WORD(kRowQueueLayoutAfter, "ميباشد");
// Two-part is index 0 and one-part is index 1, the two values queue_layout stores.
CABDESK_WORD(kQueueTwoPart, "دو قسمت");
CABDESK_WORD(kQueueOnePart, "يک قسمت");
CABDESK_WORD(kRowLeaveMinutes, "ميزان زمان تعيين شده براي مرخصي");
CABDESK_WORD(kUnitMinute, "دقيقه");
CABDESK_WORD(kRowFocusColor, "رنگ مکانما");
CABDESK_WORD(kLabelAgencyName, "نام تاكسي تلفني:");
CABDESK_WORD(kLabelAgencyTel, "تلفن هاي تماس:");
CABDESK_WORD(kLabelAgencyAddress, "آدرس:");
// Shown when a list holds text or an index that is not one of its entries.
CABDESK_WORD(kMsgChooseFromList, "لطفا گزينه مورد نظر را از داخل کشو انتخاب نماييد");

#undef CABDESK_WORD

}  // namespace cabdesk::service_words
