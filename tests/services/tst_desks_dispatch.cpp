// Two desks on one PostgreSQL server dispatching the same driver: through the queue head of the
// registration, a driver picked from the queue, or a quick registration. Whatever the two desks
// do and in whichever order they save, the driver goes out once and the second desk is told he
// is no longer waiting. Run against the throwaway cluster (ctest -L postgresql); skipped on the
// SQLite file, which one desk holds alone.
#include <QtTest>

#include <atomic>
#include <thread>

#include "data/database_server.h"
#include "drivers/queue_picker.h"
#include "drivers/turn_queues.h"
#include "services/quick_registration.h"
#include "services/registration_fixture.h"
#include "services/registration_words.h"

using namespace cabdesk;
using cabdesk::testing::RegistrationDb;

namespace {

// The driver a desk's operation proposes: the in-city queue head, or driver 8 chosen in the
// queue picker.
QString ChooseDriver(const Database& desk, const QString& op) {
  if (op == QLatin1String("picked")) {
    const std::optional<QueuePick> pick = TakeQueueRow(desk, QStringLiteral("8"), QStringLiteral("Hasan M"));
    return pick ? pick->code : QString();
  }
  const std::optional<QueueRow> head = NextWaitingDriver(desk, QueueKind::kInCity);
  return head ? head->code : QString();
}

SaveResult Save(Database& desk, const RegistrationDb& t, const ServiceLinks& links, const QString& op,
                const QString& driver, int call_number) {
  if (op == QLatin1String("quick")) {
    QuickInput in;
    in.work_date = t.work_date;
    in.driver_code = driver;
    in.driver_name = QStringLiteral("D ") + driver;
    in.call.customer_code = QStringLiteral("58");
    in.call.call_number = call_number;
    in.call.line = 1;
    in.call.caller_name = QStringLiteral("Sara");
    in.call.caller_family = QStringLiteral("Nik");
    in.call.telephone = QStringLiteral("02155556666");
    in.call.address = QStringLiteral("Street 5");
    return QuickRegisterService(desk, in, links, t.now);
  }
  return RegisterService(desk, t.Input(driver, QStringLiteral("D ") + driver), links, t.now);
}

// Links without shared state, for desks in threads of their own.
ServiceLinks QuietLinks() {
  ServiceLinks links;
  links.mark_queue_rows = testing::MarkRows;
  links.remove_handled_call = [](Database&, const HandledCall&) {};
  links.delete_call = [](Database&, int, int) {};
  return links;
}

}  // namespace

class DesksDispatchTest : public QObject {
  Q_OBJECT

  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

