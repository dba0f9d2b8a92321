/*
 * Checks and saves drivers' rows in R_AS for the driver editor. Each save first turns the typed
 * form into its stored shape with StoredDriverForm, then FirstIncomplete finds the first required
 * field that fails, in the editor's field order. AddDriver and EditDriver run their duplicate
 * checks and their write inside one Transaction and turn a DbError into kFailed. A driver's code
 * is written to both R and Code, and EditDriver carries a changed code to every table listed in
 * kRowsByDriverCode.
 */
#include "drivers/driver_entry.h"

#include <QSqlQuery>
#include <utility>

#include "data/text_forms.h"
#include "drivers/driver_register.h"
#include "drivers/driver_words.h"

namespace cabdesk {
namespace w = drivers::words;

namespace {

// Trims before converting, so a code typed with spaces around it parses and is stored without
// them.
QString Digits(const QString& text) { return ToAsciiDigits(text.trimmed()); }

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

// The checks shared by both saves, on the stored form.
std::optional<DriverField> FirstIncomplete(const DriverForm& f) {
  // The code is checked first and the rest follow the editor's field order, so the field returned
  // is the earliest one that blocks the save.
  if (!ParseDriverCode(f.code)) return DriverField::kCode;
  const std::pair<DriverField, const QString*> required[] = {
      {DriverField::kName, &f.name},   {DriverField::kFamily, &f.family},  {DriverField::kBirthCertificate, &f.sh_sh},
      {DriverField::kFather, &f.np},   {DriverField::kCarType, &f.type},   {DriverField::kLicence, &f.number_g}};
  for (const auto& [field, text] : required) {
    if (IsBlank(*text)) return field;
  }
  // Start of work is required by length alone: exactly ten characters once Digits has trimmed it.
  // The insurance end date is checked by Enter in CheckDriverField but plays no part here.
  if (f.tarekh_h.trimmed().size() != 10) return DriverField::kStartOfWork;
  if (IsBlank(f.number_m)) return DriverField::kPlate;
  return std::nullopt;
}

bool FormComplete(const DriverForm& f) { return !FirstIncomplete(f).has_value(); }

// A person is matched on name, family and birth certificate number together; two drivers may share
// any one or two of them.
bool PersonExists(const Database& db, const DriverForm& f) {
  return db.Exists(
      QStringLiteral("Select * From R_As where Name=:P2 and Family=:P3 and Sh_Sh=:P1 ORDER BY R"),
      {{":P1", f.sh_sh}, {":P2", f.name}, {":P3", f.family}});
}

// The code is bound twice, as a number to R and as its decimal text to Code, so a typed 007 is
// stored as 7 in both.
Binds FieldBinds(const DriverForm& f, qint64 code) {
  return {{":R", code},          {":Code", QString::number(code)}, {":Name", f.name},
          {":Family", f.family}, {":NP", f.np},                    {":Sh_Sh", f.sh_sh},
          {":Type", f.type},     {":Color", f.color},              {":Number_M", f.number_m},
          {":Number_G", f.number_g}, {":Tel", f.tel},              {":Tel2", f.tel2},
          {":Address", f.address},   {":Num_B", f.num_b},          {":TP_B", f.tp_b},
          {":TarekhH", f.tarekh_h}};
}

// The rows of this year's file that name a driver by his code, as table and column.
const std::pair<const char*, const char*> kRowsByDriverCode[] = {
    {"NobatSh", "Code"}, {"InputC", "Code"}, {"OutPutC", "Code"}, {"Morakhasi", "Code"},
    {"KarRozA", "Code_R"}, {"GMR", "KR"}};

// A code no driver holds may still name the rows of a deleted driver (his services, his leave
// records): a driver given that code would inherit them.
bool CodeNamesRows(const Database& db, qint64 code) {
  // A driver in R_AS holding the code settles it; the other tables are queried only when none
  // does.
  if (DriverCodeTaken(db, code)) return true;
  for (const auto& [table, column] : kRowsByDriverCode) {
    // Table and column come from the fixed list above and are pasted into the statement; only the
    // code is bound.
    if (db.Exists(QStringLiteral("Select 1 From %1 where %2=:P1").arg(QLatin1String(table), QLatin1String(column)),
                  {{":P1", QString::number(code)}})) {
      return true;
    }
  }
  return false;
}

// Renames the driver in every row that names him by code.
void CarryDriverCode(Database& db, const QString& former, const QString& code) {
  // One update per table; in EditDriver these run after the R_AS update and inside the same
  // transaction.
  for (const auto& [table, column] : kRowsByDriverCode) {
    db.Run(QStringLiteral("Update %1 Set %2=:P1 where %2=:P2").arg(QLatin1String(table), QLatin1String(column)),
           {{":P1", code}, {":P2", former}});
  }
}

}  // namespace

std::optional<qint64> ParseDriverCode(const QString& typed) {
  const QString digits = Digits(typed);
  // The length is checked on the digit text, not on the value: " 012 " becomes 12, while ten
  // digits are refused even when they are leading zeros.
  if (!IsAllDigits(digits) || digits.size() > kDriverCodeDigits) return std::nullopt;
  return digits.toLongLong();
}

qint64 ProposedDriverCode(const Database& db) {
  // R_AS is read in R order and walked to its end, so the result is one more than the largest R: R
  // values 3, 7, 12 propose 13.
  QSqlQuery q = db.Run(QStringLiteral("Select R From R_As ORDER BY R"));
  QVariant last;
  while (q.next()) last = q.value(0);  // forward-only: walk to the last row
  bool ok = false;
  const qint64 value = last.toLongLong(&ok);
  // With no rows, or a last R that does not convert, ok is false and the proposal is 1.
  return (ok ? value : 0) + 1;
}

bool DriverCodeTaken(const Database& db, qint64 code) {
  // The code is matched as its decimal text, the form FieldBinds writes to Code.
  return db.Exists(QStringLiteral("Select * From R_As where Code=:P1 ORDER BY R"), {{":P1", QString::number(code)}});
}

QString CheckDriverField(DriverField field, const QString& text) {
  switch (field) {
    case DriverField::kCode: return ParseDriverCode(text) ? QString() : w::kMsgEnterCode;
    case DriverField::kName: return IsBlank(text) ? w::kMsgEnterName : QString();
    case DriverField::kFamily: return IsBlank(text) ? w::kMsgEnterFamily : QString();
    case DriverField::kBirthCertificate: return IsBlank(text) ? w::kMsgEnterBirth : QString();
    case DriverField::kFather: return IsBlank(text) ? w::kMsgEnterFather : QString();
    case DriverField::kCarType: return IsBlank(text) ? w::kMsgEnterCarType : QString();
    case DriverField::kLicence: return IsBlank(text) ? w::kMsgEnterLicence : QString();
    case DriverField::kInsuranceEnd:
    // Both dates pass on length alone; their content is not checked.
    case DriverField::kStartOfWork: return text.trimmed().size() == 10 ? QString() : w::kMsgBadDate;
    case DriverField::kPlate: return IsBlank(text) ? w::kMsgEnterPlate : QString();
    // Optional fields always pass.
    case DriverField::kInsuranceNumber:
    case DriverField::kCarColor:
    case DriverField::kTel:
    case DriverField::kMobile:
    case DriverField::kAddress: return QString();
  }
  return QString();
}

DriverCodeCheck CheckDriverCode(const Database& db, const QString& typed, const QString& former_code) {
  const std::optional<qint64> code = ParseDriverCode(typed);
  if (!code) return DriverCodeCheck::kBlank;
  // Edit mode keeps the driver's own code without a query: typed "012" against former "12" parses
  // to 12, prints as "12" and is accepted.
  if (!former_code.isEmpty() && QString::number(*code) == former_code) return DriverCodeCheck::kAccepted;
  // A new code for a driver must name nobody's rows; a new driver's code only no other driver.
  const bool taken = former_code.isEmpty() ? DriverCodeTaken(db, *code) : CodeNamesRows(db, *code);
  return taken ? DriverCodeCheck::kTaken : DriverCodeCheck::kAccepted;
}

// Digit fields go through Digits; the name fields are only trimmed; everything else is copied
// unchanged.
DriverForm StoredDriverForm(const DriverForm& t) {
  DriverForm f = t;
  f.code = Digits(t.code);
  f.sh_sh = Digits(t.sh_sh);
  f.number_g = Digits(t.number_g);
  f.tel = Digits(t.tel);
  f.tel2 = Digits(t.tel2);
  f.num_b = Digits(t.num_b);
  f.tp_b = Digits(t.tp_b);
  f.tarekh_h = Digits(t.tarekh_h);
  // The plate and address are kept as typed; names are compared and stored trimmed.
  f.name = t.name.trimmed();
  f.family = t.family.trimmed();
  f.np = t.np.trimmed();
  f.type = t.type.trimmed();
  f.color = t.color.trimmed();
  return f;
}

SaveDriverResult AddDriver(Database& db, const DriverForm& typed) {
  const DriverForm f = StoredDriverForm(typed);
  // Completeness is checked before the transaction opens, so an incomplete form runs no query.
  if (!FormComplete(f)) return SaveDriverResult::kIncomplete;
  // FormComplete is true only when ParseDriverCode succeeded, so the optional holds a value here.
  const qint64 code = *ParseDriverCode(f.code);
  try {
    Transaction t(db);
    // The code check runs before the person check, so a form that repeats both reports
    // kDuplicateCode.
    if (DriverCodeTaken(db, code)) return SaveDriverResult::kDuplicateCode;
    if (PersonExists(db, f)) return SaveDriverResult::kDuplicatePerson;
    Binds binds = FieldBinds(f, code);
    // A new driver starts absent; Temp and Komo are written as literal zeros in the statement.
    binds.push_back({":Vazeat", w::kStatusAbsent});
    db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, NP, Sh_Sh, Type, Color, Number_M, Number_G, "
                          "Tel, Tel2, Address, Num_B, TP_B, TarekhH, Vazeat, Temp, Komo) Values (:R, :Code, :Name, "
                          ":Family, :NP, :Sh_Sh, :Type, :Color, :Number_M, :Number_G, :Tel, :Tel2, :Address, :Num_B, "
                          ":TP_B, :TarekhH, :Vazeat, 0, 0)"),
           binds);
    t.Commit();
    return SaveDriverResult::kSaved;
  } catch (const DbError&) {
    return SaveDriverResult::kFailed;
  }
}

