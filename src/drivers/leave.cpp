/*
 * Handles drivers' leave in Morakhasi and R_As. It builds the list query, reads the allowed
 * minutes setting and measures minutes from the stored start time text. Three writing operations
 * (send on leave, return from leave and delete a leave) each run in one Transaction that is
 * committed only at the end. Each of them changes the driver's queue rows through MarkQueueRows or
 * RemoveDriverFromQueues and his status through SetStatus. A leave is keyed by Code, DO and TO,
 * and counts as open while DI is null or empty. Return and delete first check that the driver is
 * still on leave before touching his status or turns.
 */
#include "drivers/leave.h"

#include <QSqlQuery>

#include "calendar/calendar_words.h"
#include "calendar/jalali.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"

namespace cabdesk {
namespace qw = queue_words;

namespace {

// Removes every slash, so a working date written with slashes is stored in DOI and DII as digits
// only.
QString DateDigits(const QString& date) { return QString(date).remove(QLatin1Char('/')); }

// Binds the three key fields under :P, :P2 and :P3, so each statement that uses these binds must
// name exactly those placeholders.
Binds KeyBinds(const LeaveKey& key) {
  return {{QStringLiteral(":P"), key.code}, {QStringLiteral(":P2"), key.start_date}, {QStringLiteral(":P3"), key.start_time}};
}

// With only_when empty the status is set unconditionally. Otherwise it changes only while Vazeat
// still equals only_when, so a driver whose status moved on in the meantime keeps it.
void SetStatus(Database& db, const QString& code, const QString& word, const QString& only_when = QString()) {
  if (only_when.isEmpty()) {
    db.Run(QStringLiteral("Update R_As Set Vazeat=:P1 where Code=:P"), {{QStringLiteral(":P1"), word}, {QStringLiteral(":P"), code}});
  } else {
    db.Run(QStringLiteral("Update R_As Set Vazeat=:P1 where Code=:P and Vazeat=:P2"),
           {{QStringLiteral(":P1"), word}, {QStringLiteral(":P"), code}, {QStringLiteral(":P2"), only_when}});
  }
}

// Compares Vazeat with qw::kRowLeave, the same word SendOnLeave writes both to the queue rows and
// to the status.
bool DriverOnLeave(const Database& db, const QString& code) {
  return db.Exists(QStringLiteral("Select * From R_As where Code=:P1 and Vazeat=:P2"),
                   {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kRowLeave}});
}

}  // namespace

// DII=0 picks the open leaves, because SendOnLeave inserts DII as 0. DI or DO equal to the working
// date adds leaves ended or begun that day. "DO" is quoted because DO is an SQL keyword.
std::pair<QString, Binds> LeaveListQuery(const QString& work_date, const QString& name, const QString& family) {
  QString sql = QStringLiteral("Select * From Morakhasi Where (DII=:P2 OR DI=:P1 Or \"DO\"=:P1)");
  Binds binds = {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), 0}};
  // Each narrowing clause and its bind is added only when its box is non-empty, so empty boxes
  // list everything the date condition allows.
  if (!name.isEmpty()) {
    sql += QStringLiteral(" and %1 LIKE :P3 ESCAPE '\\'").arg(FoldedColumnSql(QStringLiteral("Name")));
    binds.push_back({QStringLiteral(":P3"), LikePrefixPattern(name)});
  }
  if (!family.isEmpty()) {
    sql += QStringLiteral(" and %1 LIKE :P4 ESCAPE '\\'").arg(FoldedColumnSql(QStringLiteral("Family")));
    binds.push_back({QStringLiteral(":P4"), LikePrefixPattern(family)});
  }
  sql += QStringLiteral(" ORDER BY Code");
  return {sql, binds};
}

// Settings field "21", read as a whole number with 0 as the default.
long long AllowedLeaveMinutes(const Database& db) { return ReadSettingInt(db, QStringLiteral("21"), 0); }

// The hour is read at characters 0-1, the minute at 3-4 and the half-day word at 9-11. Example:
// "03:20:00 " followed by the afternoon word gives hour 15, and at 16:05 the result is (16-15)*60
// + (5-20) = 45. A morning 12 becomes hour 0.
long long LeaveMinutes(const QString& start_date, const QString& start_time, const QString& work_date,
                       const QTime& now) {
  if (start_date != work_date) return 0;
  int hour = start_time.mid(0, 2).toInt();
  const int minute = start_time.mid(3, 2).toInt();
  const QString half = start_time.mid(9, 3);
  // The half-day words are compared after QString::fromUtf8, so start_time must carry them exactly
  // as LongTimeText writes them.
  if (half == QString::fromUtf8(words::kAfternoon) && hour >= 1 && hour <= 11) hour += 12;
  if (half == QString::fromUtf8(words::kMorning) && hour == 12) hour = 0;
  return (now.hour() - hour) * 60LL + (now.minute() - minute);
}

