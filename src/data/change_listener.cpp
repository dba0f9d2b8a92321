#include "data/change_listener.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include "data/database.h"

namespace cabdesk {
namespace {
const QString kChannel = QStringLiteral("cabdesk_changes");
}

ChangeListener::ChangeListener(QObject* parent) : QObject(parent) {}

ChangeListener::~ChangeListener() { Stop(); }

bool ChangeListener::Listen(const Database& db) {
  Stop();
  if (!db.IsPostgres() || !db.IsOpen()) return false;
  QSqlDriver* driver = db.Connection().driver();
  if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications)) return false;
  if (!driver->subscribeToNotification(kChannel)) return false;
  connection_ = db.Connection().connectionName();
  connect(driver, &QSqlDriver::notification, this,
          [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload) {
            if (name == kChannel && source == QSqlDriver::OtherSource) Q_EMIT Changed();
          });
  return true;
}

void ChangeListener::Stop() {
  if (connection_.isEmpty()) return;
  if (QSqlDatabase::contains(connection_)) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (QSqlDriver* driver = db.driver()) {
      driver->unsubscribeFromNotification(kChannel);
      disconnect(driver, nullptr, this, nullptr);
    }
  }
  connection_.clear();
}

}  // namespace cabdesk
