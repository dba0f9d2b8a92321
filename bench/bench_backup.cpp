// Backup and restore of a large yearly file against zlib itself: in each round, zlib level 1
// compresses the file's bytes in memory and inflates them back, then the program's backup
// (lock and checkpoint, compress to the working copy, copy to the volume with fsync) and restore
// (inflate beside the live file with fsync, check, rename) run on the same file. Throughput is
// file bytes per second; the target is each at least 0.9 x the raw zlib figure of the same round.
// Also timed: what the consistent copy costs (holding the file and folding its log), the
// alternatives SQLite offers (VACUUM INTO, the online backup API), and the restore check through
// QtSql against the same PRAGMA through the SQLite C API.
//   build/bench_backup [megabytes=200] [rounds=5]
#include <sqlite3.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/database.h"
#include "data/yearly_files.h"
#include "maintenance/backup.h"

using namespace cabdesk;

namespace {

// Converts the timer's nanoseconds to seconds as a double, the unit every figure in the report
// uses.
double Seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Takes the vector by value, so the sort leaves the caller's vector in round order; line() relies
// on that order to pair rounds by index. The index rounds to the nearest rank, then is clamped to
// the last element. With 5 rounds, p = 0.5 gives 0.5 * 4 + 0.5 = 2.5, so index 2, the middle
// value; p = 0.95 gives 4.3, so index 4, the maximum.
double Pct(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// Returns the text of /proc/loadavg, or "?" where that file cannot be opened. It is printed before
// and after the run, so a busy machine shows up next to the figures.
QString LoadAvg() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(f.readAll()).trimmed();
}

// A year file of about `megabytes`: a service register and a call archive with text much like
// real rows (names, telephone numbers, dates), so it compresses as a real file does.
bool MakeYearFile(const QString& file, int megabytes) {
  // Uses a connection of its own and closes it before returning, so the file is free when the
  // backup and restore code open it.
  Database db(QStringLiteral("bench_maker"));
  if (db.Create(file) != OpenResult::kOk) return false;
  const char* const names[] = {"'علي'", "'مريم'", "'حسن'", "'زهرا'", "'رضا'", "'فاطمه'", "'مهدي'", "'سارا'"};
  // Builds a SQL CASE that draws one of the eight quoted names with random(). It is pasted in as
  // text for each @N, so every occurrence in a row draws its own name.
  QString name_case = QStringLiteral("CASE abs(random()) % 8");
  for (int i = 0; i < 8; ++i) name_case += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(QString::fromUtf8(names[i]));
  name_case += QStringLiteral(" END");
  // Converts megabytes to bytes; 200 gives 200 << 20 = 209,715,200.
  const qint64 target = qint64(megabytes) << 20;
  int batch = 0;
  // Counts the -wal file as well, because committed rows can stay in the log beside the main file
  // until a checkpoint. Each pass adds 50,000 Arshive rows and 10,000 KarRozA rows. @B*50000+i
  // keeps R distinct across passes: pass 2 writes 100,001 to 150,000.
  while (QFileInfo(file).size() + (QFileInfo(file + QStringLiteral("-wal")).size()) < target) {
    // Both inserts of a pass are committed together by t.Commit() below, one transaction per pass.
    Transaction t(db);
    db.Run(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000) "
               "INSERT INTO Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) SELECT "
               "@B*50000+i, 1+abs(random())%4, abs(random())%20000, '1405/' || printf('%02d/%02d', 1+abs(random())%12, 1+abs(random())%30), "
               "printf('%02d:%02d:%02d', abs(random())%24, abs(random())%60, abs(random())%60), "
               "'0912' || printf('%07d', abs(random())%10000000), @N, @N || 'ي', "
               "'تهران خيابان ' || @N || ' کوچه ' || (abs(random())%90) || ' پلاک ' || (abs(random())%300) FROM n")
               .replace(QStringLiteral("@B"), QString::number(batch))
               .replace(QStringLiteral("@N"), name_case));
    db.Run(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000) "
               "INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, Code_M, NF_M, Tel, Address, Target, "
               "Price, Komo, Code_R, NF_R, Pardakht, Tas) SELECT @B*10000+i, i, '1405/09/22', i, 1405, 9, 22, '10:15', "
               "'10:40', abs(random())%20000, @N, '0912' || printf('%07d', abs(random())%10000000), "
               "'تهران خيابان آزادي', 'فرودگاه', 50000 + 1000*(abs(random())%200), 5000, abs(random())%300, @N, "
               "'شده', 1 FROM n")
               .replace(QStringLiteral("@B"), QString::number(batch))
               .replace(QStringLiteral("@N"), name_case));
    t.Commit();
    ++batch;
  }
  db.Close();
  return true;
}