// The readiness check and the writes share one transaction. kNotReady returns before any write,
// leaving the transaction uncommitted.
SendOnLeaveResult SendOnLeave(Database& db, const QString& code, const QString& work_date, const QDateTime& now) {
  Transaction t(db);
  QSqlQuery q = db.Run(QStringLiteral("Select Name, Family From R_AS Where Code=:P1 and Vazeat=:P2"),
                       {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kDriverReady}});
  if (!q.next()) return SendOnLeaveResult::kNotReady;
  const QString name = q.value(0).toString();
  const QString family = q.value(1).toString();
  // Releases the select before the insert and updates run on the same connection.
  q.finish();
  // DII 0 and an unset DI are what make this record open for LeaveListQuery and ReturnFromLeave.
  db.Run(QStringLiteral("Insert Into Morakhasi (Code, Name, Family, \"DO\", DOI, \"TO\", DII, VZ) "
                        "Values (:P1, :P2, :P3, :P4, :P5, :P6, 0, :P7)"),
         {{QStringLiteral(":P1"), code},
          {QStringLiteral(":P2"), name},
          {QStringLiteral(":P3"), family},
          {QStringLiteral(":P4"), work_date},
          {QStringLiteral(":P5"), DateDigits(work_date)},
          {QStringLiteral(":P6"), LongTimeText(now.time())},
          {QStringLiteral(":P7"), qw::kLeaveOpen}});
  // The queue rows are marked before the status is set; both writes fall under the same commit.
  MarkQueueRows(db, code, qw::kRowLeave);
  SetStatus(db, code, qw::kRowLeave);
  t.Commit();
  return SendOnLeaveResult::kSent;
}

ReturnResult ReturnFromLeave(Database& db, const LeaveKey& key, const QString& work_date, const QDateTime& now) {
  Transaction t(db);
  ReturnResult result;
  // The open condition (DI null or empty) means an already closed leave is never closed a second
  // time.
  const bool open = db.Exists(QStringLiteral("Select * From Morakhasi where Code=:P and \"DO\"=:P2 and \"TO\"=:P3 "
                                             "and (DI IS NULL or DI='')"),
                              KeyBinds(key));
  // No open record gives the default result, kNothing with 0 minutes, and nothing is written.
  if (!open) return result;
  // Only the open leave of a driver who is on leave: a driver who is back at work, out on a
  // service or absent keeps his state, or his service would be stranded without him.
  if (!DriverOnLeave(db, key.code)) {
    result.outcome = ReturnOutcome::kNotOnLeave;
    return result;
  }
  // On another day LeaveMinutes gives 0, but same_day is false, so the turns are still cancelled.
  // With 30 allowed minutes, 45 spent gives kTooLong and 20 spent gives kKept.
  const long long m = LeaveMinutes(key.start_date, key.start_time, work_date, now.time());
  const long long allowed = AllowedLeaveMinutes(db);
  const bool same_day = key.start_date == work_date;
  const bool kept = same_day && m <= allowed;
  Binds binds = KeyBinds(key);
  binds.push_back({QStringLiteral(":P4"), work_date});
  binds.push_back({QStringLiteral(":P5"), DateDigits(work_date)});
  binds.push_back({QStringLiteral(":P6"), LongTimeText(now.time())});
  // The minutes are stored in TimeK as text.
  binds.push_back({QStringLiteral(":P7"), QString::number(m)});
  binds.push_back({QStringLiteral(":P8"), kept ? qw::kLeaveKept : qw::kLeaveCancelled});
  // The update repeats the open condition, so it closes only the record that was checked as open.
  db.Run(QStringLiteral("Update Morakhasi Set DI=:P4, DII=:P5, TI=:P6, TimeK=:P7, VZ=:P8 "
                        "where Code=:P and \"DO\"=:P2 and \"TO\"=:P3 and (DI IS NULL or DI='')"),
         binds);
  if (kept) {
    MarkQueueRows(db, key.code, qw::kRowWaiting);
    // Goes back to ready only while the status is still the leave word.
    SetStatus(db, key.code, qw::kDriverReady, qw::kRowLeave);
    result.outcome = ReturnOutcome::kKept;
  } else {
    // Cancelled turns are deleted outright and the driver becomes absent, whatever his status was.
    RemoveDriverFromQueues(db, key.code);
    SetStatus(db, key.code, qw::kDriverAbsent);
    result.outcome = same_day ? ReturnOutcome::kTooLong : ReturnOutcome::kOtherDay;
  }
  result.minutes = m;
  t.Commit();
  return result;
}

bool DeleteLeave(Database& db, const LeaveKey& key) {
  // was_open is read before the delete because the row is gone afterwards.
  Transaction t(db);
  // The turns come back only when the record deleted is the open one: deleting an old, closed
  // record of a driver who is on a newer leave must not put him back while he is away.
  const bool was_open = db.Exists(QStringLiteral("Select * From Morakhasi where Code=:P and \"DO\"=:P2 and "
                                                 "\"TO\"=:P3 and (DI IS NULL or DI='')"),
                                  KeyBinds(key));
  QSqlQuery del = db.Run(QStringLiteral("delete from Morakhasi where Code=:P and \"DO\"=:P2 and \"TO\"=:P3"), KeyBinds(key));
  // No matching record returns false with nothing committed and the driver untouched.
  const bool deleted = del.numRowsAffected() > 0;
  // Releases the delete before DriverOnLeave and the updates run.
  del.finish();
  if (!deleted) return false;
  // Only a driver who is still on leave gets his turns back: the rows of a driver who has since
  // gone out on a service must stay "خروج", or he could be dispatched twice.
  if (was_open && DriverOnLeave(db, key.code)) {
    MarkQueueRows(db, key.code, qw::kRowWaiting);
    SetStatus(db, key.code, qw::kDriverReady, qw::kRowLeave);
  }
  t.Commit();
  return true;
}

}  // namespace cabdesk
