#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/schema.h"
#include "data/text_forms.h"
#include "data/yearly_files.h"

using namespace cabdesk;

class DatabaseTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A check of the SQLite file itself (its lock, its bytes), which a server database has not.
  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

 private Q_SLOTS:
  void secondCopyIsRefused() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    const QString file = Path(QStringLiteral("lock.sqlite"));
    Database first(QStringLiteral("first"));
    QCOMPARE(first.Create(file), OpenResult::kOk);
    Database second(QStringLiteral("second"));
    QCOMPARE(second.Open(file), OpenResult::kLocked);
    first.Close();
    QCOMPARE(second.Open(file), OpenResult::kOk);
  }

  void damagedFilesAreLeftAlone_data() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("noise") << QByteArray(4096, '\x5a');
    QTest::newRow("empty file") << QByteArray();
    QByteArray truncated;
    {
      const QString tmp = Path(QStringLiteral("full.sqlite"));
      Database db(QStringLiteral("maker"));
      db.Create(tmp);
      db.Run(QStringLiteral("INSERT INTO Log (R, TelT) VALUES (1, '0912')"));
      db.Close();
      QFile f(tmp);
      f.open(QIODevice::ReadOnly);
      truncated = f.readAll().left(3000);
    }
    QTest::newRow("truncated database") << truncated;
  }
  void damagedFilesAreLeftAlone() {
    QFETCH(QByteArray, content);
    const QString file = Path(QStringLiteral("bad.sqlite"));
    QFile::remove(file);
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    Database db(QStringLiteral("bad"));
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
    QVERIFY(!db.IsOpen());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
  }

  void largeTruncatedFileIsRefused() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    // A year too large to read whole at every start is still refused when its end is missing.
    const QString file = Path(QStringLiteral("large.sqlite"));
    {
      Database db(QStringLiteral("large_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO Log (R, AddT) VALUES (1, randomblob(40 * 1024 * 1024))"));
    }
    QVERIFY(QFileInfo(file).size() > 40 * 1024 * 1024);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    {
      Database db(QStringLiteral("large_whole"));
      QCOMPARE(db.Open(file), OpenResult::kOk);
      QCOMPARE(db.Scalar(QStringLiteral("SELECT length(AddT) FROM Log")).toInt(), 40 * 1024 * 1024);
    }
    QVERIFY(QFile::resize(file, QFileInfo(file).size() - 8 * 4096));
    Database db(QStringLiteral("large_cut"));
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
    QVERIFY(!db.IsOpen());
  }

  void foreignDatabaseIsDamaged() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    const QString file = Path(QStringLiteral("foreign.sqlite"));
    {
      Database maker(QStringLiteral("foreign_maker"));
      maker.Create(Path(QStringLiteral("tmp_foreign.sqlite")));
      maker.Close();
      QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
      raw.setDatabaseName(file);
      QVERIFY(raw.open());
      QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE Other (x)"));
      raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    Database db(QStringLiteral("foreign"));
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
  }

  void columnTypesCompareAsTheProgramExpects() {
    Database db(QStringLiteral("types"));
    QCOMPARE(db.Create(Path(QStringLiteral("types.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO R_AS (Code, Komo) VALUES ('007', '1500')"));
    db.Run(QStringLiteral("INSERT INTO R_AS (Code, Komo) VALUES ('7', '90')"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Komo>=:P1"), {{QStringLiteral(":P1"), 200}}).toInt(), 1);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Komo FROM R_AS WHERE Code=:P1"), {{QStringLiteral(":P1"), QStringLiteral("007")}}).toInt(), 1500);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Code='7'")).toInt(), 1);
  }

  void transactionRollsBackOnError() {
    Database db(QStringLiteral("tx"));
    QCOMPARE(db.Create(Path(QStringLiteral("tx.sqlite"))), OpenResult::kOk);
    try {
      Transaction outer(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
      {
        Transaction inner(db);
        db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
        inner.Commit();
      }
      db.Run(QStringLiteral("INSERT INTO NoSuchTable VALUES (3)"));
      outer.Commit();
      QFAIL("the faulty statement did not throw");
    } catch (const DbError&) {
    }
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 0);
    QCOMPARE(db.TransactionDepth(), 0);
  }

  void pendingReadDoesNotBlockWrites() {
    // A long list is read a slice at a time while the operator goes on working: writes on the
    // same connection commit and roll back meanwhile, and the reading goes on.
    Database db(QStringLiteral("pending"));
    QCOMPARE(db.Create(Path(QStringLiteral("pending.sqlite"))), OpenResult::kOk);
    for (int i = 0; i < 600; ++i) db.Run(QStringLiteral("INSERT INTO Customer (R) VALUES (:P1)"), {{QStringLiteral(":P1"), i}});
    QSqlQuery list(db.Connection());
    QVERIFY(list.exec(QStringLiteral("SELECT R FROM Customer ORDER BY R")));
    QVERIFY(list.next());
    {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
      t.Commit();
    }
    try {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
      db.Run(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
      t.Commit();
    } catch (const DbError&) {
    }
    int read = 1;
    while (list.next()) ++read;
    QCOMPARE(read, 600);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 1);
  }

  void keptStatementsFollowTheirBindsAndTheirConnection() {
    // A kept statement runs again with new values, a reader of it is not disturbed by a second
    // run of the same text, a failure leaves it usable, and a new file is read through a new one.
    const QString sql = QStringLiteral("SELECT R FROM Log WHERE DateT=:P1 ORDER BY R");
    Database db(QStringLiteral("kept"));
    QCOMPARE(db.Create(Path(QStringLiteral("kept1.sqlite"))), OpenResult::kOk);
    for (int r = 1; r <= 3; ++r) {
      db.RunKept(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (:P1, :P2)"),
                 {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), r < 3 ? QStringLiteral("a") : QStringLiteral("b")}});
    }
    {
      KeptQuery outer = db.RunKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}});
      QVERIFY(outer->next());
      QCOMPARE(outer->value(0).toInt(), 1);
      QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("b")}}).toInt(), 3);
      QVERIFY(outer->next());
      QCOMPARE(outer->value(0).toInt(), 2);
      QVERIFY(!outer->next());
    }
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("b")}}).toInt(), 3);
    QVERIFY(!db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("c")}}).isValid());
    // Kept statements do not hold the file: a transaction commits and the count sees it.
    {
      Transaction t(db);
      db.RunKept(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (:P1, :P2)"),
                 {{QStringLiteral(":P1"), 4}, {QStringLiteral(":P2"), QStringLiteral("a")}});
      t.Commit();
    }
    QCOMPARE(db.ScalarKept(QStringLiteral("SELECT count(*) FROM Log WHERE DateT=:P1"), {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 3);
    QVERIFY_THROWS_EXCEPTION(DbError, db.RunKept(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 1);

    QCOMPARE(db.Create(Path(QStringLiteral("kept2.sqlite"))), OpenResult::kOk);
    QVERIFY(!db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).isValid());
    db.Run(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (9, 'a')"));
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 9);
    db.Close();
    QVERIFY_THROWS_EXCEPTION(DbError, db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}));
  }

  void upgradeAddsMissingColumnsOnly() {
    const QString file = Path(QStringLiteral("old.sqlite"));
    {
      Database db(QStringLiteral("old_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      // An older file: KarRozA and Customer without the later columns.
      db.Run(QStringLiteral("DROP TABLE KarRozA"));
      db.Run(QStringLiteral("CREATE TABLE KarRozA (RR INTEGER, R INTEGER, Tarekh TEXT, Sal INTEGER, Mah INTEGER, "
                            "Roz INTEGER, Code_M INTEGER, Price NUMERIC, Code_R TEXT, Tas INTEGER)"));
      db.Run(QStringLiteral("INSERT INTO KarRozA (RR, Tarekh, Price) VALUES (1, '1405/01/01', 5000)"));
      db.Run(QStringLiteral("DROP TABLE Customer"));
      db.Run(QStringLiteral("CREATE TABLE Customer (R INTEGER, Code TEXT, Tel TEXT, Tel2 TEXT, Tel3 TEXT, MB INTEGER)"));
      db.Run(QStringLiteral("PRAGMA user_version=0"));
    }
    Database db(QStringLiteral("old"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    OpenDatabaseTables(db);  // a second run finds every column present
    for (const QString& col : {QStringLiteral("TMO"), QStringLiteral("DTO"), QStringLiteral("DTI"), QStringLiteral("TMI"),
                               QStringLiteral("TKM"), QStringLiteral("TKS")}) {
      db.Run(QStringLiteral("SELECT %1 FROM KarRozA").arg(col));
    }
    db.Run(QStringLiteral("SELECT Tel3, Tel4, Tel5 FROM Customer"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Price FROM KarRozA WHERE RR=1")).toInt(), 5000);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void upgradeFromVersionOneAddsSearchIndexes() {
    const QString file = Path(QStringLiteral("v1.sqlite"));
    const QString kSearchIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN ('ix_customer_code_nc', "
        "'ix_customer_tel_nc', 'ix_customer_tel2_nc', 'ix_customer_tel3_nc', 'ix_customer_name_f', "
        "'ix_customer_family_f', 'ix_customer_joined_f', 'ix_customer_address_f')");
    {
      Database db(QStringLiteral("v1_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      QCOMPARE(db.Scalar(kSearchIndexes).toInt(), 8);
      for (const char* name : {"ix_customer_code_nc", "ix_customer_tel_nc", "ix_customer_tel2_nc", "ix_customer_tel3_nc",
                               "ix_customer_name_f", "ix_customer_family_f", "ix_customer_joined_f",
                               "ix_customer_address_f"}) {
        db.Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
      }
      db.Run(QStringLiteral("PRAGMA user_version=1"));
    }
    Database db(QStringLiteral("v1"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    QCOMPARE(db.Scalar(kSearchIndexes).toInt(), 8);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void upgradeFromVersionTwoAddsOrderIndexes() {
    const QString file = Path(QStringLiteral("v2.sqlite"));
    const QString kOrderIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN ('ix_customer_name_o', "
        "'ix_customer_family_o', 'ix_customer_family_name_o', 'ix_customer_address_o', 'ix_customer_tels_o')");
    {
      Database db(QStringLiteral("v2_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      QCOMPARE(db.Scalar(kOrderIndexes).toInt(), 5);
      for (const char* name : {"ix_customer_name_o", "ix_customer_family_o", "ix_customer_family_name_o",
                               "ix_customer_address_o", "ix_customer_tels_o"}) {
        db.Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
      }
      db.Run(QStringLiteral("PRAGMA user_version=2"));
    }
    Database db(QStringLiteral("v2"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    QCOMPARE(db.Scalar(kOrderIndexes).toInt(), 5);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void typedTextIsFoldedAndLiteral_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("persian yeh typed") << QString::fromUtf8("علي") << QString::fromUtf8("عل\u06CC") << true;
    QTest::newRow("persian kaf typed") << QString::fromUtf8("كريم") << QString::fromUtf8("\u06A9ر") << true;
    QTest::newRow("persian digits") << QStringLiteral("0912") << QString::fromUtf8("۰۹۱") << true;
    QTest::newRow("percent is literal") << QStringLiteral("ab") << QStringLiteral("%") << false;
    QTest::newRow("underscore is literal") << QStringLiteral("ab") << QStringLiteral("_b") << false;
    QTest::newRow("quote is literal") << QStringLiteral("o'hara") << QStringLiteral("o'h") << true;
    QTest::newRow("backslash is literal") << QStringLiteral("a\\b") << QStringLiteral("a\\") << true;
  }
  void typedTextIsFoldedAndLiteral() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    Database db(QStringLiteral("fold"));
    db.Remove(Path(QStringLiteral("fold.sqlite")));
    QCOMPARE(db.Create(Path(QStringLiteral("fold.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO Customer (Name) VALUES (:P1)"), {{QStringLiteral(":P1"), stored}});
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM Customer WHERE %1 LIKE :P1 ESCAPE '\\'")
                            .arg(FoldedColumnSql(QStringLiteral("Name")));
    QCOMPARE(db.Scalar(sql, {{QStringLiteral(":P1"), LikePrefixPattern(typed)}}).toInt() == 1, matches);
  }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
