// The driver's state seen from five tables must always agree. Random sequences of every operation
// an operator can reach (turns, night list, leave, registration, quick registration, correction,
// end of service, deletion from the daily list, driver settlement, customer settlement, customer
// and driver code change, driver deletion, queue layout switch, a new working day) run through
// the same core operations the windows call, refusals allowed; after every step the invariants are
// checked, among them that every driver's stored balance is what his account window shows. Seeds are fixed;
// a failure prints the seed, the step and the last steps taken.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "accounts/customer_settlement.h"
#include "accounts/driver_settlement.h"
#include "customers/customers.h"
#include "data/database.h"
#include "drivers/driver_entry.h"
#include "drivers/driver_register.h"
#include "drivers/leave.h"
#include "drivers/night_queue.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/daily_services.h"
#include "services/quick_registration.h"
#include "services/registration_words.h"
#include "services/service_end.h"
#include "services/service_registration.h"
#include "services/settings_store.h"
#include "shell/program_state.h"
#include "support/state_invariants.h"

using namespace cabdesk;
namespace qw = cabdesk::queue_words;

namespace {

// A seeded random model drives a temporary SQLite database through the same operations the windows
// use, and fails on the first step whose result breaks an invariant. Model owns the database, the
// random engine, the program state and the link callbacks that the registration and end operations
// call back through. Step advances the clock, lets RunRandomOperation draw one operation, appends
// its outcome to a short log and the counts tally, and then runs the shared invariant checks. The
// test slot runs thousands of steps per seed and then uses the tally to confirm that every kind of
// outcome was reached. kDrivers is the driver count the constructor creates; the add-driver step
// keeps the table from growing past two more than this.
constexpr int kDrivers = 12;
// Bound into the Service row, and used by PriceFor to choose a price on either side of the
// boundary: in-city prices are drawn from 1 to 999, out-of-city prices from 1000 to 5000.
constexpr long long kOutOfCityThreshold = 1000;  // settings field "3"
// Bound into the Service row; the late-return step moves the clock past this many minutes.
constexpr int kAllowedLeaveMinutes = 30;         // settings field "21"

// Owns everything that one seeded run touches. Members are declared after their first use in the
// constructor's initializers, so dir_ and db_ are built before rng_ is seeded.
class Model {
 public:
  explicit Model(unsigned seed) : rng_(seed) {
    if (db_.Create(dir_.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) qFatal("no database");
    // The test file needs no power-loss safety; the operations' transactions are unchanged.
    db_.Run(QStringLiteral("PRAGMA synchronous=OFF"));
    // The threshold and the leave allowance are bound from the constants above, so the stored
    // settings and the values the model draws against can never drift apart.
    db_.Run(QStringLiteral(R"(Insert Into Service ("2", "3", "15", "16", "17", "20", "21") Values (5, :P1, 100000000, 800, 2, 0, :P2))"),
            {{QStringLiteral(":P1"), kOutOfCityThreshold}, {QStringLiteral(":P2"), kAllowedLeaveMinutes}});
    // Both link sets share one queue-marking function, so registration and end of service mark
    // rows the same way.
    links_.mark_queue_rows = [](Database& db, const QString& code, const QString& word) { MarkQueueRows(db, code, word); };
    // Offers only the rows whose status is waiting, in QueueRows order; quick registration takes
    // the front one.
    links_.waiting_drivers = [](Database& db, QueueKind kind) {
      std::vector<WaitingDriver> waiting;
      for (const QueueRow& row : QueueRows(db, kind)) {
        if (row.vazeat == qw::kRowWaiting) waiting.push_back({row.code, row.nf});
      }
      return waiting;
    };
    // These two links do nothing, so the operations that call them leave no trace through them.
    links_.remove_handled_call = [](Database&, const HandledCall&) {};
    links_.delete_call = [](Database&, int, int) {};
    // Maps the end operation's kind onto the queue kind: in-city goes to the in-city queue, and
    // everything else goes to the out-of-city queue.
    end_links_.requeue_after_service = [](Database& db, const QString& code, RequeueKind kind) {
      RequeueAfterService(db, code, kind == RequeueKind::kInCity ? QueueKind::kInCity : QueueKind::kOutOfCity);
    };
    end_links_.mark_queue_rows = links_.mark_queue_rows;
    // Codes are random from 1 to 60, so a clash can refuse a creation and the table can start with
    // fewer than kDrivers rows.
    for (int i = 0; i < kDrivers; ++i) AddNewDriver();
  }

  // One random step; false with `failure` set when an invariant broke after it.
  bool Step(int n, QString* failure) {
    // The clock only moves forward, by 1 to 90 seconds per step, on top of any jumps the return
    // and next-day steps make.
    now_ = now_.addSecs(Pick(1, 90));
    QString what;
    try {
      // Operations signal a failed status by throwing DbError; that turns into a failure report
      // here rather than a crash, with the step's text empty because the operation never returned
      // it.
      what = RunRandomOperation();
    } catch (const std::exception& e) {
      what += QStringLiteral(" threw ") + QString::fromUtf8(e.what());
      *failure = what;
      return false;
    }
    recent_.push_back(QStringLiteral("%1: %2").arg(n).arg(what));
    // Keeps only the last 12 step lines, which is what a failure report prints.
    if (recent_.size() > 12) recent_.erase(recent_.begin());
    const QString broken = CheckInvariants();
    if (broken.isEmpty()) return true;
    *failure = broken + QStringLiteral("\nlast steps:\n  ") + recent_.join(QStringLiteral("\n  "));
    return false;
  }

  // Keys are the strings Count builds. The test slot matches their first and last words, so a
  // numeric status must stay the final word.
  std::map<QString, int> counts;  // operation outcome -> times, to show what the run reached

 private:
  // Both bounds are inclusive. Every Pick and Chance draws from the one engine, so adding or
  // reordering a draw changes the whole sequence each fixed seed produces.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // True for Pick values 1 to percent, so Chance(30) holds for 30 of the 100 possible draws.
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  template <typename T>
  const T& OneOf(const std::vector<T>& v) { return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))]; }

  // Returns the first column of every result row as text, and finishes the query so it does not
  // stay open across later statements.
  QStringList Column(const QString& sql, const Binds& binds = {}) const {
    QStringList out;
    QSqlQuery q = db_.Run(sql, binds);
    while (q.next()) out << q.value(0).toString();
    q.finish();
    return out;
  }
  std::vector<QString> Codes() const {
    const QStringList c = Column(QStringLiteral("Select Code From R_AS ORDER BY R"));
    return {c.begin(), c.end()};
  }
  QString RandomCode() {
    const std::vector<QString> codes = Codes();
    // Also draws from 1 to 60, the same range as driver codes, so the result may or may not belong
    // to a driver. This is how steps reach their refusal paths.
    if (codes.empty() || Chance(3)) return QString::number(Pick(1, 60));  // now and then nobody
    return OneOf(codes);
  }
  // Callers treat an empty result as a driver who does not exist.
  QString NameOf(const QString& code) const {
    return db_.Scalar(QStringLiteral("Select Name || ' ' || Family From R_AS where Code=:P1"), {{QStringLiteral(":P1"), code}})
        .toString();
  }
  QueueLayout Layout() const { return static_cast<QueueLayout>(state_.queue_layout); }
  QueueKind RandomKind() {
    // With the one-part layout, only the out-of-city queue is used.
    if (Layout() == QueueLayout::kOnePart) return QueueKind::kOutOfCity;
    return Chance(50) ? QueueKind::kInCity : QueueKind::kOutOfCity;
  }
  QString PriceFor(QueueKind kind) {
    return QString::number(kind == QueueKind::kInCity ? Pick(1, kOutOfCityThreshold - 1) : Pick(kOutOfCityThreshold, 5000));
  }
  // Tallies the outcome and returns the same text, so the step log and the counts always agree.
  QString Count(const QString& op, const QString& outcome) {
    ++counts[op + QLatin1Char(' ') + outcome];
    return op + QLatin1Char(' ') + outcome;
  }

  // Copies the stored driver into an editor form. A code that matches no driver gives a default
  // form with an empty code, which is how callers detect "nobody".
  DriverForm FormOf(const QString& code) const {
    const std::optional<DriverRow> d = FindDriverByCode(db_, code);
    DriverForm f;
    if (!d) return f;
    f.code = d->code;
    f.name = d->name;
    f.family = d->family;
    f.sh_sh = d->sh_sh;
    f.np = d->np;
    f.type = d->type;
    f.num_b = d->num_b;
    f.color = d->color;
    f.number_g = d->number_g;
    f.tp_b = d->tp_b;
    f.tel = d->tel;
    f.tel2 = d->tel2;
    f.tarekh_h = d->tarekh_h;
    f.number_m = d->number_m;
    f.address = d->address;
    return f;
  }

  // people_ only grows, so names, families and sh_sh values never repeat, even when the random
  // code clashes and the save is refused.
  QString AddNewDriver() {
    ++people_;
    DriverForm f;
    f.code = QString::number(Pick(1, 60));
    f.name = QStringLiteral("N%1").arg(people_);
    f.family = QStringLiteral("F%1").arg(people_);
    f.sh_sh = QString::number(1000 + people_);
    f.np = QStringLiteral("P");
    f.type = QStringLiteral("Pride");
    f.number_g = QStringLiteral("5555");
    f.tp_b = QStringLiteral("1406/01/01");
    f.tarekh_h = QStringLiteral("1405/01/01");
    f.number_m = QStringLiteral("12-345");
    const SaveDriverResult r = AddDriver(db_, f);
    return Count(QStringLiteral("add driver ") + f.code, r == SaveDriverResult::kSaved ? QStringLiteral("saved") : QStringLiteral("refused"));
  }

  // All the extra charges are zero, so the total equals the destination price. The commission is a
  // tenth by integer division: a price of 1234 gives 123.
  ServiceInput NewService(const QString& driver, QueueKind kind) {
    ServiceInput in;
    in.work_date = work_date_;
    // Numbered per working date, so numbering starts again after NextDay.
    in.service_number = NextServiceNumber(db_, work_date_);
    in.departure_time = now_.time().toString(QStringLiteral("hh:mm"));
    // Before noon counts as morning, noon and later as afternoon, taken from the model's clock.
    in.half_day = now_.time().hour() < 12 ? reg_words::kMorning : reg_words::kAfternoon;
    in.customer_code = Pick(1, 50);
    in.name = QStringLiteral("C");
    in.family = QStringLiteral("Customer");
    in.telephone = QStringLiteral("0211234567");
    in.address = QStringLiteral("Street");
    in.temporary_address = reg_words::kAgencyOrigin;
    in.destination = QStringLiteral("Somewhere");
    in.destination_price = PriceFor(kind);
    in.waiting_hours = in.waiting_price = in.flower_charge = in.return_amount = QStringLiteral("0");
    in.total = in.destination_price;
    in.commission_percent = QStringLiteral("10");
    in.commission_amount = QString::number(in.total.toLongLong() / 10);
    in.settlement = reg_words::kSettledNot;
    in.driver_code = driver;
    // An unknown code still gets a non-empty name, so the registration operation itself has to
    // decide whether to refuse.
    in.driver_name = NameOf(driver).isEmpty() ? QStringLiteral("x") : NameOf(driver);
    return in;
  }

  // A waiting driver of the queue as the picker offers them, or now and then anyone.
  QString DriverFromPicker(QueueKind kind) {
    std::vector<QString> waiting;
    for (const QueueRow& row : QueueRows(db_, kind)) {
      if (row.vazeat == qw::kRowWaiting) waiting.push_back(row.code);
    }
    // One draw in ten, or an empty queue, falls back to any code, so drivers who are not waiting
    // also get tried.
    if (waiting.empty() || Chance(10)) return RandomCode();
    return OneOf(waiting);
  }

  // A database failure ends the run through the thrown error; every other status that is not a
  // save counts as a refusal, tallied by its number.
  QString SaveOutcome(const SaveResult& r) {
    switch (r.status) {
      case SaveStatus::kSaved: return QStringLiteral("saved");
      case SaveStatus::kFailed: throw DbError(QStringLiteral("save failed: ") + r.error);
      default: return QStringLiteral("refused %1").arg(static_cast<int>(r.status));
    }
  }

  // Draws 0 to 99, and each range's width is the operation's share: 12 enter, 5 move, 6 remove, 5
  // night, 8 leave, 8 return, 4 leave deletion, 9 register, 5 quick, 6 correct, 14 end, 5 service
  // deletion, 5 driver recode, 3 account operations, 3 add driver, 1 layout switch and 1 new day.
  QString RunRandomOperation() {
    const int op = Pick(0, 99);
    if (op < 12) {  // the queue window's Ins
      const QString code = RandomCode();
      // The callback answers true on 30 of 100 draws, and each call to it uses the shared engine.
      const EnterResult r = EnterQueues(db_, Layout(), code, NameOf(code), [this] { return Chance(30); });
      return Count(QStringLiteral("enter ") + code, QString::number(static_cast<int>(r)));
    }
    if (op < 17) {  // F1 / F2 on a row of any status
      const QueueKind kind = RandomKind();
      const std::vector<QueueRow> rows = QueueRows(db_, kind);
      if (rows.empty()) return Count(QStringLiteral("move"), QStringLiteral("empty"));
      const QueueRow row = OneOf(rows);
      // Moves a row of any status, including drivers who are away, so the invariants are tested
      // against moves the window allows.
      MoveToQueueEnd(db_, kind, row.code);
      return Count(QStringLiteral("move ") + row.code, QStringLiteral("done"));
    }
    if (op < 23) {  // F5 / F6: the window offers only waiting rows, the operation checks again
      const QueueKind kind = RandomKind();
      const std::vector<QueueRow> rows = QueueRows(db_, kind);
      if (rows.empty()) return Count(QStringLiteral("remove"), QStringLiteral("empty"));
      const QueueRow row = OneOf(rows);
      // Rows of every status are offered, so the operation's own refusal gets exercised.
      const bool removed = RemoveTurn(db_, kind, row.r, row.code);
      return Count(QStringLiteral("remove ") + row.code, removed ? QStringLiteral("done") : QStringLiteral("refused"));
    }
    if (op < 28) {  // night list
      // 0 adds a random code, 1 moves an existing row to the end, and 2 removes one.
      const int what = Pick(0, 2);
      if (what == 0) {
        const QString code = RandomCode();
        const NightAddResult r = AddToNightQueue(db_, code, NameOf(code));
        return Count(QStringLiteral("night add ") + code, QString::number(static_cast<int>(r)));
      }
      const std::vector<NightRow> rows = NightQueueRows(db_);
      if (rows.empty()) return Count(QStringLiteral("night"), QStringLiteral("empty"));
      const QString code = OneOf(rows).code;
      if (what == 1) MoveToNightQueueEnd(db_, code);
      else RemoveFromNightQueue(db_, code);
      return Count(QString::fromLatin1(what == 1 ? "night move " : "night remove ") + code, QStringLiteral("done"));
    }
    if (op < 36) {  // send on leave
      const QString code = RandomCode();
      const SendOnLeaveResult r = SendOnLeave(db_, code, work_date_, now_);
      return Count(QStringLiteral("leave ") + code, r == SendOnLeaveResult::kSent ? QStringLiteral("sent") : QStringLiteral("refused"));
    }
    if (op < 44) {  // return: in time, late, or after the working day changed
      // Each record is keyed by code and the quoted DO and TO columns, which are needed to address
      // one leave.
      QSqlQuery q = db_.Run(QStringLiteral("Select Code, \"DO\", \"TO\" From Morakhasi ORDER BY rowid"));
      std::vector<LeaveKey> keys;
      while (q.next()) keys.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
      q.finish();
      if (keys.empty()) return Count(QStringLiteral("return"), QStringLiteral("none"));
      // Mostly an open record, as the operator presses Enter on a driver who is away.
      const QStringList open = Column(QStringLiteral("Select rowid From Morakhasi where DI IS NULL or DI=''"));
      LeaveKey key = OneOf(keys);
      if (!open.isEmpty() && Chance(80)) {
        QSqlQuery k = db_.Run(QStringLiteral("Select Code, \"DO\", \"TO\" From Morakhasi where rowid=:P1"),
                              {{QStringLiteral(":P1"), open[Pick(0, open.size() - 1)]}});
        if (k.next()) key = {k.value(0).toString(), k.value(1).toString(), k.value(2).toString()};
      }
      const int when = Pick(0, 2);
      // A late return jumps the clock 31 to 70 minutes, which is always past the 30 allowed.
      if (when == 1) now_ = now_.addSecs(60 * Pick(kAllowedLeaveMinutes + 1, kAllowedLeaveMinutes + 40));
      // Changes the working date before the return, so the return is checked against a day other
      // than the leave's.
      if (when == 2) NextDay();
      const ReturnResult r = ReturnFromLeave(db_, key, work_date_, now_);
      return Count(QStringLiteral("return ") + key.code,
                   r.outcome == ReturnOutcome::kKept ? QStringLiteral("kept") : QString::number(static_cast<int>(r.outcome)));
    }
    if (op < 48) {  // delete a leave record (administrator)
      QSqlQuery q = db_.Run(QStringLiteral("Select Code, \"DO\", \"TO\" From Morakhasi ORDER BY rowid"));
      std::vector<LeaveKey> keys;
      while (q.next()) keys.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
      q.finish();
      if (keys.empty()) return Count(QStringLiteral("delete leave"), QStringLiteral("none"));
      const LeaveKey key = OneOf(keys);
      // Leave deletion has a return value only, so false is tallied as "none".
      return Count(QStringLiteral("delete leave ") + key.code, DeleteLeave(db_, key) ? QStringLiteral("done") : QStringLiteral("none"));
    }
    if (op < 57) {  // registration with the queue picker
      const QueueKind kind = RandomKind();
      const QString code = DriverFromPicker(kind);
      const SaveResult r = RegisterService(db_, NewService(code, kind), links_, now_);
      return Count(QStringLiteral("register ") + code, SaveOutcome(r));
    }
    if (op < 62) {  // quick registration from the call list: the next waiting driver
      QuickInput in;
      in.work_date = work_date_;
      in.call.customer_code = QString::number(Pick(1, 50));
      in.call.caller_name = QStringLiteral("Q");
      in.call.caller_family = QStringLiteral("Caller");
      in.call.telephone = QStringLiteral("0211111111");
      in.call.next_service_number = NextServiceNumber(db_, work_date_);
      const bool picked = Chance(50);
      // Without a picked route, the call goes to the in-city queue; the one-part layout overrides
      // either choice with out-of-city.
      const QueueKind kind = picked ? RandomKind() : QueueKind::kInCity;
      in.call.queue_kind = Layout() == QueueLayout::kOnePart ? QueueKind::kOutOfCity : kind;
      if (picked) {
        in.call.picked_source = QStringLiteral("Here");
        in.call.picked_target = QStringLiteral("There");
        // The price follows the chosen kind, even when the one-part layout has moved the call to
        // the out-of-city queue.
        in.call.picked_price = PriceFor(kind);
      }
      const std::vector<WaitingDriver> waiting = links_.waiting_drivers(db_, in.call.queue_kind);
      // With nobody waiting, the driver fields stay empty, and the operation has to refuse or
      // fail. A failure ends the run.
      if (!waiting.empty()) {
        in.driver_code = waiting.front().code;
        in.driver_name = waiting.front().name;
      }
      const SaveResult r = QuickRegisterService(db_, in, links_, now_);
      return Count(QStringLiteral("quick ") + in.driver_code, SaveOutcome(r));
    }
    if (op < 68) {  // correction of a service of the day, with or without a driver exchange
      // Only services of the current working date are corrected.
      const QStringList rrs = Column(QStringLiteral("Select RR From KarRozA where Tarekh=:P1"), {{QStringLiteral(":P1"), work_date_}});
      if (rrs.isEmpty()) return Count(QStringLiteral("correct"), QStringLiteral("none"));
      const qint64 rr = rrs[Pick(0, rrs.size() - 1)].toLongLong();
      const std::optional<StoredService> stored = LoadService(db_, rr);
      if (!stored) return Count(QStringLiteral("correct"), QStringLiteral("gone"));
      CorrectionInput c;
      c.service = stored->input;
      // A stored empty flower charge is given as zero, the value a new registration saves.
      if (c.service.flower_charge.isEmpty()) c.service.flower_charge = QStringLiteral("0");
      c.row_number = rr;
      // The remembered time and driver are the loaded values, so the correction sees any change
      // against what was stored.
      c.remembered_time = stored->input.departure_time;
      c.remembered_driver = stored->input.driver_code;
      c.is_administrator = true;
      // 0 exchanges the driver for one from a picker, 1 changes only the departure time, and 2
      // saves without changes.
      const int change = Pick(0, 2);
      if (change == 0) {
        const QString code = DriverFromPicker(RandomKind());
        c.service.driver_code = code;
        c.service.driver_name = NameOf(code).isEmpty() ? QStringLiteral("x") : NameOf(code);
      } else if (change == 1) {
        c.service.departure_time = now_.time().toString(QStringLiteral("hh:mm"));
      }
      const SaveResult r = CorrectService(db_, c, links_, now_);
      return Count(QStringLiteral("correct %1 %2->%3").arg(rr).arg(c.remembered_driver, c.service.driver_code), SaveOutcome(r));
    }
    if (op < 82) {  // end of service, in-city or out-of-city by the confirmed price
      const QStringList on_service = Column(QStringLiteral("Select Code From R_AS where Vazeat=:P1"), {{QStringLiteral(":P1"), qw::kDriverOnService}});
      // Five times in a hundred, or when nobody is on service, any code is tried, so ending a
      // service nobody is on gets refused.
      const QString code = on_service.isEmpty() || Chance(5) ? RandomCode() : on_service[Pick(0, on_service.size() - 1)];
      const std::optional<OpenService> open = LoadOpenService(db_, code);
      EndInput in;
      in.driver_code = code;
      // With no open service, a random row number stands in the input, so the operation has to
      // reject a mismatch.
      in.service_rr = open ? open->rr : Pick(1, 20);
      in.return_time = now_.time().toString(QStringLiteral("hh:mm"));
      in.half_day = now_.time().hour() < 12 ? reg_words::kMorning : reg_words::kAfternoon;
      in.return_date = work_date_;
      in.origin = QStringLiteral("Here");
      in.destination = QStringLiteral("There");
      // The price's kind is drawn on its own, not taken from the service, so an end can requeue
      // the driver into either queue.
      in.destination_price = PriceFor(RandomKind());
      in.waiting_time = in.waiting_price = in.return_amount = QStringLiteral("0");
      in.total = in.destination_price;
      in.commission_percent = QStringLiteral("10");
      in.commission_amount = QString::number(in.total.toLongLong() / 10);
      in.settlement = Chance(50) ? reg_words::kSettledNot : QString::fromUtf8("شده");
      // The layout is passed in with the input, so a layout switch reaches the end of service
      // operation.
      in.queue_layout = state_.queue_layout;
      const EndResult r = EndService(db_, in, end_links_, now_);
      if (r.status == EndStatus::kFailed) throw DbError(QStringLiteral("end failed: ") + r.detail);
      return Count(QStringLiteral("end %1 %2").arg(code).arg(in.service_rr), QString::number(static_cast<int>(r.status)));
    }
    if (op < 87) {  // deletion from the daily list
      // Only services of the current working date can be deleted here.
      const QStringList rrs = Column(QStringLiteral("Select RR From KarRozA where Tarekh=:P1"), {{QStringLiteral(":P1"), work_date_}});
      if (rrs.isEmpty()) return Count(QStringLiteral("delete service"), QStringLiteral("none"));
      const qint64 rr = rrs[Pick(0, rrs.size() - 1)].toLongLong();
      const DeleteStatus r = DeleteService(db_, rr, end_links_);
      if (r == DeleteStatus::kFailed) throw DbError(QStringLiteral("delete service failed"));
      return Count(QStringLiteral("delete service %1").arg(rr), QString::number(static_cast<int>(r)));
    }
    if (op < 92) {  // the driver editor: a new code
      const QString code = RandomCode();
      DriverForm f = FormOf(code);
      if (f.code.isEmpty()) return Count(QStringLiteral("recode"), QStringLiteral("nobody"));
      // Captures the identity before the code changes, so the edit can find the driver's old rows.
      const FormerDriver former{f.code, f.name, f.family, f.sh_sh};
      // The new code may equal the old one or belong to another driver, which exercises both the
      // unchanged save and the refusal.
      f.code = QString::number(Pick(1, 60));
      const SaveDriverResult r = EditDriver(db_, f, former);
      if (r == SaveDriverResult::kFailed) throw DbError(QStringLiteral("edit failed"));
      return Count(QStringLiteral("recode %1->%2").arg(former.code, f.code), QString::number(static_cast<int>(r)));
    }
    // Draws 92 to 94 split by successive draws: about 35 percent driver settlement, 19.5 percent
    // customer settlement, 22.75 percent customer recode and 22.75 percent driver deletion.
    if (op < 95 && Chance(35)) {  // the driver account window: settle, even while he is out
      const QString code = RandomCode();
      const DriverAccount account = ReadDriverAccount(db_, code);
      DriverSettlementRequest request;
      request.driver_code = code;
      request.display_name = NameOf(code);
      // The request carries exactly what the account window shows, read just before the
      // settlement.
      request.net_text = account.NetText();
      request.pay_to_driver = account.pay_to_driver;
      request.work_date = work_date_;
      request.time_text = QStringLiteral("10:00:00 صبح");
      const DriverSettlementResult r = SettleDriver(db_, request);
      if (r.outcome == SettlementOutcome::kFailed) throw DbError(QStringLiteral("settlement failed"));
      return Count(QStringLiteral("settle ") + code, QString::number(static_cast<int>(r.outcome)));
    }
    if (op < 95 && Chance(30)) return SettleACustomer();
    if (op < 95 && Chance(50)) return RecodeACustomer();
    if (op < 95) {  // driver deletion
      const QString code = RandomCode();
      const DeleteDriverResult r = DeleteDriver(db_, code);
      if (r == DeleteDriverResult::kFailed) throw DbError(QStringLiteral("delete driver failed"));
      return Count(QStringLiteral("delete driver ") + code, QString::number(static_cast<int>(r)));
    }
    if (op < 98) {  // keep about a dozen drivers
      // Caps the table at kDrivers + 2 rows, which is 14.
      if (static_cast<int>(Codes().size()) >= kDrivers + 2) return Count(QStringLiteral("add driver"), QStringLiteral("enough"));
      return AddNewDriver();
    }
    if (op < 99) {  // settings field "20"
      SettingsForm form = LoadSettingsForm(db_);
      // Toggles between 0 and 1. state_ is passed to the save, and Layout() reads its queue_layout
      // afterwards.
      form.queue_layout = 1 - state_.queue_layout;
      if (!SaveSettingsForm(db_, state_, form)) throw DbError(QStringLiteral("settings save failed"));
      return Count(QStringLiteral("layout"), QString::number(state_.queue_layout));
    }
    // Reached only when op is 99.
    NextDay();
    return Count(QStringLiteral("next day"), work_date_);
  }

  // Every driver's account as his window shows it, and his stored balance.
  QStringList DriverAccounts() const {
    QStringList out;
    for (const QString& code : Codes()) {
      const DriverAccount a = ReadDriverAccount(db_, code);
      out << QStringLiteral("%1:%2:%3:%4:%5").arg(code).arg(a.service_count).arg(a.net).arg(a.pay_to_driver).arg(
                 db_.Scalar(QStringLiteral("Select Komo || Malek From R_AS where Code=:P1"), {{QStringLiteral(":P1"), code}})
                     .toString());
    }
    return out;
  }
  // The bills of all customers, by code.
  std::map<long long, QString> Bills() const {
    std::map<long long, QString> bills;
    for (long long c = 1; c <= 90; ++c) {
      const CustomerAccount a = ReadCustomerAccount(db_, QString::number(c));
      if (a.service_count > 0) bills[c] = QStringLiteral("%1/%2").arg(a.service_count).arg(a.TotalText());
    }
    return bills;
  }

  // The customer account window: settle a customer, whose drivers' accounts must not move.
  QString SettleACustomer() {
    // Mostly a customer with a bill, now and then anyone.
    const std::map<long long, QString> bills = Bills();
    // Starts with any code from 1 to 90, which may have no bill, so settling an empty account is
    // also tried.
    QString code = QString::number(Pick(1, 90));
    if (!bills.empty() && Chance(80)) {
      auto it = bills.begin();
      // Picks a billed customer uniformly by their position in the map.
      std::advance(it, Pick(0, static_cast<int>(bills.size()) - 1));
      code = QString::number(it->first);
    }
    const QStringList before = DriverAccounts();
    const CustomerSettlementResult r = SettleCustomer(db_, code, ReadCustomerAccount(db_, code));
    if (r.outcome == SettlementOutcome::kFailed) throw DbError(QStringLiteral("customer settlement failed"));
    // These checks throw DbError, so Step reports the broken rule like a failed operation.
    if (DriverAccounts() != before) throw DbError(QStringLiteral("a customer settlement moved a driver's account"));
    if (ReadCustomerAccount(db_, code).service_count != 0) throw DbError(QStringLiteral("the settled bill is not empty"));
    return Count(QStringLiteral("settle customer ") + code, QString::number(static_cast<int>(r.outcome)));
  }

  // The subscription editor: a subscriber (made when missing) given another code; his bill goes
  // with him, nobody else's changes, and no driver's account moves.
  QString RecodeACustomer() {
    const long long from = Pick(1, 90);
    // Looks up the customer's R value by code; an invalid result means there is no subscriber with
    // that code.
    const auto row = [this](long long code) {
      return db_.Scalar(QStringLiteral("Select R From Customer where Code=:P1"), {{QStringLiteral(":P1"), QString::number(code)}});
    };
    SubscriptionForm f;
    f.code = QString::number(from);
    f.name = QStringLiteral("C");
    f.family = QStringLiteral("Customer");
    f.tel[0] = QStringLiteral("021%1").arg(++people_);
    f.address = QStringLiteral("Street");
    f.tarekh_e = work_date_;
    // Creates the subscriber first when missing. The save is only attempted when the lookup finds
    // no row.
    if (!row(from).isValid() && SaveNewSubscription(db_, f) != SubscriptionSaveResult::kSaved) {
      throw DbError(QStringLiteral("subscription not saved"));
    }
    // Reads the row again, so a subscriber created just before still gets its row number.
    const SubscriptionOrigin origin{row(from).toLongLong(), f.code, f.name, f.family, f.tel[0]};
    // A code in use now and then (refused), mostly one no service names yet.
    f.code = QString::number(Chance(20) ? Pick(1, 50) : Pick(51, 90));
    std::map<long long, QString> bills = Bills();
    const QStringList accounts = DriverAccounts();
    const SubscriptionSaveResult r = SaveSubscriptionChanges(db_, f, origin);
    if (r == SubscriptionSaveResult::kFailed) throw DbError(QStringLiteral("subscription change failed"));
    // Builds the expected bills: a saved change moves the old code's bill to the new code. When
    // both codes are the same, the bill stays where it is.
    if (r == SubscriptionSaveResult::kSaved && bills.count(from) > 0) {
      bills[f.code.toLongLong()] = bills[from];
      if (f.code.toLongLong() != from) bills.erase(from);
    }
    if (Bills() != bills) throw DbError(QStringLiteral("a code change moved a bill"));
    if (DriverAccounts() != accounts) throw DbError(QStringLiteral("a code change moved a driver's account"));
    return Count(QStringLiteral("recode customer %1->%2").arg(from).arg(f.code), QString::number(static_cast<int>(r)));
  }

  void NextDay() {
    ++day_;
    // Counts 30-day months from day_: day_ 31 gives month 1 + 31/30 = 2 and day 1 + 31%30 = 2,
    // each padded to two digits.
    work_date_ = QStringLiteral("1405/%1/%2").arg(1 + day_ / 30, 2, 10, QLatin1Char('0')).arg(1 + day_ % 30, 2, 10, QLatin1Char('0'));
    // The next calendar day starts at a random time between 06:00 and 09:59, so early
    // registrations count as morning.
    now_ = QDateTime(now_.date().addDays(1), QTime(Pick(6, 9), Pick(0, 59)));
  }

  QString CheckInvariants() const {
    QStringList broken;
    // Both checks always run, and every non-empty report goes into the failure text.
    for (const QString& b : {testing::CheckStateInvariants(db_, Layout()), testing::CheckBalancesAgree(db_)}) {
      if (!b.isEmpty()) broken << b;
    }
    return broken.join(QLatin1Char('\n'));
  }

  QTemporaryDir dir_;
  // db_ is declared after dir_, so the temporary directory exists when the constructor creates the
  // file inside it.
  Database db_{QStringLiteral("state_model")};
  std::mt19937 rng_;
  ProgramState state_;
  ServiceLinks links_;
  EndLinks end_links_;
  QString work_date_ = QStringLiteral("1405/01/01");
  int day_ = 0;
  QDateTime now_ = QDateTime(QDate(2026, 3, 21), QTime(8, 0));
  int people_ = 0;
  QStringList recent_;
};

}  // namespace

