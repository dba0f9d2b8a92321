#include "data/database.h"

#include <sqlite3.h>

#include <map>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include "data/failure_cause.h"
#include "data/open_diagnosis.h"
#include "data/open_words.h"
#include "data/pg_dialect.h"
#include "data/platform_files.h"
#include "data/schema.h"
#include "data/server_link.h"

namespace cabdesk {

// The advisory lock every write transaction on a PostgreSQL year database takes.
constexpr int kWriteLockKey = 0x43616244;  // "CabD"

// The last failure of each Database since its outermost transaction last began, for the
// operations that report only "not saved" (data/failure_cause.h, LastFailureCause). Kept beside
// the class rather than in it: a Database is used from one thread at a time, the lock guards the
// table between Databases of different threads.
namespace {
QMutex last_failures_lock;
std::map<const Database*, DbError>& LastFailures() {
  static std::map<const Database*, DbError> failures;
  return failures;
}
const DbError& Remembered(const Database* db, DbError e) {
  QMutexLocker hold(&last_failures_lock);
  auto& failures = LastFailures();
  failures.erase(db);
  return failures.emplace(db, std::move(e)).first->second;
}
void ForgetFailure(const Database* db) {
  QMutexLocker hold(&last_failures_lock);
  LastFailures().erase(db);
}
}  // namespace

Database::Database(const QString& connection_name) : name_(connection_name) {}

Database::~Database() {
  Close();
  ForgetFailure(this);
}

// The prepared statements of RunKept (at most this many), by their text, and those of KeptSqlite,
// finalized before the connection closes (SQLite does not close a connection with statements left).
constexpr int kMostKeptStatements = 256;
class KeptStatements {
 public:
  KeptStatements() = default;
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;
  ~KeptStatements() { FinalizeSqlite(); }
  void FinalizeSqlite() {
    for (sqlite3_stmt* stmt : std::as_const(sqlite_by_sql)) sqlite3_finalize(stmt);
    sqlite_by_sql.clear();
  }
  QHash<QString, std::shared_ptr<QSqlQuery>> by_sql;
  QHash<QString, sqlite3_stmt*> sqlite_by_sql;
};

sqlite3_stmt* Database::KeptSqlite(sqlite3* handle, const QString& sql) const {
  // Texts beyond this many are not worth keeping all: the kept ones start again.
  constexpr int kMostKept = 128;
  if (!kept_) kept_ = std::make_unique<KeptStatements>();
  if (sqlite3_stmt* stmt = kept_->sqlite_by_sql.value(sql)) return stmt;
  if (kept_->sqlite_by_sql.size() >= kMostKept) kept_->FinalizeSqlite();
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  kept_->sqlite_by_sql.insert(sql, stmt);
  return stmt;
}

KeptQuery Database::RunKept(const QString& sql, const Binds& binds) const {
  if (!IsOpen()) throw Failure(QSqlError(QStringLiteral("database is not open"), QString(), QSqlError::ConnectionError), QString());
  if (!kept_) kept_ = std::make_unique<KeptStatements>();
  // Texts that carry values of their own would each stay prepared for as long as the connection
  // lives: past a bound the statements nobody is reading are let go (and deallocated).
  if (kept_->by_sql.size() >= kMostKeptStatements && !kept_->by_sql.contains(sql)) {
    for (auto it = kept_->by_sql.begin(); it != kept_->by_sql.end();) {
      it = it.value().use_count() == 1 ? kept_->by_sql.erase(it) : std::next(it);
    }
  }
  std::shared_ptr<QSqlQuery>& slot = kept_->by_sql[sql];
  std::shared_ptr<QSqlQuery> q = slot;
  // A kept statement still held by a reader is not touched: this run gets one of its own.
  if (!q || q.use_count() > 2) {
    q = std::make_shared<QSqlQuery>(Connection());
    // On the server the statement is rewritten into its dialect and read whole (see RunPostgres).
    const QString text = IsPostgres() ? pg::ToPostgres(sql) : sql;
    if (!IsPostgres()) q->setForwardOnly(true);
    if (!q->prepare(text)) {
      throw Failure(q->lastError(), text);
    }
    if (!slot) slot = q;
  }
  for (const auto& [name, value] : binds) q->bindValue(name, value);
  if (!q->exec()) {
    const QSqlError error = q->lastError();
    q->finish();
    throw Failure(error, sql);
  }
  return KeptQuery(std::move(q));
}

QVariant Database::ScalarKept(const QString& sql, const Binds& binds) const {
  KeptQuery q = RunKept(sql, binds);
  return q->next() ? q->value(0) : QVariant();
}

QSqlDatabase Database::Connection() const { return QSqlDatabase::database(name_, false); }

bool Database::IsOpen() const {
  return QSqlDatabase::contains(name_) && Connection().isOpen();
}

void Database::Close() {
  kept_.reset();
  if (!QSqlDatabase::contains(name_)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(name_);
  path_.clear();
  place_problem_.clear();
  depth_ = 0;
}

// The SQLite handle under a QtSql connection (null when there is none).
static sqlite3* HandleOf(const QSqlDatabase& db) {
  if (!db.isValid() || !db.driver()) return nullptr;
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// SQLite's extended result code of the last failure on the connection (0 when it cannot be read).
static int LastCode(const QSqlDatabase& db) {
  sqlite3* handle = HandleOf(db);
  return handle ? sqlite3_extended_errcode(handle) : 0;
}

// The extended result code of opening `file_path` for writing, asked of SQLite directly (QtSql
// keeps no handle after a failed open). 0 when it opens.
static int ProbeOpenCode(const QString& file_path) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(file_path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK && handle) rc = sqlite3_extended_errcode(handle);
  sqlite3_close(handle);
  return rc;
}

// Files up to this size are read whole by PRAGMA quick_check on opening (a few tens of
// milliseconds); a larger year would take seconds at every start.
static constexpr qint64 kQuickCheckedBytes = 32 * 1024 * 1024;

// True when the opened file passes the check of its size: quick_check for a small file; for a
// large one, the size its header declares must be on the disk (a truncated copy is refused).
// Without a log beside it the file holds every page; with one, the log holds the newest.
static bool LooksWhole(QSqlQuery& q, const QString& file_path, bool had_log) {
  const qint64 size = QFileInfo(file_path).size();
  if (size <= kQuickCheckedBytes) {
    return q.exec(QStringLiteral("PRAGMA quick_check(1)")) && q.next() && q.value(0).toString() == QLatin1String("ok");
  }
  if (!q.exec(QStringLiteral("PRAGMA page_size")) || !q.next()) return false;
  const qint64 page_size = q.value(0).toLongLong();
  if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next()) return false;
  const qint64 pages = q.value(0).toLongLong();
  q.finish();
  return page_size > 0 && pages > 0 && (had_log || pages * page_size <= size);
}

std::shared_ptr<void> Database::WhenOpened(std::function<void()> hook) const {
  auto held = std::make_shared<std::function<void()>>(std::move(hook));
  opened_hooks_.push_back(held);
  return held;
}

OpenResult Database::Open(const QString& file_path, QString* detail) {
  const OpenResult result = OpenNow(file_path, detail);
  if (result != OpenResult::kOk) return result;
  // Handles dropped since are forgotten. Each hook is looked up just before it runs, so one that
  // an earlier hook dropped does not run; hooks added meanwhile wait for the next opening.
  std::vector<std::weak_ptr<std::function<void()>>> hooks;
  for (const auto& weak : opened_hooks_) {
    if (!weak.expired()) hooks.push_back(weak);
  }
  opened_hooks_ = hooks;
  for (const auto& weak : hooks) {
    if (const auto hook = weak.lock()) (*hook)();
  }
  return result;
}

OpenResult Database::OpenNow(const QString& file_path, QString* detail) {
  Close();
  if (IsPostgres()) return OpenPostgres(file_path, detail);
  // The file system is asked first: a file that cannot be reached or written is never handed to
  // SQLite's checks, and never called damaged.
  const FileFacts facts = ProbeFileFacts(file_path);
  if (const OpenResult told = DiagnoseOpen(facts, 0, file_path); told != OpenResult::kOk) {
    if (detail) *detail = DescribeOpenFailure(facts, 0);
    return told;
  }
  if (!QFileInfo(file_path).isFile()) {
    if (detail) *detail = QStringLiteral("not a file");
    return OpenResult::kCannotOpen;
  }
  // A failed step: SQLite's extended code and the facts name the cause; only SQLite's own
  // verdict (not a database, corrupt) is "damaged".
  QSqlDatabase db;
  auto refuse = [&](int code, QSqlQuery* q, const QString& text) {
    if (detail) *detail = text + QStringLiteral(" [") + DescribeOpenFailure(facts, code) + QLatin1Char(']');
    if (q) *q = QSqlQuery();
    db = QSqlDatabase();
    Close();
    const OpenResult told = DiagnoseOpen(facts, code, file_path);
    return told == OpenResult::kOk ? OpenResult::kCannotOpen : told;
  };

  // Whether a write-ahead log was left beside the file (by a crash): it is applied on opening.
  const bool had_log = QFileInfo(file_path + QStringLiteral("-wal")).size() > 0;
  db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(file_path);
  // No waiting on a busy file: another copy of the program holds it for the whole run.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
  if (!db.open()) {
    const QString text = db.lastError().text();
    return refuse(ProbeOpenCode(file_path), nullptr, text);
  }
  path_ = file_path;
  QSqlQuery q(db);
  // Exclusive from the first read on, so a write-ahead log needs no shared-memory file. The
  // setting itself writes nothing.
  q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
  // Read-only check first: nothing is written to a file that is not one of ours.
  if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
    return refuse(LastCode(db), &q, q.lastError().text());
  }
  QStringList tables;
  while (q.next()) tables << q.value(0).toString().toLower();
  q.finish();
  for (const QString& t : schema::TableNames()) {
    if (!tables.contains(t.toLower())) {
      if (detail) *detail = QStringLiteral("missing table %1").arg(t);
      q = QSqlQuery();
      db = QSqlDatabase();
      Close();
      return OpenResult::kDamaged;
    }
  }
  // Hold the file exclusively from now on: the lock taken by the first write stays until close.
  // Write-ahead log with full sync: every commit survives a power cut, at one sync per commit.
  // With the exclusive lock there is no shared-memory file; closing folds the log back into the
  // file and removes it. A log left by a crash is applied when the file is next opened.
  const char* const pragmas[] = {"PRAGMA journal_mode=WAL",
                                 "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"};
  for (const char* p : pragmas) q.exec(QString::fromLatin1(p));
  if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")) || !q.exec(QStringLiteral("COMMIT"))) {
    return refuse(LastCode(db), &q, q.lastError().text());
  }
  // A truncated file can pass the table list; an integrity check catches most of it.
  if (!LooksWhole(q, file_path, had_log)) {
    const int code = LastCode(db);
    const OpenResult told = DiagnoseOpen(facts, code, file_path);
    // The check failing to run for a cause of its own (a read error) is not its verdict.
    if (told != OpenResult::kOk && told != OpenResult::kDamaged && told != OpenResult::kCannotOpen) {
      return refuse(code, &q, q.lastError().text());
    }
    if (detail) *detail = q.lastError().text();
    q = QSqlQuery();
    db = QSqlDatabase();
    Close();
    return OpenResult::kDamaged;
  }
  const FileIdentity identity = IdentityOf(file_path);
  file_device_ = identity.device;
  file_inode_ = identity.inode;
  place_problem_.clear();
  return OpenResult::kOk;
}

