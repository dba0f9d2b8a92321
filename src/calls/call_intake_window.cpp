#include "calls/call_intake_window.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QWidget>
#include <cmath>

#include "calls/call_list_model.h"
#include "calls/call_list_window.h"
#include "calls/call_notice_widget.h"
#include "data/change_listener.h"
#include "calls/caller_id_sources.h"
#include "calls/calls_words.h"
#include "data/settings_record.h"
#include "shell/program_state.h"
#include "ui/prompter.h"

#ifdef CABDESK_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#endif

namespace cabdesk {
namespace {

#ifdef CABDESK_HAVE_MULTIMEDIA
// Collects the tones asked for within one tick and plays them as one sound, without waiting.
class ToneRinger : public Ringer {
 public:
  void Beep(int frequency_hz, int duration_ms) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    const QAudioFormat format = device.preferredFormat();
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    if (rate <= 0 || channels <= 0) return;
    if (format.sampleFormat() != QAudioFormat::Int16 && format.sampleFormat() != QAudioFormat::Float) return;
    const int frames = rate * duration_ms / 1000;
    for (int i = 0; i < frames; ++i) {
      const double v = 0.3 * std::sin(2.0 * M_PI * frequency_hz * i / rate);
      for (int c = 0; c < channels; ++c) {
        if (format.sampleFormat() == QAudioFormat::Int16) {
          const qint16 s = static_cast<qint16>(v * 32767);
          pending_.append(reinterpret_cast<const char*>(&s), sizeof s);
        } else {
          const float s = static_cast<float>(v);
          pending_.append(reinterpret_cast<const char*>(&s), sizeof s);
        }
      }
    }
    if (!scheduled_) {
      scheduled_ = true;
      QTimer::singleShot(0, [this, device, format] { Play(device, format); });
    }
  }

 private:
  void Play(const QAudioDevice& device, const QAudioFormat& format) {
    scheduled_ = false;
    sink_.reset();
    buffer_.close();
    buffer_.setData(pending_);
    pending_.clear();
    buffer_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->start(&buffer_);
  }

  QByteArray pending_;
  bool scheduled_ = false;
  QBuffer buffer_;
  std::unique_ptr<QAudioSink> sink_;
};
#endif

}  // namespace

std::unique_ptr<Ringer> MakeSystemRinger() {
#ifdef CABDESK_HAVE_MULTIMEDIA
  return std::make_unique<ToneRinger>();
#else
  return std::make_unique<SilentRinger>();
#endif
}

CallListWindow* CallListOnScreen() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* list = qobject_cast<CallListWindow*>(top); list && list->isVisible()) return list;
  }
  return nullptr;
}

CallIntake::CallIntake(AppContext& ctx)
    : ctx_(ctx), ringer_(MakeSystemRinger()), receiver_(ctx.db, ctx.state, ctx.clock) {
  QSettings settings;
  const CallerIdSettings read = ReadCallerIdSettings(settings);
  other_desks_calls_ = read.other_desks_calls;
  SetDevice(MakeCallerIdDevice(read));
}

CallIntake::~CallIntake() = default;

void CallIntake::SetDevice(std::unique_ptr<CallerIdDevice> device) {
  device_ = std::move(device);
  if (device_) device_->SetArrivalClock(ctx_.clock);
  // Without a source of its own, a desk hears of the calls the other desks log.
  other_calls_.reset();
  if ((!device_ || device_->Kind() == CallerIdKind::kNone) && ctx_.db.IsPostgres()) {
    other_calls_ = std::make_unique<ChangeListener>(kCallsLoggedChannel, nullptr);
    other_calls_->Listen(ctx_.db);
    QObject::connect(other_calls_.get(), &ChangeListener::Changed, &guard_, [this] { OtherDeskLoggedCall(); });
  }
}

bool CallIntake::HearsOtherDesksCalls() const { return other_calls_ && other_calls_->IsListening(); }

void CallIntake::OtherDeskLoggedCall() {
  if (other_desks_calls_ == QLatin1String("off") || CallListOnScreen()) return;
  if (other_desks_calls_ == QLatin1String("notice")) {
    QString text;
    try {
      QSqlQuery q = ctx_.db.Run(QStringLiteral("select R, Line from Log where DateT=:P1 order by R desc limit 1"),
                                {{QStringLiteral(":P1"), ctx_.state.work_date}});
      if (!q.next()) return;  // registered or deleted meanwhile
      // The number as it was delivered, as the call list shows it.
      const std::optional<CallRow> call = ReadCall(ctx_.db, ctx_.state.work_date, q.value(0).toInt(), q.value(1).toInt());
      if (!call) return;
      text = calls_words::kCallAtOtherDesk.arg(call->tel, (call->name + QLatin1Char(' ') + call->family).trimmed());
    } catch (const DbError&) {
      return;
    }
    if (!notice_) notice_ = std::make_unique<CallNoticeWidget>();
    notice_->ShowNotice(text);
    return;
  }
  OpenListSoon(main_window_.data());
}

QString CallerIdStateText(CallerIdState state) {
  switch (state) {
    case CallerIdState::kConnected:
      return calls_words::kCallerIdConnected;
    case CallerIdState::kWaiting:
      return calls_words::kCallerIdWaiting;
    case CallerIdState::kNone:
      break;
  }
  return calls_words::kCallerIdNone;
}