SaveDriverResult EditDriver(Database& db, const DriverForm& typed, const FormerDriver& former) {
  const DriverForm f = StoredDriverForm(typed);
  try {
    Transaction t(db);
    // The row is found by the former code inside the transaction; a driver who is no longer absent
    // is refused before the form itself is checked.
    const std::optional<DriverRow> row = FindDriverByCode(db, former.code);
    if (row && row->vazeat != w::kStatusAbsent) return SaveDriverResult::kNotAbsent;
    if (!FormComplete(f)) return SaveDriverResult::kIncomplete;
    const qint64 code = *ParseDriverCode(f.code);
    // Compared as decimal text: former "12" with typed "012" counts as no change, and no rows are
    // carried.
    const bool code_changes = QString::number(code) != former.code;
    if (code_changes && CodeNamesRows(db, code)) return SaveDriverResult::kDuplicateCode;
    // The former values are trimmed but not passed through Digits before this comparison.
    const bool same_person =
        f.name == former.name.trimmed() && f.family == former.family.trimmed() && f.sh_sh == former.sh_sh.trimmed();
    if (!same_person && PersonExists(db, f)) return SaveDriverResult::kDuplicatePerson;
    // A driver who has disappeared is reported only once the form and duplicate checks have
    // passed.
    if (!row) return SaveDriverResult::kNotFound;
    Binds binds = FieldBinds(f, code);
    binds.push_back({":Former", former.code});
    // R is rewritten along with Code, so a new code also moves the driver in the R order that
    // ProposedDriverCode reads.
    db.Run(QStringLiteral("Update R_AS Set R=:R, Code=:Code, Name=:Name, Family=:Family, NP=:NP, Sh_Sh=:Sh_Sh, "
                          "Type=:Type, Color=:Color, Number_M=:Number_M, Number_G=:Number_G, Tel=:Tel, Tel2=:Tel2, "
                          "Address=:Address, Num_B=:Num_B, TP_B=:TP_B, TarekhH=:TarekhH where Code=:Former"),
           binds);
    // His night turn, leave records and services go with him, or he could stand twice on the
    // night list, his services would drop out of his balance and a driver later given the old
    // code would inherit them.
    if (code_changes) CarryDriverCode(db, former.code, QString::number(code));
    t.Commit();
    return SaveDriverResult::kSaved;
  } catch (const DbError&) {
    return SaveDriverResult::kFailed;
  }
}

std::optional<DriverField> IncompleteDriverField(const DriverForm& typed) {
  return FirstIncomplete(StoredDriverForm(typed));
}

QString SaveDriverMessage(SaveDriverResult result, bool editing) {
  switch (result) {
    case SaveDriverResult::kIncomplete: return w::kMsgEnterExactly;
    case SaveDriverResult::kDuplicateCode: return w::kMsgDuplicateCode;
    // Only the duplicate-person message differs between adding and correcting.
    case SaveDriverResult::kDuplicatePerson: return editing ? w::kMsgDuplicatePersonEdit : w::kMsgDuplicatePerson;
    case SaveDriverResult::kNotAbsent: return w::kMsgCannotEdit;
    case SaveDriverResult::kSaved:
    case SaveDriverResult::kNotFound:
    case SaveDriverResult::kFailed: return QString();
  }
  return QString();
}

}  // namespace cabdesk
