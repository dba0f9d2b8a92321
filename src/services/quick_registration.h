// Quick registration: a service for a known caller in one keystroke, with the next waiting
// driver of the right queue, default charges and the fixed 10/15 commission rule.
#pragma once

#include <QDateTime>
#include <QString>

#include "services/service_links.h"
#include "services/service_registration.h"

namespace cabdesk {
class Database;

// The call the quick registration is opened for, as the call list hands it over.
struct QuickCall {
  QString customer_code;  // the call's `CodeT`
  int call_number = 0;    // HandledCallNumber: `R` of the call
  int line = 0;           // `Line` of the call
  QString caller_name;    // CallerName
  QString caller_family;  // CallerFamily
  QString telephone;      // `TelT`
  QString address;        // `AddT`
  int next_service_number = 1;  // NextServiceNumber when the list opened; the save takes the day's next
  QueueKind queue_kind = QueueKind::kInCity;  // ServiceQueueKind
  QString picked_source;  // PickedSource, PickedTarget, PickedPrice: empty when no destination was chosen
  QString picked_target;
  QString picked_price;
};

// ServiceQueueKind as the call list decides it: in-city without a picked destination; with one,
// out-of-city in the one-part layout, else by the picked price against settings field "3".
QueueKind QuickQueueKind(const Database& db, bool destination_picked, const QString& picked_price, int queue_layout);

// The commission of a quick registration: "10" and a tenth of the price from settings field
// "16" on, "15" and 15 % below it; "15" and "0" without a price.
struct QuickCommission {
  QString percent;
  QString amount;
};
QuickCommission QuickCommissionOf(const Database& db, const QString& picked_price);

enum class QuickCheck { kOk, kNoDriver, kDriverInDebt };
// Refusals before the question: no proposed driver, or a driver in debt to the agency: `Malek`
// "دريافت از راننده" and `Komo` at or above the debt threshold, settings field "15". A driver the
// agency owes money is not refused, however large the amount.
QuickCheck CheckQuickDriver(const Database& db, const QString& driver_code, const QString& driver_name);
QString QuickCheckMessage(QuickCheck check);

struct QuickInput {
  QuickCall call;
  QString work_date;
  QString driver_code;  // the proposed driver
  QString driver_name;  // the driver box
};

// Registers the service, dispatches the driver, records a first caller as a customer and
// deletes the call through `links.delete_call`, all in one transaction. The refusals of
// CheckQuickDriver are checked again; a driver who is no longer waiting is refused.
SaveResult QuickRegisterService(Database& db, const QuickInput& input, const ServiceLinks& links, const QDateTime& now);

// The slip of a quick registration.
ServiceSlip QuickSlip(const QuickInput& input, const QDateTime& now, const QString& agency_name);

}  // namespace cabdesk
