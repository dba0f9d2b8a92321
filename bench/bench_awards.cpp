// The monthly draw on a busy year: 300,000 services, 25,000 of them in the drawn month, with a
// point size that makes about 1,000,000 customer tickets. Measures BuildDrawTickets (one
// transaction, the gauge repainted as it moves), the ticket grid's first rows and its last page,
// and DrawWinner; the ticket build and the draw's statements also run directly on the SQLite C
// API on the same connection for the ratio. Targets: build < 3 s, draw < 50 ms.
// Then the space: the file's size with a month's tickets and after they are dropped
// (ClearDrawTickets gives their pages back), in the incremental auto-vacuum mode and in a file made
// before it (rewritten once), and a new year made from this year (CreateNewYearFile, compacted);
// each compaction beside the same statements (incremental_vacuum, VACUUM) on the SQLite C API.
//   QT_QPA_PLATFORM=offscreen build/bench_awards [build runs] [draws] [space runs]
#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "awards/awards.h"
#include "awards/draw.h"
#include "awards/ticket_pages.h"
#include "data/database.h"
#include "data/file_space.h"
#include "data/schema.h"
#include "data/yearly_files.h"

using namespace cabdesk;

namespace {

constexpr int kCustomers = 20000;
constexpr int kDrivers = 300;
constexpr int kYearServices = 300000;
constexpr int kMonthServices = 25000;
constexpr int kMonth = 3;
constexpr qint64 kTargetTickets = 1000000;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
  return v[i];
}

QString LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromUtf8(f.readAll().split(' ').mid(0, 3).join(' '));
}

sqlite3* HandleOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

void Exec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
    std::exit(2);
  }
}

sqlite3_stmt* Prepare(sqlite3* h, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
    std::exit(2);
  }
  return s;
}

