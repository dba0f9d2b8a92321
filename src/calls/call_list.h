// Today's calls (table Log) and turning a call into a service: the operations behind the call
// list window, and the values it hands to the service registration windows.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/database.h"

class QWidget;

namespace cabdesk {
struct ProgramState;

// One row of Log.
struct CallRow {
  int r = 0;
  int line = 0;
  QString code, date, time, tel, name, family, address;
  bool taken_elsewhere = false;  // another desk has it open for registration (CallsTakenElsewhere)
  bool unsaved = false;          // held in memory: not yet written (r is then 0)
};

// The call list's statement, bound with :P1 = WorkDate: the calls of the day, newest first. Its
// first six columns are the shown ones (Line, DateT, TimeT, TelT, NameT, FamilyT).
QString TodayCallsSql();
std::optional<CallRow> ReadCall(const Database& db, const QString& work_date, int r, int line);

// DeleteCall: one call of the working date (number and line), inside the caller's transaction.
void DeleteCall(Database& db, const QString& work_date, int r, int line);
// The Del and Ctrl+Del actions, each in one transaction; the archive is never touched. A call
// another desk has open for registration (calls/call_claims.h) is never deleted: Del answers
// kTakenElsewhere, Ctrl+Del keeps it and counts it in `kept`. Decided inside the write
// transaction, so a desk cannot take the call between the check and the deletion.
enum class DeleteCallResult { kDeleted, kTakenElsewhere, kFailed };
DeleteCallResult DeleteOneCall(Database& db, const QString& work_date, int r, int line);
// False (and nothing deleted) on a database error.
bool DeleteAllCalls(Database& db, const QString& work_date, int* kept = nullptr);

// Carrying the list over a change of day. The calls of `work_date` still listed (neither turned
// into a service nor deleted) numbered from `first_number` on, oldest first and as the list shows
// them; a call another desk has open for registration is left to that desk.
std::vector<CallRow> OpenCalls(const Database& db, const QString& work_date, int first_number = 1);
// Lists `calls` under `work_date` (the new day's, in the same database or in a new year's) with
// their numbers, times and lines, and the telephone number as the list showed it. A call already
// listed there (same number, line and time) is left as it is; one whose number the day has given
// to another call takes the day's next number. Inside the caller's transaction.
void CarryCalls(Database& db, const std::vector<CallRow>& calls, const QString& work_date);
// The calls of `from_date` numbered from `first_number` on move to the list of `to_date`, in one
// transaction; false (and nothing moved) on a database error.
bool MoveCallsToDay(Database& db, const QString& from_date, int first_number, const QString& to_date);

// The call list's two registration actions need a signed-in user whose permission position 1
// (daily services) is "1"; before anyone signs in, or with that position unset, they stay off.
bool MayRegisterFromCalls(const ProgramState& state);

// The code a new customer would get: the Code of the last customer in the order of R, plus 1
// (1 when there is no customer), moved on past any code or row number another customer has.
QString NextCustomerCodeText(const Database& db);

inline constexpr int kServiceFromCall = 40;

// A destination chosen in the destinations window for a quick registration.
struct PickedDestination {
  QString source, target, price;
};

// The values the call list hands to the service registration windows.
struct CallHandOver {
  int registration_mode = 0;  // RegistrationMode: kServiceFromCall for a registration with details
  int next_service_number = 1;
  QString current_customer_code_text;
  int current_customer_code = 0;
  int handled_call_number = 0;
  int handled_call_line = 0;
  QString caller_name, caller_family;  // quick registration
  int service_queue_kind = 1;          // 1 in-city, 2 out-of-city (quick registration)
  PickedDestination picked;            // quick registration, when a destination was chosen
  // What the registration window's boxes show.
  QString name_box, family_box, tel_box, address_box, line_box, code_box;
};

// Registration with details: the next service number, the caller's code or a code reserved
// for a new customer, and the call's fields for the boxes.
CallHandOver PrepareDetailedRegistration(const Database& db, const ProgramState& state, const CallRow& call);

// Quick registration, refused (std::nullopt) for an unknown caller. `picked` is the destination
// chosen when the operator asked for one (std::nullopt: he did not ask). The queue kind is
// out-of-city in the one-part queue layout, else by the picked price against settings field
// "3"; a picked price or threshold that is not a number refuses the registration.
bool IsUnknownCaller(const CallRow& call);
std::optional<CallHandOver> PrepareQuickRegistration(const Database& db, const ProgramState& state, const CallRow& call,
                                                     const std::optional<PickedDestination>& picked);

// RemoveHandledCall, run by the registration window inside its save transaction: records the
// caller as a new customer when the hand-over's code is not yet a customer, then deletes the
// handled call from today's list.
struct NewCustomerBoxes {
  QString name, family, tel, address;
};
void RemoveHandledCall(Database& db, const ProgramState& state, const CallHandOver& hand_over,
                       const NewCustomerBoxes& boxes);

// The registration windows of the services, as the call list opens them.
class ServiceWindows {
 public:
  virtual ~ServiceWindows() = default;
  // The service registration window (TForm15) is on screen already.
  virtual bool RegistrationOnScreen() const = 0;
  // Opens the destinations window to pick a destination for a quick registration; std::nullopt
  // when nothing was picked.
  virtual std::optional<PickedDestination> PickDestinationForCall(QWidget* parent) = 0;
  // Opens the registration window (TForm15) filled from the hand-over, modally.
  virtual void OpenRegistrationFromCall(QWidget* parent, const CallHandOver& hand_over) = 0;
  // Opens the quick registration window (TForm54) filled from the hand-over, modally.
  virtual void OpenQuickRegistration(QWidget* parent, const CallHandOver& hand_over) = 0;
};

}  // namespace cabdesk
