// The accounts on a year of 300,000 services, 500 drivers and 20,000 customers (a few of them
// firms with thousands of services): a driver's account (the totals of his open services and the
// grid of the driver account window) and a customer's bill (his unpaid services with their total,
// and the customer account window). Each read is timed beside the same statement run on the
// SQLite C API in the same run, stepping every row and summing the amounts there too.
// Targets: p95 of a driver's account and of a customer's bill under 50 ms, each within 2x of its
// raw statement. Prints figures only.
//   QT_QPA_PLATFORM=offscreen build/bench_accounts [repetitions]
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "accounts/customer_account_window.h"
#include "accounts/customer_settlement.h"
#include "accounts/driver_account_window.h"
#include "accounts/driver_balance_words.h"
#include "accounts/driver_settlement.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

using namespace cabdesk;

namespace {

constexpr int kServices = 300000;
constexpr int kDrivers = 500;
constexpr int kCustomers = 20000;
constexpr int kFirms = 10;  // customers 1..10 take a tenth of the year's services

// Inform does nothing and Ask always answers false, so any message or question a window raises
// while it is timed returns at once without a dialog.
class QuietPrompter : public Prompter {
 public:
  void Inform(const QString&, PromptIcon) override {}
  bool Ask(const QString&, PromptIcon) override { return false; }
};

// Reaches the sqlite3 connection under the Qt connection, so the raw statements run on the same
// file and page cache as the program's own reads; returns null when the driver's handle is not a
// sqlite3*, and main then exits with 1.
sqlite3* HandleOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// Any prepare failure ends the process, so callers never get a null statement back.
sqlite3_stmt* Prepare(sqlite3* h, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(h));
    std::exit(1);
  }
  return s;
}

void Exec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err);
    std::exit(1);
  }
}

