#include "maintenance/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>
#include <vector>
#include <zlib.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "data/platform_files.h"
#include "data/schema.h"
#include "maintenance/maintenance_words.h"

namespace cabdesk {
namespace {

constexpr qint64 kChunk = 1 << 20;  // 1 MiB pieces: large enough that the copy costs little

void Report(const Progress& progress, int percent) {
  if (progress) progress(percent);
}

int Scaled(qint64 done, qint64 total, int from, int to) {
  if (total <= 0) return to;
  return from + static_cast<int>((to - from) * done / total);
}

bool SyncFile(QFile& file) {
  if (!file.flush()) return false;
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

// Makes a rename in `folder` durable.
void SyncFolder(const QString& folder) {
#ifndef Q_OS_WIN
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(folder);
#endif
}

// Renames `from` over `to` in one step (an existing `to` is replaced).
bool ReplaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
  return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
  SyncFolder(QFileInfo(to).absolutePath());
  return true;
#endif
}

void SetDetail(QString* detail, const QString& text) {
  if (detail) *detail = text;
}

// A connection of its own on one file, removed with the object.
class FileConnection {
 public:
  explicit FileConnection(const QString& file)
      : name_(QStringLiteral("cabdesk_file_") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    opened_ = db.open();
    if (!opened_) error_ = db.lastError().text();
  }
  ~FileConnection() {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  bool opened() const { return opened_; }
  QString error() const { return error_; }
  sqlite3* Handle() const {
    const QVariant v = QSqlDatabase::database(name_, false).driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
  }
  // Runs a statement; the first column of every row, or nullopt-like failure through `ok`.
  QStringList Rows(const QString& sql, bool* ok) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    QStringList rows;
    *ok = q.exec(sql);
    if (!*ok) {
      error_ = q.lastError().text();
      return rows;
    }
    while (q.next()) {
      QStringList cols;
      for (int i = 0; i < q.record().count(); ++i) cols << q.value(i).toString();
      rows << cols.join(QLatin1Char('|'));
    }
    return rows;
  }

 private:
  QString name_;
  bool opened_ = false;
  QString error_;
};

}  // namespace

QString BackupFileName(int year) {
  return maintenance_words::kBackupFilePrefix + QString::number(year) + maintenance_words::kBackupExtension;
}

QString BackupFileOnVolume(const QString& volume_root, int year) {
  QString root = QDir::fromNativeSeparators(volume_root);
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return root + BackupFileName(year);
}

QString WorkingBackupPath(const QString& program_data_folder, int year) {
  QString folder = QDir::fromNativeSeparators(program_data_folder);
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("Backup/") + QString::number(year) + maintenance_words::kBackupExtension;
}

QString WritableWorkingBackupPath(const QString& program_data_folder, int year) {
  const QString beside = WorkingBackupPath(program_data_folder, year);
  const QString folder = QFileInfo(beside).absolutePath();
  if (QDir().mkpath(folder) && QFileInfo(folder).isWritable() && !QStorageInfo(folder).isReadOnly()) return beside;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  const QString instead = WorkingBackupPath(cache.isEmpty() ? QDir::tempPath() : cache, year);
  QDir().mkpath(QFileInfo(instead).absolutePath());
  return instead;
}

QStringList BackupVolumes() {
  QStringList roots;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    // A read-only volume, or one whose root this user may not write to, cannot take a backup;
    // the system's own volume is no place for a copy meant to outlive its disk.
    if (v.isReadOnly() || v.isRoot() || !QFileInfo(v.rootPath()).isWritable()) continue;
    const QString root = v.rootPath();
    // Kernel and runtime file systems hold no user files.
    if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
        root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run")) ||
        root.startsWith(QLatin1String("/snap")) || root.startsWith(QLatin1String("/boot")))
      continue;
    if (!roots.contains(root)) roots << root;
  }
  return roots;
}

