/*
 * Reads, deletes and carries over the day's calls in table Log, and prepares the values the
 * registration windows get when a call becomes a service. Every statement that reads a call takes
 * its telephone number from Arshive's matching row when there is one. Deleting and moving run in
 * one Transaction, and the calls CallsTakenElsewhere reports are read inside it and left alone. A
 * Prepare function builds a CallHandOver from a listed call. RemoveHandledCall then adds the
 * caller as a customer when the code is new and deletes the call in the same transaction.
 */
#include "calls/call_list.h"

#include <QSqlQuery>
#include <set>
#include <vector>

#include "calls/call_claims.h"
#include "calls/call_log.h"
#include "calls/calls_words.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "services/daily_services.h"
#include "shell/program_state.h"

namespace cabdesk {
namespace {

// Spaces are removed before parsing, so "45 000" reads as 45000. Empty or non-numeric text returns
// false and leaves *out as it was.
bool ReadWholeNumber(const QString& text, long long* out) {
  bool ok = false;
  const long long n = QString(text).remove(QLatin1Char(' ')).toLongLong(&ok);
  if (ok) *out = n;
  return ok;
}

}  // namespace

QString TodayCallsSql() {
  // The telephone number as it was delivered: Arshive's row of the same call (Log keeps the
  // shortened number the caller was found by, which may have lost a leading 0).
  return QStringLiteral(
      "SELECT Line, DateT, TimeT, coalesce((select a.TelT from Arshive a where a.DateT=Log.DateT and a.R=Log.R and "
      "a.Line=Log.Line limit 1), TelT) as TelT, NameT, FamilyT, R, CodeT, AddT From Log Where DateT=:P1 ORDER BY R DESC");
}

namespace {

// A Log row with its number as delivered (see above), in the order FillCall reads it.
const QString kCallColumns = QStringLiteral(
    "select R, Line, CodeT, DateT, TimeT, coalesce((select a.TelT from Arshive a "
    "where a.DateT=Log.DateT and a.R=Log.R and a.Line=Log.Line limit 1), TelT), NameT, FamilyT, AddT from Log ");

// Reads only columns 2 to 8 of kCallColumns. R and Line (0 and 1) are read by the callers, so
// OpenCalls can skip a taken call before the rest of its row is read.
void FillCall(const QSqlQuery& q, CallRow& c) {
  c.code = q.value(2).toString();
  c.date = q.value(3).toString();
  c.time = q.value(4).toString();
  c.tel = q.value(5).toString();
  c.name = q.value(6).toString();
  c.family = q.value(7).toString();
  c.address = q.value(8).toString();
}

}  // namespace

// Only the first matching row is used. std::nullopt means the call is no longer in Log for that
// date.
std::optional<CallRow> ReadCall(const Database& db, const QString& work_date, int r, int line) {
  QSqlQuery q = db.Run(kCallColumns + QStringLiteral("where DateT=:P1 and R=:P2 and Line=:P3"),
                       {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), r}, {QStringLiteral(":P3"), line}});
  if (!q.next()) return std::nullopt;
  CallRow c;
  c.r = q.value(0).toInt();
  c.line = q.value(1).toInt();
  FillCall(q, c);
  return c;
}

void DeleteCall(Database& db, const QString& work_date, int r, int line) {
  db.Run(QStringLiteral("delete from Log where R=:P1 and Line=:P2 and DateT=:P3"),
         {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), line}, {QStringLiteral(":P3"), work_date}});
}

DeleteCallResult DeleteOneCall(Database& db, const QString& work_date, int r, int line) {
  try {
    Transaction t(db);
    if (CallsTakenElsewhere(db, work_date).count({r, line}) > 0) return DeleteCallResult::kTakenElsewhere;
    DeleteCall(db, work_date, r, line);
    t.Commit();
    return DeleteCallResult::kDeleted;
  } catch (const DbError&) {
    return DeleteCallResult::kFailed;
  }
}

