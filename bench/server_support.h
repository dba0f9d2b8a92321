// The PostgreSQL side of the speed checks: the statements a program operation sends to the server,
// recorded from libpq's trace of the connection under the program's QtSql connection, and the same
// work run again directly through libpq for the ratio.
//
// Qt's QPSQL driver sends every statement as a simple query: a bound statement is "PREPARE name AS
// text", then "EXECUTE name (values)" per run, and "DEALLOCATE name" when its query object goes.
// The program's list reader prepares in the protocol (Parse) and runs with Bind/Execute.
// The raw run prepares each executed statement once, ahead, with libpq (PQprepare) and runs it
// with its values as parameters (PQexecPrepared): one round trip a statement. Statements sent
// without values are prepared ahead too where the server takes that, else sent as they stand.
// The PREPARE and DEALLOCATE the driver sent are not part of the raw run: they are the cost that
// keeping statements prepared takes away.
#pragma once

#include <libpq-fe.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cabdesk::bench {

inline PGconn* PgHandleOf(const QSqlDatabase& connection) {
  const QVariant v = connection.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "pg_conn*") != 0) return nullptr;
  return *static_cast<PGconn* const*>(v.constData());
}

// Records, while a PgCapture is alive, the text of every simple query the connection sends, and
// the statements sent in the extended protocol (the program's list reader, data/row_table_pg.cpp)
// written as the driver's would be: a Parse as "PREPARE name AS text", a Bind as
// "EXECUTE name ('value', NULL, ...)".
class PgCapture {
 public:
  explicit PgCapture(PGconn* conn) : conn_(conn) {
    file_ = open_memstream(&buffer_, &size_);
    PQtrace(conn_, file_);
    PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
  }
  ~PgCapture() {
    Stop();
    std::free(buffer_);
  }
  PgCapture(const PgCapture&) = delete;
  PgCapture& operator=(const PgCapture&) = delete;

  // The queries sent, in order. The trace prints each front-end message as
  // "F <length> Query "<text>"", the text raw; the length (4 + bytes + 1) delimits it.
  std::vector<std::string> Take() {
    Stop();
    std::vector<std::string> queries;
    const std::string trace(buffer_ ? buffer_ : "", size_);
    static const std::string kMarks[] = {"\tQuery\t \"", "\tParse\t \"", "\tBind\t \""};
    size_t at = 0;
    for (;;) {
      size_t found = std::string::npos;
      int kind = 0;
      for (int k = 0; k < 3; ++k) {
        const size_t p = trace.find(kMarks[k], at);
        if (p < found) {
          found = p;
          kind = k;
        }
      }
      if (found == std::string::npos) break;
      at = found;
      const std::string& mark = kMarks[kind];
      const size_t line = trace.rfind('\n', at) == std::string::npos ? 0 : trace.rfind('\n', at) + 1;
      if (trace.compare(line, 2, "F\t") != 0) {
        at += mark.size();
        continue;
      }
      const long length = std::strtol(trace.c_str() + line + 2, nullptr, 10);
      const size_t start = at + mark.size();
      if (kind == 0) {
        const size_t bytes = length > 5 ? size_t(length - 5) : 0;
        queries.push_back(trace.substr(start, bytes));
        at = start + bytes;
      } else if (kind == 1) {
        at = TakeParse(trace, start, length, &queries);
      } else {
        at = TakeBind(trace, start, &queries);
      }
    }
    return queries;
  }

