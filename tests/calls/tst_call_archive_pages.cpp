// The call archive's grid model: pages read as the grid asks, the same rows in the same order as
// the whole statement, through either plan of a search, and rows without a date or number.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "calls/call_archive.h"
#include "calls/call_archive_pages.h"
#include "data/database.h"
#include "support/kept_statements.h"
#include "data/schema.h"

using namespace cabdesk;

namespace {

constexpr int kCalls = 9000;

// kCalls archived calls: dates written out of their order, call numbers repeated within a day,
// a few rows without a number or a date, names in both yeh forms, two kinds of numbers. Written
// one by one, in order, so that they read the same on a file and on a server.
void FillArchive(Database& db) {
  const QString names[] = {QString::fromUtf8("علي"), QString::fromUtf8("علی"), QString::fromUtf8("رضا")};
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  Transaction t(db);
  for (int i = 1; i <= kCalls; ++i) {
    const QVariant r = i % 7 == 0 ? QVariant() : QVariant(i % 50);
    const QVariant date = i % 1500 == 0 ? QVariant()
                                        : QVariant(QStringLiteral("1405/%1/%2").arg(two(1 + i % 3), two(1 + (i * 7) % 28)));
    const QString tel = i % 2 == 0 ? QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))
                                   : QStringLiteral("021%1").arg(i, 8, 10, QLatin1Char('0'));
    db.RunKept(QStringLiteral("INSERT INTO Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) "
                              "VALUES (:R, :L, :C, :D, :T, :Tel, :N, :F, '')"),
               {{QStringLiteral(":R"), r},
                {QStringLiteral(":L"), 1 + i % 2},
                {QStringLiteral(":C"), i},
                {QStringLiteral(":D"), date},
                {QStringLiteral(":T"), QStringLiteral("%1:%2:00").arg(two(i % 24), two(i % 60))},
                {QStringLiteral(":Tel"), tel},
                {QStringLiteral(":N"), names[i % 3]},
                {QStringLiteral(":F"), QString::fromUtf8("كريمي ") + QString::number(i % 100)}});
  }
  t.Commit();
}

using Rows = QList<QStringList>;

Rows ReadAll(const Database& db, const QString& sql, const Binds& binds) {
  Rows rows;
  QSqlQuery q = db.Run(sql, binds);
  while (q.next()) {
    QStringList row;
    for (int c = 0; c < 7; ++c) row << q.value(c).toString();
    rows << row;
  }
  return rows;
}

Rows Held(const ArchivePages& pages) {
  Rows rows;
  for (int r = 0; r < pages.rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < 7; ++c) row << pages.index(r, c).data().toString();
    rows << row;
  }
  return rows;
}

}  // namespace

class ArchivePagesTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  Database db_{QStringLiteral("archive_pages")};

 private Q_SLOTS:
  void initTestCase() {
    QCOMPARE(db_.Create(dir_.filePath(QStringLiteral("1405.sqlite"))), OpenResult::kOk);
    FillArchive(db_);
  }

  void scrollingReadsTheWholeListInOrder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("at_least");  // a floor on the matches, so both plans are exercised
    QTest::addColumn<int>("below");     // and a ceiling
    QTest::newRow("every call, by date and number") << "all" << "" << "" << kCalls << kCalls + 1;
    QTest::newRow("number prefix, many matches") << "tel" << "0912" << "" << ArchivePages::kFewRows << kCalls;
    QTest::newRow("number prefix, few matches") << "tel" << "0912000012" << "" << 2 << 50;
    QTest::newRow("empty number: every call, as written") << "tel" << "" << "" << kCalls << kCalls + 1;
    QTest::newRow("number nobody called from") << "tel" << "7" << "" << 0 << 1;
    QTest::newRow("name typed with the Persian yeh, many") << "name" << QString::fromUtf8("علی") << ""
                                                          << ArchivePages::kFewRows << kCalls;
    QTest::newRow("name, fewer than the walk's floor") << "name" << QString::fromUtf8(" رضا ") << "" << 2000
                                                       << ArchivePages::kFewRows;
    QTest::newRow("name and family, Persian kaf") << "both" << QString::fromUtf8("علي")
                                                  << QString::fromUtf8("کریمی 7") << 20 << 1000;
    QTest::newRow("family only") << "both" << "" << QString::fromUtf8("كريمي 1") << 500 << ArchivePages::kFewRows;
    QTest::newRow("a date") << "date" << "1405/02/15" << "" << 50 << 1000;
  }
  void scrollingReadsTheWholeListInOrder() {
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, at_least);
    QFETCH(int, below);
    const ArchiveQuery query = kind == "all"    ? AllArchivedCalls()
                               : kind == "tel"  ? ArchiveByTel(first)
                               : kind == "name" ? ArchiveByName(first)
                               : kind == "both" ? ArchiveByNameAndFamily(first, second)
                                                : *ArchiveByDate(first);
    // The whole statement, rows of equal date and number in the order they were written.
    const QString whole = query.order == ArchiveOrder::kDateAndNumber ? query.sql + QStringLiteral(",rowid") : query.sql;
    const Rows expected = ReadAll(db_, whole, query.binds);
    QVERIFY(expected.size() >= at_least);
    QVERIFY(expected.size() < below);

    ArchivePages pages;
    pages.Show(db_, query);
    // One page held after opening, however long the list.
    QCOMPARE(pages.rowCount(), std::min<int>(expected.size(), ArchivePages::kPageRows));
    int fetches = 0;
    while (pages.canFetchMore(QModelIndex())) {
      const int before = pages.rowCount();
      pages.fetchMore(QModelIndex());
      QVERIFY(pages.rowCount() - before <= ArchivePages::kPageRows);
      QVERIFY(++fetches <= kCalls / ArchivePages::kPageRows + 1);
    }
    QCOMPARE(Held(pages), expected);
  }

  // The pages' statements are kept prepared; a key typed binds a new pattern, and SQLite must not
  // prepare them again for it (it does for a LIKE whose pattern is a bare parameter).
  void keysTypedDoNotPrepareThePagesAgain() {
    if (db_.IsPostgres()) QSKIP("SQLite's kept statements");
    auto reprepared = [&] { return testing::StatementsPreparedAgain(db_); };
    const int before = reprepared();
    ArchivePages pages;
    for (int pass = 0; pass < 2; ++pass) {
      for (const char* typed : {"0", "09", "091", "0912", "09120", "0", "02", "021"}) {
        pages.Show(db_, ArchiveByTel(QString::fromLatin1(typed)));
        QVERIFY(pages.rowCount() > 0);
      }
      for (const char* typed : {"ع", "عل", "علی", "ر", "رض"}) {
        pages.Show(db_, ArchiveByName(QString::fromUtf8(typed)));
        QVERIFY(pages.rowCount() > 0);
        pages.Show(db_, ArchiveByNameAndFamily(QString::fromUtf8(typed), QString::fromUtf8("كريمي 1")));
        QVERIFY(pages.rowCount() > 0);
      }
    }
    QCOMPARE(reprepared() - before, 0);
  }

  void pagesFollowTheCallsLoggedMeanwhile() {
    // A call archived after the list opened is read with the page it falls in.
    ArchivePages pages;
    pages.Show(db_, ArchiveByTel(QStringLiteral("0935")));
    QCOMPARE(pages.rowCount(), 0);
    QVERIFY(!pages.canFetchMore(QModelIndex()));
    db_.Run(QStringLiteral("INSERT INTO Arshive (R, Line, DateT, TelT, NameT) VALUES (1, 1, '1405/12/29', "
                           "'09350000000', 'x')"));
    pages.Show(db_, ArchiveByTel(QStringLiteral("0935")));
    QCOMPARE(pages.rowCount(), 1);
    QCOMPARE(pages.index(0, 3).data().toString(), QStringLiteral("09350000000"));
    db_.Run(QStringLiteral("DELETE FROM Arshive WHERE TelT='09350000000'"));
  }

  void aWalkPassesOverStretchesWithoutAMatch() {
    // Three matches far apart in a range of thousands: the walk tests a stretch of row ids at a
    // time, goes on over stretches that hold none, and ends with every match once, in order.
    const qint64 far[] = {3 * ArchivePages::kWalkRows + 5, 7 * ArchivePages::kWalkRows, 20 * ArchivePages::kWalkRows + 1};
    for (const qint64 rowid : far) {
      db_.Run(QString::fromUtf8("INSERT INTO Arshive (rowid, R, Line, DateT, TelT, NameT, FamilyT) VALUES (:P1, 1, 1, "
                                "'1405/12/29', :P2, 'زینب', 'كريمي 5')"),
              {{QStringLiteral(":P1"), rowid}, {QStringLiteral(":P2"), QString::number(rowid)}});
    }
    const ArchiveQuery query = ArchiveByNameAndFamily(QString::fromUtf8("زينب"), QString::fromUtf8("كريمي"));
    ArchivePages pages;
    pages.Show(db_, query);
    QVERIFY(pages.rowCount() >= 1);
    QCOMPARE(pages.index(0, 3).data().toString(), QString::number(far[0]));
    while (pages.canFetchMore(QModelIndex())) pages.fetchMore(QModelIndex());
    QCOMPARE(Held(pages), ReadAll(db_, query.sql, query.binds));
    QCOMPARE(pages.rowCount(), 3);
    db_.Run(QString::fromUtf8("DELETE FROM Arshive WHERE NameT='زینب'"));
  }

  void anOlderServerDatabaseGetsTheArchiveOrder() {
    if (!db_.IsPostgres()) QSKIP("the server's own indexes");
    // As an older version left it: the order index without the NULLs' place, no row id index.
    db_.Run(QStringLiteral("DROP INDEX ix_archive_date_r"));
    db_.Run(QStringLiteral("DROP INDEX ix_archive_rowid"));
    db_.Run(QStringLiteral("CREATE INDEX ix_archive_date_r ON Arshive(DateT, R)"));
    db_.Run(QStringLiteral("PRAGMA user_version=12"));
    schema::UpgradeSchema(db_);
    QCOMPARE(db_.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
    auto definition = [this](const char* index) {
      return db_.Scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = :P1"),
                        {{QStringLiteral(":P1"), QLatin1String(index)}})
          .toString();
    };
    QVERIFY2(definition("ix_archive_date_r").contains(QLatin1String("NULLS FIRST")), qPrintable(definition("ix_archive_date_r")));
    QVERIFY(!definition("ix_archive_rowid").isEmpty());
    // Every call still read in order, page after page.
    ArchivePages pages;
    pages.Show(db_, AllArchivedCalls());
    while (pages.canFetchMore(QModelIndex())) pages.fetchMore(QModelIndex());
    QCOMPARE(Held(pages), ReadAll(db_, AllArchivedCalls().sql + QStringLiteral(",rowid"), {}));
  }

  void anOlderFileGetsThePageIndexes() {
    if (db_.IsPostgres()) QSKIP("a file of an older version: the server's databases are upgraded their own way");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1404.sqlite"));
    {
      Database old(QStringLiteral("archive_old"));
      QCOMPARE(old.Create(file), OpenResult::kOk);
      for (const char* index : {"ix_archive_date_r", "ix_archive_tel_nc", "ix_archive_name_nc", "ix_archive_family_nc"}) {
        old.Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
      }
      old.Run(QStringLiteral("PRAGMA user_version=10"));
      FillArchive(old);
    }
    Database db(QStringLiteral("archive_upgraded"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    schema::UpgradeSchema(db);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
    for (const ArchiveQuery& q : {AllArchivedCalls(), ArchiveByTel(QStringLiteral("0912000012")),
                                  ArchiveByName(QString::fromUtf8("رضا")),
                                  ArchiveByNameAndFamily(QString(), QString::fromUtf8("كريمي 1"))}) {
      ArchivePages pages;
      pages.Show(db, q);
      QVERIFY(pages.rowCount() > 0);
    }
  }
};

QTEST_GUILESS_MAIN(ArchivePagesTest)
#include "tst_call_archive_pages.moc"
