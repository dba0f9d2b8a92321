// The kept record of every draw (GMR_Log): one row written when a ticket is drawn, before anyone
// sees the winner, with the month and kind, the date, time and operator, the number of tickets, the
// ticket drawn (and the tickets of last month's winner drawn again), the person drawn, his figures
// and the holders' ticket ranges. Its state says whether the winner was registered; a draw closed
// without registering stays "not registered", so drawing again until another person wins leaves a
// trace of every draw before. The winners window lists a month's draws and prints any of them
// again, as the draw record printed at the time.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "awards/awards.h"
#include "awards/draw.h"

namespace cabdesk {
class Database;

struct DrawLogEntry {
  qint64 r = 0;  // running number over the file
  QString date;  // 'yyyy/mm/dd' (Jalali) and the long time text of the moment drawn
  QString time;
  QString user;
  bool registered = false;
  DrawTickets tickets;  // as built for the draw (holders and their ranges)
  DrawOutcome outcome;  // as drawn
};

struct DrawMoment {
  QString date;  // 'yyyy/mm/dd'
  QString time;  // long time text
  QString user;  // the operator logged in
};

// Writes the draw in its own transaction; its number, or nullopt when the database refused (the
// draw must then not be shown). Only a drawn outcome (kDrawn) is written.
std::optional<qint64> RecordDraw(Database& db, const DrawTickets& tickets, const DrawOutcome& outcome,
                                 const DrawMoment& when);

// RegisterWinner and the draw's state "registered", in one transaction. False when nothing was
// written.
bool RegisterDrawnWinner(Database& db, qint64 draw, const DrawTickets& tickets, const WinnerFigures& winner);

// The draws of a month and kind, in the order made. Throws DbError when they cannot be read.
std::vector<DrawLogEntry> ReadDrawLog(const Database& db, DrawKind kind, int year, const QString& month);

}  // namespace cabdesk