  // Parse: "name" "text" n, then n type numbers; the message's length (4, the name and the text
  // each with its end, 2, 4 a type) delimits the text, which the trace prints raw.
  static size_t TakeParse(const std::string& trace, size_t start, long length, std::vector<std::string>* out) {
    const size_t name_end = trace.find('"', start);
    if (name_end == std::string::npos) return start;
    const std::string name = trace.substr(start, name_end - start);
    const size_t text_start = name_end + 3;  // past `" "`
    for (long n = 0; n < 1000; ++n) {
      const long text_bytes = length - 4 - long(name.size()) - 1 - 1 - 2 - 4 * n;
      if (text_bytes < 0) break;
      const size_t end = text_start + size_t(text_bytes);
      const std::string tail = "\" " + std::to_string(n);
      if (trace.compare(end, tail.size(), tail) == 0) {
        out->push_back("PREPARE " + name + " AS " + trace.substr(text_start, size_t(text_bytes)));
        return end + tail.size();
      }
    }
    return text_start;
  }
  // Bind: "portal" "statement" formats... n, then each value as its length and 'bytes' (bytes
  // that do not print written \xNN), -1 for NULL.
  static size_t TakeBind(const std::string& trace, size_t start, std::vector<std::string>* out) {
    size_t i = trace.find('"', start);  // the portal's name ends
    if (i == std::string::npos) return start;
    i = trace.find('"', i + 1);
    const size_t name_end = i == std::string::npos ? i : trace.find('"', i + 1);
    if (name_end == std::string::npos) return start;
    const std::string name = trace.substr(i + 1, name_end - i - 1);
    i = name_end + 1;
    auto number = [&trace, &i]() {
      char* end = nullptr;
      const long v = std::strtol(trace.c_str() + i, &end, 10);
      i = size_t(end - trace.c_str());
      return v;
    };
    const long formats = number();
    for (long f = 0; f < formats; ++f) number();
    const long params = number();
    std::string execute = "EXECUTE " + name;
    for (long p = 0; p < params; ++p) {
      execute += p == 0 ? " (" : ", ";
      const long bytes = number();
      if (bytes < 0) {
        execute += "NULL";
        continue;
      }
      i += 2;  // ` '`
      std::string value;
      while (long(value.size()) < bytes && i < trace.size()) {
        if (trace[i] == '\\' && trace[i + 1] == 'x' && i + 3 < trace.size()) {
          value += char(std::strtol(trace.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 4;
        } else {
          value += trace[i++];
        }
      }
      ++i;  // the closing quote
      std::string quoted = "'";
      for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      execute += quoted + "'";
    }
    if (params > 0) execute += ")";
    out->push_back(execute);
    return i;
  }

 private:
  void Stop() {
    if (!file_) return;
    PQuntrace(conn_);
    std::fclose(file_);
    file_ = nullptr;
  }
  PGconn* conn_;
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// The values of "EXECUTE name (v1, v2, ...)" as QPSQL writes them: 'text' with '' for a quote
// (the server's standard_conforming_strings), NULL, numbers and words as they stand, a typed
// literal (TIMESTAMP '...') by its quoted part. Empty optional: NULL.
inline std::vector<std::optional<std::string>> ExecuteValues(const std::string& list) {
  std::vector<std::optional<std::string>> values;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    std::string token, quoted;
    bool was_quoted = false;
    while (i < list.size() && list[i] != ',') {
      if (list[i] == '\'') {
        was_quoted = true;
        ++i;
        while (i < list.size()) {
          if (list[i] == '\'' && i + 1 < list.size() && list[i + 1] == '\'') {
            quoted += '\'';
            i += 2;
          } else if (list[i] == '\'') {
            ++i;
            break;
          } else {
            quoted += list[i++];
          }
        }
      } else {
        token += list[i++];
      }
    }
    ++i;  // the comma
    while (!token.empty() && token.back() == ' ') token.pop_back();
    if (was_quoted) values.emplace_back(quoted);
    else if (token == "NULL") values.emplace_back(std::nullopt);
    else values.emplace_back(token);
  }
  return values;
}

// The statements the raw runs keep prepared on the connection, one per text (as a program that
// keeps its statements prepared would), deallocated when it goes.
class PgStatements {
 public:
  explicit PgStatements(PGconn* conn) : conn_(conn) {}
  ~PgStatements() {
    for (const auto& [text, name] : names_) {
      if (!name.empty()) PQclear(PQexec(conn_, ("DEALLOCATE " + name).c_str()));
    }
  }
  PgStatements(const PgStatements&) = delete;
  PgStatements& operator=(const PgStatements&) = delete;
  // The name `text` is prepared under; empty when the server does not take it prepared.
  const std::string& Prepared(const std::string& text) {
    auto it = names_.find(text);
    if (it != names_.end()) return it->second;
    std::string name = "raw_" + std::to_string(names_.size() + 1);
    PGresult* r = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) name.clear();
    PQclear(r);
    return names_.emplace(text, name).first->second;
  }
  // The text of a statement the driver prepared (PREPARE ... AS text), recorded or, for one kept
  // prepared from before the recording, asked of the server.
  std::string DriverText(const std::string& name) {
    auto text = driver_texts_.find(name);
    if (text == driver_texts_.end()) {
      const char* param[] = {name.c_str()};
      PGresult* r = PQexecParams(conn_, "SELECT statement FROM pg_prepared_statements WHERE name=$1", 1, nullptr, param,
                                 nullptr, nullptr, 0);
      if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        const std::string statement = PQgetvalue(r, 0, 0);
        // The driver's SQL PREPARE is kept as written; a statement prepared in the protocol (the
        // list reader's) as its text alone.
        const size_t as = statement.find(" AS ");
        if (statement.rfind("PREPARE ", 0) != 0) {
          text = driver_texts_.emplace(name, statement).first;
        } else if (as != std::string::npos) {
          text = driver_texts_.emplace(name, statement.substr(as + 4)).first;
        }
      }
      PQclear(r);
    }
    if (text == driver_texts_.end()) {
      std::fprintf(stderr, "raw: the text of the prepared statement %s is unknown\n", name.c_str());
      std::exit(2);
    }
    return text->second;
  }
  void DriverPrepared(const std::string& name, const std::string& text) { driver_texts_[name] = text; }
  PGconn* Conn() const { return conn_; }

