// Call intake on the window side: the caller-ID poll the main window runs every 100 ms from
// start-up on, the ring tones, and the registration of the call windows.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "calls/call_archive_window.h"
#include "calls/call_intake.h"
#include "calls/call_list.h"
#include "calls/call_log.h"
#include "calls/caller_id_device.h"
#include "ui/app_context.h"

class QWidget;

namespace cabdesk {

class CallListWindow;
class CallNoticeWidget;
class ChangeListener;

class CallIntake {
 public:
  // The device is the source chosen in QSettings (CallerId/Source); the ringer plays tones on
  // the default audio output, or nothing when there is none.
  explicit CallIntake(AppContext& ctx);
  ~CallIntake();

  // The device's events are stamped by the program's clock.
  void SetDevice(std::unique_ptr<CallerIdDevice> device);
  CallerIdDevice* Device() const { return device_.get(); }
  void SetRinger(std::unique_ptr<Ringer> ringer) { ringer_ = std::move(ringer); }
  // Told the source's state at the first poll and whenever it changes (for the main window).
  void SetStateHandler(std::function<void(CallerIdState)> handler) { on_state_ = std::move(handler); }
  // Told the text of the main window's banner whenever it changes: why calls are held unsaved,
  // or empty once they are all written.
  void SetBannerHandler(std::function<void(const QString&)> handler) { on_banner_ = std::move(handler); }

  // PollCallerId: every event the device has pending. The calls are logged in one transaction
  // (those held from before first), the open call list is brought up to date once, and the call
  // list ("TForm51") is opened right after this tick, unless it is on screen already or settings
  // field "19" says no. A call that cannot be written is refused to a source that can be told
  // (the local ring socket) and held, shown unsaved, for one that cannot; held calls are written
  // at the first poll that can. A lost source is told once per outage, never while its notice
  // is still open.
  void Poll(QWidget* main_window);

  // A desk without a caller-ID source of its own, on a server: what it does when another desk
  // logs a call ("list", "notice" or "off"; CallerId/OtherDesksCalls). Set from the settings.
  void SetOtherDesksCalls(const QString& mode) { other_desks_calls_ = mode; }
  // Another desk logged a call: the call list opens (unless it is on screen; settings field "19"
  // still decides), or the notice shows the newest call, or nothing.
  void OtherDeskLoggedCall();
  // The notice of the last call another desk logged (null before the first).
  CallNoticeWidget* Notice() const { return notice_.get(); }
  bool HearsOtherDesksCalls() const;

  // Calls held in memory, unsaved, in arrival order.
  const std::deque<PendingCall>& Held() const { return receiver_.Held(); }
  QString BannerText() const { return banner_; }

 private:
  void OpenListSoon(QWidget* main_window);
  bool OpenListOnCall();
  void FeedList(CallListWindow* list, const std::vector<LoggedCall>& stored, bool held_changed);
  void SourceLost(int device);

  AppContext& ctx_;
  std::unique_ptr<CallerIdDevice> device_;
  std::unique_ptr<Ringer> ringer_;
  CallReceiver receiver_;
  bool opening_list_ = false;
  std::function<void(CallerIdState)> on_state_;
  std::function<void(const QString&)> on_banner_;
  std::optional<CallerIdState> last_state_;
  QString banner_;
  QPointer<CallListWindow> fed_list_;  // the list that has been shown the held calls
  // Polls a source must stay up after a loss before another loss is a new outage.
  static constexpr int kSteadyPolls = 50;
  bool lost_told_ = false;  // this outage has been told
  int connected_polls_ = 0;
  bool notice_open_ = false;           // a notice is on screen
  QObject guard_;  // drops a pending opening of the list when the intake goes away
  QPointer<QWidget> main_window_;  // the last poll's
  QString other_desks_calls_ = QStringLiteral("list");
  std::unique_ptr<ChangeListener> other_calls_;  // only without a source of its own
  std::unique_ptr<CallNoticeWidget> notice_;
};

// The words of a lost source of this kind at `where` (serial: the program's own text).
QString SourceLostText(CallerIdKind kind, const QString& where, int device);

// What the main window shows for a source state; with the device, a source not reached also
// names its kind and place.
QString CallerIdStateText(CallerIdState state);
QString CallerIdStateText(CallerIdState state, const CallerIdDevice* device);

// Tones on the default audio output (Qt Multimedia when built with it), silent without one.
std::unique_ptr<Ringer> MakeSystemRinger();

// The call list window on screen, if any.
CallListWindow* CallListOnScreen();

// Registers "TForm51" (call list) and "TForm39" (call archive). `services` opens the service
// registration windows from the call list; `print` prints the archive's shown calls.
void RegisterCallWindows(AppContext& ctx, ServiceWindows* services = nullptr, ArchivePrintHook print = {});

}  // namespace cabdesk