QString CallerIdStateText(CallerIdState state, const CallerIdDevice* device) {
  QString text = CallerIdStateText(state);
  if (state != CallerIdState::kWaiting || !device) return text;
  QString where;
  switch (device->Kind()) {
    case CallerIdKind::kSerial:
      where = calls_words::kWaitingSerial.arg(device->Where());
      break;
    case CallerIdKind::kNetwork:
      where = calls_words::kWaitingNetwork.arg(device->Where());
      break;
    case CallerIdKind::kLocal:
      where = calls_words::kWaitingLocal.arg(device->Where());
      break;
    case CallerIdKind::kNone:
      return text;
  }
  return text + QStringLiteral(" (") + where + QLatin1Char(')');
}

QString SourceLostText(CallerIdKind kind, const QString& where, int device) {
  switch (kind) {
    case CallerIdKind::kNetwork:
      return calls_words::kNetworkSourceLost.arg(where);
    case CallerIdKind::kLocal:
      return calls_words::kLocalSourceLost.arg(where);
    case CallerIdKind::kSerial:
    case CallerIdKind::kNone:
      break;
  }
  return calls_words::kDeviceNumberPrefix + QString::number(device) + calls_words::kDeviceDisconnectedSuffix;
}

void CallIntake::Poll(QWidget* main_window) {
  main_window_ = main_window;
  const CallerIdState state = device_ ? device_->State() : CallerIdState::kNone;
  if (state != last_state_) {
    last_state_ = state;
    if (on_state_) on_state_(state);
  }
  if (!device_) return;
  const CallReceiver::Outcome out = receiver_.Poll(*device_);
  // An outage ends once the source has stayed up for a while: a server that comes back only to
  // drop again at once is one outage, told once.
  connected_polls_ = (state == CallerIdState::kConnected && out.disconnected.empty()) ? connected_polls_ + 1 : 0;
  if (connected_polls_ >= kSteadyPolls) lost_told_ = false;
  for (const int device : out.disconnected) SourceLost(device);

  if (out.new_calls > 0 && ringer_) {
    // One greeting per poll, for the newest call: a flood does not queue minutes of tones.
    const int hz = out.newest_known ? kKnownCallerHz : kUnknownCallerHz;
    ringer_->Beep(hz, kBeepMs);
    ringer_->Beep(hz, kBeepMs);
  }
  const QString banner =
      receiver_.Held().empty()
          ? QString()
          : calls_words::kUnsavedBanner.arg(receiver_.Held().size()).arg(receiver_.FailureText());
  if (banner != banner_) {
    banner_ = banner;
    if (on_banner_) on_banner_(banner_);
  }

  CallListWindow* open = CallListOnScreen();
  if (open && (open != fed_list_ || !out.stored.empty() || out.held_changed)) {
    FeedList(open, out.stored, out.held_changed || open != fed_list_);
    return;
  }
  if (out.new_calls > 0 && (!out.stored.empty() || !receiver_.Held().empty())) OpenListSoon(main_window);
}

void CallIntake::FeedList(CallListWindow* list, const std::vector<LoggedCall>& stored, bool held_changed) {
  fed_list_ = list;
  if (held_changed) {
    std::vector<CallRow> held;
    for (auto it = receiver_.Held().rbegin(); it != receiver_.Held().rend(); ++it) {
      held.push_back(UnsavedCallRow(*it, ctx_.state.work_date));
    }
    list->ShowUnsavedCalls(held, receiver_.FailureText());
  }
  std::vector<CallRow> rows;
  rows.reserve(stored.size());
  for (const LoggedCall& call : stored) {
    // A call another source logged first is listed already, or comes with that desk's notice.
    if (!call.merged) rows.push_back(CallRowOf(call));
  }
  list->ShowNewCalls(rows);
}

void CallIntake::SourceLost(int device) {
  // One notice per outage, and never a second box over one still open.
  if (lost_told_ || notice_open_) return;
  lost_told_ = true;
  const QString text = SourceLostText(device_->Kind(), device_->Where(), device);
  // Shown after this tick, like the call list, so the polling goes on behind the message.
  notice_open_ = true;
  QTimer::singleShot(0, &guard_, [this, text] {
    ctx_.prompter.Inform(text);
    notice_open_ = false;
  });
}

void CallIntake::OpenListSoon(QWidget* main_window) {
  if (opening_list_ || !OpenListOnCall()) return;
  // The list opens modally after this tick: a timer whose tick has not returned does not fire
  // again, so opening it from inside the poll would stop the polling while the list is open.
  opening_list_ = true;
  QPointer<QWidget> parent(main_window);
  QTimer::singleShot(0, &guard_, [this, parent] {
    ctx_.windows.Open(QStringLiteral("TForm51"), parent.data());
    opening_list_ = false;
  });
}

bool CallIntake::OpenListOnCall() {
  // Settings field "19": 0 "بله" opens the call list when the telephone rings, 1 "خير" does not.
  try {
    return ReadSettingInt(ctx_.db, QStringLiteral("19"), 0) != 1;
  } catch (const DbError&) {
    return true;
  }
}

void RegisterCallWindows(AppContext& ctx, ServiceWindows* services, ArchivePrintHook print) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm51"), [c, services](QWidget* parent) {
    CallListWindow window(*c, services, parent);
    window.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm39"), [c, print](QWidget* parent) {
    CallArchiveWindow window(*c, print, parent);
    window.exec();
  });
}

}  // namespace cabdesk
