// A working program killed at any moment loses nothing it committed and leaves a sound file.
// crash_worker registers services, ends them, settles drivers and logs calls on a small yearly
// file and is killed (SIGKILL) after a random delay, again and again. After each kill the file
// opens the way the program opens it, passes PRAGMA integrity_check, keeps every service, end,
// settlement and call the worker reported as committed, and the drivers' state agrees.
// CRASH_SEED picks the delays (printed at the start); CRASH_KILLS makes a longer run.
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cmath>
#include <map>
#include <random>

#include "data/database.h"
#include "data/fault_points.h"
#include "data/yearly_files.h"
#include "drivers/driver_entry.h"
#include "drivers/turn_queues.h"
#include "shell/session.h"
#include "shell/users.h"
#include "support/state_invariants.h"

using namespace cabdesk;

namespace {

const QString kWorkDate = QStringLiteral("1405/09/22");
constexpr int kDrivers = 6;

// What the worker reported as committed, over every run so far.
struct Committed {
  std::map<qint64, QString> services;  // RR -> driver
  QSet<qint64> ended;
  QSet<qint64> settlements;            // DateKomo R
  QSet<QPair<int, int>> calls;         // (R, Line) of the work date
  int ready_runs = 0;                  // runs killed after the file was open

  void Read(const QByteArray& out) {
    const QList<QByteArray> lines = out.split('\n');
    // The last piece has no newline: a line cut by the kill, or nothing.
    for (int i = 0; i + 1 < lines.size(); ++i) {
      const QList<QByteArray> f = lines[i].split(' ');
      if (f[0] == "ready") ++ready_runs;
      else if (f[0] == "S" && f.size() == 3) services[f[1].toLongLong()] = QString::fromLatin1(f[2]);
      else if (f[0] == "E" && f.size() == 2) ended.insert(f[1].toLongLong());
      else if (f[0] == "T" && f.size() == 3) settlements.insert(f[2].toLongLong());
      else if (f[0] == "C" && f.size() == 3) calls.insert({f[1].toInt(), f[2].toInt()});
      else qFatal("unreadable worker line: %s", lines[i].constData());
    }
  }
};

void MakeFixture(const QString& file) {
  Database db(QStringLiteral("crash_fixture"));
  QCOMPARE(db.Create(file), OpenResult::kOk);
  // Out-of-city threshold 1000, debt threshold far away, two-part queues, no slip.
  db.Run(QStringLiteral(R"(Insert Into Service ("2", "3", "15", "16", "17", "20", "21") Values (5, 1000, 100000000, 800, 2, 0, 30))"));
  for (int i = 1; i <= kDrivers; ++i) {
    DriverForm f;
    f.code = QString::number(i);
    f.name = QStringLiteral("N%1").arg(i);
    f.family = QStringLiteral("F%1").arg(i);
    f.sh_sh = QString::number(1000 + i);
    f.np = QStringLiteral("P");
    f.type = QStringLiteral("Pride");
    f.number_g = QStringLiteral("5555");
    f.tp_b = QStringLiteral("1406/01/01");
    f.tarekh_h = QStringLiteral("1405/01/01");
    f.number_m = QStringLiteral("12-345");
    QCOMPARE(AddDriver(db, f), SaveDriverResult::kSaved);
    QCOMPARE(EnterQueues(db, QueueLayout::kTwoPart, f.code, f.name + QLatin1Char(' ') + f.family, [] { return false; }),
             EnterResult::kEntered);
  }
}

// Every rule the file breaks after a kill, one per line; empty when it is sound.
QString CheckAfterKill(const QString& file, const Committed& committed) {
  Database db(QStringLiteral("crash_check"));
  QString detail;
  const OpenResult opened = db.Open(file, &detail);
  if (opened != OpenResult::kOk) return QStringLiteral("the program does not open the file (%1): %2").arg(static_cast<int>(opened)).arg(detail);
  QStringList broken;
  try {
    OpenDatabaseTables(db);
    const QString integrity = db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok")) broken << QStringLiteral("integrity_check: ") + integrity;
    const QString state = testing::CheckStateInvariants(db, QueueLayout::kTwoPart);
    if (!state.isEmpty()) broken << state;

    std::map<qint64, std::pair<QString, QString>> services;  // RR -> (driver, TimeI)
    QSqlQuery q = db.Run(QStringLiteral("Select RR, Code_R, TimeI From KarRozA"));
    while (q.next()) services[q.value(0).toLongLong()] = {q.value(1).toString(), q.value(2).toString()};
    for (const auto& [rr, driver] : committed.services) {
      const auto it = services.find(rr);
      if (it == services.end()) broken << QStringLiteral("service RR %1 is lost").arg(rr);
      else if (it->second.first != driver) broken << QStringLiteral("service RR %1 has driver %2, not %3").arg(rr).arg(it->second.first, driver);
      else if (committed.ended.contains(rr) && it->second.second == QLatin1String("0")) broken << QStringLiteral("the end of service RR %1 is lost").arg(rr);
    }
    QSet<qint64> settlements;
    q = db.Run(QStringLiteral("Select R From DateKomo"));
    while (q.next()) settlements.insert(q.value(0).toLongLong());
    for (qint64 r : committed.settlements) {
      if (!settlements.contains(r)) broken << QStringLiteral("settlement %1 is lost").arg(r);
    }
    for (const QString& table : {QStringLiteral("Log"), QStringLiteral("Arshive")}) {
      QSet<QPair<int, int>> calls;
      q = db.Run(QStringLiteral("Select R, Line From %1 where DateT=:P1").arg(table), {{QStringLiteral(":P1"), kWorkDate}});
      while (q.next()) calls.insert({q.value(0).toInt(), q.value(1).toInt()});
      for (const auto& call : committed.calls) {
        if (!calls.contains(call)) broken << QStringLiteral("call %1 on line %2 is lost from %3").arg(call.first).arg(call.second).arg(table);
      }
    }
    q.finish();
  } catch (const std::exception& e) {
    broken << QStringLiteral("reading the file failed: ") + QString::fromUtf8(e.what());
  }
  db.Close();
  return broken.join(QLatin1Char('\n'));
}

int EnvNumber(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

}  // namespace

class CrashRecoveryTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void killedAtRandomMomentsLosesNothing() {
    const int kills = EnvNumber("CRASH_KILLS", 200);
    const unsigned seed = static_cast<unsigned>(EnvNumber("CRASH_SEED", 1405));
    qInfo("crash test: seed %u, %d kills (CRASH_SEED, CRASH_KILLS)", seed, kills);
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    MakeFixture(file);
    if (QTest::currentTestFailed()) return;

