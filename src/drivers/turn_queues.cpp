/*
 * Keeps the InputC and OutPutC turn queues and each driver's R_As status in step. Rows are read
 * through ReadRow into QueueRow and ordered by R. Each new or moved row takes LastR + 1, so a
 * queue's order follows the order in which turns were given or moved. Each public write opens its
 * own Transaction, and RequeueAfterService nests the transactions of MoveToQueueEnd inside its
 * own.
 */
#include "drivers/turn_queues.h"

#include <QSet>
#include <QSqlQuery>

#include "drivers/queue_words.h"

namespace cabdesk {
namespace qw = queue_words;

namespace {

// Reads the columns by name; Nobat and Sh are kept as text.
QueueRow ReadRow(const QSqlQuery& q) {
  QueueRow row;
  row.r = q.value(QStringLiteral("R")).toLongLong();
  row.nobat = q.value(QStringLiteral("Nobat")).toString();
  row.code = q.value(QStringLiteral("Code")).toString();
  row.nf = q.value(QStringLiteral("NF")).toString();
  row.vazeat = q.value(QStringLiteral("Vazeat")).toString();
  row.sh = q.value(QStringLiteral("Sh")).toString();
  return row;
}

// finish() releases the query's result set once all rows are read.
std::vector<QueueRow> ReadRows(const Database& db, const QString& sql, const Binds& binds) {
  std::vector<QueueRow> rows;
  QSqlQuery q = db.Run(sql, binds);
  while (q.next()) rows.push_back(ReadRow(q));
  q.finish();
  return rows;
}

// Holds all of one driver's rows in a queue. Callers test it for emptiness to learn whether he
// holds a turn there.
std::vector<QueueRow> DriverRows(const Database& db, QueueKind kind, const QString& code) {
  return ReadRows(db, QStringLiteral("Select * From %1 Where Code=:P ORDER BY r").arg(QueueTable(kind)),
                  {{QStringLiteral(":P"), code}});
}

// R and Nobat get the same number, with Nobat stored as text: with LastR 17 the row gets R 18 and
// Nobat "18". Sh gets kTurnKind. The word is waiting unless a copied row passes its own.
void InsertRow(Database& db, QueueKind kind, const QString& code, const QString& nf,
               const QString& word = qw::kRowWaiting) {
  const long long n = LastR(db, kind) + 1;
  db.Run(QStringLiteral("Insert Into %1 (R, Nobat, Code, NF, Vazeat, Sh) Values (:P1, :P2, :P3, :P4, :P5, :P6)")
             .arg(QueueTable(kind)),
         {{QStringLiteral(":P1"), n},
          {QStringLiteral(":P2"), QString::number(n)},
          {QStringLiteral(":P3"), code},
          {QStringLiteral(":P4"), nf},
          {QStringLiteral(":P5"), word},
          {QStringLiteral(":P6"), qw::kTurnKind}});
}

// Gives every driver who holds rows in `from` and none in `to` one row at the end of `to`,
// in the order of his first row in `from`, with that row's name and word.
void CopyMissingRows(Database& db, QueueKind from, QueueKind to) {
  // Only a driver's first row in `from` counts; his further rows there are skipped.
  QSet<QString> seen;
  for (const QueueRow& row : QueueRows(db, from)) {
    if (seen.contains(row.code)) continue;
    seen.insert(row.code);
    if (!DriverRows(db, to, row.code).empty()) continue;
    InsertRow(db, to, row.code, row.nf, row.vazeat);
  }
}

}  // namespace

QString QueueTable(QueueKind kind) {
  return kind == QueueKind::kInCity ? QStringLiteral("InputC") : QStringLiteral("OutPutC");
}

QString QueueListSql(QueueKind kind) { return QStringLiteral("Select * From %1 ORDER BY r").arg(QueueTable(kind)); }

// The value is read as trimmed text, so " 42" gives 42. A non-number gives 0, and an empty queue
// also gives 0, so its first row gets R 1.
long long LastR(const Database& db, QueueKind kind) {
  const QVariant v = db.Scalar(QStringLiteral("Select R From %1 ORDER BY r DESC LIMIT 1").arg(QueueTable(kind)));
  bool ok = false;
  const long long r = v.toString().trimmed().toLongLong(&ok);
  return ok ? r : 0;
}

std::vector<QueueRow> QueueRows(const Database& db, QueueKind kind) { return ReadRows(db, QueueListSql(kind), {}); }

EnterResult EnterQueues(Database& db, QueueLayout layout, const QString& code, const QString& nf,
                        const AskExtraTurn& ask_extra) {
  // Each refusal returns before anything is written or committed.
  Transaction t(db);
  const QVariant status =
      db.Scalar(QStringLiteral("Select Vazeat From R_As where Code=:P1"), {{QStringLiteral(":P1"), code}});
  // An invalid value means R_As has no row for this code.
  if (!status.isValid()) return EnterResult::kNotFound;
  const QString word = status.toString();
  if (word == qw::kDriverOnService) return EnterResult::kOnService;
  if (word == qw::kRowLeave) return EnterResult::kOnLeave;
  if (word != qw::kDriverAbsent && word != qw::kDriverReady) return EnterResult::kNotFound;
  // In the one-part layout, no in-city row is ever written.
  if (layout == QueueLayout::kTwoPart && DriverRows(db, QueueKind::kInCity, code).empty()) {
    InsertRow(db, QueueKind::kInCity, code, nf);
  }
  // Through the short-circuit, ask_extra runs only when he already has an out-of-city row. An
  // empty ask_extra never grants an extra turn.
  if (DriverRows(db, QueueKind::kOutOfCity, code).empty() || (ask_extra && ask_extra())) {
    InsertRow(db, QueueKind::kOutOfCity, code, nf);
  }
  // An absent driver becomes ready here even when no row was added because he already held every
  // row he needs.
  db.Run(QStringLiteral("Update R_As Set Vazeat=:P2 where Code=:P1"),
         {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kDriverReady}});
  t.Commit();
  return EnterResult::kEntered;
}

