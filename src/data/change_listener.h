// Hears that another desk committed a change to the year's database (PostgreSQL LISTEN/NOTIFY:
// every write transaction notifies cabdesk_changes as it commits), so open lists refresh without
// polling. On the SQLite file, which one program holds alone, it never fires.
//
// Several listeners may share one connection (the call list, a queue window, the daily list...):
// the connection listens while any of them does. A listener follows its Database: when the
// database is opened again (the new day's or new year's database, a restore, another folder) it
// listens on the new connection, so an open window never goes deaf.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QSqlDriver;

namespace cabdesk {
class Database;

// Every commit notifies this channel.
inline constexpr char kChangesChannel[] = "cabdesk_changes";
// A commit that logged a new call notifies this one too (calls/call_log.h).
inline constexpr char kCallsLoggedChannel[] = "cabdesk_calls";

class ChangeListener : public QObject {
  Q_OBJECT
 public:
  explicit ChangeListener(QObject* parent = nullptr);
  // Hears `channel` instead of every commit (kCallsLoggedChannel).
  ChangeListener(const char* channel, QObject* parent);
  ~ChangeListener() override;
  // Listens on the database's connection now (false when it cannot: not open, or the SQLite
  // file) and on every connection the database opens later, until Stop or the listener's end.
  bool Listen(const Database& db);
  void Stop();
  bool IsListening() const { return !driver_.isNull(); }

 Q_SIGNALS:
  // Another connection committed a change. Changes of this very connection are not reported.
  // A burst of commits close together is reported once, a moment after the first. Reported too a
  // moment after the database was opened again, as what happened meanwhile was not heard.
  void Changed();

 private:
  bool Subscribe(const Database& db);
  void Unsubscribe();

  QPointer<QSqlDriver> driver_;
  std::shared_ptr<void> follow_;  // Database::WhenOpened
  QTimer gather_;
  QString channel_ = QLatin1String(kChangesChannel);
};

}  // namespace cabdesk
