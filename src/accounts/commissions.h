// The drivers' commissions: the debt threshold and the two lists of the commissions window
// (drivers due to pay, all drivers).
#pragma once

#include "accounts/grid_query.h"

namespace cabdesk {

// DebtThreshold, settings field "15" as a whole number of rials; 0 when it is not set, so that
// then every driver who owes the agency anything is due.
long long ReadDebtThreshold(const Database& db);

// Columns of both lists, in order: Code, Name, Family, Komo, Malek.
// Drivers whose balance says "دريافت از راننده" with `Komo` at or above the threshold.
GridQuery DueCommissionsQuery(long long debt_threshold);
// Every driver, in the order of `R`.
GridQuery AllDriversCommissionsQuery();

// True when the driver owes the agency at least the threshold.
bool DriverCommissionDue(const Database& db, const QString& driver_code, long long debt_threshold);

}  // namespace cabdesk
