/*
 * Builds the tariff list's statements, proposes and checks codes, and adds, rewrites and deletes
 * rows of table Target, with each write inside a Transaction whose Commit is reached only after
 * the statement ran. SaveDestination checks in a fixed order (missing data, code form, duplicate
 * code, duplicate pair) before writing, so a rejected save runs no write. A DbError during a save
 * or delete becomes a kFailed result. DestinationToHandBack turns a picked row into what the
 * opener receives and fills the commission from settings field "2" through CommissionAmountText.
 */
#include "services/destinations.h"

#include <QSqlQuery>

#include "data/settings_record.h"
#include "data/text_forms.h"
#include "shell/program_state.h"

namespace cabdesk {
namespace {

// Callers append WHERE and ORDER BY, so every list statement yields its columns in the order Code,
// Target, Price, Source.
const QString kColumns = QStringLiteral("SELECT Code, Target, Price, Source FROM Target");

// Unlike ParseDestinationCode this allows one leading minus. Blank text or a lone "-" still gives
// nothing because toLongLong fails, and so does a number too long for long long.
std::optional<long long> WholeNumberText(const QString& text) {
  const QString t = ToAsciiDigits(text).trimmed();
  if (!IsAllDigits(t.startsWith(QLatin1Char('-')) ? t.mid(1) : t)) return std::nullopt;
  bool ok = false;
  const long long v = t.toLongLong(&ok);
  if (ok) return v;
  return std::nullopt;
}

// Matches any row with the code, including the one being edited; CheckDestinationCode handles that
// case before calling.
bool CodeTaken(const Database& db, long long code) {
  return db.Exists(QStringLiteral("SELECT 1 FROM Target WHERE Code=:P2"), {{QStringLiteral(":P2"), code}});
}

// Exact comparison, so callers pass the trimmed texts that SaveDestination stores.
bool PairTaken(const Database& db, const QString& source, const QString& target) {
  return db.Exists(QStringLiteral("SELECT 1 FROM Target WHERE Source=:P0 AND Target=:P1"),
                   {{QStringLiteral(":P0"), source}, {QStringLiteral(":P1"), target}});
}

}  // namespace

DestinationQuery AllDestinationsQuery() { return {kColumns + QStringLiteral(" ORDER BY Code"), {}}; }

DestinationQuery SearchDestinationsByName(const QString& typed) {
  // The stored name is folded through FoldedColumnSql and matched as a prefix; ESCAPE '\' makes
  // the escapes written by LikePrefixPattern take effect.
  return {kColumns + QStringLiteral(" WHERE %1 LIKE :P1 ESCAPE '\\' ORDER BY Target").arg(FoldedColumnSql(QStringLiteral("Target"))),
          {{QStringLiteral(":P1"), LikePrefixPattern(typed)}}};
}

DestinationQuery SearchDestinationsByCode(const QString& typed) {
  // Casting Code to text lets LIKE match digits as typed: "12" finds 12, 120 and 1234.
  return {kColumns + QStringLiteral(" WHERE CAST(Code AS TEXT) LIKE :P1 ESCAPE '\\' ORDER BY Code"),
          {{QStringLiteral(":P1"), LikePrefixPattern(typed.trimmed())}}};
}

// An empty table gives a null value whose text fails toLongLong, so the base is 0 and the result
// 1; with a highest code of 17 the result is 18.
long long ProposedDestinationCode(const Database& db) {
  const QVariant last = db.Scalar(QStringLiteral("SELECT Code FROM Target ORDER BY Code DESC LIMIT 1"));
  bool ok = false;
  const long long code = last.toString().toLongLong(&ok);
  return (ok ? code : 0) + 1;
}

// No sign or dot is allowed; a digit run too long for long long also gives nothing.
std::optional<long long> ParseDestinationCode(const QString& typed) {
  const QString t = ToAsciiDigits(typed).trimmed();
  if (!IsAllDigits(t)) return std::nullopt;
  bool ok = false;
  const long long v = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Steps run in order: form, then self-match, then the database. Editing row 5 with "5" still typed
// gives kOk without a query; typing 7 when 7 exists gives kDuplicate.
CodeCheck CheckDestinationCode(const Database& db, const QString& typed, const std::optional<long long>& remembered_code) {
  const auto code = ParseDestinationCode(typed);
  if (!code) return CodeCheck::kInvalid;
  if (remembered_code && *remembered_code == *code) return CodeCheck::kOk;
  return CodeTaken(db, *code) ? CodeCheck::kDuplicate : CodeCheck::kOk;
}

DestinationSaveResult SaveDestination(Database& db, const DestinationInput& input,
                                      const std::optional<RememberedDestination>& editing) {
  const QString source = input.source.trimmed();
  const QString target = input.target.trimmed();
  const QString price = ToAsciiDigits(input.price).trimmed();
  // Destination and price are required; departure may be empty.
  if (target.isEmpty() || price.isEmpty()) return DestinationSaveResult::kMissingData;
  const auto code = ParseDestinationCode(input.code);
  if (!code) return DestinationSaveResult::kInvalidCode;
  try {
    std::optional<long long> remembered;
    // If the remembered code does not parse, `remembered` stays empty and the new code is checked
    // against every row.
    if (editing) remembered = ParseDestinationCode(editing->code);
    if (CheckDestinationCode(db, input.code, remembered) == CodeCheck::kDuplicate) {
      return DestinationSaveResult::kDuplicateCode;
    }
    // The pair is compared as it will be stored (trimmed), so a blank typed around a name
    // cannot slip a second row for the same trip past the check.
    const bool pair_changed = !editing || source != editing->source.trimmed() || target != editing->target.trimmed();
    // Only a changed pair is checked, so editing only the price or code of a row does not report
    // its own pair.
    if (pair_changed && PairTaken(db, source, target)) return DestinationSaveResult::kDuplicatePair;

    Transaction tx(db);
    const Binds values = {{QStringLiteral(":P1"), *code},
                          {QStringLiteral(":P2"), target},
                          {QStringLiteral(":P3"), source},
                          {QStringLiteral(":P4"), price}};
    if (!editing) {
      db.Run(QStringLiteral("INSERT INTO Target (Code, Target, Source, Price) VALUES (:P1, :P2, :P3, :P4)"), values);
    } else {
      Binds binds = values;
      // :P5 finds the row to rewrite: the parsed remembered code, or its raw text when that did
      // not parse.
      binds.emplace_back(QStringLiteral(":P5"), remembered ? QVariant(*remembered) : QVariant(editing->code));
      // Only the earliest row (lowest rowid) with the remembered code changes, even if several
      // share it.
      db.Run(QStringLiteral("UPDATE Target SET Code=:P1, Target=:P2, Source=:P3, Price=:P4 "
                            "WHERE rowid=(SELECT rowid FROM Target WHERE Code=:P5 ORDER BY rowid LIMIT 1)"),
             binds);
    }
    tx.Commit();
  } catch (const DbError&) {
    return DestinationSaveResult::kFailed;
  }
  return DestinationSaveResult::kSaved;
}

bool MayDeleteDestinations(const ProgramState& state) { return state.current_user_type == 1; }

// The permission check runs before any transaction; every row with the trimmed code is deleted.
DestinationDeleteResult DeleteDestination(Database& db, const ProgramState& state, const QString& code) {
  if (!MayDeleteDestinations(state)) return DestinationDeleteResult::kNotAllowed;
  try {
    Transaction tx(db);
    db.Run(QStringLiteral("DELETE FROM Target WHERE Code=:P1"), {{QStringLiteral(":P1"), code.trimmed()}});
    tx.Commit();
  } catch (const DbError&) {
    return DestinationDeleteResult::kFailed;
  }
  return DestinationDeleteResult::kDeleted;
}

// Worked case: price 12345 and percent 10 give 123450 hundredths, whole part 1234, fraction 50,
// written "1234.5".
std::optional<QString> CommissionAmountText(const QString& price, const QString& percent) {
  const auto p = WholeNumberText(price);
  const auto c = WholeNumberText(percent);
  if (!p || !c) return std::nullopt;
  const long long hundredths = *p * *c;  // 9-digit prices and any sensible percent fit
  // Division and remainder run on the magnitude, so -150 hundredths becomes "-1.5".
  const bool negative = hundredths < 0;
  const long long magnitude = negative ? -hundredths : hundredths;
  QString text = QString::number(magnitude / 100);
  const long long fraction = magnitude % 100;
  if (fraction != 0) {
    // Padded to two digits so fraction 5 reads ".05"; the chop then drops one trailing zero,
    // turning "50" into "5".
    QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += QLatin1Char('.') + digits;
  }
  return negative ? QLatin1Char('-') + text : text;
}

std::optional<DestinationRow> DestinationToHandBack(const Database& db, const DestinationRow& row,
                                                DestinationWindowPurpose purpose) {
  // Only the three picking purposes hand a row back; managing the tariff and kNone give nothing.
  if (purpose != DestinationWindowPurpose::kPickDestinationForService &&
      purpose != DestinationWindowPurpose::kPickDestinationForEndOfService &&
      purpose != DestinationWindowPurpose::kPickDestinationForCall) {
    return std::nullopt;
  }
  if (row.target.isEmpty()) return std::nullopt;
  DestinationRow picked = row;
  // Commission fields are reset so none of the incoming row's values reach the opener.
  picked.commission_filled = false;
  picked.zero_extra_charges = false;
  picked.commission_percent.clear();
  picked.commission_amount.clear();
  // The call list takes the tariff row without any commission.
  if (purpose == DestinationWindowPurpose::kPickDestinationForCall) return picked;

  QString percent;
  // A read error leaves the percent empty, handled like a missing setting.
  try {
    percent = ReadSettingText(db, QStringLiteral("2")).trimmed();
  } catch (const DbError&) {
  }
  // Filled only when price and percent are whole numbers and the percent is not blank; otherwise
  // the flag stays false.
  if (const auto amount = CommissionAmountText(row.price, percent); amount && !percent.isEmpty()) {
    picked.commission_filled = true;
    picked.commission_percent = percent;
    picked.commission_amount = *amount;
    // Extra charges are zeroed for service registration only, never for end of service.
    picked.zero_extra_charges = purpose == DestinationWindowPurpose::kPickDestinationForService;
  }
  return picked;
}

}  // namespace cabdesk