// Reads the whole file into memory, so the raw zlib figure excludes disk reads.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// zlib level 1 over the bytes in memory, then inflate back: seconds for each.
void RawZlib(const QByteArray& raw, double* deflate_s, double* inflate_s, qint64* compressed_size) {
  // compressBound gives room for the worst case, so a single deflate call with Z_FINISH can hold
  // the whole stream. The buffer is allocated before the timer starts, so only the zlib work is
  // timed.
  std::vector<Bytef> out(compressBound(raw.size()));
  QElapsedTimer t;
  t.start();
  z_stream zs{};
  deflateInit(&zs, 1);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  zs.avail_in = raw.size();
  zs.next_out = out.data();
  zs.avail_out = out.size();
  deflate(&zs, Z_FINISH);
  // total_out is the compressed length. It becomes avail_in for the inflate and the size reported
  // per round.
  const qint64 csize = zs.total_out;
  deflateEnd(&zs);
  *deflate_s = Seconds(t);
  // Allocated before the restart, so the inflate timing excludes the buffer.
  std::vector<Bytef> back(raw.size());
  t.restart();
  z_stream is{};
  inflateInit(&is);
  is.next_in = out.data();
  is.avail_in = csize;
  is.next_out = back.data();
  is.avail_out = back.size();
  const int rc = inflate(&is, Z_FINISH);
  inflateEnd(&is);
  *inflate_s = Seconds(t);
  // Checks the round trip after both timings are taken, so the memcmp is never counted.
  if (rc != Z_STREAM_END || memcmp(back.data(), raw.constData(), raw.size()) != 0) std::printf("raw inflate mismatch\n");
  *compressed_size = csize;
}

double SqliteSeconds(const QString& file, const char* sql) {
  sqlite3* h = nullptr;
  if (sqlite3_open(QFile::encodeName(file).constData(), &h) != SQLITE_OK) return -1;
  QElapsedTimer t;
  t.start();
  // In EXCLUSIVE locking mode the connection keeps its file lock once it has taken one, so several
  // statements in one string run under a single lock.
  sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  char* err = nullptr;
  sqlite3_exec(h, sql, nullptr, nullptr, &err);
  if (err) {
    std::printf("sqlite: %s\n", err);
    sqlite3_free(err);
  }
  sqlite3_close(h);
  return Seconds(t);
}

