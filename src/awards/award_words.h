// Captions, messages and stored words of the monthly awards and the draw, exactly as the program
// shows and stores them. Generated from the program's text list; do not retype.
#pragma once

#include <QString>

namespace cabdesk::award_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

CABDESK_WORD(kPrizesCaption, "تعيين جايزه ويژه");
CABDESK_WORD(kDrawCaption, "قرعه كشي");
CABDESK_WORD(kDrawCaptionAfterBuild, "قرعه کشي");
CABDESK_WORD(kWinnersCaption, "مشاهده برندگان");
CABDESK_WORD(kDetailsCaption, "مشاهده اطلاعات برنده");
CABDESK_WORD(kYearLabel, "سال:");
CABDESK_WORD(kMonthLabel, "ماه:");
CABDESK_WORD(kCustomerPrize, "جايزه مشتري برنده");
CABDESK_WORD(kDriverPrize, "جايزه راننده برنده");
CABDESK_WORD(kCustomers, "مشتريان");
CABDESK_WORD(kDrivers, "رانندگان");
CABDESK_WORD(kColTicket, "رديف");
CABDESK_WORD(kColHolder, "نام افراد داراي امتياز");
CABDESK_WORD(kDrawButton, "قرعه كشي");
CABDESK_WORD(kCancelEsc, "انصراف(Esc)");
CABDESK_WORD(kMenuCancel, "انصراف");
CABDESK_WORD(kPleaseWait, "لطفا چند لحظه صبر کنيد...");
CABDESK_WORD(kWinnerWaitCaption, "چند لحظه صبر كنيد تا برنده مسابقه تعيين شود");
CABDESK_WORD(kWinnerName, "نام برنده:");
CABDESK_WORD(kWinnerCode, "كد برنده:");
CABDESK_WORD(kWinnerTotal, "مبلغ كل كاركرد:");
CABDESK_WORD(kWinnerServices, "تعداد سرويس:");
CABDESK_WORD(kWinnerPoints, "تعداد امتياز:");
CABDESK_WORD(kRegisterWinner, "ثبت برنده");
CABDESK_WORD(kAskRegister, "آيا واقعا ميخواهيد اين اطلاعات را ثبت نماييد؟");
CABDESK_WORD(kViewDriverWinner, "مشاهده راننده برنده");
CABDESK_WORD(kViewCustomerWinner, "مشاهده مشتري برنده");
CABDESK_WORD(kCustomerGroup, "مشخصات مشتري");
CABDESK_WORD(kDriverGroup, "مشخصات راننده");
CABDESK_WORD(kDetailName, "نام:");
CABDESK_WORD(kDetailCode, "كد اشتراك:");
CABDESK_WORD(kDetailPoints, "تعدادامتياز:");
CABDESK_WORD(kDetailServices, "تعداد سرويس:");
CABDESK_WORD(kDetailTotal, "مبلغ كاركرد:");
CABDESK_WORD(kDetailPrize, "نوع جايزه:");
CABDESK_WORD(kDeleteWinnerF1, "حذف برنده(F1)");
CABDESK_WORD(kMenuDeleteWinner, "حذف برنده");
CABDESK_WORD(kAskDeleteWinner, "آيا ميخواهيد مشخصات اين برنده را حذف نماييد؟");
CABDESK_WORD(kMsgBadYear, "لطفا سال را درست مشخص نماييد");
CABDESK_WORD(kMsgBadMonth, "لطفا ماه را درست مشخص نماييد");
CABDESK_WORD(kMsgNoPrize, "لطفا نوع جايزه را انتخاب نماييد");
CABDESK_WORD(kMsgNoPointSize, "لطفا امتيازات را تعيين نماييد");
CABDESK_WORD(kPaidWord, "شده");
CABDESK_WORD(kButtonPrizes, "جوايز ماهانه");
CABDESK_WORD(kButtonDraw, "قرعه کشي");
CABDESK_WORD(kButtonWinners, "مشاهده برنده");

