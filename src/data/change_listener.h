// Hears that another desk committed a change to the year's database (PostgreSQL LISTEN/NOTIFY:
// every write transaction notifies cabdesk_changes as it commits), so open lists refresh without
// polling. On the SQLite file, which one program holds alone, it never fires.
//
// Several listeners may share one connection (the call list, a queue window, the daily list...):
// the connection listens while any of them does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QSqlDriver;

namespace cabdesk {
class Database;

class ChangeListener : public QObject {
  Q_OBJECT
 public:
  explicit ChangeListener(QObject* parent = nullptr);
  ~ChangeListener() override;
  // Listens on the database's connection (again after a reopening); false when it cannot.
  bool Listen(const Database& db);
  void Stop();
  bool IsListening() const { return !driver_.isNull(); }

 Q_SIGNALS:
  // Another connection committed a change. Changes of this very connection are not reported.
  // A burst of commits close together is reported once, a moment after the first.
  void Changed();

 private:
  QPointer<QSqlDriver> driver_;
  QTimer gather_;
};

}  // namespace cabdesk
