// The slip of a saved service: printed at once, previewed or not made at all, as settings field
// "17" says.
#pragma once

#include "services/service_links.h"

class QWidget;

namespace cabdesk {
class Database;

// Reads settings field "17" and hands the slip to `links.print_slip` for printing or preview;
// returns what was asked for (kNone: nothing was called).
SlipOutput ServicePrintout(const Database& db, const ServiceLinks& links, QWidget* parent, const ServiceSlip& slip);

}  // namespace cabdesk