    Committed committed;
    for (int kill = 1; kill <= kills; ++kill) {
      // Now and then while the worker starts and opens the file, mostly while it works: then the
      // delay counts from its "ready", however long a loaded machine takes to start it.
      const bool at_start = pick(0, 9) == 0;
      const int delay_ms = at_start ? pick(0, 40) : pick(1, 200);
      QProcess worker;
      worker.setProcessChannelMode(QProcess::SeparateChannels);
      worker.start(QStringLiteral(CRASH_WORKER), {file, QString::number(pick(1, 1 << 30)), kWorkDate});
      QVERIFY2(worker.waitForStarted(10000), qPrintable(worker.errorString()));
      const QString where = QStringLiteral("seed %1, kill %2, %3 ms after %4")
                                .arg(seed).arg(kill).arg(delay_ms).arg(QLatin1String(at_start ? "its start" : "ready"));
      QByteArray out;
      while (!at_start && !out.startsWith("ready\n") && worker.state() == QProcess::Running) {
        worker.waitForReadyRead(1000);
        out += worker.readAllStandardOutput();
      }
      QThread::msleep(static_cast<unsigned long>(delay_ms));
      worker.kill();
      QVERIFY(worker.waitForFinished(10000));
      QVERIFY2(worker.exitStatus() == QProcess::CrashExit,
               qPrintable(where + QStringLiteral(": the worker stopped by itself: ") + QString::fromLocal8Bit(worker.readAllStandardError())));
      // A sanitizer report aborts the worker too (a crash exit like the kill): it shows on stderr.
      const QByteArray said = worker.readAllStandardError();
      QVERIFY2(said.isEmpty(), qPrintable(where + QStringLiteral(": the worker said: ") + QString::fromLocal8Bit(said)));
      committed.Read(out + worker.readAllStandardOutput());
      const QString broken = CheckAfterKill(file, committed);
      QVERIFY2(broken.isEmpty(), qPrintable(where + QStringLiteral(":\n") + broken));
    }
    qInfo("committed before the kills: %zu services, %d ended, %d settlements, %d calls; %d runs killed at work",
          committed.services.size(), static_cast<int>(committed.ended.size()), static_cast<int>(committed.settlements.size()),
          static_cast<int>(committed.calls.size()), committed.ready_runs);
    // The kills fell while every kind of work was going on, not only before it began.
    QVERIFY(committed.ready_runs > kills / 2);
    QVERIFY(!committed.ended.isEmpty() && !committed.settlements.isEmpty() && !committed.calls.isEmpty());
  }

