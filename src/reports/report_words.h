// Texts printed by the report engine and its list layouts, exactly as the printouts show them.
// Generated from the program's text list; do not retype.
#pragma once

#include <QString>

namespace cabdesk::report_words {

#define CABDESK_WORD(name, text) inline const QString name = QString::fromUtf8(text)

// Page number prefix, followed by the page number.
CABDESK_WORD(kPagePrefix, "صفحه:");
CABDESK_WORD(kRowNumberTitle, "رديف");
CABDESK_WORD(kCallArchiveTitle, "ليست تماسها");
CABDESK_WORD(kCallLine, "خط");
CABDESK_WORD(kCallDate, "تاريخ تماس");
CABDESK_WORD(kCallTime, "ساعت تماس");
CABDESK_WORD(kCallTel, "شماره تلفن");
CABDESK_WORD(kCallName, "نام مشتري");
CABDESK_WORD(kCallFamily, "فاميلي مشتري");
CABDESK_WORD(kCustomerListTitle, "ليست مشتركين");
CABDESK_WORD(kCustomerCode, "كد اشتراك");
CABDESK_WORD(kCustomerFamily, "فاميلي");
CABDESK_WORD(kCustomerTel1, "تلفن1");
CABDESK_WORD(kCustomerTel2, "تلفن2");
CABDESK_WORD(kCustomerTel3, "تلفن3");
CABDESK_WORD(kCustomerAddress, "آدرس");
CABDESK_WORD(kUninsuredTitle, "ليست رانندگان بدون بيمه");
CABDESK_WORD(kUninsuredCode, "کد");
CABDESK_WORD(kUninsuredName, "نام راننده");
CABDESK_WORD(kUninsuredFamily, "فاميلي راننده");
CABDESK_WORD(kUninsuredEnd, "تاريخ پايان بيمه نامه");
// Total band caption.
CABDESK_WORD(kGrandTotal, "جمع کل");
// Under the total band of bills and work reports.
CABDESK_WORD(kManagerSignature, "مهر و امضاء مدير آژانس");
// Print command.
CABDESK_WORD(kPrint, "چاپ");

// Preview window: tool tips and messages of the program's own.
CABDESK_WORD(kPreviewCaption, "پيش نمايش چاپ");
CABDESK_WORD(kPreviewSavePdf, "ذخيره به صورت PDF");
CABDESK_WORD(kPreviewZoomIn, "بزرگنمايي");
CABDESK_WORD(kPreviewZoomOut, "كوچكنمايي");
CABDESK_WORD(kPreviewFitWidth, "اندازه عرض صفحه");
CABDESK_WORD(kPreviewFirst, "صفحه اول");
CABDESK_WORD(kPreviewPrevious, "صفحه قبل");
CABDESK_WORD(kPreviewNext, "صفحه بعد");
CABDESK_WORD(kPreviewLast, "صفحه آخر");
CABDESK_WORD(kPreviewClose, "بستن");
CABDESK_WORD(kMsgPrintFailed, "چاپ انجام نشد");
CABDESK_WORD(kMsgNoPrinter, "چاپگر پيش فرض تعريف نشده است");
CABDESK_WORD(kMsgPdfFailed, "فايل PDF ذخيره نشد");

#undef CABDESK_WORD

}  // namespace cabdesk::report_words
