// A driver's balance recomputed from his open services against a fresh database.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "support/server_numbers.h"
#include "accounts/driver_balance.h"
#include "accounts/driver_balance_words.h"
#include "accounts/driver_settlement.h"
#include "data/database.h"

using namespace cabdesk;

namespace {

// One KarRozA row as Fill inserts it; a row with tas 1, another driver or another payment word is
// left out of driver "7"'s balance.
struct ServiceRow {
  QString driver;
  int tas;
  QString pardakht;
  QVariant price;  // stored as the window writes it: text, or NULL
  QVariant komo;
  QVariant return_time = QVariant();  // TimeI: "0" while the car is still out
};

using Services = QList<ServiceRow>;

const QString kPaid = words::kPardakhtPaid;
const QString kUnpaid = words::kPardakhtUnpaid;

// An open service of driver "7" with Tas 0 and a null return time, so it counts as ended.
ServiceRow Open(const QString& pardakht, const QVariant& price, const QVariant& komo) {
  return {QStringLiteral("7"), 0, pardakht, price, komo};
}
// Like Open but with TimeI "0", which the balance leaves out until the service ends.
ServiceRow OnTheRoad(const QString& pardakht, const QVariant& price, const QVariant& komo) {
  return {QStringLiteral("7"), 0, pardakht, price, komo, QStringLiteral("0")};
}

}  // namespace

// Registered so that Services can be a QTest data column.
Q_DECLARE_METATYPE(ServiceRow)

class DriverBalanceTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<Database> db_;

  // Drivers "7" and "07" with an old balance that every recomputation must replace.
  void Fill(const Services& services) {
    // Both rows get R 7, since "07".toInt() is 7, so only the text Code tells them apart in the
    // lookups below.
    for (const QString& code : {QStringLiteral("7"), QStringLiteral("07")}) {
      db_->Run(QStringLiteral("INSERT INTO R_AS (R, Code, Komo, Malek) VALUES (:P1, :P2, 123456, :P3)"),
               {{QStringLiteral(":P1"), code.toInt()},
                {QStringLiteral(":P2"), code},
                {QStringLiteral(":P3"), words::kMalekAgencyOwes}});
    }
    // Incremented for each inserted row, so every service gets its own TK.
    int tk = 14030101;
    for (const ServiceRow& s : services) {
      db_->Run(QStringLiteral("INSERT INTO KarRozA (TK, Code_R, Tas, Pardakht, Price, Komo, TimeI) "
                              "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
               {{QStringLiteral(":P1"), tk++},
                {QStringLiteral(":P2"), s.driver},
                {QStringLiteral(":P3"), s.tas},
                {QStringLiteral(":P4"), s.pardakht},
                {QStringLiteral(":P5"), s.price},
                {QStringLiteral(":P6"), s.komo},
                {QStringLiteral(":P7"), s.return_time}});
    }
  }

  // Returns Komo and Malek as text, or a pair of null strings when no row has that code.
  std::pair<QString, QString> Stored(const QString& code) {
    QSqlQuery q = db_->Run(QStringLiteral("SELECT Komo, Malek FROM R_AS WHERE Code=:P1"),
                           {{QStringLiteral(":P1"), code}});
    if (!q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString()};
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("balance_test"));
    // Each data row gets its own file, named from its tag with blanks turned into underscores, so
    // tags must stay distinct.
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()).replace(' ', '_'))),
             OpenResult::kOk);
  }
  void cleanup() { db_.reset(); }

  void Balance_data() {
    QTest::addColumn<Services>("services");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("direction");
    const QString owes = words::kMalekDriverOwes;
    const QString owed = words::kMalekAgencyOwes;
    const QString settled = words::kMalekSettled;

    // 1000 + 2000 commissions on paid services gives 3000 that the driver owes.
    QTest::newRow("paid services: commissions owed")
        << Services{Open(kPaid, "20000", "1000"), Open(kPaid, "30000", "2000")} << "7" << qint64(3000) << owes;
    // 50000 unpaid fare less its 5000 commission leaves 45000 owed to the driver.
    QTest::newRow("unpaid fare above its commission")
        << Services{Open(kUnpaid, "50000", "5000")} << "7" << qint64(45000) << owed;
    // Commissions 2000 + 1000 equal the 3000 unpaid fare, so the net is 0 and settled.
    QTest::newRow("commissions equal to unpaid fares")
        << Services{Open(kPaid, "40000", "2000"), Open(kUnpaid, "3000", "1000")} << "7" << qint64(0) << settled;
    QTest::newRow("no open services") << Services{} << "7" << qint64(0) << settled;
    QTest::newRow("a fare of 0 still counts its commission")
        << Services{Open(kUnpaid, "0", "500")} << "7" << qint64(500) << owes;
    // Only the first row counts: the "x" and null payment words, the Tas 1 row, driver "07" and
    // driver "8" are all excluded, leaving 900.
    QTest::newRow("other payment words, settled rows and other drivers count nowhere")
        << Services{Open(kPaid, "9000", "900"), Open(QStringLiteral("x"), "50000", "5000"),
                    Open(QString(), "50000", "5000"), ServiceRow{"7", 1, kUnpaid, "50000", "5000"},
                    ServiceRow{"07", 0, kUnpaid, "50000", "5000"}, ServiceRow{"8", 0, kPaid, "1", "700"}}
        << "7" << qint64(900) << owes;
    QTest::newRow("fractional commissions summed before rounding")
        << Services{Open(kPaid, "2469", "246.9"), Open(kPaid, "2469", "246.9"), Open(kPaid, "10", "0.35")}
        << "7" << qint64(494) << owes;  // 494.15
    // 0.4 rounds to 0, and a zero balance is stored as settled.
    QTest::newRow("less than half a rial is settled")
        << Services{Open(kPaid, "8", "0.4")} << "7" << qint64(0) << settled;
    // Its fare and commission are fixed when it ends; the account window and the settlement leave
    // it out until then, and so does the balance.
    QTest::newRow("a service on the road counts once it ends")
        << Services{Open(kPaid, "20000", "1000"), OnTheRoad(kUnpaid, "40000", "4000"), OnTheRoad(kPaid, "9000", "900")}
        << "7" << qint64(1000) << owes;
    // The code is trimmed before matching, so " 7 " finds driver 7; the checks below use the
    // trimmed code too.
    QTest::newRow("code with blanks finds the same services")
        << Services{Open(kPaid, "20000", "1000")} << " 7 " << qint64(1000) << owes;
    // Codes match as text, so "07" counts only its own 300 and none of driver 7's 1000.
    QTest::newRow("code 07 is not code 7")
        << Services{Open(kPaid, "20000", "1000"), ServiceRow{"07", 0, kPaid, "9000", "300"}} << "07" << qint64(300)
        << owes;
  }

  void Balance() {
    QFETCH(Services, services);
    QFETCH(QString, code);
    QFETCH(qint64, amount);
    QFETCH(QString, direction);
    Fill(services);

    // The recomputation runs inside a transaction committed here, then is checked both as returned
    // and as stored.
    Transaction t(*db_);
    const DriverBalance b = UpdateDriverBalance(*db_, code);
    t.Commit();

    QCOMPARE(b.amount, amount);
    QCOMPARE(b.direction, direction);
    // The stored Komo must be the amount as decimal text, replacing the seeded 123456.
    QCOMPARE(Stored(code.trimmed()), std::make_pair(QString::number(amount), direction));
    // What the account window shows for him.
    const DriverAccount shown = ReadDriverAccount(*db_, code.trimmed());
    QCOMPARE(shown.net, amount);
    // The side is checked only for a nonzero amount, since a net of 0 has no one to pay.
    if (amount != 0) QCOMPARE(shown.pay_to_driver, direction == words::kMalekAgencyOwes);
    // When the tested code is "07" its own row is rewritten, so the untouched check applies only
    // to the other codes.
    if (code.trimmed() != QLatin1String("07")) {
      QCOMPARE(Stored(QStringLiteral("07")).first, QStringLiteral("123456"));  // the other driver is untouched
    }
  }

  // A commission or fare that is not a number fails the recomputation; the caller's rollback
  // leaves the stored balance as it was.
  void Unreadable_data() {
    QTest::addColumn<Services>("services");
    QTest::newRow("commission in letters") << Services{Open(kPaid, "20000", "1000"), Open(kPaid, "20000", "abc")};
    QTest::newRow("empty commission") << Services{Open(kPaid, "20000", "")};
    QTest::newRow("missing commission") << Services{Open(kUnpaid, "20000", QVariant())};
    // The fare has the letter O in place of zeros, so it does not read as a number.
    QTest::newRow("fare in letters") << Services{Open(kUnpaid, "2OOOO", "1000")};
  }

  void Unreadable() {
    QFETCH(Services, services);
    // The macro may skip a case whose amounts are not numbers, when run on a server.
    for (const ServiceRow& s : services) SKIP_ON_SERVER_IF_NOT_NUMBERS(s.price, s.komo);
    Fill(services);
    {
      // The transaction ends with the block without Commit, after the throw, so nothing from the
      // failed recomputation stays.
      Transaction t(*db_);
      QVERIFY_THROWS_EXCEPTION(DbError, UpdateDriverBalance(*db_, QStringLiteral("7")));
    }
    // The seeded 123456 and agency-owes pair must survive the failure.
    QCOMPARE(Stored(QStringLiteral("7")), std::make_pair(QStringLiteral("123456"), QString(words::kMalekAgencyOwes)));
  }
};

QTEST_GUILESS_MAIN(DriverBalanceTest)
#include "tst_driver_balance.moc"
