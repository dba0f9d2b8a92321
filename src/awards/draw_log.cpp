/*
 * Keeps each draw in GMR_Log and reads it back. RecordDraw inserts one row per drawn outcome and
 * returns its running number R, flattening the holders into tab-separated lines and the redrawn
 * tickets into a comma list. RegisterDrawnWinner takes that number and marks the row registered in
 * the same transaction as RegisterWinner. ReadDrawLog rebuilds DrawTickets and DrawOutcome from
 * the rows by parsing those texts back, so the writing and reading formats must stay in step.
 */
#include "awards/draw_log.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "accounts/money.h"
#include "awards/award_words.h"
#include "data/database.h"

namespace cabdesk {

namespace aw = award_words;

namespace {

QString KindText(DrawKind kind) { return kind == DrawKind::kCustomers ? QStringLiteral("M") : QStringLiteral("R"); }

// A name or code inside the holders' text: its separators become blanks.
QString Field(QString text) {
  // Tab and newline are the field and line separators of HoldersText. Left in a name, they would
  // give a line with other than six fields, and HoldersFrom would throw.
  return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// One line per holder: name, code, first, last, fares in hundredths, services; tab-separated.
QString HoldersText(const std::vector<TicketHolder>& holders) {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(holders.size()));
  for (const TicketHolder& h : holders) {
    // Example: name N, code C, tickets 1..5, fares of 7500050 hundredths and 3 services give
    // "N\tC\t1\t5\t7500050\t3". With no holders the text is empty.
    lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                 .arg(Field(h.name), Field(h.code))
                 .arg(h.first)
                 .arg(h.last)
                 .arg(h.total_hundredths)
                 .arg(h.services);
  }
  return lines.join(QLatin1Char('\n'));
}

// Reverses HoldersText. Empty lines are skipped, so an empty text gives no holders. Empty fields
// inside a line are kept, so a holder without a code still has six fields. A line of any other
// width throws DbError out of ReadDrawLog, and an unreadable number becomes 0 without error.
std::vector<TicketHolder> HoldersFrom(const QString& text) {
  std::vector<TicketHolder> holders;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() != 6) throw DbError(QStringLiteral("a draw's holder line is not readable: ") + line);
    TicketHolder h;
    h.name = f[0];
    h.code = f[1];
    h.first = f[2].toLongLong();
    h.last = f[3].toLongLong();
    h.total_hundredths = f[4].toLongLong();
    h.services = f[5].toInt();
    holders.push_back(std::move(h));
  }
  return holders;
}

// Example: redraws 3 and 17 give "3,17". With no redraws the text is empty, and ReadDrawLog reads
// it back as no redraws because it skips empty parts.
QString RedrawnText(const std::vector<qint64>& redrawn) {
  QStringList out;
  for (qint64 t : redrawn) out << QString::number(t);
  return out.join(QLatin1Char(','));
}

}  // namespace

