// What the end of service, the daily service list and the drivers' commissions window need from
// other parts of the program: the turn queues, the destination picker, the registration window
// and the commissions-due window. Each is one function; the program fills them at start-up and
// tests give fakes. An empty member is never called: the operation or window skips that step.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "accounts/grid_query.h"
#include "data/database.h"

class QWidget;

namespace cabdesk {

// A grid's statement with its binds; the window runs it into its read-only model.
using EndGridQuery = GridQuery;

// The day queue a driver goes back to after his service.
enum class RequeueKind { kInCity = 1, kOutOfCity = 2 };

// A destination chosen in the destination list for an ended service.
struct EndPickedDestination {
  QString target;  // `Target` of the tariff row
  QString price;   // its `Price`, as text
};

// Why the registration window is opened from the daily list.
enum class EndRegistrationMode { kNewService = 10, kEditService = 30 };

struct EndRegistrationRequest {
  EndRegistrationMode mode = EndRegistrationMode::kNewService;
  int next_service_number = 1;      // NextServiceNumber: `R` of the new or edited service
  qint64 service_row_number = 0;    // ServiceRowNumber: `RR` of the edited service
  bool edited_service_open = true;  // EditedServiceOpen: `Tas` of the edited service is 0
  int daily_list_position = 0;      // DailyListPosition: the grid row to come back to
};

struct EndLinks {
  // RequeueAfterService: puts the driver back at the end of the queue of `kind` (and consumes
  // an extra out-of-city turn) inside the caller's transaction; throws on a database error.
  std::function<void(Database&, const QString& driver_code, RequeueKind kind)> requeue_after_service;
  // MarkQueueRows: sets `Vazeat` of all the driver's rows in both day queues to `word`
  // ("ورود" here), inside the caller's transaction; throws on a database error.
  std::function<void(Database&, const QString& driver_code, const QString& word)> mark_queue_rows;
  // The destination list with the purpose PickDestinationForEndOfService, modal; the chosen row,
  // or nothing when the operator closed the list without choosing.
  std::function<std::optional<EndPickedDestination>(QWidget* parent)> pick_destination;
  // The service registration window in the given mode, modal; returns when it has closed.
  std::function<void(QWidget* parent, const EndRegistrationRequest&)> open_registration;
  // The drivers' commissions window with the purpose ShowCommissionsDue (through the wait
  // window), modal.
  std::function<void(QWidget* parent)> open_commissions_due;
};

}  // namespace cabdesk
