// One desk of the concurrency test: opens the year's database on the server the way the program
// does and, until its time is up, works through the program's own operations as an operator
// would: services registered at a queue's head, quick registrations from a call, ends of service,
// calls logged, turns moved to a queue's end. Other desks do the same at the same moment. After
// each commit it prints one line and flushes it:
//   S <RR> <driver>     a service registered
//   E <RR>              a service ended
//   C <date> <R> <line> a call logged
//   M <driver>          a turn moved to the queue's end
//   N <what>            a refusal the window shows (the driver is no longer waiting, ...)
//   F <what>: <message> an operation that failed with a message (rolled back)
//   X <what>            an operation that failed without a message
// and "done" at the end.
// Usage: desk_worker <file> <seed> <seconds> <work date>
//
// Other uses, one operation each, for the tests of several desks:
//   desk_worker <file> ring <line> <number> <work date> <start ms since the epoch>
//     the desk's source hears a call at the given moment (every desk's at the same one), the desk
//     logs it as its intake does and prints "C <date> <R> <line> <merged 0|1>". On the file, which
//     one program holds at a time, it waits for the file.
//   desk_worker <file> hold <R> <line> <work date>
//     the desk opens the call for registration, prints "held" and waits to be killed.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "calls/call_claims.h"
#include "calls/call_intake.h"
#include "calls/call_log.h"
#include "data/database.h"
#include "data/yearly_files.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/daily_services.h"
#include "services/quick_registration.h"
#include "services/registration_words.h"
#include "services/service_end.h"
#include "services/service_registration.h"
#include "shell/program_state.h"

#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

using namespace cabdesk;
namespace qw = cabdesk::queue_words;

