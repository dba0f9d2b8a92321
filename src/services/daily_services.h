// The services of the working day: the list and its searches, the number of a new service and the
// deletion of an open service that releases its driver.
#pragma once

#include <QString>

#include "services/end_links.h"

namespace cabdesk {

// The working date 'yyyy/mm/dd' as the integer yyyymmdd stored in `TK`; 0 when it is not a date.
int WorkDateKey(const QString& work_date);

// Columns of every list, in order: R, Tarekh, TarekhI, Timeo, TimeI, Price, NF_M, Family,
// Pardakht, Target, NF_R (shown), then RR, Tas, Code_R (kept for the commands).
inline constexpr int kDailyShownColumns = 11;
inline constexpr int kDailyColumnName = 6;
inline constexpr int kDailyColumnFamily = 7;
inline constexpr int kDailyColumnRR = 11;
inline constexpr int kDailyColumnTas = 12;
inline constexpr int kDailyColumnCodeR = 13;

// The day's services by number.
EndGridQuery DailyServicesQuery(const QString& work_date);
// The day's services whose customer name (and family) start with the typed texts.
EndGridQuery DailyServicesByCustomerQuery(const QString& work_date, const QString& name, const QString& family);
// The day's services whose driver name starts with the typed text.
EndGridQuery DailyServicesByDriverQuery(const QString& work_date, const QString& driver);

// NextServiceNumber for a new service of the day: the highest `R` of the day + 1, 1 when the day
// has none.
int NextServiceNumber(const Database& db, const QString& work_date);

enum class DeleteStatus {
  kDeleted,
  kNotFound,  // no service with that RR
  kEnded,     // the service has ended: "اين اطلاعات  قابل حذف نميباشد"
  kSettled,   // settled with the driver: refused without a message
  kFailed,    // a database error: rolled back
};

// Whether the service may be deleted (asked before the question).
DeleteStatus CheckServiceDeletable(const Database& db, qint64 rr);

// Deletes the open, unsettled service `rr` in one transaction and releases its driver: his queue
// rows back to "ورود" (links.mark_queue_rows, their places kept), `Temp` 0 and "آماده", and his
// balance recomputed. The checks above are made again inside the transaction.
DeleteStatus DeleteService(Database& db, qint64 rr, const EndLinks& links);

}  // namespace cabdesk
