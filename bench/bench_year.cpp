// Every speed check on one large agency's year (bench/year_generator.h: 100,000 customers, 500
// drivers, 300,000 services, 1,000,000 archived calls, settlements and leaves), made once and
// cached. Each check runs the program's own operation (or window) and then the very statements
// that operation ran, captured with their values and the rows it stepped, directly on the SQLite
// C API over the same connection; it prints p50/p95 of both, their ratio and the machine's load,
// and where the statements are quick the raw median with each statement prepared again per run.
// Start-up runs the program itself as a child until it reports its login window on the screen
// (CABDESK_STARTUP_TIME); idle CPU samples a signed-in child with the caller-ID poll running.
//   QT_QPA_PLATFORM=offscreen build/bench_year [--quick] [--runs N] [--cache FOLDER] [--only WORD]
// --quick uses a small year and few runs (a few seconds once the small year is cached). The exit
// code is 1 when an operation gave a wrong result (a known caller not found, an empty report,
// a failed backup, no login window); speed never changes it.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_windows.h"
#include "accounts/charts.h"
#include "accounts/driver_account_window.h"
#include "accounts/driver_balance.h"
#include "accounts/work_reports.h"
#include "app/register_windows.h"
#include "awards/awards.h"
#include "awards/draw.h"
#include "bench/bench_support.h"
#include "bench/server_support.h"
#include "bench/year_server.h"
#include "bench/year_generator.h"
#include "calendar/jalali.h"
#include "calls/call_archive_pages.h"
#include "calls/call_archive_window.h"
#include "calls/call_intake_window.h"
#include "calls/call_list_window.h"
#include "calls/call_log.h"
#include "calls/caller_id_device.h"
#include "customers/customers.h"
#include "data/database.h"
#include "data/row_table.h"
#include "data/yearly_files.h"
#include "drivers/driver_register.h"
#include "maintenance/backup.h"
#include "reports/report_lists.h"
#include "reports/report_render.h"
#include "reports/report_rows.h"
#include "services/daily_services.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/text_measures.h"

using namespace cabdesk;
using namespace cabdesk::bench;

namespace {

class QuietPrompter : public Prompter {
 public:
  void Inform(const QString&, PromptIcon) override {}
  bool Ask(const QString&, PromptIcon) override { return false; }
};

struct Options {
  bool quick = false;
  int runs = 0;  // 0: each check's own number
  QString cache;
  QString only;
  Backend backend = Backend::kSqlite;  // kPostgres: calls and registers on both, side by side
  QString pg_folder;                   // the cluster kept between runs
};

// One line of the results.
struct Row {
  std::string what;
  Stats ours;
  std::optional<Stats> raw;
  std::optional<double> raw_preparing;  // p50 of the raw statements prepared on every run
  size_t statements = 0;
  std::string unit = "ms";
  std::string target;
  bool met = true;
  std::string load;
  std::string note;
};

std::vector<Row> g_rows;
int g_failures = 0;

void Fail(const QString& what) {
  ++g_failures;
  std::fprintf(stderr, "WRONG RESULT: %s\n", qPrintable(what));
}

std::string Load1() { return LoadAverage().section(QLatin1Char(' '), 0, 0).toStdString(); }

void PrintRow(const Row& r) {
  char raw[96] = "-";
  char ratio[64] = "-";
  if (r.raw) {
    std::snprintf(raw, sizeof raw, "%.2f / %.2f", r.raw->p50, r.raw->p95);
    std::snprintf(ratio, sizeof ratio, "%.2f / %.2f", r.raw->p50 > 0 ? r.ours.p50 / r.raw->p50 : 0.0,
                  r.raw->p95 > 0 ? r.ours.p95 / r.raw->p95 : 0.0);
  }
  const std::string statements = r.statements ? std::to_string(r.statements) : std::string("-");
  char preparing[32] = "-";
  if (r.raw_preparing) std::snprintf(preparing, sizeof preparing, "%.2f", *r.raw_preparing);
  std::printf("| %-46s | %4zu | %9.2f | %9.2f | %-4s | %-17s | %-13s | %-9s | %5s | %-22s | %-6s | %s |%s%s\n",
              r.what.c_str(), r.ours.n, r.ours.p50, r.ours.p95, r.unit.c_str(), raw, ratio, preparing,
              statements.c_str(),
              r.target.c_str(), r.target.empty() ? "" : (r.met ? "met" : "MISSED"), r.load.c_str(),
              r.note.empty() ? "" : " ", r.note.c_str());
  std::fflush(stdout);
}

void PrintHeader() {
  std::printf("| %-46s | %4s | %9s | %9s | %-4s | %-17s | %-13s | %-9s | %5s | %-22s | %-6s | %s |\n", "check", "runs",
              "p50", "p95", "unit", "raw C API p50/p95", "ratio p50/p95", "raw+prep", "stmts", "target", "", "load");
  std::printf("|%s|------|-----------|-----------|------|-------------------|---------------|-----------|-------|%s|--------|"
              "------|\n",
              std::string(48, '-').c_str(), std::string(24, '-').c_str());
}

void Add(Row r) {
  r.load = Load1();
  PrintRow(r);
  g_rows.push_back(std::move(r));
}

struct Target {
  double p95_ms = 0;        // 0: none
  double ratio = 0;         // 0: not judged; else the ratio of the medians must not exceed it
  const char* text = "";
};
const Target kInteractive{20, 2, "p95 < 20 ms, <= 2x raw"};

// What a check compares the program with: the statements its operation sent, recorded, then run
// again directly (prepared ahead) on the SQLite C API or through libpq.
class RawSide {
 public:
  virtual ~RawSide() = default;
  // Runs op while recording what it sends; keeps the recording.
  virtual void Record(const std::function<void()>& op) = 0;
  virtual void PrepareAhead() = 0;
  virtual size_t Recordings() const = 0;
  virtual size_t Statements() const = 0;  // over every recording
  virtual void Run(size_t i) const = 0;
  virtual void RunPreparing(size_t i) const = 0;
  virtual std::string Note() const { return {}; }
};

class SqliteRaw : public RawSide {
 public:
  explicit SqliteRaw(sqlite3* h) : h_(h) {}
  void Record(const std::function<void()>& op) override {
    Capture c(h_);
    op();
    ran_.push_back(c.Take());
  }
  void PrepareAhead() override {
    for (const auto& r : ran_) replays_.emplace_back(h_, r);
  }
  size_t Recordings() const override { return ran_.size(); }
  size_t Statements() const override {
    size_t n = 0;
    for (const auto& r : ran_) n += r.size();
    return n;
  }
  void Run(size_t i) const override { replays_[i].Run(); }
  void RunPreparing(size_t i) const override { replays_[i].RunPreparing(); }
  std::string Note() const override {
    // CABDESK_BENCH_SHOW_SQL=1 shows what each recorded run stepped (statement and rows).
    if (qEnvironmentVariableIsSet("CABDESK_BENCH_SHOW_SQL")) {
      for (size_t i = 0; i < ran_.size(); ++i) {
        for (const RanStatement& r : ran_[i]) std::fprintf(stderr, "  run %zu, %ld rows: %s\n", i, r.rows, r.sql.substr(0, 600).c_str());
      }
    }
    return {};
  }

