/*
 * Logs an incoming caller-ID report. The caller is looked up among the customers' Tel..Tel5 by
 * three looser and looser number forms, and two beeps sound. Then, inside one transaction, the
 * report is either merged with a matching call another connection logged seconds earlier, or
 * written as a Log row and an Arshive row under the day's next call number. OwnCalls is a
 * process-wide, mutex-guarded memory of the call numbers each connection wrote itself, so
 * SameCallLogged never merges a source's own repeats into its earlier calls.
 */
#include "calls/call_log.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>

#include <QMutex>

#include "data/caller_number.h"
#include "data/change_listener.h"
#include "calls/calls_words.h"
#include "data/database.h"
#include "shell/program_state.h"

namespace cabdesk {
namespace {

// Zero characters count as blanks too, so a device buffer padded with nulls trims down to its
// digits.
bool IsBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || c.isNull(); }

// One number is bound five times, once per telephone column; ORDER BY R, rowid picks the same
// customer every time when several share the number.
const QString kCustomerByTel = QStringLiteral(
    "select Code, Name, Family, Address from Customer where Tel=:P1 or Tel2=:P2 or Tel3=:P3 or Tel4=:P4 or "
    "Tel5=:P5 ORDER BY R, rowid LIMIT 1");

bool FindCustomer(const Database& db, const QString& tel, CallerLookup* out) {
  // An empty number would match every customer with an empty telephone field.
  if (tel.isEmpty()) return false;
  KeptQuery q = db.RunKept(kCustomerByTel, {{QStringLiteral(":P1"), tel},
                                        {QStringLiteral(":P2"), tel},
                                        {QStringLiteral(":P3"), tel},
                                        {QStringLiteral(":P4"), tel},
                                        {QStringLiteral(":P5"), tel}});
  if (!q->next()) return false;
  out->known = true;
  out->code = q->value(0).toString();
  out->name = q->value(1).toString();
  out->family = q->value(2).toString();
  out->address = q->value(3).toString();
  return true;
}

// A customer matches when any telephone column's stored key is among up to three keys derived from
// the delivered number.
bool FindCustomerByNationalDigits(const Database& db, const QString& number, CallerLookup* out) {
  const QStringList keys = DeliveredNumberKeys(number);
  if (keys.isEmpty()) return false;
  // The statement for one, two or three keys, written once.
  static QString by_count[4];
  // At most three keys are bound; any further keys DeliveredNumberKeys returns are ignored.
  const int n = int(std::min<qsizetype>(keys.size(), 3));
  QString& sql = by_count[n];
  if (sql.isEmpty()) {
    QStringList marks;
    for (int i = 1; i <= n; ++i) marks << QStringLiteral(":P%1").arg(i);
    QStringList tests;
    for (const char* tel : {"Tel", "Tel2", "Tel3", "Tel4", "Tel5"}) {
      tests << StoredNumberKeySql(QLatin1String(tel)) + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) +
                   QLatin1Char(')');
    }
    sql = QStringLiteral("select Code, Name, Family, Address from Customer where ") + tests.join(QStringLiteral(" or ")) +
          QStringLiteral(" ORDER BY R, rowid LIMIT 1");
  }
  Binds binds;
  for (int i = 0; i < n; ++i) binds.emplace_back(QStringLiteral(":P%1").arg(i + 1), keys.at(i));
  KeptQuery q = db.RunKept(sql, binds);
  if (!q->next()) return false;
  out->known = true;
  out->code = q->value(0).toString();
  out->name = q->value(1).toString();
  out->family = q->value(2).toString();
  out->address = q->value(3).toString();
  return true;
}

}  // namespace

// Only the ends are trimmed: "\0 0912345678\r\n" becomes "0912345678", while blanks inside the
// number stay.
QString TrimCallerNumber(const QString& buffer) {
  int begin = 0;
  int end = buffer.size();
  while (begin < end && IsBlankOrControl(buffer.at(begin))) ++begin;
  while (end > begin && IsBlankOrControl(buffer.at(end - 1))) --end;
  return buffer.mid(begin, end - begin);
}

