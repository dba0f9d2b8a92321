// Grids whose texts are measured once (ui/text_measures.h) size their columns and titles exactly
// as the standard grid does, for every kind of text, after the texts change and after the font
// changes; repeated texts are measured once. Their cells painted from kept layouts give the very
// pixels of the standard painting, in plain grids of every kind of cell and in the call archive,
// the open call list and a driver's account, with a selected row and the focus.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <functional>

#include "accounts/driver_account_window.h"
#include "accounts/settlement_fixture.h"
#include "calls/call_archive_window.h"
#include "calls/call_list_window.h"
#include "calls/call_log.h"
#include "support/test_support.h"
#include "ui/program_look.h"
#include "ui/text_measures.h"

using namespace cabdesk;

namespace {

// Fills a grid's model and sets the grid up (its selection, focus, options) for one painting case.
using Setup = std::function<void(QStandardItemModel*, QTableView*)>;

// Null when the grid's delegate is not a TextCellDelegate. Callers check it before calling
// KeptPaints, KeptLayouts or KeptSizes on it.
TextCellDelegate* KeptDelegate(QTableView* grid) { return dynamic_cast<TextCellDelegate*>(grid->itemDelegate()); }

// The grid as the kept painting and as the standard painting draw it, and how many pixels differ.
struct Paintings {
  QImage kept, standard;
  // How far the delegate's KeptPaints counter rose during the kept grab only, so cells painted in
  // the standard grab are not counted.
  int kept_cells = 0;
  // -1 when the two images differ in size; otherwise the number of pixels whose ARGB values are
  // not equal.
  int differing = 0;
};

// Grabs the grid twice, kept painting first and standard second. It then turns kept painting back
// on, so the grid is left painting as before, which matters when a test paints the same grid
// again.
Paintings PaintBothWays(QTableView* grid) {
  TextCellDelegate* delegate = KeptDelegate(grid);
  Paintings p;
  // With no TextCellDelegate both images stay null, and differing and kept_cells stay 0.
  if (!delegate) return p;
  const int kept_before = delegate->KeptPaints();
  delegate->SetKeptPainting(true);
  // Converting both grabs to ARGB32 lets each scan line be read as an array of QRgb and compared
  // whole, whatever format grab() gives.
  p.kept = grid->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  p.kept_cells = delegate->KeptPaints() - kept_before;
  delegate->SetKeptPainting(false);
  p.standard = grid->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  delegate->SetKeptPainting(true);
  // A size mismatch is reported as -1 rather than counted, because the pixel loop indexes both
  // images with the kept image's width and height.
  if (p.kept.size() != p.standard.size()) {
    p.differing = -1;
    return p;
  }
  // Each pixel counts once however many of its channels differ. A 700 by 260 grab holds 182000
  // pixels, and every one must match for the tests' comparison with 0 to pass.
  for (int y = 0; y < p.kept.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(p.kept.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(p.standard.constScanLine(y));
    for (int x = 0; x < p.kept.width(); ++x) p.differing += a[x] != b[x] ? 1 : 0;
  }
  // With CABDESK_SHOT_DIR set, both paintings are kept for a look.
  const QString dir = qEnvironmentVariable("CABDESK_SHOT_DIR");
  if (!dir.isEmpty()) {
    // The file name is the test function and the data tag, with spaces turned to underscores. For
    // example, keptPaintingMatchesTheStandard with the tag "disabled grid" gives
    // "keptPaintingMatchesTheStandard-disabled_grid-kept.png" and "...-standard.png".
    const QString tag = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    p.kept.save(dir + QLatin1Char('/') + tag + QStringLiteral("-kept.png"));
    p.standard.save(dir + QLatin1Char('/') + tag + QStringLiteral("-standard.png"));
  }
  return p;
}

// Makes the grid's window active and the grid the focus, so its current cell has the focus.
bool Focus(QTableView* grid) {
  // Activation happens asynchronously, so the wait is needed before setFocus. It returns false if
  // the window does not become active in time.
  grid->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(grid->window())) return false;
  grid->setFocus(Qt::OtherFocusReason);
  // Checked rather than assumed: a grid that cannot take focus, such as a disabled one, would
  // otherwise be painted without the focus the test means to show.
  return grid->hasFocus();
}

// One QStandardItem per text, empty texts included, so every row has as many cells as it has
// strings. appendRow hands the items to the model.
void Rows(QStandardItemModel* m, const QList<QStringList>& rows) {
  for (const QStringList& row : rows) {
    QList<QStandardItem*> items;
    for (const QString& text : row) items << new QStandardItem(text);
    m->appendRow(items);
  }
}

// Four rows of six cells, matching the six titles in keptPaintingMatchesTheStandard. They mix
// Latin and Persian digits, the Arabic and Persian forms of yeh and kaf, Latin text beside
// Persian, an empty cell in two places, and parentheses.
const QList<QStringList> kPersianRows = {
    {QStringLiteral("1"), QStringLiteral("1405/09/03"), QStringLiteral("10:42:07"), QStringLiteral("09121234567"),
     QStringLiteral("محمدرضا"), QStringLiteral("كريمي")},
    {QStringLiteral("2"), QStringLiteral("1405/09/03"), QStringLiteral("10:43:55"), QStringLiteral("02144561050"),
     QStringLiteral("زهرا"), QStringLiteral("احمدي نژاد")},
    {QStringLiteral("1"), QStringLiteral("۱۴۰۵/۰۹/۰۴"), QStringLiteral("۱۱:۰۰"), QStringLiteral("abc 123 سلام"),
     QStringLiteral("ي ك ی ک"), QString()},
    {QStringLiteral("2"), QStringLiteral("1405/09/04"), QString(), QStringLiteral("ناشناس"), QStringLiteral("علي"),
     QStringLiteral("فرودگاه (مهرآباد)")}};

}  // namespace

