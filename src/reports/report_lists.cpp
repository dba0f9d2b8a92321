/*
 * Builds ready-to-print report jobs for three lists: call archive, customers and uninsured
 * drivers. Small helpers make a field column, a row-number column, header texts and a page-number
 * memo. Each builder fills the layout's paper, margins, header memos and columns, listed right to
 * left with the row number first, then sets the preview zoom. Only the call archive adds an
 * assignment: Memo1, left empty in the layout, receives the agency name.
 */
#include "reports/report_lists.h"

#include "reports/report_words.h"

namespace cabdesk {

namespace w = report_words;

// The two memo names let a printing window re-bind the value or retitle the column; the builders
// below pass neither, so those memos stay unnamed.
ReportColumn FieldColumn(const QString& title, const QString& field, double width_mm, const QString& memo,
                         const QString& title_memo) {
  ReportColumn c;
  c.width_mm = width_mm;
  c.title.name = title_memo;
  c.title.text = title;
  c.value.name = memo;
  c.value.kind = MemoKind::kField;
  c.value.field = field;
  return c;
}

// The value memo has no name, so no assignment can reach it; the renderer numbers rows from 1.
ReportColumn RowNumberColumn(double width_mm) {
  ReportColumn c;
  c.width_mm = width_mm;
  c.title.text = w::kRowNumberTitle;
  c.value.kind = MemoKind::kRowNumber;
  return c;
}

// With width_mm left at 0 and right_mm at 0, the memo spans the whole band and its text is centred
// by the default alignment.
ReportMemo HeaderText(const QString& name, const QString& text, double top_mm, double height_mm, double font_pt,
                      bool bold) {
  ReportMemo m;
  m.name = name;
  m.text = text;
  m.top_mm = top_mm;
  m.height_mm = height_mm;
  m.font_pt = font_pt;
  m.bold = bold;
  return m;
}

// 35 mm wide at the band's right edge and right-aligned, so the prefix and the number print at the
// right of the page.
ReportMemo PageNumberMemo(double top_mm) {
  ReportMemo m;
  m.kind = MemoKind::kPageNumber;
  m.text = w::kPagePrefix;
  m.top_mm = top_mm;
  m.width_mm = 35;
  m.height_mm = 6;
  m.font_pt = 9;
  m.align = Qt::AlignRight | Qt::AlignVCenter;
  return m;
}

// Column widths total 214 mm (14+12+26+26+34+46+56) against 230 mm of content (240 - 5 - 5),
// leaving 16 mm. The agency line spans 1 to 9 mm and the title 10 to 17 mm, both inside the 19 mm
// header.
ReportJob CallArchiveReport(const QString& agency_name) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kCallArchiveTitle;
  l.paper_mm = QSizeF(240, 210);
  l.margins_mm = QMarginsF(5, 5, 5, 5);
  l.header_memos = {PageNumberMemo(), HeaderText(QStringLiteral("Memo1"), QString(), 1, 8, 14),
                    HeaderText(QString(), w::kCallArchiveTitle, 10, 7, 12)};
  l.header_height_mm = 19;
  l.columns = {RowNumberColumn(14),
               FieldColumn(w::kCallLine, QStringLiteral("Line"), 12),
               FieldColumn(w::kCallDate, QStringLiteral("DateT"), 26),
               FieldColumn(w::kCallTime, QStringLiteral("TimeT"), 26),
               FieldColumn(w::kCallTel, QStringLiteral("TelT"), 34),
               FieldColumn(w::kCallName, QStringLiteral("NameT"), 46),
               FieldColumn(w::kCallFamily, QStringLiteral("FamilyT"), 56)};
  // The agency name reaches Memo1 through an assignment and prints literally, whatever characters
  // it holds.
  job.assignments.SetText(QStringLiteral("Memo1"), agency_name);
  job.zoom = kCallArchiveZoom;
  return job;
}

// The widths 11+18+33+24+24+24+60 make 194 mm, exactly the content width of 210 - 8 - 8.
ReportJob CustomerListReport() {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kCustomerListTitle;
  l.paper_mm = QSizeF(210, 297);
  l.margins_mm = QMarginsF(8, 8, 8, 8);
  l.header_memos = {PageNumberMemo(), HeaderText(QString(), w::kCustomerListTitle, 4, 8, 13)};
  l.header_height_mm = 15;
  l.cell_font_pt = 8.5;
  l.columns = {RowNumberColumn(11),
               FieldColumn(w::kCustomerCode, QStringLiteral("Code"), 18),
               FieldColumn(w::kCustomerFamily, QStringLiteral("Family"), 33),
               FieldColumn(w::kCustomerTel1, QStringLiteral("Tel"), 24),
               FieldColumn(w::kCustomerTel2, QStringLiteral("Tel2"), 24),
               FieldColumn(w::kCustomerTel3, QStringLiteral("Tel3"), 24),
               FieldColumn(w::kCustomerAddress, QStringLiteral("Address"), 60)};
  job.zoom = kCustomerListZoom;
  return job;
}

// Widths total 166 mm of the 190 mm content width, and trim_values prints each field value without
// the blanks around it.
ReportJob UninsuredDriversReport() {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kUninsuredTitle;
  l.paper_mm = QSizeF(210, 297);
  l.margins_mm = QMarginsF(10, 10, 10, 10);
  l.header_memos = {PageNumberMemo(), HeaderText(QString(), w::kUninsuredTitle, 4, 8, 13)};
  l.header_height_mm = 15;
  l.trim_values = true;
  l.columns = {RowNumberColumn(12),
               FieldColumn(w::kUninsuredCode, QStringLiteral("Code"), 22),
               FieldColumn(w::kUninsuredName, QStringLiteral("Name"), 40),
               FieldColumn(w::kUninsuredFamily, QStringLiteral("Family"), 50),
               FieldColumn(w::kUninsuredEnd, QStringLiteral("TP_B"), 42)};
  job.zoom = kUninsuredDriversZoom;
  return job;
}

}  // namespace cabdesk
