// Rows read whole for the list grids (data/row_table.h) against the same statements read through
// QtSql: every cell the same value of the same type, binds applied alike, and the grid model's
// titles and error path.
#include <QSignalSpy>
#include <QtTest>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/row_table.h"

using namespace cabdesk;

Q_DECLARE_METATYPE(cabdesk::Binds)

class RowTableTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  Database db_{QStringLiteral("row_table")};

 private Q_SLOTS:
  void initTestCase() {
    if (DefaultDatabaseServer().backend == Backend::kPostgres) QSKIP("compares with the SQLite cells QtSql reads");
    QCOMPARE(db_.Create(dir_.filePath(QStringLiteral("rows.sqlite"))), OpenResult::kOk);
    db_.Run(QStringLiteral("CREATE TABLE cells (k INTEGER, v)"));
    const QString inserts[] = {
        QStringLiteral("INSERT INTO cells VALUES (1, 42)"),
        QStringLiteral("INSERT INTO cells VALUES (2, -9007199254740993)"),
        QStringLiteral("INSERT INTO cells VALUES (3, 12.5)"),
        QStringLiteral("INSERT INTO cells VALUES (4, 'علي کريمی')"),
        QStringLiteral("INSERT INTO cells VALUES (5, '')"),
        QStringLiteral("INSERT INTO cells VALUES (6, NULL)"),
        QStringLiteral("INSERT INTO cells VALUES (7, x'00ff10')"),
        QStringLiteral("INSERT INTO cells VALUES (8, '007')"),
    };
    for (const QString& sql : inserts) db_.Run(sql);
  }

  void sameCellsAsQtSql_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Binds>("binds");
    QTest::newRow("every kind of cell") << QStringLiteral("SELECT k, v, typeof(v) AS kind FROM cells ORDER BY k")
                                        << Binds{};
    QTest::newRow("bound values") << QStringLiteral("SELECT k, v FROM cells WHERE k=:P1 OR v=:P2 OR v=:P3 OR v IS :P4")
                                  << Binds{{QStringLiteral(":P1"), 1},
                                           {QStringLiteral(":P2"), QStringLiteral("علي کريمی")},
                                           {QStringLiteral(":P3"), 12.5},
                                           {QStringLiteral(":P4"), QString()}};  // a null text binds NULL
    QTest::newRow("a text code stays text") << QStringLiteral("SELECT k FROM cells WHERE v=:P1")
                                            << Binds{{QStringLiteral(":P1"), QStringLiteral("007")}};
    // Texts past the storage blocks: many rows, and single texts longer than a block.
    QTest::newRow("many rows") << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                                 "i < 5000) SELECT i, 'ردیف ' || i, i * 0.25, NULL FROM n")
                               << Binds{};
    QTest::newRow("long texts") << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                                  "i < 40) SELECT i, replace(hex(zeroblob(i * 700)), '0', 'ك') FROM n")
                                << Binds{};
  }
  void sameCellsAsQtSql() {
    QFETCH(QString, sql);
    QFETCH(Binds, binds);
    const RowTable table = ReadRowTable(db_, sql, binds);
    QSqlQuery q = db_.Run(sql, binds);
    const QSqlRecord rec = q.record();
    QCOMPARE(table.Columns(), rec.count());
    for (int c = 0; c < rec.count(); ++c) QCOMPARE(table.Fields().at(c), rec.fieldName(c));
    int row = 0;
    while (q.next()) {
      QVERIFY2(row < table.Rows(), "fewer rows than QtSql reads");
      for (int c = 0; c < rec.count(); ++c) {
        const QVariant ours = table.Value(row, c);
        const QVariant theirs = q.value(c);
        QCOMPARE(ours.isNull(), theirs.isNull());
        if (theirs.isNull()) continue;
        QCOMPARE(ours.typeId(), theirs.typeId());
        QCOMPARE(ours, theirs);
      }
      ++row;
    }
    QCOMPARE(table.Rows(), row);
    QVERIFY(row > 0);
  }

  void slicesJoinUp_data() {
    QTest::addColumn<int>("first");
    QTest::newRow("one row first") << 1;
    QTest::newRow("a slice boundary inside a run of equal keys") << 100;
    QTest::newRow("all at once") << 5000;
  }
  void slicesJoinUp() {
    // 700 rows whose order key repeats: the slices, read as the grid asks for them, hold every
    // row once, in the order of the whole statement with equal keys in the order written.
    QFETCH(int, first);
    db_.Run(QStringLiteral("CREATE TABLE IF NOT EXISTS runs (k INTEGER, v TEXT)"));
    db_.Run(QStringLiteral("DELETE FROM runs"));
    db_.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                           "INSERT INTO runs (k, v) SELECT (i * 7) % 5, 'ر' || i FROM n"));
    RowTableModel model;
    model.FillSlices(db_, QStringLiteral("SELECT k, v FROM runs WHERE k < :P1 ORDER BY k"), {{QStringLiteral(":P1"), 9}},
                     first);
    QCOMPARE(model.rowCount(), std::min(first, 700));
    int fetches = 0;
    while (model.canFetchMore()) {
      model.fetchMore();
      QVERIFY(++fetches < 20);
    }
    QStringList expected;
    QSqlQuery q = db_.Run(QStringLiteral("SELECT v FROM runs ORDER BY k, rowid"));
    while (q.next()) expected << q.value(0).toString();
    QStringList held;
    for (int r = 0; r < model.rowCount(); ++r) held << model.index(r, 1).data().toString();
    QCOMPARE(held, expected);
  }

  void modelRecordsAndTitles() {
    RowTableModel model;
    const QString sql = QStringLiteral("SELECT k AS Code, v FROM cells WHERE k>=:P1 ORDER BY k");
    model.Fill(db_, sql, {{QStringLiteral(":P1"), 3}});
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.record().indexOf(QStringLiteral("Code")), 0);
    QCOMPARE(model.Table().FieldIndex(QStringLiteral("code")), 0);
    QCOMPARE(model.record(1).value(QStringLiteral("v")).toString(), QStringLiteral("علي کريمی"));
    QCOMPARE(model.index(0, 1).data().toDouble(), 12.5);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("v"));
    QSignalSpy titled(&model, &QAbstractItemModel::headerDataChanged);
    QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("کد")));
    QCOMPARE(titled.count(), 1);
    // The same title again tells the header nothing.
    QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("کد")));
    QCOMPARE(titled.count(), 1);
    // A reload of the same columns keeps the grid's titles; other columns drop them.
    model.Fill(db_, sql, {{QStringLiteral(":P1"), 7}});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("کد"));
    model.Fill(db_, QStringLiteral("SELECT v, k FROM cells"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("v"));
    // A failing statement empties the list and says why.
    QVERIFY_THROWS_EXCEPTION(DbError, model.Fill(db_, QStringLiteral("SELECT nothing FROM nowhere")));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, ReadRowTable(db_, sql, {{QStringLiteral(":P9"), 1}}));
  }

  // The statements are prepared once and kept: each read starts with nothing bound and at the
  // first row, whatever the read before it did, and a kept statement never holds the file.
  void keptStatementsStartClean_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Binds>("first");
    QTest::addColumn<bool>("first_fails");
    const QString sql = QStringLiteral("SELECT k, :P1 AS b FROM cells WHERE k<=3 OR k=:P2 ORDER BY k");
    QTest::newRow("after a read with binds") << sql << Binds{{QStringLiteral(":P1"), 5}, {QStringLiteral(":P2"), 8}}
                                             << false;
    QTest::newRow("after a bind that failed") << sql << Binds{{QStringLiteral(":P1"), 5}, {QStringLiteral(":P9"), 8}}
                                              << true;
  }
  void keptStatementsStartClean() {
    QFETCH(QString, sql);
    QFETCH(Binds, first);
    QFETCH(bool, first_fails);
    if (first_fails) {
      QVERIFY_THROWS_EXCEPTION(DbError, ReadRowTable(db_, sql, first));
    } else {
      QCOMPARE(ReadRowTable(db_, sql, first).Rows(), 4);
    }
    // Nothing bound now: :P1 and :P2 are NULL, as QtSql gives them.
    const RowTable again = ReadRowTable(db_, sql);
    QCOMPARE(again.Rows(), 3);
    for (int r = 0; r < 3; ++r) {
      QCOMPARE(again.Value(r, 0).toLongLong(), qlonglong(r + 1));
      QVERIFY(again.Value(r, 1).isNull());
    }
    // A read stopped by an error in the middle of its rows leaves the next read whole.
    const QString failing = QStringLiteral("SELECT k, CASE WHEN k = 3 THEN json('not json') ELSE k END FROM cells ORDER BY k");
    QVERIFY_THROWS_EXCEPTION(DbError, ReadRowTable(db_, failing));
    QVERIFY_THROWS_EXCEPTION(DbError, ReadRowTable(db_, failing));
    QCOMPARE(ReadRowTable(db_, sql, {{QStringLiteral(":P2"), 8}}).Rows(), 4);
  }

  void closingWithKeptStatementsFreesTheFile() {
    const QString path = dir_.filePath(QStringLiteral("kept.sqlite"));
    {
      Database db(QStringLiteral("row_table_kept"));
      QCOMPARE(db.Create(path), OpenResult::kOk);
      QVERIFY(ReadRowTable(db, QStringLiteral("SELECT count(*) FROM sqlite_master")).Rows() == 1);
      db.Close();
      // The same object and another one open the file again for their exclusive use.
      QCOMPARE(db.Open(path), OpenResult::kOk);
      QVERIFY(ReadRowTable(db, QStringLiteral("SELECT count(*) FROM sqlite_master")).Rows() == 1);
    }
    Database other(QStringLiteral("row_table_other"));
    QCOMPARE(other.Open(path), OpenResult::kOk);
    other.Run(QStringLiteral("CREATE TABLE written (x)"));
  }
};

QTEST_GUILESS_MAIN(RowTableTest)
#include "tst_row_table.moc"
