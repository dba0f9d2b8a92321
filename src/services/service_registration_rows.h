// The writes that registration, quick registration and correction share: the row number of a
// new service, dispatching and releasing a driver, and writing the service row. Each runs in the
// caller's transaction and throws DbError on failure.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "services/service_links.h"

namespace cabdesk {
class Database;
struct ServiceInput;

// Columns of a service row and their values, in the order they are written.
using ServiceRow = std::vector<std::pair<QString, QVariant>>;

// `RR` of a new service: the highest `RR` in the table + 1 (1 for an empty table), so a deleted
// service never makes two services share a number.
qint64 NextRowNumber(const Database& db);

// Marks the driver's queue rows "خروج" and his driver record "سرويس" with `Temp` = `row_number`,
// `T1` = `departure`, `T2` = `customer`.
void DispatchDriver(Database& db, const ServiceLinks& links, const QString& driver_code, qint64 row_number,
                    const QString& departure, const QString& customer);

// Puts the driver of the service `row_number` back to waiting ("ورود" rows, "آماده"), but only
// while he is out on that service: a driver who has since come back or gone out on another
// service keeps his state.
void ReleaseDriverOfService(Database& db, const ServiceLinks& links, const QString& driver_code, qint64 row_number);

// The Tarekh, TK, Sal, Mah, Roz columns of a working date yyyy/mm/dd.
ServiceRow WorkDateColumns(const QString& work_date);

// The columns a new service writes (all but `RR`).
ServiceRow NewServiceRow(const ServiceInput& input, const QDateTime& now);
// The columns a correction writes.
ServiceRow CorrectedServiceRow(const ServiceInput& input, const QDateTime& now);

void InsertServiceRow(Database& db, qint64 row_number, const ServiceRow& row);
// Writes `row` into the service `row_number`; with `reopen` the service is open again (`Tas` 0,
// `TimeI` and `TarekhI` "0"). Throws DbError when there is no such service.
void UpdateServiceRow(Database& db, qint64 row_number, const ServiceRow& row, bool reopen);

}  // namespace cabdesk
