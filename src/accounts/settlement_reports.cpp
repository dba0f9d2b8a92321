/*
 * Builds the ReportJob layouts for three printouts: a driver's bill of services, his paid
 * commission history and a customer's bill. Each job sets the paper, margins, header memos,
 * columns bound to query field names, and a zoom. The two agency bills share AgencyBillHeader and
 * end in a total band with column sums and the stamp memo. Header memos are laid out with empty
 * text and filled through job.assignments by memo name, so the names used in the layout and in the
 * assignments must match.
 */
#include "accounts/settlement_reports.h"

#include "accounts/settlement_words.h"
#include "reports/report_lists.h"

namespace cabdesk {

namespace w = words::accounts;

namespace {

// The total cell sums the column's own field and is named "Sum" plus the field, for example
// "SumP_beR".
ReportColumn SumColumn(const QString& title, const QString& field, double width_mm) {
  ReportColumn c = FieldColumn(title, field, width_mm);
  ReportMemo total;
  total.kind = MemoKind::kSum;
  total.field = field;
  total.name = QStringLiteral("Sum") + field;
  c.total = total;
  return c;
}

// The first column numbers the rows, and its cell in the total band holds the total title instead
// of a sum.
ReportColumn TotalTitleColumn(double width_mm) {
  ReportColumn c = RowNumberColumn(width_mm);
  ReportMemo total;
  total.text = w::kPrintTotal;
  c.total = total;
  return c;
}

// The manager's stamp line under the total band, at the table's left.
ReportMemo StampMemo() {
  ReportMemo m;
  m.name = QStringLiteral("Memo5");
  m.text = w::kPrintStamp;
  m.top_mm = 9;
  m.right_mm = 120;
  m.width_mm = 80;
  m.height_mm = 7;
  m.font_pt = 11;
  m.bold = true;
  return m;
}

// Memo1 with the agency's name and Memo3 with the bill's line, over the columns.
void AgencyBillHeader(ReportJob& job, const QString& agency_name, const QString& name) {
  ReportLayout& l = job.layout;
  // Memo1 and Memo3 are laid out empty; their text comes from the assignments below.
  l.header_memos = {PageNumberMemo(2), HeaderText(QStringLiteral("Memo1"), QString(), 2, 9, 15),
                    HeaderText(QStringLiteral("Memo3"), QString(), 12, 8, 12)};
  l.header_height_mm = 22;
  job.assignments.SetText(QStringLiteral("Memo1"), agency_name);
  // The name is trimmed, so trailing spaces in the name box do not reach the title.
  job.assignments.SetText(QStringLiteral("Memo3"), w::kBillTitlePrefix + name.trimmed());
}

}  // namespace

ReportJob DriverBillReport(const QString& driver_name) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kDriverBillTitlePrefix + driver_name;
  // Landscape A4. The driver bill has only Memo1 as its title, and no total band.
  l.paper_mm = QSizeF(297, 210);
  l.margins_mm = QMarginsF(1, 1, 1, 1);
  l.header_memos = {PageNumberMemo(2), HeaderText(QStringLiteral("Memo1"), QString(), 3, 9, 14)};
  l.header_height_mm = 15;
  l.columns = {RowNumberColumn(14),
               FieldColumn(w::kColDate, QStringLiteral("Tarekh"), 26),
               FieldColumn(w::kColTime, QStringLiteral("Timeo"), 26),
               FieldColumn(w::kPrintCommission, QStringLiteral("Komo"), 26),
               FieldColumn(w::kPrintPercent, QStringLiteral("DKomo"), 30),
               FieldColumn(w::kPrintPrice, QStringLiteral("Price"), 30),
               FieldColumn(w::kColCustomerName, QStringLiteral("NF_M"), 36),
               FieldColumn(w::kColCustomerFamily, QStringLiteral("Family"), 40),
               FieldColumn(w::kColDestination, QStringLiteral("Target"), 52)};
  job.assignments.SetText(QStringLiteral("Memo1"), w::kDriverBillTitlePrefix + driver_name);
  job.zoom = kDriverBillZoom;
  return job;
}

ReportJob PaidCommissionsReport(const QString& agency_name, const QString& driver_name) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kBillTitlePrefix + driver_name.trimmed();
  l.paper_mm = QSizeF(240, 210);
  l.margins_mm = QMarginsF(1, 1, 1, 1);
  AgencyBillHeader(job, agency_name, driver_name);
  l.columns = {TotalTitleColumn(16),
               FieldColumn(w::kColSettleDate, QStringLiteral("Date3"), 24),
               FieldColumn(w::kColSettleTime, QStringLiteral("Timetsv"), 28),
               FieldColumn(w::kColStartDate, QStringLiteral("Date1"), 24),
               FieldColumn(w::kColEndDate, QStringLiteral("Date2"), 24),
               SumColumn(w::kPrintCommissionAmount, QStringLiteral("Mk"), 28),
               SumColumn(w::kPrintTotalWork, QStringLiteral("Gk"), 30),
               SumColumn(w::kPrintTakenFromDriver, QStringLiteral("D_asR"), 28),
               SumColumn(w::kColPaidToDriver, QStringLiteral("P_beR"), 28)};
  // Turns on the band in which the SumColumn totals and the stamp memo are printed.
  l.has_total_band = true;
  l.total_memos = {StampMemo()};
  l.total_height_mm = 18;
  job.zoom = kPaidCommissionsZoom;
  return job;
}

ReportJob CustomerBillReport(const QString& agency_name, const QString& customer_name) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = w::kBillTitlePrefix + customer_name.trimmed();
  l.paper_mm = QSizeF(240, 210);
  l.margins_mm = QMarginsF(1, 1, 1, 1);
  AgencyBillHeader(job, agency_name, customer_name);
  l.columns = {TotalTitleColumn(16),
               FieldColumn(w::kColDriver, QStringLiteral("NF_R"), 44),
               FieldColumn(w::kColDate, QStringLiteral("Tarekh"), 26),
               FieldColumn(w::kColDepartureTime, QStringLiteral("TimeO"), 28),
               FieldColumn(w::kColReturnTime, QStringLiteral("Timei"), 28),
               FieldColumn(w::kColDestination, QStringLiteral("Target"), 50),
               SumColumn(w::kPrintWholeAmount, QStringLiteral("Price"), 34)};
  l.has_total_band = true;
  l.total_memos = {StampMemo()};
  l.total_height_mm = 18;
  job.zoom = kCustomerBillZoom;
  return job;
}

}  // namespace cabdesk
