// The program ended by SIGTERM, SIGINT or SIGHUP closes as its own exit does: the year's file
// closed with its log folded in (no -wal left), the local ring socket removed, exit code 0.
#include <QtTest>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>

#include "calendar/jalali.h"
#include "data/database.h"
#include "data/yearly_files.h"
#include "shell/session.h"

using namespace cabdesk;

namespace {

bool WaitFor(const std::function<bool()>& ready, int ms) {
  QElapsedTimer t;
  t.start();
  while (!ready()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(50);
  }
  return true;
}

}  // namespace

class ExitSignalsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void endingSignalClosesLikeAnExit_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void endingSignalClosesLikeAnExit() {
    QFETCH(int, number);
    QTemporaryDir home;
    const QString tmp = home.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const int year = TodayJalali(QDateTime::currentDateTime()).left(4).toInt();
    const QString file = YearFilePath(home.filePath(QStringLiteral("CabDesk/DataBase/")), year);
    {
      // This year's file with a committed change still in its log, as an abrupt end leaves it.
      Database db(QStringLiteral("maker"));
      QVERIFY(CreateFirstDatabase(db, file, QStringLiteral("admin"), QStringLiteral("secret1")));
      db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (5, '5', 'in the log')"));
      QVERIFY(QFile::copy(file, file + QStringLiteral(".c")));
      QVERIFY(QFile::copy(file + QStringLiteral("-wal"), file + QStringLiteral(".c-wal")));
    }
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(file + QStringLiteral(".c"), file));
    QVERIFY(QFile::rename(file + QStringLiteral(".c-wal"), file + QStringLiteral("-wal")));

    const QString user = QStringLiteral("sig%1_%2").arg(QCoreApplication::applicationPid()).arg(number);
    const QString socket = tmp + QStringLiteral("/cabdesk-ring-") + user;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("USER"), user);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(CABDESK_PROGRAM), QStringList{});
    QVERIFY(program.waitForStarted());
    // The ring socket is made once the year's file is open.
    QVERIFY(WaitFor([&] { return QFile::exists(socket) || program.state() == QProcess::NotRunning; }, 30000));
    QVERIFY(QFile::exists(socket));
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(program.processId()), number), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(socket));
    {
      // The change that was in the log is in the file itself now.
      QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
      raw.setDatabaseName(file);
      QVERIFY(raw.open());
      QSqlQuery q(raw);
      QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Customer WHERE R=5")));
      QVERIFY(q.next());
      QCOMPARE(q.value(0).toString(), QStringLiteral("in the log"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
  }
};

QTEST_GUILESS_MAIN(ExitSignalsTest)
#include "tst_exit_signals.moc"