// Qt Test class: the data slot lists the seeds and step counts, and the test slot runs one Model
// per row.
class DriverStateModelTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each row is a seed and a step count. The Postgres server gets only seed 1, while the file
  // database gets all four seeds of 3000 steps each.
  void randomSequencesKeepTheStateAgreeing_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("steps");
    // On a server every statement is a round trip (a bound one three: prepare, execute, free), some
    // thirty a step with the invariants' check: one seed there, all four on the file.
    const bool server = DefaultDatabaseServer().backend == Backend::kPostgres;
    for (unsigned seed : {1u, 7u, 2024u, 13013u}) {
      if (!server || seed == 1u) QTest::addRow("seed %u", seed) << seed << 3000;
    }
    // A longer search on request: STATE_MODEL_SEEDS=first,count,steps.
    const QStringList more = qEnvironmentVariable("STATE_MODEL_SEEDS").split(QLatin1Char(','));
    // Only the three-part form is used. For example, "100,5,2000" adds seeds 100 to 104 with 2000
    // steps each, and any other shape adds nothing.
    if (more.size() == 3) {
      for (unsigned seed = more[0].toUInt(); seed < more[0].toUInt() + more[1].toUInt(); ++seed) {
        QTest::addRow("extra seed %u", seed) << seed << more[2].toInt();
      }
    }
  }
  // Stops at the first broken step, reporting the seed and the step number, so the run can be
  // replayed from that seed.
  void randomSequencesKeepTheStateAgreeing() {
    QFETCH(unsigned, seed);
    QFETCH(int, steps);
    Model model(seed);
    for (int n = 1; n <= steps; ++n) {
      QString failure;
      if (!model.Step(n, &failure)) {
        QFAIL(qPrintable(QStringLiteral("seed %1, step %2:\n%3").arg(seed).arg(n).arg(failure)));
      }
    }
    // The run reached every kind of operation, refusals and successes alike.
    int dispatched = 0, ended = 0, recoded = 0, kept = 0, refused_turns = 0, customers_settled = 0, customers_recoded = 0;
    // An outcome of 0 counts as success for end, driver recode, customer settlement and customer
    // recode. For enter, any other number counts as a refused turn.
    for (const auto& [what, times] : model.counts) {
      if ((what.startsWith(QLatin1String("register")) || what.startsWith(QLatin1String("quick"))) && what.endsWith(QLatin1String("saved"))) dispatched += times;
      if (what.startsWith(QLatin1String("end")) && what.endsWith(QLatin1String(" 0"))) ended += times;
      // "recode customer" also starts with "recode ", so it has to be excluded from the driver
      // recodes.
      if (what.startsWith(QLatin1String("recode ")) && !what.startsWith(QLatin1String("recode customer")) &&
          what.endsWith(QLatin1String(" 0"))) {
        recoded += times;
      }
      if (what.startsWith(QLatin1String("settle customer")) && what.endsWith(QLatin1String(" 0"))) customers_settled += times;
      if (what.startsWith(QLatin1String("recode customer")) && what.endsWith(QLatin1String(" 0"))) customers_recoded += times;
      if (what.startsWith(QLatin1String("return")) && what.endsWith(QLatin1String(" kept"))) kept += times;
      if (what.startsWith(QLatin1String("enter")) && !what.endsWith(QLatin1String(" 0"))) refused_turns += times;
    }
    // Groups the outcomes by their first and last words, so "register 7 saved" and "register 12
    // saved" add up under "register saved".
    if (qEnvironmentVariableIsSet("STATE_MODEL_COUNTS")) {
      std::map<QString, int> by_kind;
      for (const auto& [what, times] : model.counts) {
        QStringList w = what.split(QLatin1Char(' '));
        by_kind[w.first() + QLatin1Char(' ') + w.last()] += times;
      }
      for (const auto& [what, times] : by_kind) qInfo("%s: %d", qPrintable(what), times);
    }
    // Fails when any outcome was reached too rarely, since a rare outcome means a step range
    // stopped exercising its operation.
    QVERIFY2(dispatched > 50 && ended > 50 && recoded > 5 && kept > 5 && refused_turns > 5 && customers_settled > 5 &&
                 customers_recoded > 5,
             qPrintable(QStringLiteral("dispatched %1 ended %2 recoded %3 kept %4 refused turns %5 customers settled %6 "
                                       "recoded %7")
                            .arg(dispatched).arg(ended).arg(recoded).arg(kept).arg(refused_turns)
                            .arg(customers_settled).arg(customers_recoded)));
  }
};

// Runs without a GUI application object, which is enough for database work.
QTEST_GUILESS_MAIN(DriverStateModelTest)
#include "tst_driver_state_model.moc"
