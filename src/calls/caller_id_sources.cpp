/*
 * Builds the configured caller-ID source from QSettings and implements three sources that push
 * calls and disconnections into the QueuedCallerIdDevice queue: a serial modem, an NCID TCP
 * client, and a local socket server for test commands. The serial and NCID sources reconnect
 * through a single-shot retry timer. Their reported_down_ flag makes a source that stays
 * unavailable push one disconnection, not one per retry. The local source answers each command
 * line in arrival order through RingReplies, and a call's answer arrives later through the
 * intake's callback. SendRingCommand is the blocking client side of that local protocol.
 */
#include "calls/caller_id_sources.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <deque>
#include <memory>
#include <optional>

#include "data/config_values.h"

namespace cabdesk {
namespace {

// Every push from these sources names this same device number.
constexpr int kDeviceNumber = 1;

// Line and device numbers are 16-bit on the wire of the caller-ID box.
bool ReadSmallNumber(const QString& text, int* out) {
  bool ok = false;
  const int n = text.toInt(&ok);
  // On failure *out is left untouched.
  if (!ok || n < 0 || n > 32767) return false;
  *out = n;
  return true;
}

}  // namespace

CallerIdSettings ReadCallerIdSettings(QSettings& settings, QString* problem) {
  CallerIdSettings s;
  ConfigReader read(settings, QStringLiteral("CallerId"));
  // Each read passes the field's current default as its fallback. The problem text is taken once,
  // after all reads.
  s.source = read.Choice(QStringLiteral("Source"),
                         {QStringLiteral("local"), QStringLiteral("serial"), QStringLiteral("ncid"), QStringLiteral("none")},
                         s.source);
#ifdef Q_OS_WIN
  s.serial_port = read.Text(QStringLiteral("SerialPort"), QStringLiteral("COM3"));
#else
  s.serial_port = read.Text(QStringLiteral("SerialPort"), QStringLiteral("ttyACM0"));
#endif
  s.serial_baud = read.Number(QStringLiteral("SerialBaud"), 50, 4000000, s.serial_baud);
  s.ncid_host = read.Text(QStringLiteral("NcidHost"), s.ncid_host);
  // The 1..65535 bound keeps the quint16 cast from wrapping.
  s.ncid_port = static_cast<quint16>(read.Number(QStringLiteral("NcidPort"), 1, 65535, s.ncid_port));
  s.local_name = read.Text(QStringLiteral("LocalName"), LocalRingServerName());
  s.other_desks_calls = read.Choice(QStringLiteral("OtherDesksCalls"),
                                    {QStringLiteral("list"), QStringLiteral("notice"), QStringLiteral("off")},
                                    s.other_desks_calls);
  if (problem) *problem = read.Problem();
  return s;
}

QString CheckCallerIdSettings(QSettings& settings) {
  QString problem;
  // The whole section is read only for its problem text, and the settings themselves are
  // discarded.
  ReadCallerIdSettings(settings, &problem);
  return problem;
}

std::unique_ptr<CallerIdDevice> MakeCallerIdDevice(const CallerIdSettings& s) {
  if (s.source == QLatin1String("serial")) {
    return std::make_unique<SerialCallerIdSource>(s.serial_port, s.serial_baud, 1, s.retry_ms);
  }
  if (s.source == QLatin1String("ncid")) return std::make_unique<NcidCallerIdSource>(s.ncid_host, s.ncid_port, s.retry_ms);
  if (s.source == QLatin1String("local")) return std::make_unique<LocalCallerIdSource>(s.local_name);
  // Any other source text, "none" included, gives NoCallerIdDevice.
  return std::make_unique<NoCallerIdDevice>();
}

// ---- serial modem ----

SerialCallerIdSource::SerialCallerIdSource(const QString& port_name, int baud, int line, int retry_ms)
    : baud_(baud), line_(line) {
  port_.setPortName(port_name);
  // A single-shot timer is started again after each failure, so retrying stops by itself once the
  // port opens.
  retry_.setSingleShot(true);
  retry_.setInterval(retry_ms);
  connect(&retry_, &QTimer::timeout, this, &SerialCallerIdSource::TryOpen);
  connect(&port_, &QSerialPort::readyRead, this, &SerialCallerIdSource::OnReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialCallerIdSource::OnError);
  TryOpen();
}

SerialCallerIdSource::~SerialCallerIdSource() {
  // Port signals are cut before closing, so nothing that close emits reaches this object's slots
  // during destruction.
  port_.disconnect(this);
  if (port_.isOpen()) port_.close();
}

void SerialCallerIdSource::TryOpen() {
  // The retry timer can fire after the port is already open, and that call does nothing.
  if (port_.isOpen()) return;
  if (!port_.open(QIODevice::ReadWrite)) {
    port_.clearError();
    // A modem that never comes up is said once, like one that goes away.
    if (!reported_down_) PushDisconnect(kDeviceNumber);
    reported_down_ = true;
    retry_.start();
    return;
  }
  reported_down_ = false;
  // A pseudo terminal or a USB modem may refuse some line settings; the modem speaks anyway.
  port_.setBaudRate(baud_);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.clearError();
  // Bytes left from an earlier open must not be joined to the new stream.
  lines_.Clear();
  SendInit("AT+VCID=1\r");
  // OnReadyRead answers an ERROR in kWaitFirstInit with the second command.
  init_ = kWaitFirstInit;
}

void SerialCallerIdSource::SendInit(const char* command) { port_.write(command); }

void SerialCallerIdSource::OnReadyRead() {
  for (const QString& text : lines_.Feed(port_.readAll())) {
    const ModemLine line = ParseModemLine(text);
    switch (line.kind) {
      case ModemLine::kOk:
        // Any OK ends the init exchange, and init_ matters only when an ERROR arrives.
        init_ = kIdle;
        break;
      case ModemLine::kError:
        // The second command is sent at most once per open: an ERROR in any other state just
        // returns to idle.
        if (init_ == kWaitFirstInit) {
          SendInit("AT#CID=1\r");
          init_ = kWaitSecondInit;
        } else {
          init_ = kIdle;
        }
        break;
      case ModemLine::kCall:
        // Calls are pushed whatever the init state, so a modem already set up reports even if it
        // rejects both commands.
        PushCall(kDeviceNumber, line_, line.number);
        break;
      case ModemLine::kOther:
        break;
    }
  }
}

void SerialCallerIdSource::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
  // Errors from a failed open arrive while the port is closed. TryOpen handles those itself, so
  // the loss is not reported twice.
  if (!port_.isOpen()) return;
  // The port went away (unplugged) or can no longer be read: whatever part of a line had come
  // is dropped with it.
  port_.close();
  port_.clearError();
  lines_.Clear();
  init_ = kIdle;
  PushDisconnect(kDeviceNumber);
  // From here TryOpen stays silent until the port has opened again.
  reported_down_ = true;
  retry_.start();
}