void RemoveSidecars(const QString& file) {
  for (const char* suffix : {"-wal", "-journal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

void RemoveWithSidecars(const QString& file) {
  QFile::remove(file);
  RemoveSidecars(file);
}

QString RestoreTempPath(const QString& database_file) { return database_file + QStringLiteral(".restore"); }

bool CompressFile(const QString& source, const QString& target, const Progress& progress, int from, int to,
                  QString* detail) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    SetDetail(detail, in.errorString());
    return false;
  }
  QFile out(target);
  // The backup holds every customer's data: its owner alone may read it, from its first byte.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !RestrictToOwner(target)) {
    SetDetail(detail, out.errorString());
    return false;
  }
  z_stream zs{};
  if (deflateInit(&zs, 1) != Z_OK) {
    SetDetail(detail, QStringLiteral("zlib"));
    return false;
  }
  const qint64 total = in.size();
  qint64 done = 0;
  std::vector<char> inbuf(kChunk), outbuf(kChunk);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  do {
    const qint64 n = in.read(inbuf.data(), kChunk);
    if (n < 0) {
      SetDetail(detail, in.errorString());
      ok = false;
      break;
    }
    done += n;
    flush = (n == 0 || done >= total) ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = reinterpret_cast<Bytef*>(inbuf.data());
    zs.avail_in = static_cast<uInt>(n);
    int rc = Z_OK;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(outbuf.data());
      zs.avail_out = static_cast<uInt>(kChunk);
      rc = deflate(&zs, flush);
      const qint64 have = kChunk - zs.avail_out;
      if (have > 0 && out.write(outbuf.data(), have) != have) {
        SetDetail(detail, out.errorString());
        ok = false;
        break;
      }
    } while (zs.avail_out == 0);
    if (!ok || rc == Z_STREAM_ERROR) {
      ok = false;
      break;
    }
    Report(progress, Scaled(done, total, from, to));
  } while (flush != Z_FINISH);
  deflateEnd(&zs);
  if (ok && !out.flush()) {
    SetDetail(detail, out.errorString());
    ok = false;
  }
  out.close();
  if (!ok) QFile::remove(target);
  return ok;
}

InflateResult DecompressFile(const QString& source, const QString& target, const Progress& progress, int from,
                             int to, QString* detail) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    SetDetail(detail, in.errorString());
    return InflateResult::kIoError;
  }
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    SetDetail(detail, out.errorString());
    return InflateResult::kIoError;
  }
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return InflateResult::kIoError;
  const qint64 total = in.size();
  qint64 done = 0;
  std::vector<char> inbuf(kChunk), outbuf(kChunk);
  InflateResult result = InflateResult::kOk;
  bool ended = false;
  while (!ended && result == InflateResult::kOk) {
    const qint64 n = in.read(inbuf.data(), kChunk);
    if (n < 0) {
      SetDetail(detail, in.errorString());
      result = InflateResult::kIoError;
      break;
    }
    if (n == 0) {
      SetDetail(detail, QStringLiteral("the compressed stream ends before its end mark"));
      result = InflateResult::kDamaged;
      break;
    }
    done += n;
    zs.next_in = reinterpret_cast<Bytef*>(inbuf.data());
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = reinterpret_cast<Bytef*>(outbuf.data());
      zs.avail_out = static_cast<uInt>(kChunk);
      const int rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        SetDetail(detail, QString::fromLatin1(zs.msg ? zs.msg : "inflate"));
        result = InflateResult::kDamaged;
        break;
      }
      const qint64 have = kChunk - zs.avail_out;
      if (have > 0 && out.write(outbuf.data(), have) != have) {
        SetDetail(detail, out.errorString());
        result = InflateResult::kIoError;
        break;
      }
      if (rc == Z_STREAM_END) {
        ended = true;
        break;
      }
      if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    } while (zs.avail_in > 0 || zs.avail_out == 0);
    Report(progress, Scaled(done, total, from, to));
  }
  // One stream and nothing after it: anything else is not a backup of ours.
  if (result == InflateResult::kOk && (zs.avail_in > 0 || !in.atEnd())) {
    SetDetail(detail, QStringLiteral("data after the end of the compressed stream"));
    result = InflateResult::kDamaged;
  }
  inflateEnd(&zs);
  if (result == InflateResult::kOk && !SyncFile(out)) {
    SetDetail(detail, out.errorString());
    result = InflateResult::kIoError;
  }
  out.close();
  return result;
}

