// Backup and restore of a yearly file: the round trip, the format other tools read, refused
// backups, and a restore killed half-way.
#include <QtTest>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <thread>
#include <zlib.h>

#include "data/database.h"
#include "data/platform_files.h"
#include "data/yearly_files.h"
#include "maintenance/backup.h"

using namespace cabdesk;

namespace {

using Snapshot = QMap<QString, QStringList>;

// Every row of every table of the file, in stored order.
Snapshot TakeSnapshot(const QString& file) {
  Snapshot s;
  Database db(QStringLiteral("snapshot"));
  if (db.Open(file) != OpenResult::kOk) return s;
  const QStringList tables = [&] {
    QStringList t;
    QSqlQuery q = db.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    while (q.next()) t << q.value(0).toString();
    return t;
  }();
  for (const QString& t : tables) {
    QSqlQuery q = db.Run(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
    QStringList rows;
    while (q.next()) {
      QStringList cols;
      for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        cols << (v.isNull() ? QStringLiteral("<null>") : v.toString());
      }
      rows << cols.join(QLatin1Char('|'));
    }
    s[t] = rows;
  }
  return s;
}

QByteArray Hash(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void WriteAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray Deflate(const QByteArray& raw) {
  uLongf size = compressBound(raw.size());
  QByteArray out(static_cast<int>(size), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
            raw.size(), 1);
  out.resize(static_cast<int>(size));
  return out;
}

// A yearly file with rows in every table; `bulk` rows of call log make it several megabytes.
void MakeYearFile(const QString& file, int bulk = 0) {
  Database db(QStringLiteral("maker"));
  QCOMPARE(db.Create(file), OpenResult::kOk);
  const char* const rows[] = {
      "INSERT INTO System (R, UserName, PassWord, Type, MG) VALUES (1, 'admin', 'h', '1', '111111111111')",
      "INSERT INTO Target (Code, Source, Target, Price) VALUES (1, 'آژانس', 'فرودگاه', 250000)",
      "INSERT INTO Customer (R, Code, Name, Family, Tel, MB) VALUES (1, '007', 'مريم', 'كاظمي', '02188776655', 2)",
      "INSERT INTO R_AS (R, Code, Name, Family, Vazeat, Komo, Malek, T1, T2) VALUES "
      "(1, '10', 'علي', 'رضايي', 'سرويس', 12000, 'دريافت از راننده', '10:15', 'مريم كاظمي')",
      "INSERT INTO NobatSh (R, Nobat, Code, NF) VALUES (1, '1', '10', 'علي رضايي')",
      "INSERT INTO DateKomo (R, Name, Date1) VALUES (1, 'x', '1405/01/02')",
      "INSERT INTO KarRozA (RR, R, Tarekh, Code_M, Code_R, Price, Komo, Pardakht, Tas) VALUES "
      "(1, 1, '1405/09/22', 7, '10', 250000, 12000.5, 'نشده', 0)",
      "INSERT INTO Service (\"1\", \"2\", CompanyName) VALUES (10, 1, 'آژانس نمونه')",
      "INSERT INTO InputC (R, Nobat, Code, NF, Vazeat) VALUES (1, '1', '10', 'علي', 'خروج')",
      "INSERT INTO OutPutC (R, Nobat, Code, NF, Vazeat) VALUES (1, '1', '10', 'علي', 'خروج')",
      "INSERT INTO GMR (Sal, Mah, GM) VALUES (1405, '9', 'x')",
      "INSERT INTO GMR_Temp (R, Name, Code) VALUES (1, 'y', '7')",
      "INSERT INTO GMR_Log (R, Sal, Mah) VALUES (1, 1405, '9')",
      "INSERT INTO Desks (Id, Name, Host, Pid, Seen) VALUES ('d1', 'Reception', 'pc-12', 1, 1)",
      "INSERT INTO Log (R, Line, TelT, DateT) VALUES (1, 2, '02188776655', '1405/09/22')",
      "INSERT INTO Arshive (R, Line, TelT, DateT) VALUES (1, 2, '02188776655', '1405/09/22')",
      "INSERT INTO Morakhasi (Code, Name, \"DO\", DII) VALUES (10, 'علي', '1405/09/01', 0)",
  };
  for (const char* sql : rows) db.Run(QString::fromUtf8(sql));
  if (bulk > 0) {
    Transaction t(db);
    db.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                          "INSERT INTO Arshive (R, Line, TelT, NameT) SELECT i, 1, hex(randomblob(8)), "
                          "hex(randomblob(400)) FROM n")
               .arg(bulk));
    t.Commit();
  }
  db.Close();
}

}  // namespace

class BackupTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // The live file, a backup of it and its snapshot, in a fresh folder per test.
  struct Fixture {
    QTemporaryDir dir;
    QString live, backup, working;
    Snapshot before;
    QByteArray hash;
  };
  static void Prepare(Fixture& f, int bulk = 0) {
    f.live = YearFilePath(f.dir.path() + QLatin1Char('/'), 1405);
    f.working = WorkingBackupPath(f.dir.filePath(QStringLiteral("DataBase")), 1405);
    f.backup = BackupFileOnVolume(f.dir.filePath(QStringLiteral("volume")), 1405);
    QDir().mkpath(f.dir.filePath(QStringLiteral("volume")));
    MakeYearFile(f.live, bulk);
    f.before = TakeSnapshot(f.live);
    QString detail;
    QCOMPARE(MakeBackup({f.live, f.working, f.backup}, {}, &detail), BackupOutcome::kDone);
    f.hash = Hash(f.live);
  }

 private Q_SLOTS:
  void names() {
    QCOMPARE(BackupFileName(1398), QStringLiteral("BackupCabDesk_1398.Zip"));
    QCOMPARE(BackupFileOnVolume(QStringLiteral("/media/usb"), 1398), QStringLiteral("/media/usb/BackupCabDesk_1398.Zip"));
    QCOMPARE(BackupFileOnVolume(QStringLiteral("/"), 1398), QStringLiteral("/BackupCabDesk_1398.Zip"));
    QCOMPARE(WorkingBackupPath(QStringLiteral("/opt/cabdesk/DataBase/"), 1398),
             QStringLiteral("/opt/cabdesk/DataBase/Backup/1398.Zip"));
  }

  void roundTripRestoresEveryTable() {
    Fixture f;
    Prepare(f);
    QCOMPARE(f.before.size(), 17);  // the fifteen tables, the draws' record and the desks
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    // The working copy and the backup on the volume are the same bytes.
    QCOMPARE(ReadAll(f.working), ReadAll(f.backup));
    // Every customer's data: readable by the owner alone, whatever the umask.
    QCOMPARE(FileMode(f.working), 0600);
    QCOMPARE(FileMode(f.backup), 0600);
    {
      Database db(QStringLiteral("work"));
      QCOMPARE(db.Open(f.live), OpenResult::kOk);
      db.Run(QStringLiteral("DELETE FROM KarRozA"));
      db.Run(QStringLiteral("UPDATE R_AS SET Komo=0"));
      db.Run(QStringLiteral("INSERT INTO Customer (R, Code) VALUES (2, '8')"));
    }
    QVERIFY(TakeSnapshot(f.live) != f.before);
    QList<int> steps;
    QString detail;
    QCOMPARE(RestoreBackup(f.backup, f.live, [&](int p) { steps << p; }, &detail), RestoreOutcome::kDone);
    QCOMPARE(TakeSnapshot(f.live), f.before);
    QCOMPARE(steps.last(), 100);
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    // Nothing temporary is left beside the live file.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("1405.sqlite")});
  }

  // A log left beside the file by a crash holds committed rows: the backup holds them too.
  void backupFoldsInLeftOverLog() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.sqlite"));
    const QString crashed = dir.filePath(QStringLiteral("1405.sqlite"));
    MakeYearFile(source);
    {
      Database db(QStringLiteral("writer"));
      QCOMPARE(db.Open(source), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (99, '99', 'in the log')"));
      // The file and its log as a crash would leave them.
      QVERIFY(QFile::exists(source + QStringLiteral("-wal")));
      QVERIFY(QFile::copy(source, crashed));
      QVERIFY(QFile::copy(source + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
    }
    const QString backup = dir.filePath(QStringLiteral("b.Zip"));
    QCOMPARE(MakeBackup({crashed, dir.filePath(QStringLiteral("w/1405.Zip")), backup}, {}), BackupOutcome::kDone);
    const QString inflated = dir.filePath(QStringLiteral("inflated.sqlite"));
    QCOMPARE(DecompressFile(backup, inflated, {}, 0, 100), InflateResult::kOk);
    Database db(QStringLiteral("reader"));
    QCOMPARE(db.Open(inflated), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Name FROM Customer WHERE R=99")).toString(), QStringLiteral("in the log"));
  }

  // The file is one zlib stream of the database, readable by any zlib.
  void backupInflatesWithPythonZlib() {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QSKIP("python3 not found");
    Fixture f;
    Prepare(f);
    const QByteArray head = ReadAll(f.backup).left(2);
    QCOMPARE(head, QByteArray("\x78\x01", 2));  // zlib header of level 1, default window
    const QString out = f.dir.filePath(QStringLiteral("python.sqlite"));
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zlib; open(sys.argv[2], 'wb').write(zlib.decompress(open(sys.argv[1], 'rb').read()))"),
                     f.backup, out});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(ReadAll(out), ReadAll(f.live));
    QCOMPARE(TakeSnapshot(out), f.before);
  }

  void refusedBackupLeavesLiveFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("bit flipped") << "flipped";
    QTest::newRow("not compressed") << "text";
    QTest::newRow("compressed, not a database") << "random";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("data after the stream") << "trailing";
    QTest::newRow("empty") << "empty";
  }
  void refusedBackupLeavesLiveFile() {
    QFETCH(QString, kind);
    Fixture f;
    Prepare(f);
    const QByteArray good = ReadAll(f.backup);
    QByteArray bad;
    if (kind == QLatin1String("truncated")) {
      bad = good.left(good.size() / 2);
    } else if (kind == QLatin1String("flipped")) {
      bad = good;
      bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x10);
    } else if (kind == QLatin1String("text")) {
      bad = QByteArray("PK\x03\x04 not a backup at all", 24);
    } else if (kind == QLatin1String("random")) {
      QByteArray raw(200000, '\0');
      for (int i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 2654435761u) >> 13);
      bad = Deflate(raw);
    } else if (kind == QLatin1String("foreign")) {
      const QString other = f.dir.filePath(QStringLiteral("other.sqlite"));
      {
        Database db(QStringLiteral("other"));
        db.Create(other);  // makes our tables; a foreign database has others
      }
      {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        c.setDatabaseName(other);
        QVERIFY(c.open());
        QSqlQuery q(c);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE Morakhasi")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Invoices (Id INTEGER)")));
        q.finish();
        c.close();
      }
      QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
      bad = Deflate(ReadAll(other));
    } else if (kind == QLatin1String("trailing")) {
      bad = good + QByteArray("extra");
    }
    WriteAll(f.backup, bad);
    QString detail;
    QCOMPARE(RestoreBackup(f.backup, f.live, {}, &detail), RestoreOutcome::kRefused);
    QVERIFY(!detail.isEmpty());
    QCOMPARE(Hash(f.live), f.hash);
    QVERIFY(!QFile::exists(RestoreTempPath(f.live)));
    QCOMPARE(TakeSnapshot(f.live), f.before);
  }

  // The file a restore replaces is kept, whole (its log folded in), beside the backups, and the
  // restore says where; the kept file opens with every change the restore took away.
  void restoreKeepsTheReplacedFile() {
    Fixture f;
    Prepare(f);
    {
      // A change still in the file's log, as a program that ended abruptly leaves it.
      Database db(QStringLiteral("newer"));
      QCOMPARE(db.Open(f.live), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (77, '77', 'newer work')"));
      QVERIFY(QFileInfo(f.live + QStringLiteral("-wal")).size() > 0);
      const QString crashed = f.dir.filePath(QStringLiteral("crashed"));
      QVERIFY(QDir().mkpath(crashed));
      QVERIFY(QFile::copy(f.live, crashed + QStringLiteral("/1405.sqlite")));
      QVERIFY(QFile::copy(f.live + QStringLiteral("-wal"), crashed + QStringLiteral("/1405.sqlite-wal")));
    }
    QVERIFY(QFile::remove(f.live));
    QVERIFY(QFile::rename(f.dir.filePath(QStringLiteral("crashed/1405.sqlite")), f.live));
    QVERIFY(QFile::rename(f.dir.filePath(QStringLiteral("crashed/1405.sqlite-wal")), f.live + QStringLiteral("-wal")));
    QString detail, kept;
    QList<int> steps;
    QCOMPARE(RestoreBackup(f.backup, f.live, [&](int p) { steps << p; }, &detail, &kept), RestoreOutcome::kDone);
    QCOMPARE(TakeSnapshot(f.live), f.before);
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(f.live).absolutePath() + QStringLiteral("/Backup"));
    QVERIFY2(QFileInfo(kept).fileName().startsWith(QStringLiteral("1405.before-restore-")), qPrintable(kept));
    QVERIFY(!QFile::exists(kept + QStringLiteral("-wal")));  // folded in, nothing beside it
    Database db(QStringLiteral("kept"));
    QCOMPARE(db.Open(kept), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Name FROM Customer WHERE R=77")).toString(), QStringLiteral("newer work"));
  }

  // A restore takes the file's lock first: while another program holds it (a second copy that
  // opened it) the restore is refused, saying so, and nothing changes; once it lets go the
  // restore goes through.
  void restoreRefusedWhileAnotherProgramHoldsTheFile() {
    Fixture f;
    Prepare(f);
    {
      Database db(QStringLiteral("change"));
      QCOMPARE(db.Open(f.live), OpenResult::kOk);
      db.Run(QStringLiteral("DELETE FROM KarRozA"));
    }
    const QByteArray live_hash = Hash(f.live);
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CABDESK_HOLD_FILE"), f.live);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), QStringList{});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    QString detail, kept;
    QCOMPARE(RestoreBackup(f.backup, f.live, {}, &detail, &kept), RestoreOutcome::kHeld);
    QVERIFY(detail.contains(f.live));
    QVERIFY(kept.isEmpty());
    QVERIFY(!QFile::exists(RestoreTempPath(f.live)));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(Hash(f.live), live_hash);
    QCOMPARE(RestoreBackup(f.backup, f.live, {}, &detail, &kept), RestoreOutcome::kDone);
    QCOMPARE(TakeSnapshot(f.live), f.before);
  }

  // The integrity check of a large backup moves the gauge while it runs.
  void integrityCheckShowsProgress() {
    Fixture f;
    // Large enough that the check outlasts several of the gauge's 40 ms ticks on a fast, idle machine.
    Prepare(f, 40000);
    QList<int> during;
    QVERIFY(CheckDatabaseFile(f.live, nullptr, [&](int p) { during << p; }, 80, 90));
    QVERIFY2(during.size() >= 3, qPrintable(QString::number(during.size())));
    QVERIFY(std::is_sorted(during.begin(), during.end()));
    QVERIFY(during.first() >= 80 && during.last() < 90);
    QVERIFY(during.last() > during.first());
  }

  // A program folder the user may not write to does not stop the backup: the working copy goes
  // to the user's cache instead.
  void workingCopyFindsAWritableFolder() {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("program"));
    WriteAll(blocked, QByteArray("a file where the folder would be"));
    const QString working = WritableWorkingBackupPath(blocked + QStringLiteral("/DataBase/"), 1405);
    QVERIFY(!working.startsWith(blocked));
    QVERIFY(working.endsWith(QStringLiteral("/Backup/1405.Zip")));
    QVERIFY(QFileInfo(QFileInfo(working).absolutePath()).isWritable());
    const QString beside = WritableWorkingBackupPath(dir.filePath(QStringLiteral("ok/DataBase/")), 1405);
    QCOMPARE(beside, WorkingBackupPath(dir.filePath(QStringLiteral("ok/DataBase/")), 1405));
  }

  void missingBackupChangesNothing() {
    Fixture f;
    Prepare(f);
    QVERIFY(QFile::remove(f.backup));
    QCOMPARE(RestoreBackup(f.backup, f.live, {}), RestoreOutcome::kMissing);
    QCOMPARE(Hash(f.live), f.hash);
  }

  // A restore killed at each stage (inflating, checking, before the rename) leaves the live file
  // as it was, and the next restore clears what it left.
  void killedRestoreLeavesLiveFile_data() {
    QTest::addColumn<int>("kill_at");
    QTest::newRow("inflating") << 40;
    QTest::newRow("checking") << 85;
    QTest::newRow("checked, not yet renamed") << 90;
  }
  void killedRestoreLeavesLiveFile() {
    QFETCH(int, kill_at);
    Fixture f;
    Prepare(f, 12000);
    QVERIFY(QFileInfo(f.backup).size() > 3 * (1 << 20));  // several pieces to inflate
    {
      Database db(QStringLiteral("change"));
      QCOMPARE(db.Open(f.live), OpenResult::kOk);
      db.Run(QStringLiteral("DELETE FROM Arshive WHERE R > 10"));
    }
    const QByteArray live_hash = Hash(f.live);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CABDESK_RESTORE_CHILD"), f.backup + QLatin1Char('\n') + f.live);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList{});
    QVERIFY(child.waitForStarted());
    bool killed = false;
    while (!killed && child.state() != QProcess::NotRunning) {
      child.waitForReadyRead(5000);
      while (child.canReadLine()) {
        const int p = child.readLine().trimmed().toInt();
        if (p >= kill_at) {
          child.kill();  // SIGKILL
          killed = true;
          break;
        }
      }
    }
    QVERIFY(killed);
    child.waitForFinished();
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(Hash(f.live), live_hash);
    {
      Database db(QStringLiteral("after"));
      QCOMPARE(db.Open(f.live), OpenResult::kOk);
      QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Arshive")).toInt(), 11);
    }
    QCOMPARE(RestoreBackup(f.backup, f.live, {}), RestoreOutcome::kDone);
    QCOMPARE(TakeSnapshot(f.live), f.before);
    QVERIFY(!QFile::exists(RestoreTempPath(f.live)));
  }
};

// The child of killedRestoreLeavesLiveFile: a restore that prints its progress and lingers at
// each step so the parent can kill it there.
int main(int argc, char** argv) {
  const QString hold = qEnvironmentVariable("CABDESK_HOLD_FILE");
  if (!hold.isEmpty()) {
    // Another program holding the file as this program holds it, until its input closes.
    QCoreApplication app(argc, argv);
    Database db(QStringLiteral("holder"));
    if (db.Open(hold) != OpenResult::kOk) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
  }
  const QByteArray child = qgetenv("CABDESK_RESTORE_CHILD");
  if (!child.isEmpty()) {
    QCoreApplication app(argc, argv);
    const QStringList paths = QString::fromLocal8Bit(child).split(QLatin1Char('\n'));
    const RestoreOutcome r = RestoreBackup(paths.value(0), paths.value(1), [](int p) {
      std::printf("%d\n", p);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    return r == RestoreOutcome::kDone ? 0 : 1;
  }
  QCoreApplication app(argc, argv);
  BackupTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