 private:
  PGconn* conn_;
  std::map<std::string, std::string> names_;         // text -> raw statement name
  std::map<std::string, std::string> driver_texts_;  // the driver's statement name -> text
};

// The recorded queries of one run, each statement prepared ahead on the same connection. Run()
// sends each once and reads every column of every row.
class PgReplay {
 public:
  PgReplay(PgStatements& statements, const std::vector<std::string>& queries) : conn_(statements.Conn()) {
    for (const std::string& q : queries) {
      if (q.rfind("PREPARE ", 0) == 0) {
        const size_t as = q.find(" AS ");
        if (as != std::string::npos) statements.DriverPrepared(q.substr(8, as - 8), q.substr(as + 4));
        continue;
      }
      if (q.rfind("DEALLOCATE ", 0) == 0) continue;
      Step step;
      if (q.rfind("EXECUTE ", 0) == 0) {
        const size_t open = q.find(" (");
        step.text = statements.DriverText(q.substr(8, open == std::string::npos ? std::string::npos : open - 8));
        if (open != std::string::npos) step.values = ExecuteValues(q.substr(open + 2, q.size() - open - 3));
      } else {
        step.text = q;
      }
      step.name = statements.Prepared(step.text);
      steps_.push_back(std::move(step));
    }
  }
  PgReplay(PgReplay&& o) noexcept = default;
  PgReplay(const PgReplay&) = delete;
  PgReplay& operator=(const PgReplay&) = delete;

  size_t Statements() const { return steps_.size(); }
  long Errors() const { return errors_; }
  std::string FirstError() const { return first_error_; }

  void Run() const {
    for (const Step& s : steps_) {
      std::vector<const char*> values = s.Values();
      Read(!s.name.empty() ? PQexecPrepared(conn_, s.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0)
                           : PQexec(conn_, s.text.c_str()));
    }
  }
  // The same with every statement parsed and planned again (one round trip each, as a program
  // that keeps no statement prepared at best).
  void RunPreparing() const {
    for (const Step& s : steps_) {
      std::vector<const char*> values = s.Values();
      Read(values.empty() ? PQexec(conn_, s.text.c_str())
                          : PQexecParams(conn_, s.text.c_str(), int(values.size()), nullptr, values.data(), nullptr,
                                         nullptr, 0));
    }
  }

 private:
  struct Step {
    std::string name, text;
    std::vector<std::optional<std::string>> values;
    std::vector<const char*> Values() const {
      std::vector<const char*> v;
      for (const auto& x : values) v.push_back(x ? x->c_str() : nullptr);
      return v;
    }
  };
  void Read(PGresult* r) const {
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      if (errors_++ == 0) first_error_ = PQresultErrorMessage(r);
    }
    long long sink = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i) {
      for (int c = 0; c < columns; ++c) sink += PQgetvalue(r, i, c)[0];
    }
    sink_ += sink;
    PQclear(r);
  }
  PGconn* conn_;
  std::vector<Step> steps_;
  mutable long errors_ = 0;
  mutable std::string first_error_;
  mutable long long sink_ = 0;
};

}  // namespace cabdesk::bench
