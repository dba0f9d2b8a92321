#include "ui/live_refresh.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "data/database.h"

namespace cabdesk {

LiveRefresh::LiveRefresh(QWidget* window, const Database& db, std::function<void()> refresh)
    : QObject(window), window_(window), refresh_(std::move(refresh)) {
  // On the server the listener follows the database to every connection it opens (the next day's,
  // a restored one), so the window goes on hearing other desks while it stays open.
  if (!db.IsPostgres()) return;
  listener_.Listen(db);
  connect(&listener_, &ChangeListener::Changed, this, &LiveRefresh::Heard);
  window_->installEventFilter(this);
}

bool LiveRefresh::InFront() const {
  if (!window_->isVisible()) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return modal == nullptr || modal == window_;
}

void LiveRefresh::Heard() {
  pending_ = true;
  RunPending();
}

void LiveRefresh::RunPending() {
  if (!pending_ || running_ || !InFront()) return;
  pending_ = false;
  running_ = true;
  refresh_();
  running_ = false;
}

bool LiveRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && pending_ &&
      (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
    // After the event: the window's own handling (a reload on show) comes first.
    QTimer::singleShot(0, this, [this] { RunPending(); });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace cabdesk
