#include "data/prefix_walk.h"

#include <QStringList>
#include <algorithm>

#include "data/text_forms.h"

namespace cabdesk {
namespace {

// The stored characters a folded typed character stands for, smallest first.
std::vector<QChar> Choices(QChar c, bool folded) {
  const char16_t u = c.unicode();
  if (u >= u'a' && u <= u'z') return {QChar(char16_t(u - (u'a' - u'A'))), c};
  if (u >= u'A' && u <= u'Z') return {c, QChar(char16_t(u + (u'a' - u'A')))};
  if (folded && u == 0x064A) return {QChar(0x0649), c, QChar(0x06CC)};
  if (folded && u == 0x0643) return {c, QChar(0x06A9)};
  return {c};
}

bool HasSuccessor(QChar c) {
  const char16_t u = c.unicode();
  return !(u >= 0xD7FF && (u < 0xE000 || u >= 0xFFFF));
}

QString Advanced(QString text) {
  text.back() = QChar(char16_t(text.back().unicode() + 1));
  return text;
}

// Ranges a server walk is split into at most: each is planned as a walk of its own.
constexpr int kMostServerSpans = 32;

// Binds the `i`th range's bounds as :LoNN and :HiNN and gives their names.
std::pair<QString, QString> BindSpan(size_t i, const PrefixSpan& span, Binds& binds) {
  const QString from = QStringLiteral(":Lo%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString to = QStringLiteral(":Hi%1").arg(i, 2, 10, QLatin1Char('0'));
  binds.push_back({from, span.from});
  binds.push_back({to, span.to});
  return {from, to};
}

}  // namespace

std::vector<PrefixSpan> PrefixSpans(const QString& typed, bool folded, int most) {
  const QString p = FoldLetterForms(typed);
  if (p.isEmpty()) return {};
  std::vector<std::vector<QChar>> choices;
  for (const QChar c : p) choices.push_back(Choices(c, folded));
  if (!HasSuccessor(choices.back().back())) return {};
  // The leading characters whose spellings are taken one by one.
  size_t spelled = 0;
  long long count = 1;
  while (spelled < choices.size() && count * static_cast<long long>(choices[spelled].size()) <= std::max(most, 1)) {
    count *= static_cast<long long>(choices[spelled].size());
    ++spelled;
  }
  QString low_rest, high_rest;
  for (size_t i = spelled; i < choices.size(); ++i) {
    low_rest += choices[i].front();
    high_rest += choices[i].back();
  }
  std::vector<PrefixSpan> spans;
  std::vector<size_t> pick(spelled, 0);
  for (;;) {
    QString head;
    for (size_t i = 0; i < spelled; ++i) head += choices[i][pick[i]];
    spans.push_back({head + low_rest, Advanced(head + high_rest), spelled == choices.size()});
    // The next spelling in order: the last position that has a larger choice moves on.
    size_t i = spelled;
    while (i > 0 && pick[i - 1] + 1 == choices[i - 1].size()) pick[--i] = 0;
    if (i == 0) break;
    ++pick[i - 1];
  }
  return spans;
}

std::optional<QString> PrefixWalkSql(Backend backend, const PrefixWalk& walk, const QString& typed, Binds& binds) {
  const bool server = backend == Backend::kPostgres;
  const std::vector<PrefixSpan> spans = PrefixSpans(typed, walk.folded, server ? kMostServerSpans : 1);
  if (spans.empty()) return std::nullopt;
  if (!server) {
    binds.push_back({QStringLiteral(":P2"), spans.front().from});
    binds.push_back({QStringLiteral(":P3"), spans.front().to});
    return QStringLiteral("select * from %1 INDEXED BY %2 where %3 AND %4 >= :P2 AND %4 < :P3 Order By %5")
        .arg(walk.table, walk.index, walk.condition, walk.column, walk.order);
  }
  bool exact = true;
  for (const PrefixSpan& s : spans) exact = exact && s.exact;
  // The search's own test, once, where a range does not decide alone (a range's rows all match
  // when it is exact; the test's estimate would otherwise make the server sort the whole range).
  const QString test = exact ? QString() : QStringLiteral(" where ") + walk.condition;
  if (spans.size() == 1) {
    binds.push_back({QStringLiteral(":P2"), spans.front().from});
    binds.push_back({QStringLiteral(":P3"), spans.front().to});
    return QStringLiteral("select * from %1 where %2 >= :P2 AND %2 < :P3%3 Order By %4")
        .arg(walk.table, walk.column, exact ? QString() : QStringLiteral(" AND ") + walk.condition, walk.order);
  }
  // One ordered walk per range, merged in order. Each walk's limit is one the planner cannot know
  // ahead (it is NULL: no limit), so it plans each walk to stop early, as the list reads only the
  // first rows, instead of sorting each range whole.
  QStringList walks;
  for (size_t i = 0; i < spans.size(); ++i) {
    const auto [from, to] = BindSpan(i, spans[i], binds);
    walks << QStringLiteral("(select * from %1 where %2 >= %3 AND %2 < %4 Order By %5 LIMIT (select null::bigint))")
                 .arg(walk.table, walk.column, from, to, walk.order);
  }
  return QStringLiteral("select * from (%1) AS walk%2 Order By %3").arg(walks.join(QStringLiteral(" union all ")), test, walk.order);
}

QString PrefixProbeSql(Backend backend, const PrefixWalk& walk, const QString& typed, const QString& sorted_condition,
                       Binds& binds) {
  if (backend == Backend::kPostgres && walk.folded) {
    if (const auto range = PrefixRange(typed)) {
      binds = {{QStringLiteral(":P2"), range->first}, {QStringLiteral(":P3"), range->second}};
      // In the index's order: its first entry in the range answers. (Unordered, the server may walk
      // another index of the column, guessing matches spread evenly where they lie together.)
      return QStringLiteral(
                 "select 1 from %1 where %2 COLLATE NOCASE >= :P2 AND %2 COLLATE NOCASE < :P3 "
                 "Order By %2 COLLATE NOCASE limit 1")
          .arg(walk.table, FoldedColumnSql(walk.column));
    }
  }
  return QStringLiteral("select 1 from %1 where %2 limit 1").arg(walk.table, sorted_condition);
}

QString PrefixAnySql(Backend backend, const QStringList& columns, const QString& typed, Binds& binds) {
  if (backend == Backend::kPostgres) {
    const std::vector<PrefixSpan> spans = PrefixSpans(typed, false, 8);
    bool exact = !spans.empty();
    for (const PrefixSpan& s : spans) exact = exact && s.exact;
    if (exact) {
      QStringList any;
      for (size_t i = 0; i < spans.size(); ++i) {
        const auto [from, to] = BindSpan(i, spans[i], binds);
        for (const QString& column : columns) any << QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(column, from, to);
      }
      return any.join(QStringLiteral(" Or "));
    }
  }
  binds.push_back({QStringLiteral(":P1"), LikePrefixPattern(typed)});
  // SQLite: each column's NOCASE index searched over the typed prefix's range, LIKE deciding, the
  // pattern given so that the statement is not prepared again for each one (text_forms.h).
  const std::optional<std::pair<QString, QString>> range =
      backend == Backend::kSqlite ? PrefixRange(typed) : std::nullopt;
  if (range) {
    binds.push_back({QStringLiteral(":A1"), range->first});
    binds.push_back({QStringLiteral(":A2"), range->second});
  }
  QStringList any;
  for (const QString& column : columns) {
    if (range) {
      any << QStringLiteral("(%1 COLLATE NOCASE >= :A1 AND %1 COLLATE NOCASE < :A2 AND %1 LIKE %2 ESCAPE '\\')")
                 .arg(column, LikePatternSql(QStringLiteral(":P1")));
    } else {
      any << column + QStringLiteral(" LIKE :P1 ESCAPE '\\'");
    }
  }
  return any.join(QStringLiteral(" Or "));
}

}  // namespace cabdesk
