/*
 * Reads and writes the monthly awards table GMR, whose rows are keyed by a year number (Sal) and a
 * month name (Mah). The month helpers turn a name into its 1-based place in the shared month list;
 * LastMonthWinner uses that place to step back one month. FieldsOf gives the column names for each
 * kind, so customers and drivers share one set of winner statements. Every write runs in its own
 * Transaction and turns a DbError into false.
 */
#include "awards/awards.h"

#include <QSqlQuery>
#include <QVariant>

#include "calendar/calendar_words.h"
#include "data/database.h"

namespace cabdesk {

QStringList AwardMonthNames() {
  QStringList names;
  for (const char* n : words::kMonthNames) names << QString::fromUtf8(n);
  return names;
}

int AwardMonthNumber(const QString& name) {
  static const QStringList names = AwardMonthNames();
  // indexOf gives -1 for an unknown name, so the result is 0; the twelfth name gives 12.
  return static_cast<int>(names.indexOf(name)) + 1;
}

namespace {

const QString kSelectMonth = QStringLiteral("Select * From GMR where Sal=:P1 and Mah=:P2");

Binds MonthBinds(int year, const QString& month) {
  return {{QStringLiteral(":P1"), year}, {QStringLiteral(":P2"), month}};
}

struct KindFields {
  const char* prize;
  const char* name;
  const char* code;
  const char* points;
  const char* services;
  const char* total;
};

KindFields FieldsOf(DrawKind kind) {
  if (kind == DrawKind::kCustomers) return {"GM", "BGM", "KM", "TM", "TSM", "TKM"};
  return {"GR", "BGR", "KR", "TR", "TSR", "TKR"};
}

QString Text(const QSqlQuery& q, const char* field) { return q.value(QString::fromLatin1(field)).toString(); }

}  // namespace

MonthPrizes LoadPrizes(const Database& db, int year, const QString& month) {
  MonthPrizes p;
  QSqlQuery q = db.Run(kSelectMonth, MonthBinds(year, month));
  // Only the first matching row is read. A month with no row keeps exists false and both prizes
  // empty.
  if (q.next()) {
    p.exists = true;
    p.customer_prize = Text(q, "GM");
    p.driver_prize = Text(q, "GR");
  }
  q.finish();
  return p;
}

bool SavePrizes(Database& db, int year, const QString& month, const QString& customer_prize,
                const QString& driver_prize) {
  try {
    Transaction t(db);
    const Binds binds = {{QStringLiteral(":P1"), year},
                         {QStringLiteral(":P2"), month},
                         {QStringLiteral(":P3"), customer_prize},
                         {QStringLiteral(":P4"), driver_prize}};
    if (db.Exists(QStringLiteral("SELECT 1 FROM GMR WHERE Sal=:P1 AND Mah=:P2"), MonthBinds(year, month))) {
      db.Run(QStringLiteral("UPDATE GMR SET GM=:P3, GR=:P4 WHERE Sal=:P1 AND Mah=:P2"), binds);
    } else {
      db.Run(QStringLiteral("INSERT INTO GMR (Sal, Mah, GM, GR) VALUES (:P1, :P2, :P3, :P4)"), binds);
    }
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

std::optional<WinnerRecord> LoadWinner(const Database& db, DrawKind kind, int year, const QString& month) {
  QSqlQuery q = db.Run(kSelectMonth, MonthBinds(year, month));
  if (!q.next()) return std::nullopt;
  const KindFields f = FieldsOf(kind);
  WinnerRecord r{Text(q, f.prize), Text(q, f.name),     Text(q, f.code),
                 Text(q, f.points), Text(q, f.services), Text(q, f.total)};
  q.finish();
  return r;
}

bool RegisterWinner(Database& db, DrawKind kind, int year, const QString& month, const WinnerFigures& winner) {
  const KindFields f = FieldsOf(kind);
  // The column names spliced in by arg come only from FieldsOf's fixed table.
  const QString sql = QStringLiteral("UPDATE GMR SET %1=:P3, %2=:P4, %3=:P5, %4=:P6, %5=:P7 WHERE Sal=:P1 AND Mah=:P2")
                          .arg(QLatin1String(f.name), QLatin1String(f.code), QLatin1String(f.points),
                               QLatin1String(f.services), QLatin1String(f.total));
  try {
    Transaction t(db);
    QSqlQuery q = db.Run(sql, {{QStringLiteral(":P1"), year},
                               {QStringLiteral(":P2"), month},
                               {QStringLiteral(":P3"), winner.name},
                               {QStringLiteral(":P4"), winner.code},
                               {QStringLiteral(":P5"), winner.points},
                               {QStringLiteral(":P6"), winner.services},
                               {QStringLiteral(":P7"), winner.total}});
    // No affected row means the month has no GMR row. Returning here leaves the transaction
    // uncommitted.
    if (q.numRowsAffected() <= 0) return false;
    q.finish();
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

bool DeleteWinner(Database& db, DrawKind kind, int year, const QString& month) {
  // The blanks are single spaces, which LastMonthWinner treats as a deleted winner once trimmed.
  const QString sql = kind == DrawKind::kCustomers
                          ? QStringLiteral("Update GMR Set BGM=' ', KM=' ', TM=' ',TSM=' ',TKM=' ' where Sal=:P1 and Mah=:P2")
                          : QStringLiteral("Update GMR Set BGR=' ', KR=' ', TR=' ',TSR=' ',TKR=' ' where Sal=:P1 and Mah=:P2");
  try {
    Transaction t(db);
    db.Run(sql, MonthBinds(year, month));
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

std::optional<WinnerRecord> LastMonthWinner(const Database& db, DrawKind kind, int year, const QString& month) {
  const int number = AwardMonthNumber(month);
  // 1 (the first month) or 0 (an unknown name) has no earlier month in the same year. For month 3
  // the lookup uses list index 1, the second name.
  if (number <= 1) return std::nullopt;
  const std::optional<WinnerRecord> last = LoadWinner(db, kind, year, AwardMonthNames().at(number - 2));
  // A deleted winner leaves blanks: nobody is excluded then.
  if (!last || (last->name.trimmed().isEmpty() && last->code.trimmed().isEmpty())) return std::nullopt;
  return last;
}

}  // namespace cabdesk