namespace {

constexpr long long kOutOfCityThreshold = 1000;  // the fixture's settings field "3"

void Say(const QString& line) {
  std::fputs(qPrintable(line.simplified() + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
}

// A failure as the window reports it: with its message, or flagged as silent.
void Failed(const QString& what, const QString& message) {
  Say(message.trimmed().isEmpty() ? QStringLiteral("X ") + what : QStringLiteral("F %1: %2").arg(what, message));
}

class Desk {
 public:
  Desk(Database& db, unsigned seed, const QString& work_date) : db_(db), rng_(seed), work_date_(work_date) {
    links_.mark_queue_rows = [](Database& d, const QString& code, const QString& word) { MarkQueueRows(d, code, word); };
    links_.waiting_drivers = [](Database& d, QueueKind kind) {
      std::vector<WaitingDriver> waiting;
      for (const QueueRow& row : QueueRows(d, kind)) {
        if (row.vazeat == qw::kRowWaiting) waiting.push_back({row.code, row.nf});
      }
      return waiting;
    };
    links_.remove_handled_call = [](Database&, const HandledCall&) {};
    links_.delete_call = [](Database&, int, int) {};
    end_links_.requeue_after_service = [](Database& d, const QString& code, RequeueKind kind) {
      RequeueAfterService(d, code, kind == RequeueKind::kInCity ? QueueKind::kInCity : QueueKind::kOutOfCity);
    };
    end_links_.mark_queue_rows = links_.mark_queue_rows;
    state_.work_date = work_date;
  }

  void Step() {
    now_ = QDateTime::currentDateTime();
    const int op = Pick(0, 99);
    try {
      if (op < 30) Register();
      else if (op < 40) QuickRegister();
      else if (op < 70) End();
      else if (op < 85) LogCall();
      else MoveTurn();
    } catch (const std::exception& e) {
      // The windows catch a database error at the operation's boundary and show it.
      Failed(QStringLiteral("operation %1").arg(op), QString::fromUtf8(e.what()));
    }
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  QueueKind Kind() { return Pick(0, 1) ? QueueKind::kInCity : QueueKind::kOutOfCity; }
  QString Price(QueueKind kind) {
    return QString::number(kind == QueueKind::kInCity ? Pick(1, kOutOfCityThreshold - 1) : Pick(kOutOfCityThreshold, 5000));
  }

  void Saved(const QString& what, const SaveResult& r, const QString& driver) {
    switch (r.status) {
      case SaveStatus::kSaved:
        Say(QStringLiteral("S %1 %2").arg(r.row_number).arg(driver));
        return;
      case SaveStatus::kFailed:
        Failed(what + QLatin1Char(' ') + driver, r.message.isEmpty() ? QString() : r.message + QLatin1Char(' ') + r.error);
        return;
      default:
        if (r.message.trimmed().isEmpty()) Failed(what + QStringLiteral(" refused ") + driver, QString());
        else Say(QStringLiteral("N %1 %2 %3").arg(what, driver).arg(static_cast<int>(r.status)));
    }
  }

  // The first waiting driver of a queue, as the registration window proposes him; by the time
  // the save runs another desk may have sent him.
  void Register() {
    const QueueKind kind = Kind();
    const std::vector<WaitingDriver> waiting = links_.waiting_drivers(db_, kind);
    if (waiting.empty()) return;
    ServiceInput in;
    in.work_date = work_date_;
    in.service_number = NextServiceNumber(db_, work_date_);
    in.departure_time = now_.time().toString(QStringLiteral("hh:mm"));
    in.half_day = now_.time().hour() < 12 ? reg_words::kMorning : reg_words::kAfternoon;
    in.customer_code = Pick(1, 50);
    in.name = QStringLiteral("C");
    in.family = QStringLiteral("Customer");
    in.telephone = QStringLiteral("0211234567");
    in.address = QStringLiteral("Street");
    in.temporary_address = reg_words::kAgencyOrigin;
    in.destination = QStringLiteral("Somewhere");
    in.destination_price = Price(kind);
    in.waiting_hours = in.waiting_price = in.flower_charge = in.return_amount = QStringLiteral("0");
    in.total = in.destination_price;
    in.commission_percent = QStringLiteral("10");
    in.commission_amount = QString::number(in.total.toLongLong() / 10);
    in.settlement = reg_words::kSettledNot;
    in.driver_code = waiting.front().code;
    in.driver_name = waiting.front().name;
    Saved(QStringLiteral("register"), RegisterService(db_, in, links_, now_), in.driver_code);
  }

  // A call taken from the call list: the next waiting driver sent at once.
  void QuickRegister() {
    QuickInput in;
    in.work_date = work_date_;
    in.call.customer_code = QString::number(Pick(1, 50));
    in.call.caller_name = QStringLiteral("Q");
    in.call.caller_family = QStringLiteral("Caller");
    in.call.telephone = QStringLiteral("0211111111");
    in.call.next_service_number = NextServiceNumber(db_, work_date_);
    in.call.queue_kind = Kind();
    const std::vector<WaitingDriver> waiting = links_.waiting_drivers(db_, in.call.queue_kind);
    if (waiting.empty()) return;
    in.driver_code = waiting.front().code;
    in.driver_name = waiting.front().name;
    Saved(QStringLiteral("quick"), QuickRegisterService(db_, in, links_, now_), in.driver_code);
  }

  void End() {
    QStringList out;
    {
      QSqlQuery q = db_.Run(QStringLiteral("Select Code From R_AS where Vazeat=:P1"), {{QStringLiteral(":P1"), qw::kDriverOnService}});
      while (q.next()) out << q.value(0).toString();
    }
    if (out.isEmpty()) return;
    const QString code = out[Pick(0, out.size() - 1)];
    const std::optional<OpenService> open = LoadOpenService(db_, code);
    if (!open) return;  // ended at another desk meanwhile
    EndInput in;
    in.driver_code = code;
    in.service_rr = open->rr;
    in.return_time = now_.time().toString(QStringLiteral("hh:mm"));
    in.half_day = now_.time().hour() < 12 ? reg_words::kMorning : reg_words::kAfternoon;
    in.return_date = work_date_;
    in.origin = QStringLiteral("Here");
    in.destination = QStringLiteral("There");
    in.destination_price = Price(Kind());
    in.waiting_time = in.waiting_price = in.return_amount = QStringLiteral("0");
    in.total = in.destination_price;
    in.commission_percent = QStringLiteral("10");
    in.commission_amount = QString::number(in.total.toLongLong() / 10);
    in.settlement = reg_words::kSettledNot;
    const EndResult r = EndService(db_, in, end_links_, now_);
    if (r.status == EndStatus::kEnded) Say(QStringLiteral("E %1").arg(open->rr));
    else if (r.status == EndStatus::kNotOnService) Say(QStringLiteral("N end %1").arg(open->rr));
    else Failed(QStringLiteral("end %1 (%2)").arg(open->rr).arg(static_cast<int>(r.status)), r.detail);
  }

  void LogCall() {
    const int line = Pick(1, 2);
    const QString number = QStringLiteral("0912%1").arg(Pick(0, 9999999), 7, 10, QLatin1Char('0'));
    SilentRinger ringer;
    const QDateTime now = now_;
    const LoggedCall call = LogIncomingCall(db_, state_, [now] { return now; }, ringer, line, number);
    Say(QStringLiteral("C %1 %2 %3").arg(work_date_).arg(call.r).arg(line));
  }

  // The queue window's "to the end" on a waiting driver.
  void MoveTurn() {
    const QueueKind kind = Kind();
    const std::vector<WaitingDriver> waiting = links_.waiting_drivers(db_, kind);
    if (waiting.empty()) return;
    const QString code = waiting[Pick(0, static_cast<int>(waiting.size()) - 1)].code;
    Transaction t(db_);
    MoveToQueueEnd(db_, kind, code);
    t.Commit();
    Say(QStringLiteral("M ") + code);
  }

  Database& db_;
  std::mt19937 rng_;
  QString work_date_;
  ProgramState state_;
  ServiceLinks links_;
  EndLinks end_links_;
  QDateTime now_;
};

}  // namespace

// Opens the year's database, waiting up to half a minute while another program holds the file.
bool OpenWaiting(Database& db, const QString& file) {
  QElapsedTimer waited;
  waited.start();
  QString detail;
  for (;;) {
    const OpenResult opened = db.Open(file, &detail);
    if (opened == OpenResult::kOk) return true;
    if (opened != OpenResult::kLocked || waited.elapsed() > 30000) {
      std::fprintf(stderr, "open failed (%d): %s\n", static_cast<int>(opened), qPrintable(detail));
      return false;
    }
    QThread::msleep(20);
  }
}

int Ring(const QString& file, int line, const QString& number, const QString& work_date, qint64 start_ms) {
  const QDateTime heard = QDateTime::fromMSecsSinceEpoch(start_ms);
  while (QDateTime::currentMSecsSinceEpoch() < start_ms) QThread::msleep(1);
  Database db(QStringLiteral("desk_worker"));
  if (!OpenWaiting(db, file)) return 2;
  ProgramState state;
  state.work_date = work_date;
  PendingCall call;
  call.line = line;
  call.number = number;
  call.arrived = heard;
  try {
    const std::vector<LoggedCall> logged = LogIncomingCalls(db, state, {call});
    Say(QStringLiteral("C %1 %2 %3 %4").arg(work_date).arg(logged.front().r).arg(line).arg(logged.front().merged ? 1 : 0));
  } catch (const std::exception& e) {
    Failed(QStringLiteral("ring"), QString::fromUtf8(e.what()));
    return 3;
  }
  return 0;
}

int Hold(const QString& file, int r, int line, const QString& work_date) {
  Database db(QStringLiteral("desk_worker"));
  if (!OpenWaiting(db, file)) return 2;
  const HeldCall held(db, work_date, r, line);
  Say(held.Result() == ClaimResult::kClaimed ? QStringLiteral("held") : QStringLiteral("N hold"));
  for (;;) QThread::sleep(1);
}

int main(int argc, char** argv) {
#ifdef __linux__
  // Never outlive the test that started it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  QCoreApplication app(argc, argv);
  if (argc == 7 && qstrcmp(argv[2], "ring") == 0) {
    return Ring(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                QString::fromLocal8Bit(argv[5]), std::strtoll(argv[6], nullptr, 10));
  }
  if (argc == 6 && qstrcmp(argv[2], "hold") == 0) {
    return Hold(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]), std::atoi(argv[4]), QString::fromLocal8Bit(argv[5]));
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: desk_worker <file> <seed> <seconds> <work date>\n");
    return 2;
  }
  Database db(QStringLiteral("desk_worker"));
  QString detail;
  const OpenResult opened = db.Open(QString::fromLocal8Bit(argv[1]), &detail);
  if (opened != OpenResult::kOk) {
    std::fprintf(stderr, "open failed (%d): %s\n", static_cast<int>(opened), qPrintable(detail));
    return 2;
  }
  try {
    OpenDatabaseTables(db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  Desk desk(db, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), QString::fromLocal8Bit(argv[4]));
  const qint64 millis = std::strtoll(argv[3], nullptr, 10) * 1000;
  Say(QStringLiteral("ready"));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < millis) desk.Step();
  Say(QStringLiteral("done"));
  return 0;
}
