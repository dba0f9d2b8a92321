// Several desks on one server: a call one desk has opened for registration is taken, and the
// other desks see it so and cannot open it too. The mark is a session lock of the desk's
// connection on the server, so it goes with the connection when the program ends or crashes.
// On the SQLite file, which one desk holds alone, every call can be opened and none is taken.
#pragma once

#include <QString>
#include <memory>
#include <set>
#include <utility>

#include "data/database.h"

namespace cabdesk {

enum class ClaimResult {
  kClaimed,         // this desk holds the call until ReleaseCall
  kTakenElsewhere,  // another desk has it open for registration
  kGone,            // no longer in today's list (registered or deleted at another desk)
};

// Takes the call (R, Line) of `work_date` for this desk, in one transaction that checks it is
// still listed; the other desks hear of it as of any commit.
ClaimResult ClaimCall(Database& db, const QString& work_date, int r, int line);
// Gives a claimed call back (the registration was saved or cancelled). Errors are ignored.
void ReleaseCall(Database& db, const QString& work_date, int r, int line);
// The calls (R, Line) of `work_date` other desks hold; empty on the SQLite file.
std::set<std::pair<int, int>> CallsTakenElsewhere(const Database& db, const QString& work_date);

// A claimed call, given back when it goes. The mark is a lock of the connection: when the
// database is opened again while the call is held (the day's change at midnight, a restore), the
// call is taken again on the new connection, so the other desks still cannot open it.
class HeldCall {
 public:
  HeldCall(Database& db, const QString& work_date, int r, int line);
  ~HeldCall();
  HeldCall(const HeldCall&) = delete;
  HeldCall& operator=(const HeldCall&) = delete;
  // How the claim ended; after a reopening, how taking it again ended.
  ClaimResult Result() const { return result_; }

 private:
  Database& db_;
  QString date_;
  int r_, line_;
  ClaimResult result_;
  std::shared_ptr<void> follow_;  // Database::WhenOpened
};

}  // namespace cabdesk
