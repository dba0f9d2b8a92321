// Taking calls from a caller-ID source into the day's log: every pending call at each poll, all
// in one transaction, each stamped with the time it reached the source. A call is answered
// "stored" only after its commit; a source that can refuse a call is told why it could not be
// stored, and a call from one that cannot (a modem, a network server) is held in memory, in
// arrival order, and written with the next poll that can write, exactly once.
#pragma once

#include <QDateTime>
#include <QString>
#include <deque>
#include <exception>
#include <vector>

#include "calendar/jalali.h"
#include "calls/call_list.h"
#include "calls/call_log.h"
#include "calls/caller_id_device.h"

namespace cabdesk {
class Database;
struct ProgramState;

// Why a call could not be stored, in the operator's words (the cause, and the file when known).
QString CallStoreFailureText(const std::exception& error);

// A call on its way to the log.
struct PendingCall {
  int line = 0;
  QString number;     // as delivered (trimmed)
  QDateTime arrived;  // when it reached the source
  CallAnswer answer;  // empty for a source that cannot refuse it
};

// Writes the calls, in the order given, in one transaction: each is looked up, numbered after the
// day's highest number so far and stamped with its arrival time. Throws DbError when they cannot
// be written; none of them is then in Log or Arshive.
std::vector<LoggedCall> LogIncomingCalls(Database& db, const ProgramState& state, const std::vector<PendingCall>& calls);

// A call held in memory because it could not be written: what the call list shows for it.
CallRow UnsavedCallRow(const PendingCall& call, const QString& work_date);

class CallReceiver {
 public:
  CallReceiver(Database& db, const ProgramState& state, Clock clock);

  struct Outcome {
    std::vector<LoggedCall> stored;  // committed this poll (held ones first), in arrival order
    std::vector<int> disconnected;   // devices reported disconnected this poll
    bool held_changed = false;       // calls were held, or held calls written
    int new_calls = 0;               // calls taken from the source this poll
    bool newest_known = false;       // the newest call taken is a known customer's
  };

  // Takes every event the device has pending, writes the held calls and the new ones in one
  // transaction, then answers the calls that can be answered: "stored", or the failure's text.
  // Calls that cannot be refused are held when the write fails.
  Outcome Poll(CallerIdDevice& device);

  const std::deque<PendingCall>& Held() const { return held_; }
  // The cause of the last failed write (with the file's path) while calls are held; empty
  // otherwise. A refused call is answered with the same text.
  const QString& FailureText() const { return failure_; }

 private:
  Database& db_;
  const ProgramState& state_;
  Clock clock_;
  std::deque<PendingCall> held_;
  QString failure_;
};

}  // namespace cabdesk
