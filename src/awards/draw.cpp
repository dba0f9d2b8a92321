/*
 * Builds the numbered tickets of a monthly draw and draws one winner from them. BuildDrawTickets
 * first reads the month's prize and the amount per point. It then sums each person's counted fares
 * from KarRozA and walks the customer or driver table in stored order, giving each person one
 * ticket per full point. It writes every ticket number into GMR_Temp inside one transaction while
 * a Gauge reports progress. DrawWinner takes the in-memory DrawTickets, redraws any number held by
 * last month's winner, checks the drawn number against GMR_Temp and recounts the winner's month.
 * Amounts stay integer hundredths throughout.
 */
#include "awards/draw.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <sodium.h>

#include "data/failure_cause.h"
#include "accounts/money.h"
#include "awards/award_words.h"
#include "data/database.h"
#include "data/file_space.h"
#include "data/settings_record.h"

namespace cabdesk {

namespace aw = award_words;

const TicketHolder* DrawTickets::HolderOf(qint64 t) const {
  // Binary search over holders sorted by first ticket: upper_bound finds the first holder starting
  // after t, and the holder before it is checked. With holders 1..3 and 4..9, t=5 reaches the end,
  // steps back to 4..9 and returns that holder. Numbers outside 1..count give null.
  if (t < 1 || t > count) return nullptr;
  auto it = std::upper_bound(holders.begin(), holders.end(), t,
                             [](qint64 v, const TicketHolder& h) { return v < h.first; });
  if (it == holders.begin()) return nullptr;
  --it;
  return t <= it->last ? &*it : nullptr;
}

// Drops a trailing fraction zero: 1205 gives "12.05", -1250 gives "-12.5" and 1200 gives "12".
QString AmountText(qint64 hundredths) {
  const bool negative = hundredths < 0;
  const qint64 m = negative ? -hundredths : hundredths;
  QString text = QString::number(m / 100);
  if (m % 100 != 0) {
    QString fraction = QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
    if (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    text += QLatin1Char('.') + fraction;
  }
  return negative ? QLatin1Char('-') + text : text;
}

namespace {

// A service's customer code as the statement "Code_M=:P1" compares it: Code_M is a number column,
// so a code text that reads as a number ("007") meets the number (7).
QString NumericKey(const QVariant& v) {
  // A null code gives an empty key, which ReadMonth skips. The prefix keeps numbers and texts
  // apart: 7, 7.0 and the text "007" all give "n7", while "A7" gives "tA7".
  if (v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return QLatin1Char('n') + QString::number(v.toLongLong());
    case QMetaType::Double: {
      const double d = v.toDouble();
      // Whole doubles below 9e15 in size are exact as integers and are converted. Any other double
      // is compared as text.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
        return QLatin1Char('n') + QString::number(static_cast<qint64>(d));
      }
      return QLatin1Char('t') + v.toString();
    }
    default:
      break;
  }
  bool ok = false;
  const qint64 n = v.toString().trimmed().toLongLong(&ok);
  if (ok) return QLatin1Char('n') + QString::number(n);
  return QLatin1Char('t') + v.toString();
}

// Driver codes are text and compare as text.
QString TextKey(const QVariant& v) { return v.isNull() ? QString() : QLatin1Char('t') + v.toString(); }

// A stored fare; an empty fare counts nothing, an unreadable one stops the build.
qint64 FareHundredths(const QVariant& v) {
  // A null fare or blank text counts as zero. A value that StoredHundredths cannot read throws
  // DbError, which ends the build or draw that asked for it.
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return 0;
  const std::optional<qint64> h = StoredHundredths(v);
  if (!h) throw DbError(QStringLiteral("unreadable fare %1").arg(v.toString()));
  return *h;
}

// Running figures of one person for the month. Each service overwrites name and code, so the last
// row in TK, RR order wins.
struct MonthFigures {
  qint64 total = 0;  // hundredths
  int services = 0;
  QString name;  // of the last service
  QString code;  // of the last service
};

Binds YearMonth(int year, int month) { return {{QStringLiteral(":P1"), year}, {QStringLiteral(":P2"), month}}; }

// Every counted service of the month, once, grouped by person in the order of TK.
QHash<QString, MonthFigures> ReadMonth(const Database& db, DrawKind kind, int year, int month) {
  // Keyed by NumericKey for customers and TextKey for drivers, the same keys that WalkHolders
  // looks up.
  QHash<QString, MonthFigures> by_person;
  const bool customers = kind == DrawKind::kCustomers;
  Binds binds = YearMonth(year, month);
  QString sql;
  if (customers) {
    // A customer's paid fares: paid to the driver, or settled later with the agency.
    sql = QStringLiteral(
        "SELECT Code_M, Price, NF_M, Family FROM KarRozA WHERE Sal=:P1 AND Mah=:P2 AND (Pardakht=:P3 OR TasM=1) "
        "ORDER BY TK, RR");
    binds.push_back({QStringLiteral(":P3"), aw::kPaidWord});
  } else {
    sql = QStringLiteral("SELECT Code_R, Price, NF_R FROM KarRozA WHERE Sal=:P1 AND Mah=:P2 ORDER BY TK, RR");
  }
  QSqlQuery q = db.Run(sql, binds);
  while (q.next()) {
    const QVariant code = q.value(0);
    const QString key = customers ? NumericKey(code) : TextKey(code);
    if (key.isEmpty()) continue;
    MonthFigures& f = by_person[key];
    f.total = AddHundredths(f.total, FareHundredths(q.value(1)));
    ++f.services;
    // A customer's name is NF_M and Family joined by a space; a driver's name is NF_R alone.
    f.name = customers ? q.value(2).toString() + QLatin1Char(' ') + q.value(3).toString() : q.value(2).toString();
    f.code = code.toString();
  }
  q.finish();
  return by_person;
}

class Gauge {
 public:
  explicit Gauge(const DrawProgress& progress) : progress_(progress) {}
  // Percentages are clamped to 0..100 and passed on only when they change and a callback is set,
  // so calling this from a loop adds no work.
  void Show(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (progress_ && percent != shown_) {
      shown_ = percent;
      progress_(percent);
    }
  }

 private:
  const DrawProgress& progress_;
  int shown_ = -1;
};

// Holders in walk order, numbered from ticket 1. The walk takes 10% of the gauge.
std::vector<TicketHolder> WalkHolders(const Database& db, DrawKind kind, int year, int month, qint64 per_point,
                                      Gauge& gauge, bool* too_many) {
  const bool customers = kind == DrawKind::kCustomers;
  const QHash<QString, MonthFigures> figures = ReadMonth(db, kind, year, month);
  const QString table = customers ? QStringLiteral("Customer") : QStringLiteral("R_AS");
  // The rows are counted separately so that the walk's share of the gauge can be walked*10/rows.
  // An empty table shows 10 at once.
  const qint64 rows = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
  QSqlQuery q = db.Run(QStringLiteral("SELECT Code FROM %1 ORDER BY rowid").arg(table));
  std::vector<TicketHolder> holders;
  // Hundredths per point: a per_point of 5000 gives 500000, and a total of 1730000 then yields 3
  // tickets.
  const qint64 point = per_point * 100;
  qint64 next = 1;
  qint64 walked = 0;
  *too_many = false;
  while (q.next()) {
    gauge.Show(rows > 0 ? static_cast<int>(walked * 10 / rows) : 10);
    ++walked;
    const QVariant code = q.value(0);
    const auto it = figures.constFind(customers ? NumericKey(code) : TextKey(code));
    // People with no counted service, or with less than one full point, get no tickets and use no
    // numbers.
    if (it == figures.constEnd() || it->total < point) continue;
    const qint64 points = it->total / point;
    // Stops before numbering past kMaxDrawTickets. The caller discards the holders gathered so
    // far.
    if (next - 1 + points > kMaxDrawTickets) {
      *too_many = true;
      break;
    }
    TicketHolder h;
    h.name = it->name;
    h.code = customers ? it->code : code.toString();
    // Numbers run on without gaps: a first holder with 3 points takes 1..3, and the next one
    // starts at 4.
    h.first = next;
    h.last = next + points - 1;
    h.total_hundredths = it->total;
    h.services = it->services;
    next = h.last + 1;
    holders.push_back(std::move(h));
  }
  q.finish();
  gauge.Show(10);
  return holders;
}

// One statement writes a run of consecutive tickets of one holder.
constexpr qint64 kTicketsPerStatement = 65536;

void WriteTickets(const Database& db, DrawKind kind, const std::vector<TicketHolder>& holders, qint64 count,
                  Gauge& gauge) {
  QSqlQuery insert(db.Connection());
  QString sql = QStringLiteral(
      "WITH RECURSIVE t(i) AS (SELECT CAST(:P1 AS BIGINT) UNION ALL SELECT i + 1 FROM t WHERE i < CAST(:P2 AS BIGINT)) "
      "INSERT INTO GMR_Temp (R, Name, Code) SELECT i, :P3, :P4 FROM t");
  if (!db.IsPostgres()) {
    // On SQLite a run's numbers come from a table of 0 .. kTicketsPerStatement - 1 kept for the
    // connection (in its temporary schema, outside the year file): stepping a recursive query
    // for each ticket cost as much as writing the ticket.
    db.Run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ticket_offsets (n INTEGER PRIMARY KEY)"));
    // The table is refilled only when its top offset is missing, so later builds on the same
    // connection reuse it.
    if (!db.Scalar(QStringLiteral("SELECT 1 FROM temp.ticket_offsets WHERE n = %1").arg(kTicketsPerStatement - 1))
             .isValid()) {
      db.Run(QStringLiteral("DELETE FROM temp.ticket_offsets"));
      db.Run(QStringLiteral("WITH RECURSIVE t(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM t WHERE i < %1) "
                            "INSERT INTO temp.ticket_offsets (n) SELECT i FROM t")
                 .arg(kTicketsPerStatement - 1));
    }
    sql = QStringLiteral("INSERT INTO GMR_Temp (R, Name, Code) SELECT :P1 + n, :P3, :P4 FROM temp.ticket_offsets "
                         "WHERE n <= :P2 - :P1 ORDER BY n");
  }
  if (!insert.prepare(sql)) throw DbError(QStringLiteral("cannot prepare the ticket statement"));
  for (const TicketHolder& h : holders) {
    // Driver tickets store an empty code; DrawWinner takes a driver's code from the holder list
    // instead.
    const QString code = kind == DrawKind::kCustomers ? h.code : QString(QLatin1String(""));
    // A holder with tickets 1..100000 is written in two statements: 1..65536 and 65537..100000.
    for (qint64 from = h.first; from <= h.last; from += kTicketsPerStatement) {
      const qint64 to = std::min(h.last, from + kTicketsPerStatement - 1);
      insert.bindValue(QStringLiteral(":P1"), from);
      insert.bindValue(QStringLiteral(":P2"), to);
      insert.bindValue(QStringLiteral(":P3"), h.name);
      insert.bindValue(QStringLiteral(":P4"), code);
      if (!insert.exec()) throw DbError(QStringLiteral("ticket %1 not written").arg(from));
      // The gauge moves from 10 to 100 with the last number written. count is at least that number
      // whenever a holder exists, so there is no division by zero.
      gauge.Show(10 + static_cast<int>(to * 90 / count));
    }
  }
  insert.finish();
}

}  // namespace

BuildResult BuildDrawTickets(Database& db, DrawKind kind, int year, const QString& month,
                             const DrawProgress& progress) {
  BuildResult result;
  result.tickets.kind = kind;
  result.tickets.year = year;
  result.tickets.month = month;
  const int month_number = AwardMonthNumber(month);
  Gauge gauge(progress);
  try {
    // A missing prize or per-point amount returns before any write, and those returns also skip
    // the clearing at the end.
    const MonthPrizes prizes = LoadPrizes(db, year, month);
    const QString prize = kind == DrawKind::kCustomers ? prizes.customer_prize : prizes.driver_prize;
    if (prize.trimmed().isEmpty()) {
      result.status = BuildStatus::kNoPrize;
      return result;
    }
    const qint64 per_point =
        ReadSettingInt(db, kind == DrawKind::kCustomers ? QStringLiteral("14") : QStringLiteral("1"), 0);
    if (per_point <= 0) {
      result.status = BuildStatus::kNoPointSize;
      return result;
    }
    result.tickets.rials_per_point = per_point;
    gauge.Show(0);
    Transaction t(db);
    // Deleting the old tickets in the same transaction means a build either replaces them whole
    // or, on rollback, restores them until the clear below.
    db.Run(QStringLiteral("delete from GMR_Temp"));
    bool too_many = false;
    std::vector<TicketHolder> holders = WalkHolders(db, kind, year, month_number, per_point, gauge, &too_many);
    if (too_many) {
      result.status = BuildStatus::kTooMany;  // rolled back by the guard
    } else {
      // The last holder's last number is the ticket count. No holders gives 0 and a built, empty
      // list.
      const qint64 count = holders.empty() ? 0 : holders.back().last;
      WriteTickets(db, kind, holders, count, gauge);
      t.Commit();
      gauge.Show(100);
      result.tickets.count = count;
      result.tickets.holders = std::move(holders);
      result.status = BuildStatus::kBuilt;
    }
  } catch (const std::exception& e) {
    // Any std::exception from reading, walking or writing empties the in-memory list, so
    // DrawWinner then sees no tickets.
    result.status = BuildStatus::kFailed;
    result.error = QString::fromUtf8(e.what());
    result.cause = FailureCause(e);
    result.tickets.holders.clear();
    result.tickets.count = 0;
  }
  if (result.status != BuildStatus::kBuilt) {
    // The rollback brought back whatever an earlier build left: no ticket may stay.
    ClearDrawTickets(db);
  }
  return result;
}

// Runs its own transaction after the build's transaction has ended, so it also deletes whatever a
// rollback restored.
bool ClearDrawTickets(Database& db) {
  try {
    Transaction t(db);
    db.Run(QStringLiteral("delete from GMR_Temp"));
    t.Commit();
  } catch (const DbError&) {
    return false;
  }
  // A month's tickets can take more room than the rest of the year: the space goes back to the
  // disk. Failing that, the tickets are gone all the same and the room stays for the next build.
  QString cause;
  if (!ReclaimFreeSpace(db, &cause)) qWarning("the draw tickets' space was not given back: %s", qPrintable(cause));
  return true;
}

SodiumTicketGenerator::SodiumTicketGenerator() {
  // A failed sodium_init throws from the constructor. As a function-local static, the generator is
  // then constructed again the next time it is reached.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// randombytes_uniform returns a uniformly distributed value from 0 up to, but not including,
// upper_bound.
quint32 SodiumTicketGenerator::Uniform(quint32 upper_bound) { return randombytes_uniform(upper_bound); }

DrawOutcome DrawWinner(const Database& db, const DrawTickets& tickets, TicketGenerator& generator) {
  DrawOutcome out;
  if (tickets.count <= 0 || tickets.holders.empty()) {
    out.status = DrawStatus::kNoTickets;
    return out;
  }
  try {
    // Last month's winner is looked up by the tickets' own kind, year and month. An absent or
    // deleted winner excludes nobody.
    const std::optional<WinnerRecord> last = LastMonthWinner(db, tickets.kind, tickets.year, tickets.month);
    if (last) {
      out.excluded_name = last->name.trimmed();
      out.excluded_code = last->code.trimmed();
    }
    const bool customers = tickets.kind == DrawKind::kCustomers;
    const QString excluded_key = customers ? NumericKey(out.excluded_code) : TextKey(out.excluded_code);
    const QString excluded_name = out.excluded_name.simplified();
    // A stored code decides the match, compared with the same keys as the build. Only when the
    // code is blank is the whitespace-normalised name compared instead.
    auto is_last_winner = [&](const TicketHolder& h) {
      if (!last) return false;
      if (!out.excluded_code.isEmpty()) {
        return (customers ? NumericKey(h.code.trimmed()) : TextKey(h.code.trimmed())) == excluded_key;
      }
      return !excluded_name.isEmpty() && h.name.simplified() == excluded_name;
    };
    // Eligible tickets belong to everyone except last month's winner. Zero means every ticket is
    // his.
    qint64 eligible = 0;
    for (const TicketHolder& h : tickets.holders) {
      if (!is_last_winner(h)) eligible += h.Count();
    }
    if (eligible == 0) {
      out.status = DrawStatus::kNoOtherCandidate;
      return out;
    }
    // Redrawing ends with certainty for a uniform source; the bound only stops a broken one.
    const qint64 max_tries = 64 * (tickets.count / eligible + 1) + 64;
    const TicketHolder* holder = nullptr;
    for (qint64 tries = 0; tries < max_tries; ++tries) {
      // Adding one to the uniform value over 0..count-1 gives a ticket from 1 to count, each
      // equally likely.
      const qint64 t = static_cast<qint64>(generator.Uniform(static_cast<quint32>(tickets.count))) + 1;
      const TicketHolder* h = tickets.HolderOf(t);
      // A number that maps to no holder stops the loop. holder then stays null and only an error
      // is returned.
      if (!h) break;
      if (is_last_winner(*h)) {
        // Numbers that fall on last month's winner are recorded in redrawn and drawn again, so
        // every eligible ticket keeps an equal chance.
        out.redrawn.push_back(t);
        continue;
      }
      out.ticket = t;
      holder = h;
      break;
    }
    if (!holder) {
      out.error = QStringLiteral("no ticket drawn");
      return out;
    }
    QSqlQuery q = db.Run(QStringLiteral("Select * From GMR_Temp where R=:P1 ORDER BY R"),
                         {{QStringLiteral(":P1"), out.ticket}});
    // The stored row must carry the same name as the in-memory holder, so a GMR_Temp that changed
    // since the build is caught.
    if (!q.next() || q.value(QStringLiteral("Name")).toString() != holder->name) {
      out.error = QStringLiteral("ticket %1 is not in the list as built").arg(out.ticket);
      return out;
    }
    out.name = q.value(QStringLiteral("Name")).toString();
    const QString ticket_code = q.value(QStringLiteral("Code")).toString();
    q.finish();

    // One person's services are found by his code's index; the month is checked on those rows
    // ("+" keeps the month index, which holds every service of the month, out of the plan).
    const QString sql =
        customers ? QStringLiteral("SELECT Code_M, Price FROM KarRozA WHERE Code_M=:P1 AND +Sal=:P2 AND +Mah=:P3 ORDER BY TK, RR")
                  : QStringLiteral("SELECT Code_R, Price FROM KarRozA WHERE Code_R=:P1 AND +Sal=:P2 AND +Mah=:P3 ORDER BY TK, RR");
    // A customer's services are found by the code stored with the ticket. Driver tickets hold no
    // code, so the holder's code is used. Mah is bound as the month's number here, while GMR keeps
    // the month's name.
    QSqlQuery s = db.Run(sql, {{QStringLiteral(":P1"), customers ? ticket_code : holder->code},
                               {QStringLiteral(":P2"), tickets.year},
                               {QStringLiteral(":P3"), AwardMonthNumber(tickets.month)}});
    // The winner's figures are recounted over all of his services in the month, without the paid
    // filter used for customers' tickets. The total and points shown can therefore exceed what
    // earned his tickets.
    while (s.next()) {
      out.code = s.value(0).toString();
      out.total_hundredths = AddHundredths(out.total_hundredths, FareHundredths(s.value(1)));
      ++out.services;
    }
    s.finish();
    const qint64 point = tickets.rials_per_point * 100;
    out.points = point > 0 && out.total_hundredths >= point ? out.total_hundredths / point : 0;
    out.status = DrawStatus::kDrawn;
  } catch (const std::exception& e) {
    out.status = DrawStatus::kFailed;
    out.error = QString::fromUtf8(e.what());
  }
  return out;
}

}  // namespace cabdesk
