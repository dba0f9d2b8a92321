// A desk outliving its server: the server restarted between statements, inside a transaction,
// under an open registration window, a desk's session ended from outside, a sign-in while the
// server is down, calls that arrive meanwhile. Each desk notices, says so, connects again, listens
// again and goes on; nothing typed is lost, nothing is half-written or written twice.
//
// The server is a cluster of the test's own (restarting the shared one would disturb the other
// test programs), reached over TCP on 127.0.0.1 so the keepalive settings apply. It runs only
// with CABDESK_TEST_BACKEND=postgresql.
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "calls/call_intake.h"
#include "data/change_listener.h"
#include "data/data_words.h"
#include "data/failure_cause.h"
#include "data/server_link.h"
#include "data/server_watch.h"
#include "data/server_words.h"
#include "services/registration_fixture.h"
#include "services/service_registration_window.h"
#include "shell/login_window.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace rw = cabdesk::reg_words;

namespace {

// The test's own cluster (tests/support/pg_cluster) with a TCP port on 127.0.0.1.
class OwnCluster {
 public:
  bool Start() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
    port_ = probe.serverPort();
    probe.close();
    dir_ = QStringLiteral("/tmp/cabdesk_reconnect_%1").arg(QCoreApplication::applicationPid());
    return Run(QStringLiteral("start"));
  }
  bool Halt() { return Run(QStringLiteral("halt")); }
  bool Resume() { return Run(QStringLiteral("resume")); }
  bool Restart() { return Halt() && Resume(); }
  void Stop() { Run(QStringLiteral("stop")); }
  int Port() const { return port_; }

 private:
  bool Run(const QString& action) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PG_CLUSTER_OPTIONS"),
               QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1").arg(port_));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(PG_CLUSTER_SCRIPT), {action, dir_});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  QString dir_;
  int port_ = 0;
};

OwnCluster* cluster = nullptr;

// Quick attempts, so the tests wait little.
void MakeQuick(ServerWatch& watch) {
  watch.SetCheckInterval(50);
  watch.SetPauses({100, 200, 400});
}

int Count(const Database& db, const QString& table) {
  return db.Scalar(QStringLiteral("Select count(*) From %1").arg(table)).toInt();
}

void AddTarget(Database& db, int code) {
  db.Run(QStringLiteral("Insert Into Target (Code, Source, Target, Price) Values (:P1, 'a', 'b', 100)"),
         {{QStringLiteral(":P1"), code}});
}

// Another desk's connection to the same year's database.
struct OtherDesk {
  explicit OtherDesk(const Database& desk) : db(QStringLiteral("other_desk")) {
    QCOMPARE(db.Open(desk.FilePath()), OpenResult::kOk);
  }
  Database db;
};

}  // namespace

class ServerReconnectTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariable("CABDESK_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) != 0) {
      QSKIP("needs CABDESK_TEST_BACKEND=postgresql");
    }
    cluster = new OwnCluster;
    QVERIFY(cluster->Start());
    qputenv("PGHOST", "127.0.0.1");
    qputenv("PGPORT", QByteArray::number(cluster->Port()));
    qputenv("PGUSER", "cabdesk");
    qunsetenv("PGPASSFILE");
  }
  // Each test starts with the server up, whatever the one before left.
  void init() { QVERIFY(cluster->Resume()); }
  void cleanupTestCase() {
    if (cluster) cluster->Stop();
    delete cluster;
    cluster = nullptr;
  }

  // Both ends of the session end a silent connection within about half a minute.
  void keepAliveSettingsOnBothEnds() {
    testing::TestApp app;
    QVERIFY(app.db.IsOpen());
    QCOMPARE(ConnectionOption(app.db, "keepalives"), QStringLiteral("1"));
    QCOMPARE(ConnectionOption(app.db, "keepalives_idle"), QString::number(kKeepAliveIdle));
    QCOMPARE(ConnectionOption(app.db, "tcp_user_timeout"), QString::number(kDeadAfterMs));
    auto setting = [&app](const char* name) {
      return app.db.Scalar(QStringLiteral("Select setting From pg_settings where name=:P1"), {{QStringLiteral(":P1"), QString::fromLatin1(name)}})
          .toString();
    };
    QCOMPARE(setting("tcp_keepalives_idle"), QString::number(kKeepAliveIdle));
    QCOMPARE(setting("tcp_keepalives_interval"), QString::number(kKeepAliveInterval));
    QCOMPARE(setting("tcp_keepalives_count"), QString::number(kKeepAliveProbes));
    QCOMPARE(setting("tcp_user_timeout"), QString::number(kDeadAfterMs));
  }

  // Restarted between two statements: noticed without a statement, reconnected, listening again
  // (a window opened before hears the other desks on the new connection, and reloads once when
  // the connection is back), its kept statements prepared again, and writes go on.
  void restartBetweenStatements() {
    testing::TestApp app;
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy lost(&watch, &ServerWatch::Lost);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    watch.Start();
    ChangeListener listener;
    QVERIFY(listener.Listen(app.db));
    QSignalSpy heard(&listener, &ChangeListener::Changed);
    const QString kept = QStringLiteral("Select count(*) From Target where Price=:P1");
    QCOMPARE(app.db.ScalarKept(kept, {{QStringLiteral(":P1"), 100}}).toInt(), 0);
    {
      Transaction t(app.db);
      AddTarget(app.db, 1);
      t.Commit();
    }
    const int session_before = app.db.Scalar(QStringLiteral("select pg_backend_pid()")).toInt();

    QVERIFY(cluster->Restart());
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!watch.IsReconnecting());
    QVERIFY(app.db.IsOpen());
    QVERIFY(app.db.Scalar(QStringLiteral("select pg_backend_pid()")).toInt() != session_before);
    QCOMPARE(app.db.ScalarKept(kept, {{QStringLiteral(":P1"), 100}}).toInt(), 1);
    // Told once that the connection is new, so the open lists read theirs again.
    QTRY_COMPARE(heard.count(), 1);
    QVERIFY(listener.IsListening());

    OtherDesk other(app.db);
    heard.clear();
    {
      Transaction t(other.db);
      AddTarget(other.db, 2);
      t.Commit();
    }
    QTRY_COMPARE(heard.count(), 1);
    {
      Transaction t(app.db);
      AddTarget(app.db, 3);
      t.Commit();
    }
    QCOMPARE(Count(app.db, QStringLiteral("Target")), 3);
  }

  // Restarted inside a transaction: its later statement and its commit fail, nothing of it is
  // written, and after the reconnection the same work is written once.
  void restartInsideATransaction() {
    testing::TestApp app;
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    watch.Start();
    bool failed = false;
    try {
      Transaction t(app.db);
      AddTarget(app.db, 1);
      QVERIFY(cluster->Restart());
      AddTarget(app.db, 2);
      t.Commit();
    } catch (const DbError& e) {
      failed = true;
      QVERIFY2(IsConnectionLoss(e), e.what());
      QCOMPARE(KindOfFailure(e), FailureKind::kServerUnreachable);
    }
    QVERIFY(failed);
    QCOMPARE(app.db.TransactionDepth(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    QCOMPARE(Count(app.db, QStringLiteral("Target")), 0);
    {
      Transaction t(app.db);
      AddTarget(app.db, 1);
      AddTarget(app.db, 2);
      t.Commit();
    }
    QCOMPARE(Count(app.db, QStringLiteral("Target")), 2);
  }

  // A statement that failed inside a transaction and was caught: the server has given the
  // transaction up, so its commit must fail rather than report the rows before it as saved.
  void commitAfterAFailedStatementFails() {
    testing::TestApp app;
    bool commit_failed = false;
    {
      Transaction t(app.db);
      AddTarget(app.db, 1);
      try {
        app.db.Run(QStringLiteral("Insert Into NoSuchTable Values (1)"));
      } catch (const DbError&) {
      }
      try {
        t.Commit();
      } catch (const DbError&) {
        commit_failed = true;
      }
    }
    QVERIFY(commit_failed);
    QCOMPARE(app.db.TransactionDepth(), 0);
    QCOMPARE(Count(app.db, QStringLiteral("Target")), 0);
    Transaction t(app.db);
    AddTarget(app.db, 2);
    t.Commit();
    QCOMPARE(Count(app.db, QStringLiteral("Target")), 1);
  }

  // The desk's session ended from outside (pg_terminate_backend): the same as a restart.
  void terminatedSessionReplaced() {
    testing::TestApp app;
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    watch.Start();
    ChangeListener listener;
    QVERIFY(listener.Listen(app.db));
    QSignalSpy heard(&listener, &ChangeListener::Changed);
    const int session = app.db.Scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    OtherDesk other(app.db);
    QVERIFY(other.db.Scalar(QStringLiteral("select pg_terminate_backend(:P1)"), {{QStringLiteral(":P1"), session}}).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    QVERIFY(app.db.Scalar(QStringLiteral("select pg_backend_pid()")).toInt() != session);
    QTRY_COMPARE(heard.count(), 1);
    heard.clear();
    {
      Transaction t(other.db);
      AddTarget(other.db, 1);
      t.Commit();
    }
    QTRY_COMPARE(heard.count(), 1);
  }

  // A registration being typed when the server goes down: Save is refused naming the server,
  // the window keeps everything, and once the desk is back the same Save stores one service.
  void registrationWindowOutlivesTheServer() {
    testing::TestApp app;
    testing::AddWaitingDriver(app.db, QStringLiteral("7"), QStringLiteral("Ali K"));
    app.db.Run(QStringLiteral(R"(Update Service Set "2"=5, "3"=1000, "15"=50000, "16"=800, "17"=1)"));
    ServiceLinks links;
    links.mark_queue_rows = testing::MarkRows;
    links.pick_customer = [](QWidget*) {
      return std::optional<CustomerPick>(CustomerPick{12, QStringLiteral("Reza"), QStringLiteral("Amini"),
                                                      QStringLiteral("0211234567"), QStringLiteral("Street 1")});
    };
    links.pick_driver_from_queue = [](QWidget*, QueueKind) {
      return std::optional<QueueDriverPick>(QueueDriverPick{QStringLiteral("7"), QStringLiteral("Ali K"),
                                                            QStringLiteral("0912"), QStringLiteral("Pride"),
                                                            QStringLiteral("White"), QStringLiteral("12B345")});
    };
    links.print_slip = [](QWidget*, const ServiceSlip&, SlipOutput) {};
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy lost(&watch, &ServerWatch::Lost);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    watch.Start();

    ServiceRegistrationWindow w(app.ctx, links, RegistrationOpening{});
    w.show();
    QTest::qWait(0);
    QTest::keyClick(w.findChild<QRadioButton*>(QStringLiteral("RadioButton1")), Qt::Key_Return);  // the customer
    auto* driver = w.findChild<QLineEdit*>(QStringLiteral("Edit10"));
    driver->setFocus();
    QTest::keyClick(driver, Qt::Key_Return);  // the driver from the queue
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit5"))->text(), QStringLiteral("Amini"));
    auto typed = [&w] {
      QStringList texts;
      for (const QLineEdit* e : w.findChildren<QLineEdit*>()) texts << e->objectName() + QLatin1Char('=') + e->text();
      return texts;
    };
    const QStringList before = typed();

    QVERIFY(cluster->Halt());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 30000);
    w.SaveClicked();
    QVERIFY(w.isVisible());
    QCOMPARE(app.prompter.messages.size(), 1);
    const QString refusal = app.prompter.messages.first();
    QVERIFY2(refusal.startsWith(rw::kMsgSaveFailed), qPrintable(refusal));
    QVERIFY2(refusal.contains(words::kCauseServerUnreachable), qPrintable(refusal));
    QVERIFY2(refusal.contains(ServerDisplayName(app.db.Server())), qPrintable(refusal));
    QCOMPARE(typed(), before);

    QVERIFY(cluster->Resume());
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    app.prompter.messages.clear();
    w.SaveClicked();
    QVERIFY2(app.prompter.messages.isEmpty(), qPrintable(app.prompter.messages.join(QLatin1Char('|'))));
    QCOMPARE(Count(app.db, QStringLiteral("KarRozA")), 1);
    QCOMPARE(app.db.Scalar(QStringLiteral("Select Vazeat From R_AS where Code='7'")).toString(), rw::kDriverOnService);
  }

  // Calls while the server is down: the modem's are held and written once after the
  // reconnection, in order; a source that can be answered is told why its call was not stored.
  void callsHeldAcrossTheOutage() {
    testing::TestApp app;
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy lost(&watch, &ServerWatch::Lost);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    watch.Start();
    CallReceiver receiver(app.db, app.state, [&app] { return app.now; });
    QueuedCallerIdDevice device;
    QVERIFY(cluster->Halt());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 30000);
    device.PushCall(1, 1, QStringLiteral("09120000001"));
    QString answered = QStringLiteral("none");
    device.PushCall(1, 2, QStringLiteral("09120000002"), [&answered](const QString& why) { answered = why; });
    device.PushCall(1, 1, QStringLiteral("09120000003"));
    receiver.Poll(device);
    QCOMPARE(int(receiver.Held().size()), 2);
    QVERIFY2(answered.contains(words::kCauseServerUnreachable), qPrintable(answered));
    receiver.Poll(device);  // polls go on meanwhile
    QCOMPARE(int(receiver.Held().size()), 2);

    QVERIFY(cluster->Resume());
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    const CallReceiver::Outcome out = receiver.Poll(device);
    QCOMPARE(int(out.stored.size()), 2);
    QVERIFY(receiver.Held().empty());
    receiver.Poll(device);
    QCOMPARE(Count(app.db, QStringLiteral("Log")), 2);
    QStringList numbers;
    QSqlQuery q = app.db.Run(QStringLiteral("Select TelT From Arshive order by R"));
    while (q.next()) numbers << q.value(0).toString();
    QCOMPARE(numbers, (QStringList{QStringLiteral("09120000001"), QStringLiteral("09120000003")}));
  }

  // Midnight comes while the server is down: the program goes on (it used to end), and the day
  // changes at a tick after the desk is connected again.
  void midnightWhileTheServerIsDown() {
    testing::TestApp app;
    ServerWatch watch(app.db);
    MakeQuick(watch);
    QSignalSpy restored(&watch, &ServerWatch::Restored);
    QDate last_day = app.now.date();
    const QDateTime next_day = app.now.addDays(1);
    QVERIFY(cluster->Halt());
    QCOMPARE(RollOverIfNewDay(app.db, app.state, next_day, last_day), DayChange::kSameDay);
    QCOMPARE(last_day, app.now.date());
    QVERIFY(cluster->Resume());
    watch.Start();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 30000);
    QCOMPARE(RollOverIfNewDay(app.db, app.state, next_day, last_day), DayChange::kNewDay);
    QCOMPARE(last_day, next_day.date());
  }

  // Signing in while the server is down: the server named and a Retry offered, never "damaged"
  // and never the restore; Retry once the server is back signs in.
  void signInWhileTheServerIsDown() {
    testing::TestApp app;
    LoginWindow login(app.ctx);
    int restores = 0;
    login.SetRestoreHandler([&restores](QWidget*) { ++restores; });
    QString signed_in;
    login.SetSignedInHandler([&signed_in](const QString& user) { signed_in = user; });
    login.show();
    QTest::qWait(0);
    login.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("admin"));
    login.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("secret"));
    QVERIFY(cluster->Halt());
    app.prompter.answers = {false};
    login.SignInClicked();
    QCOMPARE(restores, 0);
    QVERIFY(app.prompter.messages.isEmpty());
    QCOMPARE(app.prompter.questions.size(), 1);
    const QString told = app.prompter.questions.first();
    QVERIFY2(!told.contains(words::kMsgDatabaseDamaged), qPrintable(told));
    QVERIFY2(told.contains(ServerDisplayName(app.db.Server())), qPrintable(told));
    // The words of an unreachable server (not of a refused login or a missing database).
    QVERIFY2(told.contains(server_words::kMsgUnreachable.section(QLatin1Char('\n'), 1, 1)), qPrintable(told));
    QVERIFY(told.endsWith(server_words::kAskRetry));

    QVERIFY(cluster->Resume());
    app.prompter.questions.clear();
    app.prompter.answers = {true};
    login.SignInClicked();  // the connection is found broken and opened again
    QTRY_COMPARE(signed_in, QStringLiteral("admin"));
    QCOMPARE(restores, 0);
  }
};

QTEST_MAIN(ServerReconnectTest)
#include "tst_server_reconnect_window.moc"
