// The one connection of the program to this year's database file.
//
// Every operation receives the Database (or a context holding it). Statements use named
// placeholders (:P1, :P2, ...); failures throw DbError, which the operation boundary turns into
// a rollback and a message. Writes run inside a Transaction guard.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cabdesk {

class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// How opening a yearly file ended.
enum class OpenResult {
  kOk,
  kMissing,     // no such file
  kLocked,      // another copy of the program holds the file
  kDamaged,     // not a database, truncated, or not one of ours
  kUnwritable,  // the folder or file cannot be written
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
  QString FilePath() const { return path_; }
  QSqlDatabase Connection() const;

  // Prepares and runs a statement; throws DbError on failure. The query is returned positioned
  // before its first row.
  QSqlQuery Run(const QString& sql, const Binds& binds = {}) const;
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

 private:
  QString name_;
  QString path_;
  int depth_ = 0;
  mutable std::unique_ptr<KeptStatements> kept_;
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