// A year of services: a driver settles every month or so, so his services before his last
// settlement are closed; a fifth of the fares are left to the customer's account.
void Fill(sqlite3* h) {
  // All rows go in one transaction; without it each step would commit on its own and the fill
  // would be far slower.
  Exec(h, "BEGIN");
  // A fixed seed makes every run build the same year, so figures from different runs compare.
  std::mt19937 rng(42);
  const std::string paid = words::kPardakhtPaid.toStdString();
  const std::string unpaid = words::kPardakhtUnpaid.toStdString();
  sqlite3_stmt* d = Prepare(h, "INSERT INTO R_AS (R, Code, Name, Family, Vazeat, Komo, Malek) VALUES (?1, ?2, ?3, ?4, 'x', 0, 'x')");
  for (int i = 1; i <= kDrivers; ++i) {
    const std::string code = std::to_string(i), name = "Driver" + code, family = "Family" + code;
    sqlite3_bind_int(d, 1, i);
    sqlite3_bind_text(d, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(d, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(d, 4, family.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(d);
    sqlite3_reset(d);
  }
  sqlite3_finalize(d);
  // Sized kDrivers + 1 so it is indexed by driver number 1..500 directly; slot 0 is never read.
  std::vector<int> last_settled_day(kDrivers + 1);
  // Each driver's last settlement falls on a day from 200 to 330 of the year.
  for (int i = 1; i <= kDrivers; ++i) last_settled_day[i] = std::uniform_int_distribution<int>(200, 330)(rng);
  sqlite3_stmt* s = Prepare(h, "INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, Code_M, NF_M, Family, "
                               "Target, Price, DKomo, Komo, Code_R, NF_R, Pardakht, Tas) VALUES (?1, ?2, ?3, ?4, 1405, ?5, ?6, "
                               "'10:00 AM', '10:40 AM', ?7, 'Ali', 'Karimi', 'Airport', ?8, '10', ?9, ?10, ?11, ?12, ?13)");
  std::uniform_int_distribution<int> driver(1, kDrivers), customer(kFirms + 1, kCustomers), fare(5, 60);
  for (int i = 0; i < kServices; ++i) {
    // Spreads the services evenly over 360 days: i = 150000 gives 150000 * 360 / 300000 = 180. The
    // largest product, 299999 * 360, still fits in an int.
    const int day = i * 360 / kServices;  // 0..359
    // Twelve months of 30 days: day 180 gives month 7, day of month 1.
    const int month = day / 30 + 1, dom = day % 30 + 1;
    char date[16];
    std::snprintf(date, sizeof date, "1405/%02d/%02d", month, dom);
    const int r_drv = driver(rng);
    // About one service in ten goes to a firm 1..10, so each firm gets roughly 3,000; the rest
    // spread over customers 11..20000.
    const int r_cust = (rng() % 10 == 0) ? int(rng() % kFirms) + 1 : customer(rng);
    const int price = fare(rng) * 1000;
    // One fare in five is bound to the unpaid word, and only those rows can appear in a customer's
    // bill.
    const bool is_unpaid = rng() % 5 == 0;
    const std::string code = std::to_string(r_drv), name = "Driver" + code + " Family" + code;
    sqlite3_bind_int(s, 1, i + 1);
    // R cycles through 1..400, unlike the unique RR.
    sqlite3_bind_int(s, 2, i % 400 + 1);
    sqlite3_bind_text(s, 3, date, -1, SQLITE_TRANSIENT);
    // A sortable day number: month 7, day 1 gives 14050701.
    sqlite3_bind_int(s, 4, 14050000 + month * 100 + dom);
    sqlite3_bind_int(s, 5, month);
    sqlite3_bind_int(s, 6, dom);
    sqlite3_bind_int(s, 7, r_cust);
    sqlite3_bind_int(s, 8, price);
    // Komo is a tenth of the fare, for example 35000 gives 3500.
    sqlite3_bind_int(s, 9, price / 10);
    sqlite3_bind_text(s, 10, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 11, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 12, (is_unpaid ? unpaid : paid).c_str(), -1, SQLITE_TRANSIENT);
    // Tas is 1 for services before the driver's last settled day and 0 after it; the services
    // marked 0 are the open ones his account reads.
    sqlite3_bind_int(s, 13, day < last_settled_day[r_drv] ? 1 : 0);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Exec(h, "COMMIT");
  // ANALYZE gives the planner statistics on the filled tables, so the printed plans and timings
  // use the indexes it would choose on a full file.
  Exec(h, "ANALYZE");
}

struct Stats {
  double p50, p95;
};
// Takes the vector by value so sorting leaves the caller's copy alone. It picks the nearest rank:
// with 200 values, p95 is index size_t(0.95 * 199 + 0.5) = 189.
Stats Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.95)};
}

template <typename F>
Stats Time(const std::vector<QString>& keys, F f) {
  std::vector<double> v;
  for (const QString& k : keys) {
    QElapsedTimer t;
    t.start();
    f(k);
    v.push_back(t.nsecsElapsed() / 1e6);
  }
  return Summarize(v);
}

// The statement on the C API, prepared on each call as the program prepares its own, every row
// stepped and its amounts summed.
long long RawSum(sqlite3* h, const char* sql, const std::vector<std::pair<int, std::string>>& text_binds, int int_bind_at,
                 int amount_column, int* rows) {
  sqlite3_stmt* s = Prepare(h, sql);
  for (const auto& [i, text] : text_binds) sqlite3_bind_text(s, i, text.c_str(), -1, SQLITE_TRANSIENT);
  // An index of 0 or less means no integer parameter; otherwise 0 is bound at that position.
  if (int_bind_at > 0) sqlite3_bind_int(s, int_bind_at, 0);
  long long sum = 0;
  *rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    sum += sqlite3_column_int64(s, amount_column);
    // Column 0's text is fetched and dropped, so each raw row also pays for a text read, not only
    // the amount.
    const unsigned char* t = sqlite3_column_text(s, 0);
    (void)t;
    ++*rows;
  }
  sqlite3_finalize(s);
  return sum;
}

