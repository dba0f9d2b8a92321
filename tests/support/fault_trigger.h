// A trigger that makes one kind of write fail, to check that an operation rolls back whole: on
// the SQLite file RAISE(ABORT), on PostgreSQL a row trigger that raises an exception.
#pragma once

#include <QRegularExpression>
#include <QString>

#include "data/database.h"

namespace cabdesk::testing {

// `when` as SQLite writes it: "BEFORE UPDATE ON R_AS".
inline void AddFaultTrigger(Database& db, const QString& name, const QString& when, const QString& message) {
  if (!db.IsPostgres()) {
    db.Run(QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, '%3'); END").arg(name, when, message));
    return;
  }
  db.Run(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fault() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION '%2'; END$$")
             .arg(name, message));
  db.Run(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1_fault()").arg(name, when));
}

// Removes it again.
inline void DropFaultTrigger(Database& db, const QString& name, const QString& table) {
  db.Run(db.IsPostgres() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table) : QStringLiteral("DROP TRIGGER %1").arg(name));
}

}  // namespace cabdesk::testing
