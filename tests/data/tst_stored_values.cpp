// Numbers read back as the file gives them: a whole number never shows as "2e+05", whether it
// comes from the file's number column or from a server's numeric one.
#include <QtTest>

#include <QSqlQuery>
#include <cmath>
#include <limits>

#include "data/database.h"
#include "data/stored_values.h"
#include <QTemporaryDir>

using namespace cabdesk;

class StoredValuesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void valuesAndTexts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("round fare") << QVariant(200000.0) << int(QMetaType::LongLong) << "200000";
    QTest::newRow("a million") << QVariant(1500000.0) << int(QMetaType::LongLong) << "1500000";
    QTest::newRow("negative") << QVariant(-100000.0) << int(QMetaType::LongLong) << "-100000";
    QTest::newRow("zero") << QVariant(0.0) << int(QMetaType::LongLong) << "0";
    QTest::newRow("fraction") << QVariant(20000.5) << int(QMetaType::Double) << "20000.5";
    QTest::newRow("small fraction") << QVariant(0.25) << int(QMetaType::Double) << "0.25";
    QTest::newRow("beyond exact integers") << QVariant(1e300) << int(QMetaType::Double) << "1e+300";
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << int(QMetaType::Double)
                                  << "nan";
    QTest::newRow("integer kept") << QVariant(qlonglong(7)) << int(QMetaType::LongLong) << "7";
    QTest::newRow("text kept") << QVariant(QStringLiteral("1e5")) << int(QMetaType::QString) << "1e5";
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << int(QMetaType::Double) << "";
  }
  void valuesAndTexts() {
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, text);
    const QVariant stored = StoredValue(value);
    QCOMPARE(stored.typeId(), type);
    QCOMPARE(stored.isNull(), value.isNull());
    QCOMPARE(StoredValueText(value), text);
  }

  // A fare and a commission written by the program and read back on this run's database (the
  // file, or a server whose numeric columns give doubles): the grid model and the text boxes show
  // the file's texts.
  void faresReadBackAsWritten() {
    QTemporaryDir dir;
    Database db(QStringLiteral("stored_values"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("year.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Price, Komo) VALUES (1, 1, :P1, :P2), (2, 2, :P3, :P4)"),
               {{QStringLiteral(":P1"), 200000}, {QStringLiteral(":P2"), 20000.5},
                {QStringLiteral(":P3"), 1000000}, {QStringLiteral(":P4"), 0}});
    QSqlQuery q = db.Run(QStringLiteral("SELECT Price, Komo FROM KarRozA ORDER BY RR"));
    QStringList texts;
    while (q.next()) texts << StoredValueText(q.value(0)) + QLatin1Char('|') + StoredValueText(q.value(1));
    QCOMPARE(texts, QStringList({"200000|20000.5", "1000000|0"}));

    StoredValueModel model;
    model.setQuery(db.RunForModel(QStringLiteral("SELECT Price, Komo FROM KarRozA ORDER BY RR")));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).typeId(), int(QMetaType::LongLong));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("200000"));
    QCOMPARE(model.data(model.index(0, 1)).toDouble(), 20000.5);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("1000000"));
  }
};

QTEST_MAIN(StoredValuesTest)
#include "tst_stored_values.moc"