 private:
  sqlite3* h_;
  std::vector<std::vector<RanStatement>> ran_;
  std::vector<RawReplay> replays_;
};

// On the server: what the program's connection sent, from libpq's trace, run again through libpq
// on the same connection with each statement prepared ahead (bench/server_support.h).
class PgRaw : public RawSide {
 public:
  explicit PgRaw(PGconn* conn) : conn_(conn), statements_(conn) {}
  void Record(const std::function<void()>& op) override {
    PgCapture c(conn_);
    op();
    sent_.push_back(c.Take());
  }
  void PrepareAhead() override {
    for (const auto& q : sent_) replays_.emplace_back(statements_, q);
  }
  size_t Recordings() const override { return sent_.size(); }
  size_t Statements() const override {
    size_t n = 0;
    for (const auto& r : replays_) n += r.Statements();
    return n;
  }
  void Run(size_t i) const override { replays_[i].Run(); }
  void RunPreparing(size_t i) const override { replays_[i].RunPreparing(); }
  std::string Note() const override {
    // CABDESK_BENCH_SHOW_SQL=1 shows what the first recorded run sent.
    if (qEnvironmentVariableIsSet("CABDESK_BENCH_SHOW_SQL") && !sent_.empty()) {
      for (const std::string& q : sent_[0]) std::fprintf(stderr, "  sent: %s\n", q.substr(0, 400).c_str());
    }
    size_t sent = 0;
    for (const auto& q : sent_) sent += q.size();
    long errors = 0;
    std::string first;
    for (const auto& r : replays_) {
      if (r.Errors() > 0 && first.empty()) first = r.FirstError();
      errors += r.Errors();
    }
    std::string note = "(" + std::to_string((sent + sent_.size() / 2) / std::max<size_t>(1, sent_.size())) +
                       " round trips a run)";
    if (errors > 0) note += " raw errors: " + std::to_string(errors) + ", first: " + first.substr(0, 120);
    return note;
  }

 private:
  PGconn* conn_;
  std::vector<std::vector<std::string>> sent_;
  PgStatements statements_;
  std::vector<PgReplay> replays_;
};

// The program's operation op(i) for i in [0, runs): one untimed warm-up, a pass that records
// the statements each run sends (untimed), the timed pass, then the recorded statements of each
// run prepared ahead and run directly, timed. `same_each_run`: op does the same work every time,
// so one recording serves every raw run. `note` is read after the runs.
void Measure(const std::string& what, RawSide& rawside, int runs, const std::function<void(int)>& op,
             const Target& target, bool same_each_run = false, const std::function<std::string()>& note = {}) {
  op(0);
  for (int i = 0; i < (same_each_run ? 1 : runs); ++i) rawside.Record([&] { op(i); });
  std::vector<double> ours;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    op(i);
    ours.push_back(MsSince(t));
  }
  rawside.PrepareAhead();
  rawside.Run(0);
  std::vector<double> raw;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    rawside.Run(same_each_run ? 0 : size_t(i));
    raw.push_back(MsSince(t));
  }
  Row row;
  row.what = what;
  row.ours = Summarize(ours);
  row.raw = Summarize(raw);
  // Where the statements are quick, the same with each one prepared again on every run: the
  // part of the program's cost that a statement cache would take away.
  if (row.raw->p50 < 100) {
    std::vector<double> preparing;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      rawside.RunPreparing(same_each_run ? 0 : size_t(i));
      preparing.push_back(MsSince(t));
    }
    row.raw_preparing = Summarize(preparing).p50;
  }
  row.statements = (rawside.Statements() + rawside.Recordings() / 2) / rawside.Recordings();
  row.target = target.text;
  row.met = (target.p95_ms <= 0 || row.ours.p95 < target.p95_ms) &&
            (target.ratio <= 0 || row.ours.p50 <= target.ratio * row.raw->p50);
  if (note) row.note = note();
  const std::string raw_note = rawside.Note();
  if (!raw_note.empty()) row.note += (row.note.empty() ? "" : " ") + raw_note;
  Add(row);
}

void Measure(const std::string& what, sqlite3* h, int runs, const std::function<void(int)>& op, const Target& target,
             bool same_each_run = false, const std::function<std::string()>& note = {}) {
  SqliteRaw rawside(h);
  Measure(what, rawside, runs, op, target, same_each_run, note);
}

// A line of /proc/self/status in kB: "VmRSS:" resident now, "VmHWM:" the peak so far.
long MemoryKb(const char* field = "VmRSS:") {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

bool Wanted(const Options& o, const char* word) {
  // Beside the server, the calls, the registers and the archive only: the other checks are the file's alone.
  if (o.backend == Backend::kPostgres && qstrcmp(word, "calls") != 0 && qstrcmp(word, "registers") != 0 &&
      qstrcmp(word, "archive") != 0) {
    return false;
  }
  return o.only.isEmpty() || QString::fromLatin1(word).contains(o.only);
}

// ---- the child processes ----

// A home of its own for a child: the configuration file names the folder of the year file.
void WriteChildConfig(const QString& home, const QString& folder) {
  QDir().mkpath(home + QStringLiteral("/.config/CabDesk"));
  QSettings conf(home + QStringLiteral("/.config/CabDesk/CabDesk.conf"), QSettings::IniFormat);
  conf.setValue(QStringLiteral("Path_DB"), folder);
  conf.setValue(QStringLiteral("CallerId/Source"), QStringLiteral("local"));
  conf.setValue(QStringLiteral("CallerId/LocalName"), QStringLiteral("cabdesk-bench-%1").arg(getpid()));
  conf.sync();
}

QProcessEnvironment ChildEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

// Reads lines of the child until one starts with `prefix`; empty on timeout or exit.
QString WaitForLine(QProcess& p, const char* prefix, int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeout_ms) {
    while (p.canReadLine()) {
      const QString line = QString::fromUtf8(p.readLine()).trimmed();
      if (line.startsWith(QLatin1String(prefix))) return line;
    }
    if (p.state() == QProcess::NotRunning) return {};
    p.waitForReadyRead(50);
  }
  return {};
}

