// Three desks on one server database at once: three desk_worker processes register services at
// the queues' heads, take calls for quick registration, end services, log calls and move turns,
// all against the same year's database. Afterwards no driver is out on two services, every
// service number (R of its day, RR) and call number is unique, every service and end a desk
// reported as committed is in the database with its driver, and no operation failed without a
// message. DESKS_SECONDS sets how long the desks work (20 s by default; 60 or more by hand).
// Runs against the throwaway cluster (ctest -L postgresql); skipped on the SQLite file, which one
// program holds alone. One phone call heard by every desk at once is logged once, on the server
// and on the file.
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "data/database.h"
#include "data/yearly_files.h"
#include "drivers/driver_entry.h"
#include "drivers/turn_queues.h"
#include "support/state_invariants.h"

using namespace cabdesk;

namespace {

const QString kWorkDate = QStringLiteral("1405/09/22");
constexpr int kDesks = 3;
constexpr int kDrivers = 8;

void MakeFixture(const QString& file) {
  Database db(QStringLiteral("desks_fixture"));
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

// What the desks reported.
struct Reports {
  std::map<qint64, QString> services;  // RR -> driver
  QStringList doubled;                 // a number reported by two commits
  QSet<qint64> ended;
  QSet<QString> calls;  // "date R line"
  QStringList with_message, silent, unreadable;
  int refusals = 0, moves = 0;

  void Read(int desk, const QByteArray& out) {
    for (const QByteArray& raw : out.split('\n')) {
      const QString line = QString::fromUtf8(raw);
      if (line.isEmpty() || line == QLatin1String("ready") || line == QLatin1String("done")) continue;
      const QStringList f = line.split(QLatin1Char(' '));
      if (f[0] == QLatin1String("S") && f.size() == 3) {
        if (services.count(f[1].toLongLong())) doubled << QStringLiteral("RR %1 reported twice").arg(f[1]);
        services[f[1].toLongLong()] = f[2];
      } else if (f[0] == QLatin1String("E") && f.size() == 2) {
        if (ended.contains(f[1].toLongLong())) doubled << QStringLiteral("RR %1 ended twice").arg(f[1]);
        ended.insert(f[1].toLongLong());
      } else if (f[0] == QLatin1String("C") && f.size() == 4) {
        const QString key = f.mid(1).join(QLatin1Char(' '));
        if (calls.contains(key)) doubled << QStringLiteral("call %1 reported twice").arg(key);
        calls.insert(key);
      } else if (f[0] == QLatin1String("M")) {
        ++moves;
      } else if (f[0] == QLatin1String("N")) {
        ++refusals;
      } else if (f[0] == QLatin1String("F")) {
        with_message << QStringLiteral("desk %1: %2").arg(desk).arg(line);
      } else if (f[0] == QLatin1String("X")) {
        silent << QStringLiteral("desk %1: %2").arg(desk).arg(line);
      } else {
        unreadable << QStringLiteral("desk %1: %2").arg(desk).arg(line);
      }
    }
  }
};

// Every rule the database breaks against what the desks reported; empty when it holds.
QString CheckAfterDesks(const QString& file, const Reports& reports) {
  Database db(QStringLiteral("desks_check"));
  QString detail;
  if (db.Open(file, &detail) != OpenResult::kOk) return QStringLiteral("the database does not open: ") + detail;
  QStringList broken;
  const QString state = testing::CheckStateInvariants(db, QueueLayout::kTwoPart);
  if (!state.isEmpty()) broken << state;
  std::map<qint64, std::pair<QString, QString>> services;  // RR -> (driver, TimeI)
  QSqlQuery q = db.Run(QStringLiteral("Select RR, Code_R, TimeI From KarRozA"));
  while (q.next()) services[q.value(0).toLongLong()] = {q.value(1).toString(), q.value(2).toString()};
  for (const auto& [rr, driver] : reports.services) {
    const auto it = services.find(rr);
    if (it == services.end()) broken << QStringLiteral("service RR %1 is lost").arg(rr);
    else if (it->second.first != driver) broken << QStringLiteral("service RR %1 has driver %2, not %3").arg(rr).arg(it->second.first, driver);
  }
  for (qint64 rr : reports.ended) {
    const auto it = services.find(rr);
    if (it == services.end() || it->second.second == QLatin1String("0")) broken << QStringLiteral("the end of RR %1 is lost").arg(rr);
  }
  if (services.size() != reports.services.size()) {
    broken << QStringLiteral("%1 services in the database, %2 reported").arg(services.size()).arg(reports.services.size());
  }
  QSet<QString> logged;
  q = db.Run(QStringLiteral("Select DateT, R, Line From Log"));
  while (q.next()) logged.insert(QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
  q.finish();
  for (const QString& call : reports.calls) {
    if (!logged.contains(call)) broken << QStringLiteral("call %1 is lost").arg(call);
  }
  return broken.join(QLatin1Char('\n'));
}

}  // namespace

class DesksConcurrencyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every desk's source hears the same phone call at the same moment and each desk logs it at
  // once: one call row, and every desk shows that call. On the file the programs take turns.
  void desksHearingOneCallLogItOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    {
      Database db(QStringLiteral("ring_fixture"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
    }
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int d = 0; d < kDesks; ++d) {
      auto p = std::make_unique<QProcess>();
      p->start(QStringLiteral(DESK_WORKER), {file, QStringLiteral("ring"), QStringLiteral("2"), QStringLiteral("09127654321"),
                                             kWorkDate, QString::number(start)});
      QVERIFY2(p->waitForStarted(30000), qPrintable(p->errorString()));
      desks.push_back(std::move(p));
    }
    QSet<QString> calls;
    int merged = 0;
    for (int d = 0; d < kDesks; ++d) {
      QProcess& p = *desks[d];
      QVERIFY2(p.waitForFinished(60000), "a desk did not finish");
      const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
      QVERIFY2(p.exitCode() == 0 && out.startsWith(QLatin1String("C ")),
               qPrintable(QStringLiteral("desk %1: %2 %3").arg(d).arg(out, QString::fromUtf8(p.readAllStandardError()))));
      calls.insert(out.section(QLatin1Char(' '), 0, 3));
      merged += out.endsWith(QLatin1String(" 1")) ? 1 : 0;
    }
    QCOMPARE(calls.size(), 1);
    QCOMPARE(merged, kDesks - 1);
    Database db(QStringLiteral("ring_check"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from Log")).toInt(), 1);
    QCOMPARE(db.Scalar(QStringLiteral("select count(*) from Arshive")).toInt(), 1);
    QCOMPARE(QStringLiteral("C %1 %2 2").arg(kWorkDate, db.Scalar(QStringLiteral("select R from Log")).toString()),
             *calls.begin());
  }

  void threeDesksAtOnceLoseAndDoubleNothing() {
    if (DefaultDatabaseServer().backend != Backend::kPostgres) {
      QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    }
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("DESKS_SECONDS", &ok);
    if (!ok || seconds <= 0) seconds = 20;
    qInfo("three desks for %d s (DESKS_SECONDS)", seconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    MakeFixture(file);
    if (QTest::currentTestFailed()) return;

    std::vector<std::unique_ptr<QProcess>> desks;
    for (int d = 0; d < kDesks; ++d) {
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::SeparateChannels);
      p->start(QStringLiteral(DESK_WORKER), {file, QString::number(1405 + d), QString::number(seconds), kWorkDate});
      QVERIFY2(p->waitForStarted(30000), qPrintable(p->errorString()));
      desks.push_back(std::move(p));
    }
    Reports reports;
    for (int d = 0; d < kDesks; ++d) {
      QProcess& p = *desks[d];
      QVERIFY2(p.waitForFinished((seconds + 300) * 1000), "a desk did not finish");
      const QByteArray out = p.readAllStandardOutput();
      QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
               qPrintable(QStringLiteral("desk %1 exited with %2: %3").arg(d).arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()))));
      QVERIFY2(out.endsWith("done\n"), qPrintable(QStringLiteral("desk %1 did not reach its end").arg(d)));
      // Every desk got work done, not only refusals.
      QVERIFY2(out.contains("\nS ") && out.contains("\nC "), qPrintable(QStringLiteral("desk %1 committed nothing").arg(d)));
      reports.Read(d, out);
    }
    qInfo("%zu services, %lld ended, %lld calls, %d turns moved, %d refusals, %lld failures with a message",
          reports.services.size(), static_cast<long long>(reports.ended.size()), static_cast<long long>(reports.calls.size()),
          reports.moves, reports.refusals, static_cast<long long>(reports.with_message.size()));
    for (const QString& f : reports.with_message) qInfo("%s", qPrintable(f));
    QVERIFY2(reports.silent.isEmpty(), qPrintable(reports.silent.join(QLatin1Char('\n'))));
    QVERIFY2(reports.unreadable.isEmpty(), qPrintable(reports.unreadable.join(QLatin1Char('\n'))));
    QVERIFY2(reports.doubled.isEmpty(), qPrintable(reports.doubled.join(QLatin1Char('\n'))));
    QVERIFY(!reports.ended.isEmpty());
    const QString broken = CheckAfterDesks(file, reports);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
  }
};

QTEST_GUILESS_MAIN(DesksConcurrencyTest)
#include "tst_desks_concurrency.moc"
