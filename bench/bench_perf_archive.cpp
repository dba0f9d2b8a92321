// The call archive and the start-up on a large year: 1,000,000 archived calls, 100,000 customers
// and 300,000 services, each table filled by one INSERT ... SELECT over a recursive CTE.
//   1. Opening the archive window (first page in the grid) and each key typed in its search boxes,
//      beside the same statements (captured from the connection, values inlined) stepped on the
//      SQLite C API in the same run; the rows the grid holds and the process's resident memory.
//   2. Scrolling the archive grid to its 5,000th row, a page at a time.
//   3. Start-up of the program (build/cabdesk beside this bench) to its login window, measured by
//      CABDESK_STARTUP_TIME, and its CPU use while idle with the caller-ID poll running.
// Prints p50/p95, the ratio to the C API and the machine's load.
//   QT_QPA_PLATFORM=offscreen build/bench_perf_archive [repetitions] [idle seconds]
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/jalali.h"
#include "calls/call_archive_pages.h"
#include "calls/call_archive_window.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

using namespace cabdesk;

namespace {

constexpr int kArchived = 1000000;
constexpr int kCustomers = 100000;
constexpr int kServices = 300000;

class QuietPrompter : public Prompter {
 public:
  void Inform(const QString&, PromptIcon) override {}
  bool Ask(const QString&, PromptIcon) override { return false; }
};

// Row counts for Fill. kCustomers also bounds the customer code put in archived calls, so each
// code it writes names an existing customer row.
sqlite3* HandleOf(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  // Returns nullptr unless the driver hands out a sqlite3* handle; main then exits with 2, because
  // the capture and the C API comparison both need the raw connection.
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// Expanded SQL of each statement started on the connection while g_capture is true. One timed
// action's list is copied into its Step and cleared before the next action.
std::vector<std::string> g_captured;
bool g_capture = false;
// Trace callback for SQLITE_TRACE_STMT. sqlite3_expanded_sql returns the statement with its bound
// values inlined, so RunRaw can prepare it without binds. It may return null, and its string is
// freed with sqlite3_free after being copied.
int Capture(unsigned what, void*, void* p, void*) {
  if (what == SQLITE_TRACE_STMT && g_capture) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) g_captured.emplace_back(sql);
    sqlite3_free(sql);
  }
  return 0;
}

struct Stats {
  double p50, p95;
};
// Takes a copy, sorts it and picks by rounded rank. With 20 samples p50 is index
// size_t(0.5*19+0.5)=10 and p95 is index size_t(0.95*19+0.5)=18. An empty list gives zeros, which
// the ratio printout guards against.
Stats Summarize(std::vector<double> v) {
  if (v.empty()) return {0, 0};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.95)};
}

QString Load() {
  double load[3] = {0, 0, 0};
  // If getloadavg fails, the array keeps its zeros and the line reads 0.00 0.00 0.00.
  getloadavg(load, 3);
  return QStringLiteral("%1 %2 %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);
}

// Types any text, Persian letters included, one key at a time (press and release, as a keyboard).
void TypeText(QWidget* target, const QString& text) {
  // Each character travels as the event's text with Key_unknown, so a line edit inserts letters
  // that have no Qt key code. sendEvent delivers at once, without waiting for the event loop.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

double ResidentMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  // The second field of statm is resident pages, converted to MB with the page size. An unreadable
  // or short file gives 0.
  return parts.size() > 1 ? parts[1].toDouble() * sysconf(_SC_PAGESIZE) / 1048576.0 : 0;
}

// Steps every statement to its end on the raw connection; milliseconds.
double RunRaw(sqlite3* raw, const std::vector<std::string>& statements) {
  QElapsedTimer t;
  t.start();
  // The time covers prepare, step and finalize of every statement, like the program's own path. A
  // statement that fails to prepare prints SQLite's message and ends the whole bench with exit
  // code 2.
  for (const std::string& sql : statements) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "raw: %s: %s\n", sql.c_str(), sqlite3_errmsg(raw));
      std::exit(2);
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      // Asking for each column as text makes SQLite produce every value of every row, not just
      // walk the rows.
      for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
    }
    sqlite3_finalize(s);
  }
  return t.nsecsElapsed() / 1e6;
}

