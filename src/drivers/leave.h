// Leave of drivers (table Morakhasi). A ready driver steps away and keeps his turns, which
// cannot be picked meanwhile. Back on the same working date within AllowedLeaveMinutes
// (settings field "21") he keeps them; otherwise they are cancelled and he becomes absent.
// A record is identified by Code + DO + TO.
#pragma once

#include <QDateTime>
#include <QString>
#include <utility>

#include "data/database.h"

namespace cabdesk {

struct LeaveKey {
  QString code;
  QString start_date;  // DO
  QString start_time;  // TO
};

// The leaves the window lists: every open leave, and every leave that began or ended on the
// working date, narrowed by name and family prefixes (letter forms folded, typed text literal).
std::pair<QString, Binds> LeaveListQuery(const QString& work_date, const QString& name = QString(),
                                         const QString& family = QString());

// AllowedLeaveMinutes; 0 when it does not read as a whole number.
long long AllowedLeaveMinutes(const Database& db);

// Minutes from the start time text (hh:mm:ss, a blank, "صبح"/"عصر") to `now`, seconds ignored;
// 0 when the leave did not begin on the working date.
long long LeaveMinutes(const QString& start_date, const QString& start_time, const QString& work_date,
                       const QTime& now);

enum class SendOnLeaveResult { kSent, kNotReady };
// Opens a leave for a ready driver: the record, his rows "مرخصي", his status "مرخصي".
SendOnLeaveResult SendOnLeave(Database& db, const QString& code, const QString& work_date, const QDateTime& now);

enum class ReturnOutcome {
  kNothing,   // no open leave under that key
  kNotOnLeave,  // the record is open but the driver is not on leave: nothing changes
  kKept,      // "نوبت شما راننده گرامي حفظ ميگردد"
  kOtherDay,  // "تاريخ خروج شما با تاريخ ورود برابر نميباشد ..."
  kTooLong,   // "زمان مرخصي شما بيش از مقدار تعيين شده ميباشد ..."
};
struct ReturnResult {
  ReturnOutcome outcome = ReturnOutcome::kNothing;
  long long minutes = 0;
};
// Closes the open leave of a driver who is on leave (kNotOnLeave and nothing written for the
// open record of a driver who is not): return date, time, minutes and outcome; the driver's turns are kept
// (rows "ورود", status back to "آماده" while still "مرخصي") or cancelled (rows deleted, status
// "غايب").
ReturnResult ReturnFromLeave(Database& db, const LeaveKey& key, const QString& work_date, const QDateTime& now);

// Deletes a leave record; when it was the open record of a driver still on leave, he goes back
// to his turns. False when there is no such record.
bool DeleteLeave(Database& db, const LeaveKey& key);

}  // namespace cabdesk
