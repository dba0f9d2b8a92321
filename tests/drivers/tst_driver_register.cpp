// Driver register operations on a fresh yearly file: counts, lists, searches, deletion, and the
// editor's checks and saves.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "support/server_numbers.h"
#include "data/database.h"
#include "drivers/driver_entry.h"
#include "drivers/driver_register.h"
#include "drivers/driver_words.h"
#include "support/fault_trigger.h"

using namespace cabdesk;
namespace w = cabdesk::drivers::words;

namespace {

// Creates a fresh 1405.sqlite in its own temporary directory and, unlike QueueFixture, inserts no
// Service row. dir is declared before db, so the directory exists when the constructor runs.
struct Fixture {
  Fixture() {
    QString detail;
    if (db.Create(dir.filePath(QStringLiteral("1405.sqlite")), &detail) != OpenResult::kOk) qFatal("no database");
  }
  // R is the numeric code and Code its text. Sh_Sh defaults to "100", so two drivers given the
  // same name and family are also the same person unless a certificate is passed. komo is a
  // QVariant, so tests can store text or fractional balances.
  void Driver(int code, const QString& name, const QString& family, const QString& status,
              const QVariant& komo = 0, const QString& sh_sh = QStringLiteral("100")) {
    db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Sh_Sh, Vazeat, Komo) "
                          "Values (:P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
           {{":P1", code}, {":P2", QString::number(code)}, {":P3", name}, {":P4", family}, {":P5", sh_sh},
            {":P6", status}, {":P7", komo}});
  }
  // Runs a built statement with its binds and collects Code in result order, so each comparison
  // checks the order as well as the members.
  QStringList Codes(const DriverStatement& st) {
    QStringList out;
    QSqlQuery q = db.Run(st.sql, st.binds);
    while (q.next()) out << q.value(QStringLiteral("Code")).toString();
    return out;
  }
  // Runs a single-value query and reads the result as an int.
  int Count(const QString& sql, const Binds& binds = {}) { return db.Scalar(sql, binds).toInt(); }
  QTemporaryDir dir;
  Database db{QStringLiteral("tst_driver_register")};
};

// Fills every field that CheckDriverField requires, so the form saves unless a test changes a
// field. Every form shares name, family and certificate "1234", so two complete forms describe one
// person with different codes.
DriverForm CompleteForm(const QString& code) {
  DriverForm f;
  f.code = code;
  f.name = QString::fromUtf8("علي");
  f.family = QString::fromUtf8("رضايي");
  f.sh_sh = QStringLiteral("1234");
  f.np = QString::fromUtf8("حسن");
  f.type = QString::fromUtf8("پژو");
  f.number_g = QStringLiteral("5555");
  f.tp_b = QStringLiteral("1406/01/01");
  f.tarekh_h = QStringLiteral("1405/09/22");
  f.number_m = QStringLiteral("12-345");
  return f;
}

}  // namespace

class DriverRegisterTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // One driver per status, with two ready drivers. Code 10 checks that ordering by R is numeric.
  void countsAndListsByPurpose() {
    Fixture fx;
    fx.Driver(1, "a", "x", w::kStatusAbsent);
    fx.Driver(2, "b", "x", w::kStatusReady);
    fx.Driver(3, "c", "x", w::kStatusReady);
    fx.Driver(4, "d", "x", w::kStatusService);
    fx.Driver(10, "e", "x", w::kStatusLeave);
    const DriverCounts c = CountDrivers(fx.db);
    QCOMPARE(c.absent, 1);
    QCOMPARE(c.ready, 2);
    QCOMPARE(c.on_service, 1);
    QCOMPARE(c.on_leave, 1);
    QCOMPARE(c.all, 5);
    // Ordered by R, a number: 10 comes after 4.
    QCOMPARE(fx.Codes(DriverListStatement(DriverWindowPurpose::kManage)), QStringList({"1", "2", "3", "4", "10"}));
    // The night-queue picker lists only absent drivers, and the leave picker lists only ready
    // ones.
    QCOMPARE(fx.Codes(DriverListStatement(DriverWindowPurpose::kPickForNightQueue)), QStringList({"1"}));
    QCOMPARE(fx.Codes(DriverListStatement(DriverWindowPurpose::kPickForLeave)), QStringList({"2", "3"}));
    QCOMPARE(fx.Codes(StatusFilterStatement(w::kStatusService)), QStringList({"4"}));
    QCOMPARE(DriverListCaption(DriverWindowPurpose::kPickForQueues), w::kListAll);
    QCOMPARE(StatusFilterCaption(QString()), w::kListAllFiltered);
  }

  // Each row gives the search box, the code, name, family and status texts, and the codes expected
  // in result order.
  void search_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("expected");
    const int kCode = int(DriverSearchBox::kCode), kName = int(DriverSearchBox::kName),
              kFamily = int(DriverSearchBox::kFamily);
    const QString none;
    // The code is matched as a prefix, so "12" finds 12, 120 and 123 but not 1. Persian digits
    // give the same result.
    QTest::newRow("code prefix, by code") << kCode << "12" << none << none << none << QStringList({"12", "120", "123"});
    QTest::newRow("code in Persian digits") << kCode << QString::fromUtf8("۱۲") << none << none << none
                                            << QStringList({"12", "120", "123"});
    // Quote, percent and underscore find nothing in the code box. If "%" and "_" acted as LIKE
    // wildcards, "%" would match every code and "1_" would match 12.
    QTest::newRow("code quote") << kCode << "1'" << none << none << none << QStringList();
    QTest::newRow("code percent") << kCode << "%" << none << none << none << QStringList();
    QTest::newRow("code underscore") << kCode << "1_" << none << none << none << QStringList();
    // Leading blanks in the name are dropped, and matches come back ordered by name: "a", then
    // "a_b", then "ab".
    QTest::newRow("name ordered by name") << kName << none << "  a" << none << none << QStringList({"12", "1", "9"});
    // Quote, percent, underscore and backslash in a name are matched literally. "a_" finds "a_b"
    // but not "ab", and "b\\" finds the stored "b\c".
    QTest::newRow("name quote") << kName << none << "O'" << none << none << QStringList({"120"});
    QTest::newRow("name percent") << kName << none << "50%" << none << none << QStringList({"123"});
    QTest::newRow("name underscore") << kName << none << "a_" << none << none << QStringList({"1"});
    QTest::newRow("name backslash") << kName << none << "b\\" << none << none << QStringList({"7"});
    // The typed text and the stored name differ only in their yeh and kaf letters, yet they still
    // match.
    QTest::newRow("name folds yeh and kaf") << kName << none << QString::fromUtf8("علی ک") << none << none
                                            << QStringList({"5"});
    // The family box also applies the name prefix. Results are ordered by family, "z" before "zz",
    // and driver 12, with family "y", is left out.
    QTest::newRow("family with name prefix") << kFamily << none << "a" << "z" << none << QStringList({"9", "1"});
    // Unlike the name, the family text is not trimmed, so the leading blank in " z" matches
    // nothing.
    QTest::newRow("family as typed") << kFamily << none << none << " z" << none << QStringList();
    // A status narrows the name search, so only driver 12, who is on service, is left of the names
    // starting with "a".
    QTest::newRow("name with status") << kName << none << "a" << none << QString(w::kStatusService)
                                      << QStringList({"12"});
  }
  void search() {
    QFETCH(int, box);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, status);
    QFETCH(QStringList, expected);
    Fixture fx;
    fx.Driver(1, "a_b", "zz", w::kStatusAbsent);
    fx.Driver(12, "a", "y", w::kStatusService);
    fx.Driver(120, "O'Neil", "z", w::kStatusReady);
    fx.Driver(123, "50% off", "z", w::kStatusReady);
    fx.Driver(7, "b\\c", "z", w::kStatusReady);
    fx.Driver(5, QString::fromUtf8("علي كريمي"), "z", w::kStatusReady);
    fx.Driver(9, "ab", "z", w::kStatusReady);  // matched by "a" but not by "a_"
    // Braced initialisation in the order box, code, name, family, status.
    DriverSearch s{DriverSearchBox(box), code, name, family, status};
    const QStringList got = fx.Codes(DriverSearchStatement(s));
    QCOMPARE(got, expected);
  }

  // Pickers force their own status: the night queue always searches absent drivers, and the leave
  // picker searches ready ones even when service is asked for. The other purposes pass the given
  // status through.
  void pickersSearchOnlyTheirOwnStatus() {
    QCOMPARE(SearchStatusFor(DriverWindowPurpose::kPickForNightQueue, QString()), w::kStatusAbsent);
    QCOMPARE(SearchStatusFor(DriverWindowPurpose::kPickForLeave, w::kStatusService), w::kStatusReady);
    QCOMPARE(SearchStatusFor(DriverWindowPurpose::kPickForQueues, QString()), QString());
    QCOMPARE(SearchStatusFor(DriverWindowPurpose::kManage, w::kStatusLeave), w::kStatusLeave);
  }

  // An empty grid gives -1, and the default rule picks row 0. kLast picks the last row (4 of 5). A
  // remembered row is kept (3), but it drops to the last row when the grid is shorter (2 rows give
  // 1).
  void positionRule() {
    DriverBoardState s;
    QCOMPARE(RowForPositionRule(s, 0), -1);
    QCOMPARE(RowForPositionRule(s, 5), 0);
    s.position = PositionRule::kLast;
    QCOMPARE(RowForPositionRule(s, 5), 4);
    s.position = PositionRule::kRemembered;
    s.remembered_row = 3;
    QCOMPARE(RowForPositionRule(s, 5), 3);
    QCOMPARE(RowForPositionRule(s, 2), 1);
  }

  // Only an absent driver with a zero balance may be deleted. A balance stored as text ("250000")
  // or as a fraction ("0.5") counts as owing, while an unreadable "x" counts as zero.
  void deleteGuards_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariant>("komo");
    QTest::addColumn<int>("result");
    QTest::newRow("ready") << QString(w::kStatusReady) << QVariant(0) << int(DeleteDriverResult::kNotAbsent);
    QTest::newRow("on service") << QString(w::kStatusService) << QVariant(0) << int(DeleteDriverResult::kNotAbsent);
    QTest::newRow("on leave") << QString(w::kStatusLeave) << QVariant(0) << int(DeleteDriverResult::kNotAbsent);
    QTest::newRow("owes 5") << QString(w::kStatusAbsent) << QVariant(5) << int(DeleteDriverResult::kNotSettled);
    QTest::newRow("balance as text") << QString(w::kStatusAbsent) << QVariant("250000")
                                     << int(DeleteDriverResult::kNotSettled);
    QTest::newRow("fraction") << QString(w::kStatusAbsent) << QVariant("0.5") << int(DeleteDriverResult::kNotSettled);
    QTest::newRow("unreadable counts 0") << QString(w::kStatusAbsent) << QVariant("x")
                                         << int(DeleteDriverResult::kDeleted);
  }
  void deleteGuards() {
    QFETCH(QString, status);
    QFETCH(QVariant, komo);
    QFETCH(int, result);
    SKIP_ON_SERVER_IF_NOT_NUMBERS(komo);
    Fixture fx;
    fx.Driver(3, "a", "b", status, komo);
    QCOMPARE(int(DeleteDriver(fx.db, "3")), result);
    // When the expected result is anything other than kDeleted, the driver's row must still be
    // present.
    const bool deleted = result == int(DeleteDriverResult::kDeleted);
    QCOMPARE(fx.Count("Select count(*) From R_AS"), deleted ? 0 : 1);
  }

  // Each queue table gets rows for codes 3, 4 and 3, so the delete must remove both rows of driver
  // 3 and keep driver 4's row.
  void deleteCleansHistoryAndQueues() {
    Fixture fx;
    fx.Driver(3, "a", "b", w::kStatusAbsent);
    fx.Driver(4, "c", "d", w::kStatusAbsent);
    for (const char* table : {"InputC", "OutPutC", "NobatSh"}) {
      for (int code : {3, 4, 3}) {
        fx.db.Run(QStringLiteral("Insert Into %1 (R, Code) Values (:P1, :P2)").arg(table),
                  {{":P1", code}, {":P2", QString::number(code)}});
      }
    }
    // DateKomo rows are matched by Name, which is name, a space, then family: both "a b" rows go
    // and "c d" stays.
    fx.db.Run("Insert Into DateKomo (R, Name) Values (1, 'a b'), (2, 'c d'), (3, 'a b')");
    QCOMPARE(DeleteDriver(fx.db, "3"), DeleteDriverResult::kDeleted);
    QCOMPARE(fx.Count("Select count(*) From R_AS"), 1);
    QCOMPARE(fx.Count("Select count(*) From DateKomo"), 1);
    QCOMPARE(fx.Count("Select count(*) From DateKomo where Name='c d'"), 1);
    for (const char* table : {"InputC", "OutPutC", "NobatSh"}) {
      QCOMPARE(fx.Count(QStringLiteral("Select count(*) From %1 where Code='3'").arg(table)), 0);
      QCOMPARE(fx.Count(QStringLiteral("Select count(*) From %1 where Code='4'").arg(table)), 1);
    }
    // A second delete of the same code reports that nothing was found.
    QCOMPARE(DeleteDriver(fx.db, "3"), DeleteDriverResult::kNotFound);
  }

  // Both drivers are named "a b" but hold different certificates. Their shared DateKomo history
  // survives the first delete and goes only when the second driver is deleted.
  void deleteKeepsHistoryOfNamesake() {
    Fixture fx;
    fx.Driver(3, "a", "b", w::kStatusAbsent, 0, "1");
    fx.Driver(4, "a", "b", w::kStatusAbsent, 0, "2");
    fx.db.Run("Insert Into DateKomo (R, Name) Values (1, 'a b')");
    QCOMPARE(DeleteDriver(fx.db, "3"), DeleteDriverResult::kDeleted);
    QCOMPARE(fx.Count("Select count(*) From DateKomo"), 1);
    QCOMPARE(DeleteDriver(fx.db, "4"), DeleteDriverResult::kDeleted);
    QCOMPARE(fx.Count("Select count(*) From DateKomo"), 0);
  }

  void deleteIsAllOrNothing() {
    Fixture fx;
    fx.Driver(3, "a", "b", w::kStatusAbsent);
    fx.db.Run("Insert Into DateKomo (R, Name) Values (1, 'a b')");
    fx.db.Run("Insert Into InputC (R, Code) Values (1, '3')");
    fx.db.Run("Drop Table OutPutC");  // the last step fails
    // The result is kFailed, the transaction depth is back to 0, and the R_AS, DateKomo and InputC
    // rows are all still there, so the earlier steps were undone.
    QCOMPARE(DeleteDriver(fx.db, "3"), DeleteDriverResult::kFailed);
    QCOMPARE(fx.db.TransactionDepth(), 0);
    QCOMPARE(fx.Count("Select count(*) From R_AS"), 1);
    QCOMPARE(fx.Count("Select count(*) From DateKomo"), 1);
    QCOMPARE(fx.Count("Select count(*) From InputC"), 1);
  }

  // An empty register proposes code 1, and after codes 1 to 7 it proposes 8.
  void proposedCode() {
    Fixture fx;
    QCOMPARE(ProposedDriverCode(fx.db), 1);
    for (int i = 1; i <= 7; ++i) fx.Driver(i, "n", QString::number(i), w::kStatusAbsent);
    QCOMPARE(ProposedDriverCode(fx.db), 8);
  }

  // Surrounding blanks are trimmed, Persian digits are read and leading zeros are dropped. Nine
  // digits is the longest accepted code, and signs, letters or a tenth digit are refused.
  void parseCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("number");  // -1: refused
    QTest::newRow("plain") << "12" << qint64(12);
    QTest::newRow("blanks around") << " 12 " << qint64(12);
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۲") << qint64(12);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    QTest::newRow("nine digits") << "999999999" << qint64(999999999);
    QTest::newRow("blank") << "   " << qint64(-1);
    QTest::newRow("letters") << "12a" << qint64(-1);
    QTest::newRow("sign") << "-3" << qint64(-1);
    QTest::newRow("ten digits") << "1234567890" << qint64(-1);
  }
  void parseCode() {
    QFETCH(QString, typed);
    QFETCH(qint64, number);
    const std::optional<qint64> got = ParseDriverCode(typed);
    QCOMPARE(got.value_or(-1), number);
    // The code field's message is empty exactly when ParseDriverCode accepts the text.
    QCOMPARE(CheckDriverField(DriverField::kCode, typed).isEmpty(), number >= 0);
  }

  // An unparsable "x" counts as blank, and "012" parses to the taken 12. Passing the driver's own
  // code as the second argument, as when editing 12, accepts it.
  void codeCheckOnEnter() {
    Fixture fx;
    fx.Driver(12, "a", "b", w::kStatusAbsent);
    QCOMPARE(CheckDriverCode(fx.db, "", QString()), DriverCodeCheck::kBlank);
    QCOMPARE(CheckDriverCode(fx.db, "x", QString()), DriverCodeCheck::kBlank);
    QCOMPARE(CheckDriverCode(fx.db, "12", QString()), DriverCodeCheck::kTaken);
    QCOMPARE(CheckDriverCode(fx.db, "012", QString()), DriverCodeCheck::kTaken);
    QCOMPARE(CheckDriverCode(fx.db, "13", QString()), DriverCodeCheck::kAccepted);
    QCOMPARE(CheckDriverCode(fx.db, "12", "12"), DriverCodeCheck::kAccepted);
  }

  // Whitespace alone counts as empty, as with " " and "\n ". Dates must be full width, so
  // "1390/1/5" and an empty insurance end both give kMsgBadDate, while "1390/01/05" passes. The
  // insurance number may be left empty.
  void fieldChecks_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << int(DriverField::kName) << " " << QString(w::kMsgEnterName);
    QTest::newRow("family") << int(DriverField::kFamily) << "" << QString(w::kMsgEnterFamily);
    QTest::newRow("birth") << int(DriverField::kBirthCertificate) << "" << QString(w::kMsgEnterBirth);
    QTest::newRow("father") << int(DriverField::kFather) << "" << QString(w::kMsgEnterFather);
    QTest::newRow("car type") << int(DriverField::kCarType) << "" << QString(w::kMsgEnterCarType);
    QTest::newRow("licence") << int(DriverField::kLicence) << "" << QString(w::kMsgEnterLicence);
    QTest::newRow("plate") << int(DriverField::kPlate) << "\n " << QString(w::kMsgEnterPlate);
    QTest::newRow("short start date") << int(DriverField::kStartOfWork) << "1390/1/5" << QString(w::kMsgBadDate);
    QTest::newRow("short insurance end") << int(DriverField::kInsuranceEnd) << "" << QString(w::kMsgBadDate);
    QTest::newRow("full date") << int(DriverField::kStartOfWork) << "1390/01/05" << QString();
    QTest::newRow("insurance number optional") << int(DriverField::kInsuranceNumber) << "" << QString();
  }
  void fieldChecks() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(CheckDriverField(DriverField(field), text), message);
  }

  // The code typed in Persian digits is stored as R 12 (typeof integer) and as Code "12". The
  // driver starts absent with Komo and Temp at 0, the phone's digits are converted and trimmed,
  // and the name is trimmed.
  void addStoresNewAbsentDriver() {
    Fixture fx;
    DriverForm f = CompleteForm(QString::fromUtf8("۱۲"));
    f.tel = QString::fromUtf8("۰۹۱۲۳۴۵۶۷۸۹ ");
    f.name = QString::fromUtf8(" علي ");
    QCOMPARE(AddDriver(fx.db, f), SaveDriverResult::kSaved);
    QSqlQuery q = fx.db.Run("Select R, Code, Vazeat, Komo, Temp, Tel, Name, typeof(R) From R_AS");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 12);
    QCOMPARE(q.value(1).toString(), QStringLiteral("12"));
    QCOMPARE(q.value(2).toString(), w::kStatusAbsent);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toString(), QStringLiteral("09123456789"));
    QCOMPARE(q.value(6).toString(), QString::fromUtf8("علي"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("integer"));
    QVERIFY(!q.next());
  }

  // "what" holds semicolon-separated key=value overrides applied to CompleteForm("9"), saved after
  // driver 5.
  void addRefusals_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("result");
    const int incomplete = int(SaveDriverResult::kIncomplete);
    QTest::newRow("blank code") << "code=" << incomplete;
    QTest::newRow("code not a number") << "code=1'2" << incomplete;
    QTest::newRow("short start date") << "tarekh_h=1390/1/5" << incomplete;
    QTest::newRow("no licence") << "number_g=" << incomplete;
    QTest::newRow("no plate") << "number_m= " << incomplete;
    QTest::newRow("no birth certificate") << "sh_sh=" << incomplete;
    QTest::newRow("no name") << "name=" << incomplete;
    QTest::newRow("no family") << "family=" << incomplete;
    QTest::newRow("no father") << "np=" << incomplete;
    QTest::newRow("no car type") << "type=" << incomplete;
    // "005" parses to 5, which driver 5 already holds.
    QTest::newRow("taken code with zeros") << "code=005" << int(SaveDriverResult::kDuplicateCode);
    // Code 6 with driver 5's name, family and certificate is the same person. With certificate 99
    // it is a namesake and is saved.
    QTest::newRow("same person") << "code=6" << int(SaveDriverResult::kDuplicatePerson);
    QTest::newRow("namesake, other certificate") << "code=6;sh_sh=99" << int(SaveDriverResult::kSaved);
  }
  void addRefusals() {
    QFETCH(QString, what);
    QFETCH(int, result);
    Fixture fx;
    QCOMPARE(AddDriver(fx.db, CompleteForm("5")), SaveDriverResult::kSaved);
    DriverForm f = CompleteForm("9");
    // The text after the first "=" is the value. A key not listed falls through to the car type.
    for (const QString& part : what.split(';')) {
      const QString key = part.section('=', 0, 0), value = part.section('=', 1);
      QString* slot = key == "code"       ? &f.code
                      : key == "tarekh_h" ? &f.tarekh_h
                      : key == "number_g" ? &f.number_g
                      : key == "number_m" ? &f.number_m
                      : key == "sh_sh"    ? &f.sh_sh
                      : key == "name"     ? &f.name
                      : key == "family"   ? &f.family
                      : key == "np"       ? &f.np
                                          : &f.type;
      *slot = value;
    }
    QCOMPARE(int(AddDriver(fx.db, f)), result);
    // A refused form must leave only driver 5 in R_AS.
    QCOMPARE(fx.Count("Select count(*) From R_AS"), result == int(SaveDriverResult::kSaved) ? 2 : 1);
  }

  // Driver 5 is given Komo 300 and Temp 4. FormerDriver holds the code, name, family and
  // certificate of the row as it was before the edit.
  void editRules() {
    Fixture fx;
    QCOMPARE(AddDriver(fx.db, CompleteForm("5")), SaveDriverResult::kSaved);
    DriverForm other = CompleteForm("6");
    other.sh_sh = "77";
    QCOMPARE(AddDriver(fx.db, other), SaveDriverResult::kSaved);
    fx.db.Run("Update R_AS Set Komo=300, Temp=4 where Code='5'");
    const FormerDriver former{"5", CompleteForm("5").name, CompleteForm("5").family, "1234"};

    // Another driver's code, and another driver's person, are refused.
    QCOMPARE(EditDriver(fx.db, CompleteForm("6"), former), SaveDriverResult::kDuplicateCode);
    DriverForm as_other = CompleteForm("5");
    as_other.sh_sh = "77";
    QCOMPARE(EditDriver(fx.db, as_other, former), SaveDriverResult::kDuplicatePerson);

    // The code changes in both R and Code; balance and service number stay.
    DriverForm moved = CompleteForm("15");
    moved.color = "red";
    QCOMPARE(EditDriver(fx.db, moved, former), SaveDriverResult::kSaved);
    QCOMPARE(fx.Count("Select count(*) From R_AS where R=15 and Code='15' and Color='red' and Komo=300 and Temp=4"),
             1);
    QCOMPARE(fx.Count("Select count(*) From R_AS where Code='5'"), 0);

    // A ready driver cannot be corrected.
    fx.db.Run(QStringLiteral("Update R_AS Set Vazeat=:P1 where Code='15'"), {{":P1", w::kStatusReady}});
    const FormerDriver now{"15", moved.name, moved.family, "1234"};
    QCOMPARE(EditDriver(fx.db, CompleteForm("15"), now), SaveDriverResult::kNotAbsent);
    QCOMPARE(fx.Count("Select count(*) From R_AS where Color='red'"), 1);
    DriverForm stranger = CompleteForm("16");
    stranger.sh_sh = "4321";
    // A former code that no row holds gives kNotFound.
    QCOMPARE(EditDriver(fx.db, stranger, FormerDriver{"99", "", "", ""}), SaveDriverResult::kNotFound);
  }

  // A new code goes with the driver into every row that names him, in one transaction; a code
  // that still names a deleted driver's rows is refused.
  void codeChangeCarriesToEveryRow() {
    // Driver 5's rows are spread over NobatSh, Morakhasi (numeric Code), KarRozA (Code_R) and GMR
    // (KR). The KarRozA row for '50' names no driver.
    Fixture fx;
    QCOMPARE(AddDriver(fx.db, CompleteForm("5")), SaveDriverResult::kSaved);
    fx.db.Run("Insert Into NobatSh (R, Nobat, Code, NF) Values (1, '1', '5', 'x')");
    fx.db.Run("Insert Into Morakhasi (Code, \"DO\", \"TO\", DI, DII, VZ) Values (5, '1405/09/01', 't', '1405/09/01', 14050901, 'v')");
    fx.db.Run("Insert Into KarRozA (RR, R, Code_R, TimeI, Tas, Komo, Price) Values (1, 1, '5', '10:00', 0, '100', 1000)");
    fx.db.Run("Insert Into KarRozA (RR, R, Code_R, TimeI, Tas, Komo, Price) Values (2, 2, '50', '10:00', 1, '0', 0)");
    fx.db.Run("Insert Into GMR (Sal, Mah, KR) Values (1405, 'x', '5')");
    const FormerDriver former{"5", CompleteForm("5").name, CompleteForm("5").family, "1234"};

    // Because KarRozA still names code 50, moving driver 5 to 50 is refused, both by the check and
    // by EditDriver.
    QCOMPARE(CheckDriverCode(fx.db, "50", "5"), DriverCodeCheck::kTaken);
    QCOMPARE(EditDriver(fx.db, CompleteForm("50"), former), SaveDriverResult::kDuplicateCode);
    QCOMPARE(CheckDriverCode(fx.db, "50", QString()), DriverCodeCheck::kAccepted);  // a new driver: as before
    QCOMPARE(CheckDriverCode(fx.db, "8", "5"), DriverCodeCheck::kAccepted);

    // Moving to code 8 rewrites every one of the four tables, leaving none of driver 5's rows
    // behind.
    QCOMPARE(EditDriver(fx.db, CompleteForm("8"), former), SaveDriverResult::kSaved);
    for (const char* sql : {"Select count(*) From NobatSh where Code='5'", "Select count(*) From Morakhasi where Code=5",
                            "Select count(*) From KarRozA where Code_R='5'", "Select count(*) From GMR where KR='5'"}) {
      QCOMPARE(fx.Count(QString::fromLatin1(sql)), 0);
    }
    QCOMPARE(fx.Count("Select count(*) From NobatSh where Code='8'"), 1);
    QCOMPARE(fx.Count("Select count(*) From Morakhasi where Code=8"), 1);
    QCOMPARE(fx.Count("Select count(*) From KarRozA where Code_R='8'"), 1);
    QCOMPARE(fx.Count("Select count(*) From GMR where KR='8'"), 1);

    // All or nothing: a failing carry leaves the driver under his old code.
    cabdesk::testing::AddFaultTrigger(fx.db, "fail", "BEFORE UPDATE ON KarRozA", "fault");
    const FormerDriver now{"8", CompleteForm("8").name, CompleteForm("8").family, "1234"};
    QCOMPARE(EditDriver(fx.db, CompleteForm("9"), now), SaveDriverResult::kFailed);
    QCOMPARE(fx.Count("Select count(*) From R_AS where Code='8'"), 1);
    QCOMPARE(fx.Count("Select count(*) From NobatSh where Code='8'"), 1);
  }

  // The register holds two rows for one person. Saving driver 1 with an unchanged person passes,
  // as does changing the family, but changing it back to match driver 2 is refused because the
  // former person differs.
  void editSkipsPersonCheckWhenUnchanged() {
    Fixture fx;
    // Two rows of the same person, as an older register may hold.
    fx.Driver(1, "a", "b", w::kStatusAbsent, 0, "9");
    fx.Driver(2, "a", "b", w::kStatusAbsent, 0, "9");
    DriverForm f = CompleteForm("1");
    f.name = "a";
    f.family = "b";
    f.sh_sh = "9";
    QCOMPARE(EditDriver(fx.db, f, FormerDriver{"1", "a", "b", "9"}), SaveDriverResult::kSaved);
    f.family = "c";
    QCOMPARE(EditDriver(fx.db, f, FormerDriver{"1", "a", "b", "9"}), SaveDriverResult::kSaved);
    f.family = "b";
    QCOMPARE(EditDriver(fx.db, f, FormerDriver{"1", "a", "c", "9"}), SaveDriverResult::kDuplicatePerson);
    // The duplicate-person message differs between editing (true) and adding (false).
    QCOMPARE(SaveDriverMessage(SaveDriverResult::kDuplicatePerson, true), w::kMsgDuplicatePersonEdit);
    QCOMPARE(SaveDriverMessage(SaveDriverResult::kDuplicatePerson, false), w::kMsgDuplicatePerson);
  }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(DriverRegisterTest)
#include "tst_driver_register.moc"
