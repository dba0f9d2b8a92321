#include "customers/customers.h"

#include <algorithm>

#include <QSqlQuery>
#include <QSqlRecord>

#include "customers/customer_words.h"
#include "data/prefix_walk.h"
#include "data/text_forms.h"

namespace cabdesk {
namespace cw = customer_words;

namespace {

const QString kP1 = QStringLiteral(":P1");

// The customer's code as stored: ASCII digits, no leading zeros, so that Code and R always name
// the same number.
QString CodeText(long long code) { return QString::number(code); }

// Stored texts are never NULL: an empty box is stored as an empty text.
QString Stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

QString DigitsField(const QString& typed) { return Stored(ToAsciiDigits(typed.trimmed())); }

// An empty telephone of the form matches nothing: bound as NULL, which equals no stored value.
QVariant TelephoneBind(const QString& typed) {
  const QString t = DigitsField(typed);
  return t.isEmpty() ? QVariant() : QVariant(t);
}

CustomerRow RowFrom(const QSqlQuery& q) {
  const QSqlRecord rec = q.record();
  auto text = [&](const char* field) { return q.value(rec.indexOf(QLatin1String(field))).toString(); };
  CustomerRow row;
  row.r = q.value(rec.indexOf(QStringLiteral("R"))).toLongLong();
  row.code = text("Code");
  row.name = text("Name");
  row.family = text("Family");
  row.tel = text("Tel");
  row.tel2 = text("Tel2");
  row.tel3 = text("Tel3");
  row.tel4 = text("Tel4");
  row.tel5 = text("Tel5");
  row.address = text("Address");
  row.tarekh_e = text("TarekhE");
  return row;
}

// Same name and family sharing a telephone number with the form (the second telephone of the
// form takes no part). `except_r` leaves out the row being edited, which would otherwise match
// itself through its own unchanged numbers.
bool DuplicateSubscriber(const Database& db, const SubscriptionForm& f, std::optional<long long> except_r) {
  QSqlQuery q = db.Run(cw::kSqlDuplicateSubscriber, {{QStringLiteral(":P2"), f.name.trimmed()},
                                                      {QStringLiteral(":P3"), f.family.trimmed()},
                                                      {QStringLiteral(":P4"), TelephoneBind(f.tel[0])},
                                                      {QStringLiteral(":P5"), TelephoneBind(f.tel[2])},
                                                      {QStringLiteral(":p6"), TelephoneBind(f.tel[3])},
                                                      {QStringLiteral(":P7"), TelephoneBind(f.tel[4])}});
  while (q.next()) {
    if (!except_r || q.value(QStringLiteral("R")).toLongLong() != *except_r) return true;
  }
  return false;
}

Binds RowBinds(const SubscriptionForm& f, long long code) {
  return {{QStringLiteral(":R"), code},
          {QStringLiteral(":Code"), CodeText(code)},
          {QStringLiteral(":Name"), Stored(f.name.trimmed())},
          {QStringLiteral(":Family"), Stored(f.family.trimmed())},
          {QStringLiteral(":Tel"), DigitsField(f.tel[0])},
          {QStringLiteral(":Tel2"), DigitsField(f.tel[1])},
          {QStringLiteral(":Tel3"), DigitsField(f.tel[2])},
          {QStringLiteral(":Tel4"), DigitsField(f.tel[3])},
          {QStringLiteral(":Tel5"), DigitsField(f.tel[4])},
          {QStringLiteral(":Address"), Stored(f.address.trimmed())},
          {QStringLiteral(":TarekhE"), Stored(ToAsciiDigits(f.tarekh_e.trimmed()))}};
}


bool Incomplete(const SubscriptionForm& f) { return f.family.trimmed().isEmpty() || f.address.trimmed().isEmpty(); }

}  // namespace

CustomerQuery AllCustomersQuery() { return {cw::kSqlAllByR, {}}; }

namespace {

// What a step searches, and the index in its order that the kOrderIndex plan walks (schema: the
// order indexes). `bounded`: the order's first key is the searched column, so the walk can be held
// to the typed prefix's part of the index.
struct StepShape {
  QString column;  // as searched; letter forms folded when `folded`
  bool folded;
  bool bounded;
  QString order;
  QString order_index;
};

StepShape ShapeOf(CustomerSearchStep step) {
  switch (step) {
    case CustomerSearchStep::kCode:
      return {QStringLiteral("Code"), false, true, QStringLiteral("Code,rowid"), QStringLiteral("ix_customer_code")};
    case CustomerSearchStep::kName:
      return {QStringLiteral("Name"), true, true, QStringLiteral("Name,rowid"), QStringLiteral("ix_customer_name_o")};
    case CustomerSearchStep::kFamily:
      return {QStringLiteral("Family"), true, true, QStringLiteral("Family,rowid"),
              QStringLiteral("ix_customer_family_o")};
    case CustomerSearchStep::kJoinedName:
      return {QStringLiteral("Name || Family"), true, false, QStringLiteral("Family,Name,rowid"),
              QStringLiteral("ix_customer_family_name_o")};
    case CustomerSearchStep::kTelephone:
      return {QString(), false, false, QStringLiteral("Tel,Tel2,Tel3,rowid"), QStringLiteral("ix_customer_tels_o")};
    case CustomerSearchStep::kAddress:
      return {QStringLiteral("Address"), true, true, QStringLiteral("Address,rowid"),
              QStringLiteral("ix_customer_address_o")};
  }
  return {};
}

// The walk of a bounded step's order index, `condition` deciding where a range does not.
PrefixWalk WalkOf(const StepShape& shape, const QString& condition) {
  return {QStringLiteral("Customer"), shape.column, shape.folded, shape.order, shape.order_index, condition};
}

// The search's condition; `binds` gets the typed prefix and its ranges. kSorted narrows through
// the search indexes; kOrderIndex leaves the narrowing to the walk (PrefixWalkSql).
QString SearchCondition(CustomerSearchStep step, const QString& typed, CustomerSearchPlan plan, Binds& binds,
                        Backend backend) {
  const QString t = typed.trimmed();
  if (step == CustomerSearchStep::kTelephone) {
    const QString any =
        PrefixAnySql(backend, {QStringLiteral("Tel"), QStringLiteral("Tel2"), QStringLiteral("Tel3")}, t, binds);
    return plan == CustomerSearchPlan::kSorted ? any : QStringLiteral("(%1)").arg(any);
  }
  binds.push_back({kP1, LikePrefixPattern(t)});
  const StepShape shape = ShapeOf(step);
  const QString expr = shape.folded ? FoldedColumnSql(shape.column) : shape.column;
  std::optional<std::pair<QString, QString>> range;
  QString narrowed;
  if (plan == CustomerSearchPlan::kSorted && (shape.folded || backend == Backend::kSqlite)) {
    // The column's search index is searched over the typed prefix's range; LIKE decides. (On the
    // server the code's LIKE narrows to its index by itself.)
    range = PrefixRange(t);
    narrowed = expr + QStringLiteral(" COLLATE NOCASE");
  }
  // Only the code's LIKE, sorted and with no range given, has SQLite narrow its index from the
  // pattern bound; any other is kept prepared with the pattern as an expression (text_forms.h).
  const bool pattern_narrows = plan == CustomerSearchPlan::kSorted && !shape.folded && !range;
  QString where = expr + QStringLiteral(" LIKE %1 ESCAPE '\\'")
                             .arg(backend == Backend::kSqlite && !pattern_narrows ? LikePatternSql(kP1) : kP1);
  if (range) {
    binds.push_back({QStringLiteral(":P2"), range->first});
    binds.push_back({QStringLiteral(":P3"), range->second});
    where += QStringLiteral(" AND %1 >= :P2 AND %1 < :P3").arg(narrowed);
  }
  return where;
}

// Rows in the walk's index to find the first rows quickly where a walk cannot be narrowed to the
// typed prefix's part (telephones, name with family): the walk is taken from this many matches on,
// fewer are sorted.
constexpr int kManyMatches = 1000;

bool HasIndex(const Database& db, const QString& name) {
  return db.ScalarKept(QStringLiteral("select 1 from sqlite_master where type='index' and name=:P1"), {{kP1, name}})
      .isValid();
}

}  // namespace

namespace {

// Whether `sql` names the bind `name` (":P1" is not named by ":P10").
bool Names(const QString& sql, const QString& name) {
  for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + 1)) {
    const qsizetype after = at + name.size();
    if (after == sql.size()) return true;
    const QChar next = sql.at(after);
    if (!(next.unicode() < 128 && (next.isLetterOrNumber() || next == QLatin1Char('_')))) return true;
  }
  return false;
}