std::optional<qint64> RecordDraw(Database& db, const DrawTickets& tickets, const DrawOutcome& outcome,
                                 const DrawMoment& when) {
  // Any other status writes nothing and returns nullopt, the same answer as a refused write.
  if (outcome.status != DrawStatus::kDrawn) return std::nullopt;
  try {
    Transaction t(db);
    // The next number is one above the highest in the file, or 1 when the file is empty: rows up
    // to R 7 give 8. It is read inside the same transaction as the insert.
    const qint64 r = db.Scalar(QStringLiteral("Select coalesce(max(R), 0) + 1 From GMR_Log")).toLongLong();
    db.Run(QStringLiteral("Insert Into GMR_Log (R, Sal, Mah, Kind, DateD, TimeD, UserName, Tickets, Ticket, Redrawn, "
                          "Excluded, Name, Code, Services, Total, Points, PerPoint, Holders, State) Values (:P1, :P2, "
                          ":P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, "
                          ":P19)"),
           {{QStringLiteral(":P1"), r},
            {QStringLiteral(":P2"), tickets.year},
            {QStringLiteral(":P3"), tickets.month},
            {QStringLiteral(":P4"), KindText(tickets.kind)},
            {QStringLiteral(":P5"), when.date},
            {QStringLiteral(":P6"), when.time},
            {QStringLiteral(":P7"), when.user},
            {QStringLiteral(":P8"), tickets.count},
            {QStringLiteral(":P9"), outcome.ticket},
            {QStringLiteral(":P10"), RedrawnText(outcome.redrawn)},
            {QStringLiteral(":P11"), outcome.excluded_name},
            {QStringLiteral(":P12"), outcome.name},
            {QStringLiteral(":P13"), outcome.code},
            {QStringLiteral(":P14"), outcome.services},
            {QStringLiteral(":P15"), AmountText(outcome.total_hundredths)},
            {QStringLiteral(":P16"), outcome.points},
            {QStringLiteral(":P17"), tickets.rials_per_point},
            {QStringLiteral(":P18"), HoldersText(tickets.holders)},
            {QStringLiteral(":P19"), aw::kLogNotRegistered}});
    t.Commit();
    return r;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

bool RegisterDrawnWinner(Database& db, qint64 draw, const DrawTickets& tickets, const WinnerFigures& winner) {
  try {
    Transaction t(db);
    // The winner is registered first and the log row after it, in one transaction. If either
    // fails, the function returns before Commit is called.
    if (!RegisterWinner(db, tickets.kind, tickets.year, tickets.month, winner)) return false;
    QSqlQuery q = db.Run(QStringLiteral("Update GMR_Log Set State=:P2 Where R=:P1"),
                         {{QStringLiteral(":P1"), draw}, {QStringLiteral(":P2"), aw::kLogRegistered}});
    // Exactly one row must change, so a draw number absent from GMR_Log gives false.
    if (q.numRowsAffected() != 1) return false;
    // The query is released before committing, as some Qt drivers refuse to commit while a query
    // on the connection is still active.
    q.finish();
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

// Nothing here is caught: a failed query or an unreadable holder line throws DbError to the
// caller. Rows come in R order, the order in which the draws were made.
std::vector<DrawLogEntry> ReadDrawLog(const Database& db, DrawKind kind, int year, const QString& month) {
  std::vector<DrawLogEntry> entries;
  QSqlQuery q = db.Run(QStringLiteral("Select R, DateD, TimeD, UserName, Tickets, Ticket, Redrawn, Excluded, Name, Code, "
                                      "Services, Total, Points, PerPoint, Holders, State From GMR_Log "
                                      "Where Sal=:P1 and Mah=:P2 and Kind=:P3 ORDER BY R"),
                       {{QStringLiteral(":P1"), year}, {QStringLiteral(":P2"), month}, {QStringLiteral(":P3"), KindText(kind)}});
  while (q.next()) {
    DrawLogEntry e;
    e.r = q.value(0).toLongLong();
    e.date = q.value(1).toString();
    e.time = q.value(2).toString();
    e.user = q.value(3).toString();
    e.tickets.kind = kind;
    e.tickets.year = year;
    e.tickets.month = month;
    e.tickets.count = q.value(4).toLongLong();
    // Only drawn outcomes are ever written, so every row is kDrawn. excluded_code and error are
    // not kept and stay empty.
    e.outcome.status = DrawStatus::kDrawn;
    e.outcome.ticket = q.value(5).toLongLong();
    for (const QString& t : q.value(6).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      e.outcome.redrawn.push_back(t.toLongLong());
    }
    e.outcome.excluded_name = q.value(7).toString();
    e.outcome.name = q.value(8).toString();
    e.outcome.code = q.value(9).toString();
    e.outcome.services = q.value(10).toInt();
    // Total was stored as AmountText. When StoredHundredths gives no value, the total shows as 0
    // instead of failing the read.
    const std::optional<qint64> total = StoredHundredths(q.value(11));
    e.outcome.total_hundredths = total.value_or(0);
    e.outcome.points = q.value(12).toLongLong();
    e.tickets.rials_per_point = q.value(13).toLongLong();
    e.tickets.holders = HoldersFrom(q.value(14).toString());
    // Only a State equal to kLogRegistered counts as registered; any other text reads as not
    // registered.
    e.registered = q.value(15).toString() == aw::kLogRegistered;
    entries.push_back(std::move(e));
  }
  q.finish();
  return entries;
}

}  // namespace cabdesk
