/*
 * Lays out the three printed work reports and fills one of them for a single print.
 * WorkReportLayout chooses the paper, the header memos and the columns by report kind. The driver
 * and agency reports also get the percent and commission columns, framed by vertical rules.
 * WorkReportPrintout starts from that layout. It shows or hides the commission columns and rules
 * by money mode, closes them up in time mode, and writes the window's texts into the memos by
 * name. WorkReportPrintable decides from the window's total box whether printing is allowed at
 * all.
 */
#include "accounts/work_report_printouts.h"

#include "accounts/work_report_words.h"
#include "reports/report_lists.h"
#include "reports/report_words.h"

namespace cabdesk {

namespace w = report_work_words;
namespace rw = report_words;

namespace {

// A bold cell of the total band. Either argument may be empty: a nameless memo carries fixed text,
// and a named memo with no text (Memo13, Memo19) is filled later by WorkReportPrintout through its
// name.
ReportMemo TotalText(const QString& name, const QString& text) {
  ReportMemo m;
  m.name = name;
  m.text = text;
  m.bold = true;
  return m;
}

// A vertical rule at `right` mm from the table's right edge, across the column titles (page
// header) or one row (data band).
ReportLine Rule(const QString& name, ReportBand band, double right, double top, double height) {
  ReportLine l;
  l.name = name;
  l.band = band;
  l.x1_mm = right;
  l.x2_mm = right;
  l.y1_mm = top;
  l.y2_mm = top + height;
  l.width_mm = 0.4;
  return l;
}

}  // namespace

ReportLayout WorkReportLayout(WorkReportKind kind) {
  ReportLayout l;
  l.margins_mm = QMarginsF(1, 1, 1, 1);
  // The customer report is 225 x 210 mm; the driver and agency reports are 297 x 210 mm.
  l.paper_mm = kind == WorkReportKind::kCustomer ? QSizeF(225, 210) : QSizeF(297, 210);
  l.document_name = kind == WorkReportKind::kCustomer  ? w::kCustomerReportCaption
                    : kind == WorkReportKind::kDriver ? w::kDriverReportCaption
                                                      : w::kAgencyReportCaption;
  // Memo1 and Memo6 start empty; WorkReportPrintout fills them with the agency name and the report
  // title.
  l.header_memos = {PageNumberMemo(2), HeaderText(QStringLiteral("Memo1"), QString(), 2, 8, 14),
                    HeaderText(QStringLiteral("Memo6"), QString(), 11, 7, 12)};
  // Only the customer and driver reports name their subject. Their Memo3 line sits 6 mm in from
  // the right and is right-aligned.
  if (kind != WorkReportKind::kAgency) {
    ReportMemo subject = HeaderText(QStringLiteral("Memo3"), QString(), 19, 6, 10, false);
    subject.right_mm = 6;
    subject.align = Qt::AlignRight | Qt::AlignVCenter;
    l.header_memos.push_back(subject);
  }
  // Without the Memo3 line, the agency header is 20 mm high instead of 26 mm.
  l.header_height_mm = kind == WorkReportKind::kAgency ? 20 : 26;
  l.cell_font_pt = 8.5;
  l.title_font_pt = 9;

  // In time mode WorkReportPrintout retitles this column through Memo23 and points its field
  // Memo75 at TKS instead of Price.
  ReportColumn amount = FieldColumn(w::kPrintPaidAmount, QStringLiteral("Price"), 28, QStringLiteral("Memo75"),
                                    QStringLiteral("Memo23"));
  amount.total = TotalText(QStringLiteral("Memo13"), QString());
  // Percent and commission are built for every kind, but only the driver and agency layouts place
  // them among the columns.
  ReportColumn percent = FieldColumn(kind == WorkReportKind::kAgency ? w::kColPercent : w::kPrintCommissionPercent,
                                     QStringLiteral("DKomo"), 24, QStringLiteral("Memo18"), QStringLiteral("Memo11"));
  ReportColumn commission = FieldColumn(w::kPrintCommission, QStringLiteral("Komo"), 26, QStringLiteral("Memo17"),
                                        QStringLiteral("Memo4"));
  commission.total = TotalText(QStringLiteral("Memo19"), QString());

  ReportColumn date = FieldColumn(w::kColDate, QStringLiteral("Tarekh"), 24);
  ReportColumn out = FieldColumn(w::kColTimeOut, QStringLiteral("TimeO"), 24);
  ReportColumn in = FieldColumn(w::kColTimeIn, QStringLiteral("Timei"), 24);
  ReportColumn row = RowNumberColumn(12);

  // Row is listed first, so it is the rightmost column. The customer report has six columns and no
  // commission columns, so it gets no rules.
  if (kind == WorkReportKind::kCustomer) {
    ReportColumn driver = FieldColumn(w::kColDriverName, QStringLiteral("NF_R"), 60);
    driver.total = TotalText(QString(), rw::kGrandTotal);
    l.columns = {row, date, out, in, driver, amount};
  } else {
    ReportColumn name = FieldColumn(w::kColCustomerName, QStringLiteral("NF_M"), 34);
    ReportColumn family = FieldColumn(w::kColCustomerFamily, QStringLiteral("Family"), 42);
    if (kind == WorkReportKind::kDriver) {
      family.total = TotalText(QString(), rw::kGrandTotal);
      l.columns = {row, date, out, in, name, family, percent, commission, amount};
    } else {
      ReportColumn driver = FieldColumn(w::kPrintDriverFullName, QStringLiteral("NF_R"), 44);
      driver.total = TotalText(QString(), rw::kGrandTotal);
      l.columns = {row, date, out, in, name, family, driver, percent, commission, amount};
    }
    // Rules on both sides of the two commission columns, and between them.
    double right = 0;
    // Sums every column before the last three (percent, commission, amount) to find the right edge
    // of the percent column. For the driver report: 12+24+24+24+34+42 = 160 mm, then mid = 184 and
    // left = 210. The agency report's extra 44 mm column gives 204, 228 and 254.
    for (size_t i = 0; i + 3 < l.columns.size(); ++i) right += l.columns[i].width_mm;
    const double mid = right + percent.width_mm;
    const double left = mid + commission.width_mm;
    // The title row gets three rules (both sides of the pair and the line between them); each data
    // row gets only the two outer ones.
    l.lines = {Rule(QStringLiteral("Line1"), ReportBand::kPageHeader, right, l.header_height_mm, l.title_row_height_mm),
               Rule(QStringLiteral("Line3"), ReportBand::kPageHeader, mid, l.header_height_mm, l.title_row_height_mm),
               Rule(QStringLiteral("Line5"), ReportBand::kPageHeader, left, l.header_height_mm, l.title_row_height_mm),
               Rule(QStringLiteral("Line14"), ReportBand::kData, right, 0, l.row_height_mm),
               Rule(QStringLiteral("Line16"), ReportBand::kData, left, 0, l.row_height_mm)};
    // Page-header rules follow the page: they are placed where the centred table lies.
    const double table_right = std::max(0.0, (l.ContentWidthMm() - l.ColumnsWidthMm()) / 2);
    // Only the page-header rules are shifted by the centring offset; the data-band rules keep
    // their positions measured from the table's edge.
    for (ReportLine& line : l.lines) {
      if (line.band == ReportBand::kPageHeader) line.x1_mm = line.x2_mm = line.x1_mm + table_right;
    }
  }
  // Every kind ends with a 20 mm total band holding the manager's stamp line under the column
  // totals.
  l.has_total_band = true;
  ReportMemo signature = HeaderText(QString(), rw::kManagerSignature, 10, 7, 10);
  l.total_memos = {signature};
  l.total_height_mm = 20;
  return l;
}

ReportJob WorkReportPrintout(const WorkReportRequest& request, const WorkReportPrint& print) {
  ReportJob job;
  job.layout = WorkReportLayout(request.kind);
  ReportAssignments& a = job.assignments;
  // The customer layout has none of these memos or lines, so visibility is set only for the other
  // two kinds. They show only in money mode.
  if (request.kind != WorkReportKind::kCustomer) {
    for (const char* name : {"Memo11", "Memo18", "Memo4", "Memo17", "Memo19", "Line1", "Line3", "Line5", "Line14",
                             "Line16"}) {
      a.SetVisible(QString::fromLatin1(name), print.money_mode);
    }
  }
  if (!print.money_mode) {
    // The hidden commission columns give up their place: the table closes up and stays centred.
    for (ReportColumn& c : job.layout.columns) {
      // The columns are found by their title memo's name, Memo11 for percent and Memo4 for
      // commission. A width of 0 removes their space from the column sum.
      if (c.title.name == QLatin1String("Memo11") || c.title.name == QLatin1String("Memo4")) c.width_mm = 0;
    }
  }
  // In money mode the amount column prints Price under the paid-amount title. In time mode it
  // prints TKS, the per-service working time from WorkReportRows, under the work-time title.
  if (print.money_mode) {
    a.SetText(QStringLiteral("Memo23"), w::kPrintPaidAmount).SetField(QStringLiteral("Memo75"), QStringLiteral("Price"));
  } else {
    a.SetText(QStringLiteral("Memo23"), w::kColWorkTime).SetField(QStringLiteral("Memo75"), QStringLiteral("TKS"));
  }
  a.SetText(QStringLiteral("Memo13"), print.total.trimmed());
  a.SetText(QStringLiteral("Memo1"), print.agency_name);
  a.SetText(QStringLiteral("Memo6"), WorkReportTitle(request));
  // Each subject line is a fixed prefix plus the trimmed name box; the agency report has no
  // subject.
  if (request.kind == WorkReportKind::kCustomer) {
    a.SetText(QStringLiteral("Memo3"), w::kSubjectCustomer + print.subject_name.trimmed());
  } else if (request.kind == WorkReportKind::kDriver) {
    a.SetText(QStringLiteral("Memo3"), w::kSubjectDriver + print.subject_name.trimmed());
  }
  // Memo19 is filled for the driver and agency reports even in time mode, where it is hidden.
  if (request.kind != WorkReportKind::kCustomer) a.SetText(QStringLiteral("Memo19"), print.commission);
  job.zoom = kWorkReportZoom;
  return job;
}

// Trimming happens first, so " 0 " refuses printing while "00:00" allows it.
bool WorkReportPrintable(const QString& total_box) {
  const QString t = total_box.trimmed();
  return !t.isEmpty() && t != QLatin1String("0");
}

}  // namespace cabdesk
