#include <QtTest>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/data_words.h"
#include "data/database.h"
#include "data/fault_points.h"
#include "data/schema.h"
#include "data/yearly_files.h"
#include "support/fault_vfs.h"

using namespace cabdesk;
using testing::FaultVfs;

namespace {

// Fills the year-bound tables as a busy year does: their pages are what a new year must not keep.
void FillYear(const QString& file) {
  Database db(QStringLiteral("filler"));
  QCOMPARE(db.Open(file), OpenResult::kOk);
  Transaction t(db);
  const QString padding(200, QLatin1Char('x'));
  for (int i = 1; i <= 20000; ++i) {
    db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Target, Address) VALUES (:P1, :P1, :P2, :P2)"),
           {{QStringLiteral(":P1"), i}, {QStringLiteral(":P2"), padding}});
    db.Run(QStringLiteral("INSERT INTO Arshive (R, NameT, AddT) VALUES (:P1, :P2, :P2)"),
           {{QStringLiteral(":P1"), i}, {QStringLiteral(":P2"), padding}});
  }
  t.Commit();
}

QByteArray Digest(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&f);
  return hash.result();
}

// The disk fills just as the new year's file is compacted.
void FillDiskBeforeCompaction(const char* point) {
  if (qstrcmp(point, fault_points::kNewYearBeforeCompact) == 0) {
    FaultVfs::Install().Arm(testing::kFaultWrite, 1, SQLITE_FULL, /*persist=*/true);
  }
}

}  // namespace