// The binds `sql` names. A walk whose ranges decide alone leaves the search's LIKE test, and so its
// pattern, out; a statement is given only the values it asks for (the server's list reader refuses
// a value the statement has no place for).
Binds NamedIn(const QString& sql, Binds binds) {
  binds.erase(std::remove_if(binds.begin(), binds.end(), [&sql](const auto& bind) { return !Names(sql, bind.first); }),
              binds.end());
  return binds;
}

}  // namespace

CustomerQuery CustomerSearchQuery(CustomerSearchStep step, const QString& typed, CustomerSearchPlan plan,
                                  Backend backend) {
  CustomerQuery query;
  const QString where = SearchCondition(step, typed, plan, query.binds, backend);
  const StepShape shape = ShapeOf(step);
  if (plan == CustomerSearchPlan::kOrderIndex && shape.bounded) {
    // The order index walked over the typed prefix's part of it, as the backend walks best.
    if (const std::optional<QString> sql = PrefixWalkSql(backend, WalkOf(shape, where), typed.trimmed(), query.binds)) {
      query.sql = *sql;
      query.binds = NamedIn(query.sql, std::move(query.binds));
      return query;
    }
  }
  const QString from = plan == CustomerSearchPlan::kOrderIndex
                           ? QStringLiteral("Customer INDEXED BY ") + shape.order_index
                           : QStringLiteral("Customer");
  query.sql = QStringLiteral("select * from %1 where %2 Order By %3").arg(from, where, shape.order);
  query.binds = NamedIn(query.sql, std::move(query.binds));
  return query;
}

