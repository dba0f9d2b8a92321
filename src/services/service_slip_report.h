// The slip printed for a dispatched service: a small page with the agency name, the date, time
// and driver in three titled cells, then the customer, the address, the destination and the
// amount, one line each.
#pragma once

#include "reports/report_layout.h"
#include "services/service_links.h"

namespace cabdesk {

// The slip's layout (98 x 70 mm) with its memos filled from `slip`; the preview zoom is 1.5.
// A value prints as given; an empty value prints the line's caption alone.
ReportJob ServiceSlipReport(const ServiceSlip& slip);

}  // namespace cabdesk
