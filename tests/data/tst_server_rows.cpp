// The list grids' rows on a PostgreSQL server, read through libpq on the connection's own handle
// (data/row_table_pg.cpp), against the same statements read through QtSql: the same cells, the
// same session and transaction, the server's errors, the kept statements, and other desks'
// notices still heard. Run against the throwaway cluster (ctest -L postgresql); skipped on SQLite.
#include <libpq-fe.h>
#include <poll.h>

#include <QtTest>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <limits>

#include "data/change_listener.h"
#include "data/database.h"
#include "data/pg_dialect.h"
#include "data/row_table.h"
#include "data/row_table_pg.h"

using namespace cabdesk;

Q_DECLARE_METATYPE(cabdesk::Binds)

namespace {

PGconn* Handle(const Database& db) {
  const QVariant v = db.Connection().driver()->handle();
  const bool pq = qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0;
  return pq ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
}

// Every cell of `ours` the same value of the same type as in `theirs`.
void CompareTables(const RowTable& ours, const RowTable& theirs) {
  QCOMPARE(ours.Fields(), theirs.Fields());
  QCOMPARE(ours.Rows(), theirs.Rows());
  for (int r = 0; r < theirs.Rows(); ++r) {
    for (int c = 0; c < theirs.Columns(); ++c) {
      const QVariant a = ours.Value(r, c);
      const QVariant b = theirs.Value(r, c);
      QVERIFY2(a.isNull() == b.isNull() && (b.isNull() || (a.typeId() == b.typeId() && a == b)),
               qPrintable(QStringLiteral("row %1, %2: %3 (%4) where QtSql reads %5 (%6)")
                              .arg(r)
                              .arg(theirs.Fields().at(c), a.toString(), QString::fromLatin1(a.typeName()),
                                   b.toString(), QString::fromLatin1(b.typeName()))));
    }
  }
}

const QString kPrepared = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'cabdesk_rows_%'");

}  // namespace

class ServerRowsTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString file_;
  Database db_{QStringLiteral("server_rows")};

 private Q_SLOTS:
  void initTestCase() {
    if (DefaultDatabaseServer().backend != Backend::kPostgres) {
      QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    }
    file_ = dir_.filePath(QStringLiteral("1405.sqlite"));
    QCOMPARE(db_.Create(file_), OpenResult::kOk);
    // The column types of the year's tables: INTEGER, NUMERIC, TEXT and TEXT COLLATE NOCASE.
    db_.Run(pg::CreateTableForPostgres(
        QStringLiteral("CREATE TABLE Cells (K INTEGER, I INTEGER, N NUMERIC, T TEXT, C TEXT COLLATE NOCASE)")));
  }

  void parametersAreNumbered_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("in order, a name used twice once")
        << QStringLiteral("SELECT a FROM t WHERE a=:P2 AND b=:P1 OR c=:P2")
        << QStringLiteral("SELECT a FROM t WHERE a=$1 AND b=$2 OR c=$1") << QStringList{":P2", ":P1"};
    QTest::newRow("quotes, comments and casts left alone")
        << QStringLiteral("SELECT ':P1', \"a:b\", x::text, 'it''s :P2' /* :P3 */ FROM t -- :P4\nWHERE y=:Day")
        << QStringLiteral("SELECT ':P1', \"a:b\", x::text, 'it''s :P2' /* :P3 */ FROM t -- :P4\nWHERE y=$1")
        << QStringList{":Day"};
    QTest::newRow("dollar quotes") << QStringLiteral("SELECT $q$:P1$q$ || :P2") << QStringLiteral("SELECT $q$:P1$q$ || $1")
                                   << QStringList{":P2"};
  }
  void parametersAreNumbered() {
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(QStringList, names);
    QStringList got;
    QCOMPARE(pg::NumberedParameters(sql, &got), numbered);
    QCOMPARE(got, names);
  }

  void sameCellsAsQtSql_data() {
    QTest::addColumn<QVariant>("integer");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("text");
    const QVariant null;
    QTest::newRow("nulls") << null << null << QString();
    QTest::newRow("zeros, empty text") << QVariant(0) << QVariant(0) << QStringLiteral("");
    QTest::newRow("negatives") << QVariant(-42) << QVariant(-12.5) << QStringLiteral("-");
    QTest::newRow("large integers") << QVariant(std::numeric_limits<qint64>::max())
                                    << QVariant(qint64(9007199254740993)) << QStringLiteral("9007199254740993");
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qint64>::min()) << QVariant(-1e15)
                                      << QStringLiteral("007");
    QTest::newRow("fractions") << QVariant(7) << QVariant(0.1) << QStringLiteral("1.50");
    QTest::newRow("Persian text") << QVariant(1) << QVariant(1234.75)
                                  << QStringLiteral("علي کريمی، ميدان آزادی ۱۲ ك ی");
  }
  void sameCellsAsQtSql() {
    QFETCH(QVariant, integer);
    QFETCH(QVariant, number);
    QFETCH(QString, text);
    db_.Run(QStringLiteral("DELETE FROM Cells"));
    const Binds row{{QStringLiteral(":P1"), integer}, {QStringLiteral(":P2"), number}, {QStringLiteral(":P3"), text}};
    db_.Run(QStringLiteral("INSERT INTO Cells (K, I, N, T, C) VALUES (1, :P1, :P2, :P3, :P3)"), row);
    // The stored columns, and the types expressions give: int4, bigint counts, double, bool.
    const QString sql = QStringLiteral(
        "SELECT K, I, N, T, C, length(T) AS Letters, CAST(N AS REAL) AS AsReal, I > 0 AS Positive, "
        "(SELECT COUNT(*) FROM Cells) AS Rows FROM Cells "
        "WHERE I IS NOT DISTINCT FROM :P1 AND N IS NOT DISTINCT FROM :P2 AND T IS NOT DISTINCT FROM :P3 "
        "AND C IS NOT DISTINCT FROM :P3");
    const RowTable ours = ReadRowTable(db_, sql, row);
    CompareTables(ours, ReadRowTableThroughQtSql(db_, sql, row));
    // The bound values found the row, and its cells are the values written.
    QCOMPARE(ours.Rows(), 1);
    QCOMPARE(ours.Value(0, 1).isNull(), integer.isNull());
    QCOMPARE(ours.Value(0, 1).toLongLong(), integer.toLongLong());
    QCOMPARE(ours.Value(0, 2).toDouble(), number.toDouble());
    QCOMPARE(ours.Value(0, 3).toString(), text);
    QCOMPARE(ours.Value(0, 3).isNull(), text.isNull());
    QCOMPARE(ours.Value(0, 4).toString(), text);
  }

  void manyRowsAndOtherValuesAlike_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Binds>("binds");
    QTest::newRow("many rows") << QStringLiteral("SELECT i, 'ردیف ' || i AS t, i * 0.25 AS q, NULL AS n "
                                                 "FROM generate_series(1, 5000) AS i")
                               << Binds{};
    QTest::newRow("long texts") << QStringLiteral("SELECT i, repeat('ك', i * 700) FROM generate_series(1, 30) AS i")
                                << Binds{};
    QTest::newRow("values of every bound kind")
        << QStringLiteral("SELECT CAST(:P1 AS INTEGER) + 1, CAST(:P2 AS REAL) * 2, :P3 || 'x', "
                          "CAST(:P4 AS INTEGER), :P5 = 'علي', CAST(:P6 AS bytea), CAST(:P7 AS INTEGER)")
        << Binds{{QStringLiteral(":P1"), qint64(-9007199254740993)}, {QStringLiteral(":P2"), 0.1},
                 {QStringLiteral(":P3"), QStringLiteral("يک")}, {QStringLiteral(":P4"), QVariant()},
                 {QStringLiteral(":P5"), QStringLiteral("علي")}, {QStringLiteral(":P6"), QByteArray("\x00\xff\x10", 3)},
                 {QStringLiteral(":P7"), QStringLiteral("12")}};
    QTest::newRow("a name used twice") << QStringLiteral("SELECT :P1 + 1 AS a, :P2 AS b, :P1 * 2 AS c")
                                       << Binds{{QStringLiteral(":P1"), 5}, {QStringLiteral(":P2"), 6}};
    QTest::newRow("dates, times, bytes, special numbers")
        << QStringLiteral("SELECT DATE '2026-03-21', TIME '10:15:30', TIMESTAMP '2026-03-21 10:15:30.25', TIMESTAMPTZ '2026-03-21 10:15:30+03:30', "
                          "decode('00ff5c', 'hex'), '-Infinity'::float8, 2.5::float4, 7::smallint")
        << Binds{};
  }
  void manyRowsAndOtherValuesAlike() {
    QFETCH(QString, sql);
    QFETCH(Binds, binds);
    const RowTable ours = ReadRowTable(db_, sql, binds);
    QVERIFY(ours.Rows() > 0);
    CompareTables(ours, ReadRowTableThroughQtSql(db_, sql, binds));
  }

  void aModelsSlicesJoinUp() {
    // The customer list's slices (LIMIT/OFFSET bound, rows of equal keys in the order written)
    // hold every row once, in the order of the whole statement.
    db_.Run(QStringLiteral("DELETE FROM Cells"));
    db_.Run(QStringLiteral("INSERT INTO Cells (K, T) SELECT (i * 7) % 5, 'ر' || i FROM generate_series(1, 700) AS i"));
    RowTableModel model;
    model.FillSlices(db_, QStringLiteral("SELECT K, T FROM Cells WHERE K < :P1 ORDER BY K"), {{QStringLiteral(":P1"), 9}},
                     100);
    QCOMPARE(model.rowCount(), 100);
    int fetches = 0;
    while (model.canFetchMore()) {
      model.fetchMore();
      QVERIFY(++fetches < 20);
    }
    const RowTable whole = ReadRowTableThroughQtSql(db_, QStringLiteral("SELECT T FROM Cells ORDER BY K, rowid"));
    QCOMPARE(model.rowCount(), whole.Rows());
    for (int r = 0; r < whole.Rows(); ++r) QCOMPARE(model.index(r, 1).data().toString(), whole.Value(r, 0).toString());
  }

  void aReadSeesItsTransactionsRowsAndOnlyThem() {
    db_.Run(QStringLiteral("DELETE FROM Cells"));
    Database other(QStringLiteral("server_rows_other"));
    QCOMPARE(other.Open(file_), OpenResult::kOk);
    const QString sql = QStringLiteral("SELECT K FROM Cells WHERE K>=:P1 ORDER BY K");
    const Binds from{{QStringLiteral(":P1"), 1}};
    {
      Transaction t(db_);
      db_.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (1), (2)"));
      QCOMPARE(ReadRowTable(db_, sql, from).Rows(), 2);
      QCOMPARE(ReadRowTable(other, sql, from).Rows(), 0);  // not committed
      // The read left the transaction as it was: what follows in it still counts.
      db_.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (3)"));
      QCOMPARE(ReadRowTable(db_, sql, from).Rows(), 3);
    }  // rolled back
    QCOMPARE(ReadRowTable(db_, sql, from).Rows(), 0);
    {
      Transaction t(db_);
      db_.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (4)"));
      QCOMPARE(ReadRowTable(db_, sql, from).Rows(), 1);
      t.Commit();
    }
    QCOMPARE(ReadRowTable(other, sql, from).Value(0, 0).toLongLong(), 4);
  }

  void statementErrorsAreDbErrors_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Binds>("binds");
    QTest::addColumn<QString>("says");
    QTest::newRow("no such table") << QStringLiteral("SELECT x FROM Nowhere") << Binds{} << QStringLiteral("nowhere");
    QTest::newRow("not a statement") << QStringLiteral("SELEC 1") << Binds{} << QStringLiteral("syntax error");
    QTest::newRow("fails while it runs") << QStringLiteral("SELECT 1 / (K - K) FROM Cells") << Binds{}
                                         << QStringLiteral("division by zero");
    QTest::newRow("a value its column cannot take")
        << QStringLiteral("SELECT K FROM Cells WHERE K=:P1") << Binds{{QStringLiteral(":P1"), QStringLiteral("یک")}}
        << QStringLiteral("bigint");
    QTest::newRow("a bound name the statement lacks")
        << QStringLiteral("SELECT K FROM Cells WHERE K=:P1") << Binds{{QStringLiteral(":P9"), 1}} << QStringLiteral(":P9");
  }
  void statementErrorsAreDbErrors() {
    QFETCH(QString, sql);
    QFETCH(Binds, binds);
    QFETCH(QString, says);
    db_.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (5)"));
    QString message;
    try {
      ReadRowTable(db_, sql, binds);
    } catch (const DbError& e) {
      message = QString::fromStdString(e.what());
    }
    QVERIFY2(message.contains(says, Qt::CaseInsensitive), qPrintable(message));
    // Twice: a failed statement is not kept half-made.
    QVERIFY_THROWS_EXCEPTION(DbError, ReadRowTable(db_, sql, binds));
    // The connection reads on; a model filled by the failing statement is left empty.
    QVERIFY(ReadRowTable(db_, QStringLiteral("SELECT K FROM Cells WHERE K=:P1"), {{QStringLiteral(":P1"), 5}}).Rows() > 0);
    RowTableModel model;
    QVERIFY_THROWS_EXCEPTION(DbError, model.Fill(db_, sql, binds));
    QCOMPARE(model.rowCount(), 0);
  }

  void keptStatementsStayBoundedAndSurviveAReopen() {
    const QString first = QStringLiteral("SELECT K + 0 FROM Cells WHERE K=:P1");
    db_.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (6)"));
    const Binds six{{QStringLiteral(":P1"), 6}};
    QCOMPARE(ReadRowTable(db_, first, six).Value(0, 0).toLongLong(), 6);
    for (int i = 1; i <= 300; ++i) {
      QCOMPARE(ReadRowTable(db_, QStringLiteral("SELECT K + %1 FROM Cells WHERE K=:P1").arg(i), six).Value(0, 0).toLongLong(),
               6 + i);
    }
    const int kept = db_.Scalar(kPrepared).toInt();
    QVERIFY2(kept > 0 && kept <= 256, qPrintable(QString::number(kept)));
    // The first text, let go meanwhile, is prepared again.
    QCOMPARE(ReadRowTable(db_, first, six).Value(0, 0).toLongLong(), 6);
    // A new connection has none of the old one's statements: each is prepared on it again.
    db_.Close();
    QCOMPARE(db_.Open(file_), OpenResult::kOk);
    QCOMPARE(ReadRowTable(db_, first, six).Value(0, 0).toLongLong(), 6);
    QCOMPARE(db_.Scalar(kPrepared).toInt(), 1);
    QCOMPARE(ReadRowTable(db_, first, {{QStringLiteral(":P1"), 7}}).Rows(), 0);
    QCOMPARE(db_.Scalar(kPrepared).toInt(), 1);
  }

  void anotherDesksNoticeArrivingDuringARead() {
    // Another desk commits while this desk's listener waits; the notice reaches this desk's socket
    // and a list read through libpq takes it off there. The listener still hears of the change.
    Database here(QStringLiteral("server_rows_here"));
    QCOMPARE(here.Open(file_), OpenResult::kOk);
    Database there(QStringLiteral("server_rows_there"));
    QCOMPARE(there.Open(file_), OpenResult::kOk);
    ChangeListener listener;
    QVERIFY(listener.Listen(here));
    QSignalSpy heard(&listener, &ChangeListener::Changed);
    // Whatever the driver had still to look at is looked at now: nothing is heard yet.
    QCoreApplication::processEvents();
    QCOMPARE(heard.count(), 0);
    {
      Transaction t(there);
      there.Run(QStringLiteral("INSERT INTO Cells (K) VALUES (8)"));
      t.Commit();
    }
    // The notice is on this desk's socket before the read (no event loop has run meanwhile).
    pollfd socket{PQsocket(Handle(here)), POLLIN, 0};
    QCOMPARE(::poll(&socket, 1, 5000), 1);
    QCOMPARE(ReadRowTable(here, QStringLiteral("SELECT K FROM Cells WHERE K=:P1"), {{QStringLiteral(":P1"), 8}}).Rows(), 1);
    QVERIFY(heard.wait(5000));
  }

  void aResultQtSqlReadsRowByRowIsLeftToQtSql() {
    // QtSql reads a forward-only result a row at a time (libpq's single-row mode), leaving the
    // statement running on the connection while its rows are read. A list read meanwhile still
    // reads whole and right.
    QSqlQuery open(db_.Connection());
    open.setForwardOnly(true);
    QVERIFY(open.exec(QStringLiteral("SELECT i FROM generate_series(1, 1000) AS i")));
    QVERIFY(open.next());
    QCOMPARE(PQtransactionStatus(Handle(db_)), PQTRANS_ACTIVE);
    const RowTable table = ReadRowTable(db_, QStringLiteral("SELECT i FROM generate_series(1, :P1) AS i"),
                                        {{QStringLiteral(":P1"), 700}});
    QCOMPARE(table.Rows(), 700);
    QCOMPARE(table.Value(699, 0).toLongLong(), 700);
    QCOMPARE(PQtransactionStatus(Handle(db_)), PQTRANS_IDLE);
  }
};

QTEST_GUILESS_MAIN(ServerRowsTest)
#include "tst_server_rows.moc"
