// The tariff rules: proposed and unique codes, the unique (departure, destination) pair,
// deleting by role, searches with typed wildcards and letter forms, and what the picker returns.
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "services/destinations.h"
#include "shell/program_state.h"

using namespace cabdesk;

namespace {

// Each test gets a new SQLite file in its own temporary folder. The user type is set to 1, the
// administrator type of deleteFollowsRole, so deletes are allowed unless a test lowers it.
struct Fixture {
  Fixture() {
    db.Create(dir.filePath(QStringLiteral("1405.sqlite")));
    state.current_user_type = 1;
  }
  void Add(long long code, const QString& source, const QString& target, const QString& price) {
    db.Run(QStringLiteral("INSERT INTO Target (Code, Source, Target, Price) VALUES (:P1, :P2, :P3, :P4)"),
           {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), source}, {QStringLiteral(":P3"), target}, {QStringLiteral(":P4"), price}});
  }
  int Rows() { return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Target")).toInt(); }
  // Runs a query object's SQL with its binds and gathers one column as text in row order. The
  // search tests check order as well as content.
  QStringList Column(const DestinationQuery& q, int column) {
    QStringList out;
    QSqlQuery r = db.Run(q.sql, q.binds);
    while (r.next()) out << r.value(column).toString();
    return out;
  }
  QTemporaryDir dir;
  Database db;
  ProgramState state;
};

const QString kTehran = QString::fromUtf8("تهران");
const QString kKarajArabic = QString::fromUtf8("كرج");   // Arabic kaf
const QString kKarajPersian = QString::fromUtf8("کرج");  // Persian kaf

DestinationRow Row(const QString& code, const QString& source, const QString& target, const QString& price) {
  DestinationRow row;
  row.code = code;
  row.source = source;
  row.target = target;
  row.price = price;
  return row;
}

}  // namespace

class DestinationsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // An empty table proposes 1. After codes 10 and 9 it proposes 11, the numeric maximum plus one;
  // a text maximum would pick "9" and propose 10.
  void proposedCode() {
    Fixture f;
    QCOMPARE(ProposedDestinationCode(f.db), 1LL);
    f.Add(10, kTehran, QStringLiteral("a"), QStringLiteral("1"));
    f.Add(9, kTehran, QStringLiteral("b"), QStringLiteral("1"));
    QCOMPARE(ProposedDestinationCode(f.db), 11LL);  // numeric order, not text order
  }

  // remembered is the code of the row being edited, with 0 meaning add mode.
  void codeCheck_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("remembered");  // 0: add mode
    QTest::addColumn<int>("expected");
    const int ok = int(CodeCheck::kOk), bad = int(CodeCheck::kInvalid), dup = int(CodeCheck::kDuplicate);
    QTest::newRow("blank") << QString() << 0 << bad;
    QTest::newRow("only blanks") << QStringLiteral("   ") << 0 << bad;
    QTest::newRow("letters") << QStringLiteral("7a") << 0 << bad;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << 0 << bad;
    QTest::newRow("free") << QStringLiteral("8") << 0 << ok;
    // " 7", a Persian 7 and "007" all clash with stored 7. So the typed code is trimmed, has its
    // digits converted and is read as a number before the lookup. An inner blank or letters make
    // it invalid.
    QTest::newRow("taken, leading blank") << QStringLiteral(" 7") << 0 << dup;
    QTest::newRow("taken, Persian digit") << QString::fromUtf8("۷") << 0 << dup;
    QTest::newRow("taken, leading zero") << QStringLiteral("007") << 0 << dup;
    // In edit mode the row's own code passes even with a leading zero. Another row's code is still
    // a duplicate.
    QTest::newRow("own code in edit") << QStringLiteral("07") << 7 << ok;
    QTest::newRow("other row's code in edit") << QStringLiteral("7") << 5 << dup;
  }
  void codeCheck() {
    QFETCH(QString, typed);
    QFETCH(int, remembered);
    QFETCH(int, expected);
    Fixture f;
    f.Add(7, kTehran, kKarajArabic, QStringLiteral("1000"));
    std::optional<long long> r;
    if (remembered) r = remembered;
    QCOMPARE(int(CheckDestinationCode(f.db, typed, r)), expected);
  }

  // Each row breaks one rule against the stored row (7, Tehran, Karaj). The last row shows that
  // blanks are trimmed before the pair is compared.
  void addRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("expected");
    QTest::newRow("blank code") << QStringLiteral(" ") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("5") << int(DestinationSaveResult::kInvalidCode);
    QTest::newRow("letters in code") << QStringLiteral("a1") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("5") << int(DestinationSaveResult::kInvalidCode);
    QTest::newRow("no destination") << QStringLiteral("2") << QStringLiteral("x") << QStringLiteral("  ") << QStringLiteral("5") << int(DestinationSaveResult::kMissingData);
    QTest::newRow("no price") << QStringLiteral("2") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral(" ") << int(DestinationSaveResult::kMissingData);
    QTest::newRow("taken code") << QStringLiteral("7") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("5") << int(DestinationSaveResult::kDuplicateCode);
    QTest::newRow("same pair") << QStringLiteral("2") << kTehran << kKarajArabic << QStringLiteral("5") << int(DestinationSaveResult::kDuplicatePair);
    QTest::newRow("same pair with blanks") << QStringLiteral("2") << QStringLiteral(" ") + kTehran << kKarajArabic + QStringLiteral(" ") << QStringLiteral("5") << int(DestinationSaveResult::kDuplicatePair);
  }
  void addRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, price);
    QFETCH(int, expected);
    Fixture f;
    f.Add(7, kTehran, kKarajArabic, QStringLiteral("1000"));
    QCOMPARE(int(SaveDestination(f.db, {code, source, target, price}, std::nullopt)), expected);
    // A refused add never leaves a partial row behind.
    QCOMPARE(f.Rows(), 1);
  }

  // Code 12 is found with Code=12, and the price reads "25000". So Persian digits in the code and
  // price are stored as ASCII numbers, and every field is trimmed. Qom to Karaj is saved even
  // though Tehran to Karaj exists, because uniqueness is per pair.
  void addStoresTrimmedAsciiRow() {
    Fixture f;
    f.Add(7, kTehran, kKarajArabic, QStringLiteral("1000"));
    // Same destination from another departure is a different trip.
    QCOMPARE(SaveDestination(f.db, {QString::fromUtf8(" ۱۲"), QStringLiteral(" Qom "), kKarajArabic + QStringLiteral(" "), QString::fromUtf8(" ۲۵۰۰۰")}, std::nullopt),
             DestinationSaveResult::kSaved);
    QSqlQuery q = f.db.Run(QStringLiteral("SELECT Code, Source, Target, Price FROM Target WHERE Code=12"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("Qom"));
    QCOMPARE(q.value(2).toString(), kKarajArabic);
    QCOMPARE(q.value(3).toString(), QStringLiteral("25000"));
  }

  // Each row edits row 7 (Tehran to Karaj) with price 999. codeAfter is the code found holding 999
  // afterwards, and an empty codeAfter means the save was refused and no row got that price.
  void edit_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("codeAfter");  // code under which the price 999 is found
    QTest::newRow("only the price") << QStringLiteral("7") << kTehran << kKarajArabic << int(DestinationSaveResult::kSaved) << QStringLiteral("7");
    // Moving the row to the free code 30 keeps two rows, so the edit changes row 7 rather than
    // adding a new one.
    QTest::newRow("new free code") << QStringLiteral("30") << kTehran << kKarajArabic << int(DestinationSaveResult::kSaved) << QStringLiteral("30");
    QTest::newRow("other row's code") << QStringLiteral("8") << kTehran << kKarajArabic << int(DestinationSaveResult::kDuplicateCode) << QString();
    QTest::newRow("other row's pair") << QStringLiteral("7") << kTehran << QStringLiteral("Qom") << int(DestinationSaveResult::kDuplicatePair) << QString();
    QTest::newRow("new pair") << QStringLiteral("7") << kTehran << QStringLiteral("Rey") << int(DestinationSaveResult::kSaved) << QStringLiteral("7");
  }
  void edit() {
    QFETCH(QString, code);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, expected);
    QFETCH(QString, codeAfter);
    Fixture f;
    f.Add(7, kTehran, kKarajArabic, QStringLiteral("1000"));
    f.Add(8, kTehran, QStringLiteral("Qom"), QStringLiteral("2000"));
    const RememberedDestination was{QStringLiteral("7"), kTehran, kKarajArabic};
    QCOMPARE(int(SaveDestination(f.db, {code, source, target, QStringLiteral("999")}, was)), expected);
    QCOMPARE(f.Rows(), 2);
    const QVariant price999 = f.db.Scalar(QStringLiteral("SELECT Code FROM Target WHERE Price=999"));
    // When no row matches, an invalid result is read as an empty code.
    QCOMPARE(price999.isValid() ? price999.toString() : QString(), codeAfter);
  }

  // Type 0 gets kNotAllowed and both rows stay. Type 1 deletes only code 7, and
  // AllDestinationsQuery then lists just 8.
  void deleteFollowsRole() {
    Fixture f;
    f.Add(7, kTehran, kKarajArabic, QStringLiteral("1000"));
    f.Add(8, kTehran, QStringLiteral("Qom"), QStringLiteral("2000"));
    f.state.current_user_type = 0;
    QCOMPARE(DeleteDestination(f.db, f.state, QStringLiteral("7")), DestinationDeleteResult::kNotAllowed);
    QCOMPARE(f.Rows(), 2);
    f.state.current_user_type = 1;
    QCOMPARE(DeleteDestination(f.db, f.state, QStringLiteral("7")), DestinationDeleteResult::kDeleted);
    QCOMPARE(f.Column(AllDestinationsQuery(), 0), QStringList{QStringLiteral("8")});
  }

  void searchByName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // An empty search lists every row in the stored text order of the targets: 50%off, O'Hare,
    // a\b, a_b, then the two Arabic-script names.
    QTest::newRow("all, by name") << QString() << QStringList{"2", "1", "4", "3", "6", "5"};
    QTest::newRow("quote") << QStringLiteral("O'") << QStringList{"1"};
    // "%" finds nothing even though 50%off contains one, so the match runs from the start of the
    // name. "50%" and "a_" find only names that begin with those literal characters.
    QTest::newRow("percent is a character") << QStringLiteral("%") << QStringList{};
    QTest::newRow("percent inside") << QStringLiteral("50%") << QStringList{"2"};
    QTest::newRow("underscore is a character") << QStringLiteral("a_") << QStringList{"3"};
    QTest::newRow("backslash") << QStringLiteral("a\\") << QStringList{"4"};
    // The two letter-form rows show that a typed Persian kaf or yeh matches the Arabic forms
    // stored in the table.
    QTest::newRow("Persian kaf finds Arabic kaf") << kKarajPersian << QStringList{"5"};
    QTest::newRow("Persian yeh finds Arabic yeh") << QString::fromUtf8("ری") << QStringList{"6"};
  }
  void searchByName() {
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    Fixture f;
    f.Add(1, kTehran, QStringLiteral("O'Hare"), QStringLiteral("1"));
    f.Add(2, kTehran, QStringLiteral("50%off"), QStringLiteral("1"));
    f.Add(3, kTehran, QStringLiteral("a_b"), QStringLiteral("1"));
    f.Add(4, kTehran, QStringLiteral("a\\b"), QStringLiteral("1"));
    f.Add(5, kTehran, kKarajArabic, QStringLiteral("1"));
    f.Add(6, kTehran, QString::fromUtf8("ري"), QStringLiteral("1"));  // Arabic yeh
    QCOMPARE(f.Column(SearchDestinationsByName(typed), 0), codes);
  }

  void searchByCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // A code search is a prefix match on the code text, returned in numeric order: 1, 12, 100,
    // where text order would give 1, 100, 12. Code 2 is left out.
    QTest::newRow("prefix") << QStringLiteral("1") << QStringList{"1", "12", "100"};
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۲") << QStringList{"12"};
    // Blanks are trimmed, so " 10 " finds 100, and a typed "_" is a literal character that finds
    // nothing.
    QTest::newRow("blanks around") << QStringLiteral(" 10 ") << QStringList{"100"};
    QTest::newRow("wildcard typed") << QStringLiteral("_") << QStringList{};
  }
  void searchByCode() {
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    Fixture f;
    for (int c : {100, 12, 2, 1}) f.Add(c, kTehran, QString::number(c), QStringLiteral("1"));
    QCOMPARE(f.Column(SearchDestinationsByCode(typed), 0), codes);
  }

  // The amount is price × percent / 100 written with no trailing zeros. For example, 12345 × 7 /
  // 100 gives 864.15, 25000 × 8 / 100 gives 2000, and 999999999 × 99 / 100 gives 989999999.01 with
  // every digit kept.
  void commissionAmount_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("amount");
    QTest::newRow("two decimals") << QStringLiteral("12345") << QStringLiteral("7") << QStringLiteral("864.15");
    QTest::newRow("one decimal") << QStringLiteral("12345") << QStringLiteral("10") << QStringLiteral("1234.5");
    QTest::newRow("whole") << QStringLiteral("25000") << QStringLiteral("8") << QStringLiteral("2000");
    QTest::newRow("largest price") << QStringLiteral("999999999") << QStringLiteral("99") << QStringLiteral("989999999.01");
    QTest::newRow("zero percent") << QStringLiteral("25000") << QStringLiteral("0") << QStringLiteral("0");
  }
  void commissionAmount() {
    QFETCH(QString, price);
    QFETCH(QString, percent);
    QFETCH(QString, amount);
    QCOMPARE(CommissionAmountText(price, percent), std::optional<QString>(amount));
  }

  // Service and end-of-service picks with a numeric percent fill the commission, but only the
  // service pick sets zero_extra_charges. An empty or non-numeric percent leaves the commission
  // unfilled. A pick for a call never fills it, and the percent is handed back only when the
  // commission is filled.
  void pick_data() {
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("percent");  // settings field "2"
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("zeroExtras");
    const int service = int(DestinationWindowPurpose::kPickDestinationForService);
    const int end = int(DestinationWindowPurpose::kPickDestinationForEndOfService);
    const int call = int(DestinationWindowPurpose::kPickDestinationForCall);
    QTest::newRow("service") << service << QStringLiteral("7") << true << QStringLiteral("864.15") << true;
    QTest::newRow("end of service") << end << QStringLiteral("7") << true << QStringLiteral("864.15") << false;
    QTest::newRow("service, percent empty") << service << QString() << false << QString() << false;
    QTest::newRow("end, percent not a number") << end << QStringLiteral("x") << false << QString() << false;
    QTest::newRow("call") << call << QStringLiteral("7") << false << QString() << false;
  }
  void pick() {
    QFETCH(int, purpose);
    QFETCH(QString, percent);
    QFETCH(bool, filled);
    QFETCH(QString, amount);
    QFETCH(bool, zeroExtras);
    Fixture f;
    // Adds the Service row whose column "2" holds the commission percent read by
    // DestinationToHandBack.
    f.db.Run(QStringLiteral("INSERT INTO Service (\"2\") VALUES (:P1)"), {{QStringLiteral(":P1"), percent}});
    const DestinationRow row = Row(QStringLiteral("7"), kTehran, kKarajArabic, QStringLiteral("12345"));
    const auto picked = DestinationToHandBack(f.db, row, DestinationWindowPurpose(purpose));
    QVERIFY(picked);
    QCOMPARE(picked->source, kTehran);
    QCOMPARE(picked->target, kKarajArabic);
    QCOMPARE(picked->price, QStringLiteral("12345"));
    QCOMPARE(picked->commission_filled, filled);
    QCOMPARE(picked->commission_amount, amount);
    QCOMPARE(picked->commission_percent, filled ? percent : QString());
    QCOMPARE(picked->zero_extra_charges, zeroExtras);
  }

  // A row without a destination hands nothing back, and neither does the manage purpose, even for
  // a complete row.
  void nothingPickedWithoutDestinationOrWhenManaging() {
    Fixture f;
    QVERIFY(!DestinationToHandBack(f.db, Row(QStringLiteral("7"), kTehran, QString(), QStringLiteral("5")),
                               DestinationWindowPurpose::kPickDestinationForCall));
    QVERIFY(!DestinationToHandBack(f.db, Row(QStringLiteral("7"), kTehran, kKarajArabic, QStringLiteral("5")),
                               DestinationWindowPurpose::kManageDestinations));
  }
};

QTEST_GUILESS_MAIN(DestinationsTest)
#include "tst_destinations.moc"
