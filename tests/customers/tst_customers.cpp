// Customer register operations on a fresh yearly file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>

#include "customers/customer_words.h"
#include "accounts/customer_settlement.h"
#include "customers/customers.h"
#include "data/database.h"
#include "support/kept_statements.h"
#include "data/prefix_walk.h"
#include "data/row_table.h"

using namespace cabdesk;
namespace cw = customer_words;

namespace {

// Builds a QString from a UTF-8 literal, so the Persian text and digits keep their exact code
// points.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test gets a fresh database in its own temporary folder. dir is declared before db, so the
// folder exists when the file is created and is removed only after the database is closed. If
// creation fails, the test aborts.
struct Db {
  QTemporaryDir dir;
  Database db{QStringLiteral("customers_test")};
  Db() {
    if (db.Create(dir.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) qFatal("no database");
  }
  // A row written directly, as an older program version or another window may have left it.
  void Put(long long r, const QString& name, const QString& family, const QStringList& tels,
           const QString& address = QString()) {
    // The row always binds five telephones; any that are not given are padded in.
    QStringList t = tels;
    while (t.size() < 5) t << QString();
    for (QString& x : t) x = x.isNull() ? QStringLiteral("") : x;  // stored blank, not NULL
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB)"
                          " values (:R, :C, :N, :F, :T1, :T2, :T3, :T4, :T5, :A, '1405/01/01', 0)"),
           {{":R", r}, {":C", QString::number(r)}, {":N", name}, {":F", family}, {":T1", t[0]}, {":T2", t[1]},
            {":T3", t[2]}, {":T4", t[3]}, {":T5", t[4]}, {":A", address}});
  }
  // Counts every customer row; the save and edit tests use it to check that a refused write added
  // nothing.
  int Count() { return db.Scalar(QStringLiteral("select count(*) from Customer")).toInt(); }
};

// Lists the Codes a query reads, in the order it reads them, so a comparison checks both the
// matches and their order.
QStringList Codes(const Database& db, const CustomerQuery& q) {
  QStringList out;
  for (const CustomerRow& row : ReadCustomers(db, q)) out << row.code;
  return out;
}

// The rows the server's scans read to run `sql` (the ones they gave and the ones their tests left
// out), from its plan as run; -1 when there is no plan. The values are written in: EXPLAIN takes
// no binds.
double RowsRead(const Database& db, QString sql, Binds binds) {
  // Longer bind names are replaced first, so that ":P1" does not rewrite the start of ":P10" and
  // leave a stray "0".
  std::sort(binds.begin(), binds.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [name, value] : binds) {
    // Each value is written as a quoted text literal with its quotes doubled, so "it's" becomes
    // 'it''s'.
    sql.replace(name, QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
  }
  // EXPLAIN with ANALYZE and FORMAT JSON is PostgreSQL syntax. It runs the statement and returns
  // one row holding the plan as a JSON array.
  QSqlQuery plan = db.Run(QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) ") + sql);
  if (!plan.next()) return -1;
  const QJsonDocument doc = QJsonDocument::fromJson(plan.value(0).toString().toUtf8());
  double read = 0;
  std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
    // For a scan node, the rows read are the actual rows times the loops plus the rows its filter
    // removed. An index scan giving 10 rows over 3 loops with 5 rows filtered counts as 35.
    if (node.value(QStringLiteral("Node Type")).toString().contains(QStringLiteral("Scan"))) {
      read += node.value(QStringLiteral("Actual Rows")).toDouble() * node.value(QStringLiteral("Actual Loops")).toDouble() +
              node.value(QStringLiteral("Rows Removed by Filter")).toDouble();
    }
    for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray()) walk(child.toObject());
  };
  // The plan's root node sits at element 0 of the array, under the key "Plan".
  const QJsonObject top = doc.array().at(0).toObject().value(QStringLiteral("Plan")).toObject();
  if (top.isEmpty()) return -1;
  walk(top);
  return read;
}

// Builds a form the way the editor hands one over. All five telephones start as empty strings, not
// null, and the join date is fixed.
SubscriptionForm Form(const QString& code, const QString& name, const QString& family, const QString& tel1,
                      const QString& address = U("خيابان اول")) {
  SubscriptionForm f;
  for (QString& t : f.tel) t = QStringLiteral("");  // as an empty box gives it
  f.code = code;
  f.name = name;
  f.family = family;
  f.tel[0] = tel1;
  f.address = address;
  f.tarekh_e = QStringLiteral("1405/09/22");
  return f;
}

}  // namespace