class YearlyFilesTest : public QObject {
  Q_OBJECT
 private:
  static void MakeYear(const QString& folder, int year) {
    Database db(QStringLiteral("maker"));
    QCOMPARE(db.Create(YearFilePath(folder, year)), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO System (R, UserName) VALUES (1, 'admin')"));
    db.Run(QString::fromUtf8("INSERT INTO R_AS (Code, Vazeat, Temp, Komo) VALUES ('10', 'آماده', 1, 5000)"));
    db.Run(QStringLiteral("INSERT INTO Customer (Code, MB) VALUES ('5', 3)"));
    db.Run(QStringLiteral("INSERT INTO Morakhasi (Code, Name) VALUES (10, 'x')"));
    // A leave still open when the year ends, and one closed before.
    db.Run(QString::fromUtf8("INSERT INTO Morakhasi (Code, Name, \"DO\", DOI, \"TO\", DII, VZ) "
                             "VALUES (11, 'open', '1404/12/29', 14041229, '10:00:00 صبح', 0, 'نامعلوم')"));
    db.Run(QString::fromUtf8("INSERT INTO Morakhasi (Code, Name, \"DO\", DOI, DI, DII, TimeK, VZ) "
                             "VALUES (12, 'closed', '1404/12/28', 14041228, '1404/12/28', 14041228, '5', 'ثبت')"));
    for (const char* t : {"KarRozA", "DateKomo", "GMR", "GMR_Temp", "InputC", "OutPutC", "NobatSh", "Log", "Arshive"}) {
      db.Run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QString::fromLatin1(t)));
    }
    db.Run(QStringLiteral("UPDATE Target SET Code=%1").arg(year));
    db.Run(QStringLiteral("INSERT INTO Target (Code) VALUES (%1)").arg(year));
  }

 private Q_SLOTS:
  void sourceYear_data() {
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("source");
    QTest::newRow("nearest earlier wins") << QList<int>{1395, 1397} << 1397;
    QTest::newRow("earlier before later") << QList<int>{1396, 1399} << 1396;
    QTest::newRow("only later") << QList<int>{1400, 1402} << 1400;
    QTest::newRow("none") << QList<int>{} << 0;
  }
  void sourceYear() {
    QFETCH(QList<int>, present);
    QFETCH(int, source);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (int y : present) QFile(YearFilePath(folder, y)).open(QIODevice::WriteOnly);
    QCOMPARE(FindSourceYearFile(folder, 1398), source ? YearFilePath(folder, source) : QString());
    QCOMPARE(FolderHoldsYearFiles(folder), !present.isEmpty());
  }

  void newYearFileCarriesMasterDataOnly() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakeYear(folder, 1404);
    Database db(QStringLiteral("new_year"));
    QCOMPARE(CreateNewYearFile(db, folder, 1405), NewYearResult::kCreated);
    QVERIFY(!db.IsOpen());
    // The source year is kept and nothing temporary is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{QStringLiteral("1404.sqlite"), QStringLiteral("1405.sqlite")}));
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT UserName FROM System")).toString(), QStringLiteral("admin"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Vazeat FROM R_AS")).toString(), QString::fromUtf8("غايب"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Temp FROM R_AS")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Komo FROM R_AS")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT MB FROM Customer")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Morakhasi")).toInt(), 3);
    // No driver of these open leaves is on leave (10 is ready, 11 is gone): the year change closes
    // them as its own, dated the new year's first day, with no return time and no minutes; a
    // closed record keeps its outcome. (A driver on leave keeps his leave open: tst_night_leave.)
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Morakhasi WHERE DI IS NULL OR DI=''")).toInt(), 0);
    for (int code : {10, 11}) {
      QCOMPARE(db.Scalar(QStringLiteral("SELECT DI || ' ' || DII || ' ' || TimeK || ' ' || VZ || '|' || TI FROM Morakhasi "
                                        "WHERE Code=%1")
                             .arg(code))
                   .toString(),
               QStringLiteral("1405/01/01 14050101 0 %1|").arg(QString::fromUtf8(schema::kLeaveClosedByNewYear)));
    }
    QCOMPARE(db.Scalar(QStringLiteral("SELECT DI || ' ' || DII || ' ' || TimeK || ' ' || VZ FROM Morakhasi WHERE Code=12"))
                 .toString(),
             QString::fromUtf8("1404/12/28 14041228 5 ثبت"));
    for (const char* t : {"KarRozA", "DateKomo", "GMR", "GMR_Temp", "InputC", "OutPutC", "NobatSh", "Log", "Arshive"}) {
      QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toInt(), 0);
    }
    // The source year is untouched.
    Database old(QStringLiteral("old_year"));
    QCOMPARE(old.Open(YearFilePath(folder, 1404)), OpenResult::kOk);
    QCOMPARE(old.Scalar(QStringLiteral("SELECT COUNT(*) FROM KarRozA")).toInt(), 1);
  }

  // A driver who owed money last year starts the new year settled, with no service open: the
  // debt check does not refuse him on a balance of 0, and last year's file keeps his balance.
  void newYearCarriesConsistentDriverBalance() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakeYear(folder, 1404);
    {
      Database db(QStringLiteral("old"));
      QCOMPARE(db.Open(YearFilePath(folder, 1404)), OpenResult::kOk);
      db.Run(QString::fromUtf8("INSERT INTO R_AS (Code, Vazeat, Temp, Komo, Malek, T1, T2) VALUES "
                               "('11', 'سرويس', 7, 90000, 'دريافت از راننده', '23:40', 'مريم كاظمي'),"
                               "('12', 'آماده', 0, 3000, 'پرداخت به راننده', '08:00', 'علي رضايي')"));
    }
    Database db(QStringLiteral("new_year"));
    QCOMPARE(CreateNewYearFile(db, folder, 1405), NewYearResult::kCreated);
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QSqlQuery q = db.Run(QStringLiteral("SELECT Code, Komo, Malek, T1, T2, Vazeat, Temp FROM R_AS ORDER BY Code"));
    int drivers = 0;
    while (q.next()) {
      ++drivers;
      QCOMPARE(q.value(1).toInt(), 0);
      QCOMPARE(q.value(2).toString(), QString::fromUtf8("تسويه حساب شده"));
      QCOMPARE(q.value(3).toString(), QString());
      QCOMPARE(q.value(4).toString(), QString());
      QCOMPARE(q.value(5).toString(), QString::fromUtf8("غايب"));
      QCOMPARE(q.value(6).toInt(), 0);
    }
    q.finish();
    QCOMPARE(drivers, 3);
    // The debt check of the turn picker finds no one.
    QVERIFY(!db.Exists(QStringLiteral("Select * From R_As Where Malek=:P1 and Komo>=:P2"),
                       {{QStringLiteral(":P1"), QString::fromUtf8("دريافت از راننده")}, {QStringLiteral(":P2"), 0}}));
    db.Close();
    Database old(QStringLiteral("old_year"));
    QCOMPARE(old.Open(YearFilePath(folder, 1404)), OpenResult::kOk);
    QCOMPARE(old.Scalar(QStringLiteral("SELECT Malek FROM R_AS WHERE Code='11'")).toString(),
             QString::fromUtf8("دريافت از راننده"));
    QCOMPARE(old.Scalar(QStringLiteral("SELECT Komo FROM R_AS WHERE Code='11'")).toInt(), 90000);
  }

  // A crash left the temporary copy and a log beside it, the log holding a row written into a
  // copy of the same source: the next attempt's fresh copy must not take it in.
  void staleLogBesideTemporaryCopyIsRemoved() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakeYear(folder, 1404);
    const QString temp = YearFilePath(folder, 1405) + QStringLiteral(".new");
    const QString scratch = dir.filePath(QStringLiteral("scratch.sqlite"));
    QVERIFY(QFile::copy(YearFilePath(folder, 1404), scratch));
    {
      Database db(QStringLiteral("crashed"));
      QCOMPARE(db.Open(scratch), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO R_AS (Code, Name) VALUES ('666', 'ghost')"));
      QVERIFY(QFile::copy(scratch, temp));
      QVERIFY(QFile::copy(scratch + QStringLiteral("-wal"), temp + QStringLiteral("-wal")));
    }
    {
      // The left-over log really carries the row: opened as it lies, the copy shows it.
      QTemporaryDir probe_dir;
      const QString probe = probe_dir.filePath(QStringLiteral("p.sqlite"));
      QVERIFY(QFile::copy(temp, probe));
      QVERIFY(QFile::copy(temp + QStringLiteral("-wal"), probe + QStringLiteral("-wal")));
      Database p(QStringLiteral("probe"));
      QCOMPARE(p.Open(probe), OpenResult::kOk);
      QCOMPARE(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Code='666'")).toInt(), 1);
    }
    Database db(QStringLiteral("new_year"));
    QCOMPARE(CreateNewYearFile(db, folder, 1405), NewYearResult::kCreated);
    QVERIFY(!QFile::exists(temp + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(temp));
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Code='666'")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS")).toInt(), 1);
  }

  // Last year's services and calls leave no free pages behind in the new year's file: it is as
  // small as its registers, and in the mode that gives deleted rows' space back.
  void newYearFileIsCompact() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakeYear(folder, 1404);
    FillYear(YearFilePath(folder, 1404));
    const qint64 source_size = QFileInfo(YearFilePath(folder, 1404)).size();
    QVERIFY2(source_size > 8 * 1024 * 1024, qPrintable(QString::number(source_size)));
    Database db(QStringLiteral("new_year"));
    QCOMPARE(CreateNewYearFile(db, folder, 1405), NewYearResult::kCreated);
    const qint64 new_size = QFileInfo(YearFilePath(folder, 1405)).size();
    QVERIFY2(new_size * 20 < source_size, qPrintable(QStringLiteral("%1 of %2 bytes").arg(new_size).arg(source_size)));
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2);  // incremental
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT UserName FROM System")).toString(), QStringLiteral("admin"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM KarRozA")).toInt(), 0);
  }

  // The disk fills during the compaction: no new year's file, no temporary copy, last year's
  // file byte for byte as it was, and the cause named; once there is room the year is made.
  void fullDiskDuringCompactionLeavesSourceAndSaysWhy() {
    FaultVfs& vfs = FaultVfs::Install();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakeYear(folder, 1404);
    FillYear(YearFilePath(folder, 1404));
    {
      // Folded into the file first, so the bytes compared are all of it.
      Database settle(QStringLiteral("settle"));
      QCOMPARE(settle.Open(YearFilePath(folder, 1404)), OpenResult::kOk);
    }
    const QByteArray before = Digest(YearFilePath(folder, 1404));
    SetFaultHandler(&FillDiskBeforeCompaction);
    Database db(QStringLiteral("new_year"));
    QString detail;
    const NewYearResult made = CreateNewYearFile(db, folder, 1405, &detail);
    const int hits = vfs.Hits();
    SetFaultHandler(nullptr);
    vfs.Reset();
    QVERIFY(hits > 0);
    QCOMPARE(made, NewYearResult::kFailed);
    QVERIFY2(detail.contains(words::kCauseDiskFull), qPrintable(detail));
    QVERIFY2(detail.contains(QDir::toNativeSeparators(folder)), qPrintable(detail));
    QVERIFY(!db.IsOpen());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("1404.sqlite")});
    QCOMPARE(Digest(YearFilePath(folder, 1404)), before);

    QCOMPARE(CreateNewYearFile(db, folder, 1405, &detail), NewYearResult::kCreated);
    QCOMPARE(db.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Arshive")).toInt(), 0);
  }

  void noSourceMakesNothing() {
    QTemporaryDir dir;
    Database db(QStringLiteral("none"));
    QCOMPARE(CreateNewYearFile(db, dir.path() + QLatin1Char('/'), 1405), NewYearResult::kNoSource);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }
};

QTEST_GUILESS_MAIN(YearlyFilesTest)
#include "tst_yearly_files.moc"