// QTest::addColumn<Setup> and QFETCH need Setup registered as a metatype. The macro must stand at
// global scope, which is why the anonymous namespace is closed around it and then opened again.
Q_DECLARE_METATYPE(Setup)

namespace {

// Two grids over two models with the same rows: a standard one and one with KeepTextMeasures.
struct Pair {
  // Two models, because a QStandardItem belongs to one model only. Both are filled with identical
  // texts, so any difference in size comes from how the kept grid measures them.
  QStandardItemModel plain_model, kept_model;
  QTableView plain, kept;
  Pair() {
    plain.setModel(&plain_model);
    kept.setModel(&kept_model);
    plain.horizontalHeader()->setStretchLastSection(true);
    kept.horizontalHeader()->setStretchLastSection(true);
    // Only the kept grid gets kept measures; plain is the reference that every comparison is made
    // against.
    KeepTextMeasures(&kept);
    for (QTableView* v : {&plain, &kept}) {
      // Both grids are shown at the same size, so the stretched last section and the header are
      // laid out under the same conditions.
      v->resize(900, 400);
      v->show();
    }
  }
  // clear() drops the titles as well as the rows, so each Fill starts both models from nothing.
  // Each model gets its own new items.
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
  // Resizing is where column widths are taken from measured texts. Calling it after every Fill
  // makes the kept grid measure, or reuse, its texts again.
  void Size() {
    plain.resizeColumnsToContents();
    kept.resizeColumnsToContents();
  }
  // Every column but the stretched last one, and the header's height.
  void Compare() const {
    // The last column is skipped because stretching gives it the leftover width rather than a
    // width from its contents.
    const int columns = plain_model.columnCount();
    QCOMPARE(kept_model.columnCount(), columns);
    for (int c = 0; c + 1 < columns; ++c) {
      QCOMPARE(kept.horizontalHeader()->sectionSize(c), plain.horizontalHeader()->sectionSize(c));
    }
    // The header's size hint includes the titles' height, so a title measured differently in the
    // kept header shows up here.
    QCOMPARE(kept.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    for (int r = 0; r < plain_model.rowCount(); ++r) {
      for (int c = 0; c < columns; ++c) {
        // Every cell is compared, the last column's included, since a cell's size hint does not
        // depend on stretching.
        QCOMPARE(kept.sizeHintForIndex(kept_model.index(r, c)), plain.sizeHintForIndex(plain_model.index(r, c)));
      }
    }
  }
};

}  // namespace

class TextMeasuresTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // Set for the whole application before any grid exists, so every grid here lays out right to
    // left unless a setup changes its own direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The program's own look (its style and palette), as every window is painted.
    SetUpProgramLook(*qApp);
  }

  // Each kind of cell painted both ways on the same grid: not one pixel differs. Plain cells are
  // painted from kept layouts; the kinds the kept painting leaves alone still come out the same.
  void keptPaintingMatchesTheStandard_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("kept_cells");  // whether some cells must be painted from kept layouts
    // Row 1 is selected and the current cell (1, 4) lies inside it, so the focus frame is drawn on
    // a selected cell.
    QTest::newRow("persian and digits, row selected, focus") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      v->selectRow(1);
      v->setCurrentIndex(m->index(1, 4));
    }) << true;
    QTest::newRow("left to right, a row selected") << Setup([](QStandardItemModel* m, QTableView* v) {
      // Only this grid is switched to left to right; the application stays right to left.
      v->setLayoutDirection(Qt::LeftToRight);
      Rows(m, kPersianRows);
      v->selectRow(2);
    }) << true;
    QTest::newRow("aligned right, centred, top and bottom") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      const Qt::Alignment ways[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop,
                                    Qt::AlignHCenter | Qt::AlignBottom};
      for (int r = 0; r < m->rowCount(); ++r) {
        // Alignments cycle along rows and columns through ways[(r + c) % 4]. For example, cell (1,
        // 2) takes ways[3], centred horizontally and at the bottom. The 40-pixel rows leave room
        // for top, centre and bottom to differ.
        for (int c = 0; c < m->columnCount(); ++c) m->item(r, c)->setTextAlignment(ways[(r + c) % 4]);
      }
      v->verticalHeader()->setDefaultSectionSize(40);
      v->setCurrentIndex(m->index(0, 3));
    }) << true;
    QTest::newRow("colours of their own, greyed row selected") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      for (int c = 0; c < m->columnCount(); ++c) {
        // Row 1 gets a grey background and text while it is the selected row; row 3 gets red text
        // and stays unselected.
        m->item(1, c)->setBackground(QColor(0xd6, 0xd6, 0xd6));
        m->item(1, c)->setForeground(QColor(0x80, 0x80, 0x80));
        m->item(3, c)->setForeground(QColor(0xc0, 0, 0));
      }
      v->selectRow(1);
    }) << true;
    QTest::newRow("alternating rows, no word wrap, no grid") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      v->setAlternatingRowColors(true);
      v->setWordWrap(false);
      v->setShowGrid(false);
      v->selectRow(3);
    }) << true;
    QTest::newRow("disabled grid") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      v->selectRow(0);
      v->setEnabled(false);
    }) << true;
    QTest::newRow("elided, wrapped and two-line texts") << Setup([](QStandardItemModel* m, QTableView* v) {
      // A 200-letter text and a long title-like phrase in 60-pixel columns force eliding and
      // wrapping. The third cell has an explicit line break, and 50-pixel rows leave room for two
      // lines. Only the first three columns are narrowed.
      Rows(m, {{QString(200, QChar(0x0645)), QStringLiteral("خيلي بلند عنوان ستون كه جا نمي شود"),
                QStringLiteral("first\nsecond"), QStringLiteral("x")}});
      for (int c = 0; c < 3; ++c) v->setColumnWidth(c, 60);
      v->verticalHeader()->setDefaultSectionSize(50);
      v->setCurrentIndex(m->index(0, 0));
    }) << true;
    QTest::newRow("check boxes, icons, fonts of their own") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      // The check box, icon and bold font sit on different rows of column 4, so each kind of cell
      // is painted next to plain cells.
      m->item(0, 4)->setCheckable(true);
      m->item(0, 4)->setCheckState(Qt::Checked);
      QPixmap dot(8, 8);
      dot.fill(Qt::red);
      m->item(1, 4)->setIcon(QIcon(dot));
      QFont bold = v->font();
      bold.setBold(true);
      m->item(2, 4)->setFont(bold);
      v->selectRow(0);
    }) << true;
    QTest::newRow("a style sheet on the grid") << Setup([](QStandardItemModel* m, QTableView* v) {
      Rows(m, kPersianRows);
      v->setStyleSheet(QStringLiteral("QTableView { background: #ffffe0; }"));
      v->selectRow(0);
    }) << false;
  }
  void keptPaintingMatchesTheStandard() {
    QFETCH(Setup, setup);
    QFETCH(bool, kept_cells);
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("خط"), QStringLiteral("تاريخ"), QStringLiteral("زمان"),
                                     QStringLiteral("تلفن"), QStringLiteral("نام"), QStringLiteral("نام خانوادگي")});
    QTableView grid;
    grid.setModel(&model);
    // KeepTextMeasures is applied before setup runs, so whatever setup changes, such as layout
    // direction, style sheet, enabled state or fonts, is changed on a grid that already keeps its
    // measures.
    KeepTextMeasures(&grid);
    setup(&model, &grid);
    grid.resize(700, 260);
    grid.show();
    // The window must be exposed before grab() can paint it as it appears on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const bool enabled = grid.isEnabled();
    // A disabled grid cannot take focus, so Focus is only required when the grid is enabled.
    QVERIFY(!enabled || Focus(&grid));
    const Paintings p = PaintBothWays(&grid);
    QCOMPARE(p.differing, 0);
    // Equality with the expected flag also catches kept layouts being used where none should be.
    QCOMPARE(p.kept_cells > 0, kept_cells);
  }

  // The three windows that keep their grids' measures, with Persian rows, a selected row and the
  // focus in the grid: painted from kept layouts, the same pixels as the standard painting.
  void windowsPaintAsTheStandard_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("call archive") << QStringLiteral("archive");
    QTest::newRow("open call list") << QStringLiteral("list");
    QTest::newRow("driver account") << QStringLiteral("account");
  }
  void windowsPaintAsTheStandard() {
    QFETCH(QString, window);
    testing::TestApp app;
    const QStringList names = {QStringLiteral("محمدرضا"), QStringLiteral("زهرا"), QStringLiteral("علي"),
                               QStringLiteral("حسن")};
    const QStringList families = {QStringLiteral("كريمي"), QStringLiteral("احمدي نژاد"), QStringLiteral("رستمي"),
                                  QStringLiteral("كاظمي")};
    std::unique_ptr<QDialog> shown;
    if (window == QLatin1String("archive")) {
      for (int i = 0; i < 30; ++i) {
        app.db.Run(QStringLiteral("INSERT INTO Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT) "
                                  "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                   {{QStringLiteral(":P1"), i + 1},
                    {QStringLiteral(":P2"), 1 + i % 2},
                    {QStringLiteral(":P3"), QString::number(100 + i % 7)},
                    {QStringLiteral(":P4"), QStringLiteral("1405/09/%1").arg(1 + i % 9, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral(":P5"), QStringLiteral("1%1:%2:00").arg(i % 10).arg(10 + i, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral(":P6"), QStringLiteral("0912%1").arg(1234500 + i % 5)},
                    {QStringLiteral(":P7"), names[i % 4]},
                    {QStringLiteral(":P8"), families[i % 3]}});
      }
      shown = std::make_unique<CallArchiveWindow>(app.ctx, ArchivePrintHook{});
    } else if (window == QLatin1String("list")) {
      for (int i = 0; i < 4; ++i) {
        // Four customers whose phones run from "09121234500" to "09121234503", so most logged
        // calls below match a customer.
        app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name, Family, Tel, Address) "
                                  "VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"),
                   {{QStringLiteral(":P1"), i + 1},
                    {QStringLiteral(":P2"), QString::number(i + 1)},
                    {QStringLiteral(":P3"), names[i]},
                    {QStringLiteral(":P4"), families[i % 3]},
                    {QStringLiteral(":P5"), QStringLiteral("0912123450%1").arg(i)},
                    {QStringLiteral(":P6"), QStringLiteral("تهران، خيابان آزادي")}});
      }
      SilentRinger silent;
      for (int i = 0; i < 12; ++i) {
        LogIncomingCall(app.db, app.state, app.ctx.clock, silent, 1 + i % 2,
                        i % 5 == 4 ? QStringLiteral("02144561050") : QStringLiteral("0912123450%1").arg(i % 4));
      }
      shown = std::make_unique<CallListWindow>(app.ctx, nullptr);
    } else {
      testing::AddSettlementDriver(app.db, QStringLiteral("7"), names[3], families[0]);
      for (int i = 0; i < 12; ++i) {
        testing::Trip t;
        t.date = QStringLiteral("1405/09/%1").arg(1 + i, 2, 10, QLatin1Char('0'));
        t.driver = QStringLiteral("7");
        t.pardakht = words::kPardakhtUnpaid;
        // Twelve unpaid trips dated "1405/09/01" to "1405/09/12", with prices and komo rising by
        // step. For example, i = 3 gives a price of 57500 and a komo of 5750.
        t.price = 50000 + 2500 * i;
        t.komo = 5000 + 250 * i;
        testing::AddTrip(app.db, t);
      }
      auto account = std::make_unique<DriverAccountWindow>(app.ctx, AccountLinks{});
      account->SetDriver(QStringLiteral("7"), names[3]);
      // The account is filled before it is shown, so its grid already has rows when the window is
      // exposed.
      account->ShowDriverAccount();
      shown = std::move(account);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // Each of the three windows is expected to name its grid "DBGrid1".
    auto* grid = shown->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid && KeptDelegate(grid));
    // Row 2 must exist and have rows on both sides of it, so the selection is painted among
    // unselected rows.
    QVERIFY(grid->model()->rowCount() >= 4);
    QVERIFY(Focus(grid));
    // ClearAndSelect with Rows selects all of row 2 and makes its first cell current, replacing
    // any selection the window made itself.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(2, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Lets the selection change and the repaint it causes be handled before the selection is
    // checked and the grid grabbed.
    QApplication::processEvents();
    QVERIFY(grid->selectionModel()->isRowSelected(2, QModelIndex()));
    const Paintings p = PaintBothWays(grid);
    QCOMPARE(p.differing, 0);
    QVERIFY(p.kept_cells > 0);
    // The same again from the layouts kept by the first painting.
    const int kept = KeptDelegate(grid)->KeptLayouts();
    QVERIFY(kept > 0);
    QCOMPARE(PaintBothWays(grid).differing, 0);
    QCOMPARE(KeptDelegate(grid)->KeptLayouts(), kept);
  }

  void sameSizesAsTheStandardGrid_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("first");
    QTest::addColumn<QList<QStringList>>("then");
    // Four titles, with the stretched last one "x" left empty in every row, so each data row's
    // cells can be compared beside an empty column.
    const QStringList titles = {QStringLiteral("تاريخ تماس"), QStringLiteral("شماره تلفن"), QStringLiteral("نام مشتري"),
                                QStringLiteral("x")};
    // The first fill includes a row of empty texts; the second changes some texts and repeats
    // others, so texts kept from the first fill meet new ones.
    QTest::newRow("persian names, digits, empty")
        << titles
        << QList<QStringList>{{QStringLiteral("1405/01/01"), QStringLiteral("09121234567"), QStringLiteral("محمدرضا"), {}},
                              {QStringLiteral("1405/01/02"), QStringLiteral("0211"), QStringLiteral("علي"), {}},
                              {QString(), QString(), QString(), {}}}
        << QList<QStringList>{{QStringLiteral("1405/12/29"), QStringLiteral("02144561050"), QStringLiteral("زهرا"), {}},
                              {QStringLiteral("1405/01/02"), QStringLiteral("09121234567"), QStringLiteral("علي"), {}}};
    // A 300-letter text moves from the first column to the second between fills, and the third
    // column changes from mixed letters to Persian digits.
    QTest::newRow("long and mixed texts")
        << QStringList{QStringLiteral("a"), QStringLiteral("خيلي بلند عنوان ستون"), QStringLiteral("b")}
        << QList<QStringList>{{QString(300, QChar(0x0645)), QStringLiteral("abc 123 سلام"), QStringLiteral("ي ك ی ک")}}
        << QList<QStringList>{{QStringLiteral("abc 123 سلام"), QString(300, QChar(0x0645)), QStringLiteral("۰۱۲۳۴۵۶۷۸۹")}};
    // The same cells twice; only the first title changes (see sameSizesAsTheStandardGrid), so a
    // new title is measured against unchanged cells.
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
    // Only the "titles change, texts the same" row lengthens its first title. The others refill
    // with the original titles.
    if (QString(QTest::currentDataTag()).startsWith(QLatin1String("titles"))) other_titles.first() += QStringLiteral(" بلندتر");
    p.Fill(other_titles, then);
    p.Size();
    p.Compare();
  }

  void followsTheFont_data() {
    QTest::addColumn<int>("points");
    // Both sizes differ from the default, so the first column's width must change in both
    // directions.
    QTest::newRow("larger") << 20;
    QTest::newRow("smaller") << 6;
  }
  void followsTheFont() {
    QFETCH(int, points);
    Pair p;
    const QList<QStringList> rows = {{QStringLiteral("محمدرضا"), QStringLiteral("09121234567"), QStringLiteral("x")}};
    p.Fill({QStringLiteral("نام مشتري"), QStringLiteral("شماره تلفن"), QStringLiteral("x")}, rows);
    p.Size();
    // Taken under the old font, to show later that the kept grid did follow the new one rather
    // than keep its old measures.
    const int before = p.kept.horizontalHeader()->sectionSize(0);
    QFont f = p.kept.font();
    f.setPointSize(points);
    p.plain.setFont(f);
    p.kept.setFont(f);
    // The headers are given the font directly as well as the grids, so titles and cells are
    // measured with the same font on both grids.
    p.plain.horizontalHeader()->setFont(f);
    p.kept.horizontalHeader()->setFont(f);
    p.Size();
    p.Compare();
    // Matching the plain grid alone would not prove the font was applied; this shows the width
    // actually moved.
    QVERIFY(p.kept.horizontalHeader()->sectionSize(0) != before);
  }

  void repeatedTextsMeasuredOnce() {
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("نام"), QStringLiteral("نام")});
    const QStringList names = {QStringLiteral("علي"), QStringLiteral("زهرا"), QStringLiteral("حسن")};
    // Ninety rows over two columns, each cycling through the same three names with an offset of
    // one: 180 cells but only three distinct texts. Both titles are the same word.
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
    // Three kept sizes for 180 cells and one for the two equal titles. Repeated texts are kept
    // once, not once per cell.
    QCOMPARE(delegate->KeptSizes(), 3);
    QCOMPARE(header->KeptSizes(), 1);
  }

  void headerKeepsItsSettings_data() {
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("precision");
    QTest::newRow("stretched, shown, rows in view") << true << false << 0;
    // Both rows flip every setting, so a replacement header that kept only the default values
    // would fail one of them.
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
    // Read before KeepTextMeasures, since the test does not set it and only needs it to survive
    // unchanged.
    const bool clickable = grid.horizontalHeader()->sectionsClickable();
    KeepTextMeasures(&grid);
    QHeaderView* h = grid.horizontalHeader();
    // After KeepTextMeasures the grid's horizontal header is a TextHeaderView. The checks below
    // require it to carry over the stretch, visibility, precision and clickability set on the
    // header it replaced, and to stay over the same model with all three sections.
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