QString EnterRefusalMessage(EnterResult result) {
  switch (result) {
    case EnterResult::kEntered: return QString();
    case EnterResult::kOnService: return qw::kMsgOnServiceNoTurn;
    case EnterResult::kOnLeave: return qw::kMsgOnLeaveNoTurn;
    // kNotFound also covers unknown status words, and it shows the not-ready message.
    case EnterResult::kNotFound: return qw::kMsgNotReady;
  }
  return QString();
}

void CarryTurnsToLayout(Database& db, QueueLayout from, QueueLayout to) {
  if (from == to) return;
  Transaction t(db);
  if (to == QueueLayout::kOnePart) {
    CopyMissingRows(db, QueueKind::kInCity, QueueKind::kOutOfCity);
    // The in-city rows are deleted only after their drivers have been given out-of-city rows.
    db.Run(QStringLiteral("delete from InputC"));
  } else {
    // Going to the two-part layout, the out-of-city rows stay as they are.
    CopyMissingRows(db, QueueKind::kOutOfCity, QueueKind::kInCity);
  }
  t.Commit();
}

// All matching rows get the same R. A driver at R 3 and R 9 with LastR 12 ends with both rows at
// 13. If he already holds the last row at 12, he still moves to 13.
void MoveToQueueEnd(Database& db, QueueKind kind, const QString& code) {
  Transaction t(db);
  const long long n = LastR(db, kind) + 1;
  db.Run(QStringLiteral("Update %1 Set R=:P1, Nobat=:P2 where Code=:P").arg(QueueTable(kind)),
         {{QStringLiteral(":P1"), n}, {QStringLiteral(":P2"), QString::number(n)}, {QStringLiteral(":P"), code}});
  t.Commit();
}

