/*
 * Puts the large year on a PostgreSQL cluster that a shell script starts and stops. The program's
 * own first start makes an empty database under a part_ name, and Fill truncates it and streams
 * every table of the opened SQLite year into it with COPY, keeping row ids. It is then renamed to
 * a year_ name keyed by the year file and the schema version. Each run gets a fresh run_ database
 * cloned from that one as a template. All SQL goes through Connection, one libpq connection per
 * database, with errors returned as text.
 */
#include "bench/year_server.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include "bench/bench_support.h"
#include "bench/year_generator.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/yearly_files.h"
#include "shell/session.h"

namespace cabdesk::bench {
namespace {

// The role used for every loader connection and as the user of each DatabaseServer made here.
const QString kRole = QStringLiteral("cabdesk");

// Waits at most 180000 ms (three minutes). Output channels are merged, so `error` carries both
// stdout and stderr of a failed script. PG_CLUSTER_OPTIONS is set only when `options` is
// non-empty, so a halt runs with the inherited environment.
bool RunScript(const QString& script, const QStringList& args, const QString& options, QString* error) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!options.isEmpty()) env.insert(QStringLiteral("PG_CLUSTER_OPTIONS"), options);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(script, args);
  if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = QStringLiteral("%1 %2: %3").arg(script, args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll()));
    return false;
  }
  return true;
}

// The host is the cluster folder, which libpq takes as the directory of a Unix socket, so no TCP
// port is involved.
DatabaseServer ClusterServer(const QString& folder, const QString& prefix) {
  DatabaseServer s;
  s.backend = Backend::kPostgres;
  s.host = folder;
  s.user = kRole;
  s.name_prefix = prefix;
  return s;
}

// A libpq connection of the loader's own; closed when it goes.
class Connection {
 public:
  Connection(const QString& folder, const QString& database) {
    // The folder is single-quoted so a path with spaces stays one value; the role and database
    // names are passed unquoted.
    const QByteArray info = QStringLiteral("host='%1' user=%2 dbname=%3").arg(folder, kRole, database).toUtf8();
    conn_ = PQconnectdb(info.constData());
  }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
  QString Error() const { return QString::fromUtf8(PQerrorMessage(conn_)).trimmed(); }
  PGconn* Get() const { return conn_; }
  // Runs `sql`; its rows as text, or nothing with `error` set.
  bool Exec(const QString& sql, QString* error, std::vector<QStringList>* rows = nullptr) const {
    // Each call is one statement on its own, in autocommit unless an earlier Exec sent BEGIN on
    // this connection.
    PGresult* r = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok && error) *error = QStringLiteral("%1 [%2]").arg(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(), sql);
    if (ok && rows) {
      for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int c = 0; c < PQnfields(r); ++c) row << QString::fromUtf8(PQgetvalue(r, i, c));
        rows->push_back(row);
      }
    }
    PQclear(r);
    return ok;
  }

 private:
  PGconn* conn_;
};

