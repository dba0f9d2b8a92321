// Paints a report onto any paged device (a PDF file, a printer, a preview) and writes PDFs.
//
// Rows are read once, in order, and painted as they come: the renderer keeps only the current
// row and the running sums, so a long list costs no more memory than its page being painted.
#pragma once

#include <QFont>
#include <QString>
#include <map>

#include "reports/report_layout.h"
#include "reports/report_rows.h"

class QPagedPaintDevice;

namespace cabdesk {

struct RenderResult {
  bool ok = false;
  QString error;  // why nothing (or not everything) was printed
  int pages = 0;
  long rows = 0;
  // Texts printed in the total band, by memo name (or by field for unnamed sums).
  std::map<QString, QString> totals;
};

// Paints every page. With `apply_page_layout` the device is given the layout's paper and margins
// first (a printer that refuses them prints on its own paper); a printer whose paper the operator
// chose in the print dialog is painted as it is.
RenderResult RenderReport(const ReportLayout& layout, const ReportAssignments& assignments, ReportRows& rows,
                          QPagedPaintDevice& device, bool apply_page_layout = true);

// Writes the report to a PDF file; ok is false when the file cannot be written.
RenderResult WriteReportPdf(const ReportLayout& layout, const ReportAssignments& assignments, ReportRows& rows,
                            const QString& path);

// The Persian print font at a size in points.
QFont ReportFont(const QString& family, double point_size, bool bold = false);

// Sum of a column's values: whole numbers stay exact; a value with a decimal fraction is
// added as such; blank or non-numeric texts add nothing.
class ReportSum {
 public:
  void Add(const QVariant& value);
  QString Text() const;

 private:
  qint64 whole_ = 0;
  double fraction_ = 0;
  bool has_fraction_ = false;
};

}  // namespace cabdesk
