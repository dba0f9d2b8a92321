// What caller-ID devices send and the three sources that read it: a modem played by a pseudo
// terminal, an NCID server on loopback, and the local ring socket.
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <future>
#include <stdlib.h>
#include <unistd.h>

#include "calls/caller_id_parsers.h"
#include "calls/caller_id_sources.h"

using namespace cabdesk;

namespace {

// The modem's side of a pseudo-terminal pair; the source opens the other side by `link`.
class FakeModem {
 public:
  // Opens the master side of a new pseudo terminal; if posix_openpt, grantpt or unlockpt fails it
  // returns with ok_ still false, so every test checks ok() before using the modem.
  explicit FakeModem(const QString& link) {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return;
    // Non-blocking, so the read loop in Received stops as soon as nothing is waiting instead of
    // hanging the test.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // QFile::link refuses to overwrite an existing file, so the old link is removed first; this
    // lets a second FakeModem take the same path after the first was unplugged.
    QFile::remove(link);
    // The source under test opens `link`, which now points at the slave device named by ptsname.
    ok_ = QFile::link(QString::fromLocal8Bit(ptsname(fd_)), link);
  }
  ~FakeModem() { Unplug(); }
  bool ok() const { return ok_; }
  // A failed QVERIFY here only leaves Send early and marks the running test failed; the caller
  // carries on.
  void Send(const QByteArray& bytes) { QVERIFY(::write(fd_, bytes.constData(), bytes.size()) == bytes.size()); }
  // Everything the program has written so far.
  QByteArray Received() {
    // Reads land in received_, so each call returns every byte since construction; QTRY_COMPARE
    // polls this until the whole command string, earlier commands included, has arrived.
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd_, buf, sizeof buf)) > 0) received_.append(buf, static_cast<int>(n));
    return received_;
  }
  // Closing the master is how the tests pull the modem out. fd_ goes to -1, so the destructor
  // after an explicit Unplug does not close a second time.
  void Unplug() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  QByteArray received_;
};

// Takes every queued event out of a device, as successive polls would: "call <line> <number>"
// or "disconnected".
QStringList Drain(CallerIdDevice& device) {
  QStringList out;
  for (int answer = device.GetNewAnswer(); answer != kAnswerNothing; answer = device.GetNewAnswer()) {
    int dev = 0;
    int line = 0;
    QString number;
    if (answer == kAnswerCall) {
      device.GetCallerID(&dev, &line, &number);
      out << QStringLiteral("call %1 %2").arg(line).arg(number);
    } else if (answer == kAnswerDisconnected) {
      device.GetDeviceDisConnect(&dev);
      out << QStringLiteral("disconnected");
    } else {
      out << QString::number(answer);
      break;
    }
  }
  return out;
}

}  // namespace