bool RemoveTurn(Database& db, QueueKind kind, long long r, const QString& code) {
  Transaction t(db);
  // One row only: after a move to the end a driver's out-of-city rows share one position, and
  // removing one turn must not take the others with it.
  const QString table = QueueTable(kind);
  // The subquery picks a single rowid among the rows that match R, Code and the waiting word. So a
  // driver with two rows at the same R loses only one.
  QSqlQuery del = db.Run(QStringLiteral("delete from %1 where rowid = (Select rowid From %1 Where R=:P1 and "
                                        "Code=:P2 and Vazeat=:P3 LIMIT 1)")
                             .arg(table),
                         {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), code}, {QStringLiteral(":P3"), qw::kRowWaiting}});
  const bool removed = del.numRowsAffected() > 0;
  del.finish();
  // When no row matched, this return skips both the status update and the Commit.
  if (!removed) return false;
  // He turns absent only when neither queue holds any row of his, whatever its word.
  if (DriverRows(db, QueueKind::kInCity, code).empty() && DriverRows(db, QueueKind::kOutOfCity, code).empty()) {
    db.Run(QStringLiteral("Update R_AS Set Vazeat=:P2 where Code=:P1"),
           {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kDriverAbsent}});
  }
  t.Commit();
  return true;
}

// Removes every row whatever its word. The driver's R_As status is not touched.
void RemoveDriverFromQueues(Database& db, const QString& code) {
  Transaction t(db);
  db.Run(QStringLiteral("delete from InputC where Code=:P1"), {{QStringLiteral(":P1"), code}});
  db.Run(QStringLiteral("delete from OutPutC where Code=:P1"), {{QStringLiteral(":P1"), code}});
  t.Commit();
}

// Changes only the word, so R and queue order stay as they were.
void MarkQueueRows(Database& db, const QString& code, const QString& word) {
  Transaction t(db);
  db.Run(QStringLiteral("Update OutPutC Set Vazeat=:P1 where Code=:P"), {{QStringLiteral(":P1"), word}, {QStringLiteral(":P"), code}});
  db.Run(QStringLiteral("Update InputC Set Vazeat=:P1 where Code=:P"), {{QStringLiteral(":P1"), word}, {QStringLiteral(":P"), code}});
  t.Commit();
}

void RequeueAfterService(Database& db, const QString& code, QueueKind kind) {
  Transaction t(db);
  if (kind == QueueKind::kInCity) {
    MoveToQueueEnd(db, QueueKind::kInCity, code);
  } else if (DriverRows(db, QueueKind::kOutOfCity, code).size() < 2) {
    MoveToQueueEnd(db, QueueKind::kOutOfCity, code);
    MoveToQueueEnd(db, QueueKind::kInCity, code);
  } else {
    // The out-of-city turn this service used is consumed: exactly one row, the first of his.
    db.Run(QStringLiteral("delete from OutPutC where rowid = (Select rowid From OutPutC Where Code=:P1 "
                          "ORDER BY r LIMIT 1)"),
           {{QStringLiteral(":P1"), code}});
    // Heading the queue means owning the first in-city row of any status, not the first waiting
    // one.
    const std::vector<QueueRow> in_city = QueueRows(db, QueueKind::kInCity);
    if (!in_city.empty() && in_city.front().code == code) MoveToQueueEnd(db, QueueKind::kInCity, code);
  }
  t.Commit();
}

// Looks at waiting rows only. Rows on a service or on leave are passed over even when their R is
// lower.
std::optional<QueueRow> NextWaitingDriver(const Database& db, QueueKind kind) {
  const std::vector<QueueRow> rows =
      ReadRows(db, QStringLiteral("Select * From %1 Where Vazeat=:P1 ORDER BY r LIMIT 1").arg(QueueTable(kind)),
               {{QStringLiteral(":P1"), qw::kRowWaiting}});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Counts rows, not drivers. With waiting rows A (R 2), B (R 4 and R 7) and C (R 9), C ranks 4
// because B holds two places.
int WaitingPosition(const Database& db, QueueKind kind, const QString& code) {
  const std::vector<QueueRow> rows = ReadRows(
      db, QStringLiteral("Select * From %1 Where Vazeat=:P1 ORDER BY r").arg(QueueTable(kind)), {{QStringLiteral(":P1"), qw::kRowWaiting}});
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].code == code) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace cabdesk