// The timed span runs from backup_init through closing both connections. Stepping with -1 copies
// every page in one call. The target is removed before the run, so the copy starts from nothing,
// and removed again with its -wal afterwards.
double OnlineBackupSeconds(const QString& from, const QString& to) {
  QFile::remove(to);
  sqlite3 *src = nullptr, *dst = nullptr;
  sqlite3_open(QFile::encodeName(from).constData(), &src);
  sqlite3_open(QFile::encodeName(to).constData(), &dst);
  QElapsedTimer t;
  t.start();
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (b) {
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
  }
  sqlite3_close(dst);
  sqlite3_close(src);
  const double s = Seconds(t);
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-wal"));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A missing or non-numeric argument makes atoi give 0; max raises that to 1, so both counts are
  // at least 1.
  const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  // The temporary folder is made under the current directory, so the disk being measured is that
  // directory's disk. The folder and its contents are removed when dir goes out of scope.
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_backup-XXXXXX"));
  const QString live = YearFilePath(dir.path() + QLatin1Char('/'), 1405);
  std::printf("load before: %s\n", qPrintable(LoadAvg()));
  QElapsedTimer make;
  make.start();
  if (!MakeYearFile(live, megabytes)) {
    std::printf("cannot make the year file\n");
    return 1;
  }
  // Measured after MakeYearFile has closed the file. This size is the basis of every MB/s figure.
  const qint64 size = QFileInfo(live).size();
  std::printf("year file: %.1f MB, made in %.1f s\n", size / 1048576.0, Seconds(make));
  QDir().mkpath(dir.filePath(QStringLiteral("volume")));
  const BackupRequest request{live, WorkingBackupPath(dir.filePath(QStringLiteral("DataBase")), 1405),
                              BackupFileOnVolume(dir.filePath(QStringLiteral("volume")), 1405)};

  // One vector per measure with one entry per round, in round order, so a program figure and the
  // zlib figure of the same round share an index.
  std::vector<double> quick_c, mmap_c, raw_def, raw_inf, backup, restore, hold, check_qt, check_c, copy_part, inflate_part;
  qint64 csize = 0;
  for (int r = 0; r < rounds; ++r) {
    // Re-read every round, because RestoreBackup replaces the live file later in the same round.
    const QByteArray bytes = ReadAll(live);
    double d = 0, i = 0;
    RawZlib(bytes, &d, &i, &csize);
    raw_def.push_back(d);
    raw_inf.push_back(i);

    QElapsedTimer t;
    t.start();
    // The whole backup as the program runs it. The steps timed after it repeat its parts one at a
    // time.
    if (MakeBackup(request, {}) != BackupOutcome::kDone) std::printf("backup failed\n");
    backup.push_back(Seconds(t));

    // The braces put both the construction and the destruction of the held object inside the timed
    // span.
    t.restart();
    { HeldDatabaseFile held(live); }
    hold.push_back(Seconds(t));

    t.restart();
    // Copies the working copy that MakeBackup left behind, so the copy step is timed alone.
    if (!CopyFileWithProgress(request.working_copy, request.target, {}, 0, 100)) std::printf("copy failed\n");
    copy_part.push_back(Seconds(t));

    t.restart();
    QString detail;
    // Restores from the copy on the volume over the live file, so the next round starts from the
    // restored file.
    if (RestoreBackup(request.target, live, {}, &detail) != RestoreOutcome::kDone) {
      std::printf("restore failed: %s\n", qPrintable(detail));
    }
    restore.push_back(Seconds(t));

    // The restore's parts are repeated on a scratch file, so inflating and checking can be timed
    // without touching the live file.
    const QString scratch = dir.filePath(QStringLiteral("scratch.sqlite"));
    t.restart();
    DecompressFile(request.target, scratch, {}, 0, 100);
    inflate_part.push_back(Seconds(t));
    t.restart();
    CheckDatabaseFile(scratch);
    check_qt.push_back(Seconds(t));
    // Each C API figure opens its own connection to the same scratch file, so the three checks can
    // be compared with one another and with the QtSql check.
    check_c.push_back(SqliteSeconds(scratch, "PRAGMA integrity_check"));
    quick_c.push_back(SqliteSeconds(scratch, "PRAGMA quick_check"));
    // A negative cache_size is in kibibytes, so -200000 asks for about 195 MiB of page cache;
    // mmap_size allows up to about 1 GB to be memory-mapped.
    mmap_c.push_back(SqliteSeconds(scratch, "PRAGMA mmap_size=1000000000; PRAGMA cache_size=-200000; PRAGMA integrity_check"));
    RemoveWithSidecars(scratch);
  }
  const double mb = size / 1048576.0;
  // Prints the median, the p95 and the throughput from the median. With a raw vector it also
  // prints raw/v for each round: zlib 1.8 s against backup 2.0 s gives 0.90, the target.
  auto line = [&](const char* what, const std::vector<double>& v, const std::vector<double>* raw) {
    std::printf("%-34s p50 %7.3f s  p95 %7.3f s  %7.1f MB/s", what, Pct(v, 0.5), Pct(v, 0.95), mb / Pct(v, 0.5));
    if (raw) {
      // The ratio in each round (same load), then its median.
      std::vector<double> ratio;
      // Pairs by index, so both vectors must hold one entry per round in the same order.
      for (size_t k = 0; k < v.size(); ++k) ratio.push_back((*raw)[k] / v[k]);
      std::printf("  x raw zlib: p50 %.2f (worst %.2f)", Pct(ratio, 0.5), *std::min_element(ratio.begin(), ratio.end()));
    }
    std::printf("\n");
  };
  // csize is the compressed size from the last round.
  std::printf("rounds: %d, compressed: %.1f MB (%.1f%%)\n", rounds, csize / 1048576.0, 100.0 * csize / size);
  line("raw zlib level 1 deflate (memory)", raw_def, nullptr);
  line("raw zlib inflate (memory)", raw_inf, nullptr);
  line("backup (whole)", backup, &raw_def);
  line("restore (whole)", restore, &raw_inf);
  std::printf("parts:\n");
  line("  hold + fold the log (no log)", hold, nullptr);
  line("  copy to the volume + fsync", copy_part, nullptr);
  line("  inflate to a file + fsync", inflate_part, &raw_inf);
  line("  check through QtSql", check_qt, nullptr);
  std::vector<double> check_ratio;
  // QtSql time divided by C API time for each round; above 1 means QtSql was slower.
  for (size_t k = 0; k < check_qt.size(); ++k) check_ratio.push_back(check_qt[k] / check_c[k]);
  line("  PRAGMA integrity_check, C API", check_c, nullptr);
  line("  PRAGMA quick_check, C API", quick_c, nullptr);
  line("  integrity_check, mmap, C API", mmap_c, nullptr);
  std::printf("  check QtSql / C API: p50 %.2f\n", Pct(check_ratio, 0.5));
  // What the other ways of taking a consistent copy would add.
  const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
  // VACUUM INTO fails when its target already exists and is not empty, so any earlier copy is
  // removed first.
  QFile::remove(copy);
  const double vacuum = SqliteSeconds(live, qPrintable(QStringLiteral("VACUUM INTO '%1'").arg(copy)));
  QFile::remove(copy);
  // The VACUUM INTO output is removed above, so the backup API writes into an empty file.
  const double online = OnlineBackupSeconds(live, copy);
  std::printf("consistent copy alternatives (C API, once): VACUUM INTO %.3f s, online backup API %.3f s\n", vacuum,
              online);
  // Compared with the load printed at the start, this shows whether other work ran during the
  // rounds.
  std::printf("load after: %s\n", qPrintable(LoadAvg()));
  return 0;
}
