// A trigger that makes one kind of write fail, to check that an operation rolls back whole: on
// the SQLite file RAISE(ABORT), on PostgreSQL a row trigger that raises an exception.
#pragma once

#include <QRegularExpression>
#include <QString>

#include "data/database.h"

namespace cabdesk::testing {

// `when` as SQLite writes it: "BEFORE UPDATE ON R_AS"; `condition` (optional) on the row, "NEW.R = 4".
inline void AddFaultTrigger(Database& db, const QString& name, const QString& when, const QString& message,
                            const QString& condition = QString()) {
  if (!db.IsPostgres()) {
    const QString only = condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition;
    db.Run(QStringLiteral("CREATE TRIGGER %1 %2%3 BEGIN SELECT RAISE(ABORT, '%4'); END").arg(name, when, only, message));
    return;
  }
  db.Run(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fault() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION '%2'; END$$")
             .arg(name, message));
  const QString only = condition.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(condition);
  db.Run(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW%3 EXECUTE FUNCTION %1_fault()").arg(name, when, only));
}

// Removes it again.
inline void DropFaultTrigger(Database& db, const QString& name, const QString& table) {
  db.Run(db.IsPostgres() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table) : QStringLiteral("DROP TRIGGER %1").arg(name));
}

}  // namespace cabdesk::testing
