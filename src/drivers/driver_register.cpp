/*
 * Works on the driver register in R_AS. It turns SQL records into DriverRow values, counts drivers
 * by status word for the status board, and builds the statement and caption for each list purpose,
 * status filter and search box. It also chooses the row the list lands on after a reload, and
 * deletes a driver. Most functions only return sql-and-binds pairs for the caller to run. The
 * counters, FindDriverByCode and DeleteDriver run their statements here. DeleteDriver does its
 * lookup, its checks and its deletes from five tables inside one Transaction that is committed
 * only after the last delete.
 */
#include "drivers/driver_register.h"

#include <QSqlRecord>

#include "data/text_forms.h"
#include "drivers/driver_words.h"
#include "data/stored_values.h"

namespace cabdesk {
namespace w = drivers::words;

namespace {

// Sorted by the R column, since SQLite column names ignore case; the filtered form matches Vazeat
// exactly against the bound status word.
const QString kAllDrivers = QStringLiteral("Select * From R_AS ORDER BY r");
const QString kDriversWithStatus = QStringLiteral("Select * From R_AS Where Vazeat=:P1 ORDER BY r");

// A balance text that reads as a number; anything unreadable counts as 0.
double BalanceValue(const QVariant& v) {
  bool ok = false;
  const double d = ToAsciiDigits(v.toString().trimmed()).toDouble(&ok);
  return ok ? d : 0.0;
}

}  // namespace

// Queues, NightQueue, Leave, Settlement and DriverReport all count as picking; only Manage and
// None do not.
bool IsPickingPurpose(DriverWindowPurpose purpose) {
  return purpose != DriverWindowPurpose::kManage && purpose != DriverWindowPurpose::kNone;
}

// Text columns go through StoredValueText; R and Temp are read with toLongLong, which gives 0 for
// a null or non-numeric value.
DriverRow DriverRowFromRecord(const QSqlRecord& rec) {
  DriverRow d;
  auto text = [&rec](const char* field) { return StoredValueText(rec.value(QLatin1String(field))); };
  d.r = rec.value(QStringLiteral("R")).toLongLong();
  d.code = text("Code");
  d.name = text("Name");
  d.family = text("Family");
  d.np = text("NP");
  d.sh_sh = text("Sh_Sh");
  d.type = text("Type");
  d.color = text("Color");
  d.number_m = text("Number_M");
  d.number_g = text("Number_G");
  d.tel = text("Tel");
  d.tel2 = text("Tel2");
  d.address = text("Address");
  d.num_b = text("Num_B");
  d.tp_b = text("TP_B");
  d.tarekh_h = text("TarekhH");
  d.vazeat = text("Vazeat");
  d.komo = text("Komo");
  d.malek = text("Malek");
  d.t1 = text("T1");
  d.t2 = text("T2");
  d.temp = rec.value(QStringLiteral("Temp")).toLongLong();
  return d;
}

// When several rows share a code, the one with the lowest R is returned.
std::optional<DriverRow> FindDriverByCode(const Database& db, const QString& code) {
  QSqlQuery q = db.Run(QStringLiteral("Select * From R_As where Code=:P1 ORDER BY R"), {{":P1", code}});
  if (!q.next()) return std::nullopt;
  return DriverRowFromRecord(q.record());
}

// An empty status counts every row rather than rows whose Vazeat is empty.
int CountDriversWithStatus(const Database& db, const QString& status) {
  // The rows the list would show, counted by SQLite on statements kept prepared.
  if (status.isEmpty()) return db.ScalarKept(QStringLiteral("Select count(*) From R_AS")).toInt();
  return db.ScalarKept(QStringLiteral("Select count(*) From R_AS Where Vazeat=:P1"), {{":P1", status}}).toInt();
}

// Five separate counts: `all` is not their sum, so a driver with any other status word shows only
// in `all`.
DriverCounts CountDrivers(const Database& db) {
  DriverCounts c;
  c.absent = CountDriversWithStatus(db, w::kStatusAbsent);
  c.ready = CountDriversWithStatus(db, w::kStatusReady);
  c.on_service = CountDriversWithStatus(db, w::kStatusService);
  c.on_leave = CountDriversWithStatus(db, w::kStatusLeave);
  c.all = CountDriversWithStatus(db, QString());
  return c;
}

// Night queue lists absent drivers only and leave lists ready ones only; every other purpose,
// Manage and None included, lists all drivers.
DriverStatement DriverListStatement(DriverWindowPurpose purpose) {
  switch (purpose) {
    case DriverWindowPurpose::kPickForNightQueue: return {kDriversWithStatus, {{":P1", w::kStatusAbsent}}};
    case DriverWindowPurpose::kPickForLeave: return {kDriversWithStatus, {{":P1", w::kStatusReady}}};
    default: return {kAllDrivers, {}};
  }
}

// The caption choice mirrors DriverListStatement case by case, so the caption always names the
// list on show.
QString DriverListCaption(DriverWindowPurpose purpose) {
  switch (purpose) {
    case DriverWindowPurpose::kPickForNightQueue: return w::kListAbsent;
    case DriverWindowPurpose::kPickForLeave: return w::kListReady;
    default: return w::kListAll;
  }
}

// An empty status gives the unfiltered list; any other text is bound as the exact Vazeat to match.
DriverStatement StatusFilterStatement(const QString& status) {
  if (status.isEmpty()) return {kAllDrivers, {}};
  return {kDriversWithStatus, {{":P1", status}}};
}

// Any word other than the four status words, including an empty one, gets the all-drivers caption.
QString StatusFilterCaption(const QString& status) {
  if (status == w::kStatusReady) return w::kListReady;
  if (status == w::kStatusAbsent) return w::kListAbsent;
  if (status == w::kStatusService) return w::kListService;
  if (status == w::kStatusLeave) return w::kListLeave;
  return w::kListAllFiltered;
}

// The ESCAPE clause makes backslash the LIKE escape character for the pattern built by
// LikePrefixPattern. For example, box kName with status "S" gives "select * from R_As where
// <folded Name> like :P1 ESCAPE '\' and Vazeat=:P9 Order By Name".
DriverStatement DriverSearchStatement(const DriverSearch& s) {
  static const QString kEscape = QStringLiteral(" ESCAPE '\\'");
  DriverStatement st;
  QString where;
  QString order;
  switch (s.box) {
    case DriverSearchBox::kCode:
      where = QStringLiteral("Code like :P1") + kEscape;
      // The code search compares the raw Code column, unlike the name and family searches, which
      // fold the column first.
      st.binds.push_back({":P1", LikePrefixPattern(s.code_text.trimmed())});
      order = QStringLiteral("Code");
      break;
    case DriverSearchBox::kName:
      where = FoldedColumnSql(QStringLiteral("Name")) + QStringLiteral(" like :P1") + kEscape;
      st.binds.push_back({":P1", LikePrefixPattern(s.name_text.trimmed())});
      order = QStringLiteral("Name");
      break;
    case DriverSearchBox::kFamily:
      where = FoldedColumnSql(QStringLiteral("Name")) + QStringLiteral(" like :P1") + kEscape +
              QStringLiteral(" and ") + FoldedColumnSql(QStringLiteral("Family")) + QStringLiteral(" like :P2") +
              kEscape;
      st.binds.push_back({":P1", LikePrefixPattern(s.name_text.trimmed())});
      // The family text is passed untrimmed, so a trailing blank typed there is part of the
      // prefix.
      st.binds.push_back({":P2", LikePrefixPattern(s.family_text)});
      order = QStringLiteral("Family");
      break;
  }
  // The status clause is appended after whichever box's clause was built, and it uses :P9 so it
  // never collides with :P1 or :P2.
  if (!s.status.isEmpty()) {
    where += QStringLiteral(" and Vazeat=:P9");
    st.binds.push_back({":P9", s.status});
  }
  st.sql = QStringLiteral("select * from R_As where ") + where + QStringLiteral(" Order By ") + order;
  return st;
}

QString SearchStatusFor(DriverWindowPurpose purpose, const QString& status_filter) {
  // The night queue takes only absent drivers and leave only ready ones: a search there must not
  // offer a driver the list itself leaves out.
  if (purpose == DriverWindowPurpose::kPickForNightQueue) return w::kStatusAbsent;
  if (purpose == DriverWindowPurpose::kPickForLeave) return w::kStatusReady;
  return status_filter;
}

// Examples: kLast with 5 rows gives 4. kRemembered with remembered_row 12 and 5 rows is clamped to
// 4, and with -2 it is clamped to 0.
int RowForPositionRule(const DriverBoardState& state, int row_count) {
  if (row_count <= 0) return -1;
  switch (state.position) {
    case PositionRule::kFirst: return 0;
    case PositionRule::kLast: return row_count - 1;
    case PositionRule::kRemembered: return qBound(0, state.remembered_row, row_count - 1);
  }
  // Reached only for a value outside the three named rules.
  return 0;
}

// Only the exact absent status word allows a delete; ready, service and leave all refuse.
bool StatusAllowsDelete(const DriverRow& row) { return row.vazeat == w::kStatusAbsent; }

// All checks run before any delete, so the kNotFound, kNotAbsent and kNotSettled results leave
// every table untouched.
DeleteDriverResult DeleteDriver(Database& db, const QString& code) {
  try {
    Transaction t(db);
    const std::optional<DriverRow> row = FindDriverByCode(db, code);
    if (!row) return DeleteDriverResult::kNotFound;
    if (!StatusAllowsDelete(*row)) return DeleteDriverResult::kNotAbsent;
    // Any open balance, in either direction and however small, blocks the deletion.
    if (BalanceValue(row->komo) != 0.0) return DeleteDriverResult::kNotSettled;

    // Settlement history is kept by display name. Another driver of the same name keeps it.
    const QString display = row->DisplayName();
    // The concatenation matches DisplayName's format, and Code<>:P2 leaves out the driver being
    // deleted, so only a different driver with the same display name keeps the DateKomo history.
    const bool name_shared = db.Exists(
        QStringLiteral("Select 1 From R_AS where Name || ' ' || Family=:P1 and Code<>:P2"),
        {{":P1", display}, {":P2", row->code}});
    if (!name_shared) db.Run(QStringLiteral("delete from DateKomo where Name=:P1"), {{":P1", display}});
    // Matching both R and Code removes exactly the row that was looked up.
    db.Run(QStringLiteral("delete from R_As where R=:P1 and Code=:P2"), {{":P1", row->r}, {":P2", row->code}});
    // The NobatSh, InputC and OutPutC rows are matched by code alone, so every queue row of that
    // code goes.
    db.Run(QStringLiteral("delete from NobatSh where Code=:P1"), {{":P1", row->code}});
    db.Run(QStringLiteral("delete from InputC where Code=:P1"), {{":P1", row->code}});
    db.Run(QStringLiteral("delete from OutPutC where Code=:P1"), {{":P1", row->code}});
    // Nothing is committed unless every delete before it has run.
    t.Commit();
    return DeleteDriverResult::kDeleted;
  } catch (const DbError&) {
    return DeleteDriverResult::kFailed;
  }
}

}  // namespace cabdesk
