// A caller recognised however his number was typed or delivered: national digits, the last 10 of
// them, or a stored local number the delivered one ends with; the documented lookup keeps working
// and the logged number stays what it was.
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "calls/call_log.h"
#include "data/caller_number.h"
#include "calls/calls_words.h"
#include "data/database.h"
#include "data/schema.h"
#include "shell/program_state.h"

using namespace cabdesk;

namespace {

// Checks how telephone numbers are reduced to comparable keys and how those keys find a caller
// when a call is logged. NationalDigits strips separators, native digits, a trunk 0 and a +98 or
// 0098 prefix; StoredNumberKey and the SQL from StoredNumberKeySql must agree so that the
// expression indexes hold the very keys C++ computes, and DeliveredNumberKeys gives the candidates
// for an incoming number. Every test builds a Fixture, which is a new database file in a temporary
// folder plus program state pointing there and a silent ringer, then seeds customers with plain
// inserts. LogIncomingCall is run end to end, checking the caller found, the number written to Log
// and the text kept in Arshive.
struct Fixture {
  Fixture() {
    QVERIFY(dir.isValid());
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    state.work_date = QStringLiteral("1405/09/22");
    // The trailing slash matters because the "zero" marker path is built by plain concatenation.
    state.program_data_folder = dir.path() + QLatin1Char('/');
  }
  void AddCustomer(const QString& code, const QStringList& tels) {
    // Padding to five entries keeps t[0] to t[4] valid; R is the code as an integer and Name is
    // "n" plus the code.
    QStringList t = tels;
    while (t.size() < 5) t << QString();
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Address, Tel, Tel2, Tel3, Tel4, Tel5) "
                          "values (:R, :C, :N, 'f', 'a', :T1, :T2, :T3, :T4, :T5)"),
           {{":R", code.toInt()}, {":C", code}, {":N", QStringLiteral("n") + code}, {":T1", t[0]}, {":T2", t[1]},
            {":T3", t[2]}, {":T4", t[3]}, {":T5", t[4]}});
  }
  QTemporaryDir dir;
  Database db{QStringLiteral("caller_number_test")};
  ProgramState state;
  SilentRinger ringer;
};

}  // namespace

class CallerNumberTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void nationalDigits_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("national");
    QTest::newRow("mobile with trunk 0") << "09121234567" << "9121234567";
    QTest::newRow("+98") << "+989121234567" << "9121234567";
    QTest::newRow("0098") << "00989121234567" << "9121234567";
    QTest::newRow("blanks and dashes") << "0912 123-45 67" << "9121234567";
    QTest::newRow("Persian digits") << QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷") << "9121234567";
    // The digits 02122334455 lose the trunk 0 and become 2122334455, while the 8-digit local
    // number stays as typed.
    QTest::newRow("landline with area code") << "(021) 2233-4455" << "2122334455";
    QTest::newRow("local") << "22334455" << "22334455";
    // A number with no digits at all gives an empty string.
    QTest::newRow("no digits") << "  -  " << "";
  }
  void nationalDigits() {
    QFETCH(QString, number);
    QFETCH(QString, national);
    QCOMPARE(NationalDigits(number), national);
  }

  // The key SQL computes over a stored column is the key C++ computes for the same text.
  void storedKeyAgreesWithSql_data() {
    QTest::addColumn<QString>("stored");
    for (const char* s : {"09121234567", "0912 123 4567", "+98 912 123 4567", "0098-912-1234567", "9121234567",
                          "(021) 22334455", "22334455", "2233445", "111", "", "021/2233.4455", "0912_1234567"}) {
      QTest::newRow(s) << QString::fromUtf8(s);
    }
  }
  void storedKeyAgreesWithSql() {
    QFETCH(QString, stored);
    Fixture f;
    // The stored text is bound as :P1 and the SQL key expression is evaluated in a bare SELECT, so
    // both sides see the same input.
    const QVariant sql = f.db.Scalar(QStringLiteral("select ") + StoredNumberKeySql(QStringLiteral(":P1")),
                                     {{QStringLiteral(":P1"), stored}});
    QCOMPARE(sql.toString(), StoredNumberKey(stored));
    // Separators and prefixes aside, the stored key is the delivered form's first key.
    if (!NationalDigits(stored).isEmpty()) QCOMPARE(StoredNumberKey(stored), DeliveredNumberKeys(stored).first());
  }

  void recognisesCaller_data() {
    QTest::addColumn<QString>("stored");      // the customer's Tel3
    QTest::addColumn<QString>("delivered");
    QTest::addColumn<bool>("zero_marker");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("logged");      // TelT of Log, as documented
    // In every row Arshive must keep the delivered text unchanged, while Log's TelT depends on the
    // match and on the marker file.
    QTest::newRow("11-digit mobile stored, 10 delivered") << "09121234567" << "9121234567" << false << true
                                                          << "9121234567";
    QTest::newRow("11-digit mobile stored, 11 delivered") << "09121234567" << "09121234567" << false << true
                                                          << "9121234567";
    QTest::newRow("+98 delivered") << "09121234567" << "+989121234567" << false << true << "9121234567";
    QTest::newRow("0098 delivered") << "09121234567" << "00989121234567" << false << true << "9121234567";
    QTest::newRow("typed with blanks, 10 delivered") << "0912 123 4567" << "9121234567" << false << true
                                                     << "9121234567";
    QTest::newRow("typed +98, 11 delivered") << "+98 912 1234567" << "09121234567" << false << true << "9121234567";
    QTest::newRow("8-digit landline stored, with area code delivered") << "22334455" << "02122334455" << false
                                                                       << true << "22334455";
    QTest::newRow("8-digit landline typed with dash") << "2233-4455" << "02122334455" << false << true
                                                      << "2122334455";
    QTest::newRow("landline stored with area code, +98 delivered") << "021 2233 4455" << "+982122334455" << false
                                                                   << true << "2122334455";
    // When a file named "zero" exists in the program data folder, a matched 10-digit delivery is
    // logged in the stored 11-digit form with its leading 0.
    QTest::newRow("marker: 10 delivered, 11 stored") << "09121234567" << "9121234567" << true << true
                                                     << "09121234567";
    QTest::newRow("marker, typed with blanks") << "0912 123 4567" << "9121234567" << true << true << "09121234567";
    QTest::newRow("one digit off") << "09121234567" << "09121234568" << false << false << "9121234568";
    // The stored key is 9121234567, while 02121234567 reduces to 2121234567; both end in 21234567,
    // but no candidate equals the stored key.
    QTest::newRow("other area code is not other mobile") << "09121234567" << "02121234567" << false << false
                                                         << "2121234567";
    // Stored "4567" is a tail of the delivered number, yet it is too short to be matched as a
    // local number.
    QTest::newRow("short stored number is not a suffix") << "4567" << "09121234567" << false << false
                                                         << "9121234567";
    QTest::newRow("empty delivered") << "09121234567" << "" << false << false << "";
  }
  void recognisesCaller() {
    QFETCH(QString, stored);
    QFETCH(QString, delivered);
    QFETCH(bool, zero_marker);
    QFETCH(bool, known);
    QFETCH(QString, logged);
    Fixture f;
    // Customers 1 and 3 are decoys, so a found caller must be customer 2, whose Tel3 holds the
    // row's number.
    f.AddCustomer(QStringLiteral("1"), {QStringLiteral("55555555")});  // someone else, found by nothing here
    f.AddCustomer(QStringLiteral("2"), {QString(), QString(), stored});
    f.AddCustomer(QStringLiteral("3"), {QString(), QString(), QString()});  // empty numbers match nothing
    if (zero_marker) {
      QFile marker(f.state.program_data_folder + QStringLiteral("zero"));
      QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    // The injected clock returns a fixed moment so that logging does not depend on the current
    // time; the 1 becomes R, which is used to read back Log and Arshive.
    const LoggedCall call =
        LogIncomingCall(f.db, f.state, [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 0)); }, f.ringer, 1,
                        delivered);
    QCOMPARE(call.caller.known, known);
    QCOMPARE(call.caller.code, known ? QStringLiteral("2") : QString());
    if (!known) QCOMPARE(call.caller.name, calls_words::kUnknownCaller);
    QCOMPARE(f.db.Scalar(QStringLiteral("select TelT from Log where R=1")).toString(), logged);
    QCOMPARE(f.db.Scalar(QStringLiteral("select TelT from Arshive where R=1")).toString(), delivered);
  }

  // The first customer in register order wins, as in the documented lookup.
  void firstCustomerWins() {
    Fixture f;
    f.AddCustomer(QStringLiteral("9"), {QString(), QString(), QString(), QString(), QStringLiteral("0912-123-4567")});
    f.AddCustomer(QStringLiteral("4"), {QStringLiteral("+98 912 1234567")});
    // Both customers reduce to 9121234567; customer 9 is inserted first, yet code 4 is returned,
    // so the order is not insertion order.
    QCOMPARE(LookUpCaller(f.db, QStringLiteral("9121234567"), false).code, QStringLiteral("4"));
  }

  // The lookup by national digits runs on the expression indexes, for every telephone column,
  // also in a file upgraded from before them.
  void lookupUsesIndexes() {
    Fixture f;
    // Version 3 and the dropped key indexes imitate an older file; UpgradeSchema must recreate the
    // indexes and raise user_version to kSchemaVersion.
    f.db.Run(QStringLiteral("PRAGMA user_version=3"));
    for (const char* tel : {"tel", "tel2", "tel3", "tel4", "tel5"}) {
      f.db.Run(QStringLiteral("DROP INDEX ix_customer_%1_key").arg(QLatin1String(tel)));
    }
    schema::UpgradeSchema(f.db);
    QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
    if (f.db.IsPostgres()) {
      // The plan below is SQLite's; on the server the five indexes are there again.
      QCOMPARE(f.db.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                                          "('ix_customer_tel_key','ix_customer_tel2_key','ix_customer_tel3_key',"
                                          "'ix_customer_tel4_key','ix_customer_tel5_key')")).toInt(), 5);
      return;
    }
    QStringList tests;
    for (const char* tel : {"Tel", "Tel2", "Tel3", "Tel4", "Tel5"}) {
      // The three parameters are the kind of candidates a delivered number yields: its national
      // digits and two shorter tails.
      tests << StoredNumberKeySql(QLatin1String(tel)) + QStringLiteral(" IN (:P1,:P2,:P3)");
    }
    QSqlQuery q = f.db.Run(QStringLiteral("EXPLAIN QUERY PLAN select Code from Customer where ") +
                               tests.join(QStringLiteral(" or ")),
                           {{":P1", QStringLiteral("9121234567")}, {":P2", QStringLiteral("21234567")},
                            {":P3", QStringLiteral("1234567")}});
    QStringList plan;
    while (q.next()) plan << q.value(3).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    // A full scan would mean some OR branch could not use its column's key index.
    QVERIFY2(!text.contains(QStringLiteral("SCAN Customer")), qPrintable(text));
    for (const char* tel : {"tel", "tel2", "tel3", "tel4", "tel5"}) {
      QVERIFY2(text.contains(QStringLiteral("ix_customer_%1_key").arg(QLatin1String(tel))), qPrintable(text));
    }
  }
};

QTEST_GUILESS_MAIN(CallerNumberTest)
#include "tst_caller_number.moc"
