// Call intake on the window side: the caller-ID poll the main window runs every 100 ms from
// start-up on, the ring tones, and the registration of the call windows.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "calls/call_archive_window.h"
#include "calls/call_list.h"
#include "calls/call_log.h"
#include "calls/caller_id_device.h"
#include "ui/app_context.h"

class QWidget;

namespace cabdesk {

class CallIntake {
 public:
  // The device is the source chosen in QSettings (CallerId/Source); the ringer plays tones on
  // the default audio output, or nothing when there is none.
  explicit CallIntake(AppContext& ctx);
  ~CallIntake();

  void SetDevice(std::unique_ptr<CallerIdDevice> device) { device_ = std::move(device); }
  CallerIdDevice* Device() const { return device_.get(); }
  void SetRinger(std::unique_ptr<Ringer> ringer) { ringer_ = std::move(ringer); }
  // Told the source's state at the first poll and whenever it changes (for the main window).
  void SetStateHandler(std::function<void(CallerIdState)> handler) { on_state_ = std::move(handler); }

  // PollCallerId: one question to the device. A call is logged, the open call list refreshed,
  // and the call list ("TForm51") opened, right after this tick, unless it is on screen already
  // or settings field "19" says no; a disconnected device is reported. A call that cannot be
  // written is dropped.
  void Poll(QWidget* main_window);

 private:
  void HandleCall(QWidget* main_window);
  bool OpenListOnCall();

  AppContext& ctx_;
  std::unique_ptr<CallerIdDevice> device_;
  std::unique_ptr<Ringer> ringer_;
  bool opening_list_ = false;
  std::function<void(CallerIdState)> on_state_;
  std::optional<CallerIdState> last_state_;
  QObject guard_;  // drops a pending opening of the list when the intake goes away
};

// What the main window shows for a source state.
QString CallerIdStateText(CallerIdState state);

// Tones on the default audio output (Qt Multimedia when built with it), silent without one.
std::unique_ptr<Ringer> MakeSystemRinger();

// The call list window on screen, if any.
class CallListWindow;
CallListWindow* CallListOnScreen();

// Registers "TForm51" (call list) and "TForm39" (call archive). `services` opens the service
// registration windows from the call list; `print` prints the archive's shown calls.
void RegisterCallWindows(AppContext& ctx, ServiceWindows* services = nullptr, ArchivePrintHook print = {});

}  // namespace cabdesk