// The program's own texts for what the draw adds: the draw record and its messages.
CABDESK_WORD(kMsgNoOtherCandidate, "همه امتيازهاي اين ماه از آن برنده ماه قبل است و نفر ديگري براي قرعه كشي وجود ندارد");
CABDESK_WORD(kMsgNoTickets, "در اين ماه هيچ كس امتيازي ندارد");
CABDESK_WORD(kMsgBuildFailed, "ساختن امتيازهاي قرعه كشي انجام نشد و هيچ امتيازي ثبت نشد");
CABDESK_WORD(kMsgTooManyTickets, "تعداد امتيازها بيش از حد است؛ لطفا مبلغ هر امتياز را بيشتر تعيين نماييد");
CABDESK_WORD(kMsgDrawFailed, "قرعه كشي انجام نشد");
CABDESK_WORD(kMsgRegisterFailed, "ثبت برنده انجام نشد");
CABDESK_WORD(kMsgSaveFailed, "جوايز ذخيره نشد");
CABDESK_WORD(kPrintRecordF9, "چاپ صورتجلسه(F9)");
CABDESK_WORD(kMenuPrintRecord, "چاپ صورتجلسه");
// The draw record.
CABDESK_WORD(kRecordTitle, "صورتجلسه قرعه كشي ماهانه");
CABDESK_WORD(kRecordKind, "قرعه كشي بين:");
CABDESK_WORD(kRecordPerPoint, "هر امتياز (ريال):");
CABDESK_WORD(kRecordCount, "تعداد كل امتيازها:");
CABDESK_WORD(kRecordDrawn, "شماره برنده:");
CABDESK_WORD(kRecordWinner, "برنده:");
CABDESK_WORD(kRecordExcluded, "برنده ماه قبل (بدون شانس در اين قرعه):");
CABDESK_WORD(kRecordNobodyExcluded, "هيچ كس");
CABDESK_WORD(kRecordRedrawn, "شماره هاي برنده ماه قبل كه دوباره كشيده شد:");
CABDESK_WORD(kRecordMethod, "يك شماره با احتمال برابر از 1 تا تعداد كل امتيازها با مولد تصادفي رمزنگاري (libsodium randombytes_uniform) انتخاب شد");
CABDESK_WORD(kRecordNotDrawn, "هنوز كشيده نشده");
CABDESK_WORD(kColName, "نام");
CABDESK_WORD(kColCode, "كد");
CABDESK_WORD(kColFirst, "از شماره");
CABDESK_WORD(kColLast, "تا شماره");
CABDESK_WORD(kColPoints, "تعداد امتياز");
CABDESK_WORD(kColTotal, "مبلغ كاركرد");

// The kept draws: their state, the winners window's list of a month's draws and its reprint.
CABDESK_WORD(kLogRegistered, "برنده ثبت شد");
CABDESK_WORD(kLogNotRegistered, "برنده ثبت نشد");
CABDESK_WORD(kDrawsGroup, "قرعه كشي هاي انجام شده در اين ماه");
CABDESK_WORD(kColDrawNumber, "شماره");
CABDESK_WORD(kColDrawDate, "تاريخ");
CABDESK_WORD(kColDrawTime, "ساعت");
CABDESK_WORD(kColDrawUser, "كاربر");
CABDESK_WORD(kColDrawTickets, "تعداد امتيازها");
CABDESK_WORD(kColDrawTicket, "شماره برنده");
CABDESK_WORD(kColDrawPerson, "نفر برنده");
CABDESK_WORD(kColDrawState, "وضعيت");
CABDESK_WORD(kReprintF9, "چاپ صورتجلسه قرعه كشي انتخاب شده(F9)");
CABDESK_WORD(kRecordWhen, "تاريخ و ساعت قرعه كشي:");
CABDESK_WORD(kRecordUser, "كاربر:");
CABDESK_WORD(kRecordState, "وضعيت:");
// The record's fares of a customer count his paid services only (his tickets come from them:
// paid to the driver or settled with the agency); the winner window's total counts all his
// services of the month.
CABDESK_WORD(kColTotalPaid, "مبلغ پرداخت شده");
#undef CABDESK_WORD

}  // namespace cabdesk::award_words
