// Taking calls from the sources into the log: the local source answers only after the commit
// (and says why when it cannot), a flood is taken in one poll with each call's arrival time, and
// calls from sources that cannot be refused are held while the file cannot be written, then
// written once, in order.
#include <QLocalSocket>
#include <future>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "calls/call_intake.h"
#include "calls/caller_id_sources.h"
#include "calls/calls_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "support/fault_trigger.h"

using namespace cabdesk;

namespace {

// Message the fault triggers raise. It is the text that CallStoreFailureText turns into
// calls_words::kCauseDiskFull, as the "full" row of failureTextNamesTheCause shows, so tests that
// fail writes can compare against the disk-full cause.
const QString kFull = QStringLiteral("database or disk is full");

// One SQLite file in a temporary folder, a program state with a work date, and a receiver writing
// into that file. Each test builds its own, so no rows or triggers carry over between tests.
struct Fixture {
  Fixture() {
    QVERIFY(dir.isValid());
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    state.work_date = QStringLiteral("1405/09/22");
    // The trailing slash lets a file name be appended directly to the folder.
    state.program_data_folder = dir.path() + QLatin1Char('/');
  }
  // Reads the first column of the first row as a number. It is meant for count(*) queries.
  int Count(const QString& sql) { return db.Scalar(sql).toInt(); }
  // Every Log write fails, as on a full disk.
  void FailWrites() { testing::AddFaultTrigger(db, QStringLiteral("full_disk"), QStringLiteral("BEFORE INSERT ON Log"), kFull); }
  // Drops the trigger that FailWrites added, so the next Poll can write again.
  void MendWrites() { testing::DropFaultTrigger(db, QStringLiteral("full_disk"), QStringLiteral("Log")); }
  // "R TelT TimeT" of every Arshive row of the day, in number order.
  QStringList Archive() {
    QSqlQuery q = db.Run(QStringLiteral("select R, TelT, TimeT from Arshive where DateT=:P1 order by R"),
                         {{QStringLiteral(":P1"), state.work_date}});
    QStringList out;
    while (q.next()) out << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
    return out;
  }

  QTemporaryDir dir;
  Database db{QStringLiteral("call_intake_test")};
  ProgramState state;
  QDateTime now{QDate(2026, 12, 13), QTime(21, 0, 0)};
  // Declared after db and state, so both are built before the receiver and destroyed after it. The
  // lambda reads now at each call, so a test that moves now changes the write time of later polls
  // only.
  CallReceiver receiver{db, state, [this] { return now; }};
};

// A client of the local source on this thread: what it has been answered so far, line by line.
struct RingClient {
  // The source must already be listening, which is why each test creates the source before its
  // client.
  explicit RingClient(const QString& name) {
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(1000));
  }
  // flush hands the bytes to the socket at once, without waiting for the event loop.
  void Send(const QByteArray& lines) {
    socket.write(lines);
    socket.flush();
  }
  // readAll returns only bytes not read before, so received keeps every earlier answer. For
  // example, "OK\nERR" splits to ["OK", "ERR"] and the partial "ERR" is dropped, leaving ["OK"].
  // An empty buffer splits to [""] and leaves an empty list.
  QStringList Answers() {
    received += socket.readAll();
    QStringList out = QString::fromUtf8(received).split(QLatin1Char('\n'));
    out.removeLast();  // after the last '\n'
    return out;
  }
  QLocalSocket socket;
  QByteArray received;
};

// The topic and process id keep each test's server name apart from the other tests' names and from
// other test processes.
QString SourceName(const char* topic) {
  return QStringLiteral("cabdesk-intake-%1-%2").arg(QLatin1String(topic)).arg(QCoreApplication::applicationPid());
}

}  // namespace

class CallIntakeTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void localCallAnsweredOnlyAfterItsCommit() {
    Fixture f;
    LocalCallerIdSource source(SourceName("commit"));
    RingClient client(SourceName("commit"));
    client.Send("CALL 2 09121234567\n");
    QTRY_VERIFY(source.HasPending());
    // Waits long enough for an early answer to arrive, if the source sent one. The empty list that
    // follows therefore shows the source held back its answer.
    QTest::qWait(30);
    // Taken by the source, not yet stored: not yet answered.
    QCOMPARE(client.Answers(), QStringList());
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Log")), 0);
    // Only Poll writes the call. The client's OK must come after this commit.
    const CallReceiver::Outcome out = f.receiver.Poll(source);
    QCOMPARE(int(out.stored.size()), 1);
    // QTRY_COMPARE keeps the event loop running so the answer can reach the client.
    QTRY_COMPARE(client.Answers(), QStringList{QStringLiteral("OK")});
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Arshive where TelT='09121234567' and Line=2")), 1);
  }

  void localCallThatCannotBeStoredIsRefusedWithTheCause() {
    Fixture f;
    f.FailWrites();
    LocalCallerIdSource source(SourceName("refused"));
    RingClient client(SourceName("refused"));
    client.Send("CALL 1 09121234567\n");
    QTRY_VERIFY(source.HasPending());
    f.receiver.Poll(source);
    // The refusal carries the cause and the file's path, in the same wording as FailureText.
    QTRY_COMPARE(client.Answers(), QStringList{QStringLiteral("ERROR ") +
                                               calls_words::kCauseInFile.arg(calls_words::kCauseDiskFull, f.db.FilePath())});
    // Refused, so not held: nothing is written once the file can be written again.
    QVERIFY(f.receiver.Held().empty());
    f.MendWrites();
    // A second Poll after the writes are mended has nothing pending, so the refused call is never
    // written late.
    f.receiver.Poll(source);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Log")), 0);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Arshive")), 0);
  }

  // Each malformed line gets its own reason, from the source itself, before any database is
  // involved. "300 digits" is 307 bytes, over the 256-byte limit, so the length check reports it.
  // "40 digits" is only 47 bytes, so the 32-digit limit reports it instead.
  void localLinesRefusedAtOnceWithAReason_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line 0") << QByteArray("CALL 0 0912") << "line 0 is outside 1..99";
    QTest::newRow("line 100") << QByteArray("CALL 100 0912") << "line 100 is outside 1..99";
    QTest::newRow("line not a number") << QByteArray("CALL two 0912") << "line two is outside 1..99";
    QTest::newRow("300 digits") << "CALL 1 " + QByteArray(300, '9') << "line longer than 256 bytes";
    QTest::newRow("40 digits") << "CALL 1 " + QByteArray(40, '9') << "number of 40 digits is longer than 32";
    QTest::newRow("letters") << QByteArray("CALL 1 hello") << "not a telephone number: hello";
    QTest::newRow("no number") << QByteArray("CALL 1") << "expected CALL <line> <number>";
    QTest::newRow("unknown command") << QByteArray("RING 1 0912")
                                     << "unknown command \"RING\": expected CALL <line> <number> or DISCONNECT <device>";
  }
  // No Fixture and no Poll: refused lines are answered without waiting for a commit.
  void localLinesRefusedAtOnceWithAReason() {
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    LocalCallerIdSource source(SourceName("lines"));
    RingClient client(SourceName("lines"));
    client.Send(line + '\n');
    QTRY_COMPARE(client.Answers(), QStringList{QStringLiteral("ERROR ") + reason});
    QVERIFY(!source.HasPending());
  }

  void localAnswersKeepTheOrderOfTheLines() {
    Fixture f;
    LocalCallerIdSource source(SourceName("order"));
    RingClient client(SourceName("order"));
    // The second line is 7 + 400 = 407 bytes and is refused. The two calls and the DISCONNECT make
    // up the three pending items. Only the two calls reach the archive.
    client.Send("CALL 1 0211\nCALL 1 " + QByteArray(400, '1') + "\nCALL 7 0212\nDISCONNECT 1\n");
    QTRY_COMPARE(int(source.PendingCount()), 3);
    QTest::qWait(30);
    // The refused line's answer waits for the call before it.
    QCOMPARE(client.Answers(), QStringList());
    f.receiver.Poll(source);
    QTRY_COMPARE(client.Answers(), (QStringList{QStringLiteral("OK"), QStringLiteral("ERROR line longer than 256 bytes"),
                                                QStringLiteral("OK"), QStringLiteral("OK")}));
    QCOMPARE(f.Archive().size(), 2);
  }

  void ringCommandPrintsTheProgramsReason() {
    LocalCallerIdSource source(SourceName("command"));
    QString error;
    // SendRingCommand waits for its answer, so it runs on another thread while this thread
    // processes events for the source. Without that, the source would never read the command, and
    // the send would time out after 2000 ms.
    auto sent = std::async(std::launch::async, [&] {
      return SendRingCommand(SourceName("command"), QStringLiteral("CALL 120 0912"), 2000, &error);
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    QVERIFY(!sent.get());
    // The reason comes back without the "ERROR " prefix the client sees on the socket.
    QCOMPARE(error, QStringLiteral("line 120 is outside 1..99"));
  }

  void floodTakenInOnePollWithArrivalTimes() {
    Fixture f;
    QueuedCallerIdDevice device;
    // Every call gets its own arrival time from this clock, from 20:00:00.040 to 20:00:12.000. The
    // write time is set 40 s after the last call, so any TimeT taken from the write clock would
    // differ from the expected list.
    QDateTime arrival(QDate(2026, 12, 13), QTime(20, 0, 0));
    device.SetArrivalClock([&] { return arrival; });
    constexpr int kCalls = 300;
    QStringList expected;
    for (int i = 0; i < kCalls; ++i) {
      arrival = arrival.addMSecs(40);  // 25 a second, for 12 s
      // The index is padded to seven digits, for example i = 5 gives "09120000005".
      const QString number = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
      device.PushCall(1, 1, number);
      // R is i + 1 because the day's numbering starts at 1 in an empty file.
      expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(number, LongTimeText(arrival.time()));
    }
    f.now = arrival.addSecs(40);  // written much later than they came
    const CallReceiver::Outcome out = f.receiver.Poll(device);
    QCOMPARE(out.new_calls, kCalls);
    QCOMPARE(int(out.stored.size()), kCalls);
    QVERIFY(!device.HasPending());
    QCOMPARE(f.Archive(), expected);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Log")), kCalls);
  }

  void floodIsOneTransaction() {
    Fixture f;
    // Only the 150th call's row fails: with one transaction none of the 200 is written.
    testing::AddFaultTrigger(f.db, QStringLiteral("one_row"), QStringLiteral("BEFORE INSERT ON Arshive"), kFull,
                             QStringLiteral("NEW.R = 150"));
    QueuedCallerIdDevice device;
    for (int i = 0; i < 200; ++i) device.PushCall(1, 1, QString::number(1000 + i));
    const CallReceiver::Outcome out = f.receiver.Poll(device);
    QVERIFY(out.stored.empty());
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Log")), 0);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Arshive")), 0);
    QCOMPARE(int(f.receiver.Held().size()), 200);
    QCOMPARE(f.db.TransactionDepth(), 0);
  }

  void heldCallsWrittenOnceInArrivalOrder() {
    Fixture f;
    QueuedCallerIdDevice device;
    QDateTime arrival(QDate(2026, 12, 13), QTime(9, 0, 0));
    device.SetArrivalClock([&] { return arrival; });
    QStringList expected;
    int n = 0;
    auto ring = [&] {
      // Each ring moves arrival 7 s on and numbers the call n. For example, the first ring is
      // "02130000001" at 09:00:07.
      arrival = arrival.addSecs(7);
      const QString number = QStringLiteral("0213000000%1").arg(++n);
      device.PushCall(1, 2, number);
      expected << QStringLiteral("%1 %2 %3").arg(n).arg(number, LongTimeText(arrival.time()));
    };
    f.FailWrites();
    ring();
    ring();
    CallReceiver::Outcome out = f.receiver.Poll(device);
    QVERIFY(out.held_changed);
    QCOMPARE(int(f.receiver.Held().size()), 2);
    QCOMPARE(f.receiver.FailureText(), calls_words::kCauseInFile.arg(calls_words::kCauseDiskFull, f.db.FilePath()));
    // Still failing: the next poll tries again and holds the new call behind the others.
    ring();
    // Two more polls while writes still fail: each retry neither duplicates the held calls nor
    // writes any of them.
    f.receiver.Poll(device);
    f.receiver.Poll(device);
    QCOMPARE(int(f.receiver.Held().size()), 3);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Arshive")), 0);
    // The front of Held is the earliest call, which the list shows as an unsaved row.
    const CallRow shown = UnsavedCallRow(f.receiver.Held().front(), f.state.work_date);
    QVERIFY(shown.unsaved);
    QCOMPARE(shown.tel, QStringLiteral("02130000001"));

    // Writable again: the held calls first, then the one that came meanwhile; each once.
    f.MendWrites();
    ring();
    // One poll writes the three held calls and then the new one, with R 1 to 4 in arrival order.
    // The two polls after it must add nothing.
    out = f.receiver.Poll(device);
    QCOMPARE(int(out.stored.size()), 4);
    QVERIFY(out.held_changed);
    QVERIFY(f.receiver.Held().empty());
    QVERIFY(f.receiver.FailureText().isEmpty());
    f.receiver.Poll(device);
    f.receiver.Poll(device);
    QCOMPARE(f.Archive(), expected);
    QCOMPARE(f.Count(QStringLiteral("select count(*) from Log")), 4);
  }

  // Known SQLite messages map to a cause. Any other message is kept with its bracketed statement
  // dropped, so "constraint failed [insert into Log]" becomes "constraint failed".
  void failureTextNamesTheCause_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << "database or disk is full Unable to fetch row [insert into Log]" << calls_words::kCauseDiskFull;
    QTest::newRow("read-only") << "attempt to write a readonly database [insert]" << calls_words::kCauseReadOnly;
    QTest::newRow("i/o") << "disk I/O error [commit]" << calls_words::kCauseIo;
    QTest::newRow("other, statement left out") << "constraint failed [insert into Log]" << "constraint failed";
  }
  void failureTextNamesTheCause() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(CallStoreFailureText(DbError(message)), text);
  }
};

QTEST_GUILESS_MAIN(CallIntakeTest)
#include "tst_call_intake.moc"
