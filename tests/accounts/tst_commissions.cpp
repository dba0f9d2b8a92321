// The lists of the drivers' commissions window.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "accounts/commissions.h"
#include "accounts/driver_balance_words.h"
#include "services/ending_fixture.h"

using namespace cabdesk;
using namespace cabdesk::testing;

class CommissionsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<Database> db_;

  // Adds the driver first and then overwrites its R, Komo and Malek by Code, so the update must
  // follow AddDriver or it matches no row.
  void Balance(const QString& code, int r, long long komo, const QString& malek) {
    AddDriver(*db_, code, QStringLiteral("N") + code, QStringLiteral("F") + code, QStringLiteral("آماده"));
    db_->Run(QStringLiteral("UPDATE R_AS SET R=:P0, Komo=:P1, Malek=:P2 WHERE Code=:P3"),
             {{QStringLiteral(":P0"), r}, {QStringLiteral(":P1"), komo}, {QStringLiteral(":P2"), malek}, {QStringLiteral(":P3"), code}});
  }
  // Runs the built statement with its binds and collects column 0 of each row in the order
  // returned, so the comparisons check order as well as membership.
  QStringList Codes(const EndGridQuery& query) {
    QSqlQuery q = db_->Run(query.sql, query.binds);
    QStringList codes;
    while (q.next()) codes << q.value(0).toString();
    return codes;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("commissions_test"));
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()))), OpenResult::kOk);
    // R orders the lists; codes are text ("007" is not "7").
    Balance(QStringLiteral("007"), 1, 50000, words::kMalekDriverOwes);      // exactly the threshold
    Balance(QStringLiteral("7"), 2, 49999, words::kMalekDriverOwes);        // one rial below
    Balance(QStringLiteral("12"), 3, 900000, words::kMalekAgencyOwes);      // agency owes him
    Balance(QStringLiteral("3"), 4, 0, words::kMalekSettled);
    Balance(QStringLiteral("100"), 5, 100000, words::kMalekDriverOwes);     // well above, numerically
  }
  void cleanup() { db_.reset(); }

  // With a threshold of 50000, "007" (exactly 50000) and "100" are listed, "7" at 49999 falls
  // short, and "12" is left out by its direction despite 900000; "100" follows "007" by R.
  void DueListFromTheThreshold() {
    SetSettings(*db_, QStringLiteral("150000"), QStringLiteral("50000"));
    // The second value given to SetSettings is the one read back as the threshold.
    QCOMPARE(ReadDebtThreshold(*db_), 50000);
    QCOMPARE(Codes(DueCommissionsQuery(ReadDebtThreshold(*db_))), QStringList({"007", "100"}));
    QVERIFY(DriverCommissionDue(*db_, QStringLiteral("007"), 50000));
    QVERIFY(!DriverCommissionDue(*db_, QStringLiteral("7"), 50000));
    QVERIFY(!DriverCommissionDue(*db_, QStringLiteral("12"), 50000));
  }

  void WithoutAThresholdEveryDebtIsDue() {
    // With no Service row the threshold reads as 0, so every driver-owes balance is due, even "7",
    // while "12" and settled "3" stay out.
    db_->Run(QStringLiteral("DELETE FROM Service"));
    QCOMPARE(ReadDebtThreshold(*db_), 0);
    QCOMPARE(Codes(DueCommissionsQuery(ReadDebtThreshold(*db_))), QStringList({"007", "7", "100"}));
  }

  // Lists every driver whatever the direction or amount, in R order 1 to 5; a text sort of the
  // codes would put "100" before "12".
  void AllDriversInTheirOrder() {
    QCOMPARE(Codes(AllDriversCommissionsQuery()), QStringList({"007", "7", "12", "3", "100"}));
  }
};

QTEST_GUILESS_MAIN(CommissionsTest)
#include "tst_commissions.moc"
