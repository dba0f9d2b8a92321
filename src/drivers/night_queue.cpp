/*
 * Reads and edits the night list table. NightQueueRows turns the ordered list into NightRow
 * values, and each of the three changing functions runs inside its own Transaction. New and moved
 * rows are placed using NightLastR. Adding first checks that the driver is not already listed and
 * that R_AS shows him as absent.
 */
#include "drivers/night_queue.h"

#include <QSqlQuery>

#include "drivers/queue_words.h"

namespace cabdesk {
namespace qw = queue_words;

QString NightListSql() { return QStringLiteral("Select * From NobatSh ORDER BY r"); }

std::vector<NightRow> NightQueueRows(const Database& db) {
  std::vector<NightRow> rows;
  QSqlQuery q = db.Run(NightListSql());
  while (q.next()) {
    NightRow row;
    row.r = q.value(QStringLiteral("R")).toLongLong();
    row.nobat = q.value(QStringLiteral("Nobat")).toString();
    row.code = q.value(QStringLiteral("Code")).toString();
    row.nf = q.value(QStringLiteral("NF")).toString();
    rows.push_back(row);
  }
  q.finish();
  return rows;
}

long long NightLastR(const Database& db) {
  const QVariant v = db.Scalar(QStringLiteral("Select R From NobatSh ORDER BY R DESC LIMIT 1"));
  bool ok = false;
  // Reading through text means a null result from an empty list, or a value that is not a number,
  // fails the parse and gives 0, so the first row of an empty list gets R 1.
  const long long r = v.toString().trimmed().toLongLong(&ok);
  return ok ? r : 0;
}

NightAddResult AddToNightQueue(Database& db, const QString& code, const QString& nf) {
  Transaction t(db);
  if (db.Exists(QStringLiteral("Select * From NobatSh where Code=:P ORDER BY R"), {{QStringLiteral(":P"), code}})) {
    return NightAddResult::kAlreadyListed;
  }
  if (!db.Exists(QStringLiteral("Select * From R_AS where Code=:P1 and Vazeat=:P2"),
                 {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kDriverAbsent}})) {
    return NightAddResult::kNotAbsent;
  }
  // Nobat is written as the same number as R. With rows at R 3 and 8 left after removals, the next
  // row gets R 9 and Nobat "9", and the gaps stay.
  const long long n = NightLastR(db) + 1;
  db.Run(QStringLiteral("Insert Into NobatSh (R, Code, Nobat, NF) Values (:P1, :P2, :P3, :P4)"),
         {{QStringLiteral(":P1"), n}, {QStringLiteral(":P2"), code}, {QStringLiteral(":P3"), QString::number(n)},
          {QStringLiteral(":P4"), nf}});
  t.Commit();
  return NightAddResult::kAdded;
}

void MoveToNightQueueEnd(Database& db, const QString& code) {
  Transaction t(db);
  // A driver who is already last still moves: if his row is the highest at R 7, it becomes R 8.
  const long long n = NightLastR(db) + 1;
  db.Run(QStringLiteral("Update NobatSh Set R=:P1, Nobat=:P2 where Code=:P"),
         {{QStringLiteral(":P1"), n}, {QStringLiteral(":P2"), QString::number(n)}, {QStringLiteral(":P"), code}});
  t.Commit();
}

void RemoveFromNightQueue(Database& db, const QString& code) {
  Transaction t(db);
  // Only the driver's own row goes, and the R values of the rows after it are left unchanged.
  db.Run(QStringLiteral("delete from NobatSh where Code=:P1"), {{QStringLiteral(":P1"), code}});
  t.Commit();
}

}  // namespace cabdesk
