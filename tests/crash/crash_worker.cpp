// The working half of the crash test: opens a yearly file the way the program does and works on it
// without end through the program's own operations (registration, end of service, driver
// settlement, call logging), as an operator would, until it is killed. After each commit it
// prints one line and flushes it, so the killing side knows what must survive:
//   S <RR> <driver>     a service registered
//   E <RR>              a service ended
//   T <driver> <R>      a driver settled (R of his DateKomo row)
//   C <R> <line>        a call logged (its number of the day)
// Usage: crash_worker <file> <seed> <work date>
//        crash_worker create <file> [point]
//                                     prints "started", makes the first yearly file as the first
//                                     start does, prints "created" and waits to be killed; with a
//                                     fault point (data/fault_points.h) it prints "at <point>"
//                                     there instead and waits to be killed at that step
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <cstdio>
#include <random>
#include <vector>

#include "accounts/driver_settlement.h"
#include "calendar/jalali.h"
#include "calls/call_log.h"
#include "data/database.h"
#include "data/fault_points.h"
#include "data/yearly_files.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/daily_services.h"
#include "services/registration_words.h"
#include "services/service_end.h"
#include "services/service_registration.h"
#include "shell/program_state.h"
#include "shell/session.h"

#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

using namespace cabdesk;
namespace qw = cabdesk::queue_words;

namespace {

constexpr long long kOutOfCityThreshold = 1000;  // the fixture's settings field "3"

class Worker {
 public:
  Worker(Database& db, unsigned seed, const QString& work_date) : db_(db), rng_(seed), work_date_(work_date) {
    links_.mark_queue_rows = [](Database& d, const QString& code, const QString& word) { MarkQueueRows(d, code, word); };
    links_.waiting_drivers = [](Database& d, QueueKind kind) {
      std::vector<WaitingDriver> waiting;
      for (const QueueRow& row : QueueRows(d, kind)) {
        if (row.vazeat == qw::kRowWaiting) waiting.push_back({row.code, row.nf});
      }
      return waiting;
    };
    end_links_.requeue_after_service = [](Database& d, const QString& code, RequeueKind kind) {
      RequeueAfterService(d, code, kind == RequeueKind::kInCity ? QueueKind::kInCity : QueueKind::kOutOfCity);
    };
    end_links_.mark_queue_rows = links_.mark_queue_rows;
    state_.work_date = work_date;
  }

  void Step() {
    now_ = now_.addSecs(Pick(1, 60));
    const int op = Pick(0, 99);
    if (op < 35) Register();
    else if (op < 65) End();
    else if (op < 75) Settle();
    else LogCall();
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  QString Price(QueueKind kind) {
    return QString::number(kind == QueueKind::kInCity ? Pick(1, kOutOfCityThreshold - 1) : Pick(kOutOfCityThreshold, 5000));
  }
  static void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
  }

  // The first waiting driver of a queue, as quick registration proposes him.
  void Register() {
    const QueueKind kind = Pick(0, 1) ? QueueKind::kInCity : QueueKind::kOutOfCity;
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
    const SaveResult r = RegisterService(db_, in, links_, now_);
    if (r.status == SaveStatus::kFailed) Fail(QStringLiteral("registration failed: ") + r.error);
    if (r.status == SaveStatus::kSaved) Say(QStringLiteral("S %1 %2").arg(r.row_number).arg(in.driver_code));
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
    if (!open) Fail(QStringLiteral("driver %1 is on a service with none open").arg(code));
    EndInput in;
    in.driver_code = code;
    in.service_rr = open->rr;
    in.return_time = now_.time().toString(QStringLiteral("hh:mm"));
    in.half_day = now_.time().hour() < 12 ? reg_words::kMorning : reg_words::kAfternoon;
    in.return_date = work_date_;
    in.origin = QStringLiteral("Here");
    in.destination = QStringLiteral("There");
    in.destination_price = Price(Pick(0, 1) ? QueueKind::kInCity : QueueKind::kOutOfCity);
    in.waiting_time = in.waiting_price = in.return_amount = QStringLiteral("0");
    in.total = in.destination_price;
    in.commission_percent = QStringLiteral("10");
    in.commission_amount = QString::number(in.total.toLongLong() / 10);
    in.settlement = Pick(0, 1) ? reg_words::kSettledNot : reg_words::kSettled;
    const EndResult r = EndService(db_, in, end_links_, now_);
    if (r.status != EndStatus::kEnded) Fail(QStringLiteral("end of service %1 refused: %2 %3").arg(open->rr).arg(static_cast<int>(r.status)).arg(r.detail));
    Say(QStringLiteral("E %1").arg(open->rr));
  }

