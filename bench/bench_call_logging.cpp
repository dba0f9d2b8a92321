// Time from a caller-ID report to the call being written to Log and Arshive and the open call
// list refreshed, on a yearly file with 100,000 customers and 1,000,000 archived calls. Also the
// cost of an idle poll (and the statements it runs: none expected) and the customer lookup
// through QtSql against the same statement prepared once through the SQLite C API.
// Target: p95 of a call under 20 ms. Prints figures only; the exit code is 0 unless the
// database cannot be made.
//   QT_QPA_PLATFORM=offscreen build/bench_call_logging [calls]
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "calls/call_intake_window.h"
#include "calls/call_list.h"
#include "calls/call_list_window.h"
#include "calls/call_log.h"
#include "calls/caller_id_device.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

using namespace cabdesk;

namespace {

// Row counts of the generated year. Every generated Log row gets kWorkDate, the program's work
// date, as its date.
constexpr int kCustomers = 100000;
constexpr int kArchivedCalls = 1000000;
constexpr int kTodayCalls = 1500;  // a busy day already in Log when the measurement starts
const char* const kWorkDate = "1405/09/22";

// Five named parameters, all bound to the same number. Part 3 runs this text through QtSql, and
// through the C API with the parameters bound by index 1 to 5.
const char* const kLookupSql =
    "select * from Customer where Tel=:P1 or Tel2=:P2 or Tel3=:P3 or Tel4=:P4 or Tel5=:P5";

// Drops every message and answers no to every question, so no dialog stops a timed call.
class QuietPrompter : public Prompter {
 public:
  void Inform(const QString&, PromptIcon) override {}
  bool Ask(const QString&, PromptIcon) override { return false; }
};

// The QSQLITE driver hands out its handle as a QVariant whose type name is "sqlite3*". Anything
// else gives null. Using the program's own connection means the fill, the plans and the traces all
// see what the program sees.
sqlite3* HandleOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// Statements SQLite starts on a connection, counted through sqlite3_trace_v2.
int g_statements = 0;
// With profiling on, the time SQLite spent in each statement text, for the breakdown of a call.
bool g_profile = false;
// Keyed by sqlite3_sql, the text the statement was prepared from, so repeated runs of one
// statement add up under one key. The value is the run count and the total nanoseconds.
std::map<std::string, std::pair<int, long long>> g_statement_ns;
// SQLITE_TRACE_STMT fires as each statement starts and only bumps the count. SQLITE_TRACE_PROFILE
// passes the statement in p and its run time in nanoseconds in x; it is summed only while
// g_profile is set. The callback must return 0.
int CountStatement(unsigned what, void*, void* p, void* x) {
  if (what == SQLITE_TRACE_STMT) {
    ++g_statements;
  } else if (what == SQLITE_TRACE_PROFILE && g_profile) {
    auto& e = g_statement_ns[sqlite3_sql(static_cast<sqlite3_stmt*>(p))];
    ++e.first;
    e.second += *static_cast<sqlite3_int64*>(x);
  }
  return 0;
}

// Any failure ends the process with code 2, so the benchmark never runs on a half-built database.
void Exec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
    sqlite3_free(err);
    std::exit(2);
  }
}

// Same rule as Exec: a statement that cannot be prepared ends the process with code 2.
sqlite3_stmt* Prepare(sqlite3* h, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
    std::exit(2);
  }
  return s;
}

// SQLITE_TRANSIENT makes SQLite copy the text. Callers often pass temporaries, such as the string
// field() returns.
void BindText(sqlite3_stmt* s, int i, const std::string& t) {
  sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// Telephone numbers as they are kept: Tehran landlines of 8 digits, mobiles of 10 digits
// ("912...") or 11 digits ("0912..."), some fields empty. Each number belongs to one customer.
struct Numbers {
  // A fixed seed builds the same customers, numbers and calls on every run.
  std::mt19937 rng{1405};
  // Every number handed out. Mobiles are held in both the 10-digit and the 11-digit form.
  std::unordered_set<std::string> used;

  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
    return s;
  }
  // Eight digits with a first digit from 2 to 9, drawn again until the number is new.
  std::string FreshLandline() {
    for (;;) {
      std::string s = std::string(1, char('2' + rng() % 8)) + Digits(7);
      if (used.insert(s).second) return s;
    }
  }
  // Accepts only if both the bare form and the "0" form are new, so a customer found by either
  // shape is the only owner of that number.
  std::string FreshMobile10() {  // 9xx xxx xxxx
    static const char* const kPrefixes[] = {"912", "913", "919", "935", "936", "901", "902", "921", "990"};
    for (;;) {
      std::string s = std::string(kPrefixes[rng() % 9]) + Digits(7);
      if (used.insert(s).second && used.insert("0" + s).second) return s;
    }
  }
  // A number nobody has, in the same shapes.
  std::string Unused(bool mobile) {
    for (;;) {
      // Both shapes have 11 digits. A number is rejected when its full form, its last 8 digits or
      // its last 10 digits are in use. For "02123456789" the tests are "02123456789", "23456789"
      // and "2123456789", so no short-form lookup finds a customer.
      std::string s = mobile ? "09" + Digits(9) : "021" + std::string(1, char('2' + rng() % 8)) + Digits(7);
      if (!used.count(s) && !used.count(s.substr(s.size() - 8)) && !used.count(s.substr(s.size() - 10))) return s;
    }
  }
};

