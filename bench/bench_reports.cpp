// Work reports and charts on a yearly file of 300,000 services and 500 drivers: a month's agency
// report (the grid's statement read whole, the rows the window shows, prints and totals), in
// money and in time mode (each service's working time from its typed times), a driver's month, the yearly chart (twelve months) and the monthly chart (one month's
// days). Each is measured through the program's own operations (QtSql) and beside it the very
// statements those operations ran (captured with sqlite3_trace_v2, values inlined) stepped on
// the SQLite C API on the same connection. Prints p50/p95, the ratio of the medians and the
// machine's load.
// Targets: agency month under 100 ms, yearly chart under 300 ms, monthly chart under 150 ms,
// each within 2x of the C API (a ratio of statements that take the C API under 1 ms is QtSql's
// fixed cost per statement and is shown, not judged).
//   QT_QPA_PLATFORM=offscreen build/bench_reports [runs] [services] [database file to keep]
#include <sqlite3.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "accounts/charts.h"
#include "accounts/work_reports.h"
#include "calendar/jalali.h"
#include "data/database.h"

using namespace cabdesk;

namespace {

constexpr int kDrivers = 500;
constexpr int kCustomers = 20000;

sqlite3* HandleOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

void Exec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
    sqlite3_free(err);
    std::exit(2);
  }
}

sqlite3_stmt* Prepare(sqlite3* h, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(h));
    std::exit(2);
  }
  return s;
}

void BindText(sqlite3_stmt* s, int i, const std::string& t) {
  sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// Statements run while capturing, with their values inlined.
bool g_capture = false;
std::vector<std::string> g_captured;
int Trace(unsigned what, void*, void* p, void*) {
  if (what == SQLITE_TRACE_STMT && g_capture) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) g_captured.emplace_back(sql);
    sqlite3_free(sql);
  }
  return 0;
}

std::string Date(int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "1405/%02d/%02d", month, day);
  return buf;
}