// ---- NCID client ----

NcidCallerIdSource::NcidCallerIdSource(const QString& host, quint16 port, int retry_ms) : host_(host), port_(port) {
  retry_.setSingleShot(true);
  retry_.setInterval(retry_ms);
  connect(&retry_, &QTimer::timeout, this, &NcidCallerIdSource::Connect);
  connect(&socket_, &QAbstractSocket::stateChanged, this, &NcidCallerIdSource::OnStateChanged);
  connect(&socket_, &QIODevice::readyRead, this, [this] {
    for (const QString& text : lines_.Feed(socket_.readAll())) {
      if (std::optional<NcidCall> call = ParseNcidLine(text)) PushCall(kDeviceNumber, call->line, call->number);
    }
  });
  Connect();
}

NcidCallerIdSource::~NcidCallerIdSource() {
  socket_.disconnect(this);
  // Disconnecting first keeps abort's UnconnectedState from pushing a disconnection or starting
  // the retry during destruction.
  socket_.abort();
}

void NcidCallerIdSource::Connect() {
  // A retry that fires while a connection attempt is still in progress does nothing.
  if (socket_.state() != QAbstractSocket::UnconnectedState) return;
  socket_.connectToHost(host_, port_);
}

void NcidCallerIdSource::OnStateChanged(QAbstractSocket::SocketState state) {
  if (state == QAbstractSocket::ConnectedState) {
    was_connected_ = true;
    reported_down_ = false;
    // A partial line from an earlier connection must not prefix the first line of this one.
    lines_.Clear();
  } else if (state == QAbstractSocket::UnconnectedState) {
    lines_.Clear();
    // A drop, or a server not reached at all: said once, not at every retry.
    if (was_connected_ || !reported_down_) PushDisconnect(kDeviceNumber);
    reported_down_ = true;
    was_connected_ = false;
    // Each arrival at UnconnectedState schedules one Connect after retry_ms.
    retry_.start();
  }
}

