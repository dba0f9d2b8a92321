// Drivers whose insurance has run out: the insurance end date TP_B ('yyyy/mm/dd') is before the
// working date. Fixed-width date texts compare correctly as text.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "data/database.h"

namespace cabdesk {

struct UninsuredDriver {
  QString code;
  QString name;
  QString family;
  QString insurance_end;  // TP_B
};

// Statement and binds for the grid. A driver whose date was left blank is listed.
std::pair<QString, Binds> UninsuredQuery(const QString& work_date);
// The same rows, each value trimmed, as the printout lists them.
std::vector<UninsuredDriver> UninsuredDrivers(const Database& db, const QString& work_date);

}  // namespace cabdesk