// Pure parser cases come first, then live sources driven through a pseudo terminal, loopback TCP
// and a local socket.
class CallerIdSourcesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each row is a raw modem line, the expected ModemLine kind as an int, and the expected number.
  // The private and unavailable markers are still calls with an empty number. Spaces after a
  // leading '+' are removed: "+98 912 123 4567" gives "+989121234567". A lone '+', or one inside
  // the digits, is not a call.
  void modemLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::newRow("spaced") << "NMBR = 09121234567" << int(ModemLine::kCall) << "09121234567";
    QTest::newRow("tight") << "NMBR=02122334455" << int(ModemLine::kCall) << "02122334455";
    QTest::newRow("persian digits") << QString::fromUtf8("NMBR = ۰۹۱۲۱۲۳۴۵۶۷") << int(ModemLine::kCall) << "09121234567";
    QTest::newRow("private") << "NMBR = P" << int(ModemLine::kCall) << "";
    QTest::newRow("unavailable") << "NMBR=O" << int(ModemLine::kCall) << "";
    QTest::newRow("letters") << "NMBR = ABCDEF" << int(ModemLine::kOther) << "";
    QTest::newRow("empty") << "NMBR = " << int(ModemLine::kOther) << "";
    QTest::newRow("date") << "DATE = 0321" << int(ModemLine::kOther) << "";
    QTest::newRow("name") << "NAME = NMBR" << int(ModemLine::kOther) << "";
    QTest::newRow("ok") << "OK" << int(ModemLine::kOk) << "";
    QTest::newRow("error") << "ERROR" << int(ModemLine::kError) << "";
    QTest::newRow("ring") << "RING" << int(ModemLine::kOther) << "";
    QTest::newRow("international with +") << "NMBR = +989121234567" << int(ModemLine::kCall) << "+989121234567";
    QTest::newRow("international with 00") << "NMBR=00989121234567" << int(ModemLine::kCall) << "00989121234567";
    QTest::newRow("+ spaced") << "NMBR = +98 912 123 4567" << int(ModemLine::kCall) << "+989121234567";
    QTest::newRow("+ alone") << "NMBR = +" << int(ModemLine::kOther) << "";
    QTest::newRow("+ inside") << "NMBR = 0912+1234" << int(ModemLine::kOther) << "";
  }
  void modemLines() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, number);
    const ModemLine parsed = ParseModemLine(line);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.number, number);
  }

  // A line counts only with the "CID:" label; CIDLOG and HUP lines carrying NMBR are not calls. A
  // LINE that is no number falls back to 1, and the labels may come in any order.
  void ncidLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("call");
    QTest::addColumn<int>("line_number");
    QTest::addColumn<QString>("number");
    QTest::newRow("full") << "CID: *DATE*03212026*TIME*1405*LINE*2*NMBR*09121234567*MESG*NONE*NAME*ALI*" << true << 2
                          << "09121234567";
    QTest::newRow("labels reordered, unknown label")
        << "CID: *NMBR*02122334455*FOO*bar*LINE*3*DATE*03212026*" << true << 3 << "02122334455";
    QTest::newRow("line not a number") << "CID: *LINE*POTS*NMBR*0912*" << true << 1 << "0912";
    QTest::newRow("private") << "CID: *LINE*1*NMBR*PRIVATE*NAME*NO NAME*" << true << 1 << "";
    QTest::newRow("no NMBR") << "CID: *DATE*03212026*LINE*1*" << false << 0 << "";
    QTest::newRow("letters") << "CID: *NMBR*HELLO*" << false << 0 << "";
    QTest::newRow("history is not a call") << "CIDLOG: *DATE*03212026*NMBR*0912*" << false << 0 << "";
    QTest::newRow("hang-up") << "HUP: *DATE*03212026*NMBR*0912*" << false << 0 << "";
    QTest::newRow("greeting") << "200 NCID Server" << false << 0 << "";
    QTest::newRow("E.164 number") << "CID: *LINE*1*NMBR*+989121234567*NAME*ALI*" << true << 1 << "+989121234567";
  }
  void ncidLines() {
    QFETCH(QString, line);
    QFETCH(bool, call);
    QFETCH(int, line_number);
    QFETCH(QString, number);
    const std::optional<NcidCall> parsed = ParseNcidLine(line);
    QCOMPARE(parsed.has_value(), call);
    // The optional is dereferenced only for rows that expect a call.
    if (call) {
      QCOMPARE(parsed->line, line_number);
      QCOMPARE(parsed->number, number);
    }
  }

  // With a limit of 16, "NMBR=" plus 40 nines is dropped whole. The unterminated "NMBR=0" is kept
  // and joined with the next feed "912\r\n" to give "NMBR=0912", without the CR. Clear throws away
  // the partial "NMBR=77", and a lone newline then yields no line.
  void splitterDropsOverlongLinesAndKeepsPartial() {
    LineSplitter s(16);
    QCOMPARE(s.Feed("NMBR=1\r\nNMBR=" + QByteArray(40, '9') + "\nOK\nNMBR=0"), (QStringList{"NMBR=1", "OK"}));
    QCOMPARE(s.Feed("912\r\n"), QStringList{"NMBR=0912"});
    s.Feed("NMBR=77");
    s.Clear();
    QCOMPARE(s.Feed("\n"), QStringList{});
    // Marked: the over-long line keeps its place, once, when its end comes.
    LineSplitter m(16);
    // Only "A" comes out here; the 40 nines are still pending without an end.
    QCOMPARE(int(m.FeedMarked("A\n" + QByteArray(40, '9')).size()), 1);
    const std::vector<LineSplitter::Line> rest = m.FeedMarked(QByteArray(40, '9') + "\nB\n");
    QCOMPARE(int(rest.size()), 2);
    QVERIFY(rest[0].too_long);
    QCOMPARE(rest[1].text, QStringLiteral("B"));
    QVERIFY(!rest[1].too_long);
  }

  // The source writes its first init command; an ERROR reply makes it try a second one, and an OK
  // finishes the exchange.
  void serialModem() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("modem"));
    auto modem = std::make_unique<FakeModem>(link);
    QVERIFY(modem->ok());
    SerialCallerIdSource source(link, 9600, 1, 50);
    QVERIFY(source.IsOpen());
    QTRY_COMPARE(modem->Received(), QByteArray("AT+VCID=1\r"));
    modem->Send("\r\nERROR\r\n");
    // Received accumulates, so the expected bytes include the first command.
    QTRY_COMPARE(modem->Received(), QByteArray("AT+VCID=1\rAT#CID=1\r"));
    modem->Send("OK\r\n");

    // Of these lines only the NMBR one is a call; RING, DATE, TIME and NAME are kOther.
    modem->Send("RING\r\n\r\nDATE = 0321\r\nTIME=1405\r\nNMBR = 09121234567\r\nNAME = ALI\r\n");
    // Noise, an overlong line, letters and an empty number: none of them is a call.
    modem->Send(QByteArray("\x00\xff\xfe\x01NMBR=\x80\x81\r\n", 14));
    modem->Send("NMBR = " + QByteArray(5000, '9') + "\r\n");
    modem->Send("NMBR = ABCD\r\nNMBR =\r\nNMBR=P\r\n");
    // HasPending turns true at the first event; the wait lets the later lines arrive too. The two
    // calls expected are 09121234567 and the "NMBR=P" line with its empty number.
    QTRY_VERIFY(source.HasPending());
    QTest::qWait(100);
    QCOMPARE(Drain(source), (QStringList{"call 1 09121234567", "call 1 "}));

    // Unplugged in the middle of a line: reported once, and the half line is no call.
    modem->Send("NMBR = 0912");
    QTest::qWait(50);
    modem->Unplug();
    // The port is seen closed first, then the event is queued. The 200 ms wait covers reopen
    // attempts, which must not add more "disconnected" events.
    QTRY_VERIFY(!source.IsOpen());
    QTRY_VERIFY(source.HasPending());
    QTest::qWait(200);
    QCOMPARE(Drain(source), QStringList{"disconnected"});

    // Plugged in again: the port opens by itself and the modem is initialised again.
    modem = std::make_unique<FakeModem>(link);
    QVERIFY(modem->ok());
    QTRY_VERIFY(source.IsOpen());
    QTRY_COMPARE(modem->Received(), QByteArray("AT+VCID=1\r"));
    // Only one call comes out, so the half line "NMBR = 0912" from before the unplug was dropped;
    // joined with "567" it would have made a call.
    modem->Send("OK\r\n567\r\nNMBR=02122334455\r\n");
    QTRY_VERIFY(source.HasPending());
    QCOMPARE(Drain(source), QStringList{"call 1 02122334455"});
  }

  // Failed opens repeat while waiting, but only one "disconnected" is queued, and connecting later
  // queues nothing.
  void serialPortThatNeverOpensIsSaidOnce() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("modem"));
    SerialCallerIdSource source(link, 9600, 1, 20);
    QVERIFY(!source.IsOpen());
    QCOMPARE(int(source.State()), int(CallerIdState::kWaiting));
    QTest::qWait(150);  // several attempts to open it
    QCOMPARE(Drain(source), QStringList{"disconnected"});
    // It comes up later: connected, and its going away is said again.
    auto modem = std::make_unique<FakeModem>(link);
    QVERIFY(modem->ok());
    QTRY_VERIFY(source.IsOpen());
    QCOMPARE(int(source.State()), int(CallerIdState::kConnected));
    QCOMPARE(Drain(source), QStringList{});
    modem->Unplug();
    QTRY_VERIFY(!source.IsOpen());
    QTest::qWait(150);
    QCOMPARE(Drain(source), QStringList{"disconnected"});
    QCOMPARE(int(source.State()), int(CallerIdState::kWaiting));
  }

  // Listening on port 0 and closing again gives a loopback port with no listener for the source to
  // try.
  void ncidServerNeverReachedIsSaidOnce() {
    // A port nobody listens on: taken from a server that is then closed.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    NcidCallerIdSource source(QStringLiteral("127.0.0.1"), port, 20);
    QTRY_VERIFY(source.HasPending());
    QTest::qWait(200);  // several attempts to connect
    QCOMPARE(int(source.State()), int(CallerIdState::kWaiting));
    QCOMPARE(Drain(source), QStringList{"disconnected"});
    // The server starts: the client connects by itself.
    QTcpServer server;
    // The same port is reused, so the source connects without being told anything.
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY(source.IsConnected());
    QCOMPARE(int(source.State()), int(CallerIdState::kConnected));
    QCOMPARE(Drain(source), QStringList{});
  }

  void noSourceIsNone() {
    CallerIdSettings settings;
    settings.source = QStringLiteral("none");
    QCOMPARE(int(MakeCallerIdDevice(settings)->State()), int(CallerIdState::kNone));
  }

  void ncidClient() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    NcidCallerIdSource source(QStringLiteral("127.0.0.1"), server.serverPort(), 50);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    peer->write("200 NCID Server: ncidd\n");
    peer->write("CIDLOG: *DATE*03202026*TIME*0900*LINE*1*NMBR*0111*MESG*NONE*NAME*OLD*\n");
    peer->write("CID: *DATE*03212026*TIME*1405*LINE*2*NMBR*09121234567*MESG*NONE*NAME*ALI*\r\n");
    peer->write("MSG: hello\nCID: *NMBR*junk*LINE*1*\n\x01\x02\x03\n");
    peer->write("CID: *LINE*4*NMBR*" + QByteArray(3000, '1') + "*\n");
    peer->write("CID: *DATE*03212026*LINE*3*NMBR*021");  // dropped before the end of the line
    peer->flush();
    QTRY_VERIFY(source.HasPending());
    QTest::qWait(100);
    // Closing the peer queues the disconnection after the call, in that order.
    peer->close();
    QTRY_VERIFY(!source.IsConnected());
    QCOMPARE(Drain(source), (QStringList{"call 2 09121234567", "disconnected"}));

    // The client comes back by itself.
    QTRY_VERIFY(server.hasPendingConnections());
    peer = server.nextPendingConnection();
    peer->write("CID: *DATE*03212026*LINE*1*NMBR*02122334455*\n");
    QTRY_VERIFY(source.HasPending());
    QCOMPARE(Drain(source), QStringList{"call 1 02122334455"});
  }

  // The pid in the name keeps concurrent test runs from sharing one socket name.
  void localRingSocket() {
    const QString name = QStringLiteral("cabdesk-test-%1").arg(QCoreApplication::applicationPid());
    LocalCallerIdSource source(name);
    QVERIFY(source.IsListening());
    // What the source queued, taken as the intake takes it: a call is answered stored.
    QStringList taken;
    // Unlike Drain, calls are taken whole with TakeCall. The answer callback is tested before use
    // because a call may carry none, as PushCall calls do further down.
    auto take = [&](QueuedCallerIdDevice& device) {
      for (int answer = device.GetNewAnswer(); answer != kAnswerNothing; answer = device.GetNewAnswer()) {
        if (answer == kAnswerCall) {
          IncomingCall call;
          device.TakeCall(&call);
          taken << QStringLiteral("call %1 %2").arg(call.line).arg(call.number);
          if (call.answer) call.answer(QString());
        } else {
          int dev = 0;
          device.GetDeviceDisConnect(&dev);
          taken << QStringLiteral("disconnected");
        }
      }
    };
    auto send = [&](const QString& command) {
      // SendRingCommand runs on another thread because it waits for a reply, while the source on
      // this thread can only accept and read when events are processed; the loop pumps events
      // every 5 ms and takes what got queued.
      auto result = std::async(std::launch::async, [&] { return SendRingCommand(name, command, 2000, nullptr); });
      while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        take(source);
      }
      return result.get();
    };
    // A well-formed CALL and DISCONNECT succeed. A line that is no number, letters as the number,
    // a missing number and an unknown command are refused, and the refused commands queue nothing,
    // as `taken` shows.
    QVERIFY(send(QStringLiteral("CALL 2 09121234567")));
    QVERIFY(!send(QStringLiteral("CALL two 0912")));
    QVERIFY(!send(QStringLiteral("CALL 1 hello")));
    QVERIFY(!send(QStringLiteral("CALL 1")));
    QVERIFY(!send(QStringLiteral("DROP TABLE Log")));
    QVERIFY(send(QStringLiteral("DISCONNECT 3")));
    QCOMPARE(taken, (QStringList{"call 2 09121234567", "disconnected"}));
    // A second listener does not take the name from a live one.
    LocalCallerIdSource second(name);
    QVERIFY(!second.IsListening());
    QCOMPARE(int(second.State()), int(CallerIdState::kWaiting));
    QCOMPARE(Drain(second), QStringList{"disconnected"});
    taken.clear();
    QVERIFY(send(QStringLiteral("CALL 1 0912")));
    QCOMPARE(taken, QStringList{"call 1 0912"});
    QString error;
    // A name nobody listens on makes the call fail and fills the error text.
    QVERIFY(!SendRingCommand(name + QStringLiteral("-absent"), QStringLiteral("CALL 1 1"), 500, &error));
    QVERIFY(!error.isEmpty());
  }

  // The clock lambda holds t by reference, so each PushCall is stamped with t at that moment:
  // 8:30:00, then 8:30:05. One GetNewAnswer is followed by two TakeCall calls, which take the
  // queued calls in order. PushCall leaves answer empty.
  void callsCarryTheirArrivalTime() {
    QueuedCallerIdDevice device;
    QDateTime t(QDate(2026, 12, 13), QTime(8, 30, 0));
    device.SetArrivalClock([&] { return t; });
    device.PushCall(1, 3, QStringLiteral("0211"));
    t = t.addSecs(5);
    device.PushCall(1, 4, QStringLiteral("0212"));
    IncomingCall first;
    IncomingCall second;
    QCOMPARE(device.GetNewAnswer(), int(kAnswerCall));
    device.TakeCall(&first);
    device.TakeCall(&second);
    QCOMPARE(first.arrived.time(), QTime(8, 30, 0));
    QCOMPARE(second.arrived.time(), QTime(8, 30, 5));
    QCOMPARE(second.line, 4);
    QVERIFY(!first.answer);
  }

  void ncidLineOutsideTheRangeIsTheFirst() {
    QCOMPARE(ParseNcidLine(QStringLiteral("CID: *LINE*250*NMBR*0912*"))->line, 1);
    QCOMPARE(ParseNcidLine(QStringLiteral("CID: *LINE*0*NMBR*0912*"))->line, 1);
    QCOMPARE(ParseNcidLine(QStringLiteral("CID: *LINE*99*NMBR*0912*"))->line, 99);
    // A number too long to be one is no call.
    QVERIFY(!ParseNcidLine(QStringLiteral("CID: *LINE*1*NMBR*") + QString(33, QLatin1Char('1')) + QLatin1Char('*')));
    QVERIFY(ParseNcidLine(QStringLiteral("CID: *LINE*1*NMBR*") + QString(32, QLatin1Char('1')) + QLatin1Char('*')));
  }
};

// The GUI-less main runs a QCoreApplication, which provides the event loop the sockets and timers
// above need.
QTEST_GUILESS_MAIN(CallerIdSourcesTest)
#include "tst_caller_id_sources.moc"
