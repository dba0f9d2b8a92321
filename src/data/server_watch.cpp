#include "data/server_watch.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "data/database.h"
#include "data/server_link.h"
#include "data/server_words.h"

namespace cabdesk {

namespace {

// A conninfo value in single quotes, its quotes and backslashes escaped.
QString Quoted(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + v + QLatin1Char('\'');
}

}  // namespace

// One ping of the server on a thread of its own; the watch looks at `done` from its timer.
struct ServerWatch::Probe {
  std::thread thread;
  std::atomic<bool> done{false};
  bool answered = false;
  QString why;
  ~Probe() {
    if (thread.joinable()) thread.join();
  }
};

ServerWatch::ServerWatch(Database& db, QObject* parent) : QObject(parent), db_(db) {
  check_.setInterval(1000);
  connect(&check_, &QTimer::timeout, this, &ServerWatch::CheckNow);
  next_.setSingleShot(true);
  connect(&next_, &QTimer::timeout, this, &ServerWatch::Attempt);
  probe_poll_.setInterval(50);
  connect(&probe_poll_, &QTimer::timeout, this, [this] {
    if (!probe_ || !probe_->done.load()) return;
    probe_poll_.stop();
    const std::shared_ptr<Probe> probe = std::move(probe_);
    probe->thread.join();
    ProbeDone(probe->answered, probe->why);
  });
}

ServerWatch::~ServerWatch() = default;

void ServerWatch::Start() {
  if (!db_.IsPostgres()) return;
  if (db_.IsOpen()) file_ = db_.FilePath();
  follow_ = db_.WhenOpened([this] { file_ = db_.FilePath(); });
  listener_.Listen(db_);
  check_.start();
}

void ServerWatch::CheckNow() {
  // Closed on purpose (a restore, the exit): left alone. A broken connection is not open either,
  // but it is still there.
  if (reconnecting_ || !db_.Connection().isValid()) return;
  file_ = db_.FilePath();
  // An operation still inside its transaction fails on its own and rolls back; the next look
  // closes the connection.
  if (db_.TransactionDepth() > 0) return;
  if (ConnectionBroken(db_)) BeginReconnect(BrokenConnectionText(db_));
}

void ServerWatch::BeginReconnect(const QString& cause) {
  reconnecting_ = true;
  attempts_ = 0;
  cause_ = cause;
  std::fprintf(stderr, "cabdesk: connection to %s lost (%s); reconnecting\n", qPrintable(ServerDisplayName(db_.Server())),
               qPrintable(cause));
  db_.Close();
  Q_EMIT Lost(cause);
  next_.start(PauseAfter(0));
}

int ServerWatch::PauseAfter(int attempt) const {
  if (pauses_.empty()) return 1000;
  return pauses_[size_t(std::min<int>(attempt, int(pauses_.size()) - 1))];
}

void ServerWatch::Attempt() {
  if (!reconnecting_ || probe_) return;
  // Opened meanwhile by someone else (the sign-in opens a closed database).
  if (db_.IsOpen() && !ConnectionBroken(db_)) {
    ProbeDone(true, QString());
    return;
  }
  const DatabaseServer& server = db_.Server();
  QString conninfo = QStringLiteral("connect_timeout=5 dbname=%1").arg(Quoted(DatabaseNameForFile(server, file_)));
  if (!server.host.isEmpty()) conninfo += QStringLiteral(" host=") + Quoted(server.host);
  if (server.port > 0) conninfo += QStringLiteral(" port=%1").arg(server.port);
  if (!server.user.isEmpty()) conninfo += QStringLiteral(" user=") + Quoted(server.user);
  probe_ = std::make_shared<Probe>();
  Probe* probe = probe_.get();
  const QByteArray info = conninfo.toUtf8();
  probe->thread = std::thread([probe, info] {
    switch (PQping(info.constData())) {
      case PQPING_OK:
        probe->answered = true;
        break;
      case PQPING_REJECT:
        probe->why = server_words::kProbeStarting;
        break;
      case PQPING_NO_RESPONSE:
        probe->why = server_words::kProbeNoAnswer;
        break;
      case PQPING_NO_ATTEMPT:
        probe->why = server_words::kProbeBadSettings;
        break;
    }
    probe->done.store(true);
  });
  probe_poll_.start();
}

void ServerWatch::ProbeDone(bool answered, const QString& why) {
  if (!reconnecting_) return;
  if (answered) {
    QString detail;
    const bool open = (db_.IsOpen() && !ConnectionBroken(db_)) || db_.Open(file_, &detail) == OpenResult::kOk;
    if (open) {
      reconnecting_ = false;
      cause_.clear();
      std::fprintf(stderr, "cabdesk: connection to %s restored after %d attempt(s)\n",
                   qPrintable(ServerDisplayName(db_.Server())), attempts_ + 1);
      Q_EMIT Restored();
      return;
    }
    db_.Close();
    cause_ = detail;
  } else {
    cause_ = why;
  }
  ++attempts_;
  const int next = PauseAfter(attempts_);
  Q_EMIT Retrying(attempts_, next, cause_);
  next_.start(next);
}

}  // namespace cabdesk