FilePlace Database::CheckFileInPlace() {
  if (!IsOpen() || IsPostgres() || path_.isEmpty()) return FilePlace::kInPlace;
  const FileIdentity now = IdentityOf(path_);
  const bool was_gone = !place_problem_.isEmpty();
  if (now.valid && now.device == file_device_ && now.inode == file_inode_) {
    place_problem_.clear();
    return was_gone ? FilePlace::kBack : FilePlace::kInPlace;
  }
  const QString folder = QFileInfo(path_).absolutePath();
  const QString shown = QStringLiteral("\u2066") + QDir::toNativeSeparators(now.valid ? path_ : folder) + QStringLiteral("\u2069");
  if (now.valid) {
    place_problem_ = open_words::kFileReplaced.arg(shown);
  } else if (!QFileInfo(folder).isDir()) {
    place_problem_ = open_words::kFolderGone.arg(shown);
  } else {
    place_problem_ = open_words::kFileGone.arg(QStringLiteral("\u2066") + QDir::toNativeSeparators(path_) + QStringLiteral("\u2069"));
  }
  return FilePlace::kGone;
}

OpenResult Database::Create(const QString& file_path, QString* detail) {
  Close();
  if (IsPostgres()) return CreatePostgres(file_path, detail);
  if (QFileInfo::exists(file_path)) {
    if (detail) *detail = QStringLiteral("file exists");
    return OpenResult::kUnwritable;
  }
  // Where the file cannot be made, the folder's facts say why.
  const FileFacts facts = ProbeFileFacts(file_path);
  if (facts.name_too_long || !facts.folder_exists || !facts.folder_searchable || !facts.folder_writable) {
    if (detail) *detail = DescribeOpenFailure(facts, 0);
    if (facts.name_too_long) return OpenResult::kPathTooLong;
    if (!facts.folder_exists) return OpenResult::kFolderMissing;
    return facts.read_only_volume ? OpenResult::kReadOnly : OpenResult::kNoPermission;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file_path);
    if (!db.open()) {
      if (detail) *detail = db.lastError().text();
      Close();
      return OpenResult::kUnwritable;
    }
    // Set before the first table: the file can then give the pages of deleted rows back to the
    // disk (data/file_space.h) without being rewritten.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
  }
  path_ = file_path;
  try {
    Transaction t(*this);
    schema::CreateTables(*this);
    t.Commit();
  } catch (const DbError& e) {
    if (detail) *detail = QString::fromStdString(e.what());
    Close();
    QFile::remove(file_path);
    return OpenResult::kUnwritable;
  }
  Close();
  return Open(file_path, detail);
}

