// The real caller-ID sources behind CallerIdDevice, chosen per computer in QSettings:
//   CallerId/Source      "local" (default), "serial", "ncid" or "none"
//   CallerId/SerialPort  the modem's port (a name such as "ttyACM0"/"COM3" or a full path)
//   CallerId/SerialBaud  default 9600
//   CallerId/NcidHost    default "127.0.0.1"
//   CallerId/NcidPort    default 3333
//   CallerId/LocalName   the local ring socket; default LocalRingServerName()
//   CallerId/OtherDesksCalls  "list" (default), "notice" or "off": what a desk without a source
//                        does when another desk logs a call
// Each source is event driven on the user-interface thread and never blocks it; what its device
// reports waits in the queue until the next poll.
#pragma once

#include <QLocalServer>
#include <QSerialPort>
#include <QSettings>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "calls/caller_id_device.h"
#include "calls/caller_id_parsers.h"

namespace cabdesk {

struct CallerIdSettings {
  QString source = QStringLiteral("local");
  QString serial_port;
  int serial_baud = 9600;
  QString ncid_host = QStringLiteral("127.0.0.1");
  quint16 ncid_port = 3333;
  QString local_name;
  int retry_ms = 2000;  // how often a lost device is looked for again
  // A desk without a source of its own ("none") on a server, when another desk logs a call:
  // "list" opens the call list (as a source's call does), "notice" shows a notice that takes
  // neither the keyboard nor the focus, "off" nothing (CallerId/OtherDesksCalls).
  QString other_desks_calls = QStringLiteral("list");
};

CallerIdSettings ReadCallerIdSettings(QSettings& settings, QString* problem = nullptr);
// The operator's message for a [CallerId] value the program does not know (an unknown Source, a
// number that is none, a value carrying a comment); empty when every value is good.
QString CheckCallerIdSettings(QSettings& settings);
// The configured source; an unknown source name gives no device.
std::unique_ptr<CallerIdDevice> MakeCallerIdDevice(const CallerIdSettings& settings);

// A caller-ID modem on a serial port. Every time the port opens it sends "AT+VCID=1" and, when
// the modem answers ERROR, "AT#CID=1". "NMBR = ..." lines become calls on line `line`. A port
// that does not open at start-up, or goes away later, is reported once as device 1 disconnected
// and looked for again every retry_ms; it is reported again only after it has been open.
class SerialCallerIdSource : public QObject, public QueuedCallerIdDevice {
 public:
  SerialCallerIdSource(const QString& port_name, int baud, int line = 1, int retry_ms = 2000);
  ~SerialCallerIdSource() override;
  bool IsOpen() const { return port_.isOpen(); }
  CallerIdState State() const override { return IsOpen() ? CallerIdState::kConnected : CallerIdState::kWaiting; }
  CallerIdKind Kind() const override { return CallerIdKind::kSerial; }
  QString Where() const override { return port_.portName(); }

 private:
  void TryOpen();
  void OnReadyRead();
  void OnError(QSerialPort::SerialPortError error);
  void SendInit(const char* command);

  QSerialPort port_;
  QTimer retry_;
  LineSplitter lines_;
  int baud_;
  int line_;
  enum { kIdle, kWaitFirstInit, kWaitSecondInit } init_ = kIdle;
  bool reported_down_ = false;  // the operator has been told the port is not open
};

// A client of an NCID server: "CID:" lines become calls on the line their LINE label names.
// A server never reached at start-up, or a dropped connection, is reported once as device 1
// disconnected; the client connects again every retry_ms until the server answers.
class NcidCallerIdSource : public QObject, public QueuedCallerIdDevice {
 public:
  NcidCallerIdSource(const QString& host, quint16 port, int retry_ms = 2000);
  ~NcidCallerIdSource() override;
  bool IsConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  CallerIdState State() const override { return IsConnected() ? CallerIdState::kConnected : CallerIdState::kWaiting; }
  CallerIdKind Kind() const override { return CallerIdKind::kNetwork; }
  QString Where() const override { return host_ + QLatin1Char(':') + QString::number(port_); }

 private:
  void Connect();
  void OnStateChanged(QAbstractSocket::SocketState state);

  QString host_;
  quint16 port_;
  QTcpSocket socket_;
  QTimer retry_;
  LineSplitter lines_;
  bool was_connected_ = false;
  bool reported_down_ = false;  // the operator has been told the server is not reached
};

// The local test source: the cabdesk-ring command connects to a local socket only the same
// user can open and sends one command per line:
//   CALL <line> <number>      a call ("P" for a withheld number)
//   DISCONNECT <device>       a disconnected device
// Every line is answered, in the order the lines came: "OK", or "ERROR <reason>". A call is
// answered "OK" only once the intake has committed its rows, and "ERROR <reason>" when they
// could not be stored; a line number outside kFirstCallerIdLine..kLastCallerIdLine, a number
// of more than kMaxCallerNumberDigits digits, a line longer than kMaxRingLineBytes bytes and an
// unknown command are answered "ERROR <reason>" at once. A name it cannot listen on (another
// copy of the program holds it) is reported once as device 1 disconnected.
class LocalCallerIdSource : public QObject, public QueuedCallerIdDevice {
 public:
  static constexpr int kMaxRingLineBytes = 256;
  explicit LocalCallerIdSource(const QString& server_name);
  bool IsListening() const { return server_.isListening(); }
  CallerIdState State() const override { return IsListening() ? CallerIdState::kConnected : CallerIdState::kWaiting; }
  CallerIdKind Kind() const override { return CallerIdKind::kLocal; }
  QString Where() const override { return name_; }
  QString ErrorText() const { return server_.errorString(); }

 private:
  void OnNewConnection();

  QLocalServer server_;
  QString name_;
};

// What the local source does with one command line: an empty text when it was taken (a call is
// then pushed with `answer`, a disconnection pushed), else the reason it was refused.
QString ExecuteRingCommand(QueuedCallerIdDevice& device, const QString& command, CallAnswer answer);

// The default local socket name: "cabdesk-ring-" + the user's login name.
QString LocalRingServerName();
// Sends one command line to the local source and waits for its answer (blocking: for the ring
// command, not for the program). False with a reason when the program is not listening, did not
// answer in time, or refused the command (the reason is then the program's own).
bool SendRingCommand(const QString& server_name, const QString& command, int timeout_ms, QString* error);

}  // namespace cabdesk