// ---- local ring socket ----

LocalCallerIdSource::LocalCallerIdSource(const QString& server_name) : name_(server_name) {
  // UserAccessOption limits the socket to the same user.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &LocalCallerIdSource::OnNewConnection);
  // A live listener under the name (another copy of the program) keeps it; listening would
  // silently replace its socket. A socket file left by a program that ended abruptly answers
  // nobody and is replaced.
  QLocalSocket probe;
  probe.connectToServer(server_name);
  // If the probe connects, listen is never tried, so the server stays down and the disconnection
  // below is pushed. If nobody answers and listen fails, the stale name is removed and listen is
  // tried once more.
  if (!probe.waitForConnected(200) && !server_.listen(server_name)) {
    QLocalServer::removeServer(server_name);
    server_.listen(server_name);
  }
  if (!server_.isListening()) PushDisconnect(kDeviceNumber);
}

namespace {

// The answers of one connection, sent in the order its lines came: an answer known early waits
// for those before it (a call's answer comes only after the intake's commit).
struct RingReplies {
  QPointer<QLocalSocket> socket;
  std::deque<std::optional<QByteArray>> waiting;
  // Lines are counted from 0 per connection.
  qint64 first = 0;  // the line number of waiting.front()

  qint64 Reserve() {
    waiting.emplace_back();
    // With first 5 and two slots waiting, the new slot is 5 + 3 - 1 = 7.
    return first + qint64(waiting.size()) - 1;
  }
  void Fill(qint64 at, const QString& error) {
    // A slot whose answer was already written, or was never reserved, is ignored.
    if (at < first || at - first >= qint64(waiting.size())) return;
    QString reason = error;
    // CR and LF become spaces so each answer stays one line, because the client reads only up to
    // the first '\n'.
    reason.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    waiting[size_t(at - first)] = error.isEmpty() ? QByteArray("OK\n") : "ERROR " + reason.toUtf8() + '\n';
    // Only the filled slots at the front are written. If slot 1 is filled before slot 0, nothing
    // is sent until slot 0 is filled, and then both go in order.
    while (!waiting.empty() && waiting.front()) {
      // The command may have gone away meanwhile: the answer is then dropped.
      if (socket && socket->state() == QLocalSocket::ConnectedState) socket->write(*waiting.front());
      waiting.pop_front();
      ++first;
    }
  }
};

}  // namespace

void LocalCallerIdSource::OnNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    // The lambda and each answer callback share the splitter and replies. Replies can outlive the
    // socket, whose QPointer then reads null.
    auto splitter = std::make_shared<LineSplitter>(kMaxRingLineBytes);
    auto replies = std::make_shared<RingReplies>();
    replies->socket = socket;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket, splitter, replies] {
      for (const LineSplitter::Line& line : splitter->FeedMarked(socket->readAll())) {
        const qint64 at = replies->Reserve();
        if (line.too_long) {
          // An over-long line still takes its slot, so later answers keep their order.
          replies->Fill(at, QStringLiteral("line longer than %1 bytes").arg(kMaxRingLineBytes));
          continue;
        }
        const QString refused =
            ExecuteRingCommand(*this, line.text, [replies, at](const QString& error) { replies->Fill(at, error); });
        // A refusal is filled at once. A taken command is answered later through the callback: a
        // call when the intake commits, a disconnection inside ExecuteRingCommand.
        if (!refused.isEmpty()) replies->Fill(at, refused);
      }
    });
  }
}