CustomerSearch SearchCustomers(const Database& db, const QString& typed) {
  const Backend backend = db.IsPostgres() ? Backend::kPostgres : Backend::kSqlite;
  CustomerSearch found;
  for (int i = int(CustomerSearchStep::kCode); i <= int(CustomerSearchStep::kAddress); ++i) {
    const CustomerSearchStep step = CustomerSearchStep(i);
    const StepShape shape = ShapeOf(step);
    // Whether the step finds anything (and, unnarrowed, how much), through the search indexes and
    // without the order: no row need be sorted to know.
    Binds binds;
    const QString where = SearchCondition(step, typed, CustomerSearchPlan::kSorted, binds, backend);
    bool walk = false;
    if (shape.bounded) {
      // One row tells; the server would otherwise read every match.
      if (step != CustomerSearchStep::kAddress) {
        Binds probe_binds = binds;
        const QString probe = PrefixProbeSql(backend, WalkOf(shape, where), typed.trimmed(), where, probe_binds);
        if (!db.ScalarKept(probe, probe_binds).isValid()) continue;
      }
      walk = typed.trimmed().isEmpty() || !PrefixSpans(typed.trimmed(), shape.folded, 1).empty();
    } else {
      const int matches = db.ScalarKept(QStringLiteral("select count(*) from (select 1 from Customer where %1 limit %2) AS matches")
                                        .arg(where)
                                        .arg(kManyMatches),
                                    binds)
                              .toInt();
      if (matches == 0) continue;
      walk = matches >= kManyMatches;
    }
    found.step = step;
    found.plan = walk && HasIndex(db, shape.order_index) ? CustomerSearchPlan::kOrderIndex : CustomerSearchPlan::kSorted;
    found.query = CustomerSearchQuery(step, typed, found.plan, backend);
    return found;
  }
  found.step = CustomerSearchStep::kAddress;
  found.query = CustomerSearchQuery(found.step, typed, CustomerSearchPlan::kSorted, backend);
  return found;
}

std::vector<CustomerRow> ReadCustomers(const Database& db, const CustomerQuery& query) {
  std::vector<CustomerRow> rows;
  QSqlQuery q = db.Run(query.sql, query.binds);
  while (q.next()) rows.push_back(RowFrom(q));
  return rows;
}

long long ProposeCustomerCode(const Database& db) {
  const QVariant last = db.Scalar(QStringLiteral("select max(R) from Customer"));
  return (last.isNull() ? 0 : last.toLongLong()) + 1;
}

std::optional<long long> ParseCustomerCode(const QString& typed) {
  const QString digits = ToAsciiDigits(typed.trimmed());
  if (!IsAllDigits(digits) || digits.size() > 9) return std::nullopt;
  return digits.toLongLong();
}

bool CustomerCodeTaken(const Database& db, long long code) {
  return db.Exists(cw::kSqlCodeTaken, {{kP1, CodeText(code)}});
}

