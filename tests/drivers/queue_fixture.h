// A fresh yearly file with drivers and queue rows written directly, and a compact text form of
// the whole queue state, used by the turn, night and leave tests.
//
// State text: "in[1:7:W 5:8:X] out[3:7:W] drv[7:R 8:S]". A row is R:Code:word, a driver
// Code:status. Row words: W "ورود", X "خروج", L "مرخصي". Driver statuses: R "آماده",
// A "غايب", S "سرويس", L "مرخصي". A row whose Nobat differs from its R shows it as "R/Nobat".
#pragma once

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "drivers/queue_words.h"

namespace cabdesk::testing {

// Maps a row letter of the state text to the word stored in Vazeat. An unknown letter passes
// through unchanged, so Seed writes it exactly as typed.
inline QString RowWord(const QString& letter) {
  namespace qw = queue_words;
  if (letter == QLatin1String("W")) return qw::kRowWaiting;
  if (letter == QLatin1String("X")) return qw::kRowOut;
  if (letter == QLatin1String("L")) return qw::kRowLeave;
  return letter;
}
// Reads a stored row word back as its letter. An unknown word comes out as "?" followed by the
// word, so an unexpected value shows up in a failed comparison instead of passing for a known
// letter.
inline QString RowLetter(const QString& word) {
  namespace qw = queue_words;
  if (word == qw::kRowWaiting) return QStringLiteral("W");
  if (word == qw::kRowOut) return QStringLiteral("X");
  if (word == qw::kRowLeave) return QStringLiteral("L");
  return QStringLiteral("?") + word;
}
// Maps driver status letters. L maps to the same word as a leave row (kRowLeave), so a driver on
// leave and his leave row carry one word.
inline QString StatusWord(const QString& letter) {
  namespace qw = queue_words;
  if (letter == QLatin1String("R")) return qw::kDriverReady;
  if (letter == QLatin1String("A")) return qw::kDriverAbsent;
  if (letter == QLatin1String("S")) return qw::kDriverOnService;
  if (letter == QLatin1String("L")) return qw::kRowLeave;
  return letter;
}
// Reads a stored driver status back as its letter. An unrecognised word comes out as "?" followed
// by the word, as in RowLetter.
inline QString StatusLetter(const QString& word) {
  namespace qw = queue_words;
  if (word == qw::kDriverReady) return QStringLiteral("R");
  if (word == qw::kDriverAbsent) return QStringLiteral("A");
  if (word == qw::kDriverOnService) return QStringLiteral("S");
  if (word == qw::kRowLeave) return QStringLiteral("L");
  return QStringLiteral("?") + word;
}

// Inserts one R_AS row whose R is the code as a number and whose Code is the text. For "7" the
// name is "N7", the family "F7" and the phone "09127". Car fields are fixed, and malek, komo and
// tp_b default to empty, 0 and 1499/01/01.
inline void AddDriver(Database& db, const QString& code, const QString& status_word, const QString& malek = QString(),
                      long long komo = 0, const QVariant& tp_b = QStringLiteral("1499/01/01")) {
  db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Vazeat, Komo, Malek, Tel, Type, Color, Number_M, TP_B) "
                        "Values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12)"),
         {{QStringLiteral(":P1"), code.toLongLong()}, {QStringLiteral(":P2"), code},
          {QStringLiteral(":P3"), QStringLiteral("N") + code}, {QStringLiteral(":P4"), QStringLiteral("F") + code},
          {QStringLiteral(":P5"), status_word}, {QStringLiteral(":P6"), komo}, {QStringLiteral(":P7"), malek},
          {QStringLiteral(":P8"), QStringLiteral("0912") + code}, {QStringLiteral(":P9"), QStringLiteral("Pride")},
          {QStringLiteral(":P10"), QStringLiteral("White")}, {QStringLiteral(":P11"), QStringLiteral("12-345")},
          {QStringLiteral(":P12"), tp_b}});
}

// The table name is formatted into the SQL because it cannot be bound. Nobat is written as the
// text of R and Sh as kTurnKind, so Rows never shows a seeded row as "R/Nobat" or "!sh".
inline void AddRow(Database& db, const QString& table, long long r, const QString& code, const QString& word) {
  db.Run(QStringLiteral("Insert Into %1 (R, Nobat, Code, NF, Vazeat, Sh) Values (:P1, :P2, :P3, :P4, :P5, :P6)").arg(table),
         {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), QString::number(r)}, {QStringLiteral(":P3"), code},
          {QStringLiteral(":P4"), QStringLiteral("N") + code + QStringLiteral(" F") + code},
          {QStringLiteral(":P5"), word}, {QStringLiteral(":P6"), queue_words::kTurnKind}});
}