QSqlQuery Database::Run(const QString& sql, const Binds& binds) const {
  if (!IsOpen()) throw Failure(QSqlError(QStringLiteral("database is not open"), QString(), QSqlError::ConnectionError), QString());
  if (IsPostgres()) return RunPostgres(sql, binds);
  QSqlQuery q(Connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    throw Failure(q.lastError(), sql);
  }
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  if (!q.exec()) {
    throw Failure(q.lastError(), sql);
  }
  return q;
}

QSqlQuery Database::RunForModel(const QString& sql, const Binds& binds) const {
  if (!IsOpen()) throw Failure(QSqlError(QStringLiteral("database is not open"), QString(), QSqlError::ConnectionError), QString());
  // The server's results are read whole and scroll already (see RunPostgres).
  if (IsPostgres()) return RunPostgres(sql, binds);
  QSqlQuery q(Connection());
  if (!q.prepare(sql)) throw Failure(q.lastError(), sql);
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  if (!q.exec()) throw Failure(q.lastError(), sql);
  return q;
}

QVariant Database::Scalar(const QString& sql, const Binds& binds) const {
  QSqlQuery q = Run(sql, binds);
  QVariant v;
  if (q.next()) v = q.value(0);
  q.finish();
  return v;
}

bool Database::Exists(const QString& sql, const Binds& binds) const {
  QSqlQuery q = Run(sql, binds);
  const bool any = q.next();
  q.finish();
  return any;
}

