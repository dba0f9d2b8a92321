// A large agency's year, made once through the program's own schema and kept in a cache folder:
// customers with Persian names and up to five numbers, drivers in every state with their turn,
// night and leave rows, a year of services on every day (ended, paid or not, settled in monthly
// settlements), the settlement history, leaves, a year of archived calls and the last day's call
// list, destinations, the settings row, the monthly prizes and one administrator. Deterministic
// (fixed seed); the file is reused while the generator's version and the sizes are the same.
#pragma once

#include <QString>
#include <QStringList>

namespace cabdesk {
class Database;
}

namespace cabdesk::bench {

struct YearSize {
  int customers = 100000;
  int drivers = 500;
  int services = 300000;
  int archived_calls = 1000000;
  int destinations = 400;
};

YearSize FullYear();
YearSize QuickYear();  // the same shapes, small enough for a run of a few seconds

// The year the file holds, its last day (the working date the data reaches: the call list, the
// daily list and the drivers' states are that day's) and the administrator who signs in.
inline constexpr int kYear = 1405;
QString LastDayOfYear();
inline constexpr const char* kAdminName = "admin";
inline constexpr const char* kAdminPassword = "bench-year";

// The cached file for `size` under `cache_folder` (made when missing, under a temporary name and
// renamed when complete). Empty, with `error` set, when it cannot be made. `made` tells whether
// it was made now, and `seconds` how long that took.
QString CachedYearFile(const QString& cache_folder, const YearSize& size, QString* error, bool* made = nullptr,
                       double* seconds = nullptr);

// What is wrong with the year in `db`, one line a problem, empty when the drivers' states, turn
// rows, open services and open leaves agree and every unique number is unique.
QStringList YearProblems(const cabdesk::Database& db);

}  // namespace cabdesk::bench
