// The desks working on one server database know each other: each running desk keeps a row in
// the year's table Desks (its name, the computer it runs on, its server session) and marks it
// seen every few seconds. The restore, which replaces the year's database under every desk, is
// refused while another desk was seen within the last minute, and the refusal names the desks.
//
// A desk's name is the computer's host name and, when the configuration file sets one, the
// desk's own name ([Desk] Name=...): "Reception (pc-12)". The marks are written outside the
// write transactions (no lock, no notice to the other desks). On the SQLite file, which one desk
// holds alone, nothing is written.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSettings;

namespace cabdesk {
class Database;
struct DatabaseServer;

struct DeskIdentity {
  QString id;    // this run of the program (a new one at every start)
  QString name;  // [Desk] Name of the configuration file; may be empty
  QString host;  // the computer's host name
};

// How a desk is named to the operator: "name (host)", or the host alone.
QString DeskDisplayName(const QString& name, const QString& host);

// This program's desk: its name read from `settings` ([Desk] Name), the host name, a new id.
DeskIdentity ReadThisDesk(QSettings& settings);
// The desk of this program run (a desk of the host without a name until SetThisDesk).
const DeskIdentity& ThisDesk();
void SetThisDesk(const DeskIdentity& desk);

// A desk seen this many seconds ago or less counts as working.
inline constexpr int kDeskSeenSeconds = 60;
// How often a running desk marks itself seen.
inline constexpr int kDeskHeartbeatMs = 15000;

// Writes (or refreshes) the desk's row with the server's clock and its session; false when the
// server could not be told. Nothing on the SQLite file.
bool MarkDeskSeen(const Database& db, const DeskIdentity& desk);
// Removes the desk's row (the program ends). Errors are ignored.
void ForgetDesk(const Database& db, const DeskIdentity& desk);

// The other desks, as DeskDisplayName, that were seen within kDeskSeenSeconds on the year
// database `db` is connected to, or whose server session is still connected to it; `self` is
// left out. Throws DbError.
QStringList OtherDesksSeen(const Database& db, const QString& self_id);

// The same asked of the year's database of `year_file` on `server` through a connection of its
// own, closed again before it returns; the other connections to that database that belong to no
// known desk are named "application (address)". `ok` is false (with `detail`) when the server
// could not be asked.
QStringList OtherDesksOnYear(const DatabaseServer& server, const QString& year_file, const QString& self_id, bool* ok,
                             QString* detail = nullptr);

// Keeps this desk's row while it lives: marked at once, every kDeskHeartbeatMs, and on every
// connection the database opens later (a reconnection, the next year's database, a restore);
// removed when it ends.
class DeskPresence : public QObject {
 public:
  DeskPresence(const Database& db, DeskIdentity desk, QObject* parent = nullptr);
  ~DeskPresence() override;
  void MarkNow();

 private:
  const Database& db_;
  DeskIdentity desk_;
  QTimer beat_;
  std::shared_ptr<void> follow_;  // Database::WhenOpened
};

}  // namespace cabdesk
