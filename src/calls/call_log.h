// Logging an incoming call: the caller looked up among the customers' five telephone numbers,
// a double beep that tells a known caller from an unknown one, and one row in today's call log
// (Log) and one in the archive (Arshive), written together or not at all.
#pragma once

#include <QString>
#include <optional>

#include "calendar/jalali.h"

namespace cabdesk {
class Database;
struct ProgramState;

// Two-pitch greeting: a known caller beeps lower than an unknown one.
class Ringer {
 public:
  virtual ~Ringer() = default;
  // Queues a tone; never blocks the caller for the tone's length.
  virtual void Beep(int frequency_hz, int duration_ms) = 0;
};

class SilentRinger : public Ringer {
 public:
  void Beep(int, int) override {}
};

inline constexpr int kKnownCallerHz = 600;
inline constexpr int kUnknownCallerHz = 700;
inline constexpr int kBeepMs = 100;

// The number as a device delivered it, without blanks and control characters (zero bytes
// included) at either end.
QString TrimCallerNumber(const QString& buffer);
// The number without the '+' an international number starts with ("+98912..." -> "98912...").
QString CallerDigits(const QString& number);
// The last 8 digits (the whole number when shorter).
QString ShortNumber8(const QString& number);
// The last 10 digits (the whole number when shorter), with "0" in front when
// `zero_marker` is set and the short number has exactly 10 characters.
QString ShortNumber10(const QString& number, bool zero_marker);
// True when the marker file "zero" exists in the program's data folder.
bool ZeroMarkerExists(const ProgramState& state);

struct CallerLookup {
  bool known = false;
  QString code, name, family, address;
  QString logged_number;  // short number 8 or short number 10: what Log shows
};
// The first customer whose Tel .. Tel5 equals short number 8, else short number 10, else whose
// number has the same national digits (see data/caller_number.h).
CallerLookup LookUpCaller(const Database& db, const QString& number, bool zero_marker);

// 1 + the highest call number of the working date in Log and Arshive; 1 when the day has none.
int NextCallNumber(const Database& db, const QString& work_date);
// Its statement (:P1 and :P2 both the date): the highest number of the day in either table.
QString NextCallNumberSql();

struct LoggedCall {
  int r = 0;
  int line = 0;
  CallerLookup caller;
  QString received_number;  // what Arshive shows
  QString date, time;       // DateT and TimeT as written
  // Another source (this desk's or another desk's) logged the same phone call a moment before:
  // `r` is that call's, and no row was written for this report of it.
  bool merged = false;
};

// One phone call heard by several sources (every desk of a network caller-ID server, a modem at
// one desk and the network at another) is one call: a report of the same line whose number ends
// in the same eight digits, stamped within this many seconds of a call another connection (another
// desk, another program on the file) already logged that day, is that call. A source's own
// repeats are its own calls and logged as they come.
inline constexpr int kSameCallSeconds = 5;

// The number of the day's call that `call` repeats (see kSameCallSeconds), if any. Run inside
// the write transaction that would log it, so two desks can never both write it: the file's
// writers and the server's write transactions take one lock, one at a time.
std::optional<int> SameCallLogged(const Database& db, const LoggedCall& call);

// Writes the call's rows with number `next_r`, or, when the same phone call is already logged,
// marks it merged with that call's number and writes nothing. True when rows were written.
// Inside the caller's transaction.
bool LogOrMergeCall(Database& db, LoggedCall& call, int next_r);

// Looks the caller up, beeps twice (600 Hz known, 700 Hz unknown) and writes the Log and
// Arshive rows in one transaction. Throws DbError when the rows cannot be written; nothing of
// the call stays in either table then.
// The call's Log row (its logged number) and Arshive row (its number as received), inside the
// caller's transaction.
void WriteCallRows(Database& db, const LoggedCall& call);

LoggedCall LogIncomingCall(Database& db, const ProgramState& state, const Clock& clock, Ringer& ringer, int line,
                           const QString& number);

}  // namespace cabdesk