namespace {
bool CopyOpenFile(QFile& in, const QString& target, const Progress& progress, int from, int to, QString* detail);
}  // namespace

bool CopyFileWithProgress(const QString& source, const QString& target, const Progress& progress, int from,
                          int to, QString* detail) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    SetDetail(detail, in.errorString());
    return false;
  }
  return CopyOpenFile(in, target, progress, from, to, detail);
}

namespace {
bool CopyOpenFile(QFile& in, const QString& target, const Progress& progress, int from, int to, QString* detail) {
  const QString part = target + QStringLiteral(".part");
  QFile out(part);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !RestrictToOwner(part)) {
    SetDetail(detail, out.errorString());
    return false;
  }
  const qint64 total = in.size();
  qint64 done = 0;
  std::vector<char> buf(kChunk);
  bool ok = true;
  for (;;) {
    const qint64 n = in.read(buf.data(), kChunk);
    if (n < 0) {
      SetDetail(detail, in.errorString());
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.write(buf.data(), n) != n) {
      SetDetail(detail, out.errorString());
      ok = false;
      break;
    }
    done += n;
    Report(progress, Scaled(done, total, from, to));
  }
  // The backup is on the disk before it is called done.
  if (ok && !SyncFile(out)) {
    SetDetail(detail, out.errorString());
    ok = false;
  }
  out.close();
  if (ok && !ReplaceFile(part, target)) {
    SetDetail(detail, QStringLiteral("cannot rename %1").arg(part));
    ok = false;
  }
  if (!ok) QFile::remove(part);
  return ok;
}
}  // namespace

HeldDatabaseFile::HeldDatabaseFile(const QString& database_file)
    : name_(QStringLiteral("cabdesk_hold_") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  if (!QFileInfo(database_file).isFile()) {
    error_ = QStringLiteral("no file %1").arg(database_file);
    return;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(database_file);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
  if (!db.open()) {
    error_ = db.lastError().text();
    return;
  }
  QSqlQuery q(db);
  // The exclusive lock taken by the first write is kept until the connection closes, so no one
  // writes while the file is read. Taking it replays a log or journal left by a crash.
  if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
      !q.exec(QStringLiteral("COMMIT"))) {
    error_ = q.lastError().text();
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
      const int code = sqlite3_extended_errcode(*static_cast<sqlite3* const*>(v.constData())) & 0xff;
      held_elsewhere_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }
    return;
  }
  // Every page of the log into the file, the log emptied.
  if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next() || q.value(0).toInt() != 0) {
    error_ = q.lastError().text().isEmpty() ? QStringLiteral("checkpoint incomplete") : q.lastError().text();
    return;
  }
  q.finish();
  const QFileInfo wal(database_file + QStringLiteral("-wal"));
  if (wal.exists() && wal.size() > 0) {
    error_ = QStringLiteral("write-ahead log not folded in");
    return;
  }
  ok_ = true;
}

HeldDatabaseFile::~HeldDatabaseFile() {
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(name_);
}

BackupOutcome MakeBackup(const BackupRequest& request, const Progress& progress, QString* detail) {
  Report(progress, 0);
  QDir().mkpath(QFileInfo(request.working_copy).absolutePath());
  {
    HeldDatabaseFile held(request.database_file);
    if (!held.ok()) {
      SetDetail(detail, held.error());
      return BackupOutcome::kFailed;
    }
    if (!CompressFile(request.database_file, request.working_copy, progress, 0, 80, detail)) {
      return BackupOutcome::kFailed;
    }
  }
  return CopyBackupToVolume(request.working_copy, request.target, progress, detail);
}

