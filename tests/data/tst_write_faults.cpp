// Every operation that writes, run with the disk failing at each of its steps in turn (the fault
// VFS fails the 1st, 2nd, ... write, sync, open or lock), until it runs through with no fault
// met. After each run: the file is whole and its state agrees, a failed operation told the
// operator why (its cause and the file) and changed nothing, the connection still works, and once
// the fault clears the same operation succeeds and is stored exactly once.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "accounts/driver_settlement.h"
#include "awards/awards.h"
#include "awards/draw.h"
#include "calendar/jalali.h"
#include "calls/call_log.h"
#include "data/data_words.h"
#include "data/database.h"
#include "data/failure_cause.h"
#include "data/file_space.h"
#include "data/yearly_files.h"
#include "drivers/driver_entry.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "maintenance/backup.h"
#include "services/registration_words.h"
#include "services/service_end.h"
#include "services/service_registration.h"
#include "shell/program_state.h"
#include "support/fault_vfs.h"
#include "support/state_invariants.h"

using namespace cabdesk;
using testing::FaultVfs;
namespace qw = cabdesk::queue_words;

namespace {

const QString kWorkDate = QStringLiteral("1405/09/22");
const QDateTime kNow(QDate(2026, 12, 13), QTime(14, 5));
constexpr int kYear = 1405;

// What the operator is told: ok, or the failure's message.
struct Outcome {
  bool ok = false;
  QString message;
};

// The folder of one run: the year file and room for backups and the next year.
struct World {
  QString folder;
  QString file;
  QString Path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
};

ServiceLinks RealServiceLinks() {
  ServiceLinks links;
  links.mark_queue_rows = [](Database& d, const QString& code, const QString& word) { MarkQueueRows(d, code, word); };
  links.waiting_drivers = [](Database& d, QueueKind kind) {
    std::vector<WaitingDriver> waiting;
    for (const QueueRow& row : QueueRows(d, kind)) {
      if (row.vazeat == qw::kRowWaiting) waiting.push_back({row.code, row.nf});
    }
    return waiting;
  };
  links.remove_handled_call = [](Database&, const HandledCall&) {};
  links.delete_call = [](Database&, int, int) {};
  return links;
}

EndLinks RealEndLinks() {
  EndLinks links;
  links.requeue_after_service = [](Database& d, const QString& code, RequeueKind kind) {
    RequeueAfterService(d, code, kind == RequeueKind::kInCity ? QueueKind::kInCity : QueueKind::kOutOfCity);
  };
  links.mark_queue_rows = [](Database& d, const QString& code, const QString& word) { MarkQueueRows(d, code, word); };
  return links;
}

ServiceInput NewService(const QString& driver) {
  ServiceInput in;
  in.work_date = kWorkDate;
  in.service_number = 1;
  in.departure_time = QStringLiteral("14:05");
  in.half_day = reg_words::kAfternoon;
  in.customer_code = 12;
  in.name = QStringLiteral("Reza");
  in.family = QStringLiteral("Amini");
  in.telephone = QStringLiteral("0211234567");
  in.address = QStringLiteral("Street");
  in.temporary_address = reg_words::kAgencyOrigin;
  in.destination = QStringLiteral("Airport");
  in.destination_price = QStringLiteral("1500");
  in.waiting_hours = in.waiting_price = in.flower_charge = in.return_amount = QStringLiteral("0");
  in.total = QStringLiteral("1500");
  in.commission_percent = QStringLiteral("10");
  in.commission_amount = QStringLiteral("150");
  in.settlement = reg_words::kSettledNot;
  in.driver_code = driver;
  in.driver_name = QStringLiteral("N%1 F%1").arg(driver);
  return in;
}

EndInput EndOf(const QString& driver, qint64 rr) {
  EndInput in;
  in.driver_code = driver;
  in.service_rr = rr;
  in.return_time = QStringLiteral("15:10");
  in.half_day = reg_words::kAfternoon;
  in.return_date = kWorkDate;
  in.origin = QStringLiteral("Here");
  in.destination = QStringLiteral("There");
  in.destination_price = QStringLiteral("500");
  in.waiting_time = in.waiting_price = in.return_amount = QStringLiteral("0");
  in.total = QStringLiteral("500");
  in.commission_percent = QStringLiteral("10");
  in.commission_amount = QStringLiteral("50");
  in.settlement = reg_words::kSettledNot;
  in.queue_layout = static_cast<int>(QueueLayout::kTwoPart);
  return in;
}

qint64 Count(const Database& db, const QString& sql) { return db.Scalar(sql).toLongLong(); }

// The message a window shows for an operation that throws: its text and the cause line.
Outcome Thrown(const std::exception& e) { return {false, WithFailureCause(QStringLiteral("failed"), e)}; }

// The year file every run starts from: four drivers in the two queues, driver 1 on service RR 1,
// driver 2 back from service RR 2 (not yet settled), the month's prizes.
void MakeTemplate(const QString& file) {
  Database db(QStringLiteral("faults_template"));
  QCOMPARE(db.Create(file), OpenResult::kOk);
  db.Run(QStringLiteral(R"(Insert Into Service ("1", "2", "3", "15", "16", "17", "20", "21") )"
                        "Values (100, 5, 1000, 100000000, 800, 2, 0, 30)"));
  for (int i = 1; i <= 4; ++i) {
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
  const ServiceLinks links = RealServiceLinks();
  for (const char* driver : {"1", "2"}) {
    const SaveResult saved = RegisterService(db, NewService(QLatin1String(driver)), links, kNow);
    QCOMPARE(int(saved.status), int(SaveStatus::kSaved));
  }
  QCOMPARE(int(EndService(db, EndOf(QStringLiteral("2"), 2), RealEndLinks(), kNow).status), int(EndStatus::kEnded));
  QVERIFY(SavePrizes(db, kYear, JalaliMonthName(9), QStringLiteral("TV"), QStringLiteral("Car")));
  QVERIFY(testing::CheckStateInvariants(db, QueueLayout::kTwoPart).isEmpty());
}

// One operation that writes. `act` runs it as its window does (on the open file, or with the file
// closed for the operations that need it so) and says what the operator is told; `effect` counts
// how often its result is stored (0 before, 1 after).
struct Operation {
  bool needs_open = true;
  std::function<void(Database&, const World&)> prepare;
  std::function<Outcome(Database&, const World&)> act;
  std::function<int(Database&, const World&)> effect;
};

const QString kCallNumber = QStringLiteral("02155551234");

std::map<QString, Operation> Operations() {
  std::map<QString, Operation> ops;
  ops["call logged"] = {true, {}, [](Database& db, const World&) {
      ProgramState state;
      state.work_date = kWorkDate;
      SilentRinger ringer;
      try {
        LogIncomingCall(db, state, [] { return kNow; }, ringer, 1, kCallNumber);
        return Outcome{true, {}};
      } catch (const std::exception& e) {
        return Thrown(e);
      }
    },
    [](Database& db, const World&) {
      const qint64 archive = Count(db, QStringLiteral("Select count(*) From Arshive where TelT='%1'").arg(kCallNumber));
      const qint64 log = Count(db, QStringLiteral("Select count(*) From Log where R=1"));
      return archive == log ? int(archive) : -1;
    }};
  ops["service saved"] = {true, {}, [](Database& db, const World&) {
      const SaveResult r = RegisterService(db, NewService(QStringLiteral("3")), RealServiceLinks(), kNow);
      return Outcome{r.status == SaveStatus::kSaved, WithFailureCause(r.message, r.cause)};
    },
    [](Database& db, const World&) { return int(Count(db, QStringLiteral("Select count(*) From KarRozA where Code_R='3'"))); }};
  ops["service ended"] = {true, {}, [](Database& db, const World&) {
      const EndResult r = EndService(db, EndOf(QStringLiteral("1"), 1), RealEndLinks(), kNow);
      return Outcome{r.status == EndStatus::kEnded, WithFailureCause(QStringLiteral("failed"), r.cause)};
    },
    [](Database& db, const World&) { return int(Count(db, QStringLiteral("Select count(*) From KarRozA where RR=1 and TimeI<>'0'"))); }};
  ops["service corrected"] = {true, {}, [](Database& db, const World&) {
      CorrectionInput in;
      in.service = NewService(QStringLiteral("1"));
      in.service.destination = QStringLiteral("Corrected");
      in.row_number = 1;
      in.remembered_time = in.service.departure_time;
      in.remembered_driver = QStringLiteral("1");
      in.is_administrator = true;
      const SaveResult r = CorrectService(db, in, RealServiceLinks(), kNow);
      return Outcome{r.status == SaveStatus::kSaved, WithFailureCause(r.message, r.cause)};
    },
    [](Database& db, const World&) { return int(Count(db, QStringLiteral("Select count(*) From KarRozA where RR=1 and Target='Corrected'"))); }};
  ops["turn moved"] = {true, {}, [](Database& db, const World&) {
      try {
        MoveToQueueEnd(db, QueueKind::kInCity, QStringLiteral("3"));
        return Outcome{true, {}};
      } catch (const std::exception& e) {
        return Thrown(e);
      }
    },
    [](Database& db, const World&) {
      return int(Count(db, QStringLiteral("Select count(*) From InputC where Code='3' and R=(Select max(R) From InputC)")));
    }};
  ops["driver settled"] = {true, {}, [](Database& db, const World&) {
      const DriverAccount account = ReadDriverAccount(db, QStringLiteral("2"));
      DriverSettlementRequest request;
      request.driver_code = QStringLiteral("2");
      request.display_name = QStringLiteral("N2 F2");
      request.net_text = account.NetText();
      request.pay_to_driver = account.pay_to_driver;
      request.work_date = kWorkDate;
      request.time_text = LongTimeText(kNow.time());
      const DriverSettlementResult r = SettleDriver(db, request);
      return Outcome{r.outcome == SettlementOutcome::kSettled, WithFailureCause(QStringLiteral("failed"), r.cause)};
    },
    [](Database& db, const World&) { return int(Count(db, QStringLiteral("Select count(*) From DateKomo"))); }};
  ops["prize tickets"] = {true, {}, [](Database& db, const World&) {
      const BuildResult r = BuildDrawTickets(db, DrawKind::kDrivers, kYear, JalaliMonthName(9));
      return Outcome{r.status == BuildStatus::kBuilt && r.tickets.count > 0, WithFailureCause(QStringLiteral("failed"), r.cause)};
    },
    [](Database& db, const World&) { return Count(db, QStringLiteral("Select count(*) From GMR_Temp")) > 0 ? 1 : 0; }};
  // The list emptied after a draw, its space given back: a failed reclaim keeps the list empty.
  ops["tickets dropped"] = {true,
    [](Database& db, const World&) {
      const BuildResult r = BuildDrawTickets(db, DrawKind::kDrivers, kYear, JalaliMonthName(9));
      QVERIFY(r.status == BuildStatus::kBuilt && r.tickets.count > 0);
      // Enough tickets that emptying the list frees pages to give back.
      Transaction t(db);
      for (qint64 i = r.tickets.count + 1; i <= r.tickets.count + 600; ++i) {
        db.Run(QStringLiteral("Insert Into GMR_Temp (R, Name, Code) Values (:P1, :P2, '')"),
               {{QStringLiteral(":P1"), i}, {QStringLiteral(":P2"), QString(100, QLatin1Char('n'))}});
      }
      t.Commit();
    },
    [](Database& db, const World&) {
      const bool cleared = ClearDrawTickets(db);
      return Outcome{cleared, cleared ? QString() : WithFailureCause(QStringLiteral("failed"), LastFailureCause(db))};
    },
    [](Database& db, const World&) { return Count(db, QStringLiteral("Select count(*) From GMR_Temp")) == 0 ? 1 : 0; }};
  ops["new year"] = {false, {}, [](Database& db, const World& w) {
      QString detail;
      const NewYearResult r = CreateNewYearFile(db, w.folder + QLatin1Char('/'), kYear + 1, &detail);
      return Outcome{r == NewYearResult::kCreated, detail};
    },
    [](Database&, const World& w) {
      const QString next = YearFilePath(w.folder + QLatin1Char('/'), kYear + 1);
      if (!QFileInfo::exists(next)) return 0;
      Database year(QStringLiteral("faults_next_year"));
      return year.Open(next) == OpenResult::kOk ? 1 : -1;
    }};
  ops["backup"] = {false, {}, [](Database&, const World& w) {
      QString detail;
      const BackupOutcome r = MakeBackup({w.file, w.Path("work/1405.Zip"), w.Path("BackupCabDesk_1405.Zip")}, {}, &detail);
      return Outcome{r == BackupOutcome::kDone, detail};
    },
    [](Database&, const World& w) { return QFileInfo::exists(w.Path("BackupCabDesk_1405.Zip")) ? 1 : 0; }};
  // The backup is made without faults, then a row is added that the restore takes away again.
  ops["restore"] = {false,
    [](Database& db, const World& w) {
      db.Close();
      QCOMPARE(MakeBackup({w.file, w.Path("work/1405.Zip"), w.Path("BackupCabDesk_1405.Zip")}, {}), BackupOutcome::kDone);
      QCOMPARE(db.Open(w.file), OpenResult::kOk);
      db.Run(QStringLiteral("Insert Into Customer (R, Code, Name) Values (999, '999', 'after the backup')"));
    },
    [](Database&, const World& w) {
      QString detail;
      const RestoreOutcome r = RestoreBackup(w.Path("BackupCabDesk_1405.Zip"), w.file, {}, &detail);
      return Outcome{r == RestoreOutcome::kDone, detail};
    },
    [](Database& db, const World&) { return int(1 - Count(db, QStringLiteral("Select count(*) From Customer where R=999"))); }};
  return ops;
}

struct Fault {
  unsigned ops;
  int code;
  bool persist;
  QString cause;  // the words the operator must read
};

std::map<QString, Fault> Faults() {
  namespace w = cabdesk::words;
  return {
      {QStringLiteral("disk full"), {testing::kFaultWrite, SQLITE_FULL, true, w::kCauseDiskFull}},
      {QStringLiteral("write error"), {testing::kFaultWrite, SQLITE_IOERR_WRITE, false, w::kCauseIoError}},
      {QStringLiteral("read-only"), {testing::kFaultWrite, SQLITE_READONLY, true, w::kCauseReadOnly}},
      {QStringLiteral("sync error"), {testing::kFaultSync, SQLITE_IOERR_FSYNC, false, w::kCauseIoError}},
      {QStringLiteral("lock error"), {testing::kFaultLock, SQLITE_IOERR_LOCK, false, w::kCauseIoError}},
      {QStringLiteral("open refused"), {testing::kFaultOpen, SQLITE_CANTOPEN, false, w::kCauseNoPermission}},
  };
}

// The operations that work on the open file name the cause and the file; the file operations
// of the maintenance window report their own detail.
bool NamesCause(const QString& op) { return op != QLatin1String("new year") && op != QLatin1String("backup") && op != QLatin1String("restore"); }

// Everything wrong with the file and the connection, one line each; empty when all is well.
QString CheckFile(Database& db, const World& w) {
  QStringList broken;
  if (!db.IsOpen() && db.Open(w.file) != OpenResult::kOk) return QStringLiteral("the file does not open");
  const QString integrity = db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString();
  if (integrity != QLatin1String("ok")) broken << QStringLiteral("integrity_check: ") + integrity;
  const QString state = testing::CheckStateInvariants(db, QueueLayout::kTwoPart);
  if (!state.isEmpty()) broken << state;
  return broken.join(QLatin1Char('\n'));
}

}  // namespace

class WriteFaultsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString template_;