QString CallerDigits(const QString& number) {
  return number.startsWith(QLatin1Char('+')) ? number.mid(1) : number;
}

QString ShortNumber8(const QString& number) { return CallerDigits(number).right(8); }

// With "+989121234567", CallerDigits gives "989121234567", right(10) gives "9121234567", and with
// the marker this becomes "09121234567". A shorter number never gets the "0".
QString ShortNumber10(const QString& number, bool zero_marker) {
  const QString s = CallerDigits(number).right(10);
  return (zero_marker && s.size() == 10) ? QLatin1Char('0') + s : s;
}

bool ZeroMarkerExists(const ProgramState& state) {
  return !state.program_data_folder.isEmpty() && QFileInfo::exists(state.program_data_folder + QStringLiteral("zero"));
}

// Each try overwrites logged_number, so after two failures short number 10 stays the logged
// number, both for the national-digits try and for an unknown caller. For "+989121234567" the
// tries are "21234567", then "9121234567".
CallerLookup LookUpCaller(const Database& db, const QString& number, bool zero_marker) {
  CallerLookup found;
  found.logged_number = ShortNumber8(number);
  if (FindCustomer(db, found.logged_number, &found)) return found;
  found.logged_number = ShortNumber10(number, zero_marker);
  if (FindCustomer(db, found.logged_number, &found)) return found;
  // Third try, by national digits (typed "0912 123 4567", delivered "+98912..."): the logged
  // number stays short number 10.
  if (FindCustomerByNationalDigits(db, number, &found)) return found;
  found.name = calls_words::kUnknownCaller;
  return found;
}

QString NextCallNumberSql() {
  // Both tables: a call turned into a service leaves Log, but its number stays taken in Arshive.
  return QStringLiteral(
      "select max(R) from (select max(R) as R from Log where DateT=:P1 union all "
      "select max(R) as R from Arshive where DateT=:P2) as day_numbers");
}

// When neither table has a row for the day, max yields NULL, toInt fails and numbering starts at
// 1.
int NextCallNumber(const Database& db, const QString& work_date) {
  static const QString kSql = NextCallNumberSql();
  const QVariant last = db.ScalarKept(kSql, {{QStringLiteral(":P1"), work_date}, {QStringLiteral(":P2"), work_date}});
  bool ok = false;
  const int r = last.toInt(&ok);
  return ok ? r + 1 : 1;
}

// Log keeps the short number the customer lookup used, while Arshive keeps the number as the
// source delivered it.
void WriteCallRows(Database& db, const LoggedCall& call) {
  static const QString kInsert = QStringLiteral(
      "insert into %1 (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
      "values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)");
  static const QString kInsertLog = kInsert.arg(QStringLiteral("Log"));
  static const QString kInsertArchive = kInsert.arg(QStringLiteral("Arshive"));
  auto binds = [&](const QString& tel) {
    return Binds{{QStringLiteral(":P1"), call.r},
                 {QStringLiteral(":P2"), call.line},
                 {QStringLiteral(":P3"), call.caller.code},
                 {QStringLiteral(":P4"), call.date},
                 {QStringLiteral(":P5"), call.time},
                 {QStringLiteral(":P6"), tel},
                 {QStringLiteral(":P7"), call.caller.name},
                 {QStringLiteral(":P8"), call.caller.family},
                 {QStringLiteral(":P9"), call.caller.address}};
  };
  // Both inserts run in the caller's transaction; a throw from the second leaves the caller to
  // roll back the first.
  db.RunKept(kInsertLog, binds(call.caller.logged_number));
  db.RunKept(kInsertArchive, binds(call.received_number));
}