// The connection's SQLite handle, or null (closed, or on the server).
static sqlite3* SqliteHandle(const QSqlDatabase& db) {
  if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.data());
}


std::optional<DbError> LastFailureOf(const Database& db) {
  QMutexLocker hold(&last_failures_lock);
  const auto& failures = LastFailures();
  const auto it = failures.find(&db);
  if (it == failures.end()) return std::nullopt;
  return it->second;
}

DbError Database::Failure(const QSqlError& error, const QString& sql) const {
  const QString what = sql.isEmpty() ? error.text() : QStringLiteral("%1 [%2]").arg(error.text(), sql);
  if (IsPostgres()) return Remembered(this, DbError(what, 0, error.nativeErrorCode(), ServerDisplayName(server_), true));
  // QSQLITE reports the connection's extended result code; the handle has it too.
  bool ok = false;
  int code = error.nativeErrorCode().toInt(&ok);
  if (!ok || code == 0) {
    sqlite3* handle = error.type() == QSqlError::ConnectionError ? nullptr : SqliteHandle(Connection());
    code = handle ? sqlite3_extended_errcode(handle) : 0;
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) code = 0;
  }
  // A statement run on a closed connection: SQLite's word for it is misuse.
  if (code == 0 && error.type() == QSqlError::ConnectionError) code = SQLITE_MISUSE;
  return Remembered(this, DbError(what, code, QString(), path_, false));
}