BackupOutcome CopyBackupToVolume(const QString& working_copy, const QString& target, const Progress& progress,
                                 QString* detail) {
  const qint64 size = QFileInfo(working_copy).size();
  const QStorageInfo volume(QFileInfo(target).absolutePath());
  if (!volume.isValid() || !volume.isReady()) {
    SetDetail(detail, QStringLiteral("volume not ready"));
    return BackupOutcome::kFailed;
  }
  // An earlier backup of that name is replaced only at the end, so room for both is needed.
  if (volume.bytesAvailable() < size) {
    SetDetail(detail, QStringLiteral("%1 bytes free, %2 needed").arg(volume.bytesAvailable()).arg(size));
    return BackupOutcome::kNoSpace;
  }
  if (!CopyFileWithProgress(working_copy, target, progress, 80, 100, detail)) {
    return BackupOutcome::kFailed;
  }
  Report(progress, 100);
  return BackupOutcome::kDone;
}

namespace {

// The integrity check's progress: SQLite counts its virtual machine steps (kStepsPerCall at a
// time); the check takes about kStepsPerPage of them per page of the file, so the share done is
// known well enough for a gauge (held short of its end until the check returns).
constexpr int kStepsPerCall = 1000;
constexpr double kStepsPerPage = 25.0;
int CountCheckSteps(void* data) {
  static_cast<std::atomic<qint64>*>(data)->fetch_add(kStepsPerCall);
  return 0;
}

// The check itself; with `steps` set it counts its steps there and puts the file's size in pages
// in `pages` first.
bool CheckNow(const QString& file, QString* detail, std::atomic<qint64>* steps, std::atomic<qint64>* pages) {
  bool ok = false;
  {
    FileConnection c(file);
    if (!c.opened()) {
      SetDetail(detail, c.error());
      return false;
    }
    sqlite3* handle = steps ? c.Handle() : nullptr;
    if (handle) {
      *pages = c.Rows(QStringLiteral("PRAGMA page_count"), &ok).value(0).toLongLong();
      sqlite3_progress_handler(handle, kStepsPerCall, CountCheckSteps, steps);
    }
    struct Unwatch {
      sqlite3* handle;
      ~Unwatch() {
        if (handle) sqlite3_progress_handler(handle, 0, nullptr, nullptr);
      }
    } unwatch{handle};
    // Exclusive from the start: no shared-memory file beside a file that is only checked.
    c.Rows(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &ok);
    // The check reads every page once: mapped and cached, it runs about a third faster.
    c.Rows(QStringLiteral("PRAGMA mmap_size=2147483647"), &ok);
    c.Rows(QStringLiteral("PRAGMA cache_size=-262144"), &ok);
    const QStringList integrity = c.Rows(QStringLiteral("PRAGMA integrity_check"), &ok);
    if (!ok || integrity != QStringList{QStringLiteral("ok")}) {
      SetDetail(detail, ok ? integrity.mid(0, 3).join(QLatin1Char('\n')) : c.error());
      ok = false;
    } else {
      QStringList tables = c.Rows(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='table'"), &ok);
      for (const QString& t : schema::TableNames()) {
        if (!ok || !tables.contains(t.toLower())) {
          SetDetail(detail, QStringLiteral("not a database of this program: no table %1").arg(t));
          ok = false;
          break;
        }
      }
    }
  }
  return ok;
}

}  // namespace

bool CheckDatabaseFile(const QString& file, QString* detail, const Progress& progress, int from, int to) {
  if (!progress) return CheckNow(file, detail, nullptr, nullptr);
  // The check runs on a thread of its own (with a connection of its own); this thread reports
  // its progress meanwhile, so the caller's window goes on handling its events even while SQLite
  // walks a large table in one step.
  std::atomic<qint64> steps{0}, pages{0};
  std::atomic<bool> done{false};
  bool ok = false;
  QString why;
  std::thread worker([&] {
    ok = CheckNow(file, &why, &steps, &pages);
    done = true;
  });
  int shown = from;
  while (!done.load()) {
    const double expected = std::max(1.0, double(pages.load()) * kStepsPerPage);
    shown = std::max(shown, from + int((to - from) * std::min(0.95, double(steps.load()) / expected)));
    progress(shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  worker.join();
  if (!ok) SetDetail(detail, why);
  return ok;
}

QString KeptBeforeRestorePath(const QString& database_file, const QDateTime& at) {
  const QFileInfo live(database_file);
  return live.absolutePath() + QStringLiteral("/Backup/") + live.completeBaseName() + QStringLiteral(".before-restore-") +
         at.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".sqlite");
}

namespace {

// The live file copied whole and synced to `kept` before anything replaces it; its log (when it
// could not be folded in) copied beside the copy under the same suffix.
bool KeepLiveFile(QFile& reader, const QString& live, const QString& kept, bool folded, const Progress& progress,
                  QString* detail) {
  if (!QDir().mkpath(QFileInfo(kept).absolutePath())) {
    SetDetail(detail, QStringLiteral("cannot make the folder %1").arg(QFileInfo(kept).absolutePath()));
    return false;
  }
  if (!folded) {
    for (const char* suffix : {"-wal", "-journal"}) {
      const QString log = live + QLatin1String(suffix);
      if (QFileInfo(log).isFile() && !CopyFileWithProgress(log, kept + QLatin1String(suffix), {}, 0, 0, detail)) {
        return false;
      }
    }
  }
  if (!reader.isOpen() && !reader.open(QIODevice::ReadOnly)) {
    SetDetail(detail, reader.errorString());
    return false;
  }
  return CopyOpenFile(reader, kept, progress, 90, 98, detail);
}

}  // namespace

RestoreOutcome RestoreBackup(const QString& backup_file, const QString& database_file, const Progress& progress,
                             QString* detail, QString* kept) {
  Report(progress, 10);
  if (!QFileInfo(backup_file).isFile()) return RestoreOutcome::kMissing;
  // The live file's exclusive lock first, kept to the end: no one else works in the file while it
  // is replaced, and its log is folded in so the kept copy holds every committed change. A live
  // file that does not open as a database (the reason to restore) is kept as it is.
  const bool live_exists = QFileInfo(database_file).isFile();
  // The copy is read through a descriptor kept open until the lock is let go: closing a
  // descriptor of the file would drop this process's lock on it.
  QFile reader(database_file);
  std::unique_ptr<HeldDatabaseFile> live;
  if (live_exists) {
    live = std::make_unique<HeldDatabaseFile>(database_file);
    if (live->held_elsewhere()) {
      SetDetail(detail, QStringLiteral("%1 is held by another program: %2").arg(database_file, live->error()));
      return RestoreOutcome::kHeld;
    }
  }
  const QString temp = RestoreTempPath(database_file);
  // A temporary file left by an interrupted restore goes, with any log beside it.
  RemoveWithSidecars(temp);
  switch (DecompressFile(backup_file, temp, progress, 10, 80, detail)) {
    case InflateResult::kOk:
      break;
    case InflateResult::kDamaged:
      RemoveWithSidecars(temp);
      return RestoreOutcome::kRefused;
    case InflateResult::kIoError:
      RemoveWithSidecars(temp);
      return RestoreOutcome::kFailed;
  }
  Report(progress, 80);
  if (!CheckDatabaseFile(temp, detail, progress, 80, 90)) {
    RemoveWithSidecars(temp);
    return RestoreOutcome::kRefused;
  }
  RemoveSidecars(temp);
  Report(progress, 90);
  if (live_exists) {
    const QString keep = KeptBeforeRestorePath(database_file, QDateTime::currentDateTime());
    if (!KeepLiveFile(reader, database_file, keep, live->ok(), progress, detail)) {
      RemoveWithSidecars(temp);
      return RestoreOutcome::kFailed;
    }
    if (kept) *kept = keep;
  }
  // A file open elsewhere cannot be renamed over on Windows: the lock goes just before.
#ifdef Q_OS_WIN
  live.reset();
  reader.close();
#endif
  // A log beside the live file would be replayed into the restored file: it goes first (it is
  // folded in, or kept beside the copy).
  RemoveSidecars(database_file);
  if (!ReplaceFile(temp, database_file)) {
    SetDetail(detail, QStringLiteral("cannot rename %1").arg(temp));
    RemoveWithSidecars(temp);
    return RestoreOutcome::kFailed;
  }
  // Closing the lock's connection touches only the replaced file, no longer under that name.
  live.reset();
  Report(progress, 100);
  return RestoreOutcome::kDone;
}

}  // namespace cabdesk
