// A prefix search read in a column's order, the first rows first, written for the backend.
//
// A search that folds letter forms (ي/ی/ى, ك/ک) and ASCII case matches stored texts that, in the
// column's BINARY order, lie in several places: one per spelling of the typed prefix. SQLite walks
// its order index once over the span from the smallest spelling to the largest and lets the
// search's condition decide each row; the span can hold far more rows than match ("خيابان ول"
// spans every "خيابان ..."), which SQLite passes quickly inside the index. PostgreSQL fetches each
// row before it filters and plans the span's sort instead, so there each spelling's own range is
// walked in order and the walks are merged: only matching rows are read.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/database_server.h"

namespace cabdesk {

// A range of stored texts, from `from` (included) to `to` (excluded), as BINARY compares them.
// `exact`: every text in it starts with one spelling of the prefix, so it needs no other test.
struct PrefixSpan {
  QString from;
  QString to;
  bool exact = false;
};

// The ranges holding every stored text that starts with `typed` as a LIKE prefix search matches
// it: ASCII letters without case and, when `folded`, the letter forms folded into one. At most
// `most` ranges, in order and apart: each character's spellings are taken one by one while they
// fit, the characters after that are covered by one range from their smallest choices to their
// largest. Empty for an empty text or a last character without a successor in UTF-16.
std::vector<PrefixSpan> PrefixSpans(const QString& typed, bool folded, int most);

// What a walk reads: `table`'s rows whose `column` starts with the typed text, in `order` (the
// column, then rowid), with `condition` (the search's own test, binds included) where a range
// alone does not decide. `index` is SQLite's index in that order.
struct PrefixWalk {
  QString table;
  QString column;
  bool folded = false;
  QString order;
  QString index;
  QString condition;
};

// The walk's statement for `backend`; `binds` gets the ranges' bounds. None when the typed text
// has no range (see PrefixSpans): the caller walks the whole index with its condition.
std::optional<QString> PrefixWalkSql(Backend backend, const PrefixWalk& walk, const QString& typed, Binds& binds);

// Whether a prefix search over one column finds a row, as a statement giving one row or none.
// SQLite tests `sorted_condition`, the search's condition narrowed through its search index, with
// `binds` as they stand. On the server a folded column's search index range (the typed text folded
// and lowered, as PrefixRange gives it) holds exactly the matches, so it alone is tested: the
// server reads the index's first entry in the range instead of guessing how many rows the LIKE
// test passes; `binds` are replaced by the range's.
QString PrefixProbeSql(Backend backend, const PrefixWalk& walk, const QString& typed, const QString& sorted_condition,
                       Binds& binds);

// The test that any of `columns` starts with the typed text (ASCII letters without case; the typed
// text's letter and digit forms folded), `binds` getting its values. SQLite: each column LIKE the
// typed prefix, searched in its NOCASE index over the prefix's range where it has one. The server
// lowers every value an ILIKE reads; there each column is compared with the typed text's ranges
// instead when they hold exactly the matches (see PrefixSpans), so an index's order can be walked
// and filtered cheaply, and an index can narrow each column.
QString PrefixAnySql(Backend backend, const QStringList& columns, const QString& typed, Binds& binds);

}  // namespace cabdesk