  // A fresh folder holding a copy of the template year file.
  World NewWorld(QTemporaryDir& run) {
    World w{run.path(), YearFilePath(run.path() + QLatin1Char('/'), kYear)};
    if (!QFile::copy(template_, w.file)) qFatal("cannot copy the template");
    return w;
  }

 private Q_SLOTS:
  void initTestCase() {
    FaultVfs::Install();
    QVERIFY(dir_.isValid());
    template_ = dir_.filePath(QStringLiteral("template.sqlite"));
    MakeTemplate(template_);
  }

  // The shim counts and fails exactly as armed, and a reset ends the fault.
  void shimFailsTheNthStepOnly() {
    QTemporaryDir run;
    const World w = NewWorld(run);
    Database db(QStringLiteral("faults_shim"));
    QCOMPARE(db.Open(w.file), OpenResult::kOk);
    FaultVfs& vfs = FaultVfs::Install();
    vfs.Reset();
    db.Run(QStringLiteral("Insert Into Customer (R, Code) Values (1, '1')"));
    const int per_insert = vfs.Count(testing::kFaultWrite);
    QVERIFY(per_insert > 0);
    // The first write of the second insert fails, and only it.
    vfs.Arm(testing::kFaultWrite, per_insert + 1, SQLITE_FULL);
    int failures = 0;
    for (int i = 2; i < 6; ++i) {
      try {
        db.Run(QStringLiteral("Insert Into Customer (R, Code) Values (%1, '%1')").arg(i));
      } catch (const DbError& e) {
        ++failures;
        QCOMPARE(e.PrimaryCode(), SQLITE_FULL);
        QCOMPARE(e.Place(), w.file);
        QCOMPARE(KindOfFailure(e), FailureKind::kDiskFull);
      }
    }
    QCOMPARE(vfs.Hits(), 1);
    QCOMPARE(failures, 1);
    vfs.Reset();
    QCOMPARE(vfs.Count(testing::kFaultWrite), 0);
    QCOMPARE(Count(db, QStringLiteral("Select count(*) From Customer")), qint64(4));
  }