// A value in COPY's text format.
void AppendCopyValue(std::string& out, sqlite3_stmt* s, int column) {
  // NULL becomes \N, the text-format null marker. Backslash is doubled, so a stored "\N" or "\t"
  // cannot be read back as a marker or an escape. sqlite3_column_bytes is read after
  // sqlite3_column_text, so it counts the UTF-8 text's bytes. Numbers arrive as their decimal
  // text.
  if (sqlite3_column_type(s, column) == SQLITE_NULL) {
    out += "\\N";
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  const int n = sqlite3_column_bytes(s, column);
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Every row of `table` in the SQLite year, row ids included, into the same table on the server.
bool CopyTable(sqlite3* h, const Connection& to, const QString& table, long* copied, QString* error) {
  // Server column names come back lower case, because PostgreSQL folds unquoted identifiers; the
  // SQLite names are matched against them with toLower.
  QSet<QString> server_columns;
  std::vector<QStringList> rows;
  if (!to.Exec(QStringLiteral("SELECT column_name::text FROM information_schema.columns WHERE table_schema=current_schema() "
                              "AND table_name='%1'")
                   .arg(table.toLower()),
               error, &rows)) {
    return false;
  }
  for (const QStringList& r : rows) server_columns.insert(r.at(0));
  QStringList columns;
  {
    sqlite3_stmt* info = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &info, nullptr);
    while (info && sqlite3_step(info) == SQLITE_ROW) {
      const QString c = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
      if (server_columns.contains(c.toLower())) columns << c;
    }
    sqlite3_finalize(info);
  }
  if (columns.size() + 1 != server_columns.size()) {
    *error = QStringLiteral("%1: the server's table has other columns than the file's").arg(table);
    return false;
  }
  QStringList quoted, server_quoted;
  for (const QString& c : columns) {
    quoted << QLatin1Char('"') + c + QLatin1Char('"');
    server_quoted << QLatin1Char('"') + c.toLower() + QLatin1Char('"');
  }
  // rowid first, then the shared columns in SQLite's order, matching the column list of the COPY
  // below, so field n of each line lands in column n.
  const QByteArray select = QStringLiteral("SELECT rowid, %1 FROM \"%2\" ORDER BY rowid").arg(quoted.join(','), table).toUtf8();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, select.constData(), -1, &s, nullptr) != SQLITE_OK) {
    *error = QString::fromUtf8(sqlite3_errmsg(h));
    return false;
  }
  PGresult* r = PQexec(to.Get(), QStringLiteral("COPY %1 (rowid, %2) FROM STDIN").arg(table.toLower(), server_quoted.join(','))
                                         .toUtf8()
                                         .constData());
  const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
  if (!copying) *error = QString::fromUtf8(PQresultErrorMessage(r));
  PQclear(r);
  if (!copying) {
    sqlite3_finalize(s);
    return false;
  }
  std::string chunk;
  // Fields per line: the shared columns plus rowid, for example 6 for a table with 5 shared
  // columns.
  const int n = int(columns.size()) + 1;
  long count = 0;
  bool sent = true;
  while (sent && sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) {
      if (c > 0) chunk += '\t';
      AppendCopyValue(chunk, s, c);
    }
    chunk += '\n';
    ++count;
    // Rows are buffered and sent in pieces of just over 1 MiB (1 << 20 bytes) rather than one call
    // per row.
    if (chunk.size() > (1 << 20)) {
      sent = PQputCopyData(to.Get(), chunk.data(), int(chunk.size())) == 1;
      chunk.clear();
    }
  }
  sqlite3_finalize(s);
  if (sent && !chunk.empty()) sent = PQputCopyData(to.Get(), chunk.data(), int(chunk.size())) == 1;
  // A non-null message makes the server abort the COPY, so a failed send leaves none of the
  // table's rows.
  PQputCopyEnd(to.Get(), sent ? nullptr : "the loader stopped");
  bool ok = sent;
  // Every result is drained until null; the connection takes no new command before that.
  while ((r = PQgetResult(to.Get())) != nullptr) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      ok = false;
      *error = QStringLiteral("%1: %2").arg(table, QString::fromUtf8(PQresultErrorMessage(r)));
    }
    PQclear(r);
  }
  // Only a COPY the server accepted counts toward `copied`. GREATEST(1, …) below covers an empty
  // table, whose max(rowid) is NULL, which GREATEST skips.
  if (!ok) return false;
  *copied += count;
  // New rows the program adds take row ids after the copied ones.
  return to.Exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1','rowid'), GREATEST(1, (SELECT max(rowid) FROM %1)))")
                     .arg(table.toLower()),
                 error);
}

// Fills the database made by the program's first start with the year's rows: its own first rows
// go, the indexes the program made are dropped and made again after the rows are in (the same
// definitions, read from the server), and the statistics are gathered.
bool Fill(sqlite3* h, const Connection& to, long* copied, QString* error) {
  // Only indexes that back no constraint are listed, so primary keys and unique constraints stay
  // in place while the rows go in.
  std::vector<QStringList> indexes;
  if (!to.Exec(QStringLiteral("SELECT indexname::text, indexdef FROM pg_indexes i WHERE schemaname=current_schema() AND NOT EXISTS "
                              "(SELECT 1 FROM pg_constraint c WHERE c.conindid=(quote_ident(i.indexname))::regclass)"),
               error, &indexes)) {
    return false;
  }
  // The drops, truncates, copies and rebuilds share one transaction. An early return skips COMMIT,
  // and the server rolls the work back when the loader's connection closes.
  if (!to.Exec(QStringLiteral("BEGIN"), error)) return false;
  for (const QStringList& ix : indexes) {
    if (!to.Exec(QStringLiteral("DROP INDEX \"%1\"").arg(ix.at(0)), error)) return false;
  }
  // TRUNCATE clears the rows the first start wrote, such as its administrator, before the year
  // file's own rows arrive.
  for (const QString& table : schema::TableNames()) {
    if (!to.Exec(QStringLiteral("TRUNCATE %1").arg(table.toLower()), error)) return false;
    if (!CopyTable(h, to, table, copied, error)) return false;
  }
  for (const QStringList& ix : indexes) {
    if (!to.Exec(ix.at(1), error)) return false;
  }
  if (!to.Exec(QStringLiteral("COMMIT"), error)) return false;
  // Runs after COMMIT because VACUUM cannot run inside a transaction block.
  return to.Exec(QStringLiteral("VACUUM ANALYZE"), error);
}

}  // namespace