// A year of services in the order they happen: each day of 1405 gets its share, each driver
// and customer random, fares of whole rials, commissions sometimes with a fraction, minutes.
void Fill(sqlite3* h, int services) {
  Exec(h, "BEGIN");
  sqlite3_stmt* drv = Prepare(h, "insert into R_AS (R, Code, Name, Family, Vazeat, Komo, Malek) values "
                                 "(?1, ?2, ?3, ?4, 'آماده', 0, 'تسويه حساب شده')");
  for (int i = 1; i <= kDrivers; ++i) {
    sqlite3_reset(drv);
    sqlite3_bind_int(drv, 1, i);
    BindText(drv, 2, std::to_string(i));
    BindText(drv, 3, "راننده");
    BindText(drv, 4, "شماره " + std::to_string(i));
    if (sqlite3_step(drv) != SQLITE_DONE) std::exit(2);
  }
  sqlite3_finalize(drv);

  sqlite3_stmt* s = Prepare(
      h, "insert into KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, TarekhI, TKS, TKM, Code_M, NF_M, "
         "Family, Tel, Address, Target, PriceM, Price, DKomo, Komo, Code_R, NF_R, Pardakht, Tas, SM) values "
         "(?1, ?2, ?3, ?4, 1405, ?5, ?6, ?7, ?8, ?3, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?17, '10', ?18, "
         "?19, ?20, ?21, ?22, 1)");
  std::mt19937 rng(1405);
  const char* const targets[] = {"فرودگاه مهرآباد", "ميدان آزادي", "ترمينال غرب", "بيمارستان سينا", "بازار بزرگ"};
  const char* const names[] = {"علي", "محمد", "زهرا", "فاطمه", "حسين", "مريم", "رضا", "سارا"};
  int rr = 0;
  for (int month = 1; month <= 12; ++month) {
    const int days = month <= 6 ? 31 : month <= 11 ? 30 : 29;
    for (int day = 1; day <= days; ++day) {
      const int day_of_year = (month <= 6 ? (month - 1) * 31 : 186 + (month - 7) * 30) + day - 1;
      const int per_day = services / 365 + (day_of_year < services % 365 ? 1 : 0);
      const std::string date = Date(month, day);
      for (int r = 1; r <= per_day; ++r) {
        const int minutes = 10 + static_cast<int>(rng() % 110);
        const int price = 20000 + static_cast<int>(rng() % 400) * 500;
        const int driver = 1 + static_cast<int>(rng() % kDrivers);
        const int customer = 1 + static_cast<int>(rng() % kCustomers);
        const bool paid = rng() % 3 != 0;
        char hhmm[8];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", minutes / 60, minutes % 60);
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, ++rr);
        sqlite3_bind_int(s, 2, r);
        BindText(s, 3, date);
        sqlite3_bind_int(s, 4, 14050000 + month * 100 + day);
        sqlite3_bind_int(s, 5, month);
        sqlite3_bind_int(s, 6, day);
        BindText(s, 7, "08:15 صبح");
        BindText(s, 8, "09:05 صبح");
        BindText(s, 9, hhmm);
        sqlite3_bind_int(s, 10, minutes);
        sqlite3_bind_int(s, 11, customer);
        BindText(s, 12, names[customer % 8]);
        BindText(s, 13, "مشترك " + std::to_string(customer));
        BindText(s, 14, "0912" + std::to_string(1000000 + customer));
        BindText(s, 15, "تهران، خيابان آزادي، كوچه " + std::to_string(customer % 97));
        BindText(s, 16, targets[rng() % 5]);
        sqlite3_bind_int(s, 17, price);
        if (rng() % 10 == 0) {
          sqlite3_bind_double(s, 18, price / 10 + 0.5);
        } else {
          sqlite3_bind_int(s, 18, price / 10);
        }
        BindText(s, 19, std::to_string(driver));
        BindText(s, 20, "راننده شماره " + std::to_string(driver));
        BindText(s, 21, paid ? "شده" : "نشده");
        sqlite3_bind_int(s, 22, month < 9 ? 1 : 0);
        if (sqlite3_step(s) != SQLITE_DONE) {
          std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(h));
          std::exit(2);
        }
      }
    }
  }
  sqlite3_finalize(s);
  Exec(h, "COMMIT");
}

struct Stats {
  double p50 = 0, p95 = 0;
};

Stats Measure(int runs, const std::function<void()>& f) {
  f();  // warm the page cache and the statement cache
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  Stats s;
  s.p50 = ms[ms.size() / 2];
  s.p95 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.95))];
  return s;
}

// The statements an operation runs, stepped on the C API: each to its end, except the grid's
// statement, of which the grid's model reads `grid_rows` rows on opening.
std::vector<sqlite3_stmt*> g_prepared;  // finalized before the connection closes
std::function<void()> RawOf(sqlite3* h, const std::vector<std::string>& statements, int grid_rows) {
  std::vector<sqlite3_stmt*> prepared;
  for (const std::string& sql : statements) prepared.push_back(Prepare(h, sql));
  g_prepared.insert(g_prepared.end(), prepared.begin(), prepared.end());
  return [prepared, grid_rows] {
    volatile long long sink = 0;
    for (sqlite3_stmt* st : prepared) {
      const bool grid = std::string(sqlite3_sql(st)).rfind("Select * ", 0) == 0;
      const int columns = sqlite3_column_count(st);
      int rows = 0;
      while ((!grid || rows < grid_rows) && sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
          const unsigned char* t = sqlite3_column_text(st, c);
          sink += t ? t[0] : 0;
        }
      }
      sqlite3_reset(st);
    }
  };
}

std::vector<std::string> Capture(sqlite3* h, const std::function<void()>& op) {
  g_captured.clear();
  g_capture = true;
  op();
  g_capture = false;
  sqlite3_trace_v2(h, SQLITE_TRACE_STMT, Trace, nullptr);
  return g_captured;
}

