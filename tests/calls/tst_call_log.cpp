// Logging incoming calls: caller lookup, the two rows, the day's numbering and the beeps.
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "calls/call_list.h"
#include "calls/call_log.h"
#include "calls/calls_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "support/fault_trigger.h"

using namespace cabdesk;

namespace {

// Keeps each (hz, ms) pair it is asked to beep, so tests can compare the tones.
class RecordingRinger : public Ringer {
 public:
  void Beep(int hz, int ms) override { tones.push_back({hz, ms}); }
  std::vector<std::pair<int, int>> tones;
};

struct Fixture {
  Fixture() {
    QVERIFY(dir.isValid());
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    state.work_date = QStringLiteral("1405/09/22");
    state.program_data_folder = dir.path() + QLatin1Char('/');
  }
  // Pads the list to the five Tel columns with QString(). R is the code as a number. Family and
  // Address are the name plus "-f" and "-a", which looksUpAndLogs uses to check which customer was
  // found.
  void AddCustomer(const QString& code, const QString& name, const QStringList& tels) {
    QStringList t = tels;
    while (t.size() < 5) t << QString();
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Address, Tel, Tel2, Tel3, Tel4, Tel5) "
                          "values (:R, :C, :N, :F, :A, :T1, :T2, :T3, :T4, :T5)"),
           {{":R", code.toInt()}, {":C", code}, {":N", name}, {":F", name + QStringLiteral("-f")},
            {":A", name + QStringLiteral("-a")}, {":T1", t[0]}, {":T2", t[1]}, {":T3", t[2]}, {":T4", t[3]},
            {":T5", t[4]}});
  }
  // Logs through the recording ringer, with a clock that reads the fixture's now.
  LoggedCall Log(int line, const QString& number) {
    return LogIncomingCall(db, state, [this] { return now; }, ringer, line, number);
  }
  // Returns the nine columns in the select's order, or an empty list when no row matches. Index 1
  // is Line, 2 CodeT, 4 TimeT, 5 TelT, and 6 to 8 are name, family and address.
  QVariantList Row(const QString& table, int r, const QString& date) {
    QSqlQuery q = db.Run(QStringLiteral("select R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT from %1 "
                                        "where R=:P1 and DateT=:P2").arg(table),
                         {{":P1", r}, {":P2", date}});
    QVariantList out;
    if (q.next()) {
      for (int i = 0; i < 9; ++i) out << q.value(i);
    }
    return out;
  }
  int Count(const QString& table) { return db.Scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

  QTemporaryDir dir;
  Database db{QStringLiteral("call_log_test")};
  ProgramState state;
  RecordingRinger ringer;
  QDateTime now{QDate(2026, 12, 13), QTime(14, 5, 9)};
};

}  // namespace

class CallLogTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void trimsBlanksAndControlCharacters() {
    // Leading blanks, a NUL and a tab all go. A string of only 300 spaces trims to empty.
    QCOMPARE(TrimCallerNumber(QStringLiteral("  09121234567") + QString(QChar(0)) + QStringLiteral("\t   ")),
             QStringLiteral("09121234567"));
    QCOMPARE(TrimCallerNumber(QString(300, QLatin1Char(' '))), QString());
  }

  void looksUpAndLogs_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("zero_marker");
    QTest::addColumn<QString>("code");      // empty: unknown caller
    QTest::addColumn<QString>("logged");    // TelT of Log
    // "02122334455" is logged as its last 8 digits, "22334455". That is Tel3 of customer 5, found
    // even though Tel2 before it is empty.
    QTest::newRow("landline by last 8 of Tel3") << "02122334455" << false << "5" << "22334455";
    QTest::newRow("mobile without zero by 10") << "9121234567" << false << "6" << "9121234567";
    QTest::newRow("mobile without zero, marker adds 0") << "9351112233" << true << "7" << "09351112233";
    // Without the marker the 10 digits still reach "09351112233" by their national digits; the
    // logged number stays short number 10.
    QTest::newRow("same mobile, no marker: by national digits") << "9351112233" << false << "7" << "9351112233";
    // An unknown 11-digit number is logged as its last 10 digits: "09999999999" becomes
    // "9999999999".
    QTest::newRow("unknown long number") << "09999999999" << false << "" << "9999999999";
    QTest::newRow("short number kept whole") << "1234" << false << "" << "1234";
    // Customer 8's blank telephone fields must not count as a match for an empty number.
    QTest::newRow("empty number matches no empty field") << "" << false << "" << "";
    QTest::newRow("E.164 landline by last 8") << "+982122334455" << false << "5" << "22334455";
    QTest::newRow("E.164 mobile by 10") << "+989121234567" << false << "6" << "9121234567";
    QTest::newRow("E.164 mobile, marker adds 0") << "+989351112233" << true << "7" << "09351112233";
    QTest::newRow("00 mobile by 10") << "00989121234567" << false << "6" << "9121234567";
    // The country prefix goes and the last 10 digits stay: "+4930123456789" is logged as
    // "0123456789".
    QTest::newRow("E.164 unknown") << "+4930123456789" << false << "" << "0123456789";
    QTest::newRow("short E.164 without its +") << "+1234" << false << "" << "1234";
  }
  void looksUpAndLogs() {
    QFETCH(QString, number);
    QFETCH(bool, zero_marker);
    QFETCH(QString, code);
    QFETCH(QString, logged);
    Fixture f;
    f.AddCustomer(QStringLiteral("5"), QString::fromUtf8("علي"), {QStringLiteral("111"), QString(), QStringLiteral("22334455")});
    f.AddCustomer(QStringLiteral("6"), QString::fromUtf8("رضا"), {QString(), QStringLiteral("9121234567")});
    f.AddCustomer(QStringLiteral("7"), QString::fromUtf8("مينا"), {QStringLiteral("09351112233")});
    // Blank (not NULL) telephone fields, as an editor leaves them.
    const QString blank = QStringLiteral("");
    f.AddCustomer(QStringLiteral("8"), QString::fromUtf8("خالي"), {blank, blank, blank, blank, blank});
    // The marker is an empty file named "zero" in the data folder. Only its presence is checked,
    // not its contents.
    if (zero_marker) {
      QFile marker(f.state.program_data_folder + QStringLiteral("zero"));
      QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    const LoggedCall call = f.Log(3, number);
    const bool known = !code.isEmpty();
    QCOMPARE(call.caller.known, known);
    // The first call in an empty file is number 1.
    QCOMPARE(call.r, 1);

    const QVariantList log = f.Row(QStringLiteral("Log"), 1, f.state.work_date);
    const QVariantList arch = f.Row(QStringLiteral("Arshive"), 1, f.state.work_date);
    QCOMPARE(log.size(), 9);
    QCOMPARE(arch.size(), 9);
    QCOMPARE(log[1].toInt(), 3);
    QCOMPARE(log[2].toString(), code);
    QCOMPARE(log[4].toString(), LongTimeText(QTime(14, 5, 9)));
    QCOMPARE(log[5].toString(), logged);
    // Log keeps the shortened number, while Arshive keeps the number exactly as it arrived.
    QCOMPARE(arch[5].toString(), number);
    if (known) {
      QVERIFY(log[6].toString() != calls_words::kUnknownCaller);
      QCOMPARE(log[7].toString(), log[6].toString() + QStringLiteral("-f"));
      QCOMPARE(log[8].toString(), log[6].toString() + QStringLiteral("-a"));
    } else {
      QCOMPARE(log[6].toString(), calls_words::kUnknownCaller);
      QCOMPARE(log[7].toString(), QString());
      QCOMPARE(log[8].toString(), QString());
    }
    // The archive row differs from the log row only in the number.
    for (int i : {0, 1, 2, 3, 6, 7, 8}) QCOMPARE(arch[i], log[i]);
    // Two 100 ms tones: 600 Hz for a known caller, 700 Hz for an unknown one.
    const int hz = known ? 600 : 700;
    QCOMPARE(f.ringer.tones, (std::vector<std::pair<int, int>>{{hz, 100}, {hz, 100}}));
  }

  void numbersCallsPerWorkingDay() {
    Fixture f;
    f.state.work_date = QStringLiteral("1405/09/21");
    QCOMPARE(f.Log(1, QStringLiteral("111")).r, 1);
    QCOMPARE(f.Log(1, QStringLiteral("111")).r, 2);
    f.state.work_date = QStringLiteral("1405/09/22");
    // The other work date's two calls do not count, so this day starts again at 1.
    for (int i = 1; i <= 4; ++i) QCOMPARE(f.Log(1, QStringLiteral("222")).r, i);

    // Calls 3 and 4 deleted from the list: their numbers stay taken in the archive.
    f.db.Run(QStringLiteral("delete from Log where DateT='1405/09/22' and R>=3"));
    // The next number is one past the highest R of the day in Log or Arshive. Log now holds 1 and
    // 2, but Arshive holds up to 4, so the call gets 5.
    QCOMPARE(f.Log(1, QStringLiteral("333")).r, 5);
    // Only call 2 deleted: the next is one past the highest.
    f.db.Run(QStringLiteral("delete from Log where DateT='1405/09/22' and R=2"));
    // Log holds 1 and 5 and Arshive goes up to 5, so the call gets 6.
    QCOMPARE(f.Log(1, QStringLiteral("444")).r, 6);
    // Two calls on the first day, four on the second, and then calls 5 and 6: eight archive rows,
    // none ever deleted.
    QCOMPARE(f.Count(QStringLiteral("Arshive")), 8);
    // Another day's archive does not count.
    f.db.Run(QStringLiteral("insert into Arshive (R, Line, DateT) values (90, 1, '1405/09/23')"));
    QCOMPARE(NextCallNumber(f.db, QStringLiteral("1405/09/22")), 7);
  }

  // One phone call heard by two sources: the second report is the first call, decided where the
  // rows are written. On the file the other program writes while this one has let the file go.
  void oneCallFromTwoSourcesIsOneRow_data() {
    // seconds_later is measured from the first report's time. registered_meanwhile removes the
    // first call from Log before the second report arrives. one_call is the expected merge.
    // Reports within 4 s either way, on the same line, with the same number after the +98 prefix
    // is handled, merge. 7 s apart does not merge, and neither does a second report from the same
    // database.
    QTest::addColumn<bool>("other_desk");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("seconds_later");
    QTest::addColumn<bool>("registered_meanwhile");
    QTest::addColumn<bool>("one_call");
    QTest::newRow("another desk, same moment") << true << 1 << "09121234567" << 0 << false << true;
    QTest::newRow("another desk, 4 s later") << true << 1 << "09121234567" << 4 << false << true;
    QTest::newRow("another desk, 4 s earlier by its clock") << true << 1 << "09121234567" << -4 << false << true;
    QTest::newRow("another desk, number with +98") << true << 1 << "+989121234567" << 1 << false << true;
    QTest::newRow("another desk, first one registered") << true << 1 << "09121234567" << 2 << true << true;
    QTest::newRow("another desk, 7 s later") << true << 1 << "09121234567" << 7 << false << false;
    QTest::newRow("another desk, another line") << true << 2 << "09121234567" << 0 << false << false;
    QTest::newRow("another desk, another number") << true << 1 << "09121234568" << 0 << false << false;
    QTest::newRow("the same source again") << false << 1 << "09121234567" << 1 << false << false;
  }
  void oneCallFromTwoSourcesIsOneRow() {
    QFETCH(bool, other_desk);
    QFETCH(int, line);
    QFETCH(QString, number);
    QFETCH(int, seconds_later);
    QFETCH(bool, registered_meanwhile);
    QFETCH(bool, one_call);
    Fixture f;
    f.AddCustomer(QStringLiteral("6"), QString::fromUtf8("رضا"), {QStringLiteral("09121234567")});
    // The earlier call makes the tested call number 2, so a merge shows as r = 2 and a separate
    // call as r = 3.
    f.Log(1, QStringLiteral("02144556677"));  // an earlier call of the day
    const LoggedCall first = f.Log(1, QStringLiteral("09121234567"));
    QCOMPARE(first.r, 2);
    QVERIFY(!first.merged);
    // Registration removes only the Log row. The archive row remains for the second report to
    // merge with.
    if (registered_meanwhile) DeleteOneCall(f.db, f.state.work_date, first.r, first.line);
    const QString path = f.db.FilePath();
    Database there(QStringLiteral("other_desk"));
    Database& second = other_desk ? there : f.db;
    // On the file one program holds it at a time.
    if (other_desk && !f.db.IsPostgres()) f.db.Close();
    if (other_desk) QCOMPARE(there.Open(path), OpenResult::kOk);
    const QDateTime at = f.now.addSecs(seconds_later);
    // Same work date as the first report, but a clock shifted by seconds_later.
    const LoggedCall again = LogIncomingCall(second, f.state, [at] { return at; }, f.ringer, line, number);
    there.Close();
    if (!f.db.IsOpen()) QCOMPARE(f.db.Open(path), OpenResult::kOk);

    QCOMPARE(again.merged, one_call);
    QCOMPARE(again.r, one_call ? first.r : 3);
    // Merged: the earlier call plus the first report, 2 archive rows. Otherwise, 3.
    QCOMPARE(f.Count(QStringLiteral("Arshive")), one_call ? 2 : 3);
    QCOMPARE(f.Count(QStringLiteral("Log")), (one_call ? 2 : 3) - (registered_meanwhile ? 1 : 0));
    // The next call is numbered after the highest, whatever was merged.
    QCOMPARE(NextCallNumber(f.db, f.state.work_date), one_call ? 3 : 4);
  }

  void callNumbersStayUniqueAfterQuickRegistration() {
    Fixture f;
    f.AddCustomer(QStringLiteral("5"), QString::fromUtf8("علي"), {QStringLiteral("22334455")});
    // Ring, register (the call leaves the list), ring again, and again.
    const LoggedCall first = f.Log(1, QStringLiteral("02122334455"));
    // Hands over call 1 as registered to customer 5, which removes its Log row while its archive
    // row stays.
    CallHandOver h;
    h.current_customer_code_text = QStringLiteral("5");
    h.current_customer_code = 5;
    h.handled_call_number = first.r;
    h.handled_call_line = first.line;
    RemoveHandledCall(f.db, f.state, h, {});
    QCOMPARE(f.Count(QStringLiteral("Log")), 0);
    f.Log(1, QStringLiteral("02122334455"));
    f.Log(2, QStringLiteral("0912"));
    QSqlQuery q = f.db.Run(QStringLiteral("select R from Arshive where DateT='1405/09/22' order by R"));
    QList<int> numbers;
    while (q.next()) numbers << q.value(0).toInt();
    // Because the archive keeps number 1, the two later calls get 2 and 3, not 1 again.
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
  }

  void newCustomerCodeIsNoOtherCustomers() {
    Fixture f;
    QCOMPARE(NextCustomerCodeText(f.db), QStringLiteral("1"));
    // The last customer by R has code 1; code 2 and row numbers 3 and 4 are taken by others.
    f.db.Run(QStringLiteral("insert into Customer (R, Code, Name) values (1, '2', 'a'), (3, '9', 'c'), (4, '1', 'b')"));
    // 5 equals no R (1, 3, 4) and no Code ("2", "9", "1") already in the table.
    QCOMPARE(NextCustomerCodeText(f.db), QStringLiteral("5"));
  }

  void nextCallNumberReadsIndexesOnly() {
    Fixture f;
    if (f.db.IsPostgres()) QSKIP("the plan is SQLite's");
    // Both parameters get the same day: one filters Log and the other Arshive. Column 3 of
    // SQLite's plan rows is the detail text matched below.
    QSqlQuery q = f.db.Run(QStringLiteral("EXPLAIN QUERY PLAN ") + NextCallNumberSql(),
                           {{QStringLiteral(":P1"), f.state.work_date}, {QStringLiteral(":P2"), f.state.work_date}});
    QStringList plan;
    while (q.next()) plan << q.value(3).toString();
    // Both tables searched by the day's index, never read whole.
    QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SEARCH Log USING .*INDEX"))).size() == 1, qPrintable(plan.join('|')));
    QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SEARCH Arshive USING .*INDEX"))).size() == 1, qPrintable(plan.join('|')));
    // SCAN in SQLite's plan means a whole-table read, which the day's index should avoid.
    QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SCAN (Log|Arshive)"))).isEmpty(), qPrintable(plan.join('|')));
  }

  void failedWriteLeavesNeitherRow() {
    Fixture f;
    // Only the Arshive insert fails. An empty Log afterwards shows both rows are written in one
    // transaction that is rolled back. The DbError still reaches the caller.
    cabdesk::testing::AddFaultTrigger(f.db, QStringLiteral("no_archive"), QStringLiteral("BEFORE INSERT ON Arshive"), QStringLiteral("full"));
    QVERIFY_THROWS_EXCEPTION(DbError, f.Log(1, QStringLiteral("09121234567")));
    QCOMPARE(f.Count(QStringLiteral("Log")), 0);
    QCOMPARE(f.Count(QStringLiteral("Arshive")), 0);
    QCOMPARE(f.db.TransactionDepth(), 0);
  }
};

QTEST_GUILESS_MAIN(CallLogTest)
#include "tst_call_log.moc"
