// Registering a service (a trip) and correcting a registered one.
//
// Saving a new service dispatches its driver: his queue rows are marked "خروج", his driver
// record "سرويس" with the service's row number, and the service row is written, all in one
// transaction. A correction rewrites the service row and, when the departure time or the driver
// changed, releases the driver it had and dispatches the one it has now.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "services/daily_services.h"
#include "services/service_links.h"

namespace cabdesk {
class Database;

enum class RegistrationMode { kNewService = 10, kEditService = 30, kServiceFromCall = 40 };

// The boxes of the registration window, as typed or filled.
struct ServiceInput {
  QString work_date;        // WorkDate, yyyy/mm/dd
  int service_number = 0;   // NextServiceNumber: `R`, the service's number within the day
  QString departure_time;   // hh:mm
  QString half_day;         // "صبح" or "عصر"
  int customer_source = 1;  // `SM`: 1 chosen from the list, 2 typed by hand
  qint64 customer_code = 0; // CurrentCustomerCode
  QString name;
  QString family;
  QString telephone;
  QString address;
  QString temporary_address;
  QString destination;
  QString destination_price;
  int delay_type = 0;  // `et`
  QString waiting_hours;
  QString waiting_price;
  QString flower_charge;
  int return_trip = 0;  // `B`
  QString return_amount;
  QString commission_percent;
  QString commission_amount;
  QString settlement;  // "نشده" or "شده"
  QString total;
  QString driver_code;
  QString driver_name;
  QString temporary_driver;
  QString driver_telephone;
  QString car_type;
  QString car_color;
  QString car_number;
};

enum class SaveStatus {
  kSaved,
  kIncomplete,         // a box is missing or an amount is not a number: "لطفا اطلاعات را بطور كامل پر نماييد"
  kDriverNotWaiting,   // the driver is on a service or has no waiting turn any more
  kNotAdministrator,   // corrections are for administrators
  kSettledWithDriver,  // the service has been settled with its driver and cannot be corrected
  kNoDriver,           // quick registration: no driver proposed
  kDriverInDebt,       // quick registration: the driver owes the agency the debt threshold or more
  kFailed,             // a database error: everything was rolled back ("ثبت اطلاعات انجام نشد")
};

// One box of the input, named by its member (for a refusal that says which box).
using ServiceBox = QString ServiceInput::*;

struct SaveResult {
  SaveStatus status = SaveStatus::kFailed;
  qint64 row_number = 0;  // `RR` of the saved service
  int service_number = 0; // `R` a new service got: the day's next number when it was saved
  QString message;        // what the window shows
  QString error;          // the database error of a failure, for the log
  QString cause;          // kFailed: why, in the operator's words (FailureCause), or empty
  ServiceBox incomplete_box = nullptr;  // kIncomplete: the first box that is missing or wrong
};

// The checks of a save, in their order; false on the first box that is missing. Amount boxes
// must hold whole numbers; the commission percent a whole number from 0 to 100 and the amount
// what the driver balance can read (IsStorableCommissionPercent/Amount).
bool ServiceInputComplete(const ServiceInput& input);
// The first box, in the order of those checks, that is missing or wrong; nullptr when complete.
ServiceBox IncompleteServiceBox(const ServiceInput& input);

// The slip values of a saved service.
ServiceSlip SlipOfService(const ServiceInput& input, const QString& agency_name);

// Settings field "17"; an unreadable value prints nothing.
SlipOutput ReadSlipOutput(const Database& db);

// The queue the driver of a service comes from: out-of-city in the one-part layout; otherwise
// in-city while the destination price is below settings field "3", out-of-city from it on. A
// price that is not a number counts as 0.
QueueKind DriverQueueKind(const Database& db, const QString& destination_price, int queue_layout);

// NextServiceNumber lives with the daily list (services/daily_services.h).

// True when the driver may be sent out now: he has a waiting turn ("ورود") in a day queue and
// his driver record is not on a service.
bool DriverCanBeDispatched(const Database& db, const QString& driver_code);

// Saves a new service (NewService, or ServiceFromCall when `call` is given) and dispatches its
// driver, in one transaction; the service's `R` is the day's next number at that moment
// (`input.service_number` is not used); the call is removed through `links.remove_handled_call` inside it.
SaveResult RegisterService(Database& db, const ServiceInput& input, const ServiceLinks& links,
                           const QDateTime& now, const std::optional<HandledCall>& call = std::nullopt);

// A correction of the service with `RR` = `row_number`.
struct CorrectionInput {
  ServiceInput service;
  qint64 row_number = 0;      // ServiceRowNumber
  QString remembered_time;    // departure time as stored when the window opened
  QString remembered_driver;  // `Code_R` as stored when the window opened
  bool is_administrator = false;
};

SaveResult CorrectService(Database& db, const CorrectionInput& input, const ServiceLinks& links, const QDateTime& now);

// A stored service as the correction window shows it.
struct StoredService {
  ServiceInput input;
  QString return_time;  // `TimeI`
  QString return_date;  // `TarekhI`
  bool open_with_driver = true;  // `Tas` 0: not yet settled with the driver
};
std::optional<StoredService> LoadService(const Database& db, qint64 row_number);

}  // namespace cabdesk