// QFETCH and addColumn can carry SubscriptionForm only once it is declared as a metatype.
Q_DECLARE_METATYPE(SubscriptionForm)

class CustomersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The steps are tried in order (code, name, family, name with family, telephone, address), and
  // the first step that finds anything decides. "0912" is a prefix of no code, name or family, so
  // the telephone step answers it. Customer 4 is left out because its number is only in Tel4.
  void searchCascade_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("codes");
    const int code = 1, name = 2, family = 3, joined = 4, tel = 5, address = 6;
    QTest::newRow("code prefix, text order") << "1" << code << QStringList{"1", "12"};
    QTest::newRow("0912: telephones 1-3 only") << "0912" << tel << QStringList{"3", "12", "1"};
    QTest::newRow("Persian digits") << U("۰۹۱۲") << tel << QStringList{"3", "12", "1"};
    // Arabic-Indic digits become 021, which matches customer 12's Tel 0211234.
    QTest::newRow("Arabic-Indic digits") << U("٠٢١") << tel << QStringList{"12"};
    // The name step answers first, with customer 3's name. Customer 1's family and customer 4's
    // address also start with these letters, but later steps are never reached.
    QTest::newRow("name before family") << U("رض") << name << QStringList{"3"};
    QTest::newRow("family when no name") << U("احمد") << family << QStringList{"4"};
    QTest::newRow("Arabic forms typed, Persian stored") << U("كريمي") << family << QStringList{"12"};
    QTest::newRow("Persian forms typed, Arabic stored") << U("رضای") << family << QStringList{"1"};
    // Name 'علي' followed by family 'رضايي' starts with the typed text; blanks around the text are
    // trimmed first.
    QTest::newRow("name and family joined") << U("عليرضا") << joined << QStringList{"1"};
    QTest::newRow("blank typed around") << U("  عليرضا ") << joined << QStringList{"1"};
    QTest::newRow("address") << U("خيابان آز") << address << QStringList{"1"};
    QTest::newRow("nothing anywhere") << "zzz" << address << QStringList{};
    QTest::newRow("quote is a character") << "it'" << name << QStringList{"5"};
    QTest::newRow("percent is a character") << "50%" << family << QStringList{"5"};
    // As a wildcard, the underscore would match the dash of customer 6's family "50x-off". Read
    // literally, it matches nothing.
    QTest::newRow("underscore is a character") << "50x_" << address << QStringList{};
    QTest::newRow("lone underscore") << "_" << address << QStringList{};
    QTest::newRow("backslash is a character") << "50%_off\\" << family << QStringList{"5"};
    // ASCII letters match without regard to case, so "IT'" finds "it's". "ITS" finds "its", not
    // "it's".
    QTest::newRow("ASCII letters without case") << "IT'" << name << QStringList{"5"};
    QTest::newRow("last letter without case") << "ITS" << name << QStringList{"6"};
    QTest::newRow("last letter z") << "Z" << address << QStringList{"7"};
  }
  void searchCascade() {
    QFETCH(QString, typed);
    QFETCH(int, step);
    QFETCH(QStringList, codes);
    Db d;
    d.Put(1, U("علي"), U("رضايي"), {"09121111111"}, U("خيابان آزادي"));
    d.Put(12, U("مريم"), U("کريمی"), {"0211234", "09125555555"});
    d.Put(3, U("رضا"), U("علوي"), {"", "", "09127777777"});
    d.Put(4, U("حسن"), U("احمدي"), {"", "", "", "09128888888"}, U("رضا"));
    d.Put(5, "it's", "50%_off\\", {});
    d.Put(6, "its", "50x-off", {});
    d.Put(7, "-", "-", {}, "zone 3");
    const CustomerSearch s = SearchCustomers(d.db, typed);
    QCOMPARE(static_cast<int>(s.step), step);
    QCOMPARE(Codes(d.db, s.query), codes);
  }

  // The list's searches are kept prepared and typing binds new values: SQLite must not prepare
  // them again on each key (it does for a LIKE whose pattern is a bare parameter, planning from
  // the value bound), and the rows found stay those of the searches above.
  void keptSearchesAreNotPreparedAgainOnEachKey() {
    // The check reads SQLite's own prepared statements, so it is skipped on the server.
    Db d;
    if (d.db.IsPostgres()) QSKIP("SQLite's kept statements");
    d.Put(1, U("علي"), U("رضايي"), {"09121111111"}, U("خيابان آزادي"));
    d.Put(12, U("مريم"), U("کريمی"), {"0211234", "09125555555"});
    d.Put(3, U("رضا"), U("علوي"), {"", "", "09127777777"});
    d.Put(5, "it's", "50%_off\\", {});
    auto reprepared = [&] { return testing::StatementsPreparedAgain(d.db); };
    RowTableModel list;
    // Code, telephone, name, family, name with family and address searches, key by key, twice.
    const QStringList words = {"12", "0912", U("رض"), U("کري"), U("عليرضا"), U("خيابان آ"), "it'", "50%_"};
    QStringList found;
    for (int pass = 0; pass < 2; ++pass) {
      for (const QString& word : words) {
        for (int n = 1; n <= word.size(); ++n) {
          const CustomerSearch s = SearchCustomers(d.db, word.left(n));
          // Each search refills the list in slices of 256 rows, as the window does while the user
          // types.
          list.FillSlices(d.db, s.query.sql, s.query.binds, 256);
          if (pass == 0 && n == word.size()) found << QString::number(list.rowCount());
        }
      }
    }
    QCOMPARE(reprepared(), 0);
    // Row counts for the full words on the first pass. "12" finds one code, "0912" finds three
    // telephones, and each other word finds one customer.
    QCOMPARE(found, (QStringList{"1", "3", "1", "1", "1", "1", "1", "1"}));
  }

  // Each of the six searches is an index search, not a pass over the whole register.
  void searchStepsUseIndexes() {
    // The plan is checked for each of the six steps with a telephone, a Persian family and a
    // mixed-case ASCII prefix. Column 3 of SQLite's EXPLAIN QUERY PLAN row holds its detail text.
    Db d;
    if (d.db.IsPostgres()) QSKIP("a check of SQLite's query plans");
    for (int step = 1; step <= 6; ++step) {
      for (const QString& typed : {U("0912"), U("کریمی"), QStringLiteral("Ab")}) {
        const CustomerQuery q = CustomerSearchQuery(static_cast<CustomerSearchStep>(step), typed);
        QSqlQuery plan = d.db.Run(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
        QString details;
        while (plan.next()) details += plan.value(3).toString() + QLatin1Char(';');
        QVERIFY2(details.contains(QStringLiteral("SEARCH Customer USING INDEX")), qPrintable(q.sql + " -> " + details));
      }
    }
  }

  // Walking an order index gives the very rows, in the very order, of sorting the search's matches:
  // equal keys in the order stored, BINARY order (upper case, other letter forms and signs between
  // the cases) for texts the search matches without case or letter form.
  void orderIndexWalkMatchesSort() {
    Db d;
    // Among the names are the three spellings of one name, case variants, a name made of signs, an
    // empty name and names holding SQL wildcard characters.
    const QStringList names = {U("علي"), U("علی"), U("على"), U("عليرضا"), "Ab", "aB", "ab", "A_", "a[", "b",
                               U("كاظم"), U("کاظم"), U("يزدي"), U("یزدی"), "", "it's", "50%_off\\"};
    const QStringList families = {U("كريمي"), U("کریمی"), U("رضايي"), "Ab", "ab", U("يزدي"), U("یزدي"), "x",
                                  "KariMi-yazdi"};
    const QStringList addresses = {U("خيابان آزادي"), U("خیابان آزادی"), U("كوچه"), "Zone", "zone", "z", ""};
    const QStringList tels = {"0912", "09121", "0912", "021", "", "A1", "a1", "0935"};
    // Stored out of R order, with many rows of equal keys.
    long long r = 1;
    // There are 3 passes of 17 names, 51 rows in all. R = 1000 - 3r + i falls by 3 per row, and i
    // keeps each pass in its own remainder mod 3, so R values never collide. The first two rows
    // get R 997 and 994.
    for (int i = 0; i < 3; ++i) {
      for (int n = names.size() - 1; n >= 0; --n) {
        const int k = (n + i) % families.size();
        d.Put(1000 - 3 * r + i, names[n], families[k], {tels[k % tels.size()], tels[(n + 1) % tels.size()],
              tels[(n + i) % tels.size()]}, addresses[(n + k) % addresses.size()]);
        ++r;
      }
    }
    d.db.Run(QStringLiteral("update Customer set Tel3=NULL where R % 4 = 0"));  // as a later-added column leaves it
    // The prefixes are the empty one, the wildcard characters, every prefix of every stored name,
    // family and address, and single letters in each form.
    QStringList prefixes = {"", "0", "09", "0912", "A", "a", "ab", "A_", "z", "Z", "_", "%", "it'", "50%"};
    for (const QString& t : names + families + addresses) {
      for (int n = 1; n <= t.size(); ++n) prefixes << t.left(n);
    }
    prefixes << U("ی") << U("ي") << U("ى") << U("ک") << U("ك") << U("۰۹") << "1" << "99";
    prefixes.removeDuplicates();
    int compared = 0;
    for (int step = 1; step <= 6; ++step) {
      for (const QString& typed : prefixes) {
        const auto s = static_cast<CustomerSearchStep>(step);
        const CustomerQuery sorted = CustomerSearchQuery(s, typed, CustomerSearchPlan::kSorted);
        // The walk as this backend writes it (on the server, a walk per spelling of the prefix).
        const CustomerQuery walk = CustomerSearchQuery(s, typed, CustomerSearchPlan::kOrderIndex,
                                                       d.db.IsPostgres() ? Backend::kPostgres : Backend::kSqlite);
        QStringList a, b;
        for (const CustomerRow& row : ReadCustomers(d.db, sorted)) a << QString::number(row.r);
        for (const CustomerRow& row : ReadCustomers(d.db, walk)) b << QString::number(row.r);
        // Both plans must read the same R values in the same order; on failure, both lists are
        // printed.
        QVERIFY2(a == b, qPrintable(QStringLiteral("step %1, \"%2\": %3 | %4").arg(step).arg(typed, a.join(' '), b.join(' '))));
        compared += a.size();
      }
    }
    // More than 1000 rows compared in total shows the prefixes really matched rows, so equal empty
    // results cannot pass the test alone.
    QVERIFY(compared > 1000);
  }

  // The walk reads no row before the first it shows: no sort, for short and long prefixes alike;
  // the search takes it when many rows match, and sorts when few do.
  void orderIndexWalkNeedsNoSort() {
    // SQLite writes "TEMP B-TREE" into a plan when it sorts, so its absence shows the walk reads
    // in index order.
    Db d;
    if (d.db.IsPostgres()) QSKIP("a check of SQLite's query plans");
    for (int step = 1; step <= 6; ++step) {
      for (const QString& typed : {QString(), U("0"), U("0912345"), U("ک"), U("کریمی"), QStringLiteral("Ab")}) {
        const CustomerQuery q =
            CustomerSearchQuery(static_cast<CustomerSearchStep>(step), typed, CustomerSearchPlan::kOrderIndex);
        QSqlQuery plan = d.db.Run(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
        QString details;
        while (plan.next()) details += plan.value(3).toString() + QLatin1Char(';');
        QVERIFY2(details.contains(QStringLiteral("USING INDEX ix_customer_")) && !details.contains(QStringLiteral("TEMP B-TREE")),
                 qPrintable(q.sql + " -> " + details));
      }
    }
    {
      // 1500 customers share the name, the family and the telephone prefix 0211; one commit writes
      // them all.
      Transaction t(d.db);
      for (int i = 1; i <= 1500; ++i) d.Put(i, U("مريم"), U("کريمی"), {QStringLiteral("0211%1").arg(i)});
      d.Put(2000, U("علي"), U("رضايي"), {"0912"});
      t.Commit();
    }
    // "02" and the name prefix match about 1500 rows, so the walk is chosen. "0912" matches one
    // customer, so sorting is chosen.
    QCOMPARE(SearchCustomers(d.db, "02").plan, CustomerSearchPlan::kOrderIndex);
    QCOMPARE(SearchCustomers(d.db, "0912").plan, CustomerSearchPlan::kSorted);
    QCOMPARE(SearchCustomers(d.db, U("مر")).plan, CustomerSearchPlan::kOrderIndex);
  }

  // On the server, a search whose prefix spans many stored addresses in other letter forms reads
  // only the rows it shows first: the statement the list runs for its first rows reads a bounded
  // number of rows, however many share the prefix's other spellings.
  void serverWalkReadsOnlyFirstRows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("step");
    QTest::newRow("address, Persian forms typed") << U("خیابان ولی") << int(CustomerSearchStep::kAddress);
    QTest::newRow("address, Arabic forms typed") << U("خيابان ولي عص") << int(CustomerSearchStep::kAddress);
    QTest::newRow("address, one letter") << U("خ") << int(CustomerSearchStep::kAddress);
    QTest::newRow("family") << U("کریمی") << int(CustomerSearchStep::kFamily);
    QTest::newRow("name") << U("ک") << int(CustomerSearchStep::kName);
    QTest::newRow("family after many others") << U("نیک") << int(CustomerSearchStep::kFamily);
  }
  // The test needs PostgreSQL's JSON plans.
  void serverWalkReadsOnlyFirstRows() {
    QFETCH(QString, typed);
    QFETCH(int, step);
    Db d;
    if (!d.db.IsPostgres()) QSKIP("a check of the server's query plans");
    // Many rows spelled apart from the matches, between them in the list's order: one in six in
    // Valiasr, in both spellings; one family stored after all the others.
    d.db.Run(QStringLiteral(
                 "insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB) "
                 "select i + 1, (i + 1)::text, case when i % 4 = 0 then :N2 else :N1 end, "
                 "case when i >= 5400 then :F3 when i % 2 = 0 then :F1 else :F2 end, '', '', '', '', '', "
                 "(array[:S0, :S1, :S2, :S3, :S4])[case when i % 12 = 5 then 4 when i % 12 = 11 then 5 else 1 + i % 3 end] || ' ' || i, "
                 "'1405/01/01', 0 from generate_series(0, 5999) AS i"),
             {{":N1", U("كاظم")}, {":N2", U("ليلا")}, {":F1", U("كريمي")}, {":F2", U("کریمی")},
              {":F3", U("نيكنام")}, {":S0", U("خيابان آزادي")}, {":S1", U("خيابان جمهوري")}, {":S2", U("خيابان شريعتي")},
              {":S3", U("خيابان ولي عصر")}, {":S4", U("خیابان ولی عصر")}});
    // Fresh statistics let the planner judge the table as it would a table long in use.
    d.db.Run(QStringLiteral("VACUUM ANALYZE Customer"));  // as a server keeps a settled table
    const CustomerSearch s = SearchCustomers(d.db, typed);
    QCOMPARE(int(s.step), step);
    // The list's first rows, and the step's test of whether the prefix finds anything at all.
    const double read = RowsRead(d.db, s.query.sql + QStringLiteral(" LIMIT 256 OFFSET 0"), s.query.binds);
    QVERIFY2(read >= 0 && read <= 256 + 64, qPrintable(QStringLiteral("%1 rows read").arg(read)));
    // The name and family steps also test whether the prefix finds anything at all, and that test
    // must read no more than 16 rows.
    if (s.step == CustomerSearchStep::kName || s.step == CustomerSearchStep::kFamily) {
      PrefixWalk walk;
      walk.table = QStringLiteral("Customer");
      walk.column = s.step == CustomerSearchStep::kName ? QStringLiteral("Name") : QStringLiteral("Family");
      walk.folded = true;
      Binds probe_binds;
      const QString probe = PrefixProbeSql(Backend::kPostgres, walk, typed, QString(), probe_binds);
      const double probed = RowsRead(d.db, probe, probe_binds);
      QVERIFY2(probed >= 0 && probed <= 16, qPrintable(QStringLiteral("%1 rows read by %2").arg(probed).arg(probe)));
    }
    // Every prefix here matches at least 500 rows: 1000 Valiasr rows, 6000 for one letter, 5400
    // karimi families, 4500 kazem names and 600 nikname families.
    const QStringList codes = Codes(d.db, s.query);
    QVERIFY(codes.size() >= 500);
    // The walk must give the same codes, in the same order, as the step's query built with its
    // default plan.
    QCOMPARE(codes, Codes(d.db, CustomerSearchQuery(s.step, typed)));
  }

  // The next code is the highest R plus one, compared as numbers. R 9, 10 and 2 give 11, where
  // text order would rank "9" highest.
  void proposedCodeFollowsNumericR() {
    Db d;
    QCOMPARE(ProposeCustomerCode(d.db), 1LL);
    d.Put(9, "a", "b", {});
    d.Put(10, "c", "d", {});
    d.Put(2, "e", "f", {});
    QCOMPARE(ProposeCustomerCode(d.db), 11LL);
  }

  // A code is at most nine digits, after blanks are trimmed and Persian digits converted. Leading
  // zeros are dropped, and a sign or a letter is refused.
  void parseCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<long long>("value");  // -1: refused
    QTest::newRow("blank") << "" << -1LL;
    QTest::newRow("blanks only") << "   " << -1LL;
    QTest::newRow("letters") << "12a" << -1LL;
    QTest::newRow("sign") << "-5" << -1LL;
    QTest::newRow("ten digits") << "1234567890" << -1LL;
    QTest::newRow("nine digits") << "999999999" << 999999999LL;
    QTest::newRow("padded") << " 42 " << 42LL;
    QTest::newRow("Persian digits") << U("۱۲۳") << 123LL;
    QTest::newRow("leading zeros") << "007" << 7LL;
  }
  void parseCode() {
    QFETCH(QString, typed);
    QFETCH(long long, value);
    const std::optional<long long> got = ParseCustomerCode(typed);
    QCOMPARE(got.value_or(-1), value);
  }

  // Customer 10 exists with three telephones. A new subscriber counts as a duplicate when name and
  // family match and the form's first or third telephone is one of that customer's first three.
  // The form's second telephone is not compared.
  void saveNew_data() {
    QTest::addColumn<SubscriptionForm>("form");
    QTest::addColumn<int>("result");
    const int saved = static_cast<int>(SubscriptionSaveResult::kSaved);
    const int dup = static_cast<int>(SubscriptionSaveResult::kDuplicateSubscriber);
    const QString ali = U("علي"), rezaei = U("رضايي");
    QTest::newRow("blank code") << Form("", ali, rezaei, "0911") << static_cast<int>(SubscriptionSaveResult::kBadCode);
    QTest::newRow("non-numeric code") << Form("1x", ali, rezaei, "0911")
                                      << static_cast<int>(SubscriptionSaveResult::kBadCode);
    // A family of only blanks counts as empty.
    QTest::newRow("empty family") << Form("20", ali, " ", "0911") << static_cast<int>(SubscriptionSaveResult::kIncomplete);
    QTest::newRow("empty address") << Form("20", ali, rezaei, "0911", "  ")
                                   << static_cast<int>(SubscriptionSaveResult::kIncomplete);
    QTest::newRow("taken code") << Form("10", ali, U("ديگر"), "0911")
                                << static_cast<int>(SubscriptionSaveResult::kDuplicateCode);
    QTest::newRow("taken code in Persian digits") << Form(U("۰۱۰"), ali, U("ديگر"), "0911")
                                                  << static_cast<int>(SubscriptionSaveResult::kDuplicateCode);
    QTest::newRow("same name, family, first tel") << Form("20", ali, rezaei, "09121111111") << dup;
    QTest::newRow("first tel equals existing Tel2") << Form("20", ali, rezaei, "02144444444") << dup;
    QTest::newRow("first tel in Persian digits") << Form("20", ali, rezaei, U("۰۹۱۲۱۱۱۱۱۱۱")) << dup;
    QTest::newRow("same people, other telephone") << Form("20", ali, rezaei, "09350000000") << saved;
    QTest::newRow("same telephone, other family") << Form("20", ali, U("احمدي"), "09121111111") << saved;
    SubscriptionForm tel2_only = Form("20", ali, rezaei, "09350000000");
    tel2_only.tel[1] = "09121111111";
    QTest::newRow("form's second tel takes no part") << tel2_only << saved;
    SubscriptionForm tel3 = Form("20", ali, rezaei, "09350000000");
    tel3.tel[2] = "05511111111";
    QTest::newRow("shared third tel") << tel3 << dup;
  }
  void saveNew() {
    QFETCH(SubscriptionForm, form);
    QFETCH(int, result);
    Db d;
    d.Put(10, U("علي"), U("رضايي"), {"09121111111", "02144444444", "05511111111"});
    QCOMPARE(static_cast<int>(SaveNewSubscription(d.db, form)), result);
    // A row is added only when the result is kSaved; every refusal leaves the single existing row.
    QCOMPARE(d.Count(), result == static_cast<int>(SubscriptionSaveResult::kSaved) ? 2 : 1);
  }

  void savedDigitsAreAscii() {
    Db d;
    // Form's first telephone is replaced below, so only the value set afterwards is saved.
    SubscriptionForm f = Form(U("۰۰۷"), U("علي"), U("رضايي"), U("۰۹۱۲ ۳"));
    f.tel[0] = U(" ۰۹۱۲۳۴۵۶۷۸۹ ");
    f.tel[4] = U("٠٥١١");
    f.tarekh_e = U("۱۴۰۵/۰۹/۲۲");
    // Persian and Arabic-Indic digits are stored as ASCII, and the blanks around a telephone are
    // dropped. Code ۰۰۷ becomes R 7 and Code "7", and R is stored as an integer.
    QCOMPARE(SaveNewSubscription(d.db, f), SubscriptionSaveResult::kSaved);
    QSqlQuery q = d.db.Run(QStringLiteral("select R, Code, Tel, Tel5, TarekhE, MB, typeof(R) from Customer"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 7LL);
    QCOMPARE(q.value(1).toString(), QStringLiteral("7"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("09123456789"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("0511"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("1405/09/22"));
    QCOMPARE(q.value(5).toInt(), 0);
    QCOMPARE(q.value(6).toString(), QStringLiteral("integer"));
    // The caller's number as the device gives it finds the customer.
    QVERIFY(d.db.Exists(QStringLiteral("select * from Customer where Tel=:P1"), {{":P1", "09123456789"}}));
  }

  // Rows 1 and 2 hold the same person and row 3 holds another. The origin describes row 1 as it
  // was loaded. Each refused save leaves row 1 with its old address, 'قديم'.
  void edit_data() {
    QTest::addColumn<SubscriptionForm>("form");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("stored");  // "R Code Family Tel Address" of the edited row afterwards
    const int saved = static_cast<int>(SubscriptionSaveResult::kSaved);
    const QString ali = U("علي"), rezaei = U("رضايي");
    SubscriptionForm base = Form("1", ali, rezaei, "0911", U("نو"));
    base.tel[2] = "0553";  // the row's own third telephone, unchanged
    // Keeping the name, family and first telephone of the loaded row does not count as duplicating
    // row 2.
    QTest::newRow("only the address, among duplicates") << base << saved << U("1 1 رضايي 0911 نو");
    SubscriptionForm new_tel = base;
    new_tel.tel[0] = "0999";
    // The row's own third telephone 0553 does not make the new first telephone a duplicate of
    // itself.
    QTest::newRow("new first telephone, not matching itself") << new_tel << saved << U("1 1 رضايي 0999 نو");
    SubscriptionForm free_code = base;
    free_code.code = "30";
    QTest::newRow("free code moves R too") << free_code << saved << U("30 30 رضايي 0911 نو");
    SubscriptionForm taken = base;
    taken.code = "2";
    QTest::newRow("code in use") << taken << static_cast<int>(SubscriptionSaveResult::kDuplicateCode)
                                 << U("1 1 رضايي 0911 قديم");
    SubscriptionForm other = base;
    other.family = U("احمدي");
    other.tel[0] = "0777";
    QTest::newRow("becomes another subscriber") << other << static_cast<int>(SubscriptionSaveResult::kDuplicateSubscriber)
                                                << U("1 1 رضايي 0911 قديم");
    SubscriptionForm blank = base;
    blank.code = " ";
    QTest::newRow("blank code") << blank << static_cast<int>(SubscriptionSaveResult::kBadCode) << U("1 1 رضايي 0911 قديم");
  }
  void edit() {
    QFETCH(SubscriptionForm, form);
    QFETCH(int, result);
    QFETCH(QString, stored);
    Db d;
    d.Put(1, U("علي"), U("رضايي"), {"0911", "", "0553"}, U("قديم"));
    d.Put(2, U("علي"), U("رضايي"), {"0911"}, U("قديم"));  // an older duplicate left in the register
    d.Put(3, U("علي"), U("احمدي"), {"0777"});
    const SubscriptionOrigin origin{1, "1", U("علي"), U("رضايي"), "0911"};
    QCOMPARE(static_cast<int>(SaveSubscriptionChanges(d.db, form, origin)), result);
    // The edited row is whichever row is neither 2 nor 3, so this also finds it after its R has
    // moved to 30.
    QSqlQuery q = d.db.Run(QStringLiteral("select R, Code, Family, Tel, Address from Customer where R<>2 and R<>3"));
    QVERIFY(q.next());
    QStringList got;
    for (int i = 0; i < 5; ++i) got << q.value(i).toString();
    QCOMPARE(got.join(' '), stored);
    QVERIFY(!q.next());
    // An edit never adds or removes a row.
    QCOMPARE(d.Count(), 3);
  }

  void editOfVanishedRowWritesNothing() {
    Db d;
    d.Put(2, "a", "b", {});
    const SubscriptionOrigin origin{1, "1", "a", "b", ""};
    // Row 1 no longer exists, so the save reports kMissing and writes nothing into row 2.
    QCOMPARE(SaveSubscriptionChanges(d.db, Form("1", "a", "c", "", "x"), origin), SubscriptionSaveResult::kMissing);
    QCOMPARE(d.db.Scalar(QStringLiteral("select Family from Customer")).toString(), QStringLiteral("b"));
  }

  void deleteGuard_data() {
    QTest::addColumn<QString>("payment");
    QTest::addColumn<int>("settled_with_agency");  // TasM
    QTest::addColumn<int>("result");
    QTest::newRow("unpaid service") << cw::kUnpaid << 0 << static_cast<int>(CustomerDeleteResult::kHasUnpaidServices);
    QTest::newRow("paid service") << U("شده") << 0 << static_cast<int>(CustomerDeleteResult::kDeleted);
    QTest::newRow("unpaid service the customer has settled") << cw::kUnpaid << 1
                                                             << static_cast<int>(CustomerDeleteResult::kDeleted);
  }
  // Customer 6's unpaid service stays untouched whatever the outcome, and no transaction is left
  // open afterwards.
  void deleteGuard() {
    QFETCH(QString, payment);
    QFETCH(int, settled_with_agency);
    QFETCH(int, result);
    Db d;
    d.Put(5, "a", "b", {});
    d.Put(6, "c", "d", {});
    d.db.Run(QStringLiteral("insert into KarRozA (R, TK, Code_M, Pardakht, TasM) values (1, 1, 5, :P, :S)"),
             {{":P", payment}, {":S", settled_with_agency}});
    d.db.Run(QStringLiteral("insert into KarRozA (R, TK, Code_M, Pardakht) values (2, 2, 6, :P)"), {{":P", cw::kUnpaid}});
    // An unpaid service blocks deletion unless TasM marks it as settled with the customer.
    QCOMPARE(static_cast<int>(DeleteCustomer(d.db, 5, "5")), result);
    QCOMPARE(d.db.Exists(QStringLiteral("select * from Customer where R=5")),
             result != static_cast<int>(CustomerDeleteResult::kDeleted));
    QVERIFY(d.db.Exists(QStringLiteral("select * from Customer where R=6")));
    QCOMPARE(d.db.TransactionDepth(), 0);
  }

  // A customer given another code keeps his services (their bill), his draw tickets and the months
  // he won, in one transaction: his bill does not go blank, he cannot be deleted while he owes, and
  // a later subscriber given the old code owes nothing. A code that still names services (of a
  // customer deleted or never registered) is refused.
  void codeChangeCarriesHisRows() {
    // Service 1 belongs to code 5. Service 2 names code 40, which has no customer. Code 5 also
    // appears in the GMR and GMR_Temp rows.
    Db d;
    d.Put(5, "a", "b", {"0911"});
    d.db.Run(QStringLiteral("insert into KarRozA (R, TK, Code_M, Pardakht, Price, TimeI) values (1, 1, 5, :P, 10000, '10:00')"),
             {{":P", cw::kUnpaid}});
    d.db.Run(QStringLiteral("insert into KarRozA (R, TK, Code_M, Pardakht, Price, TimeI) values (2, 2, 40, :P, 7000, '10:00')"),
             {{":P", cw::kUnpaid}});
    d.db.Run(QStringLiteral("insert into GMR (Sal, Mah, KM) values (1405, 'x', '5')"));
    d.db.Run(QStringLiteral("insert into GMR_Temp (R, Name, Code) values (1, 'a b', '5')"));
    const SubscriptionOrigin origin{5, "5", "a", "b", "0911"};
    // Code 40 is refused because services still name it, even though no customer holds it.
    QCOMPARE(SaveSubscriptionChanges(d.db, Form("40", "a", "b", "0911"), origin), SubscriptionSaveResult::kDuplicateCode);
    QCOMPARE(SaveSubscriptionChanges(d.db, Form("30", "a", "b", "0911"), origin), SubscriptionSaveResult::kSaved);
    // After the move, the bill of code 30 carries the 10000, code 5 has no services, and code 40
    // keeps its own 7000.
    QCOMPARE(ReadCustomerAccount(d.db, "30").TotalText(), QStringLiteral("10000"));
    QCOMPARE(ReadCustomerAccount(d.db, "5").service_count, 0);
    QCOMPARE(ReadCustomerAccount(d.db, "40").TotalText(), QStringLiteral("7000"));
    QCOMPARE(d.db.Scalar(QStringLiteral("select KM from GMR")).toString(), QStringLiteral("30"));
    QCOMPARE(d.db.Scalar(QStringLiteral("select Code from GMR_Temp")).toString(), QStringLiteral("30"));
    QCOMPARE(DeleteCustomer(d.db, 30, "30"), CustomerDeleteResult::kHasUnpaidServices);
    // A new subscriber given the freed code 5 starts with no services.
    QCOMPARE(SaveNewSubscription(d.db, Form("5", "e", "f", "0922")), SubscriptionSaveResult::kSaved);
    QCOMPARE(ReadCustomerAccount(d.db, "5").service_count, 0);
  }
};

QTEST_GUILESS_MAIN(CustomersTest)
#include "tst_customers.moc"
