/*
 * Reads the slip output setting, hands the slip to print_slip unless printing is off or no link is
 * set, and returns that setting.
 */
#include "services/service_printout.h"

#include "services/service_registration.h"

namespace cabdesk {

SlipOutput ServicePrintout(const Database& db, const ServiceLinks& links, QWidget* parent, const ServiceSlip& slip) {
  const SlipOutput output = ReadSlipOutput(db);
  if (output != SlipOutput::kNone && links.print_slip) links.print_slip(parent, slip, output);
  return output;
}

}  // namespace cabdesk
