#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/yearly_files.h"

using namespace cabdesk;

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
    // Every driver starts the year absent, so no leave stays open: the open one is closed as
    // cancelled, on the day it began; a closed record keeps its outcome.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Morakhasi WHERE DI IS NULL OR DI=''")).toInt(), 0);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT DI || ' ' || DII || ' ' || TimeK || ' ' || VZ FROM Morakhasi WHERE Code=11"))
                 .toString(),
             QString::fromUtf8("1404/12/29 14041229 0 حذف"));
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

  void noSourceMakesNothing() {
    QTemporaryDir dir;
    Database db(QStringLiteral("none"));
    QCOMPARE(CreateNewYearFile(db, dir.path() + QLatin1Char('/'), 1405), NewYearResult::kNoSource);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }
};

QTEST_GUILESS_MAIN(YearlyFilesTest)
#include "tst_yearly_files.moc"