  // The first start makes the yearly file and its administrator; killed at any moment of that,
  // it leaves either no yearly file (the next start asks again and succeeds) or a whole one the
  // administrator signs in to.
  void killedWhileMakingTheFirstFile() {
    const int kills = qMax(30, EnvNumber("CRASH_KILLS", 200) / 5);
    const unsigned seed = static_cast<unsigned>(EnvNumber("CRASH_SEED", 1405));
    std::mt19937 rng(seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("DataBase/1405.sqlite"));
    int whole = 0, none = 0;
    for (int kill = 1; kill <= kills; ++kill) {
      // Spread evenly over orders of magnitude, 1 ms to 4 s: the making takes a fraction of a
      // second on an idle machine and seconds on a loaded one.
      const int delay_ms = static_cast<int>(std::pow(10.0, std::uniform_real_distribution<double>(0, 3.6)(rng)));
      QProcess worker;
      worker.start(QStringLiteral(CRASH_WORKER), {QStringLiteral("create"), file});
      QVERIFY2(worker.waitForStarted(10000), qPrintable(worker.errorString()));
      // The delay counts from the start of the making, however long the program takes to start.
      QByteArray out;
      while (!out.startsWith("started\n") && worker.state() == QProcess::Running) {
        worker.waitForReadyRead(1000);
        out += worker.readAllStandardOutput();
      }
      QThread::msleep(static_cast<unsigned long>(delay_ms));
      worker.kill();
      QVERIFY(worker.waitForFinished(10000));
      const QString where = QStringLiteral("seed %1, kill %2 after %3 ms").arg(seed).arg(kill).arg(delay_ms);
      QVERIFY2(worker.exitStatus() == QProcess::CrashExit,
               qPrintable(where + QStringLiteral(": the worker stopped by itself: ") + QString::fromLocal8Bit(worker.readAllStandardError())));
      const QByteArray said = worker.readAllStandardError();
      QVERIFY2(said.isEmpty(), qPrintable(where + QStringLiteral(": the worker said: ") + QString::fromLocal8Bit(said)));
      if (!QFileInfo::exists(file)) {
        ++none;
        continue;
      }
      ++whole;
      {
        Database db(QStringLiteral("crash_first_file"));
        QString detail;
        QVERIFY2(db.Open(file, &detail) == OpenResult::kOk, qPrintable(where + QStringLiteral(": ") + detail));
        QCOMPARE(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY2(CheckCredentials(db, QStringLiteral("admin"), QStringLiteral("secret")).has_value(),
                 qPrintable(where + QStringLiteral(": no administrator")));
      }
      for (const char* suffix : {"", "-wal", "-journal"}) QFile::remove(file + QLatin1String(suffix));
    }
    qInfo("first file: seed %u, %d kills, %d left it whole, %d left none", seed, kills, whole, none);
    // Whatever the last kill left behind, the next first start makes the file.
    if (!QFileInfo::exists(file)) {
      Database db(QStringLiteral("crash_first_file"));
      QVERIFY(CreateFirstDatabase(db, file, QStringLiteral("admin"), QStringLiteral("secret")));
      QVERIFY(CheckCredentials(db, QStringLiteral("admin"), QStringLiteral("secret")).has_value());
    }
  }

  // The same first start killed exactly at each of its steps (the worker stops at the fault point
  // and says so): before the rename no yearly file exists and the next start makes it, dropping
  // what was left under the temporary name; from the rename on the file is whole and the
  // administrator signs in.
  void killedAtEachStepOfTheFirstFile_data() {
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<bool>("yearly_left");
    QTest::addColumn<bool>("temp_whole");
    QTest::newRow("tables made, no administrator yet") << QByteArray(fault_points::kFirstFileTempMade) << false << false;
    QTest::newRow("whole under the temporary name") << QByteArray(fault_points::kFirstFileBeforeRename) << false << true;
    QTest::newRow("renamed, not yet reopened") << QByteArray(fault_points::kFirstFileRenamed) << true << false;
    QTest::newRow("made and open") << QByteArray() << true << false;
  }
  void killedAtEachStepOfTheFirstFile() {
    QFETCH(QByteArray, point);
    QFETCH(bool, yearly_left);
    QFETCH(bool, temp_whole);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("DataBase/1405.sqlite"));
    const QString temp = file + QStringLiteral(".new");
    QStringList args{QStringLiteral("create"), file};
    if (!point.isEmpty()) args << QString::fromLatin1(point);
    const QByteArray awaited = point.isEmpty() ? QByteArray("created\n") : "at " + point + '\n';

    QProcess worker;
    worker.start(QStringLiteral(CRASH_WORKER), args);
    QVERIFY2(worker.waitForStarted(10000), qPrintable(worker.errorString()));
    QByteArray out;
    while (!out.endsWith(awaited) && worker.state() == QProcess::Running) {
      worker.waitForReadyRead(1000);
      out += worker.readAllStandardOutput();
    }
    QVERIFY2(out == "started\n" + awaited, qPrintable(QString::fromLocal8Bit(out + worker.readAllStandardError())));
    worker.kill();
    QVERIFY(worker.waitForFinished(10000));
    QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
    QCOMPARE(worker.readAllStandardError(), QByteArray());

    QCOMPARE(QFileInfo::exists(file), yearly_left);
    if (temp_whole) {
      // Everything is in the temporary file already; only its name is missing.
      Database db(QStringLiteral("crash_first_temp"));
      QString detail;
      QVERIFY2(db.Open(temp, &detail) == OpenResult::kOk, qPrintable(detail));
      QCOMPARE(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
      QVERIFY(CheckCredentials(db, QStringLiteral("admin"), QStringLiteral("secret")).has_value());
    }
    if (!yearly_left) {
      // The next first start makes the file, whatever was left under the temporary name.
      Database db(QStringLiteral("crash_first_file"));
      QString detail;
      QVERIFY2(CreateFirstDatabase(db, file, QStringLiteral("admin"), QStringLiteral("other"), &detail), qPrintable(detail));
      db.Close();
    }
    const QString password = yearly_left ? QStringLiteral("secret") : QStringLiteral("other");
    Database db(QStringLiteral("crash_first_file"));
    QString detail;
    QVERIFY2(db.Open(file, &detail) == OpenResult::kOk, qPrintable(detail));
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QVERIFY(CheckCredentials(db, QStringLiteral("admin"), password).has_value());
    QCOMPARE(db.Scalar(QStringLiteral("Select Count(*) From System")).toInt(), 1);
    QVERIFY2(!QFileInfo::exists(temp), "the temporary file stayed beside the yearly one");
  }
};

int main(int argc, char** argv) {
  // QtTest stops a test function after five minutes; a long run by hand takes longer.
  if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qMax(300000LL, 3000LL * EnvNumber("CRASH_KILLS", 200))));
  }
  QCoreApplication app(argc, argv);
  CrashRecoveryTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_crash_recovery.moc"
