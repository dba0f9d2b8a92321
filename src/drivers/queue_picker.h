// The queue picker of service registration: the waiting rows of one queue, a name search, and
// the debt check that refuses a driver who owes the agency DebtThreshold or more.
#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "data/database.h"
#include "drivers/turn_queues.h"

namespace cabdesk {

// The waiting rows of a queue in turn order, narrowed to names starting with `typed` (letter
// forms folded, typed quotes and wildcards taken literally). Statement and binds for a grid.
std::pair<QString, Binds> PickerListQuery(QueueKind kind, const QString& typed = QString());

// DebtThreshold, settings field "15"; 0 when it does not read as a whole number.
long long DebtThreshold(const Database& db);
// True when the driver's open balance is to be collected from him ("دريافت از راننده") and is
// at least `threshold` rials.
bool DriverInDebt(const Database& db, const QString& code, long long threshold);

// What the picker hands to service registration.
struct QueuePick {
  QString code;      // Edit3
  QString nf;        // Edit10, the queue row's name
  QString tel;       // MaskEdit5
  QString car_type;  // Edit13
  QString color;     // Edit14
  QString plate;     // MaskEdit4 (Number_M)
};

// The driver of a chosen queue row with his car details, or std::nullopt when he is in debt.
std::optional<QueuePick> TakeQueueRow(const Database& db, const QString& code, const QString& nf);

}  // namespace cabdesk
