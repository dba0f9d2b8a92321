// The one connection of the program to this year's database file.
//
// Every operation receives the Database (or a context holding it). Statements use named
// placeholders (:P1, :P2, ...); failures throw DbError, which the operation boundary turns into
// a rollback and a message. Writes run inside a Transaction guard.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/database_server.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cabdesk {

// A failed statement. Besides the text for the terminal it keeps what the operator's message
// needs (FailureCause in data/failure_cause.h turns it into words): the code the database gave
// and where the data lives.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& what) : std::runtime_error(what.toStdString()) {}
  // `code`: SQLite's extended result code (SQLITE_FULL, SQLITE_IOERR_WRITE, ...), or 0.
  // `sql_state`: PostgreSQL's SQLSTATE ("53100", "08006", ...), empty for SQLite.
  // `place`: the yearly file's path, or the server's name.
  DbError(const QString& what, int code, const QString& sql_state, const QString& place, bool on_server)
      : std::runtime_error(what.toStdString()), code_(code), sql_state_(sql_state), place_(place), on_server_(on_server) {}
  int Code() const { return code_; }
  int PrimaryCode() const { return code_ & 0xff; }
  const QString& SqlState() const { return sql_state_; }
  const QString& Place() const { return place_; }
  bool OnServer() const { return on_server_; }

 private:
  int code_ = 0;
  QString sql_state_;
  QString place_;
  bool on_server_ = false;
};

// How opening a yearly file ended.
// Only kDamaged is a verdict on the file's content; every other failure leaves a good file good.
enum class OpenResult {
  kOk,
  kMissing,        // no such file
  kLocked,         // another program (or another copy of this one) holds the file
  kDamaged,        // not a database, truncated, failed its check, or not one of ours
  kUnwritable,     // the file cannot be made or written (Create; a full disk)
  kNoServer,       // the database server cannot be reached or refused the connection
  kReadOnly,       // the file or its volume is read-only
  kNoPermission,   // the folder or the file may not be read or written by this user
  kPathTooLong,    // the path is too long (or not valid) for the system or for SQLite
  kFolderMissing,  // the file's folder is not there (a disk or share not mounted)
  kIoError,        // the disk answered with an input/output error
  kCannotOpen,     // another failure of the opening, named in `detail`
};

// What the last look at the open file's place found (Database::CheckFileInPlace).
enum class FilePlace {
  kInPlace,   // the name still reaches the opened file
  kGone,      // the file or its folder is gone, or another file took its name: writes refused
  kBack,      // gone before, in place again now: writes allowed again
};

using Binds = std::vector<std::pair<QString, QVariant>>;

class KeptStatements;

// A statement kept prepared on its connection (Database::RunKept), executed and positioned before
// its first row. Read it while it lives; its end resets the statement for the next run.
class KeptQuery {
 public:
  explicit KeptQuery(std::shared_ptr<QSqlQuery> q) : q_(std::move(q)) {}
  ~KeptQuery() {
    if (q_) q_->finish();
  }
  KeptQuery(const KeptQuery&) = delete;
  KeptQuery& operator=(const KeptQuery&) = delete;
  QSqlQuery* operator->() const { return q_.get(); }
  QSqlQuery& operator*() const { return *q_; }

 private:
  std::shared_ptr<QSqlQuery> q_;
};

class Database {
 public:
  explicit Database(const QString& connection_name = QStringLiteral("cabdesk"));
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing file for exclusive use and checks that it is a database of this program
  // (all fifteen tables present). Nothing in the file changes when the check fails.
  OpenResult Open(const QString& file_path, QString* detail = nullptr);
  // Creates a new file with the full schema (fails if the file exists) and opens it.
  OpenResult Create(const QString& file_path, QString* detail = nullptr);
  void Close();
  bool IsOpen() const;
  // Looks whether the opened file's name still reaches the same file (device and inode). While
  // it does not, Begin refuses every write with PlaceProblem() as its message; when the same
  // file is back, writes resume. The clock tick calls it.
  FilePlace CheckFileInPlace();
  // Why writes are refused (the folder or the file gone, with its path); empty while in place.
  QString PlaceProblem() const { return place_problem_; }
  QString FilePath() const { return path_; }
  // Runs `hook` after every successful opening from now on (Open, and Create, which opens): the
  // new connection is a new one, and what listens on the connection follows it there. The hook
  // runs while the returned handle lives; dropping the handle ends it.
  std::shared_ptr<void> WhenOpened(std::function<void()> hook) const;
  QSqlDatabase Connection() const;

  // Prepares and runs a statement; throws DbError on failure. The query is returned positioned
  // before its first row.
  QSqlQuery Run(const QString& sql, const Binds& binds = {}) const;
  // Run for a grid's QSqlQueryModel: the same statement in the connection's dialect, its result
  // scrollable, as the model needs. Throws DbError like Run.
  QSqlQuery RunForModel(const QString& sql, const Binds& binds = {}) const;
  // Runs a statement and returns the first column of its first row (invalid QVariant if none).
  QVariant Scalar(const QString& sql, const Binds& binds = {}) const;
  // True when the statement returns at least one row.
  bool Exists(const QString& sql, const Binds& binds = {}) const;