// The same build on the C API: the month's paid services grouped by customer, the register
// walked in stored order, one ticket statement per holder, in one transaction.
qint64 RawBuild(sqlite3* h, qint64 per_point) {
  Exec(h, "BEGIN IMMEDIATE");
  Exec(h, "delete from GMR_Temp");
  struct Figures {
    qint64 total = 0;
    std::string name, code;
  };
  std::unordered_map<qint64, Figures> by_code;
  sqlite3_stmt* month = Prepare(h,
                                "SELECT Code_M, Price, NF_M, Family FROM KarRozA WHERE Sal=?1 AND Mah=?2 AND "
                                "Pardakht=?3 ORDER BY TK, RR");
  sqlite3_bind_int(month, 1, 1405);
  sqlite3_bind_int(month, 2, kMonth);
  const std::string paid = "شده";
  sqlite3_bind_text(month, 3, paid.data(), int(paid.size()), SQLITE_STATIC);
  while (sqlite3_step(month) == SQLITE_ROW) {
    Figures& f = by_code[sqlite3_column_int64(month, 0)];
    f.total += sqlite3_column_int64(month, 1) * 100;
    f.name = std::string(reinterpret_cast<const char*>(sqlite3_column_text(month, 2))) + " " +
             reinterpret_cast<const char*>(sqlite3_column_text(month, 3));
    f.code = reinterpret_cast<const char*>(sqlite3_column_text(month, 0));
  }
  sqlite3_finalize(month);
  sqlite3_stmt* walk = Prepare(h, "SELECT Code FROM Customer ORDER BY rowid");
  sqlite3_stmt* insert = Prepare(h,
                                 "WITH RECURSIVE t(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM t WHERE i < ?2) "
                                 "INSERT INTO GMR_Temp (R, Name, Code) SELECT i, ?3, ?4 FROM t");
  qint64 next = 1;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    const auto it = by_code.find(sqlite3_column_int64(walk, 0));
    if (it == by_code.end() || it->second.total < per_point * 100) continue;
    const qint64 points = it->second.total / (per_point * 100);
    for (qint64 from = next; from < next + points; from += 65536) {
      sqlite3_bind_int64(insert, 1, from);
      sqlite3_bind_int64(insert, 2, std::min(next + points - 1, from + 65535));
      sqlite3_bind_text(insert, 3, it->second.name.data(), int(it->second.name.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, it->second.code.data(), int(it->second.code.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) std::exit(3);
      sqlite3_reset(insert);
    }
    next += points;
  }
  sqlite3_finalize(walk);
  sqlite3_finalize(insert);
  Exec(h, "COMMIT");
  return next - 1;
}

// The file and its log on the disk.
qint64 DiskBytes(const QString& file) {
  return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

double Mb(qint64 bytes) { return double(bytes) / 1048576.0; }

double MsSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// One row of the space table: sizes in MB, times p50/p95 in ms, ours beside the C API's.
void SpaceRow(const char* what, qint64 before, qint64 after, const std::vector<double>& ours,
              const std::vector<double>& raw) {
  const double o50 = Percentile(ours, 0.5), r50 = Percentile(raw, 0.5);
  std::printf("| %s | %.1f MB | %.1f MB | %.0f | %.0f | %.0f | %.0f | %.2f |\n", what, Mb(before), Mb(after), o50,
              Percentile(ours, 0.95), r50, Percentile(raw, 0.95), r50 > 0 ? o50 / r50 : 0.0);
}

// A copy of the year as a new year's file is before its compaction: copied, upgraded, cleared.
void ClearedCopy(const QString& source, const QString& copy) {
  QFile::remove(copy);
  if (!QFile::copy(source, copy)) std::exit(5);
  Database c(QStringLiteral("bench_cleared_copy"));
  if (c.Open(copy) != OpenResult::kOk) std::exit(5);
  OpenDatabaseTables(c);
  schema::ClearNewYearTables(c, 1406);
}

// The connection settings of Database::Open, on a handle of the C API.
sqlite3* OpenRaw(const QString& file) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::exit(6);
  Exec(h, "PRAGMA locking_mode=EXCLUSIVE");
  Exec(h, "PRAGMA journal_mode=WAL");
  Exec(h, "PRAGMA synchronous=FULL");
  return h;
}

// The draw's statements on the C API: the ticket by number, then the winner's services.
void RawDraw(sqlite3* h, qint64 ticket) {
  sqlite3_stmt* t = Prepare(h, "Select * From GMR_Temp where R=?1 ORDER BY R");
  sqlite3_bind_int64(t, 1, ticket);
  std::string code;
  if (sqlite3_step(t) == SQLITE_ROW) code = reinterpret_cast<const char*>(sqlite3_column_text(t, 2));
  sqlite3_finalize(t);
  sqlite3_stmt* s =
      Prepare(h, "SELECT Code_M, Price FROM KarRozA WHERE Code_M=?1 AND +Sal=?2 AND +Mah=?3 ORDER BY TK, RR");
  sqlite3_bind_text(s, 1, code.data(), int(code.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, 1405);
  sqlite3_bind_int(s, 3, kMonth);
  qint64 total = 0;
  while (sqlite3_step(s) == SQLITE_ROW) total += sqlite3_column_int64(s, 1);
  sqlite3_finalize(s);
  if (total < 0) std::exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int build_runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const int draws = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
  const int space_runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
  QTemporaryDir dir;
  Database db(QStringLiteral("bench_awards"));
  if (db.Create(dir.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) return 1;

  // The year: customers, drivers, 300,000 services, 25,000 of them in the drawn month.
  std::mt19937 rng(1405);
  qint64 month_paid_total = 0;
  {
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    QSqlQuery c(db.Connection());
    c.prepare(QStringLiteral("INSERT INTO Customer (R, Code, Name, Family) VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= kCustomers; ++i) {
      c.addBindValue(i);
      c.addBindValue(QString::number(i));
      c.addBindValue(QStringLiteral("نام%1").arg(i));
      c.addBindValue(QStringLiteral("فاميلي%1").arg(i));
      c.exec();
    }
    QSqlQuery d(db.Connection());
    d.prepare(QStringLiteral("INSERT INTO R_AS (R, Code, Name, Family, Vazeat) VALUES (?, ?, 'n', 'f', 'x')"));
    for (int i = 1; i <= kDrivers; ++i) {
      d.addBindValue(i);
      d.addBindValue(QString::number(i));
      d.exec();
    }
    QSqlQuery s(db.Connection());
    s.prepare(QStringLiteral("INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Code_M, NF_M, Family, Code_R, "
                             "NF_R, Price, Pardakht) VALUES (?, ?, ?, ?, 1405, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString paid = QString::fromUtf8("شده"), unpaid = QString::fromUtf8("نشده");
    std::discrete_distribution<int> busy({60, 25, 15});  // regular, occasional, rare customers
    for (int rr = 1; rr <= kYearServices; ++rr) {
      int m = kMonth;
      if (rr > kMonthServices) {
        m = 1 + int(rng() % 11);
        if (m >= kMonth) ++m;
      }
      const int day = 1 + int(rng() % 29);
      const int band = busy(rng);
      const int customer = band == 0 ? 1 + int(rng() % 3000) : band == 1 ? 3001 + int(rng() % 7000) : 10001 + int(rng() % 10000);
      const qint64 price = 20000 + qint64(rng() % 40) * 5000;
      const bool is_paid = rng() % 10 < 7;
      if (m == kMonth && is_paid) month_paid_total += price;
      s.addBindValue(rr);
      s.addBindValue(rr);
      s.addBindValue(QStringLiteral("1405/%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')));
      s.addBindValue(14050000 + m * 100 + day);
      s.addBindValue(m);
      s.addBindValue(day);
      s.addBindValue(customer);
      s.addBindValue(QStringLiteral("نام%1").arg(customer));
      s.addBindValue(QStringLiteral("فاميلي%1").arg(customer));
      s.addBindValue(QString::number(1 + rng() % kDrivers));
      s.addBindValue(QStringLiteral("راننده"));
      s.addBindValue(price);
      s.addBindValue(is_paid ? paid : unpaid);
      s.exec();
    }
    tx.Commit();
    std::printf("data: %d customers, %d drivers, %d services (%d in month %d) made in %.1f s\n", kCustomers, kDrivers,
                kYearServices, kMonthServices, kMonth, t.elapsed() / 1000.0);
  }
  const qint64 per_point = std::max<qint64>(1, month_paid_total / kTargetTickets);
  db.Run(QStringLiteral("INSERT INTO Service (\"1\", \"14\") VALUES (:P1, :P1)"), {{QStringLiteral(":P1"), per_point}});
  const QString month = AwardMonthNames().at(kMonth - 1);
  SavePrizes(db, 1405, month, QStringLiteral("TV"), QStringLiteral("Car"));
  const int services_in_month =
      db.Scalar(QStringLiteral("SELECT COUNT(*) FROM KarRozA WHERE Sal=1405 AND Mah=:P1"), {{":P1", kMonth}}).toInt();
  std::printf("month %d: %d services, paid fares %lld rials, %lld rials a point\n", kMonth, services_in_month,
              static_cast<long long>(month_paid_total), static_cast<long long>(per_point));
  std::printf("load before: %s\n", qPrintable(LoadAverage()));

  // The build, with a gauge repainted as the draw window does.
  QProgressBar gauge;
  gauge.setRange(0, 100);
  gauge.resize(400, 24);
  gauge.show();
  std::vector<double> build_ms, raw_ms;
  BuildResult built;
  int gauge_updates = 0;
  sqlite3* h = HandleOf(db);
  for (int run = 0; run < build_runs; ++run) {
    // As in use, each build starts from the empty list the last draw left.
    ClearDrawTickets(db);
    gauge_updates = 0;
    QElapsedTimer t;
    t.start();
    built = BuildDrawTickets(db, DrawKind::kCustomers, 1405, month, [&](int p) {
      gauge.setValue(p);
      gauge.repaint();
      ++gauge_updates;
    });
    build_ms.push_back(t.nsecsElapsed() / 1e6);
    if (built.status != BuildStatus::kBuilt) {
      std::fprintf(stderr, "build failed: %s\n", qPrintable(built.error));
      return 2;
    }
    if (h) {
      ClearDrawTickets(db);
      t.restart();
      const qint64 n = RawBuild(h, per_point);
      raw_ms.push_back(t.nsecsElapsed() / 1e6);
      if (n != built.tickets.count) std::fprintf(stderr, "raw build made %lld tickets\n", static_cast<long long>(n));
    }
  }
  // The raw build ran last: build once more so the list is ours.
  built = BuildDrawTickets(db, DrawKind::kCustomers, 1405, month);
  std::printf("\ntickets: %lld for %zu customers\n", static_cast<long long>(built.tickets.count),
              built.tickets.holders.size());
  const double b50 = Percentile(build_ms, 0.5), b95 = Percentile(build_ms, 0.95);
  std::printf("BuildDrawTickets (%d runs): p50 %.0f ms, p95 %.0f ms (target < 3000 ms: %s), gauge shown %d times\n",
              build_runs, b50, b95, b95 < 3000 ? "met" : "MISSED", gauge_updates);
  if (!raw_ms.empty()) {
    const double r50 = Percentile(raw_ms, 0.5);
    std::printf("   same statements on the SQLite C API: p50 %.0f ms, p95 %.0f ms; ratio %.2f\n", r50,
                Percentile(raw_ms, 0.95), b50 / r50);
  }

  // The grid: first rows on the screen, then the last page.
  {
    QTableView grid;
    TicketPagesModel model(db);
    grid.setModel(&model);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.resize(500, 420);
    grid.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    model.ShowTickets(built.tickets.count);
    grid.repaint();
    const double first = t.nsecsElapsed() / 1e6;
    t.restart();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.repaint();
    const double last = t.nsecsElapsed() / 1e6;
    std::printf("ticket grid: %d rows, first rows painted in %.1f ms, last page in %.1f ms, %d pages read\n",
                model.rowCount(), first, last, model.PagesRead());
  }

  // The draw: DrawWinner with the real generator, and the same two statements on the C API.
  {
    SodiumTicketGenerator generator;
    std::vector<double> draw_ms, raw_draw_ms;
    for (int i = 0; i < draws; ++i) {
      QElapsedTimer t;
      t.start();
      const DrawOutcome o = DrawWinner(db, built.tickets, generator);
      draw_ms.push_back(t.nsecsElapsed() / 1e6);
      if (o.status != DrawStatus::kDrawn) return 3;
      if (h) {
        t.restart();
        RawDraw(h, o.ticket);
        raw_draw_ms.push_back(t.nsecsElapsed() / 1e6);
      }
    }
    const double d50 = Percentile(draw_ms, 0.5), d95 = Percentile(draw_ms, 0.95);
    std::printf("DrawWinner (%d draws): p50 %.2f ms, p95 %.2f ms (target < 50 ms: %s)\n", draws, d50, d95,
                d95 < 50 ? "met" : "MISSED");
    if (!raw_draw_ms.empty()) {
      const double r50 = Percentile(raw_draw_ms, 0.5);
      std::printf("   same statements on the SQLite C API: p50 %.2f ms, p95 %.2f ms; ratio %.2f\n", r50,
                  Percentile(raw_draw_ms, 0.95), d50 / r50);
    }
  }
  std::printf("load after: %s\n", qPrintable(LoadAverage()));

  // ---- the space: tickets dropped, a file made before the incremental mode, a new year ----
  std::printf("\nspace (%d runs each; load before: %s)\n", space_runs, qPrintable(LoadAverage()));
  std::printf("| step | file before | file after | ours p50 ms | ours p95 ms | C API p50 ms | C API p95 ms | ratio p50 |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const QString file = db.FilePath();
  {
    // The tickets dropped from a file in the incremental mode: ClearDrawTickets (the deletion, then
    // incremental_vacuum and a truncating checkpoint) beside the same three statements.
    std::vector<double> ours, raw;
    qint64 with_tickets = 0, after = 0, raw_after = 0;
    for (int run = 0; run < space_runs; ++run) {
      if (BuildDrawTickets(db, DrawKind::kCustomers, 1405, month).status != BuildStatus::kBuilt) return 4;
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      with_tickets = DiskBytes(file);
      QElapsedTimer t;
      t.start();
      ClearDrawTickets(db);
      ours.push_back(MsSince(t));
      after = DiskBytes(file);
      RawBuild(h, per_point);
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      t.restart();
      Exec(h, "delete from GMR_Temp");
      Exec(h, "PRAGMA incremental_vacuum");
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      raw.push_back(MsSince(t));
      raw_after = DiskBytes(file);
    }
    SpaceRow("tickets dropped, incremental file (delete + incremental_vacuum + checkpoint)", with_tickets, after, ours, raw);
    if (raw_after != after) std::printf("   (the C API left %.1f MB)\n", Mb(raw_after));
  }
  {
    // A file made before the incremental mode: the first drop rewrites it (VACUUM into the mode).
    std::vector<double> ours, raw;
    qint64 with_tickets = 0, after = 0;
    bool mode_taken = true;
    for (int run = 0; run < space_runs; ++run) {
      Exec(h, "PRAGMA auto_vacuum=NONE");
      Exec(h, "VACUUM");
      if (BuildDrawTickets(db, DrawKind::kCustomers, 1405, month).status != BuildStatus::kBuilt) return 4;
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      with_tickets = DiskBytes(file);
      QElapsedTimer t;
      t.start();
      ClearDrawTickets(db);
      ours.push_back(MsSince(t));
      after = DiskBytes(file);
      mode_taken = mode_taken && db.Scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() == 2;
      Exec(h, "PRAGMA auto_vacuum=NONE");
      Exec(h, "VACUUM");
      RawBuild(h, per_point);
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      t.restart();
      Exec(h, "delete from GMR_Temp");
      Exec(h, "PRAGMA auto_vacuum=INCREMENTAL");
      Exec(h, "VACUUM");
      Exec(h, "PRAGMA wal_checkpoint(TRUNCATE)");
      raw.push_back(MsSince(t));
    }
    SpaceRow("tickets dropped, file made before the mode (delete + VACUUM + checkpoint)", with_tickets, after, ours, raw);
    if (!mode_taken) std::printf("   (the file did NOT enter the incremental mode)\n");
  }
  db.Close();
  {
    // A new year made from this year: the whole of CreateNewYearFile, then its compaction alone
    // (CompactYearFile on a cleared copy) beside the same VACUUM on another cleared copy.
    const QString folder = dir.path() + QLatin1Char('/');
    const QString next = YearFilePath(folder, 1406);
    const QString ours_copy = dir.filePath(QStringLiteral("ours.sqlite")), raw_copy = dir.filePath(QStringLiteral("raw.sqlite"));
    std::vector<double> whole, ours, raw;
    qint64 source = DiskBytes(file), made = 0, cleared = 0;
    for (int run = 0; run < space_runs; ++run) {
      QFile::remove(next);
      Database year(QStringLiteral("bench_new_year"));
      QString detail;
      QElapsedTimer t;
      t.start();
      if (CreateNewYearFile(year, folder, 1406, &detail) != NewYearResult::kCreated) {
        std::fprintf(stderr, "new year failed: %s\n", qPrintable(detail));
        return 5;
      }
      whole.push_back(MsSince(t));
      made = DiskBytes(next);
      ClearedCopy(file, ours_copy);
      cleared = DiskBytes(ours_copy);
      {
        Database c(QStringLiteral("bench_compact"));
        if (c.Open(ours_copy) != OpenResult::kOk) return 5;
        t.restart();
        CompactYearFile(c);
        ours.push_back(MsSince(t));
      }
      ClearedCopy(file, raw_copy);
      sqlite3* r = OpenRaw(raw_copy);
      t.restart();
      Exec(r, "PRAGMA auto_vacuum=INCREMENTAL");
      Exec(r, "VACUUM");
      Exec(r, "PRAGMA wal_checkpoint(TRUNCATE)");
      raw.push_back(MsSince(t));
      sqlite3_close(r);
    }
    SpaceRow("new year's file: its compaction (VACUUM + checkpoint of the cleared copy)", cleared, made, ours, raw);
    std::printf("| new year's file: CreateNewYearFile whole (copy, clear, compact, sync, rename) | %.1f MB | %.1f MB | %.0f | %.0f | | | |\n",
                Mb(source), Mb(made), Percentile(whole, 0.5), Percentile(whole, 0.95));
  }
  std::printf("load after the space: %s\n", qPrintable(LoadAverage()));
  return 0;
}
