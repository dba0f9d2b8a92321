// Small helpers shared by the speed checks: percentiles, the machine's load, the SQLite handle
// under the program's connection, and the capture of the statements a program operation runs
// (with their values inlined and the rows it stepped) so that exactly the same work can be run
// again directly on the SQLite C API for the ratio.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cabdesk::bench {

struct Stats {
  double p50 = 0, p95 = 0;
  size_t n = 0;
};

inline Stats Summarize(std::vector<double> v) {
  Stats s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
  s.p50 = at(0.5);
  s.p95 = at(0.95);
  return s;
}

inline double MsSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The first three fields of /proc/loadavg.
inline QString LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromUtf8(f.readAll().split(' ').mid(0, 3).join(' '));
}

inline sqlite3* HandleOf(const QSqlDatabase& connection) {
  const QVariant v = connection.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// One statement an operation ran: its text with the bound values inlined, and how many rows the
// operation stepped (a grid's model reads only its first rows; a loop reads them all).
struct RanStatement {
  std::string sql;
  long rows = 0;
};

// Records, while a Capture is alive, every statement started on the connection.
class Capture {
 public:
  explicit Capture(sqlite3* h) : h_(h) {
    sqlite3_trace_v2(h_, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &Capture::Trace, this);
  }
  ~Capture() { sqlite3_trace_v2(h_, 0, nullptr, nullptr); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<RanStatement> Take() {
    open_.clear();
    return std::move(ran_);
  }

 private:
  static int Trace(unsigned what, void* self_ptr, void* p, void* x) {
    auto* self = static_cast<Capture*>(self_ptr);
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    if (what == SQLITE_TRACE_STMT) {
      const char* text = static_cast<const char*>(x);
      if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's sub-program
      char* sql = sqlite3_expanded_sql(stmt);
      if (!sql) return 0;
      self->ran_.push_back({sql, 0});
      self->open_[stmt] = self->ran_.size() - 1;
      sqlite3_free(sql);
    } else if (what == SQLITE_TRACE_ROW) {
      const auto it = self->open_.find(stmt);
      if (it != self->open_.end()) ++self->ran_[it->second].rows;
    }
    return 0;
  }
  sqlite3* h_;
  std::vector<RanStatement> ran_;
  std::unordered_map<sqlite3_stmt*, size_t> open_;
};

// Statements prepared ahead on the C API; Run() steps each as far as the program stepped it
// (a statement that returned no row, or a write, to its end) and reads every column of each row.
class RawReplay {
 public:
  RawReplay() = default;
  RawReplay(sqlite3* h, const std::vector<RanStatement>& ran) {
    for (const RanStatement& r : ran) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(h, r.sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n  %s\n", sqlite3_errmsg(h), r.sql.substr(0, 300).c_str());
        std::exit(2);
      }
      if (s) steps_.push_back({s, r.rows});
      if (s) texts_.push_back(r.sql);
    }
    h_ = h;
  }
  RawReplay(RawReplay&& o) noexcept : h_(o.h_), steps_(std::move(o.steps_)), texts_(std::move(o.texts_)) {
    o.steps_.clear();
  }
  RawReplay& operator=(RawReplay&& o) noexcept {
    Finalize();
    h_ = o.h_;
    steps_ = std::move(o.steps_);
    texts_ = std::move(o.texts_);
    o.steps_.clear();
    return *this;
  }
  ~RawReplay() { Finalize(); }
  size_t Statements() const { return steps_.size(); }
  void Run() const {
    for (const Step& step : steps_) {
      StepAsFar(step.stmt, step.rows);
      sqlite3_reset(step.stmt);
    }
  }
  // The same work with every statement prepared from its text again, as a program without a
  // statement cache does.
  void RunPreparing() const {
    for (size_t i = 0; i < steps_.size(); ++i) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(h_, texts_[i].c_str(), -1, &s, nullptr) != SQLITE_OK || !s) continue;
      StepAsFar(s, steps_[i].rows);
      sqlite3_finalize(s);
    }
  }
  void Finalize() {
    for (const Step& s : steps_) sqlite3_finalize(s.stmt);
    steps_.clear();
  }

 private:
  struct Step {
    sqlite3_stmt* stmt;
    long rows;
  };
  void StepAsFar(sqlite3_stmt* stmt, long most_rows) const {
    const int columns = sqlite3_column_count(stmt);
    long rows = 0;
    long long sink = 0;
    while ((most_rows == 0 || rows < most_rows) && sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        const unsigned char* t = sqlite3_column_text(stmt, c);
        sink += t ? t[0] : 0;
      }
    }
    sink_ += sink;
  }
  sqlite3* h_ = nullptr;
  std::vector<Step> steps_;
  std::vector<std::string> texts_;
  mutable long long sink_ = 0;
};

}  // namespace cabdesk::bench
