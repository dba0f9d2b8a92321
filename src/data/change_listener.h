// Hears that another desk committed a change to the year's database (PostgreSQL LISTEN/NOTIFY:
// every write transaction notifies cabdesk_changes as it commits), so open lists refresh without
// polling. On the SQLite file, which one program holds alone, it never fires.
#pragma once

#include <QObject>
#include <QString>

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

 Q_SIGNALS:
  // Another connection committed a change. Changes of this very connection are not reported.
  void Changed();

 private:
  QString connection_;
};

}  // namespace cabdesk