void Fill(Database& db) {
  // Archived calls from a recursive counter i = 1..kArchived. About 3,800 calls share a date: day
  // index i/3800 gives month 1 + index/30 % 12 and day 1 + index % 30, so i = 3800*31 lands on
  // month 02, day 02. Seven calls in ten carry a customer code in 1..kCustomers, and the other
  // three get an empty code. Telephones rotate among three patterns by i % 3.
  db.Run(QString::fromUtf8(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
             "SELECT 1 + i % 3800, 1 + i % 2, CASE WHEN i % 10 < 7 THEN 1 + (i * 7919) % %2 ELSE '' END, "
             "printf('1405/%02d/%02d', 1 + (i / 3800) / 30 % 12, 1 + (i / 3800) % 30), "
             "printf('%02d:%02d:%02d', 7 + i % 15, i % 60, (i * 7) % 60), "
             "CASE i % 3 WHEN 0 THEN printf('0912%07d', (i * 7919) % 10000000) "
             "WHEN 1 THEN printf('021%08d', (i * 104729) % 100000000) ELSE printf('0935%07d', i % 10000000) END, "
             "CASE WHEN i % 10 < 7 THEN substr('علي  محمد زهرا فاطمهحسين مريم رضا  سارا ', 1 + 5 * (i % 8), 5) "
             "ELSE 'ناشناس' END, "
             "CASE WHEN i % 10 < 7 THEN substr('كريمياحمديحسينيرضاييموسويجعفري', 1 + 5 * (i % 6), 5) || ' ' || "
             "(i % 997) ELSE '' END, 'تهران' FROM n")
             .arg(kArchived)
             .arg(kCustomers));
  // One customer per i, with R and Code both equal to i, so every code written into the archive
  // above matches a row.
  db.Run(QString::fromUtf8(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO Customer (R, Code, Name, Family, Tel, Tel2, Address, TarekhE, MB) "
             "SELECT i, i, 'علي', 'كريمي ' || i, printf('2%07d', i), printf('0912%07d', i), 'تهران', '1405/01/01', 0 "
             "FROM n")
             .arg(kCustomers));
  // Services spread by i: the month field is 1 + i/25000 and the day is 1 + i/1000 % 25. The
  // customer code 1 + i % kCustomers again points at an existing customer.
  db.Run(QString::fromUtf8(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, TimeI, Code_M, NF_M, Family, Price, Komo, Code_R, "
             "NF_R, Pardakht, Tas) "
             "SELECT i, 1 + i % 1000, printf('1405/%02d/%02d', 1 + i / 25000, 1 + i / 1000 % 25), 0, 1405, "
             "1 + i / 25000, 1 + i / 1000 % 25, '10:00 صبح', 1 + i % %2, 'علي', 'كريمي', 500000, 50000, "
             "1 + i % 500, 'راننده', 'شده', 1 FROM n")
             .arg(kServices)
             .arg(kCustomers));
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists, so windows can be shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Gives any default-constructed QSettings in this process its own organization and application
  // names.
  QApplication::setOrganizationName(QStringLiteral("CabDeskBench"));
  QApplication::setApplicationName(QStringLiteral("bench_perf_archive"));
  // atoi yields 0 for text that is not a number, so a bad argument falls to the floor of 5
  // repetitions or 2 idle seconds.
  const int reps = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
  const int idle_seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 20;
  std::printf("bench_perf_archive: %d archived calls, %d customers, %d services; %d repetitions\n", kArchived,
              kCustomers, kServices, reps);
  std::printf("load average at the start: %s, SQLite %s\n", qPrintable(Load()), sqlite3_libversion());

  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/DataBase");
  QDir().mkpath(folder);
  // The year file is named after the first four characters of today's Jalali date. The same prefix
  // builds the work date and the date typed in step 1.
  const QString year = TodayJalali(QDateTime::currentDateTime()).left(4);
  const QString path = folder + QLatin1Char('/') + year + QStringLiteral(".sqlite");
  Database db(QStringLiteral("bench"));
  QElapsedTimer fill;
  // The printed fill time includes creating the schema, not only the three INSERT statements.
  fill.start();
  if (!CreateFirstDatabase(db, path, QStringLiteral("admin"), QStringLiteral("secret"))) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    return 2;
  }
  // Opens the file only if CreateFirstDatabase left the connection closed.
  if (!db.IsOpen() && db.Open(path) != OpenResult::kOk) return 2;
  Fill(db);
  std::printf("year file made in %.1f s: %.0f MB\n", fill.elapsed() / 1000.0, QFile(path).size() / 1048576.0);

  ProgramState state;
  state.work_date = year + QStringLiteral("/09/22");
  state.current_user_type = 1;
  QuietPrompter prompter;
  WindowRegistry windows;
  AppContext ctx{db, state, prompter, [] { return QDateTime::currentDateTime(); }, windows};
  sqlite3* h = HandleOf(db);
  if (!h) return 2;
  // Every statement prepared on this connection now reaches Capture, including the window's own.
  // Only those run while g_capture is set are kept.
  sqlite3_trace_v2(h, SQLITE_TRACE_STMT, Capture, nullptr);

  // ---- 1. opening and searching ----
  struct Step {
    const char* label;
    // program holds one time per timed action in ms. raw is filled later from statements, which
    // keeps the statements of each action at the same index, so both percentiles cover the same
    // actions.
    std::vector<double> program, raw;
    std::vector<std::vector<std::string>> statements;
  };
  std::vector<Step> steps = {{"open (every call, first page)", {}, {}, {}},
                             {"telephone box, each key of 09121234567", {}, {}, {}},
                             {"first-name box, each key of \"محمد\"", {}, {}, {}},
                             {"family box, each key of \"كريمي 12\" after \"علي\"", {}, {}, {}},
                             {"date box, Enter on a complete date", {}, {}, {}}};
  const double rss_before = ResidentMb();
  int held_after_open = 0, held_max = 0;
  for (int rep = 0; rep < reps; ++rep) {
    // A fresh window each repetition, so the opening is measured from nothing.
    CallArchiveWindow window(ctx, {});
    QTableView* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    // Clears the capture, times one action, stores its statements, and after each action raises
    // held_max to the largest row count the grid's model has reached.
    auto timed = [&](Step& step, const std::function<void()>& action) {
      g_captured.clear();
      g_capture = true;
      QElapsedTimer t;
      t.start();
      action();
      step.program.push_back(t.nsecsElapsed() / 1e6);
      g_capture = false;
      step.statements.push_back(g_captured);
      held_max = std::max(held_max, grid->model()->rowCount());
    };
    // show() followed by processEvents, so the timed opening includes whatever the window loads
    // once its events run.
    timed(steps[0], [&] {
      window.show();
      QApplication::processEvents();
    });
    held_after_open = grid->model()->rowCount();
    // Times each character on its own, so an 11-digit number adds 11 samples to its step.
    auto type_into = [&](Step& step, const char* name, const QString& text) {
      auto* box = window.findChild<QLineEdit*>(QLatin1String(name));
      for (const QChar c : text) timed(step, [&] { TypeText(box, QString(c)); });
    };
    // The key presses on the grid are not timed; only the typing that follows is.
    QTest::keyClick(grid, Qt::Key_F2);
    type_into(steps[1], "MaskEdit2", QStringLiteral("09121234567"));
    QTest::keyClick(grid, Qt::Key_F3);
    type_into(steps[2], "Edit1", QString::fromUtf8("محمد"));
    QTest::keyClick(grid, Qt::Key_F3);
    // A first name is typed and confirmed without timing, so the family-box step searches with it
    // in place, as its label says.
    TypeText(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), QString::fromUtf8("علي"));
    QTest::keyClick(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), Qt::Key_Return);
    type_into(steps[3], "Edit2", QString::fromUtf8("كريمي 12"));
    QTest::keyClick(grid, Qt::Key_F1);
    auto* date = window.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
    QTest::keyClicks(date, year + QStringLiteral("0315"));
    // The date is typed untimed; only the Return that submits it is measured.
    timed(steps[4], [&] { QTest::keyClick(date, Qt::Key_Return); });
  }
  const double rss_after = ResidentMb();

  // ---- before: what the window did until now, every matching row read into a model ----
  {
    // Reads the whole AllArchivedCalls result into a plain QSqlQueryModel, calling fetchMore until
    // nothing is left. Tracing is still on but g_capture is false, so nothing is recorded. Only
    // the first of the two runs is printed, with memory before and after it.
    std::vector<double> whole;
    const double rss0 = ResidentMb();
    int rows = 0;
    for (int rep = 0; rep < 2; ++rep) {
      QElapsedTimer t;
      t.start();
      QSqlQueryModel model;
      QSqlQuery q(db.Connection());
      q.exec(AllArchivedCalls().sql);
      model.setQuery(std::move(q));
      while (model.canFetchMore()) model.fetchMore();
      rows = model.rowCount();
      whole.push_back(t.nsecsElapsed() / 1e6);
      if (rep == 0) std::printf("\nbefore (every row read into the grid's model): %d rows, %.0f ms, resident memory "
                                "%.0f MB -> %.0f MB\n", rows, whole.back(), rss0, ResidentMb());
    }
  }

  // ---- 2. scrolling ----
  std::vector<double> scroll;
  {
    CallArchiveWindow window(ctx, {});
    window.show();
    QApplication::processEvents();
    QTableView* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    // Each Ctrl+End is timed as one page. The loop stops once the model holds 5,000 rows.
    while (grid->model()->rowCount() < 5000) {
      QElapsedTimer t;
      t.start();
      QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
      scroll.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  // Tracing is switched off and the program's connection closed before a separate read-only
  // connection replays the captured statements.
  sqlite3_trace_v2(h, 0, nullptr, nullptr);
  db.Close();

  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 2;
  for (Step& s : steps) {
    for (int pass = 0; pass < 2; ++pass) {  // the first pass warms the new connection's cache
      s.raw.clear();
      // Each captured list is replayed in the order it was captured, giving one C API time for
      // every program time of the step. Only the second pass's times remain, because each pass
      // clears raw first.
      for (const auto& statements : s.statements) s.raw.push_back(RunRaw(raw, statements));
    }
  }
  sqlite3_close(raw);

  std::printf("\n| archive, %d repetitions | p50 ms | p95 ms | C API p50 / p95 ms | ratio p50 / p95 |\n", reps);
  std::printf("|---|---:|---:|---:|---:|\n");
  for (Step& s : steps) {
    const Stats p = Summarize(s.program), r = Summarize(s.raw);
    // A ratio is printed as 0 when the C API time is 0, which also happens when a step has no
    // samples.
    std::printf("| %s | %.2f | %.2f | %.2f / %.2f | %.2f / %.2f |\n", s.label, p.p50, p.p95, r.p50, r.p95,
                r.p50 > 0 ? p.p50 / r.p50 : 0, r.p95 > 0 ? p.p95 / r.p95 : 0);
  }
  const Stats sc = Summarize(scroll);
  std::printf("scrolling with Ctrl+End to row 5,000: %zu pages, p50 %.2f ms, p95 %.2f ms a page\n", scroll.size(),
              sc.p50, sc.p95);
  std::printf("rows held after opening: %d; most held while searching: %d; resident memory %.0f MB before the "
              "first opening, %.0f MB after %d openings and searches\n",
              held_after_open, held_max, rss_before, rss_after, reps);
  // front() is the first repetition's opening; back() is the last key typed into the telephone box
  // in the last repetition.
  std::printf("statements of one opening: %zu; of the last key of the telephone search: %zu\n",
              steps[0].statements.empty() ? 0 : steps[0].statements.front().size(),
              steps[1].statements.empty() ? 0 : steps[1].statements.back().size());
  std::printf("load average after the archive: %s\n", qPrintable(Load()));

  // ---- 3. start-up and idle ----
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/cabdesk");
  if (!QFile::exists(program)) {
    std::printf("\n%s is not built: start-up not measured\n", qPrintable(program));
    return 0;
  }
  QTemporaryDir home;
  {
    // Settings for the child in a temporary home. The inner scope destroys the QSettings, which
    // writes the file before any child starts.
    QSettings conf(home.path() + QStringLiteral("/.config/CabDesk/CabDesk.conf"), QSettings::IniFormat);
    conf.setValue(QStringLiteral("Path_DB"), folder);
    conf.setValue(QStringLiteral("CallerId/Source"), QStringLiteral("local"));
  }
  std::vector<double> startup, startup_cpu;
  double idle_percent = -1;
  // At most 11 runs, for example 11 with the default 20 repetitions and 6 with 5.
  for (int run = 0; run < std::min(reps, 10) + 1; ++run) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // Without XDG_CONFIG_HOME, configuration is looked up under HOME/.config, which is where the
    // file above was written.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CABDESK_STARTUP_TIME"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(program, {});
    QString line;
    QElapsedTimer wait;
    wait.start();
    // Reads stderr in 100 ms waits until a line containing "login window after" appears, or 30 s
    // pass. If it never appears, the line stays empty and that run records -1 for both times.
    while (line.isEmpty() && wait.elapsed() < 30000) {
      child.waitForReadyRead(100);
      for (const QString& l : QString::fromUtf8(child.readAllStandardError()).split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("login window after"))) line = l;
      }
    }
    // "cabdesk: login window after <ms> ms (<cpu> ms of CPU)"
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Splitting the sample line gives 10 words. Word 4 is the wall time and word 6 is "(<cpu>",
    // whose first character mid(1) drops.
    const double ms = words.size() >= 8 ? words.at(4).toDouble() : -1;
    const double cpu = words.size() >= 8 ? words.at(6).mid(1).toDouble() : -1;
    if (run > 0) {  // the first run loads the program's own files into the cache
      startup.push_back(ms);
      startup_cpu.push_back(cpu);
    }
    // Run 1 is the first run that is kept; its child sits at the login window while idle CPU is
    // measured.
    if (run == 1) {
      // Idle: the login window up, the clock and the 100 ms caller-ID poll running.
      auto cpu_ticks = [&] {
        QFile f(QStringLiteral("/proc/%1/stat").arg(child.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1LL;
        const QString text = QString::fromLatin1(f.readAll());
        // The process name in stat sits in parentheses and may contain spaces, so fields are taken
        // after the last ')'. Index 0 is then the state, which is field 3, so indexes 11 and 12
        // are utime and stime, in clock ticks.
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1LL;
      };
      // qWait keeps this process's events running. The first second is left out of the
      // measurement.
      QTest::qWait(1000);
      const long long before = cpu_ticks();
      QElapsedTimer t;
      t.start();
      QTest::qWait(idle_seconds * 1000);
      const long long after = cpu_ticks();
      // Ticks divided by CLK_TCK give CPU seconds over the elapsed seconds. For example, 20 ticks
      // at 100 per second over 20 s is 0.2 s, which is 1%.
      idle_percent = 100.0 * double(after - before) / sysconf(_SC_CLK_TCK) / (t.elapsed() / 1000.0);
    }
    child.kill();
    // The child is killed before the next run and given up to 5 s to finish.
    child.waitForFinished(5000);
  }
  const Stats st = Summarize(startup), sc_cpu = Summarize(startup_cpu);
  std::printf("\nstart-up of %s to its login window on the %.0f MB year (offscreen, file in the page cache): "
              "%zu runs, p50 %.1f ms, p95 %.1f ms (target 500 ms); processor time p50 %.1f ms, p95 %.1f ms\n",
              qPrintable(program), QFile(path).size() / 1048576.0, startup.size(), st.p50, st.p95, sc_cpu.p50,
              sc_cpu.p95);
  std::printf("idle CPU at the login window with the clock and the caller-ID poll running: %.2f%% of a core over %d s "
              "(target under 1%%)\n",
              idle_percent, idle_seconds);
  std::printf("load average at the end: %s\n", qPrintable(Load()));
  return 0;
}
