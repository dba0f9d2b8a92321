// A grid's statement with its bound values: what a read-only list window runs into its model
// and what its printout runs again.
#pragma once

#include <QString>

#include "data/database.h"

namespace cabdesk {

struct GridQuery {
  QString sql;
  Binds binds;
};

}  // namespace cabdesk