// kind is "known8", "known10" or "unknown" and decides which timing vector a call goes to.
struct Caller {
  QString number;  // as the device reports it
  const char* kind;
};

// The short forms are what Customer stores. The unknown numbers are in the full form a device
// reports.
struct Built {
  std::vector<std::string> landlines;  // 8 digits, someone's Tel..Tel5
  std::vector<std::string> mobiles10;  // 10 digits, someone's Tel..Tel5
  std::vector<std::string> unknown;    // full numbers that match nobody
};

// 37230 seconds gives 37230/3600 = 10, 37230/60 % 60 = 20 and 37230 % 60 = 30, so "10:20:30".
QString TimeOfDay(int second_of_day) {
  return QStringLiteral("%1:%2:%3")
      .arg(second_of_day / 3600, 2, 10, QLatin1Char('0'))
      .arg(second_of_day / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(second_of_day % 60, 2, 10, QLatin1Char('0'));
}

// day_of_year counts from 0. Day 185 is 185/31 + 1 = 6 and 185 % 31 + 1 = 31, so 1405/06/31. Day
// 186 starts month 7. Day 264 gives (78)/30 + 7 = 9 and 78 % 30 + 1 = 19, so 1405/09/19.
QString JalaliDay(int day_of_year) {  // 1405, 6 months of 31 days then 30
  const int month = day_of_year < 186 ? day_of_year / 31 + 1 : (day_of_year - 186) / 30 + 7;
  const int day = day_of_year < 186 ? day_of_year % 31 + 1 : (day_of_year - 186) % 30 + 1;
  return QStringLiteral("1405/%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

// Fills Customer, Arshive and today's Log through the connection's own handle (one prepared
// statement per table, one transaction).
Built Fill(sqlite3* h) {
  // One generator for customers, unknown numbers and calls, so each stage continues the same
  // stream.
  Numbers n;
  Built b;
  // All rows go in one transaction, committed at the end of Fill.
  Exec(h, "BEGIN");
  sqlite3_stmt* cust = Prepare(h,
                               "insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, "
                               "TarekhE, MB) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0)");
  const std::string names[] = {"علي", "محمد", "زهرا", "فاطمه", "حسين", "مريم", "رضا", "سارا"};
  const std::string families[] = {"كريمي", "احمدي", "حسيني", "رضايي", "موسوي", "جعفري", "صادقي", "نوري"};
  for (int i = 1; i <= kCustomers; ++i) {
    // percent_filled is the chance the field holds a number. Of those, percent_landline are
    // landlines. The remaining mobiles are split evenly: half are kept with the leading zero and
    // left out of mobiles10. Tel, for example, is filled 97% of the time and is a landline 85% of
    // the time.
    auto field = [&](int percent_filled, int percent_landline) -> std::string {
      if (int(n.rng() % 100) >= percent_filled) return std::string();
      if (int(n.rng() % 100) < percent_landline) {
        b.landlines.push_back(n.FreshLandline());
        return b.landlines.back();
      }
      std::string m = n.FreshMobile10();
      if (n.rng() % 2) return "0" + m;  // kept with its leading zero: found only with the "zero" marker
      b.mobiles10.push_back(m);
      return m;
    };
    // Resets the statement so it can be bound and stepped again for the next row.
    sqlite3_reset(cust);
    sqlite3_bind_int(cust, 1, i);
    BindText(cust, 2, std::to_string(i));
    BindText(cust, 3, names[i % 8]);
    BindText(cust, 4, families[(i / 8) % 8] + " " + std::to_string(i));
    BindText(cust, 5, field(97, 85));
    BindText(cust, 6, field(60, 15));
    BindText(cust, 7, field(25, 40));
    BindText(cust, 8, field(8, 40));
    BindText(cust, 9, field(3, 40));
    BindText(cust, 10, "تهران، خيابان آزادي، كوچه " + std::to_string(i % 97) + "، پلاك " + std::to_string(i % 31));
    BindText(cust, 11, JalaliDay(i % 250).toStdString());
    if (sqlite3_step(cust) != SQLITE_DONE) std::exit(2);
  }
  sqlite3_finalize(cust);
  // Drawn after all customers exist, so used already holds every customer number. Even i gives the
  // mobile shape, odd i the landline shape.
  for (int i = 0; i < 2000; ++i) b.unknown.push_back(n.Unused(i % 2 == 0));

  // pick 0 to 4 takes a customer landline, 5 and 6 a 10-digit mobile, 7 to 9 an unknown number.
  // Code, name and address come from a customer number drawn separately.
  auto call_row = [&](sqlite3_stmt* s, int r, const QString& date, int second, bool for_log) {
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, r);
    sqlite3_bind_int(s, 2, 1 + int(n.rng() % 2));
    const int pick = n.rng() % 10;
    std::string tel, code, name, family, address;
    if (pick < 7 && !b.landlines.empty()) {  // most calls come from customers
      tel = pick < 5 ? b.landlines[n.rng() % b.landlines.size()] : b.mobiles10[n.rng() % b.mobiles10.size()];
      const int c = 1 + n.rng() % kCustomers;
      code = std::to_string(c);
      name = names[c % 8];
      family = families[(c / 8) % 8] + " " + code;
      address = "تهران، خيابان آزادي، كوچه " + std::to_string(c % 97);
    } else {
      tel = b.unknown[n.rng() % b.unknown.size()];
      name = "ناشناس";
    }
    // Archive rows keep the full form: an 8-digit landline gains "021", a 10-digit mobile gains
    // "0". 23456789 becomes 02123456789.
    if (!for_log && tel.size() == 8) tel = "021" + tel;
    if (!for_log && tel.size() == 10) tel = "0" + tel;
    BindText(s, 3, code);
    BindText(s, 4, date.toStdString());
    BindText(s, 5, TimeOfDay(second).toStdString());
    // Log rows keep the short form. An 11-digit unknown number is cut to its last 10 digits.
    BindText(s, 6, for_log && tel.size() > 10 ? tel.substr(tel.size() - 10) : tel);
    BindText(s, 7, name);
    BindText(s, 8, family);
    BindText(s, 9, address);
    if (sqlite3_step(s) != SQLITE_DONE) std::exit(2);
  };
  // %s takes the table name, so one text serves both Arshive and Log.
  const char* const insert_sql =
      "insert into %s (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
      "?8, ?9)";
  char sql[256];
  std::snprintf(sql, sizeof sql, insert_sql, "Arshive");
  sqlite3_stmt* arch = Prepare(h, sql);
  std::snprintf(sql, sizeof sql, insert_sql, "Log");
  sqlite3_stmt* log = Prepare(h, sql);
  // Earlier days of the year in the archive (about 3,800 a day), then today's calls in both.
  const int earlier = kArchivedCalls - kTodayCalls;
  const int days = 265;
  // Rounds up so 265 days hold every earlier call: (998,500 + 264) / 265 = 3,768, and 265 × 3,768
  // = 998,520 ≥ 998,500.
  const int per_day = (earlier + days - 1) / days;
  for (int i = 0; i < earlier; ++i) {
    const int day = i / per_day;
    const int r = i % per_day + 1;
    // Calls are spread over 16 hours (57,600 s) from 07:00. With per_day 3,768, r = 1 gives 25,200
    // + 15 seconds, which is 07:00:15.
    call_row(arch, r, JalaliDay(day), 7 * 3600 + r * 57600 / per_day, false);
  }
  const QString today = QString::fromLatin1(kWorkDate);
  // Today's calls go into both tables with the same R, starting at 06:00 and 10 s apart; r = 1500
  // falls at 10:10:00.
  for (int r = 1; r <= kTodayCalls; ++r) {
    call_row(arch, r, today, 6 * 3600 + r * 10, false);
    call_row(log, r, today, 6 * 3600 + r * 10, true);
  }
  sqlite3_finalize(arch);
  sqlite3_finalize(log);
  Exec(h, "COMMIT");
  return b;
}

struct Stats {
  double median, p95, max, mean;
};
// Takes a copy, sorts it and uses the same nearest-rank rounding as a percentile. An empty vector
// must not reach it: the flood and the fsync probe check first, and at least 20 calls give every
// caller kind some entries.
Stats Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.95), v.back(), sum / v.size()};
}

