/*
 * Keeps track of which desks work on a year's PostgreSQL database. Each desk writes its own row in
 * the Desks table, stamped with the server's clock and its session's pid. A DeskPresence refreshes
 * that row on a timer and after each reopen, and deletes it when destroyed. Readers list the desks
 * seen lately, and name each other session by the desk whose row claims it. Where no desk rows can
 * be read, they fall back to the raw session list from the maintenance database. On SQLite every
 * call does nothing or returns an empty list.
 */
#include "data/desk_registry.h"

#include <QSysInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QUuid>
#include <map>

#include "data/database.h"
#include "data/database_server.h"

namespace cabdesk {
namespace {

// The server's clock in whole seconds: every desk's marks are compared on one clock.
const QString kServerNow = QStringLiteral("CAST(extract(epoch from clock_timestamp()) AS INTEGER)");

DeskIdentity& CurrentDesk() {
  // Until SetThisDesk replaces it, this desk has a random id, no name and the machine's host name.
  static DeskIdentity desk{QUuid::createUuid().toString(QUuid::WithoutBraces), QString(), QSysInfo::machineHostName()};
  return desk;
}

struct DeskRow {
  QString name;
  qint64 pid = 0;
  qint64 seen = 0;
};

// What the year's database `db` is connected to says about the other desks: the desks seen
// lately, and every other session with the desk it belongs to.
QStringList ReadOtherDesks(const Database& db, const QString& self_id, bool with_sessions) {
  const qint64 now = db.Scalar(QStringLiteral("select ") + kServerNow).toLongLong();
  std::vector<DeskRow> desks;
  {
    QSqlQuery q = db.Run(QStringLiteral("select Name, Host, Pid, Seen from Desks where Id<>:P1 order by Seen desc"),
                         {{QStringLiteral(":P1"), self_id}});
    while (q.next()) {
      desks.push_back({DeskDisplayName(q.value(0).toString(), q.value(1).toString()), q.value(2).toLongLong(),
                       q.value(3).toLongLong()});
    }
  }
  QStringList names;
  auto add = [&names](const QString& name) {
    if (!names.contains(name)) names << name;
  };
  for (const DeskRow& d : desks) {
    // Rows older than kDeskSeenSeconds on the server clock are left out, so a desk that stopped
    // without deleting its row drops out of the list. The add lambda skips repeated names.
    if (now - d.seen <= kDeskSeenSeconds) add(d.name);
  }
  if (!with_sessions) return names;
  QSqlQuery q = db.Run(QStringLiteral(
      "select COALESCE(NULLIF(application_name,''),'?') || ' (' || COALESCE(host(client_addr),'local') || ')', pid, "
      "CAST(extract(epoch from backend_start) AS INTEGER) from pg_stat_activity "
      "where datname=current_database() and pid<>pg_backend_pid() order by backend_start"));
  while (q.next()) {
    QString name = q.value(0).toString();
    // A desk's row names its session while the mark is newer than the session (a session number
    // is used again by the server once its session ended).
    for (const DeskRow& d : desks) {
      // Suppose a desk row has pid 42 and Seen 1000. A session with pid 42 that started at 990 is
      // named after that desk. One with pid 42 that started at 1010 keeps its own application and
      // host label.
      if (d.pid == q.value(1).toLongLong() && d.seen >= q.value(2).toLongLong()) {
        name = d.name;
        break;
      }
    }
    add(name);
  }
  return names;
}

}  // namespace

QString DeskDisplayName(const QString& name, const QString& host) {
  const QString n = name.trimmed();
  const QString h = host.trimmed().isEmpty() ? QStringLiteral("?") : host.trimmed();
  // Name "Front" on host "pc1" gives "Front (pc1)". A blank name gives "pc1" alone, and a blank
  // host becomes "?".
  return n.isEmpty() ? h : QStringLiteral("%1 (%2)").arg(n, h);
}

DeskIdentity ReadThisDesk(QSettings& settings) {
  DeskIdentity desk;
  // A fresh UUID on each call, so each start of the program counts as a new desk, even with the
  // same Desk/Name.
  desk.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  desk.name = settings.value(QStringLiteral("Desk/Name")).toString().trimmed();
  desk.host = QSysInfo::machineHostName();
  return desk;
}

const DeskIdentity& ThisDesk() { return CurrentDesk(); }
void SetThisDesk(const DeskIdentity& desk) { CurrentDesk() = desk; }

bool MarkDeskSeen(const Database& db, const DeskIdentity& desk) {
  if (!db.IsPostgres() || !db.IsOpen()) return false;
  // Not inside another operation's transaction: the mark would share its fate.
  if (db.TransactionDepth() > 0) return false;
  try {
    const Binds binds{{QStringLiteral(":P1"), desk.id}, {QStringLiteral(":P2"), desk.name}, {QStringLiteral(":P3"), desk.host}};
    // Tries an update first and inserts only when no row matched. Recording pg_backend_pid() lets
    // ReadOtherDesks tie this desk to its session.
    QSqlQuery q = db.Run(QStringLiteral("update Desks set Name=:P2, Host=:P3, Pid=pg_backend_pid(), Seen=") + kServerNow +
                             QStringLiteral(" where Id=:P1"),
                         binds);
    if (q.numRowsAffected() > 0) return true;
    db.Run(QStringLiteral("insert into Desks (Id, Name, Host, Pid, Seen) values (:P1, :P2, :P3, pg_backend_pid(), ") +
               kServerNow + QLatin1Char(')'),
           binds);
    return true;
  } catch (const DbError&) {
    return false;
  }
}

void ForgetDesk(const Database& db, const DeskIdentity& desk) {
  if (!db.IsPostgres() || !db.IsOpen() || db.TransactionDepth() > 0) return;
  try {
    // Errors are dropped: the row then ages out of the list after kDeskSeenSeconds.
    db.Run(QStringLiteral("delete from Desks where Id=:P1"), {{QStringLiteral(":P1"), desk.id}});
  } catch (const DbError&) {
  }
}

QStringList OtherDesksSeen(const Database& db, const QString& self_id) {
  if (!db.IsPostgres()) return {};
  return ReadOtherDesks(db, self_id, true);
}

QStringList OtherDesksOnYear(const DatabaseServer& server, const QString& year_file, const QString& self_id, bool* ok,
                             QString* detail) {
  *ok = false;
  QStringList names;
  {
    Database probe(QStringLiteral("cabdesk_desks_probe"));
    probe.UseServer(server);
    QString why;
    const OpenResult opened = probe.Open(year_file, &why);
    // A year that opens but whose read throws (a database without the Desks table) falls through
    // to the bare session list. A year that does not exist means no other desks, with ok set. Any
    // other open failure also goes on to the session list.
    if (opened == OpenResult::kOk) {
      try {
        names = ReadOtherDesks(probe, self_id, true);
        *ok = true;
        return names;
      } catch (const DbError& e) {
        // A database made before the desks kept their rows: its sessions alone.
        why = QString::fromStdString(e.what());
      }
    } else if (opened == OpenResult::kMissing) {
      *ok = true;
      return names;
    }
  }
  // The inner block has ended the probe object's lifetime before the maintenance connection lists
  // the year's sessions.
  Database admin(QStringLiteral("cabdesk_desks_admin"));
  admin.UseServer(server);
  names = admin.YearSessions(year_file, ok, detail);
  return names;
}

DeskPresence::DeskPresence(const Database& db, DeskIdentity desk, QObject* parent)
    : QObject(parent), db_(db), desk_(std::move(desk)) {
  if (!db_.IsPostgres()) return;
  // The heartbeat keeps Seen fresh. The WhenOpened callback marks again after the database is
  // reopened, and the first mark is made at once.
  beat_.setInterval(kDeskHeartbeatMs);
  connect(&beat_, &QTimer::timeout, this, &DeskPresence::MarkNow);
  beat_.start();
  follow_ = db_.WhenOpened([this] { MarkNow(); });
  MarkNow();
}

DeskPresence::~DeskPresence() {
  // The handle from WhenOpened is released before the row is deleted.
  follow_.reset();
  ForgetDesk(db_, desk_);
}

void DeskPresence::MarkNow() { MarkDeskSeen(db_, desk_); }

}  // namespace cabdesk
