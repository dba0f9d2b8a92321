// Midnight passing while the program starts: the working date was computed before the file
// opened, and the first clock tick comes after midnight. The day must still change.
#include <QtTest>

#include <QTemporaryDir>

#include "data/database.h"
#include "data/yearly_files.h"
#include "shell/program_state.h"
#include "shell/session.h"

using namespace cabdesk;

class StartNearMidnightTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void firstTickAfterMidnight_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("first_tick");
    QTest::addColumn<QString>("work_date");
    QTest::addColumn<int>("change");
    QTest::newRow("ordinary night") << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 800))
                                    << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1)) << "1405/09/23"
                                    << int(DayChange::kNewDay);
    QTest::newRow("new year's night") << QDateTime(QDate(2027, 3, 20), QTime(23, 59, 59, 800))
                                      << QDateTime(QDate(2027, 3, 21), QTime(0, 0, 2)) << "1406/01/01"
                                      << int(DayChange::kNewYearRestart);
    QTest::newRow("no midnight") << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58))
                                 << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)) << "1405/09/22"
                                 << int(DayChange::kSameDay);
  }
  void firstTickAfterMidnight() {
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, first_tick);
    QFETCH(QString, work_date);
    QFETCH(int, change);
    QTemporaryDir dir;
    ProgramState state;
    Database db(QStringLiteral("day"));
    // Start-up computes the working date from its clock, then opens (here: makes) the file.
    InitProgramState(state, start, dir.path(), dir.path());
    QVERIFY(CreateFirstDatabase(db, YearFileFromBase(state.database_base_path), QStringLiteral("admin"),
                                QStringLiteral("secret")));
    QDate last_day;  // the main window's clock has not ticked yet
    QCOMPARE(int(RollOverIfNewDay(db, state, first_tick, last_day)), change);
    QCOMPARE(state.work_date, work_date);
    QCOMPARE(last_day, first_tick.date());
    if (change == int(DayChange::kNewYearRestart)) QVERIFY(QFile::exists(YearFilePath(state.database_folder, 1406)));
    // The next tick of the same day changes nothing more.
    if (change == int(DayChange::kNewDay)) {
      QCOMPARE(RollOverIfNewDay(db, state, first_tick.addSecs(1), last_day), DayChange::kSameDay);
      QVERIFY(db.IsOpen());
    }
  }

  // While a backup or restore has the file closed, midnight waits for the file to be open again.
  void dayChangeWaitsWhileTheFileIsClosed() {
    QTemporaryDir dir;
    ProgramState state;
    Database db(QStringLiteral("closed"));
    InitProgramState(state, QDateTime(QDate(2026, 12, 13), QTime(23, 0)), dir.path(), dir.path());
    const QString file = YearFileFromBase(state.database_base_path);
    QVERIFY(CreateFirstDatabase(db, file, QStringLiteral("admin"), QStringLiteral("secret")));
    QDate last_day;
    db.Close();
    const QDateTime after = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1));
    QCOMPARE(RollOverIfNewDay(db, state, after, last_day), DayChange::kSameDay);
    QVERIFY(!db.IsOpen());  // not opened under the restore
    QCOMPARE(state.work_date, QStringLiteral("1405/09/22"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    QCOMPARE(RollOverIfNewDay(db, state, after.addSecs(5), last_day), DayChange::kNewDay);
    QCOMPARE(state.work_date, QStringLiteral("1405/09/23"));
  }
};

QTEST_GUILESS_MAIN(StartNearMidnightTest)
#include "tst_start_near_midnight.moc"