// The calls each connection wrote itself (by the year's file or database and the connection), the
// newest of them: a source repeating itself is not another source, and its repeats are logged as
// it reports them. Only the newest matter, as a repeat comes within seconds.
class OwnCalls {
 public:
  // One instance per process, shared by every Database object.
  static OwnCalls& Instance() {
    static OwnCalls own;
    return own;
  }
  void Add(const Database& db, const QString& date, int r) {
    QMutexLocker hold(&lock_);
    // operator[] creates an empty list the first time a connection writes.
    auto& calls = by_connection_[KeyOf(db)];
    calls.emplace_back(date, r);
    while (calls.size() > kKept) calls.pop_front();
  }
  bool Has(const Database& db, const QString& date, int r) const {
    QMutexLocker hold(&lock_);
    const auto it = by_connection_.find(KeyOf(db));
    if (it == by_connection_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), std::make_pair(date, r)) != it->second.end();
  }

 private:
  static constexpr size_t kKept = 256;
  // File path and connection name together, so two connections on the same file count as two
  // sources.
  static QString KeyOf(const Database& db) { return db.FilePath() + QLatin1Char('\n') + db.Connection().connectionName(); }
  mutable QMutex lock_;
  std::map<QString, std::deque<std::pair<QString, int>>> by_connection_;
};

// Without a valid time or a non-empty eight-digit number nothing can be compared, and the report
// is never merged.
std::optional<int> SameCallLogged(const Database& db, const LoggedCall& call) {
  const QTime at = ParseLongTimeText(call.time);
  const QString digits = ShortNumber8(call.received_number);
  if (!at.isValid() || digits.isEmpty()) return std::nullopt;
  // The day's newest calls (the archive keeps every call, also one registered or deleted from the
  // list meanwhile): a repeat comes within seconds, so a flood of this many calls is the most
  // that can lie between.
  static const QString kRecent = QStringLiteral(
      "select R, Line, TimeT, TelT from Arshive where DateT=:P1 order by R desc limit 64");
  // Rows come newest first, and the first one matching line, number and time is returned.
  KeptQuery q = db.RunKept(kRecent, {{QStringLiteral(":P1"), call.date}});
  while (q->next()) {
    if (q->value(1).toInt() != call.line) continue;
    if (ShortNumber8(q->value(3).toString()) != digits) continue;
    const QTime logged = ParseLongTimeText(q->value(2).toString());
    // The gap counts in either direction: a row logged at 10:00:02 matches a report at 10:00:05 (3
    // seconds), but not one at 10:00:08 (6 seconds).
    if (!logged.isValid() || std::abs(logged.secsTo(at)) > kSameCallSeconds) continue;
    // A call this same connection wrote is its own repeat, so the report is logged as a new call
    // instead of merged.
    if (OwnCalls::Instance().Has(db, call.date, q->value(0).toInt())) continue;
    return q->value(0).toInt();
  }
  return std::nullopt;
}

// next_r is used only when rows are written; a merged call takes the earlier call's number.
bool LogOrMergeCall(Database& db, LoggedCall& call, int next_r) {
  if (const std::optional<int> same = SameCallLogged(db, call)) {
    call.r = *same;
    call.merged = true;
    return false;
  }
  call.r = next_r;
  call.merged = false;
  WriteCallRows(db, call);
  // Recorded so later reports from this connection are not merged into this call.
  OwnCalls::Instance().Add(db, call.date, call.r);
  // The desks without a source of their own hear of it when it commits (ChangeListener).
  if (db.IsPostgres()) db.Run(QStringLiteral("NOTIFY ") + QLatin1String(kCallsLoggedChannel));
  return true;
}

LoggedCall LogIncomingCall(Database& db, const ProgramState& state, const Clock& clock, Ringer& ringer, int line,
                           const QString& number) {
  LoggedCall call;
  call.line = line;
  call.received_number = number;
  call.caller = LookUpCaller(db, number, ZeroMarkerExists(state));
  // The beeps come before the transaction, so they sound even when writing the rows later throws.
  const int hz = call.caller.known ? kKnownCallerHz : kUnknownCallerHz;
  ringer.Beep(hz, kBeepMs);
  ringer.Beep(hz, kBeepMs);

  call.date = state.work_date;
  call.time = LongTimeText(clock().time());
  Transaction t(db);
  // The next number is read inside the transaction, so the duplicate check, the number and the
  // insert all see the same state.
  LogOrMergeCall(db, call, NextCallNumber(db, state.work_date));
  // If any step throws, Commit is skipped and the exception reaches the caller.
  t.Commit();
  return call;
}

}  // namespace cabdesk
