// The caller-ID device as the poll sees it: three operations, asked once per poll.
//
// Every source (a serial caller-ID modem, an NCID server, the local ring command) runs on the
// user-interface thread, collects what its device reported into a queue, and hands it out
// through these operations. No operation blocks. Every event carries the moment it reached the
// source; a call from a source that can be refused (the local ring socket) also carries the
// answer the source gives once the intake has stored the call, or could not.
#pragma once

#include <QDateTime>
#include <QString>
#include <deque>
#include <functional>

namespace cabdesk {

// Results of GetNewAnswer.
enum CallerIdAnswer : int {
  kAnswerNothing = 0,
  kAnswerCall = 2,
  kAnswerDisconnected = 10,
};

// Whether the source can deliver calls now: shown on the main window.
enum class CallerIdState {
  kNone,       // no caller-ID source is configured
  kWaiting,    // the source is not (or no longer) reachable and is looked for again
  kConnected,  // the source is up: calls arrive
};

// What kind of source it is, for the words of the main window when it is lost.
enum class CallerIdKind { kNone, kSerial, kNetwork, kLocal };

// Told once what became of a call: an empty text when its rows are committed, else why it was
// not stored. The receiver may be gone by then; the answer is then dropped.
using CallAnswer = std::function<void(const QString& error)>;

// Caller-ID line numbers a call may carry.
inline constexpr int kFirstCallerIdLine = 1;
inline constexpr int kLastCallerIdLine = 99;
// The longest calling number taken, in digits ('+' not counted).
inline constexpr int kMaxCallerNumberDigits = 32;

// One call as the source received it.
struct IncomingCall {
  int device = 0;
  int line = 0;
  QString number;
  QDateTime arrived;  // when the source received it; invalid when the source cannot say
  CallAnswer answer;  // empty: the source cannot refuse a call (a modem, a network server)
};

class CallerIdDevice {
 public:
  virtual ~CallerIdDevice() = default;
  // The source's state; a device without a connection of its own is always up.
  virtual CallerIdState State() const { return CallerIdState::kConnected; }
  virtual CallerIdKind Kind() const { return CallerIdKind::kNone; }
  // Where the source is: the serial port, "<host>:<port>" of a network server, the socket name.
  virtual QString Where() const { return {}; }
  // 0 nothing new, 2 a call can be fetched, 10 a device was disconnected; any other value is
  // ignored by the poll.
  virtual int GetNewAnswer() = 0;
  // The call announced by GetNewAnswer: device number, line number and the calling number.
  virtual void GetCallerID(int* device, int* line, QString* number) = 0;
  // The call announced by GetNewAnswer with its arrival time and answer. The default reads
  // GetCallerID (no arrival time, no answer).
  virtual void TakeCall(IncomingCall* call);
  // The device announced as disconnected by GetNewAnswer.
  virtual void GetDeviceDisConnect(int* device) = 0;
  // The clock that stamps each event as it reaches the source (the program's clock).
  virtual void SetArrivalClock(std::function<QDateTime()> clock) {}
};

// A device that hands out queued events in the order they happened. Sources push into it; each
// event is stamped with the clock's reading when it is pushed.
class QueuedCallerIdDevice : public CallerIdDevice {
 public:
  QueuedCallerIdDevice();
  int GetNewAnswer() override;
  void GetCallerID(int* device, int* line, QString* number) override;
  void TakeCall(IncomingCall* call) override;
  void GetDeviceDisConnect(int* device) override;

  void PushCall(int device, int line, const QString& number, CallAnswer answer = {});
  void PushDisconnect(int device);
  bool HasPending() const { return !events_.empty(); }
  size_t PendingCount() const { return events_.size(); }
  void SetArrivalClock(std::function<QDateTime()> clock) override { clock_ = std::move(clock); }

 private:
  struct Event {
    int answer;
    int device;
    int line;
    QString number;
    QDateTime arrived;
    CallAnswer reply;
  };
  std::deque<Event> events_;
  std::function<QDateTime()> clock_;
};

// No device at all ("none"): never reports anything.
class NoCallerIdDevice : public CallerIdDevice {
 public:
  CallerIdState State() const override { return CallerIdState::kNone; }
  int GetNewAnswer() override { return kAnswerNothing; }
  void GetCallerID(int* device, int* line, QString* number) override {}
  void GetDeviceDisConnect(int* device) override {}
};

}  // namespace cabdesk
