#include "calls/call_archive.h"

#include "data/text_forms.h"

namespace cabdesk {
namespace {

const QString kColumns = QStringLiteral("SELECT Line, DateT, TimeT, TelT, CodeT, NameT, FamilyT From Arshive");
const QString kTableOrder = QStringLiteral(" ORDER BY rowid");
const QString kEscape = QStringLiteral(" ESCAPE '\\'");

}  // namespace

ArchiveQuery AllArchivedCalls() { return {kColumns + QStringLiteral(" ORDER BY DateT,R"), {}}; }

std::optional<ArchiveQuery> ArchiveByDate(const QString& typed) {
  const QString date = ToAsciiDigits(typed.trimmed());
  if (date.size() != 10) return std::nullopt;
  return ArchiveQuery{kColumns + QStringLiteral(" where DateT like :P1") + kEscape + kTableOrder,
                      {{QStringLiteral(":P1"), LikePrefixPattern(date)}}};
}

ArchiveQuery ArchiveByTel(const QString& typed) {
  return {kColumns + QStringLiteral(" where TelT like :P1") + kEscape + kTableOrder,
          {{QStringLiteral(":P1"), LikePrefixPattern(typed)}}};
}

ArchiveQuery ArchiveByName(const QString& first_name) {
  return {kColumns + QStringLiteral(" where ") + FoldedColumnSql(QStringLiteral("NameT")) + QStringLiteral(" like :P1") +
              kEscape + kTableOrder,
          {{QStringLiteral(":P1"), LikePrefixPattern(first_name.trimmed())}}};
}

ArchiveQuery ArchiveByNameAndFamily(const QString& first_name, const QString& family) {
  return {kColumns + QStringLiteral(" where ") + FoldedColumnSql(QStringLiteral("NameT")) + QStringLiteral(" like :P1") +
              kEscape + QStringLiteral(" and ") + FoldedColumnSql(QStringLiteral("FamilyT")) +
              QStringLiteral(" like :P2") + kEscape + kTableOrder,
          {{QStringLiteral(":P1"), LikePrefixPattern(first_name)}, {QStringLiteral(":P2"), LikePrefixPattern(family)}}};
}

}  // namespace cabdesk
