// The caller-ID device as the poll sees it: three operations, asked once per poll.
//
// Every source (a serial caller-ID modem, an NCID server, the local ring command) runs on the
// user-interface thread, collects what its device reported into a queue, and hands it out one
// event per poll through these operations. No operation blocks.
#pragma once

#include <QString>
#include <deque>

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

class CallerIdDevice {
 public:
  virtual ~CallerIdDevice() = default;
  // The source's state; a device without a connection of its own is always up.
  virtual CallerIdState State() const { return CallerIdState::kConnected; }
  // 0 nothing new, 2 a call can be fetched, 10 a device was disconnected; any other value is
  // ignored by the poll.
  virtual int GetNewAnswer() = 0;
  // The call announced by GetNewAnswer: device number, line number and the calling number.
  virtual void GetCallerID(int* device, int* line, QString* number) = 0;
  // The device announced as disconnected by GetNewAnswer.
  virtual void GetDeviceDisConnect(int* device) = 0;
};

// A device that hands out queued events in the order they happened. Sources push into it.
class QueuedCallerIdDevice : public CallerIdDevice {
 public:
  int GetNewAnswer() override;
  void GetCallerID(int* device, int* line, QString* number) override;
  void GetDeviceDisConnect(int* device) override;

  void PushCall(int device, int line, const QString& number);
  void PushDisconnect(int device);
  bool HasPending() const { return !events_.empty(); }

 private:
  struct Event {
    int answer;
    int device;
    int line;
    QString number;
  };
  std::deque<Event> events_;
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