bool DeleteAllCalls(Database& db, const QString& work_date, int* kept) {
  if (kept) *kept = 0;
  try {
    Transaction t(db);
    const std::set<std::pair<int, int>> taken = CallsTakenElsewhere(db, work_date);
    // With no taken call, one statement clears the day. Otherwise each call is deleted by itself
    // so taken ones can be skipped and counted. Example: the day holds (5,1), (6,1) and (7,2), and
    // (6,1) is taken: two deletes, and *kept is 1.
    if (taken.empty()) {
      db.Run(QStringLiteral("delete from Log Where DateT=:P1"), {{QStringLiteral(":P1"), work_date}});
    } else {
      std::vector<std::pair<int, int>> day;
      {
        // The R and Line pairs are copied out and this query's scope ends before any delete runs,
        // so no row of Log is deleted while this select over Log is still being read.
        QSqlQuery q = db.Run(QStringLiteral("select R, Line from Log where DateT=:P1"), {{QStringLiteral(":P1"), work_date}});
        while (q.next()) day.emplace_back(q.value(0).toInt(), q.value(1).toInt());
      }
      for (const auto& [r, line] : day) {
        if (taken.count({r, line}) > 0) {
          if (kept) ++*kept;
        } else {
          DeleteCall(db, work_date, r, line);
        }
      }
    }
    t.Commit();
    return true;
  } catch (const DbError&) {
    // Reset here as well, so a failed run never reports calls as kept.
    if (kept) *kept = 0;
    return false;
  }
}

// Ordering by R, then Line, gives oldest first. Example: with first_number 4 and calls numbered 3,
// 4 and 5, only 4 and 5 are returned, unless one is taken elsewhere.
std::vector<CallRow> OpenCalls(const Database& db, const QString& work_date, int first_number) {
  const std::set<std::pair<int, int>> taken = CallsTakenElsewhere(db, work_date);
  std::vector<CallRow> calls;
  QSqlQuery q = db.Run(kCallColumns + QStringLiteral("where DateT=:P1 and R>=:P2 order by R, Line"),
                       {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), first_number}});
  while (q.next()) {
    CallRow c;
    c.r = q.value(0).toInt();
    c.line = q.value(1).toInt();
    if (taken.count({c.r, c.line})) continue;
    FillCall(q, c);
    calls.push_back(c);
  }
  // Ends the select before the caller starts writing, as MoveCallsToDay does right after this
  // returns.
  q.finish();
  return calls;
}

void CarryCalls(Database& db, const std::vector<CallRow>& calls, const QString& work_date) {
  for (const CallRow& c : calls) {
    int r = c.r;
    const Binds same_number{{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), r}};
    // Number, line and time together identify a call that is already carried. The number alone
    // could belong to a different call of the new day.
    if (db.Exists(QStringLiteral("select 1 from Log where DateT=:P1 and R=:P2 and Line=:P3 and TimeT=:P4"),
                  {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), r}, {QStringLiteral(":P3"), c.line},
                   {QStringLiteral(":P4"), c.time}})) {
      continue;  // carried already (another desk crossed midnight first)
    }
    // The number is checked against Log and Arshive of the target day. A number that a listed or
    // archived call already has is replaced by NextCallNumber, and the line, time and other fields
    // are kept.
    if (db.Exists(QStringLiteral("select 1 from Log where DateT=:P1 and R=:P2"), same_number) ||
        db.Exists(QStringLiteral("select 1 from Arshive where DateT=:P1 and R=:P2"), same_number)) {
      r = NextCallNumber(db, work_date);
    }
    db.Run(QStringLiteral("insert into Log (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
                          "values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
           {{QStringLiteral(":P1"), r},
            {QStringLiteral(":P2"), c.line},
            {QStringLiteral(":P3"), c.code},
            {QStringLiteral(":P4"), work_date},
            {QStringLiteral(":P5"), c.time},
            {QStringLiteral(":P6"), c.tel},
            {QStringLiteral(":P7"), c.name},
            {QStringLiteral(":P8"), c.family},
            {QStringLiteral(":P9"), c.address}});
  }
}