// Writes a state text (see above) into empty tables.
inline void Seed(Database& db, const QString& state) {
  // Captures the part name and its bracket contents. Parts may appear in any order, and a part
  // left out writes nothing.
  const QRegularExpression part(QStringLiteral("(in|out|drv)\\[([^\\]]*)\\]"));
  for (auto it = part.globalMatch(state); it.hasNext();) {
    const auto m = it.next();
    // Items are separated by spaces, and empty pieces are skipped, so "in[]" or doubled spaces add
    // no rows.
    for (const QString& item : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // Fields are indexed without a bounds check, so the text must give a driver item two fields
      // and a row item three.
      const QStringList f = item.split(QLatin1Char(':'));
      if (m.captured(1) == QLatin1String("drv")) {
        // A driver item is Code:status, so "7:R" adds driver 7 with the ready word.
        AddDriver(db, f[0], StatusWord(f[1]));
      } else {
        // "in" goes to InputC and "out" to OutPutC. The item "1:7:W" becomes R 1, Code "7", with
        // the waiting word.
        AddRow(db, m.captured(1) == QLatin1String("in") ? QStringLiteral("InputC") : QStringLiteral("OutPutC"),
               f[0].toLongLong(), f[1], RowWord(f[2]));
      }
    }
  }
}

// Lists one queue table ordered by R, then by rowid, so rows sharing an R keep their insertion
// order. A row with R 3, Nobat "4", Code 7 and the waiting word reads "3/4:7:W".
inline QString Rows(const Database& db, const QString& table) {
  QStringList items;
  QSqlQuery q = db.Run(QStringLiteral("Select R, Nobat, Code, Vazeat, Sh From %1 ORDER BY r, rowid").arg(table));
  while (q.next()) {
    QString pos = q.value(0).toString();
    if (q.value(1).toString() != pos) pos += QLatin1Char('/') + q.value(1).toString();
    // Marks any row whose Sh is not the turn kind, so rows written outside AddRow stand out.
    if (q.value(4).toString() != queue_words::kTurnKind) pos += QStringLiteral("!sh");
    items << pos + QLatin1Char(':') + q.value(2).toString() + QLatin1Char(':') + RowLetter(q.value(3).toString());
  }
  // Releases the query's result set before the caller runs its next statement.
  q.finish();
  return items.join(QLatin1Char(' '));
}

// Builds the full state text in the form Seed reads, with drivers ordered by R. A text listing its
// items in R order with known letters therefore comes back unchanged from State after Seed.
inline QString State(const Database& db) {
  QStringList drivers;
  QSqlQuery q = db.Run(QStringLiteral("Select Code, Vazeat From R_AS ORDER BY r"));
  while (q.next()) drivers << q.value(0).toString() + QLatin1Char(':') + StatusLetter(q.value(1).toString());
  q.finish();
  return QStringLiteral("in[%1] out[%2] drv[%3]")
      .arg(Rows(db, QStringLiteral("InputC")), Rows(db, QStringLiteral("OutPutC")), drivers.join(QLatin1Char(' ')));
}

// dir is declared before db, so the directory exists when the constructor creates the file and
// outlives the database handle on destruction.
struct QueueFixture {
  QTemporaryDir dir;
  Database db{QStringLiteral("queue_fixture")};

  // A creation failure ends the run through qFatal. The single Service row gives Setting's
  // unfiltered Update a row to change.
  QueueFixture() {
    QString detail;
    if (db.Create(dir.filePath(QStringLiteral("1405.sqlite")), &detail) != OpenResult::kOk) {
      qFatal("cannot create the test database: %s", qPrintable(detail));
    }
    db.Run(QStringLiteral("INSERT INTO Service DEFAULT VALUES"));
  }

  // Updates every Service row; the constructor leaves exactly one. The field name is quoted into
  // the SQL, while the value is bound.
  void Setting(const QString& field, const QVariant& value) {
    db.Run(QStringLiteral("Update Service Set \"%1\"=:P1").arg(field), {{QStringLiteral(":P1"), value}});
  }
  // These members forward to the free functions of the same names, using the fixture's own
  // database.
  void AddDriver(const QString& code, const QString& status_word, const QString& malek = QString(),
                 long long komo = 0, const QVariant& tp_b = QStringLiteral("1499/01/01")) {
    testing::AddDriver(db, code, status_word, malek, komo, tp_b);
  }
  void Seed(const QString& state) { testing::Seed(db, state); }
  QString State() const { return testing::State(db); }
};

}  // namespace cabdesk::testing