// Column 3 of an EXPLAIN QUERY PLAN row is its detail text, which shows whether an index is used.
void PrintPlan(sqlite3* h, const char* label, const char* sql) {
  std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
  sqlite3_stmt* s = Prepare(h, q.c_str());
  std::printf("  plan of %s:\n", label);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
  }
  sqlite3_finalize(s);
}

// The model is the first "model name" line of /proc/cpuinfo, or empty if that file cannot be read.
QString Machine() {
  QFile f(QStringLiteral("/proc/cpuinfo"));
  QString model;
  if (f.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : f.readAll().split('\n')) {
      if (line.startsWith("model name")) {
        model = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
        break;
      }
    }
  }
  double load[3] = {0, 0, 0};
  // load starts at zeros, so a failed getloadavg prints 0.00.
  getloadavg(load, 3);
  return QStringLiteral("nproc %1, CPU %2, load average %3 %4 %5, SQLite %6, Qt %7, %8")
      .arg(sysconf(_SC_NPROCESSORS_ONLN))
      .arg(model)
      .arg(load[0], 0, 'f', 2)
      .arg(load[1], 0, 'f', 2)
      .arg(load[2], 0, 'f', 2)
      .arg(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(qVersion()), QSysInfo::prettyProductName());
}

// The disk under the yearly file: one 4 KB write and fsync, the unit a durable commit pays
// several times (rollback journal, synchronous=FULL).
Stats FsyncCost(const QString& folder) {
  // The probe file sits in the same folder as the database, so it measures the same disk.
  const QByteArray name = (folder + QStringLiteral("/fsync.probe")).toLocal8Bit();
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<double> v;
  const std::string block(4096, 'x');
  // Writes 100 times, cycling over 8 blocks at offsets 0 to 28,672. The first failed write or
  // fsync stops the loop. If the file cannot be opened there are no samples, and the result is all
  // zeros.
  for (int i = 0; fd >= 0 && i < 100; ++i) {
    QElapsedTimer t;
    t.start();
    if (::pwrite(fd, block.data(), block.size(), (i % 8) * 4096) < 0 || ::fsync(fd) != 0) break;
    v.push_back(t.nsecsElapsed() / 1e6);
  }
  if (fd >= 0) ::close(fd);
  ::unlink(name.constData());
  return v.empty() ? Stats{} : Summarize(v);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, so the windows need no display whatever the environment
  // says.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Our own settings group: the intake's device is replaced below, nothing of a real
  // installation is read.
  QApplication::setOrganizationName(QStringLiteral("CabDeskBench"));
  QApplication::setApplicationName(QStringLiteral("bench_call_logging"));
  // At least 20 calls, so the warm-up's ten callers exist and each of the three kinds gets
  // samples.
  const int calls = argc > 1 ? std::max(20, std::atoi(argv[1])) : 600;

  std::printf("bench_call_logging: %d customers, %d archived calls, %d calls in today's Log\n", kCustomers,
              kArchivedCalls, kTodayCalls);
  std::printf("machine: %s\n", qPrintable(Machine()));
  std::printf("reproduce: cmake -S . -B build -G Ninja -DCABDESK_BENCH=ON && ninja -C build bench_call_logging && "
              "QT_QPA_PLATFORM=offscreen build/bench_call_logging %d\n",
              calls);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("1405.sqlite"));
  Database db(QStringLiteral("bench"));
  QString detail;
  if (db.Create(path, &detail) != OpenResult::kOk) {
    std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(detail));
    return 2;
  }
  // The program's own connection, so the fill and the traces act on what the program uses.
  sqlite3* h = HandleOf(db);
  if (!h) {
    std::fprintf(stderr, "the QSQLITE driver gives no sqlite3 handle\n");
    return 2;
  }
  QElapsedTimer fill_timer;
  fill_timer.start();
  const Built built = Fill(h);
  std::printf("database made in %.1f s at %s (%.0f MB; journal_mode=DELETE, synchronous=FULL as the program opens it)\n",
              fill_timer.elapsed() / 1000.0, qPrintable(path), QFile(path).size() / 1048576.0);

  // The fsync probe runs in the folder of the database.
  const Stats fs = FsyncCost(dir.path());
  std::printf("disk: 4 KB write + fsync in the same folder: median %.2f ms, p95 %.2f ms\n", fs.median, fs.p95);

  // The callers: known by their 8-digit landline (reported with the area code), known by their
  // 10-digit mobile (reported with the leading zero), and unknown.
  std::mt19937 rng(22);
  // A generator separate from the one Fill used. Part 3 draws its keys from it after the callers,
  // continuing the stream.
  std::vector<Caller> callers;
  // i % 10 gives 40% known landlines, reported with "021", 30% known mobiles, reported with "0",
  // and 30% unknown numbers. All are in the full form a device reports.
  for (int i = 0; i < calls; ++i) {
    const int k = i % 10;
    if (k < 4) {
      callers.push_back({QStringLiteral("021") + QString::fromStdString(built.landlines[rng() % built.landlines.size()]),
                         "known8"});
    } else if (k < 7) {
      callers.push_back(
          {QStringLiteral("0") + QString::fromStdString(built.mobiles10[rng() % built.mobiles10.size()]), "known10"});
    } else {
      callers.push_back({QString::fromStdString(built.unknown[rng() % built.unknown.size()]), "unknown"});
    }
  }

  // The work date equals kWorkDate, so measured calls join the 1,500 rows already in today's Log.
  ProgramState state;
  state.work_date = QString::fromLatin1(kWorkDate);
  state.current_user_type = 1;
  state.is_administrator = true;
  QuietPrompter prompter;
  WindowRegistry windows;
  // A fixed clock gives every call the same time. ctx.clock is passed to LogIncomingCall below.
  const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
  AppContext ctx{db, state, prompter, [&now] { return now; }, windows};

  std::printf("\nquery plans:\n");
  // The plans are printed next to the timings, so a lookup that stops using an index can be seen.
  PrintPlan(h, "the program's lookup", "select Code, Name, Family, Address from Customer where Tel=?1 or Tel2=?2 or "
                                       "Tel3=?3 or Tel4=?4 or Tel5=?5 ORDER BY R, rowid LIMIT 1");
  PrintPlan(h, "select * lookup", kLookupSql);
  PrintPlan(h, "next call number", NextCallNumberSql().toUtf8().constData());
  PrintPlan(h, "call list", TodayCallsSql().toUtf8().constData());

  // ---- 1. a reported call, through the poll, with the call list on screen ----
  CallListWindow list(ctx, nullptr);
  // Shown and painted before any timing, so the first call does not pay for the first paint.
  list.show();
  QApplication::processEvents();
  // The raw pointer is kept before ownership moves to the intake, so calls can still be pushed
  // later.
  auto device = std::make_unique<QueuedCallerIdDevice>();
  QueuedCallerIdDevice* queue = device.get();
  CallIntake intake(ctx);
  intake.SetDevice(std::move(device));
  intake.SetRinger(std::make_unique<SilentRinger>());
  // Installed before the warm-up, but the counters are reset after it.
  sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, CountStatement, nullptr);

  // Counted before the warm-up, so the rows added later include the warm-up's ten calls.
  const long long log_before = db.Scalar(QStringLiteral("select count(*) from Log")).toLongLong();
  const long long archive_before = db.Scalar(QStringLiteral("select count(*) from Arshive")).toLongLong();
  // A few calls first, to warm the page cache the way a running program has it.
  for (int i = 0; i < 10; ++i) {
    queue->PushCall(1, 1, callers[i].number);
    intake.Poll(nullptr);
    QApplication::processEvents();
  }
  std::vector<double> all, painted, known8, known10, unknown;
  g_statements = 0;
  g_profile = true;
  for (const Caller& c : callers) {
    // The line alternates between 1 and 2.
    queue->PushCall(1, 1 + int(all.size() % 2), c.number);
    QElapsedTimer t;
    t.start();
    intake.Poll(nullptr);  // looked up, written to Log and Arshive, list reloaded
    // Taken before processEvents, so this figure excludes painting; painted below includes it.
    const double ms = t.nsecsElapsed() / 1e6;
    QApplication::processEvents();  // and painted
    painted.push_back(t.nsecsElapsed() / 1e6);
    all.push_back(ms);
    (qstrcmp(c.kind, "known8") == 0 ? known8 : qstrcmp(c.kind, "known10") == 0 ? known10 : unknown).push_back(ms);
  }
  g_profile = false;
  // Integer division: 4,210 statements over 600 calls prints 7.
  const int statements_per_call = g_statements / calls;
  const long long logged = db.Scalar(QStringLiteral("select count(*) from Log")).toLongLong() - log_before;
  const long long archived = db.Scalar(QStringLiteral("select count(*) from Arshive")).toLongLong() - archive_before;
  const Stats s = Summarize(all);
  std::printf("\n1. call reported -> Log + Arshive written -> call list reloaded (CallIntake::Poll, list open)\n");
  std::printf("   %d calls (%zu known by 8 digits, %zu known by 10 digits, %zu unknown); rows added: Log %lld, "
              "Arshive %lld; list rows now %d; %d statements a call\n",
              calls, known8.size(), known10.size(), unknown.size(), logged, archived,
              list.findChild<QTableView*>() ? list.findChild<QTableView*>()->model()->rowCount() : -1,
              statements_per_call);
  std::printf("   median %.2f ms, p95 %.2f ms (target < 20 ms: %s), mean %.2f ms, max %.2f ms\n", s.median, s.p95,
              s.p95 < 20.0 ? "met" : "MISSED", s.mean, s.max);
  const Stats s8 = Summarize(known8), s10 = Summarize(known10), su = Summarize(unknown), sp = Summarize(painted);
  std::printf("   known 8: median %.2f p95 %.2f; known 10: median %.2f p95 %.2f; unknown: median %.2f p95 %.2f ms\n",
              s8.median, s8.p95, s10.median, s10.p95, su.median, su.p95);
  std::printf("   including the repaint of the list: median %.2f ms, p95 %.2f ms\n", sp.median, sp.p95);
  std::printf("   inside SQLite, average a call, by statement:\n");
  // std::map orders by statement text. The time and the count are divided by calls to give the
  // average per call.
  for (const auto& [sql, e] : g_statement_ns) {
    std::printf("     %7.3f ms  x%.1f  %s\n", e.second / 1e6 / calls, double(e.first) / calls,
                QString::fromStdString(sql).simplified().left(90).toUtf8().constData());
  }

  // The parts of a call, by themselves.
  {
    std::vector<double> lookup, write, reload;
    SilentRinger silent;
    // The first 200 callers at most. Each LogIncomingCall adds a Log row, so later reloads list
    // more rows.
    for (int i = 0; i < std::min(calls, 200); ++i) {
      QElapsedTimer t;
      t.start();
      LookUpCaller(db, callers[i].number, false);
      lookup.push_back(t.nsecsElapsed() / 1e6);
      t.restart();
      // Through the fixed clock, so every row gets the same time as the polled calls.
      LogIncomingCall(db, state, ctx.clock, silent, 1, callers[i].number);
      write.push_back(t.nsecsElapsed() / 1e6);
      t.restart();
      list.ShowTodayCalls();
      reload.push_back(t.nsecsElapsed() / 1e6);
    }
    const Stats a = Summarize(lookup), w = Summarize(write), r = Summarize(reload);
    std::printf("   parts: lookup median %.2f p95 %.2f; LogIncomingCall (lookup + transaction) median %.2f p95 %.2f; "
                "ShowTodayCalls median %.2f p95 %.2f ms\n",
                a.median, a.p95, w.median, w.p95, r.median, r.p95);
  }

  // ---- 2. idle polls ----
  {
    // Every pushed call was taken by the loops above, so each poll finds nothing, and g_statements
    // shows any statement an empty poll still starts.
    constexpr int kIdle = 200000;
    g_statements = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kIdle; ++i) intake.Poll(nullptr);
    const double ns = double(t.nsecsElapsed()) / kIdle;
    std::printf("\n2. idle poll (device answers 0): %d polls, %d SQLite statements started, %.1f ns a poll\n", kIdle,
                g_statements, ns);
  }
  // Tracing is removed here, so the flood and the C API parts run without the callback.
  sqlite3_trace_v2(h, 0, nullptr, nullptr);

  // ---- 4. a flood: calls offered at kFloodRate a second for kFloodSeconds, in real time ----
  // The main window's 100 ms poll timer takes every pending call in one transaction and puts
  // them on the open list; a 10 ms producer timer stands for the source. Measured: calls stored
  // a second, arrival-to-commit delay, the poll's own time, and the longest the event loop was
  // kept from the producer (how usable the list stays).
  std::vector<std::vector<int>> flood_batches;  // caller indexes, as each poll took them
  // Only polls that stored at least one call are kept, so empty ticks do not pull the median down.
  std::vector<double> flood_poll_ms;
  {
    constexpr int kFloodRate = 1000;
    constexpr int kFloodSeconds = 10;
    const int total = kFloodRate * kFloodSeconds;
    // The flood counts stored calls as the growth of this grid's row count.
    QTableView* grid = list.findChild<QTableView*>();
    QElapsedTimer clock;
    std::vector<qint64> pushed_ns;
    std::vector<double> delay_ms;
    pushed_ns.reserve(size_t(total));
    int pushed = 0;
    int stored = 0;
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    // The wall clock replaces the fixed time for arrivals during the flood.
    queue->SetArrivalClock([] { return QDateTime::currentDateTime(); });
    QTimer producer;
    producer.setInterval(10);
    // Each tick adds the calls due by now: elapsed ns × rate / 1e9, capped at total. At 2.5 s,
    // 2,500 are due. The gap between ticks records how long the event loop was held.
    QObject::connect(&producer, &QTimer::timeout, [&] {
      const qint64 now_ns = clock.nsecsElapsed();
      longest_gap = std::max(longest_gap, now_ns - last_tick);
      last_tick = now_ns;
      // At most about 40 s × 1e9 × 1000 = 4e13, well within qint64.
      const int due = std::min<qint64>(total, now_ns * kFloodRate / 1000000000LL);
      while (pushed < due) {
        queue->PushCall(1, 1 + pushed % 2, callers[size_t(pushed) % callers.size()].number);
        pushed_ns.push_back(clock.nsecsElapsed());
        ++pushed;
      }
    });
    QTimer poller;
    poller.setInterval(100);
    // Stored calls are matched to pushes in order, so the k-th stored call is the k-th pushed.
    // stored % callers.size() gives the same caller index the producer used.
    QObject::connect(&poller, &QTimer::timeout, [&] {
      const int rows_before = grid->model()->rowCount();
      QElapsedTimer t;
      t.start();
      intake.Poll(nullptr);
      const double poll_ms = t.nsecsElapsed() / 1e6;
      const int taken = grid->model()->rowCount() - rows_before;
      if (taken > 0) flood_poll_ms.push_back(poll_ms);
      const qint64 done_ns = clock.nsecsElapsed();
      std::vector<int> batch;
      for (int i = 0; i < taken; ++i) {
        batch.push_back(stored % int(callers.size()));
        // The delay runs from the push to the end of the poll that stored the call.
        delay_ms.push_back((done_ns - pushed_ns[size_t(stored)]) / 1e6);
        ++stored;
      }
      if (!batch.empty()) flood_batches.push_back(std::move(batch));
    });
    clock.start();
    producer.start();
    poller.start();
    // Ends once everything is stored, or after kFloodSeconds + 30 s. Each wait lasts at most 50
    // ms.
    while (stored < total && clock.elapsed() < (kFloodSeconds + 30) * 1000LL) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    producer.stop();
    poller.stop();
    const Stats d = delay_ms.empty() ? Stats{} : Summarize(delay_ms);
    const Stats p = flood_poll_ms.empty() ? Stats{} : Summarize(flood_poll_ms);
    // Elapsed time includes draining after the last push, so the rate is calls actually stored per
    // second.
    const double rate = stored / seconds;
    std::printf("\n4. flood: %d calls offered at %d a second through the 100 ms poll, list open\n", total, kFloodRate);
    std::printf("   stored %d in %.2f s: %.0f calls a second (target >= 500: %s); list rows now %d\n", stored, seconds,
                rate, rate >= 500 ? "met" : "MISSED", grid->model()->rowCount());
    std::printf("   arrival -> commit: median %.1f ms, p95 %.1f ms, max %.1f ms\n", d.median, d.p95, d.max);
    std::printf("   a poll that took calls (all pending, one transaction, list updated once): median %.2f ms, p95 %.2f ms, "
                "max %.2f ms over %zu polls\n",
                p.median, p.p95, p.max, flood_poll_ms.size());
    std::printf("   longest the event loop was held (10 ms producer ticks): %.1f ms\n", longest_gap / 1e6);
    std::printf("   machine: %s\n", qPrintable(Machine()));
  }

  // ---- 3. the lookup: QtSql against the C API ----
  std::vector<std::string> keys;  // what the lookup is asked: short numbers of 8 and 10 digits
  // Keys are short numbers as Customer stores them. An unknown key is cut to its last 10 digits
  // for even i and its last 8 for odd i.
  for (int i = 0; i < 2000; ++i) {
    const int k = i % 10;
    if (k < 4) keys.push_back(built.landlines[rng() % built.landlines.size()]);
    else if (k < 7) keys.push_back(built.mobiles10[rng() % built.mobiles10.size()]);
    else {
      const std::string u = built.unknown[rng() % built.unknown.size()];
      keys.push_back(u.substr(u.size() - (i % 2 ? 8 : 10)));
    }
  }
  std::vector<double> qt_same, qt_program;
  int qt_rows = 0;
  for (const std::string& key : keys) {
    const QString tel = QString::fromStdString(key);
    QElapsedTimer t;
    t.start();
    // Database::Run with five named bindings of the same key, as the program calls it.
    QSqlQuery q = db.Run(QString::fromLatin1(kLookupSql), {{QStringLiteral(":P1"), tel},
                                                           {QStringLiteral(":P2"), tel},
                                                           {QStringLiteral(":P3"), tel},
                                                           {QStringLiteral(":P4"), tel},
                                                           {QStringLiteral(":P5"), tel}});
    while (q.next()) {
      // Each row's first 12 values are fetched, so fetching columns is part of the cost.
      for (int c = 0; c < 12; ++c) q.value(c);
      ++qt_rows;
    }
    qt_same.push_back(t.nsecsElapsed() / 1e6);
  }
  // LookUpCaller gets the full reported numbers, not the short keys above.
  for (const Caller& c : callers) {
    QElapsedTimer t;
    t.start();
    LookUpCaller(db, c.number, false);
    qt_program.push_back(t.nsecsElapsed() / 1e6);
  }
  db.Close();  // the program holds the file exclusively; the C API opens it after

  sqlite3* raw = nullptr;
  // Read-only, and opened after db.Close(), since the program holds the file exclusively.
  if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), sqlite3_errmsg(raw));
    return 2;
  }
  sqlite3_stmt* stmt = Prepare(raw, kLookupSql);
  std::vector<double> c_api;
  int c_rows = 0;
  for (int pass = 0; pass < 2; ++pass) {  // the first pass warms the cache of the new connection
    c_api.clear();
    c_rows = 0;
    for (const std::string& key : keys) {
      QElapsedTimer t;
      t.start();
      sqlite3_reset(stmt);
      // SQLITE_STATIC is enough here because key outlives every step of this statement.
      for (int p = 1; p <= 5; ++p) sqlite3_bind_text(stmt, p, key.data(), int(key.size()), SQLITE_STATIC);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
        ++c_rows;
      }
      c_api.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);

  // The flood's batches again on the SQLite C API, same file and calls: per batch BEGIN, the
  // day's next number, then for each call the lookup and the two inserts, COMMIT.
  Stats flood_c{};
  if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // synchronous=FULL, so commits pay the same durability as the program's connection.
    Exec(raw, "PRAGMA synchronous=FULL");
    // Both parameters become ?1, so one binding of the date serves both.
    sqlite3_stmt* next = Prepare(raw, NextCallNumberSql().replace(QStringLiteral(":P1"), QStringLiteral("?1"))
                                          .replace(QStringLiteral(":P2"), QStringLiteral("?1"))
                                          .toUtf8()
                                          .constData());
    sqlite3_stmt* look = Prepare(raw, "select Code, Name, Family, Address from Customer where Tel=?1 or Tel2=?1 or "
                                      "Tel3=?1 or Tel4=?1 or Tel5=?1 ORDER BY R, rowid LIMIT 1");
    const char* kIns = "insert into %s (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
                       "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
    char buf[256];
    std::snprintf(buf, sizeof buf, kIns, "Log");
    sqlite3_stmt* ins_log = Prepare(raw, buf);
    std::snprintf(buf, sizeof buf, kIns, "Arshive");
    sqlite3_stmt* ins_arch = Prepare(raw, buf);
    const std::string date = "1405/09/23";  // a fresh day: the rows of the program's run stay apart
    std::vector<double> batch_ms;
    for (const std::vector<int>& batch : flood_batches) {
      QElapsedTimer t;
      t.start();
      Exec(raw, "BEGIN");
      sqlite3_reset(next);
      BindText(next, 1, date);
      // One past the highest number for the date, or 1 when the query gives no row.
      int r = sqlite3_step(next) == SQLITE_ROW ? sqlite3_column_int(next, 0) + 1 : 1;
      for (const int i : batch) {
        const std::string number = callers[size_t(i)].number.toStdString();
        // The last 8 digits of the reported number: "02123456789" gives "23456789", the form a
        // landline is stored in.
        const std::string key = number.size() > 8 ? number.substr(number.size() - 8) : number;
        sqlite3_reset(look);
        BindText(look, 1, key);
        std::string code, name, family, address;
        if (sqlite3_step(look) == SQLITE_ROW) {
          auto text = [&](int c) {
            const unsigned char* v = sqlite3_column_text(look, c);
            return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
          };
          code = text(0), name = text(1), family = text(2), address = text(3);
        }
        // Both tables get the same values, except that Log gets the 8-digit key and Arshive the
        // full number.
        for (sqlite3_stmt* ins : {ins_log, ins_arch}) {
          sqlite3_reset(ins);
          sqlite3_bind_int(ins, 1, r);
          sqlite3_bind_int(ins, 2, 1);
          BindText(ins, 3, code);
          BindText(ins, 4, date);
          BindText(ins, 5, "10:00:00 صبح");
          BindText(ins, 6, ins == ins_log ? key : number);
          BindText(ins, 7, name);
          BindText(ins, 8, family);
          BindText(ins, 9, address);
          if (sqlite3_step(ins) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(raw));
            return 2;
          }
        }
        ++r;
      }
      Exec(raw, "COMMIT");
      batch_ms.push_back(t.nsecsElapsed() / 1e6);
    }
    for (sqlite3_stmt* st : {next, look, ins_log, ins_arch}) sqlite3_finalize(st);
    sqlite3_close(raw);
    if (!batch_ms.empty()) flood_c = Summarize(batch_ms);
  }
  // Printed only when the program's flood and the replay both have batches.
  if (!flood_poll_ms.empty() && flood_c.median > 0) {
    const Stats fp = Summarize(flood_poll_ms);
    std::printf("\n4b. the flood's %zu batches on the SQLite C API (one transaction each, lookup + two inserts a call): "
                "median %.2f ms, p95 %.2f ms\n",
                flood_batches.size(), flood_c.median, flood_c.p95);
    // Above 1, the program's poll took longer than the same batch through the C API.
    std::printf("    ratio program poll / C API batch (medians): %.1f, (p95): %.1f\n", fp.median / flood_c.median,
                fp.p95 / flood_c.p95);
  }
  const Stats qs = Summarize(qt_same), qp = Summarize(qt_program), cs = Summarize(c_api);
  std::printf("\n3. customer lookup \"%s\", %zu keys (8 and 10 digits, 30%% unknown)\n", kLookupSql, keys.size());
  std::printf("   SQLite C API, prepared once: median %.4f ms, p95 %.4f ms (%d rows)\n", cs.median, cs.p95, c_rows);
  std::printf("   QtSql through Database::Run (prepared each time, as the program runs it): median %.4f ms, "
              "p95 %.4f ms (%d rows)\n",
              qs.median, qs.p95, qt_rows);
  // Above 1, QtSql was slower than the statement prepared once through the C API.
  std::printf("   ratio QtSql / C API (medians): %.1f\n", qs.median / cs.median);
  std::printf("   the program's LookUpCaller on the reported numbers (one or two statements): median %.4f ms, "
              "p95 %.4f ms; ratio to the C API statement %.1f\n",
              qp.median, qp.p95, qp.median / cs.median);
  std::printf("\nmachine load at the end: %s\n", qPrintable(Machine()));
  return 0;
}