void PrintPlan(sqlite3* h, const char* label, const char* sql) {
  std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
  sqlite3_stmt* s = Prepare(h, q.c_str());
  std::printf("  plan of %s:", label);
  while (sqlite3_step(s) == SQLITE_ROW) std::printf(" %s;", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
  std::printf("\n");
  sqlite3_finalize(s);
}

QString Load() {
  double load[3] = {0, 0, 0};
  // Fills the 1, 5 and 15 minute averages; if the call fails they stay 0.
  getloadavg(load, 3);
  return QStringLiteral("load average %1 %2 %3, nproc %4, SQLite %5, Qt %6")
      .arg(load[0], 0, 'f', 2)
      .arg(load[1], 0, 'f', 2)
      .arg(load[2], 0, 'f', 2)
      .arg(sysconf(_SC_NPROCESSORS_ONLN))
      .arg(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(qVersion()));
}

// Both ratios divide our time by the raw time. Only the p95 against target_ms decides met or
// MISSED; the 2x ratio is printed, not judged.
void Row(const char* what, const Stats& ours, const Stats& raw, double target_ms) {
  std::printf("  %-34s p50 %7.2f ms  p95 %7.2f ms | raw C API p50 %7.2f  p95 %7.2f | ratio p50 %.2f p95 %.2f | "
              "target p95 < %.0f ms: %s\n",
              what, ours.p50, ours.p95, raw.p50, raw.p95, ours.p50 / raw.p50, ours.p95 / raw.p95, target_ms,
              ours.p95 < target_ms ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  // At least 10 repetitions even when the argument is small or not a number, since atoi then gives
  // 0; 200 by default.
  const int reps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  QTemporaryDir dir;
  Database db(QStringLiteral("bench_accounts"));
  if (db.Create(dir.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) return 1;
  sqlite3* h = HandleOf(db);
  if (!h) return 1;
  QElapsedTimer fill;
  fill.start();
  Fill(h);
  std::printf("bench_accounts: %d services, %d drivers, %d customers (%d firms), filled in %.1f s\n", kServices, kDrivers,
              kCustomers, kFirms, fill.elapsed() / 1000.0);
  std::printf("  %s\n", qPrintable(Load()));

  // A separate seed from the fill, so the keys chosen do not depend on how many numbers the fill
  // drew.
  std::mt19937 rng(7);
  std::vector<QString> drivers, customers, firms;
  for (int i = 0; i < reps; ++i) {
    drivers.push_back(QString::number(int(rng() % kDrivers) + 1));
    // Ordinary customers come only from 11..20000; firms 1..10 are timed separately in the firms
    // list.
    customers.push_back(QString::number(int(rng() % (kCustomers - kFirms)) + kFirms + 1));
    firms.push_back(QString::number(int(rng() % kFirms) + 1));
  }

  // Only the SQL text of these queries is used here; the raw side binds its own values to it for
  // each key.
  const GridQuery dq = DriverAccountQuery(QStringLiteral("1"));
  const GridQuery cq = CustomerAccountQuery(QStringLiteral("1"));
  const std::string driver_sql = dq.sql.toStdString();
  const std::string customer_sql = cq.sql.toStdString();
  // Named :P1..:P4 placeholders take the numbers 1..4 on the C API.
  const std::string paid = words::kPardakhtPaid.toStdString(), unpaid = words::kPardakhtUnpaid.toStdString();
  PrintPlan(h, "the driver account", driver_sql.c_str());
  PrintPlan(h, "the customer account", customer_sql.c_str());

  long long check = 0;
  int rows = 0;
  long total_rows = 0;
  // An untimed first pass over every driver loads the pages into the cache and counts the rows the
  // timed passes will read.
  for (const QString& d : drivers) total_rows += ReadDriverAccount(db, d).service_count;  // warm the cache
  std::printf("  a driver's open services with a fare: %.0f on average\n", double(total_rows) / drivers.size());
  // Results are added into check so each timed call's output is used.
  const Stats driver_ours = Time(drivers, [&](const QString& d) { check += ReadDriverAccount(db, d).commission_total; });
  const Stats driver_raw = Time(drivers, [&](const QString& d) {
    // Binds the driver code at 1, the paid and unpaid words at 3 and 4, and 0 at 2; the amount
    // summed is column 2.
    check += RawSum(h, driver_sql.c_str(), {{1, d.toStdString()}, {3, paid}, {4, unpaid}}, 2, 2, &rows);
  });

  QuietPrompter prompter;
  ProgramState state;
  WindowRegistry registry;
  QDateTime now = QDateTime::currentDateTime();
  // The clock handed to the windows always returns the same moment.
  AppContext ctx{db, state, prompter, [&now] { return now; }, registry};
  DriverAccountWindow driver_window(ctx, AccountLinks{});
  driver_window.show();
  // Events are processed so the window is shown and laid out before the first timed call.
  QApplication::processEvents();
  // This timing covers both setting the driver and filling the grid and totals, yet it is compared
  // with the bare driver statement.
  const Stats driver_window_ours = Time(drivers, [&](const QString& d) {
    driver_window.SetDriver(d, QStringLiteral("x"));
    driver_window.ShowDriverAccount();
  });

  const Stats customer_ours = Time(customers, [&](const QString& c) { check += ReadCustomerAccount(db, c).total; });
  const Stats customer_raw = Time(customers, [&](const QString& c) {
    // The customer statement takes the code at 1 and the unpaid word at 2, with no integer
    // parameter; the amount is column 5.
    check += RawSum(h, customer_sql.c_str(), {{1, c.toStdString()}, {2, unpaid}}, 0, 5, &rows);
  });
  // total_rows is reset here so it counts only the firms' unpaid services.
  total_rows = 0;
  for (const QString& c : firms) total_rows += ReadCustomerAccount(db, c).service_count;
  const Stats firm_ours = Time(firms, [&](const QString& c) { check += ReadCustomerAccount(db, c).total; });
  const Stats firm_raw = Time(firms, [&](const QString& c) {
    check += RawSum(h, customer_sql.c_str(), {{1, c.toStdString()}, {2, unpaid}}, 0, 5, &rows);
  });
  CustomerAccountWindow customer_window(ctx, AccountLinks{});
  customer_window.show();
  QApplication::processEvents();
  // The same window object is reused for every key, so each call replaces the customer it showed
  // before.
  const Stats customer_window_ours = Time(customers, [&](const QString& c) {
    customer_window.SetCustomer(c, QStringLiteral("x"));
    customer_window.ShowCustomerAccount();
  });
  const Stats firm_window_ours = Time(firms, [&](const QString& c) {
    customer_window.SetCustomer(c, QStringLiteral("x"));
    customer_window.ShowCustomerAccount();
  });

  std::printf("  %d repetitions each, statements prepared on every call on both sides\n", reps);
  Row("driver's account (totals)", driver_ours, driver_raw, 50);
  Row("driver account window (grid+totals)", driver_window_ours, driver_raw, 50);
  Row("customer's bill (list total)", customer_ours, customer_raw, 50);
  Row("customer account window", customer_window_ours, customer_raw, 50);
  std::printf("  a firm's unpaid services: %.0f on average\n", double(total_rows) / firms.size());
  Row("firm's bill (list total)", firm_ours, firm_raw, 50);
  Row("firm's customer account window", firm_window_ours, firm_raw, 50);
  std::printf("  %s\n", qPrintable(Load()));
  // check feeds the exit status, so the sums gathered in the timed calls are used; any other value
  // returns 0.
  return check == 42 ? 2 : 0;
}
