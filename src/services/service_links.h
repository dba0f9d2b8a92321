// What service registration and quick registration need from the other parts of the program:
// the turn queues, the pickers, the call list and the slip printer. The windows and the save
// operations take these as plain functions, so each part is wired in once at start-up and the
// tests put fakes in their place.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "drivers/turn_queues.h"

class QWidget;

namespace cabdesk {
class Database;


// A driver chosen in the queue picker, with the car details of his driver record.
struct QueueDriverPick {
  QString code;
  QString name;  // the queue row's `NF`
  QString telephone;
  QString car_type;
  QString car_color;
  QString car_number;
};

// A waiting row of a queue, in turn order.
struct WaitingDriver {
  QString code;
  QString name;  // `NF`
};

// A customer chosen in the customer list.
struct CustomerPick {
  qint64 code = 0;
  QString name;
  QString family;
  QString telephone;
  QString address;
};

// A destination chosen in the destinations window (`Target` row).
struct DestinationPick {
  QString source;
  QString target;
  QString price;
};

// The call a service from the call list is made for; the call list removes it once the service
// is saved, recording the caller as a new customer when his code is not yet a customer.
struct HandledCall {
  qint64 customer_code = 0;
  int call_number = 0;  // `R` of the call
  int line = 0;         // `Line` of the call
  QString name;         // as saved in the service (the boxes of the window)
  QString family;
  QString telephone;
  QString address;
};

// The values of the printed slip, each trimmed; an empty value prints the line without one.
struct ServiceSlip {
  QString date;
  QString time;
  QString driver;
  QString customer;
  QString address;
  QString destination;
  QString amount;
  QString agency_name;
};

// Settings field "17": 0 print at once on the default printer, 1 preview, 2 nothing.
enum class SlipOutput { kPrint = 0, kPreview = 1, kNone = 2 };

// Windows the four small buttons of the registration window open for looking things up.
enum class SideWindow {
  kCustomerList,  // the customer list, no picking purpose
  kDestinations,  // the destinations window managing destinations, departure box of its editor cleared
  kTurnQueues,    // the two-queue or one-queue window, as QueueLayout says
  kDriverList,    // the driver list with the purpose Manage, through its wait window
};

struct ServiceLinks {
  // MarkQueueRows(code, word): every row of the driver in both day queues gets `word`. Runs in
  // the caller's transaction; throws DbError on failure.
  std::function<void(Database&, const QString& code, const QString& word)> mark_queue_rows;
  // The waiting rows ("ورود") of a queue in turn order; the first is NextWaitingDriver.
  std::function<std::vector<WaitingDriver>(Database&, QueueKind)> waiting_drivers;
  // PickDriverFromQueue(kind): the queue picker, modal over `parent`; refuses a driver in debt
  // itself (with its message) and returns std::nullopt when closed without a choice.
  std::function<std::optional<QueueDriverPick>(QWidget* parent, QueueKind)> pick_driver_from_queue;
  // The customer list with the purpose PickCustomerForService; std::nullopt without a choice.
  std::function<std::optional<CustomerPick>(QWidget* parent)> pick_customer;
  // The destinations window with the purpose PickDestinationForService; returns the chosen row
  // (only one whose `Target` is not empty); std::nullopt without a choice.
  std::function<std::optional<DestinationPick>(QWidget* parent)> pick_destination;
  // Opens one of the look-up windows, modal; nothing comes back.
  std::function<void(QWidget* parent, SideWindow)> open_side_window;
  // RemoveHandledCall: records the caller as a customer when `customer_code` is not yet one, then
  // DeleteCall(call_number, line). Runs in the caller's transaction; throws DbError on failure.
  std::function<void(Database&, const HandledCall&)> remove_handled_call;
  // DeleteCall(number, line) of the working date, in the caller's transaction.
  std::function<void(Database&, int call_number, int line)> delete_call;
  // ShowTodayCalls: the call list reloads (after the transaction has been committed).
  std::function<void()> show_today_calls;
  // Prints or previews the slip; never called with SlipOutput::kNone. The values are printed as
  // they are (a quote is an ordinary character).
  std::function<void(QWidget* parent, const ServiceSlip&, SlipOutput)> print_slip;
};

}  // namespace cabdesk
