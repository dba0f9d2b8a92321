// Grids whose texts are measured once (ui/text_measures.h) size their columns and titles exactly
// as the standard grid does, for every kind of text, after the texts change and after the font
// changes; repeated texts are measured once.
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "ui/text_measures.h"

using namespace cabdesk;

namespace {

// Two grids over two models with the same rows: a standard one and one with KeepTextMeasures.
struct Pair {
  QStandardItemModel plain_model, kept_model;
  QTableView plain, kept;
  Pair() {
    plain.setModel(&plain_model);
    kept.setModel(&kept_model);
    plain.horizontalHeader()->setStretchLastSection(true);
    kept.horizontalHeader()->setStretchLastSection(true);
    KeepTextMeasures(&kept);
    for (QTableView* v : {&plain, &kept}) {
      v->resize(900, 400);
      v->show();
    }
  }
  void Fill(const QStringList& titles, const QList<QStringList>& rows) {
    for (QStandardItemModel* m : {&plain_model, &kept_model}) {
      m->clear();
      m->setHorizontalHeaderLabels(titles);
      for (const QStringList& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : row) items << new QStandardItem(text);
        m->appendRow(items);
      }
    }
  }
  void Size() {
    plain.resizeColumnsToContents();
    kept.resizeColumnsToContents();
  }
  // Every column but the stretched last one, and the header's height.
  void Compare() const {
    const int columns = plain_model.columnCount();
    QCOMPARE(kept_model.columnCount(), columns);
    for (int c = 0; c + 1 < columns; ++c) {
      QCOMPARE(kept.horizontalHeader()->sectionSize(c), plain.horizontalHeader()->sectionSize(c));
    }
    QCOMPARE(kept.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    for (int r = 0; r < plain_model.rowCount(); ++r) {
      for (int c = 0; c < columns; ++c) {
        QCOMPARE(kept.sizeHintForIndex(kept_model.index(r, c)), plain.sizeHintForIndex(plain_model.index(r, c)));
      }
    }
  }
};

}  // namespace

class TextMeasuresTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

  void sameSizesAsTheStandardGrid_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("first");
    QTest::addColumn<QList<QStringList>>("then");
    const QStringList titles = {QStringLiteral("تاريخ تماس"), QStringLiteral("شماره تلفن"), QStringLiteral("نام مشتري"),
                                QStringLiteral("x")};
    QTest::newRow("persian names, digits, empty")
        << titles
        << QList<QStringList>{{QStringLiteral("1405/01/01"), QStringLiteral("09121234567"), QStringLiteral("محمدرضا"), {}},
                              {QStringLiteral("1405/01/02"), QStringLiteral("0211"), QStringLiteral("علي"), {}},
                              {QString(), QString(), QString(), {}}}
        << QList<QStringList>{{QStringLiteral("1405/12/29"), QStringLiteral("02144561050"), QStringLiteral("زهرا"), {}},
                              {QStringLiteral("1405/01/02"), QStringLiteral("09121234567"), QStringLiteral("علي"), {}}};
    QTest::newRow("long and mixed texts")
        << QStringList{QStringLiteral("a"), QStringLiteral("خيلي بلند عنوان ستون"), QStringLiteral("b")}
        << QList<QStringList>{{QString(300, QChar(0x0645)), QStringLiteral("abc 123 سلام"), QStringLiteral("ي ك ی ک")}}
        << QList<QStringList>{{QStringLiteral("abc 123 سلام"), QString(300, QChar(0x0645)), QStringLiteral("۰۱۲۳۴۵۶۷۸۹")}};
    QTest::newRow("titles change, texts the same")
        << titles << QList<QStringList>{{QStringLiteral("09121234567"), QStringLiteral("علي"), QStringLiteral("1"), {}}}
        << QList<QStringList>{{QStringLiteral("09121234567"), QStringLiteral("علي"), QStringLiteral("1"), {}}};
  }
  void sameSizesAsTheStandardGrid() {
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, first);
    QFETCH(QList<QStringList>, then);
    Pair p;
    p.Fill(titles, first);
    p.Size();
    p.Compare();
    // New rows (and, in one row, new titles) after sizes were kept: still the standard sizes.
    QStringList other_titles = titles;
    if (QString(QTest::currentDataTag()).startsWith(QLatin1String("titles"))) other_titles.first() += QStringLiteral(" بلندتر");
    p.Fill(other_titles, then);
    p.Size();
    p.Compare();
  }

  void followsTheFont_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("larger") << 20;
    QTest::newRow("smaller") << 6;
  }
  void followsTheFont() {
    QFETCH(int, points);
    Pair p;
    const QList<QStringList> rows = {{QStringLiteral("محمدرضا"), QStringLiteral("09121234567"), QStringLiteral("x")}};
    p.Fill({QStringLiteral("نام مشتري"), QStringLiteral("شماره تلفن"), QStringLiteral("x")}, rows);
    p.Size();
    const int before = p.kept.horizontalHeader()->sectionSize(0);
    QFont f = p.kept.font();
    f.setPointSize(points);
    p.plain.setFont(f);
    p.kept.setFont(f);
    p.plain.horizontalHeader()->setFont(f);
    p.kept.horizontalHeader()->setFont(f);
    p.Size();
    p.Compare();
    QVERIFY(p.kept.horizontalHeader()->sectionSize(0) != before);
  }

  void repeatedTextsMeasuredOnce() {
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("نام"), QStringLiteral("نام")});
    const QStringList names = {QStringLiteral("علي"), QStringLiteral("زهرا"), QStringLiteral("حسن")};
    for (int r = 0; r < 90; ++r) {
      model.appendRow({new QStandardItem(names[r % 3]), new QStandardItem(names[(r + 1) % 3])});
    }
    QTableView grid;
    grid.setModel(&model);
    KeepTextMeasures(&grid);
    grid.show();
    grid.resizeColumnsToContents();
    auto* delegate = dynamic_cast<TextCellDelegate*>(grid.itemDelegate());
    auto* header = dynamic_cast<TextHeaderView*>(grid.horizontalHeader());
    QVERIFY(delegate && header);
    QCOMPARE(delegate->KeptSizes(), 3);
    QCOMPARE(header->KeptSizes(), 1);
  }

  void headerKeepsItsSettings_data() {
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("precision");
    QTest::newRow("stretched, shown, rows in view") << true << false << 0;
    QTest::newRow("not stretched, hidden, default") << false << true << 1000;
  }
  void headerKeepsItsSettings() {
    QFETCH(bool, stretch);
    QFETCH(bool, hidden);
    QFETCH(int, precision);
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->setStretchLastSection(stretch);
    grid.horizontalHeader()->setHidden(hidden);
    grid.horizontalHeader()->setResizeContentsPrecision(precision);
    const bool clickable = grid.horizontalHeader()->sectionsClickable();
    KeepTextMeasures(&grid);
    QHeaderView* h = grid.horizontalHeader();
    QVERIFY(dynamic_cast<TextHeaderView*>(h));
    QCOMPARE(h->stretchLastSection(), stretch);
    QCOMPARE(h->isHidden(), hidden);
    QCOMPARE(h->resizeContentsPrecision(), precision);
    QCOMPARE(h->sectionsClickable(), clickable);
    QCOMPARE(h->count(), 3);
    QCOMPARE(h->model(), grid.model());
  }
};

QTEST_MAIN(TextMeasuresTest)
#include "tst_text_measures_ui.moc"
