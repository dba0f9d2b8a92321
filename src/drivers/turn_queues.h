// The day turn queues: the in-city queue (InputC) and the out-of-city queue (OutPutC).
//
// A queue is read ordered by R. New and moved rows take LastR + 1; positions are never
// compacted, so gaps left by removed rows stay. A driver holds at most one in-city row and any
// number of out-of-city rows (extra out-of-city turns are given after a question). Row status
// words are "ورود" (waiting), "خروج" (on a service) and "مرخصي" (on leave).
//
// Every operation runs in one transaction of its own, nested in the caller's when the caller
// has one; a database error throws DbError and leaves both queues and the driver rows as they
// were.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "data/database.h"

namespace cabdesk {

enum class QueueKind { kInCity, kOutOfCity };
// QueueLayout, settings field "20": 0 both queues, 1 the out-of-city queue alone.
enum class QueueLayout { kTwoPart = 0, kOnePart = 1 };

// The table of a queue: "InputC" or "OutPutC".
QString QueueTable(QueueKind kind);

struct QueueRow {
  long long r = 0;
  QString nobat;
  QString code;
  QString nf;
  QString vazeat;
  QString sh;
};

// R of the last row of the queue ordered by R; 0 when empty or when that value is not a number.
long long LastR(const Database& db, QueueKind kind);
// All rows of a queue in turn order.
std::vector<QueueRow> QueueRows(const Database& db, QueueKind kind);
// "Select * From <queue> ORDER BY r" for a grid.
QString QueueListSql(QueueKind kind);

// Answers the question whether a driver who already holds an out-of-city turn gets another one.
using AskExtraTurn = std::function<bool()>;

enum class EnterResult {
  kEntered,
  kOnService,  // out on a service: his turn comes back when the service ends
  kOnLeave,    // on leave: his turns come back when his return is recorded
  kNotFound,   // no driver with that code, or a status word the queues do not know
};
// Gives an absent or ready driver a turn: an in-city row unless he has one (two-part layout
// only), an out-of-city row (a further one only when `ask_extra` answers yes), and the status
// "آماده". A driver out on a service or on leave is refused and nothing changes: a turn would
// make him ready while his service or leave is still open.
EnterResult EnterQueues(Database& db, QueueLayout layout, const QString& code, const QString& nf,
                        const AskExtraTurn& ask_extra);
// The message a refusal of EnterQueues shows; empty for kEntered.
QString EnterRefusalMessage(EnterResult result);

// Carries every driver's turns from the rows of one layout to the rows of the other, so that a
// change of settings field "20" leaves no driver without the rows his status needs. To the
// one-part layout: a driver with an in-city row and no out-of-city row gets an out-of-city row at
// the end of that queue, in in-city order and with the word of his row, then the in-city queue is
// emptied. To the two-part layout: every driver with out-of-city rows and no in-city row gets an
// in-city row at the end, in out-of-city order, with the word of his rows. Nothing happens when
// the layouts are equal. Runs in the caller's transaction.
void CarryTurnsToLayout(Database& db, QueueLayout from, QueueLayout to);
// Every row of the driver in that queue goes to LastR + 1, whatever its status.
void MoveToQueueEnd(Database& db, QueueKind kind, const QString& code);
// Deletes one waiting row of the driver at position `r`; when he has no row left in either queue
// he becomes absent. False (and nothing changes) when there is no such waiting row.
bool RemoveTurn(Database& db, QueueKind kind, long long r, const QString& code);
// Deletes every row of the driver from both day queues.
void RemoveDriverFromQueues(Database& db, const QString& code);
// Sets the status word of all the driver's rows in both day queues.
void MarkQueueRows(Database& db, const QString& code, const QString& word);
// Puts the driver back after a service of that kind (the caller then marks his rows waiting and
// the driver ready). In-city: to the end of the in-city queue. Out-of-city with fewer than two
// out-of-city rows: to the end of both queues. With two or more: the first of them is consumed,
// and he goes to the end of the in-city queue only if he heads it.
void RequeueAfterService(Database& db, const QString& code, QueueKind kind);

// The waiting row with the lowest R.
std::optional<QueueRow> NextWaitingDriver(const Database& db, QueueKind kind);
// Rank (1, 2, ...) of the driver's first waiting row among the waiting rows; 0 when none.
int WaitingPosition(const Database& db, QueueKind kind, const QString& code);

}  // namespace cabdesk