// Start-up: the program on the year file until its login window is on the screen, which the
// program reports on its error output ("cabdesk: login window after <ms> ms ...") when
// CABDESK_STARTUP_TIME is set. Measured here from the start of the process to that line.
void MeasureStartup(const QString& program, const QString& year_file, const QString& scratch, int runs,
                    int timeout_ms) {
  const QString home = scratch + QStringLiteral("/startup-home");
  const QString folder = scratch + QStringLiteral("/startup-data/");
  QDir().mkpath(folder);
  const int this_year = TodayJalali().left(4).toInt();
  const QString file = YearFilePath(folder, this_year);
  QFile::remove(file);
  if (!QFile::copy(year_file, file)) {
    Fail(QStringLiteral("cannot copy the year file for start-up"));
    return;
  }
  WriteChildConfig(home, folder);
  std::vector<double> outside, inside;
  for (int i = 0; i <= runs; ++i) {  // the first run warms the page cache and is not counted
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment([&] {
      QProcessEnvironment env = ChildEnvironment(home);
      env.insert(QStringLiteral("CABDESK_STARTUP_TIME"), QStringLiteral("1"));
      return env;
    }());
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    const QString line = WaitForLine(p, "cabdesk: login window after", timeout_ms);
    const double ms = MsSince(t);
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(5000);
    if (line.isEmpty()) {
      if (!running) {
        Fail(QStringLiteral("the program ended before its login window: %1")
                 .arg(QString::fromUtf8(p.readAll()).right(400)));
      } else {
        std::printf("start-up: this build of the program does not report its login window "
                    "(CABDESK_STARTUP_TIME); not measured\n");
      }
      return;
    }
    if (i == 0) continue;
    outside.push_back(ms);
    inside.push_back(line.section(QLatin1Char(' '), 4, 4).toDouble());
  }
  Row row;
  row.what = "start-up to the login window (process start)";
  row.ours = Summarize(outside);
  row.target = "< 500 ms";
  row.met = row.ours.p95 < 500;
  const Stats in = Summarize(inside);
  row.note = QStringLiteral("(as the program counts it: p50 %1 ms, p95 %2 ms)")
                 .arg(in.p50, 0, 'f', 0)
                 .arg(in.p95, 0, 'f', 0)
                 .toStdString();
  Add(row);
}

// Processor time the process has used, in nanoseconds: the sum over its threads of the first
// field of /proc/<pid>/task/<tid>/schedstat (finer than the 10 ms ticks of /proc/<pid>/stat).
long long CpuNanoseconds(qint64 pid) {
  long long total = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks.filePath(tid + QStringLiteral("/schedstat")));
    if (f.open(QIODevice::ReadOnly)) total += f.readAll().split(' ').value(0).toLongLong();
  }
  return total;
}

// Waits `ms` while reading what the child writes.
void PumpChild(QProcess& p, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && p.state() == QProcess::Running) p.waitForReadyRead(int(std::max<qint64>(1, ms - t.elapsed())));
}

// Idle CPU: a child signed in, its main window on the screen and the caller-ID poll running,
// sampled second by second.
void MeasureIdle(const QString& self, const QString& year_file, const QString& scratch, int seconds) {
  const QString home = scratch + QStringLiteral("/idle-home");
  const QString folder = scratch + QStringLiteral("/idle-data/");
  QDir().mkpath(folder);
  const QString file = folder + QFileInfo(year_file).fileName();
  QFile::remove(file);
  if (!QFile::copy(year_file, file)) {
    Fail(QStringLiteral("cannot copy the year file for the idle check"));
    return;
  }
  WriteChildConfig(home, folder);
  QProcess p;
  p.setProcessEnvironment(ChildEnvironment(home));
  p.start(self, {QStringLiteral("--idle-child"), file});
  const QString ready = WaitForLine(p, "signed-in", 120000);
  if (ready.isEmpty()) {
    Fail(QStringLiteral("the idle child did not sign in: %1").arg(QString::fromUtf8(p.readAllStandardError()).right(400)));
    p.kill();
    p.waitForFinished(5000);
    return;
  }
  PumpChild(p, 1000);  // let the first ticks and paints pass
  std::vector<double> percent;
  long long before = CpuNanoseconds(p.processId());
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < seconds; ++i) {
    PumpChild(p, 1000);
    const long long now = CpuNanoseconds(p.processId());
    percent.push_back(100.0 * double(now - before) / double(t.nsecsElapsed()));
    t.restart();
    before = now;
  }
  const bool alive = p.state() == QProcess::Running;
  const QString polls = QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
  p.kill();
  p.waitForFinished(5000);
  if (!alive) {
    Fail(QStringLiteral("the idle child ended during the samples"));
    return;
  }
  double total = 0;
  for (double x : percent) total += x;
  Row row;
  row.what = "idle CPU, signed in, caller-ID poll running";
  row.ours = Summarize(percent);
  row.unit = "% core";
  row.target = "< 1 % of a core";
  row.met = total / double(percent.size()) < 1.0;
  row.note = QStringLiteral("(1 s samples; mean %1 %; %2)").arg(total / double(percent.size()), 0, 'f', 2).arg(polls).toStdString();
  Add(row);
}

// The signed-in program without its login: the same wiring as the program's start, the user
// signed in through the program's own settings reading and permissions.
int IdleChild(QApplication& app, const QString& file) {
  app.setApplicationName(QStringLiteral("CabDesk"));
  app.setOrganizationName(QStringLiteral("CabDesk"));
  app.setLayoutDirection(Qt::RightToLeft);
  Database db;
  ProgramState state;
  QuietPrompter prompter;
  WindowRegistry windows;
  AppContext ctx{db, state, prompter, SystemClock(), windows};
  InitProgramState(state, QDateTime::currentDateTime(), QFileInfo(file).absolutePath() + QLatin1Char('/'),
                   QCoreApplication::applicationDirPath());
  if (db.Open(file) != OpenResult::kOk) return 2;
  OpenDatabaseTables(db);
  ReadLoginSettings(db, state);
  ReadAgencyTexts(db, state);
  ReadSettingsColors(db, state);
  state.work_date = LastDayOfYear();
  state.current_user_name = QString::fromLatin1(kAdminName);
  state.current_user_type = 1;
  state.is_administrator = true;
  ApplyPermissions(state, QString(12, QLatin1Char('1')));
  const RegisteredWindows registered = RegisterAllWindows(ctx);
  MainWindow main_window(ctx);
  CallIntake intake(ctx);
  int polls = 0;
  main_window.SetPollHandler([&] {
    ++polls;
    intake.Poll(&main_window);
  });
  intake.SetStateHandler([&main_window](CallerIdState s) { main_window.SetCallerIdIndicator(CallerIdStateText(s)); });
  main_window.SetQuitHandler([&app](int code) { app.exit(code); });
  main_window.SetUserIndicator(state.current_user_name);
  main_window.RefreshButtons();
  main_window.show();
  std::printf("signed-in\n");
  std::fflush(stdout);
  QTimer report;
  QObject::connect(&report, &QTimer::timeout, [&polls] {
    std::printf("%d polls a second\n", polls);
    std::fflush(stdout);
    polls = 0;
  });
  report.start(1000);
  return app.exec();
}