namespace {

// Renames the customer, in the same transaction, in every row of the year's file that names him by
// code: his services (their bill, his work reports, his draw tickets), the draw's ticket list if
// one is built, and the months he won. Left behind, his unpaid services would drop off his bill and
// a later subscriber given the old code would inherit them.
void CarryCustomerCode(Database& db, long long former, long long code) {
  const Binds numbers = {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), former}};
  db.Run(QStringLiteral("Update KarRozA Set Code_M=:P1 where Code_M=:P2"), numbers);
  const Binds texts = {{QStringLiteral(":P1"), CodeText(code)}, {QStringLiteral(":P2"), CodeText(former)}};
  db.Run(QStringLiteral("Update GMR_Temp Set Code=:P1 where Code=:P2"), texts);
  db.Run(QStringLiteral("Update GMR Set KM=:P1 where trim(KM)=:P2"), texts);
}

}  // namespace

CustomerDeleteResult DeleteCustomer(Database& db, long long r, const QString& code) {
  try {
    Transaction t(db);
    if (db.Exists(cw::kSqlUnpaidServices, {{kP1, ToAsciiDigits(code.trimmed())}, {QStringLiteral(":P2"), cw::kUnpaid}})) {
      return CustomerDeleteResult::kHasUnpaidServices;
    }
    db.Run(cw::kSqlDeleteByR, {{kP1, r}});
    t.Commit();
    return CustomerDeleteResult::kDeleted;
  } catch (const DbError&) {
    return CustomerDeleteResult::kFailed;
  }
}

SubscriptionSaveResult SaveNewSubscription(Database& db, const SubscriptionForm& form) {
  if (Incomplete(form)) return SubscriptionSaveResult::kIncomplete;
  const std::optional<long long> code = ParseCustomerCode(form.code);
  if (!code) return SubscriptionSaveResult::kBadCode;
  try {
    Transaction t(db);
    if (CustomerCodeTaken(db, *code)) return SubscriptionSaveResult::kDuplicateCode;
    if (DuplicateSubscriber(db, form, std::nullopt)) return SubscriptionSaveResult::kDuplicateSubscriber;
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, "
                          "TarekhE, MB) values (:R, :Code, :Name, :Family, :Tel, :Tel2, :Tel3, :Tel4, :Tel5, "
                          ":Address, :TarekhE, 0)"),
           RowBinds(form, *code));
    t.Commit();
    return SubscriptionSaveResult::kSaved;
  } catch (const DbError&) {
    return SubscriptionSaveResult::kFailed;
  }
}

SubscriptionSaveResult SaveSubscriptionChanges(Database& db, const SubscriptionForm& form,
                                               const SubscriptionOrigin& origin) {
  if (Incomplete(form)) return SubscriptionSaveResult::kIncomplete;
  const std::optional<long long> code = ParseCustomerCode(form.code);
  if (!code) return SubscriptionSaveResult::kBadCode;
  try {
    Transaction t(db);
    // A new code must be free of services too (a deleted subscriber's, a caller's not yet
    // registered): his services would merge with them.
    if (*code != ParseCustomerCode(origin.code).value_or(-1) &&
        (CustomerCodeTaken(db, *code) ||
         db.Exists(QStringLiteral("Select 1 From KarRozA where Code_M=:P1"), {{kP1, *code}}))) {
      return SubscriptionSaveResult::kDuplicateCode;
    }
    const bool same_person = form.name.trimmed() == origin.name.trimmed() &&
                             form.family.trimmed() == origin.family.trimmed() &&
                             DigitsField(form.tel[0]) == DigitsField(origin.tel);
    if (!same_person && DuplicateSubscriber(db, form, origin.r)) return SubscriptionSaveResult::kDuplicateSubscriber;
    Binds binds = RowBinds(form, *code);
    binds.push_back({QStringLiteral(":FormerR"), origin.r});
    QSqlQuery q = db.Run(QStringLiteral("update Customer set R=:R, Code=:Code, Name=:Name, Family=:Family, Tel=:Tel, "
                                        "Tel2=:Tel2, Tel3=:Tel3, Tel4=:Tel4, Tel5=:Tel5, Address=:Address, "
                                        "TarekhE=:TarekhE where R=:FormerR"),
                         binds);
    if (q.numRowsAffected() < 1) return SubscriptionSaveResult::kMissing;
    q.finish();
    const std::optional<long long> former = ParseCustomerCode(origin.code);
    if (former && *former != *code) CarryCustomerCode(db, *former, *code);
    t.Commit();
    return SubscriptionSaveResult::kSaved;
  } catch (const DbError&) {
    return SubscriptionSaveResult::kFailed;
  }
}

}  // namespace cabdesk
