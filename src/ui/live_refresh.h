// Keeps an open window up to date while other desks work on the same server: when another desk
// commits a change (ChangeListener, no polling) the window's refresh runs. While a message or a
// window of its own is over it, the refresh waits until the window is in front again, so an
// action that asked a question still acts on the row the operator saw. On the SQLite file it
// never runs.
#pragma once

#include <QObject>
#include <functional>

#include "data/change_listener.h"

class QWidget;

namespace cabdesk {
class Database;

class LiveRefresh : public QObject {
 public:
  LiveRefresh(QWidget* window, const Database& db, std::function<void()> refresh);
  bool IsListening() const { return listener_.IsListening(); }
  // A change was heard and waits for the window to come to the front.
  bool IsPending() const { return pending_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool InFront() const;
  void Heard();
  void RunPending();

  QWidget* window_;
  std::function<void()> refresh_;
  ChangeListener listener_;
  bool pending_ = false;
  bool running_ = false;
};

}  // namespace cabdesk