// ---- backup and restore beside zlib ----

// The file deflated at level 1 to `target` as one zlib stream and written to the disk: what the
// backup must do at least.
bool RawDeflate(const QString& source, const QString& target) {
  QFile in(source), out(target);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return false;
  std::vector<unsigned char> ibuf(1 << 20), obuf(1 << 20);
  int flush = Z_NO_FLUSH;
  do {
    const qint64 n = in.read(reinterpret_cast<char*>(ibuf.data()), qint64(ibuf.size()));
    flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = ibuf.data();
    z.avail_in = uInt(n);
    do {
      z.next_out = obuf.data();
      z.avail_out = uInt(obuf.size());
      deflate(&z, flush);
      out.write(reinterpret_cast<const char*>(obuf.data()), qint64(obuf.size() - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  out.flush();
  return ::fsync(out.handle()) == 0;
}

bool RawInflate(const QString& source, const QString& target) {
  QFile in(source), out(target);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  std::vector<unsigned char> ibuf(1 << 20), obuf(1 << 20);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const qint64 n = in.read(reinterpret_cast<char*>(ibuf.data()), qint64(ibuf.size()));
    if (n <= 0) break;
    z.next_in = ibuf.data();
    z.avail_in = uInt(n);
    do {
      z.next_out = obuf.data();
      z.avail_out = uInt(obuf.size());
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        inflateEnd(&z);
        return false;
      }
      out.write(reinterpret_cast<const char*>(obuf.data()), qint64(obuf.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  inflateEnd(&z);
  out.flush();
  return rc == Z_STREAM_END && ::fsync(out.handle()) == 0;
}

void MeasureBackup(const QString& file, const QString& scratch, int runs) {
  const QString volume = scratch + QStringLiteral("/volume/");
  QDir().mkpath(volume);
  QDir().mkpath(scratch + QStringLiteral("/Backup"));
  BackupRequest request;
  request.database_file = file;
  request.working_copy = scratch + QStringLiteral("/Backup/") + QString::number(kYear) + QStringLiteral(".Zip");
  request.target = BackupFileOnVolume(volume, kYear);
  const QString raw_target = scratch + QStringLiteral("/raw.zlib");
  const QString raw_restored = scratch + QStringLiteral("/raw.sqlite");
  std::vector<double> backup, restore, deflate_ms, inflate_ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    QString detail;
    if (MakeBackup(request, {}, &detail) != BackupOutcome::kDone) {
      Fail(QStringLiteral("backup failed: %1").arg(detail));
      return;
    }
    backup.push_back(MsSince(t));
    t.restart();
    if (RestoreBackup(request.target, file, {}, &detail) != RestoreOutcome::kDone) {
      Fail(QStringLiteral("restore failed: %1").arg(detail));
      return;
    }
    restore.push_back(MsSince(t));
    t.restart();
    if (!RawDeflate(file, raw_target)) Fail(QStringLiteral("raw deflate failed"));
    deflate_ms.push_back(MsSince(t));
    t.restart();
    if (!RawInflate(raw_target, raw_restored)) Fail(QStringLiteral("raw inflate failed"));
    inflate_ms.push_back(MsSince(t));
  }
  const double mb = double(QFileInfo(file).size()) / 1048576.0;
  const double zip_mb = double(QFileInfo(request.target).size()) / 1048576.0;
  Row b;
  b.what = "backup (MakeBackup), raw: zlib deflate + fsync";
  b.ours = Summarize(backup);
  b.raw = Summarize(deflate_ms);
  b.note = QStringLiteral("(%1 MB file, backup %2 MB)").arg(mb, 0, 'f', 0).arg(zip_mb, 0, 'f', 0).toStdString();
  Add(b);
  Row r;
  r.what = "restore (RestoreBackup), raw: zlib inflate + fsync";
  r.ours = Summarize(restore);
  r.raw = Summarize(inflate_ms);
  r.note = "(the restore also checks the whole file)";
  Add(r);
  QFile::remove(raw_target);
  QFile::remove(raw_restored);
}

// What an operator types into the customer search, one keystroke after another.
std::vector<QString> Keystrokes(const Database& db, bool quick) {
  const char* const words[] = {"1", "27", "4096", "علی", "محمدرضا", "زهرا", "کاظم", "کریمی", "رضایی پور", "اصفهانی",
                               "علیکریمی", "0912", "0935", "22", "44", "ستارخان", "نارمک", "پونک، کوچه", "تجریش",
                               "خیابان ولی عصر"};
  std::vector<QString> typed;
  for (const char* w : words) typed.push_back(QString::fromUtf8(w));
  QSqlQuery q = db.Run(QStringLiteral("select Tel, Family from Customer where R % 997 = 5 limit 6"));
  while (q.next()) {
    typed.push_back(q.value(0).toString());
    typed.push_back(q.value(1).toString());
  }
  std::vector<QString> keys;
  for (const QString& word : typed) {
    for (int n = 1; n <= word.size(); ++n) {
      if (word.at(n - 1) != QLatin1Char(' ')) keys.push_back(word.left(n));
    }
  }
  if (quick && keys.size() > 40) {
    std::vector<QString> spread;
    for (size_t i = 0; i < 40; ++i) spread.push_back(keys[i * keys.size() / 40]);
    keys = spread;
  }
  return keys;
}

struct Caller {
  QString number;
  bool known;
};

// Numbers as the line reports them: customers' landlines with the area code, their mobiles, and
// numbers nobody has.
std::vector<Caller> Callers(const Database& db, int count) {
  std::vector<Caller> known, unknown;
  QSqlQuery q = db.Run(QStringLiteral("select Tel, Tel2 from Customer where R % 31 = 3"));
  while (q.next()) {
    for (int c = 0; c < 2; ++c) {
      const QString tel = q.value(c).toString();
      if (tel.size() == 8) known.push_back({QStringLiteral("021") + tel, true});
      else if (tel.size() == 11) known.push_back({tel, true});
    }
  }
  for (int i = 0; i < count; ++i) {
    unknown.push_back({i % 2 ? QStringLiteral("0219%1").arg(1000000 + i * 7919 % 8999999, 7, 10, QLatin1Char('0'))
                             : QStringLiteral("0999%1").arg(1000000 + i * 7919 % 8999999, 7, 10, QLatin1Char('0')),
                       false});
  }
  std::vector<Caller> callers;
  for (int i = 0; i < count; ++i) {
    if (i % 10 < 7 && !known.empty()) callers.push_back(known[size_t(i) * 7919 % known.size()]);
    else callers.push_back(unknown[size_t(i)]);
  }
  return callers;
}

// One desk's side of the checks that run on both backends.
struct Desk {
  std::string tag;
  Database& db;
  ProgramState& state;
  AppContext& ctx;
  std::function<std::unique_ptr<RawSide>()> raw;
};

// How the grid's cells were painted since the counts given: from kept layouts or the standard way.
std::string CellsPainted(const TextCellDelegate* cells, int kept_before, int standard_before) {
  if (!cells) return "(cells painted the standard way only)";
  return "(cells painted from kept layouts " + std::to_string(cells->KeptPaints() - kept_before) +
         ", the standard way " + std::to_string(cells->StandardPaints() - standard_before) + ")";
}

// The road of a call: the caller looked up, the call logged, and the whole path from the
// caller-ID poll to the call list open and painted.
void CallChecks(const Desk& d, const std::vector<Caller>& callers, int n) {
  Database& db = d.db;
  Measure("caller lookup (LookUpCaller)" + d.tag, *d.raw(), n, [&](int i) {
    const CallerLookup found = LookUpCaller(db, callers[size_t(i)].number, false);
    if (found.known != callers[size_t(i)].known) Fail(QStringLiteral("lookup of %1").arg(callers[size_t(i)].number));
  }, kInteractive);
  SilentRinger silent;
  Measure("a call logged (LogIncomingCall)" + d.tag, *d.raw(), n, [&](int i) {
    if (LogIncomingCall(db, d.state, d.ctx.clock, silent, 1 + i % 2, callers[size_t(i)].number).r <= 0) {
      Fail(QStringLiteral("call not logged"));
    }
  }, kInteractive);
  CallListWindow list(d.ctx, nullptr);
  list.show();
  QApplication::processEvents();
  auto device = std::make_unique<QueuedCallerIdDevice>();
  QueuedCallerIdDevice* queue = device.get();
  CallIntake intake(d.ctx);
  intake.SetDevice(std::move(device));
  intake.SetRinger(std::make_unique<SilentRinger>());
  QTableView* grid = list.findChild<QTableView*>();
  auto* cells = grid ? dynamic_cast<TextCellDelegate*>(grid->itemDelegate()) : nullptr;
  const int kept_before = cells ? cells->KeptPaints() : 0, standard_before = cells ? cells->StandardPaints() : 0;
  Measure("a call from the poll to the open list, painted" + d.tag, *d.raw(), n, [&](int i) {
    const int before = grid ? grid->model()->rowCount() : 0;
    queue->PushCall(1, 1, callers[size_t(i)].number);
    intake.Poll(nullptr);
    QApplication::processEvents();
    if (grid && grid->model()->rowCount() <= before && grid->model()->rowCount() < 256) {
      Fail(QStringLiteral("the call list did not grow"));
    }
  }, kInteractive, false, [&] { return CellsPainted(cells, kept_before, standard_before); });
}

// The customer search as its list reads it, key by key, and the two lists read whole.
void RegisterChecks(const Desk& d, const std::vector<QString>& keys, const YearSize& size, int list_runs) {
  Database& db = d.db;
  RowTableModel model;
  Measure("customer search, each keystroke (first rows)" + d.tag, *d.raw(), int(keys.size()), [&](int i) {
    const CustomerSearch s = SearchCustomers(db, keys[size_t(i)]);
    // The first slice, as the customer list reads it (the rest follows between keystrokes).
    try {
      model.FillSlices(db, s.query.sql, s.query.binds, 256);
    } catch (const DbError&) {
      Fail(QStringLiteral("search %1").arg(keys[size_t(i)]));
    }
  }, kInteractive);
  // The two lists read their rows whole into the windows' model (data/row_table.h).
  Measure("driver list with its five counters" + d.tag, *d.raw(), list_runs, [&](int) {
    RowTableModel list;
    const DriverCounts counts = CountDrivers(db);
    const DriverStatement st = DriverListStatement(DriverWindowPurpose::kManage);
    list.Fill(db, st.sql, st.binds);
    if (counts.all != size.drivers || list.rowCount() != size.drivers) Fail(QStringLiteral("driver list"));
  }, kInteractive, true);
  const QString work_date = d.state.work_date;
  Measure("daily list of the working date (all rows)" + d.tag, *d.raw(), list_runs, [&](int) {
    RowTableModel list;
    const EndGridQuery q = DailyServicesQuery(work_date);
    list.Fill(db, q.sql, q.binds);
    if (list.rowCount() == 0) Fail(QStringLiteral("empty daily list"));
  }, kInteractive, true);
}

// The keys typed in the call archive's search boxes: four numbers and four first names, a key at
// a time (true: the number box).
std::vector<std::pair<bool, QString>> ArchiveKeys() {
  std::vector<std::pair<bool, QString>> typed;
  for (const char* w : {"09121", "0219", "021", "0935"}) {
    const QString s = QString::fromLatin1(w);
    for (int k = 1; k <= s.size(); ++k) typed.push_back({true, s.left(k)});
  }
  for (const char* w : {"علي", "محمدرضا", "زهرا", "ناشناس"}) {
    const QString s = QString::fromUtf8(w);
    for (int k = 1; k <= s.size(); ++k) typed.push_back({false, s.left(k)});
  }
  return typed;
}

// The call archive's pages as its grid reads them (calls/call_archive_pages.h), without the window:
// the whole archive's first page, the next pages as the grid scrolls down, and each search's
// first page, key by key. With --backend postgresql, on the file and on the server side by side.
void ArchivePageChecks(const Desk& d, int runs) {
  ArchivePages pages;
  Measure("call archive: every call, first page" + d.tag, *d.raw(), runs, [&](int) {
    pages.Show(d.db, AllArchivedCalls());
    if (pages.rowCount() == 0) Fail(QStringLiteral("the archive shows no call"));
  }, Target{50, 2, "p95 < 50 ms, <= 2x raw"}, true);
  ArchivePages scrolled;
  // Each pass (the recording, the timed one) reads the same pages: the list starts again at run 0.
  Measure("call archive: the next page as the grid scrolls down" + d.tag, *d.raw(), runs, [&](int i) {
    if (i == 0 || !scrolled.canFetchMore(QModelIndex())) scrolled.Show(d.db, AllArchivedCalls());
    const int before = scrolled.rowCount();
    scrolled.fetchMore(QModelIndex());
    if (scrolled.rowCount() <= before) Fail(QStringLiteral("the archive read no next page"));
  }, kInteractive);
  const std::vector<std::pair<bool, QString>> typed = ArchiveKeys();
  Measure("call archive: each keystroke, its page into the model" + d.tag, *d.raw(), int(typed.size()), [&](int i) {
    const auto& [tel, text] = typed[size_t(i)];
    pages.Show(d.db, tel ? ArchiveByTel(text) : ArchiveByName(text));
  }, kInteractive);
}

QString PgClusterScript() {
  return QStringLiteral(CABDESK_SOURCE_DIR "/tests/support/pg_cluster");
}

// The same year on a PostgreSQL server, signed in as on the file.
struct ServerDesk {
  Database db{QStringLiteral("bench_year_server_desk")};
  ProgramState state;
  QuietPrompter prompter;
  WindowRegistry registry;
  AppContext ctx;
  PGconn* conn = nullptr;
  bool started_cluster = false;
  ServerDesk(const std::function<QDateTime()>& clock) : ctx{db, state, prompter, clock, registry} {}
};

std::unique_ptr<ServerDesk> OpenServerDesk(const Options& o, const QString& year_file, const Database& file,
                                           const QDateTime& now, const QString& scratch) {
  QString error;
  // A cluster already running there (the test cluster of ctest -L postgresql) is used and left
  // running; else the bench's own is started and stopped again at the end, its data kept.
  const QByteArray ping = QStringLiteral("host='%1' user=cabdesk dbname=postgres").arg(o.pg_folder).toUtf8();
  const bool running = PQping(ping.constData()) == PQPING_OK;
  if (!running && !ResumeBenchCluster(PgClusterScript(), o.pg_folder, &error)) {
    std::fprintf(stderr, "cannot start the PostgreSQL cluster: %s\n", qPrintable(error));
    return nullptr;
  }
  const ServerYear year = PrepareServerYear(file, year_file, o.pg_folder);
  if (!year.error.isEmpty()) {
    std::fprintf(stderr, "cannot put the year on the server: %s\n", qPrintable(year.error));
    if (!running) HaltBenchCluster(PgClusterScript(), o.pg_folder);
    return nullptr;
  }
  auto desk = std::make_unique<ServerDesk>([now] { return now; });
  desk->started_cluster = !running;
  desk->db.UseServer(year.server);
  QString detail;
  if (desk->db.Open(year.file_path, &detail) != OpenResult::kOk) {
    std::fprintf(stderr, "cannot open the year on the server: %s\n", qPrintable(detail));
    if (!running) HaltBenchCluster(PgClusterScript(), o.pg_folder);
    return nullptr;
  }
  OpenDatabaseTables(desk->db);
  desk->conn = PgHandleOf(desk->db.Connection());
  if (!desk->conn) {
    if (!running) HaltBenchCluster(PgClusterScript(), o.pg_folder);
    return nullptr;
  }
  ProgramState& state = desk->state;
  InitProgramState(state, now, scratch + QStringLiteral("/work/"), QCoreApplication::applicationDirPath());
  ReadLoginSettings(desk->db, state);
  state.work_date = LastDayOfYear();
  state.current_user_name = QString::fromLatin1(kAdminName);
  state.current_user_type = 1;
  state.is_administrator = true;
  ApplyPermissions(state, QString(12, QLatin1Char('1')));
  std::printf("the same year on PostgreSQL %s (%s), socket folder %s%s\n\n", PQparameterStatus(desk->conn, "server_version"),
              qPrintable(DatabaseNameForFile(year.server, year.file_path)), qPrintable(o.pg_folder),
              year.loaded_now ? "" : ", from the cluster's cache");
  for (const QString& problem : YearProblems(desk->db)) Fail(QStringLiteral("the year on the server: %1").arg(problem));
  return desk;
}

}  // namespace

// The offscreen platform says on every window that it cannot pass size hints: not ours to show.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietMessages);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Options o;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--idle-child") && i + 1 < args.size()) return IdleChild(app, args[i + 1]);
    if (args[i] == QLatin1String("--quick")) o.quick = true;
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) o.runs = args[++i].toInt();
    else if (args[i] == QLatin1String("--cache") && i + 1 < args.size()) o.cache = args[++i];
    else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) o.only = args[++i];
    else if (args[i] == QLatin1String("--backend") && i + 1 < args.size() &&
             (args[i + 1] == QLatin1String("postgresql") || args[i + 1] == QLatin1String("sqlite"))) {
      o.backend = args[++i] == QLatin1String("postgresql") ? Backend::kPostgres : Backend::kSqlite;
    } else if (args[i] == QLatin1String("--pg-folder") && i + 1 < args.size()) {
      o.pg_folder = args[++i];
    } else {
      std::fprintf(stderr, "usage: bench_year [--quick] [--runs N] [--cache FOLDER] [--only WORD] "
                           "[--backend sqlite|postgresql] [--pg-folder FOLDER]\n");
      return 2;
    }
  }
  QApplication::setOrganizationName(QStringLiteral("CabDeskBench"));
  QApplication::setApplicationName(QStringLiteral("bench_year"));
  QApplication::setLayoutDirection(Qt::RightToLeft);
  if (o.cache.isEmpty()) o.cache = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-cache");
  if (o.pg_folder.isEmpty()) {
    // Under /tmp, where the cluster's unprivileged owner can reach it; one per build folder.
    o.pg_folder = QStringLiteral("/tmp/cabdesk_bench_pg_") +
                  QString::fromLatin1(QCryptographicHash::hash(QCoreApplication::applicationDirPath().toUtf8(),
                                                               QCryptographicHash::Md5)
                                          .toHex()
                                          .left(10));
  }
  auto runs = [&o](int full, int quick) { return o.runs > 0 ? o.runs : o.quick ? quick : full; };

  const YearSize size = o.quick ? QuickYear() : FullYear();
  std::printf("bench_year%s: %d customers, %d drivers, %d services, %d archived calls\n", o.quick ? " --quick" : "",
              size.customers, size.drivers, size.services, size.archived_calls);
  std::printf("machine: %ld processors, load average %s at the start; SQLite %s, Qt %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              qPrintable(LoadAverage()), sqlite3_libversion(), qVersion());
  QString error;
  bool made = false;
  double made_seconds = 0;
  const QString cached = CachedYearFile(o.cache, size, &error, &made, &made_seconds);
  if (cached.isEmpty()) {
    std::fprintf(stderr, "cannot make the year: %s\n", qPrintable(error));
    return 2;
  }
  std::printf("year file: %s (%.0f MB), %s\n", qPrintable(cached), double(QFileInfo(cached).size()) / 1048576.0,
              made ? qPrintable(QStringLiteral("made now in %1 s").arg(made_seconds, 0, 'f', 1)) : "from the cache");

  QTemporaryDir scratch_dir;
  const QString scratch = scratch_dir.path();
  const QString work = scratch + QStringLiteral("/work/") + QString::number(kYear) + QStringLiteral(".sqlite");
  QDir().mkpath(scratch + QStringLiteral("/work"));
  if (!QFile::copy(cached, work)) {
    std::fprintf(stderr, "cannot copy the year file to %s\n", qPrintable(work));
    return 2;
  }

  Database db(QStringLiteral("bench_year"));
  QString detail;
  if (db.Open(work, &detail) != OpenResult::kOk) {
    std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(work), qPrintable(detail));
    return 2;
  }
  OpenDatabaseTables(db);
  sqlite3* h = HandleOf(db.Connection());
  if (!h) return 2;
  for (const QString& problem : YearProblems(db)) Fail(QStringLiteral("the year: %1").arg(problem));

  ProgramState state;
  QuietPrompter prompter;
  WindowRegistry registry;
  const QDateTime now = QDateTime::currentDateTime();
  AppContext ctx{db, state, prompter, [&now] { return now; }, registry};
  InitProgramState(state, now, scratch + QStringLiteral("/work/"), QCoreApplication::applicationDirPath());
  ReadLoginSettings(db, state);
  state.work_date = LastDayOfYear();
  state.current_user_name = QString::fromLatin1(kAdminName);
  state.current_user_type = 1;
  state.is_administrator = true;
  ApplyPermissions(state, QString(12, QLatin1Char('1')));
  const QString work_date = state.work_date;

  // The same year on the server, loaded (once, then kept by the cluster) from the copy before any
  // check writes into it.
  std::unique_ptr<ServerDesk> server;
  if (o.backend == Backend::kPostgres) {
    server = OpenServerDesk(o, cached, db, now, scratch);
    if (!server) return 2;
  }
  std::printf("working date %s; statements on the C API are prepared ahead and stepped as far as the program "
              "stepped them\n\n",
              qPrintable(work_date));
  PrintHeader();

  // ---- calls and registers, on the file and (--backend postgresql) on the server ----
  const int call_runs = runs(300, 30);
  const std::vector<Caller> callers = Wanted(o, "calls") ? Callers(db, call_runs) : std::vector<Caller>{};
  const std::vector<QString> keys = Wanted(o, "registers") ? Keystrokes(db, o.quick) : std::vector<QString>{};
  Desk file{server ? " [SQLite]" : "", db, state, ctx, [h] { return std::unique_ptr<RawSide>(new SqliteRaw(h)); }};
  if (Wanted(o, "calls")) CallChecks(file, callers, call_runs);
  if (Wanted(o, "registers")) RegisterChecks(file, keys, size, runs(200, 20));
  if (server) {
    Desk desk{" [PostgreSQL]", server->db, server->state, server->ctx, [conn = server->conn] {
                return std::unique_ptr<RawSide>(new PgRaw(conn));
              }};
    if (Wanted(o, "calls")) CallChecks(desk, callers, call_runs);
    if (Wanted(o, "registers")) RegisterChecks(desk, keys, size, runs(200, 20));
    if (Wanted(o, "archive")) {
      ArchivePageChecks(file, runs(50, 5));
      ArchivePageChecks(desk, runs(50, 5));
    }
    const bool halt = server->started_cluster;
    server.reset();
    if (halt) HaltBenchCluster(PgClusterScript(), o.pg_folder);
  }

  // ---- accounts ----
  if (Wanted(o, "accounts")) {
    std::vector<QString> codes;
    for (int i = 0; i < size.drivers; ++i) codes.push_back(QString::number(101 + (i * 37) % size.drivers));
    const int n = runs(300, 30);
    Measure("UpdateDriverBalance", h, n, [&](int i) {
      const DriverBalance b = UpdateDriverBalance(db, codes[size_t(i) % codes.size()]);
      if (b.direction.isEmpty()) Fail(QStringLiteral("UpdateDriverBalance"));
    }, kInteractive);
    DriverAccountWindow account(ctx, AccountLinks{});
    account.show();
    QApplication::processEvents();
    // The grid, its totals and its columns sized (the window sizes them once the rows are read, a
    // queued call); not painted.
    Measure("a driver's account (window: grid, totals, columns)", h, n, [&](int i) {
      account.SetDriver(codes[size_t(i) % codes.size()], QStringLiteral("x"));
      account.ShowDriverAccount();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }, kInteractive);
    // The window's own fixed cost: the same steps for a code with no service (an empty grid).
    // Shown, not judged: its statement finds nothing at once, so there is no time to be within 2x of.
    Measure("a driver's account, no service (window's fixed cost)", h, n, [&](int) {
      account.SetDriver(QStringLiteral("0"), QStringLiteral("x"));
      account.ShowDriverAccount();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }, Target{}, true, [] { return std::string("(shown, not judged)"); });
  }

  // ---- reports and charts ----
  if (Wanted(o, "reports")) {
    const int n = runs(24, 4);
    Measure("agency report, a month (grid + totals)", h, n, [&](int i) {
      WorkReportRequest r;
      r.kind = WorkReportKind::kAgency;
      r.scope = AgencyScope::kAll;
      r.period = ReportPeriod::kMonth;
      r.month = 1 + i % 12;
      r.year = kYear;
      r.work_year = kYear;
      // The window's one statement, read whole; the totals are added from the rows it shows.
      const WorkReport report = ReadWorkReport(db, r, true);
      if (report.totals.count <= 0 || report.rows->Rows() <= 0) Fail(QStringLiteral("empty agency report"));
    }, Target{100, 2, "p95 < 100 ms, <= 2x raw"});
    Measure("yearly chart, money (12 months)", h, runs(12, 3), [&](int) {
      if (!GatherYearlyChart(db, kYear, true).HasData()) Fail(QStringLiteral("empty yearly chart"));
    }, Target{300, 2, "p95 < 300 ms, <= 2x raw"}, true);
    Measure("monthly chart, money (a month's days)", h, n, [&](int i) {
      if (!GatherMonthlyChart(db, kYear, 1 + i % 12, true).HasData()) Fail(QStringLiteral("empty monthly chart"));
    }, Target{150, 2, "p95 < 150 ms, <= 2x raw"});
  }

  if (Wanted(o, "tickets")) {
    const QString month = AwardMonthNames().at(8);
    qint64 tickets = 0;
    Measure("draw tickets for a month (BuildDrawTickets)", h, runs(3, 1), [&](int) {
      const BuildResult b = BuildDrawTickets(db, DrawKind::kCustomers, kYear, month);
      if (b.status != BuildStatus::kBuilt || b.tickets.count <= 0) Fail(QStringLiteral("no draw tickets"));
      tickets = b.tickets.count;
    }, Target{3000, 2, "p95 < 3 s, <= 2x raw"}, true,
    [&] { return QStringLiteral("(%1 tickets)").arg(tickets).toStdString(); });
    ClearDrawTickets(db);
  }

  if (Wanted(o, "pdf")) {
    const QString pdf = scratch + QStringLiteral("/customers.pdf");
    long rows = 0;
    int pages = 0;
    Measure("customer list to PDF, 10,000 rows", h, runs(3, 1), [&](int) {
      const ReportJob job = CustomerListReport();
      QueryRows source(db, QStringLiteral("Select * From Customer where R<=10000 ORDER BY R"));
      const RenderResult r = WriteReportPdf(job.layout, job.assignments, source, pdf);
      if (!r.ok || r.rows <= 0) Fail(QStringLiteral("PDF: %1").arg(r.error));
      rows = r.rows;
      pages = r.pages;
    }, Target{5000, 0, "< 5 s"}, true, [&] {
      return QStringLiteral("(%1 rows, %2 pages; raw: the statement only)").arg(rows).arg(pages).toStdString();
    });
  }

  // ---- call archive ----
  if (Wanted(o, "archive")) {
    const long rss_before = MemoryKb(), peak_before = MemoryKb("VmHWM:");
    Measure("call archive: window opened, first rows painted", h, runs(20, 4), [&](int) {
      CallArchiveWindow archive(ctx, {});
      archive.show();
      QApplication::processEvents();
      QTableView* grid = archive.findChild<QTableView*>(QStringLiteral("DBGrid1"));
      if (!grid || grid->model()->rowCount() == 0) Fail(QStringLiteral("the archive shows no call"));
      // Judged by the archive's own target only: opening a window is mostly making it, which no
      // statement does (its ratio is printed, as start-up's time is, not judged).
    }, Target{50, 0, "p95 < 50 ms"}, true, [&] {
      return QStringLiteral("(resident memory %1 MB before, %2 MB after; peak %3 MB before, %4 MB after)")
          .arg(double(rss_before) / 1024, 0, 'f', 0)
          .arg(double(MemoryKb()) / 1024, 0, 'f', 0)
          .arg(double(peak_before) / 1024, 0, 'f', 0)
          .arg(double(MemoryKb("VmHWM:")) / 1024, 0, 'f', 0)
          .toStdString();
    });
    CallArchiveWindow archive(ctx, {});
    archive.show();
    QApplication::processEvents();
    // Painting alone: the rows in view of the first page painted again, no statement run. Every
    // keystroke pays it once its rows are read.
    if (auto* grid = archive.findChild<QTableView*>(QStringLiteral("DBGrid1"))) {
      auto* cells = dynamic_cast<TextCellDelegate*>(grid->itemDelegate());
      const int kept_before = cells ? cells->KeptPaints() : 0, standard_before = cells ? cells->StandardPaints() : 0;
      std::vector<double> paints;
      for (int i = 0; i <= runs(50, 10); ++i) {
        QElapsedTimer t;
        t.start();
        grid->viewport()->repaint();
        if (i > 0) paints.push_back(MsSince(t));
      }
      Row row;
      row.what = "call archive: rows in view painted (alone)";
      row.ours = Summarize(paints);
      row.note = QStringLiteral("(no statement: %1 rows in view)")
                     .arg(grid->rowAt(grid->viewport()->height() - 1) < 0 ? grid->model()->rowCount()
                                                                            : grid->rowAt(grid->viewport()->height() - 1) + 1)
                     .toStdString() +
                 " " + CellsPainted(cells, kept_before, standard_before);
      Add(row);
    }
    auto* tel = archive.findChild<QLineEdit*>(QStringLiteral("MaskEdit2"));
    auto* name = archive.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    std::vector<std::pair<QLineEdit*, QString>> typed;
    for (const auto& [in_tel, text] : ArchiveKeys()) typed.push_back({in_tel ? tel : name, text});
    if (!tel || !name) {
      Fail(QStringLiteral("the archive's search boxes are missing"));
    } else {
      Measure("call archive: each keystroke of a search", h, int(typed.size()), [&](int i) {
        QLineEdit* box = typed[size_t(i)].first;
        box->setText(typed[size_t(i)].second);
        Q_EMIT box->textEdited(typed[size_t(i)].second);
        QApplication::processEvents();
      }, kInteractive);
      // The same keys without the window: each search's first page read into the grid's model,
      // as the customer search is measured (painting the grid has no statement to compare with).
      ArchivePages pages;
      Measure("call archive: each keystroke, its page into the model", h, int(typed.size()), [&](int i) {
        const QString& text = typed[size_t(i)].second;
        pages.Show(db, typed[size_t(i)].first == tel ? ArchiveByTel(text) : ArchiveByName(text));
      }, kInteractive);
      // The family box after a first name (Enter in the name box), one key at a time.
      auto* family = archive.findChild<QLineEdit*>(QStringLiteral("Edit2"));
      std::vector<std::pair<QString, QString>> names;
      for (const auto& [first, last] : {std::pair<const char*, const char*>{"علي", "كريمي"}, {"محمد", "رستمي"},
                                        {"زهرا", "احمدي"}, {"حسن", "كاظمي"}}) {
        const QString f = QString::fromUtf8(last);
        for (int k = 1; k <= f.size(); ++k) names.push_back({QString::fromUtf8(first), f.left(k)});
      }
      if (!family) {
        Fail(QStringLiteral("the archive's family box is missing"));
      } else {
        Measure("call archive: each key of a family after a name", h, int(names.size()), [&](int i) {
          name->setText(names[size_t(i)].first);
          family->setText(names[size_t(i)].second);
          Q_EMIT family->textEdited(names[size_t(i)].second);
          QApplication::processEvents();
        }, Target{50, 2, "p95 < 50 ms, <= 2x raw"});
      }
    }
  }

  db.Close();  // the children and the backup need the file to themselves

  if (Wanted(o, "backup")) MeasureBackup(work, scratch, runs(3, 1));
  if (Wanted(o, "startup")) {
    // The part of start-up spent opening and checking the year file, in this process.
    std::vector<double> opens;
    for (int i = 0; i <= runs(5, 2); ++i) {
      Database again(QStringLiteral("bench_year_open"));
      QElapsedTimer t;
      t.start();
      const OpenResult opened = again.Open(work);
      if (i > 0) opens.push_back(MsSince(t));
      if (opened != OpenResult::kOk) Fail(QStringLiteral("the year file does not open again"));
      again.Close();
    }
    Row row;
    row.what = "start-up's opening of the file (Database::Open)";
    row.ours = Summarize(opens);
    row.note = "(part of start-up, in this process)";
    Add(row);
    MeasureStartup(QCoreApplication::applicationDirPath() + QStringLiteral("/cabdesk"), work, scratch, runs(5, 2),
                   o.quick ? 20000 : 60000);
  }
  if (Wanted(o, "idle")) MeasureIdle(QCoreApplication::applicationFilePath(), work, scratch, o.quick ? 3 : 10);

  std::printf("\nload average at the end: %s\n", qPrintable(LoadAverage()));
  std::printf("rerun: cmake -S . -B build -G Ninja -DCABDESK_BENCH=ON && cmake --build build --target bench_year cabdesk "
              "&& scripts/bench%s\n",
              o.quick ? " --quick" : "");
  if (g_failures > 0) std::fprintf(stderr, "%d wrong results\n", g_failures);
  return g_failures > 0 ? 1 : 0;
}
