// The day's services: numbering a new one, the searches and deleting an open service.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "accounts/driver_balance_words.h"
#include "data/row_table.h"
#include "services/daily_services.h"
#include "services/ending_fixture.h"
#include "services/ending_words.h"
#include "services/service_end.h"
#include "support/kept_statements.h"

using namespace cabdesk;
using namespace cabdesk::testing;

namespace {
// The work date of every query here; seeded rows of "1405/09/21" must never appear in its results.
const QString kToday = QStringLiteral("1405/09/22");
}

class DailyServicesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<Database> db_;

  // Runs a grid query and returns the first column of each row as text, in the order the query
  // gives them.
  QStringList Numbers(const EndGridQuery& query) {
    QSqlQuery q = db_->Run(query.sql, query.binds);
    QStringList rs;
    while (q.next()) rs << q.value(0).toString();
    return rs;
  }
  // The column name is placed into the SQL text, so it must be an R_AS column; the value comes
  // back as text.
  QString Driver(const QString& column, const QString& code = QStringLiteral("7")) {
    return Value(*db_, QStringLiteral("SELECT %1 FROM R_AS WHERE Code=:P1").arg(column), {{QStringLiteral(":P1"), code}})
        .toString();
  }
  int Services() { return Value(*db_, QStringLiteral("SELECT count(*) FROM KarRozA")).toInt(); }

 private Q_SLOTS:
  // A new database per test function and data row: the file name joins the function name and the
  // data tag with spaces removed, e.g. "Searchesquotetyped.db", so no case sees another's rows.
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("daily_test"));
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1%2.db").arg(QTest::currentTestFunction(),
                                                                       QString(QTest::currentDataTag()).remove(' ')))),
             OpenResult::kOk);
  }
  // Resetting closes the database before the next init opens another file.
  void cleanup() { db_.reset(); }

  void WorkDateKeyOfTheDay() {
    QCOMPARE(WorkDateKey(kToday), 14050922);
    // A date that cannot be read gives 0 rather than an error.
    QCOMPARE(WorkDateKey(QStringLiteral("bad")), 0);
  }

  // An empty day starts at 1.
  void NextNumberIsTheHighestOfTheDayPlusOne() {
    QCOMPARE(NextServiceNumber(*db_, kToday), 1);
    // Numbers 1, 2 and 5 (3 and 4 deleted), and a busier earlier day.
    for (int r : {1, 2, 5}) {
      ServiceSeed s;
      s.rr = r;
      s.r = r;
      AddService(*db_, s);
    }
    ServiceSeed yesterday;
    yesterday.rr = 20;
    yesterday.r = 40;
    yesterday.tarekh = QStringLiteral("1405/09/21");
    AddService(*db_, yesterday);
    // The number is the day's highest R plus one, not the count of rows: 1, 2 and 5 give 6, not 4
    // or 3, and the earlier day's 40 does not count.
    QCOMPARE(NextServiceNumber(*db_, kToday), 6);
    QCOMPARE(Numbers(DailyServicesQuery(kToday)), QStringList({"1", "2", "5"}));
  }

  // Customer and family match as prefixes of today's rows only: "Tehr" finds 3 but not yesterday's
  // 5. A quote, percent or underscore typed is a plain character: "50%" finds only 3, and "_"
  // finds nothing, where a wildcard would match every row.
  void Searches_data() {
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("everything of the day") << "" << "" << "" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("customer prefix") << "Al" << "" << "" << QStringList{"1"};
    QTest::newRow("customer and family") << "" << "Tehr" << "" << QStringList{"3"};
    QTest::newRow("quote typed") << "D'A" << "" << "" << QStringList{"2"};
    QTest::newRow("percent typed") << "50%" << "" << "" << QStringList{"3"};
    QTest::newRow("underscore typed") << "_" << "" << "" << QStringList{};
    // The typed name and the stored name in row 4 differ in the form of kaf and yeh, and the
    // search still finds it.
    QTest::newRow("Persian kaf and yeh") << "کیوان" << "" << "" << QStringList{"4"};
    // "Mah" finds Mahmoud (2) and Mahdi (4), but not yesterday's Mahmoud (5).
    QTest::newRow("driver prefix") << "" << "" << "Mah" << QStringList{"2", "4"};
    QTest::newRow("driver with quote") << "" << "" << "'" << QStringList{};
  }
  void Searches() {
    QFETCH(QString, customer);
    QFETCH(QString, family);
    QFETCH(QString, driver);
    QFETCH(QStringList, numbers);
    struct Row {
      int r;
      const char* customer;
      const char* family;
      const char* driver;
      const char* date;
    };
    const Row rows[] = {{1, "Ali", "Rezaei", "Hasan", "1405/09/22"},
                        {2, "D'Arcy", "Smith", "Mahmoud", "1405/09/22"},
                        {3, "50% off", "Tehrani", "Hasan", "1405/09/22"},
                        {4, "كيوان", "K", "Mahdi", "1405/09/22"},
                        {5, "Ali", "Tehrani", "Mahmoud", "1405/09/21"}};
    for (const Row& row : rows) {
      ServiceSeed s;
      s.rr = row.r;
      s.r = row.r;
      s.customer = QString::fromUtf8(row.customer);
      s.family = QString::fromUtf8(row.family);
      s.driver_name = QString::fromUtf8(row.driver);
      s.tarekh = QString::fromUtf8(row.date);
      AddService(*db_, s);
    }
    // An empty driver text chooses the customer search, any other the driver search, so each data
    // row tests exactly one of them.
    const EndGridQuery q = driver.isEmpty() ? DailyServicesByCustomerQuery(kToday, customer, family)
                                            : DailyServicesByDriverQuery(kToday, driver);
    QCOMPARE(Numbers(q), numbers);
  }

  // The grids read their searches through kept statements; each key typed binds new patterns, and
  // SQLite must not prepare the statement again for them (a bare LIKE pattern parameter would).
  void SearchesTypedKeyByKeyAreNotPreparedAgain() {
    if (db_->IsPostgres()) QSKIP("SQLite's kept statements");
    // Only the difference from the count before the loop matters, since creating the file may
    // already have prepared statements again.
    auto reprepared = [&] { return testing::StatementsPreparedAgain(*db_); };
    const int before = reprepared();
    RowTableModel grid;
    const QString typed = QString::fromUtf8("علیرضا");
    // Simulates typing the name one letter at a time; the family text trails by one letter, so the
    // first pass searches with an empty family.
    for (int n = 1; n <= typed.size(); ++n) {
      for (const EndGridQuery& q : {DailyServicesByCustomerQuery(kToday, typed.left(n), typed.left(n - 1)),
                                    DailyServicesByDriverQuery(kToday, typed.left(n)),
                                    DriversOnServiceQuery(typed.left(n), typed.left(n - 1))}) {
        grid.Fill(*db_, q.sql, q.binds);
      }
    }
    QCOMPARE(reprepared() - before, 0);
  }

  void DeletingAnOpenServiceReleasesTheDriver() {
    // Driver 7 is on service with Temp 2 and owes 10000 in commission before the deletion.
    AddDriver(*db_, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("K"), words::ending::kOnServiceWord, 2);
    AddQueueRows(*db_, QStringLiteral("7"));
    db_->Run(QStringLiteral("UPDATE R_AS SET Komo=10000, Malek=:P1 WHERE Code='7'"), {{QStringLiteral(":P1"), words::kMalekDriverOwes}});
    ServiceSeed ended;  // an earlier service of his, ended and paid: stays in his balance
    ended.rr = 1;
    ended.time_i = QStringLiteral("09:00 صبح");
    ended.pardakht = QStringLiteral("شده");
    ended.komo = QStringLiteral("3000");
    AddService(*db_, ended);
    ServiceSeed open;
    open.rr = 2;
    open.r = 2;
    AddService(*db_, open);
    // Kept so the test can show that the driver's existing queue row was marked in place rather
    // than a new turn added.
    const int rows_before = Value(*db_, QStringLiteral("SELECT R FROM InputC WHERE Code='7'")).toInt();

    RecordingLinks rec;
    // Both the check and the deletion itself must agree the open service can go.
    QCOMPARE(CheckServiceDeletable(*db_, 2), DeleteStatus::kDeleted);
    QCOMPARE(DeleteService(*db_, 2, rec.Links()), DeleteStatus::kDeleted);
    QCOMPARE(Services(), 1);
    QVERIFY(!db_->Exists(QStringLiteral("SELECT 1 FROM KarRozA WHERE RR=2")));
    QCOMPARE(Driver("Vazeat"), words::ending::kReadyWord);
    QCOMPARE(Driver("Temp"), QStringLiteral("0"));
    // Only the mark to ورود is expected; no requeue call is made for a deleted service.
    QCOMPARE(rec.calls, QStringList({QStringLiteral("mark 7 ورود")}));
    QCOMPARE(Value(*db_, QStringLiteral("SELECT R FROM InputC WHERE Code='7'")).toInt(), rows_before);
    QCOMPARE(Value(*db_, QStringLiteral("SELECT Vazeat FROM InputC WHERE Code='7'")).toString(), QStringLiteral("ورود"));
    // Balance recomputed without the deleted service.
    QCOMPARE(Driver("Komo"), QStringLiteral("3000"));
    QCOMPARE(Driver("Malek"), words::kMalekDriverOwes);
    // Deleting it again finds nothing.
    QCOMPARE(DeleteService(*db_, 2, rec.Links()), DeleteStatus::kNotFound);
  }

  // Ended takes precedence over settled: an ended service with tas 1 still reports kEnded.
  void DeletionRefused_data() {
    QTest::addColumn<QString>("time_i");
    QTest::addColumn<int>("tas");
    QTest::addColumn<int>("status");
    QTest::newRow("ended") << "11:00 صبح" << 0 << int(DeleteStatus::kEnded);
    QTest::newRow("ended and settled") << "11:00 صبح" << 1 << int(DeleteStatus::kEnded);
    QTest::newRow("settled with the driver") << "0" << 1 << int(DeleteStatus::kSettled);
  }
  void DeletionRefused() {
    QFETCH(QString, time_i);
    QFETCH(int, tas);
    QFETCH(int, status);
    AddDriver(*db_, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("K"), words::ending::kOnServiceWord, 1);
    ServiceSeed s;
    s.time_i = time_i;
    s.tas = tas;
    AddService(*db_, s);
    RecordingLinks rec;
    // The check and the deletion return the same refusal, and the refusal leaves the service, the
    // driver and the links untouched.
    QCOMPARE(int(CheckServiceDeletable(*db_, 1)), status);
    QCOMPARE(int(DeleteService(*db_, 1, rec.Links())), status);
    QCOMPARE(Services(), 1);
    QVERIFY(rec.calls.isEmpty());
    QCOMPARE(Driver("Vazeat"), words::ending::kOnServiceWord);
  }

  void FailedDeletionKeepsTheService() {
    // The commission "x" cannot be stored in a PostgreSQL number column, so the case runs on
    // SQLite only.
    if (db_->IsPostgres()) QSKIP("a number column of PostgreSQL holds numbers only");
    AddDriver(*db_, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("K"), words::ending::kOnServiceWord, 1);
    AddQueueRows(*db_, QStringLiteral("7"));
    AddService(*db_, ServiceSeed{});
    ServiceSeed broken;  // another open service, back from the road, whose commission cannot be read: the balance fails
    broken.rr = 2;
    broken.komo = QStringLiteral("x");
    broken.time_i = QStringLiteral("11:00");
    AddService(*db_, broken);
    RecordingLinks rec;
    // Recomputing the balance cannot read "x", so the deletion reports kFailed instead of
    // throwing.
    QCOMPARE(DeleteService(*db_, 1, rec.Links()), DeleteStatus::kFailed);
    // Depth 0 shows the failed deletion did not leave a transaction open.
    QCOMPARE(db_->TransactionDepth(), 0);
    QCOMPARE(Services(), 2);
    QCOMPARE(Driver("Vazeat"), words::ending::kOnServiceWord);
    // The queue row still reads خروج: whatever the links wrote was rolled back with the rest,
    // which the fake link makes visible because it writes real rows.
    QCOMPARE(Value(*db_, QStringLiteral("SELECT Vazeat FROM InputC WHERE Code='7'")).toString(), QStringLiteral("خروج"));
  }
};

QTEST_GUILESS_MAIN(DailyServicesTest)
#include "tst_daily_services.moc"
