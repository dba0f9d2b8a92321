#include "calls/call_archive.h"

#include <QStringList>

#include "data/text_forms.h"

namespace cabdesk {
namespace {

const QString kColumns = QStringLiteral("SELECT Line, DateT, TimeT, TelT, CodeT, NameT, FamilyT From Arshive");
const QString kTableOrder = QStringLiteral(" ORDER BY rowid");
const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// The indexes of migration 11 (data/schema.cpp).
const QString kTelIndex = QStringLiteral("ix_archive_tel_nc");
const QString kNameIndex = QStringLiteral("ix_archive_name_nc");
const QString kFamilyIndex = QStringLiteral("ix_archive_family_nc");
const QString kDateIndex = QStringLiteral("ix_archive_date");


// Sets the query's range over `expr` (compared as `index` orders it) when the typed text has one.
bool NarrowTo(ArchiveQuery& q, const QString& expr, const QString& index, const QString& typed) {
  const std::optional<std::pair<QString, QString>> range = PrefixRange(typed);
  if (!range) return false;
  q.range = QStringLiteral("%1 >= :R1 AND %1 < :R2").arg(expr);
  q.range_binds = {{QStringLiteral(":R1"), range->first}, {QStringLiteral(":R2"), range->second}};
  q.range_index = index;
  return true;
}

// `condition` tests LIKE patterns bound as `binds`. The printout reads it as written (SQLite may
// narrow an index from a bare pattern); the grid's pages, kept prepared and narrowed by their own
// ranges, take each pattern as an expression, so a new key does not prepare them again.
ArchiveQuery Search(const QString& condition, Binds binds) {
  ArchiveQuery q;
  q.sql = kColumns + QStringLiteral(" where ") + condition + kTableOrder;
  q.order = ArchiveOrder::kStored;
  q.condition = condition;
  for (const auto& bind : binds) q.condition.replace(bind.first, LikePatternSql(bind.first));
  q.binds = std::move(binds);
  return q;
}

QString FoldedNoCase(const QString& column) { return FoldedColumnSql(column) + QStringLiteral(" COLLATE NOCASE"); }

}  // namespace

ArchiveQuery AllArchivedCalls() {
  ArchiveQuery q;
  q.sql = kColumns + QStringLiteral(" ORDER BY ") + kArchiveDateAndNumberOrder;
  q.order = ArchiveOrder::kDateAndNumber;
  return q;
}

std::optional<ArchiveQuery> ArchiveByDate(const QString& typed) {
  const QString date = ToAsciiDigits(typed.trimmed());
  if (date.size() != 10) return std::nullopt;
  ArchiveQuery q = Search(QStringLiteral("DateT like :P1") + kEscape, {{QStringLiteral(":P1"), LikePrefixPattern(date)}});
  // Through the date's own index, which orders as BINARY: alike NOCASE for a text without ASCII
  // letters (the date box takes digits only).
  bool letters = false;
  for (const QChar c : date) letters = letters || (c.unicode() < 128 && c.isLetter());
  if (!letters) NarrowTo(q, QStringLiteral("DateT"), kDateIndex, date);
  return q;
}

ArchiveQuery ArchiveByTel(const QString& typed) {
  ArchiveQuery q =
      Search(QStringLiteral("TelT like :P1") + kEscape, {{QStringLiteral(":P1"), LikePrefixPattern(typed)}});
  NarrowTo(q, QStringLiteral("TelT COLLATE NOCASE"), kTelIndex, typed);
  return q;
}

ArchiveQuery ArchiveByName(const QString& first_name) {
  ArchiveQuery q = Search(FoldedColumnSql(QStringLiteral("NameT")) + QStringLiteral(" like :P1") + kEscape,
                          {{QStringLiteral(":P1"), LikePrefixPattern(first_name.trimmed())}});
  NarrowTo(q, FoldedNoCase(QStringLiteral("NameT")), kNameIndex, first_name.trimmed());
  return q;
}

ArchiveQuery ArchiveByNameAndFamily(const QString& first_name, const QString& family) {
  ArchiveQuery q = Search(FoldedColumnSql(QStringLiteral("NameT")) + QStringLiteral(" like :P1") + kEscape +
                              QStringLiteral(" and ") + FoldedColumnSql(QStringLiteral("FamilyT")) +
                              QStringLiteral(" like :P2") + kEscape,
                          {{QStringLiteral(":P1"), LikePrefixPattern(first_name)},
                           {QStringLiteral(":P2"), LikePrefixPattern(family)}});
  // A family name narrows more than a first name.
  if (!NarrowTo(q, FoldedNoCase(QStringLiteral("FamilyT")), kFamilyIndex, family)) {
    NarrowTo(q, FoldedNoCase(QStringLiteral("NameT")), kNameIndex, first_name);
  }
  return q;
}

}  // namespace cabdesk