  void Settle() {
    const QString code = QString::number(Pick(1, 6));
    const DriverAccount account = ReadDriverAccount(db_, code);
    DriverSettlementRequest request;
    request.driver_code = code;
    request.display_name = db_.Scalar(QStringLiteral("Select Name || ' ' || Family From R_AS where Code=:P1"),
                                      {{QStringLiteral(":P1"), code}}).toString();
    request.net_text = account.NetText();
    request.pay_to_driver = account.pay_to_driver;
    request.work_date = work_date_;
    request.time_text = LongTimeText(now_.time());
    const DriverSettlementResult r = SettleDriver(db_, request);
    if (r.outcome == SettlementOutcome::kFailed || r.outcome == SettlementOutcome::kBadAmount) {
      Fail(QStringLiteral("settlement of %1 failed: %2").arg(code).arg(static_cast<int>(r.outcome)));
    }
    if (r.outcome == SettlementOutcome::kSettled) Say(QStringLiteral("T %1 %2").arg(code).arg(r.history_number));
  }

  void LogCall() {
    const int line = Pick(1, 2);
    const QString number = QStringLiteral("0912%1").arg(Pick(0, 9999999), 7, 10, QLatin1Char('0'));
    SilentRinger ringer;
    const QDateTime now = now_;
    const LoggedCall call = LogIncomingCall(db_, state_, [now] { return now; }, ringer, line, number);
    Say(QStringLiteral("C %1 %2").arg(call.r).arg(line));
  }

  [[noreturn]] static void Fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(3);
  }

  Database& db_;
  std::mt19937 rng_;
  QString work_date_;
  ProgramState state_;
  ServiceLinks links_;
  EndLinks end_links_;
  QDateTime now_ = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
};

// The fault point the "create" run stops at, if any.
QByteArray stop_point;

void StopAtPoint(const char* point) {
  if (stop_point != point) return;
  std::printf("at %s\n", point);
  std::fflush(stdout);
  for (;;) QThread::sleep(1);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  // Never outlive the test that started it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  QCoreApplication app(argc, argv);
  if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "create") == 0) {
    if (argc == 4) {
      stop_point = argv[3];
      SetFaultHandler(StopAtPoint);
    }
    Database db(QStringLiteral("crash_worker"));
    QString detail;
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    if (!CreateFirstDatabase(db, QString::fromLocal8Bit(argv[2]), QStringLiteral("admin"), QStringLiteral("secret"), &detail)) {
      std::fprintf(stderr, "create failed: %s\n", qPrintable(detail));
      return 3;
    }
    std::fputs("created\n", stdout);
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: crash_worker <file> <seed> <work date>\n");
    return 2;
  }
  Database db(QStringLiteral("crash_worker"));
  QString detail;
  const OpenResult opened = db.Open(QString::fromLocal8Bit(argv[1]), &detail);
  if (opened != OpenResult::kOk) {
    std::fprintf(stderr, "open failed (%d): %s\n", static_cast<int>(opened), qPrintable(detail));
    return 2;
  }
  try {
    OpenDatabaseTables(db);
    Worker worker(db, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), QString::fromLocal8Bit(argv[3]));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) worker.Step();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}