QString ExecuteRingCommand(QueuedCallerIdDevice& device, const QString& command, CallAnswer answer) {
  // An empty or blank command leaves verb empty and falls through to the unknown-command answer.
  const QStringList parts = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString verb = parts.isEmpty() ? QString() : parts.at(0);
  if (verb == QLatin1String("CALL")) {
    if (parts.size() < 3) return QStringLiteral("expected CALL <line> <number>");
    bool ok = false;
    const int line = parts.at(1).toInt(&ok);
    if (!ok || line < kFirstCallerIdLine || line > kLastCallerIdLine) {
      return QStringLiteral("line %1 is outside %2..%3").arg(parts.at(1)).arg(kFirstCallerIdLine).arg(kLastCallerIdLine);
    }
    // The number may hold spaces. "CALL 1 0912 123 4567" gives "0912 123 4567", which
    // normalization reduces to digits.
    const QString raw = parts.mid(2).join(QLatin1Char(' '));
    int digits = 0;
    // Digits are counted before normalization so an over-long number gets its own reason. isDigit
    // counts any Unicode digit.
    for (const QChar c : raw) digits += c.isDigit() ? 1 : 0;
    if (digits > kMaxCallerNumberDigits) {
      return QStringLiteral("number of %1 digits is longer than %2").arg(digits).arg(kMaxCallerNumberDigits);
    }
    const std::optional<QString> number = NormalizeDeliveredNumber(raw);
    if (!number) return QStringLiteral("not a telephone number: %1").arg(raw);
    device.PushCall(kDeviceNumber, line, *number, std::move(answer));
    return {};
  }
  if (verb == QLatin1String("DISCONNECT")) {
    int device_number = 0;
    if (parts.size() != 2 || !ReadSmallNumber(parts.at(1), &device_number)) {
      return QStringLiteral("expected DISCONNECT <device>");
    }
    device.PushDisconnect(device_number);
    // An empty error text answers OK.
    if (answer) answer(QString());
    return {};
  }
  return QStringLiteral("unknown command \"%1\": expected CALL <line> <number> or DISCONNECT <device>")
      .arg(verb.left(40));
}

QString LocalRingServerName() {
  // USER is tried first, then USERNAME, then the home directory's name.
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  if (user.isEmpty()) user = QDir::home().dirName();
  static const QRegularExpression kUnsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
  // For example, "ali reza" gives "cabdesk-ring-ali_reza".
  user.replace(kUnsafe, QStringLiteral("_"));
  return QStringLiteral("cabdesk-ring-") + user;
}

bool SendRingCommand(const QString& server_name, const QString& command, int timeout_ms, QString* error) {
  QLocalSocket socket;
  socket.connectToServer(server_name);
  if (!socket.waitForConnected(timeout_ms)) {
    if (error) *error = socket.errorString();
    return false;
  }
  // The newline ends the command line that the server's splitter waits for.
  socket.write(command.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(timeout_ms)) {
    if (error) *error = socket.errorString();
    return false;
  }
  QByteArray answer;
  while (!answer.contains('\n')) {
    // Each wait may take up to timeout_ms, so an answer that trickles in can take longer in total.
    if (!socket.waitForReadyRead(timeout_ms)) {
      if (error) *error = socket.errorString();
      return false;
    }
    answer += socket.readAll();
  }
  // Only the first line of the answer counts, with its whitespace trimmed.
  answer = answer.left(answer.indexOf('\n')).trimmed();
  if (answer != "OK") {
    if (error) {
      *error = answer.startsWith("ERROR ") ? QString::fromUtf8(answer.mid(6))
                                           : QStringLiteral("the program refused the command");
    }
    return false;
  }
  return true;
}

}  // namespace cabdesk