  // Services of the driver not yet ended, and his waiting queue rows.
  static int OpenServices(const RegistrationDb& t, const QString& code) {
    return t.Value(QStringLiteral("Select count(*) From KarRozA where Code_R=:P1"), {{QStringLiteral(":P1"), code}}).toInt();
  }
  static int WaitingRows(const RegistrationDb& t, const QString& code) {
    const Binds b{{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), reg_words::kQueueIn}};
    return t.Value(QStringLiteral("Select count(*) From InputC where Code=:P1 and Vazeat=:P2"), b).toInt() +
           t.Value(QStringLiteral("Select count(*) From OutPutC where Code=:P1 and Vazeat=:P2"), b).toInt();
  }

 private Q_SLOTS:
  void init() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
  }

  void secondDeskIsToldTheDriverIsGone_data() {
    QTest::addColumn<QString>("op_a");
    QTest::addColumn<QString>("op_b");
    QTest::addColumn<bool>("b_first");
    const char* const pairs[][2] = {{"head", "head"},   {"head", "quick"},   {"quick", "quick"},
                                    {"picked", "head"}, {"picked", "quick"}, {"picked", "picked"}};
    for (const auto& p : pairs) {
      for (bool b_first : {false, true}) {
        QTest::addRow("%s at A, %s at B, %s saves first", p[0], p[1], b_first ? "B" : "A")
            << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]) << b_first;
      }
    }
  }
  void secondDeskIsToldTheDriverIsGone() {
    QFETCH(QString, op_a);
    QFETCH(QString, op_b);
    QFETCH(bool, b_first);
    RegistrationDb t;
    // Driver 8 heads the in-city queue (the picker's first row too); 7 waits behind him.
    t.AddDriver(QStringLiteral("8"), QStringLiteral("Hasan M"));
    t.AddDriver(QStringLiteral("7"), QStringLiteral("Ali K"));
    Database desk_b(QStringLiteral("desk_b"));
    QCOMPARE(desk_b.Open(t.dir.filePath(QStringLiteral("1405.db"))), OpenResult::kOk);

    // Both desks chose driver 8 while he was waiting at both.
    const QString driver_a = ChooseDriver(t.db, op_a);
    const QString driver_b = ChooseDriver(desk_b, op_b);
    QCOMPARE(driver_a, QStringLiteral("8"));
    QCOMPARE(driver_b, QStringLiteral("8"));
    QVERIFY(DriverCanBeDispatched(t.db, driver_a));
    QVERIFY(DriverCanBeDispatched(desk_b, driver_b));

    SaveResult first, second;
    if (b_first) {
      first = Save(desk_b, t, t.links, op_b, driver_b, 1);
      second = Save(t.db, t, t.links, op_a, driver_a, 2);
    } else {
      first = Save(t.db, t, t.links, op_a, driver_a, 1);
      second = Save(desk_b, t, t.links, op_b, driver_b, 2);
    }
    QCOMPARE(first.status, SaveStatus::kSaved);
    QCOMPARE(second.status, SaveStatus::kDriverNotWaiting);
    QCOMPARE(second.message, reg_words::kMsgDriverNotWaiting);
    QCOMPARE(OpenServices(t, QStringLiteral("8")), 1);
    QCOMPARE(t.ServiceCount(), 1);
    QCOMPARE(WaitingRows(t, QStringLiteral("8")), 0);
    QCOMPARE(t.DriverState(QStringLiteral("8")), reg_words::kDriverOnService);
    // The other driver is untouched.
    QCOMPARE(WaitingRows(t, QStringLiteral("7")), 2);
  }

  void desksSavingTogetherSendTheDriverOnce_data() {
    QTest::addColumn<QString>("op_a");
    QTest::addColumn<QString>("op_b");
    QTest::newRow("registration and registration") << "head" << "head";
    QTest::newRow("registration and quick registration") << "head" << "quick";
    QTest::newRow("quick and quick") << "quick" << "quick";
  }
  void desksSavingTogetherSendTheDriverOnce() {
    // Both desks save at the same moment, many rounds, each round a new waiting driver: each
    // driver goes out once, and the desk that lost the round was told so.
    QFETCH(QString, op_a);
    QFETCH(QString, op_b);
    RegistrationDb t;
    constexpr int kRounds = 12;
    for (int i = 0; i < kRounds; ++i) t.AddDriver(QString::number(10 + i), QStringLiteral("D"));
    const QString file = t.dir.filePath(QStringLiteral("1405.db"));
    std::atomic<int> saved{0}, refused{0}, other{0};
    std::atomic<int> ready{0};
    auto desk = [&](const QString& name, const QString& op) {
      Database db(name);
      if (db.Open(file) != OpenResult::kOk) {
        ++other;
        return;
      }
      const ServiceLinks links = QuietLinks();
      for (int i = 0; i < kRounds; ++i) {
        const QString driver = QString::number(10 + i);
        // Meet the other desk before each save.
        ++ready;
        while (ready.load() < 2 * (i + 1) && other.load() == 0) std::this_thread::yield();
        const SaveResult r = Save(db, t, links, op, driver, i + 1);
        if (r.status == SaveStatus::kSaved) {
          ++saved;
        } else if (r.status == SaveStatus::kDriverNotWaiting && r.message == reg_words::kMsgDriverNotWaiting) {
          ++refused;
        } else {
          ++other;
        }
      }
    };
    std::thread a(desk, QStringLiteral("together_a"), op_a);
    std::thread b(desk, QStringLiteral("together_b"), op_b);
    a.join();
    b.join();
    QCOMPARE(other.load(), 0);
    QCOMPARE(saved.load(), kRounds);
    QCOMPARE(refused.load(), kRounds);
    QCOMPARE(t.ServiceCount(), kRounds);
    QCOMPARE(t.Value(QStringLiteral("Select count(distinct Code_R) From KarRozA")).toInt(), kRounds);
    QCOMPARE(t.Value(QStringLiteral("Select count(distinct R) From KarRozA")).toInt(), kRounds);
  }
};

QTEST_GUILESS_MAIN(DesksDispatchTest)
#include "tst_desks_dispatch.moc"
