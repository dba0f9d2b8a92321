// The printed work reports: the customer's (225 x 210 mm), the driver's and the agency's (A4
// landscape), each with its memo texts and the visibility of its commission columns set for
// the money or time mode.
#pragma once

#include <QString>

#include "accounts/work_reports.h"
#include "reports/report_layout.h"

namespace cabdesk {

inline constexpr double kWorkReportZoom = 1.25;

// What the window hands to the printout besides the request.
struct WorkReportPrint {
  bool money_mode = true;
  QString total;          // the total box (Memo13)
  QString commission;     // the sum under the commission column (Memo19), money mode
  QString agency_name;    // Memo1
  QString subject_name;   // the name box (customer and driver reports, Memo3)
};

// The layout of the report's kind, without assignments.
ReportLayout WorkReportLayout(WorkReportKind kind);
// The layout with its assignments, in the order the report sets them, and the zoom 1.25.
ReportJob WorkReportPrintout(const WorkReportRequest& request, const WorkReportPrint& print);

// True when the window's total box allows printing: not empty and not "0". A time-mode total of
// "00:00" prints.
bool WorkReportPrintable(const QString& total_box);

}  // namespace cabdesk
