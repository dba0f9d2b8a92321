#include "data/change_listener.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <map>

#include "data/database.h"

namespace cabdesk {
namespace {
// Commits heard within this time of the first are reported together.
constexpr int kGatherMs = 60;

// How many listeners each connection's driver serves on each channel (the program's main thread
// only).
std::map<std::pair<const QSqlDriver*, QString>, int>& Listeners() {
  static std::map<std::pair<const QSqlDriver*, QString>, int> listeners;
  return listeners;
}
}  // namespace

ChangeListener::ChangeListener(QObject* parent) : QObject(parent) {
  gather_.setSingleShot(true);
  gather_.setInterval(kGatherMs);
  // Reported only while still listening: not on a connection closed meanwhile.
  connect(&gather_, &QTimer::timeout, this, [this] {
    if (IsListening()) Q_EMIT Changed();
  });
}

ChangeListener::ChangeListener(const char* channel, QObject* parent) : ChangeListener(parent) {
  channel_ = QLatin1String(channel);
}

ChangeListener::~ChangeListener() { Stop(); }

bool ChangeListener::Listen(const Database& db) {
  Stop();
  if (!db.IsPostgres()) return false;
  const Database* followed = &db;
  // Opened again: what other desks committed while it was closed was not heard, and the new
  // day's lists differ from the old day's, so the windows read theirs again.
  follow_ = db.WhenOpened([this, followed] {
    if (Subscribe(*followed)) gather_.start();
  });
  return Subscribe(db);
}

bool ChangeListener::Subscribe(const Database& db) {
  Unsubscribe();
  if (!db.IsOpen()) return false;
  QSqlDriver* driver = db.Connection().driver();
  if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications)) return false;
  // The driver refuses a second subscription to one channel: the first listener subscribes.
  if (!driver->subscribedToNotifications().contains(channel_)) {
    if (!driver->subscribeToNotification(channel_)) return false;
    Listeners()[{driver, channel_}] = 0;  // a count left by a removed driver at the same address
  }
  ++Listeners()[{driver, channel_}];
  driver_ = driver;
  connect(driver, &QSqlDriver::notification, this,
          [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant&) {
            if (name == channel_ && source == QSqlDriver::OtherSource && !gather_.isActive()) gather_.start();
          });
  return true;
}

void ChangeListener::Stop() {
  follow_.reset();
  Unsubscribe();
}

void ChangeListener::Unsubscribe() {
  gather_.stop();
  if (driver_.isNull()) return;
  QSqlDriver* driver = driver_.data();
  driver_.clear();
  disconnect(driver, nullptr, this, nullptr);
  auto it = Listeners().find({driver, channel_});
  if (it != Listeners().end() && --it->second > 0) return;
  if (it != Listeners().end()) Listeners().erase(it);
  if (driver->isOpen()) driver->unsubscribeFromNotification(channel_);
}

}  // namespace cabdesk