  // The cause line: the code decides, except that a file or folder no longer in place is named
  // as such whatever the code; the server's failures name the server.
  void causeWords_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("sql_state");
    QTest::addColumn<QString>("place");  // "file": the run's year file; "gone/...": under a removed folder
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("named");  // what the line must name: "file", "folder" or the server
    namespace w = cabdesk::words;
    QTest::newRow("full") << SQLITE_FULL << QString() << "file" << w::kCauseDiskFull << "file";
    QTest::newRow("read-only") << SQLITE_READONLY << QString() << "file" << w::kCauseReadOnly << "file";
    QTest::newRow("write error") << SQLITE_IOERR_WRITE << QString() << "file" << w::kCauseIoError << "file";
    QTest::newRow("held") << SQLITE_BUSY << QString() << "file" << w::kCauseHeld << "file";
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << QString() << "file" << w::kCauseNoPermission << "file";
    QTest::newRow("moved") << SQLITE_READONLY_DBMOVED << QString() << "file" << w::kCauseFileGone << "file";
    QTest::newRow("folder gone") << SQLITE_IOERR_WRITE << QString() << "gone/1405.sqlite" << w::kCauseFolderGone << "folder";
    QTest::newRow("file gone") << SQLITE_IOERR_WRITE << QString() << "1404.sqlite" << w::kCauseFileGone << "file";
    QTest::newRow("server lost") << 0 << "08006" << "server" << w::kCauseServerUnreachable << "db.example:5432";
    QTest::newRow("no state") << 0 << "" << "server" << w::kCauseServerUnreachable << "db.example:5432";
    QTest::newRow("server full") << 0 << "53100" << "server" << w::kCauseServerDiskFull << "db.example:5432";
    QTest::newRow("server other") << 0 << "XX000" << "server" << w::kCauseOther.arg(QStringLiteral("XX000")) << "db.example:5432";
    QTest::newRow("damaged") << SQLITE_CORRUPT << QString() << "file" << w::kCauseOther.arg(SQLITE_CORRUPT) << "file";
    // The statement refused by the file or the server itself: the window's own message says it all.
    QTest::newRow("trigger") << SQLITE_CONSTRAINT_TRIGGER << QString() << "file" << QString() << QString();
    QTest::newRow("server unique") << 0 << "23505" << "server" << QString() << QString();
  }
  void causeWords() {
    QFETCH(int, code);
    QFETCH(QString, sql_state);
    QFETCH(QString, place);
    QFETCH(QString, words);
    QFETCH(QString, named);
    QTemporaryDir run;
    const World w = NewWorld(run);
    const bool server = place == QLatin1String("server");
    const QString where = server ? QStringLiteral("db.example:5432") : place == QLatin1String("file") ? w.file : w.folder + QLatin1Char('/') + place;
    const DbError e(QStringLiteral("failed"), code, sql_state, where, server);
    const QString line = FailureCause(e);
    if (words.isEmpty()) {
      QCOMPARE(line, QString());
      return;
    }
    QVERIFY2(line.contains(words), qPrintable(line));
    const QString expected_place = named == QLatin1String("file") ? QDir::toNativeSeparators(where)
                                   : named == QLatin1String("folder") ? QDir::toNativeSeparators(w.folder + QStringLiteral("/gone"))
                                                                      : named;
    QVERIFY2(line.endsWith(expected_place), qPrintable(line));
    // The message of the window keeps its own text first.
    QCOMPARE(WithFailureCause(QStringLiteral("saved not"), e), QStringLiteral("saved not\n") + line);
    QCOMPARE(WithFailureCause(QStringLiteral("saved not"), std::runtime_error("other")), QStringLiteral("saved not"));
    // A failure the program raised itself has no cause to name.
    QCOMPARE(WithFailureCause(QStringLiteral("saved not"), DbError(QStringLiteral("no such row"))), QStringLiteral("saved not"));
  }

  // Giving free pages back meets a full disk: nothing is lost, the cause and the file are named,
  // and the pages are given back once there is room.
  void reclaimFailureNamesCause() {
    FaultVfs& vfs = FaultVfs::Install();
    QTemporaryDir run;
    const World w = NewWorld(run);
    Database db(QStringLiteral("faults_reclaim"));
    QCOMPARE(db.Open(w.file), OpenResult::kOk);
    const qint64 customers = Count(db, QStringLiteral("Select count(*) From Customer"));
    {
      Transaction t(db);
      for (int i = 0; i < 2000; ++i) {
        db.Run(QStringLiteral("Insert Into GMR_Temp (R, Name, Code) Values (:P1, :P2, '1')"),
               {{QStringLiteral(":P1"), i}, {QStringLiteral(":P2"), QString(100, QLatin1Char('n'))}});
      }
      t.Commit();
    }
    db.Run(QStringLiteral("delete from GMR_Temp"));
    const qint64 free_pages = Count(db, QStringLiteral("PRAGMA freelist_count"));
    QVERIFY(free_pages > 10);
    vfs.Arm(testing::kFaultWrite, 1, SQLITE_FULL, /*persist=*/true);
    QString cause;
    const bool reclaimed = ReclaimFreeSpace(db, &cause);
    const int hits = vfs.Hits();
    vfs.Reset();
    QVERIFY(hits > 0);
    QVERIFY(!reclaimed);
    QVERIFY2(cause.contains(words::kCauseDiskFull) && cause.contains(QDir::toNativeSeparators(w.file)), qPrintable(cause));
    QCOMPARE(CheckFile(db, w), QString());
    QCOMPARE(Count(db, QStringLiteral("Select count(*) From Customer")), customers);
    QVERIFY(ReclaimFreeSpace(db, &cause));
    QCOMPARE(Count(db, QStringLiteral("PRAGMA freelist_count")), qint64(0));
    db.Close();
    QCOMPARE(CheckFile(db, w), QString());
  }

  void operationUnderFaults_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("fault");
    for (const auto& [op, unused] : Operations()) {
      for (const auto& [fault, unused2] : Faults()) {
        QTest::newRow(qPrintable(op + QStringLiteral(", ") + fault)) << op << fault;
      }
    }
  }

  void operationUnderFaults() {
    QFETCH(QString, op);
    QFETCH(QString, fault);
    const Operation operation = Operations().at(op);
    const Fault f = Faults().at(fault);
    FaultVfs& vfs = FaultVfs::Install();
    constexpr int kMostSteps = 400;
    int n = 1;
    for (; n <= kMostSteps; ++n) {
      QTemporaryDir run;
      const World w = NewWorld(run);
      const QString at = QStringLiteral("%1, step %2").arg(op).arg(n);
      Database db(QStringLiteral("faults_run"));
      QCOMPARE(db.Open(w.file), OpenResult::kOk);
      if (operation.prepare) operation.prepare(db, w);
      if (!operation.needs_open) db.Close();
      vfs.Arm(f.ops, n, f.code, f.persist);
      const Outcome first = operation.act(db, w);
      const int hits = vfs.Hits();
      vfs.Reset();
      if (!db.IsOpen()) QCOMPARE(db.Open(w.file), OpenResult::kOk);
      const int effect = operation.effect(db, w);
      if (qEnvironmentVariableIsSet("FAULTS_TRACE")) qInfo("%s hits=%d ok=%d effect=%d %s", qPrintable(at), hits, first.ok, effect, qPrintable(first.message.section(QLatin1Char('\n'), -1)));
      if (hits == 0) {
        // Past the operation's last step: it runs through.
        QVERIFY2(first.ok, qPrintable(at + QStringLiteral(": fails with no fault: ") + first.message));
        QVERIFY2(effect == 1, qPrintable(at));
        break;
      }
      if (first.ok) {
        // A fault SQLite got past (a checkpoint after the commit, say): what was reported saved is.
        QVERIFY2(effect == 1, qPrintable(at + QStringLiteral(": reported saved, stored %1 times").arg(effect)));
      } else {
        QVERIFY2(effect == 0, qPrintable(at + QStringLiteral(": reported failed, stored %1 times").arg(effect)));
        QVERIFY2(!first.message.isEmpty(), qPrintable(at + QStringLiteral(": failure without a message")));
        if (NamesCause(op)) {
          QVERIFY2(first.message.contains(f.cause) && first.message.contains(QDir::toNativeSeparators(w.file)),
                   qPrintable(at + QStringLiteral(": the message does not name the cause and file: ") + first.message));
        }
      }
      const QString after_fault = CheckFile(db, w);
      QVERIFY2(after_fault.isEmpty(), qPrintable(at + QStringLiteral(": ") + after_fault));
      if (!first.ok) {
        // The fault has cleared: the same operation, on the same connection, now succeeds once.
        if (!operation.needs_open) db.Close();
        const Outcome again = operation.act(db, w);
        QVERIFY2(again.ok, qPrintable(at + QStringLiteral(": fails again after the fault cleared: ") + again.message));
        if (!db.IsOpen()) QCOMPARE(db.Open(w.file), OpenResult::kOk);
        QVERIFY2(operation.effect(db, w) == 1, qPrintable(at + QStringLiteral(": not stored once after the retry")));
      }
      // And so it stays when the file is opened again.
      db.Close();
      const QString reopened = CheckFile(db, w);
      QVERIFY2(reopened.isEmpty(), qPrintable(at + QStringLiteral(", reopened: ") + reopened));
      QVERIFY2(operation.effect(db, w) == 1, qPrintable(at + QStringLiteral(": not stored once after reopening")));
    }
    QVERIFY2(n <= kMostSteps, "the operation never ran through without meeting the fault");
  }
};

QTEST_GUILESS_MAIN(WriteFaultsTest)
#include "tst_write_faults.moc"