bool MoveCallsToDay(Database& db, const QString& from_date, int first_number, const QString& to_date) {
  try {
    Transaction t(db);
    const std::vector<CallRow> calls = OpenCalls(db, from_date, first_number);
    CarryCalls(db, calls, to_date);
    // The source rows are deleted only after every call has been inserted under to_date. A DbError
    // at any step skips Commit and returns false.
    for (const CallRow& c : calls) DeleteCall(db, from_date, c.r, c.line);
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

bool MayRegisterFromCalls(const ProgramState& state) {
  // Only user types 0 and 1 count as signed in. The permission must be present and true: an unset
  // position (std::nullopt) refuses.
  const bool signed_in = state.current_user_type == 0 || state.current_user_type == 1;
  return signed_in && state.permissions.Get(Permission::kDailyServices) == std::optional<bool>(true);
}

QString NextCustomerCodeText(const Database& db) {
  const QVariant last = db.Scalar(QStringLiteral("select Code from Customer order by R desc, rowid desc limit 1"));
  // The last customer is taken by R, with rowid breaking ties. A Code that is not a number parses
  // as 0, giving 1. Example: last Code " 41 " gives 42. If some customer has Code "42" or R 42,
  // the loop tries 43.
  long long code = last.isValid() ? last.toString().trimmed().toLongLong() + 1 : 1;
  // A code (or row number) some other customer already has would make the caller that customer:
  // the next free one instead.
  while (db.Exists(QStringLiteral("select 1 from Customer where Code=:P1 or R=:P2"),
                   {{QStringLiteral(":P1"), QString::number(code)}, {QStringLiteral(":P2"), code}})) {
    ++code;
  }
  return QString::number(code);
}

CallHandOver PrepareDetailedRegistration(const Database& db, const ProgramState& state, const CallRow& call) {
  CallHandOver h;
  h.next_service_number = NextServiceNumber(db, state.work_date);
  h.registration_mode = kServiceFromCall;
  h.name_box = call.name;
  h.family_box = call.family;
  h.tel_box = call.tel;
  h.address_box = call.address;
  // A call without a code gets a newly reserved code. current_customer_code is that text as an
  // int, and 0 when the text is not a number.
  h.current_customer_code_text = call.code.isEmpty() ? NextCustomerCodeText(db) : call.code;
  h.current_customer_code = h.current_customer_code_text.trimmed().toInt();
  h.handled_call_number = call.r;
  h.handled_call_line = call.line;
  return h;
}

bool IsUnknownCaller(const CallRow& call) { return call.name == calls_words::kUnknownCaller; }

std::optional<CallHandOver> PrepareQuickRegistration(const Database& db, const ProgramState& state, const CallRow& call,
                                                     const std::optional<PickedDestination>& picked) {
  if (IsUnknownCaller(call)) return std::nullopt;
  CallHandOver h;
  // Without a picked destination, service_queue_kind keeps its default 1 and picked stays empty.
  if (picked) {
    h.picked = *picked;
    // Any layout other than 0 makes the service out-of-city without reading the price. In layout
    // 0, with setting "3" at 50000, a price of "45 000" gives 45000 < 50000, so the kind is 1. An
    // empty price, as from a PickedDestination{}, refuses the registration.
    if (state.queue_layout != 0) {
      h.service_queue_kind = 2;
    } else {
      long long price = 0;
      const std::optional<long long> threshold = ReadSettingInt(db, QStringLiteral("3"));
      if (!ReadWholeNumber(picked->price, &price) || !threshold) return std::nullopt;
      h.service_queue_kind = price < *threshold ? 1 : 2;
    }
  }
  h.current_customer_code_text = call.code;
  h.current_customer_code = call.code.trimmed().toInt();
  h.caller_name = call.name;
  h.caller_family = call.family;
  h.handled_call_number = call.r;
  h.handled_call_line = call.line;
  h.line_box = QString::number(call.line);
  h.code_box = call.code;
  h.name_box = call.name + QLatin1Char(' ') + call.family;
  h.tel_box = call.tel;
  h.address_box = call.address;
  h.next_service_number = NextServiceNumber(db, state.work_date);
  return h;
}

void RemoveHandledCall(Database& db, const ProgramState& state, const CallHandOver& h, const NewCustomerBoxes& boxes) {
  Transaction t(db);
  // By the code's text: a caller whose code is "007" is the customer "007", not a new "7".
  const bool exists = db.Exists(QStringLiteral("Select Code From Customer where Code=:P1"),
                                {{QStringLiteral(":P1"), h.current_customer_code_text}});
  // A new customer row takes both R and Code from the numeric code. Its other fields come from the
  // window's boxes, with the telephone trimmed and passed through ToAsciiDigits, and TarekhE set
  // to the working date.
  if (!exists) {
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Address, TarekhE, MB) "
                          "values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, 0)"),
           {{QStringLiteral(":P1"), h.current_customer_code},
            {QStringLiteral(":P2"), QString::number(h.current_customer_code)},
            {QStringLiteral(":P3"), boxes.name},
            {QStringLiteral(":P4"), boxes.family},
            {QStringLiteral(":P5"), ToAsciiDigits(boxes.tel.trimmed())},
            {QStringLiteral(":P6"), boxes.address},
            {QStringLiteral(":P7"), state.work_date}});
  }
  // The delete and the customer insert are written by the same Commit. An exception from either
  // statement skips Commit and propagates to the caller.
  DeleteCall(db, state.work_date, h.handled_call_number, h.handled_call_line);
  t.Commit();
}

}  // namespace cabdesk