void Report(const char* what, double target_ms, const Stats& ours, const Stats& raw, size_t statements) {
  const double ratio = raw.p50 > 0 ? ours.p50 / raw.p50 : 0;
  std::printf("%-34s p50 %8.2f ms  p95 %8.2f ms | C API p50 %8.2f ms  p95 %8.2f ms | ratio %.2f | %zu stmt | %s\n",
              what, ours.p50, ours.p95, raw.p50, raw.p95, ratio, statements,
              ours.p95 < target_ms && (ratio <= 2.0 || raw.p50 < 1.0) ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
  const int services = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 300000;

  QTemporaryDir dir;
  Database db(QStringLiteral("bench_reports"));
  const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("1405.sqlite"));
  if (db.Create(path) != OpenResult::kOk) {
    std::fprintf(stderr, "cannot create the database\n");
    return 2;
  }
  sqlite3* h = HandleOf(db);
  if (!h) return 2;
  QElapsedTimer fill;
  fill.start();
  Fill(h, services);
  std::printf("%d services, %d drivers written in %.1f s\n", services, kDrivers, fill.elapsed() / 1000.0);
  sqlite3_trace_v2(h, SQLITE_TRACE_STMT, Trace, nullptr);

  // A month's agency report: every service of Azar in money mode, as the window runs it.
  WorkReportRequest agency;
  agency.kind = WorkReportKind::kAgency;
  agency.scope = AgencyScope::kAll;
  agency.period = ReportPeriod::kMonth;
  agency.month = 9;
  agency.year = 1405;
  agency.work_year = 1405;
  auto report = [&](const WorkReportRequest& request, bool money) {
    return [&, request, money] {
      // What the window runs: one statement read whole; the totals are added from its rows.
      const WorkReport r = ReadWorkReport(db, request, money);
      if (r.totals.count <= 0 || r.rows->Rows() != r.totals.count || r.totals.unreadable) std::exit(3);
    };
  };
  WorkReportRequest drivers = agency;
  drivers.scope = AgencyScope::kDrivers;
  drivers.settlement = SettlementChoice::kUnsettled;
  WorkReportRequest driver = agency;
  driver.kind = WorkReportKind::kDriver;
  driver.code = QStringLiteral("123");
  driver.settlement = SettlementChoice::kBoth;

  struct Case {
    const char* what;
    double target;
    std::function<void()> op;
  };
  const std::vector<Case> cases = {
      {"agency report, a month (all)", 100, report(agency, true)},
      {"agency report, a month, time mode", 100, report(agency, false)},
      {"agency report, a month (drivers)", 100, report(drivers, true)},
      {"driver report, a month", 50, report(driver, true)},
      {"yearly chart (12 months)", 300,
       [&] {
         if (!GatherYearlyChart(db, 1405, true).HasData()) std::exit(3);
       }},
      {"monthly chart (30 days)", 150,
       [&] {
         if (!GatherMonthlyChart(db, 1405, 9, true).HasData()) std::exit(3);
       }},
      {"yearly chart, time mode", 300,
       [&] {
         if (!GatherYearlyChart(db, 1405, false).HasData()) std::exit(3);
       }},
  };
  // The window reads every row of its statement.
  const int grid_rows = std::numeric_limits<int>::max();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("runs %d, load %.2f %.2f %.2f, SQLite %s, the report's statement read whole\n", runs, load[0], load[1],
              load[2], sqlite3_libversion());
  for (const Case& c : cases) {
    const std::vector<std::string> statements = Capture(h, c.op);
    const Stats ours = Measure(runs, c.op);
    const std::function<void()> raw = RawOf(h, statements, grid_rows);
    const Stats direct = Measure(runs, raw);
    Report(c.what, c.target, ours, direct, statements.size());
  }
  getloadavg(load, 3);
  std::printf("load after %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  for (sqlite3_stmt* st : g_prepared) sqlite3_finalize(st);
  return 0;
}