void Database::AbandonFailedCommit() {
  QSqlDatabase db = Connection();
  if (IsPostgres()) {
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return;
  }
  // SQLite may already have rolled the transaction back itself (after a full disk or an I/O
  // error it does); otherwise it is still open and every later BEGIN would fail. The rollback
  // can meet the same fault: it is tried again, and the next Begin tries once more.
  sqlite3* handle = SqliteHandle(db);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (handle && sqlite3_get_autocommit(handle)) return;
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    if (!handle) return;
  }
}

void Database::Begin() {
  // Nothing is written to a file no longer in its place (CheckFileInPlace).
  if (!place_problem_.isEmpty()) {
    // Coded as a moved file, so the cause line names what the disk shows (folder or file gone).
    throw DbError(place_problem_, SQLITE_READONLY_DBMOVED, QString(), path_, false);
  }
  if (depth_ == 0) {
    ForgetFailure(this);
    if (IsPostgres()) {
      // Several desks on one server write one at a time, as the file's BEGIN IMMEDIATE does:
      // a check made inside a transaction (is the driver still waiting? the next number) holds
      // until the commit. Reads never wait. Both in one round trip to the server.
      try {
        Run(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey));
      } catch (...) {
        // Nothing to end on a connection closed meanwhile (lost and being opened again).
        if (IsOpen()) QSqlQuery(Connection()).exec(QStringLiteral("ROLLBACK"));
        throw;
      }
    } else {
      // A transaction left open by a commit and rollback that both failed is ended first.
      if (sqlite3* handle = SqliteHandle(Connection()); handle && !sqlite3_get_autocommit(handle)) {
        QSqlQuery(Connection()).exec(QStringLiteral("ROLLBACK"));
      }
      Run(QStringLiteral("BEGIN IMMEDIATE"));
    }
  } else {
    Run(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
  }
  ++depth_;
}

void Database::Commit() {
  if (depth_ <= 0) throw DbError(QStringLiteral("commit without a transaction"));
  if (depth_ == 1) {
    try {
      // A transaction the server gave up (a statement in it failed and was caught) would only be
      // rolled back by its COMMIT, which the driver reports as done: it fails here instead.
      if (IsPostgres() && TransactionAborted(*this)) {
        throw DbError(QStringLiteral("commit of a transaction the server aborted after a failed statement"), 0,
                      QStringLiteral("25P02"), ServerDisplayName(server_), true);
      }
      // Other desks' open lists hear of the change when it commits (ChangeListener); on the
      // server the notice and the commit go in one round trip (should the notice fail, the
      // commit is not run and the transaction is rolled back below).
      Run(IsPostgres() ? QStringLiteral("NOTIFY cabdesk_changes; COMMIT") : QStringLiteral("COMMIT"));
    } catch (...) {
      // A failed COMMIT must leave nothing pending: the whole transaction is rolled back, the
      // guard has nothing left to undo, and the failure goes on to the operation.
      depth_ = 0;
      AbandonFailedCommit();
      throw;
    }
    depth_ = 0;
  } else {
    // A failed RELEASE leaves the savepoint to the guard, which rolls back to it.
    Run(QStringLiteral("RELEASE sp%1").arg(depth_ - 1));
    --depth_;
  }
}

void Database::Rollback() {
  if (depth_ <= 0) return;
  --depth_;
  QSqlQuery q(Connection());
  if (depth_ == 0) {
    if (!q.exec(QStringLiteral("ROLLBACK"))) AbandonFailedCommit();
  } else {
    q.exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth_));
    q.exec(QStringLiteral("RELEASE sp%1").arg(depth_));
  }
}

}  // namespace cabdesk
