#include "calls/call_claims.h"

#include <QSqlQuery>

namespace cabdesk {
namespace {

// The two keys of a call's lock: the date's digits (yyyymmdd) times 100 plus the line, and the
// call's number. The one-key locks of the write transactions never meet these.
qint64 DateKey(const QString& work_date) {
  QString digits;
  for (const QChar c : work_date) {
    if (c.isDigit()) digits += QChar(u'0' + c.digitValue());
  }
  return digits.left(8).toLongLong();
}
int LineKey(int line) { return ((line % 100) + 100) % 100; }
Binds Keys(const QString& work_date, int r, int line) {
  return {{QStringLiteral(":P1"), int(DateKey(work_date) * 100 + LineKey(line))}, {QStringLiteral(":P2"), r}};
}

}  // namespace

ClaimResult ClaimCall(Database& db, const QString& work_date, int r, int line) {
  if (!db.IsPostgres()) return ClaimResult::kClaimed;
  Transaction t(db);
  const bool listed =
      db.Exists(QStringLiteral("select R from Log where DateT=:P1 and R=:P2 and Line=:P3"),
                {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), r}, {QStringLiteral(":P3"), line}});
  if (!listed) return ClaimResult::kGone;
  // int4: the two-key advisory locks take 32-bit keys (the dialect widens INTEGER to bigint).
  if (!db.Scalar(QStringLiteral("select pg_try_advisory_lock(CAST(:P1 AS int4), CAST(:P2 AS int4))"),
                 Keys(work_date, r, line))
           .toBool()) {
    return ClaimResult::kTakenElsewhere;
  }
  try {
    t.Commit();
  } catch (const DbError&) {
    // Not claimed after all: the lock outlives the failed transaction, so give it back.
    QSqlQuery(db.Connection())
        .exec(QStringLiteral("select pg_advisory_unlock(%1, %2)").arg(DateKey(work_date) * 100 + LineKey(line)).arg(r));
    throw;
  }
  return ClaimResult::kClaimed;
}

void ReleaseCall(Database& db, const QString& work_date, int r, int line) {
  if (!db.IsPostgres() || !db.IsOpen()) return;
  try {
    Transaction t(db);
    db.Scalar(QStringLiteral("select pg_advisory_unlock(CAST(:P1 AS int4), CAST(:P2 AS int4))"),
              Keys(work_date, r, line));
    t.Commit();
  } catch (const DbError&) {
  }
}

HeldCall::HeldCall(Database& db, const QString& work_date, int r, int line)
    : db_(db), date_(work_date), r_(r), line_(line), result_(ClaimCall(db, work_date, r, line)) {
  if (result_ != ClaimResult::kClaimed || !db.IsPostgres()) return;
  follow_ = db.WhenOpened([this] {
    // The old connection's lock went with it. Taken again only if still free and listed; a
    // failure leaves it as not held, never as held.
    try {
      result_ = ClaimCall(db_, date_, r_, line_);
    } catch (const DbError&) {
      result_ = ClaimResult::kGone;
    }
  });
}

HeldCall::~HeldCall() {
  follow_.reset();
  if (result_ == ClaimResult::kClaimed) ReleaseCall(db_, date_, r_, line_);
}

std::set<std::pair<int, int>> CallsTakenElsewhere(const Database& db, const QString& work_date) {
  std::set<std::pair<int, int>> taken;
  if (!db.IsPostgres()) return taken;
  const qint64 first = DateKey(work_date) * 100;
  QSqlQuery q = db.Run(QStringLiteral("select classid::bigint - :P1, objid::bigint from pg_locks "
                                      "where locktype='advisory' and objsubid=2 and granted "
                                      "and pid<>pg_backend_pid() "
                                      "and database=(select oid from pg_database where datname=current_database()) "
                                      "and classid::bigint between :P1 and :P2"),
                       {{QStringLiteral(":P1"), first}, {QStringLiteral(":P2"), first + 99}});
  while (q.next()) taken.insert({q.value(1).toInt(), q.value(0).toInt()});
  return taken;
}

}  // namespace cabdesk
