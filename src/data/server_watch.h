// Keeps a desk on its server: notices within a few seconds that the connection is gone (the
// server restarted or stopped, the session was ended, the network dropped), closes it, tries
// again with growing pauses (1, 2, 4, 8, then every 15 seconds) and reopens the same database
// when the server answers. The reopening is an ordinary Database::Open, so everything that
// follows the database to a new connection follows it here too: the change listeners listen
// again (and the open lists read theirs again), claimed calls are taken again, kept statements
// are prepared again. Meanwhile every statement is refused with the server as its cause, and what
// the windows hold stays in them.
//
// Whether the server answers is asked on a thread of its own (libpq's ping), so the desk never
// waits on an unreachable host; only the reopening itself runs here.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "data/change_listener.h"

namespace cabdesk {
class Database;

class ServerWatch : public QObject {
  Q_OBJECT
 public:
  explicit ServerWatch(Database& db, QObject* parent = nullptr);
  ~ServerWatch() override;

  // Starts watching (nothing happens on the SQLite file). The database may be opened later.
  void Start();
  bool IsReconnecting() const { return reconnecting_; }
  // Attempts made since the connection was lost.
  int Attempts() const { return attempts_; }
  // Why the connection was lost, or why the last attempt failed.
  const QString& Cause() const { return cause_; }
  // The year's database being reconnected (its file path, as Database::Open takes it).
  const QString& File() const { return file_; }

  // Pauses between attempts, in milliseconds; the last one repeats. Tests shorten them.
  void SetPauses(std::vector<int> ms) { pauses_ = std::move(ms); }
  // How often the connection is looked at (default 1 s).
  void SetCheckInterval(int ms) { check_.setInterval(ms); }
  // Looks at the connection now (the timer does so at every interval).
  void CheckNow();

 Q_SIGNALS:
  // The connection was found lost and has been closed; reconnecting starts.
  void Lost(const QString& cause);
  // An attempt failed: `attempt` made so far, the next in `next_ms`.
  void Retrying(int attempt, int next_ms, const QString& cause);
  // The database is open again on a new connection.
  void Restored();

 private:
  struct Probe;
  void BeginReconnect(const QString& cause);
  void Attempt();
  void ProbeDone(bool answered, const QString& why);
  void ScheduleNext();
  int PauseAfter(int attempt) const;

  Database& db_;
  QTimer check_;
  QTimer next_;
  QTimer probe_poll_;
  // Listening keeps the connection's socket read while the desk is idle, so a closed connection
  // shows at once (and the keepalives' verdict on a silent one).
  ChangeListener listener_;
  std::shared_ptr<void> follow_;  // Database::WhenOpened: the file opened
  QString file_;
  QString cause_;
  bool reconnecting_ = false;
  int attempts_ = 0;
  std::vector<int> pauses_ = {1000, 2000, 4000, 8000, 15000};
  std::shared_ptr<Probe> probe_;
};

}  // namespace cabdesk