  // Transactions nest: the outermost guard begins and commits, inner guards use savepoints.
  void Begin();
  void Commit();
  void Rollback();
  int TransactionDepth() const { return depth_; }

  // Runs a statement of a hot path, prepared once on this connection and kept until the
  // connection is closed or replaced. Throws DbError like Run. While the same text is still being
  // read elsewhere, a statement of its own is prepared instead.
  KeptQuery RunKept(const QString& sql, const Binds& binds = {}) const;
  // RunKept's first column of the first row (invalid QVariant if none).
  QVariant ScalarKept(const QString& sql, const Binds& binds = {}) const;
  // For readers that step rows on the SQLite handle themselves (data/row_table.cpp): the
  // statement of `sql` prepared once on `handle` (this connection's) and kept, reset and
  // unbound, until the connection is closed. The reader resets it when done (finished or not).
  // Null when the text does not prepare (sqlite3_errmsg says why).
  sqlite3_stmt* KeptSqlite(sqlite3* handle, const QString& sql) const;
  // --- Backend (SQLite file or PostgreSQL server) ---
  // The server this object opens its yearly databases on (DefaultDatabaseServer() at first).
  // Open and Create take a yearly file's path in either case; on PostgreSQL the path names the
  // database (DatabaseNameForFile).
  void UseServer(const DatabaseServer& server) { server_ = server; }
  const DatabaseServer& Server() const { return server_; }
  bool IsPostgres() const { return server_.backend == Backend::kPostgres; }
  // The user signed in on a server where each user has a role of his own
  // (DatabaseServer::sign_in_as_user): every connection from now on is made as his role with
  // this password. Kept in memory only; ClearSignIn forgets it.
  void SetSignIn(const QString& user_name, const QString& password);
  void ClearSignIn();
  bool HasSignIn() const { return !sign_in_user_.isEmpty(); }
  // The server as a program run for the signed-in user reaches it (pg_dump, a scratch Database):
  // his role and password when he signed in with his own role, else Server().
  DatabaseServer ToolServer() const;
  // Asks the server whether `password` is the password of the role of `user_name`: a connection
  // of its own to the yearly database of `file_path` as that role. `detail` says why not.
  bool ServerAcceptsPassword(const QString& file_path, const QString& user_name, const QString& password,
                             QString* detail = nullptr) const;
  // True when the yearly database of `file_path` exists (the file, or the server's database).
  bool YearExists(const QString& file_path, QString* detail = nullptr) const;
  // Removes the yearly database of `file_path` (the file, or the server's database). The
  // connection must not be open on it.
  bool Remove(const QString& file_path, QString* detail = nullptr) const;
  // Runs a statement whose failure is ignored. Inside a transaction on PostgreSQL a failed
  // statement would abort the whole transaction, so it runs under a savepoint there.
  bool TryRun(const QString& sql) const;
  // The server's databases (PostgreSQL); empty with `detail` set when the server cannot be asked.
  QStringList ServerDatabases(QString* detail = nullptr) const;
  // Renames the yearly database of `from_file` to that of `to_file` (PostgreSQL); fails when the
  // target exists or someone is connected to the source.
  bool RenameYear(const QString& from_file, const QString& to_file, QString* detail = nullptr) const;
  // --- Restoring a year on the server (PostgreSQL) ---
  // Makes an empty database (no tables) for `file_path`, for a backup to be restored into.
  bool CreateEmptyYear(const QString& file_path, QString* detail = nullptr) const;
  // The other connections to the yearly database of `file_path`, as "application (address)";
  // `ok` is false when the server cannot be asked.
  QStringList YearSessions(const QString& file_path, bool* ok, QString* detail = nullptr) const;
  // Puts the database of `restored_file` in place of that of `year_file` in one transaction (the
  // old one renamed aside, then dropped). Fails and changes nothing while anyone is connected to
  // the year's database.
  bool ReplaceYear(const QString& restored_file, const QString& year_file, QString* detail = nullptr) const;

 private:
  OpenResult OpenNow(const QString& file_path, QString* detail);
  OpenResult OpenPostgres(const QString& file_path, QString* detail);
  OpenResult CreatePostgres(const QString& file_path, QString* detail);
  bool ConnectPostgres(const QString& connection, const QString& database, QString* detail) const;
  QSqlQuery RunPostgres(const QString& sql, const Binds& binds) const;
  // The DbError of a failed statement: its text, the code the driver reported, and the file or
  // server it ran on.
  DbError Failure(const QSqlError& error, const QString& sql) const;
  // Ends the outermost transaction after its COMMIT failed, so the connection is usable again.
  void AbandonFailedCommit();

  DatabaseServer server_ = DefaultDatabaseServer();
  QString sign_in_user_, sign_in_password_;
  quint64 file_device_ = 0, file_inode_ = 0;
  QString place_problem_;
  QString name_;
  QString path_;
  int depth_ = 0;
  mutable std::unique_ptr<KeptStatements> kept_;
  mutable std::vector<std::weak_ptr<std::function<void()>>> opened_hooks_;
};

// Commits on Commit(); rolls back in the destructor when Commit() was not reached.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.Begin(); }
  ~Transaction() {
    if (!done_) {
      try {
        db_.Rollback();
      } catch (...) {
      }
    }
  }
  void Commit() {
    db_.Commit();
    done_ = true;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace cabdesk