// The year is timed with the durability settings an agency's server keeps: fsync, synchronous
// commit and full page writes.
bool ResumeBenchCluster(const QString& script, const QString& folder, QString* error) {
  return RunScript(script, {QStringLiteral("resume"), folder},
                   QStringLiteral("-c fsync=on -c synchronous_commit=on -c full_page_writes=on"), error);
}

// Output and failure are not reported.
void HaltBenchCluster(const QString& script, const QString& folder) {
  RunScript(script, {QStringLiteral("halt"), folder}, {}, nullptr);
}

ServerYear PrepareServerYear(const Database& source, const QString& year_file, const QString& folder) {
  ServerYear out;
  // The year's database is named after the year file (its name and size) and the schema version.
  const QFileInfo info(year_file);
  // A SHA-1 of "name size schema-version", cut to its first 10 hex characters. A year file of
  // another size or a new schema version yields a new name, so an older loaded database is not
  // reused.
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(QStringLiteral("%1 %2 %3").arg(info.fileName()).arg(info.size()).arg(schema::kSchemaVersion).toUtf8(),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(10));
  // This path only names the databases through DatabaseNameForFile under three prefixes: part_
  // while loading, year_ once complete and run_ for this run's copy.
  const QString year_path = YearFilePath(folder + QLatin1Char('/'), kYear);
  const DatabaseServer year_server = ClusterServer(folder, QStringLiteral("year_%1_").arg(key));
  const DatabaseServer part_server = ClusterServer(folder, QStringLiteral("part_%1_").arg(key));
  out.server = ClusterServer(folder, QStringLiteral("run_"));
  out.file_path = year_path;
  const QString year_name = DatabaseNameForFile(year_server, year_path);
  const QString run_name = DatabaseNameForFile(out.server, year_path);

  Connection admin(folder, QStringLiteral("postgres"));
  if (!admin.Ok()) {
    out.error = admin.Error();
    return out;
  }
  std::vector<QStringList> found;
  // A year_ database exists only after a load finished, since the load is built under the part_
  // name and renamed last.
  if (!admin.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname='%1'").arg(year_name), &out.error, &found)) return out;
  if (found.empty()) {
    QElapsedTimer t;
    t.start();
    Database made(QStringLiteral("bench_year_server"));
    made.UseServer(part_server);
    // Drops a part_ database left over from an interrupted load before the first start makes it
    // again.
    made.Remove(year_path);  // left by an interrupted load
    QString detail;
    if (!CreateFirstDatabase(made, year_path, QString::fromLatin1(kAdminName), QString::fromLatin1(kAdminPassword), &detail)) {
      out.error = QStringLiteral("the program's first start on the server: %1").arg(detail);
      return out;
    }
    // The program opens its tables once, then closes its own connection before the loader's
    // connection fills the database.
    OpenDatabaseTables(made);
    made.Close();
    long copied = 0;
    {
      // This connection lives only in the surrounding block, so it is closed before the rename,
      // which the server refuses while a session uses the database.
      Connection part(folder, DatabaseNameForFile(part_server, year_path));
      if (!part.Ok()) {
        out.error = part.Error();
        return out;
      }
      sqlite3* h = HandleOf(source.Connection());
      if (!h || !Fill(h, part, &copied, &out.error)) return out;
    }
    if (!admin.Exec(QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(DatabaseNameForFile(part_server, year_path), year_name),
                    &out.error)) {
      return out;
    }
    out.loaded_now = true;
    // Milliseconds to seconds; for example, 95000 ms becomes 95.0.
    out.load_seconds = double(t.elapsed()) / 1000.0;
    std::printf("the year on the server: %ld rows copied into %s in %.0f s\n", copied, qPrintable(year_name), out.load_seconds);
  }
  // This run's copy, as the SQLite checks work on a copy of the file.
  if (!admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(run_name), &out.error) ||
      !admin.Exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(run_name, year_name), &out.error)) {
    // FORCE ends sessions still on the last run's copy. TEMPLATE clones the year database, which
    // the server allows only while no session is connected to it.
    return out;
  }
  // On success `error` stays empty, and `server` with `file_path` leads to this run's copy.
  return out;
}

}  // namespace cabdesk::bench
