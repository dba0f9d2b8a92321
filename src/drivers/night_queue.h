// The night turn list (NobatSh): an ordered list of absent drivers for the night, apart from
// the day queues. Being on it changes neither the driver's status nor his day turns. New and
// moved rows take the last R + 1; positions are never compacted.
#pragma once

#include <QString>
#include <vector>

#include "data/database.h"

namespace cabdesk {

struct NightRow {
  long long r = 0;
  QString nobat;
  QString code;
  QString nf;
};

enum class NightAddResult {
  kAdded,
  kAlreadyListed,  // "اطلاعات اين راننده به ليست نوبت قبلا اضافه شده"
  kNotAbsent,      // only absent drivers ("غايب") go on the night list
};

// "Select * From NobatSh ORDER BY r" for the grid.
QString NightListSql();
std::vector<NightRow> NightQueueRows(const Database& db);
// R of the last row; 0 when the list is empty or the value is not a number.
long long NightLastR(const Database& db);

// Puts an absent driver at the end of the night list with `nf` (name and family).
NightAddResult AddToNightQueue(Database& db, const QString& code, const QString& nf);
// The driver's row goes to the last R + 1.
void MoveToNightQueueEnd(Database& db, const QString& code);
void RemoveFromNightQueue(Database& db, const QString& code);

}  // namespace cabdesk
