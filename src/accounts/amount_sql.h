// Amounts added up inside a statement, in integers: what SQLite holds as a number is summed
// there (fares and commissions in hundredths of a rial, minutes as they are); a text that is not
// blank is flagged, to be read (Persian digits) or refused by the program, never taken as 0.
#pragma once

#include <QString>

namespace cabdesk::amount_sql {

// Hundredths of a rial of a value held as a number; NULL otherwise.
inline QString Hundredths(const QString& col) {
  return QStringLiteral(
             "(CASE typeof(%1) WHEN 'integer' THEN %1*100 WHEN 'real' THEN CAST(ROUND(%1*100) AS INTEGER) END)")
      .arg(col);
}
// 1 for a money value the statement could not add: a text that is not blank, or a blob. (The
// text branch is written so that it also compiles where the column can only hold numbers.)
inline QString OddMoney(const QString& col) {
  return QStringLiteral(
             "(CASE typeof(%1) WHEN 'text' THEN (CASE WHEN trim(CAST(%1 AS TEXT))<>'' THEN 1 ELSE 0 END) "
             "WHEN 'blob' THEN 1 ELSE 0 END)")
      .arg(col);
}
// Whole minutes held as an integer; NULL otherwise.
inline QString Minutes(const QString& col) {
  return QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN %1 END)").arg(col);
}
// 1 for minutes the statement could not add: a text that is not blank, a fraction, a blob.
inline QString OddMinutes(const QString& col) {
  return QStringLiteral(
             "(CASE typeof(%1) WHEN 'text' THEN (CASE WHEN trim(CAST(%1 AS TEXT))<>'' THEN 1 ELSE 0 END) "
             "WHEN 'integer' THEN 0 WHEN 'null' THEN 0 ELSE 1 END)")
      .arg(col);
}

}  // namespace cabdesk::amount_sql
