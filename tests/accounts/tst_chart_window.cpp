// The yearly and monthly chart windows offscreen: keys, messages, the figures handed to the
// preview or the printer, and the chart printout painted through the report engine.
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "accounts/chart_printout_widget.h"
#include "accounts/chart_window.h"
#include "accounts/report_fixture.h"
#include "accounts/work_report_words.h"
#include "calendar/jalali.h"
#include "reports/report_preview_window.h"
#include "reports/report_render.h"
#include "support/test_support.h"

using namespace cabdesk;
using cabdesk::testing::AddService;
using cabdesk::testing::Service;
namespace w = cabdesk::report_work_words;

namespace {

// Records what the show hook received: how many calls were made, the last direct flag and
// ChartData, and the progress bar's value at each call.
struct Shown {
  int calls = 0;
  bool direct = false;
  ChartData data;
  QList<int> progress_seen;
};

// bar is a pointer to a pointer because the hooks go into the window's constructor, while the bar
// can only be found after the window exists. The test sets *bar once the window is built. The hook
// returns result, so passing false stands for a failed show or print.
ChartHooks Recording(Shown& shown, QProgressBar** bar, bool result = true) {
  ChartHooks hooks;
  // Captures shown by reference, so the Shown must outlive the window that holds the hook.
  hooks.show = [&shown, bar, result](QWidget*, const ChartData& data, bool direct) {
    ++shown.calls;
    shown.direct = direct;
    shown.data = data;
    // While *bar is still null, no progress value is recorded.
    if (*bar) shown.progress_seen << (*bar)->value();
    return result;
  };
  return hooks;
}

Service On(const char* date, QVariant komo, QVariant tkm) {
  Service s;
  s.date = QString::fromLatin1(date);
  s.komo = std::move(komo);
  s.tkm = std::move(tkm);
  return s;
}

void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// True also when the focus sits on a child of w, such as the inner line edit of a spin box.
bool Focused(QWidget* w) {
  QWidget* f = QApplication::focusWidget();
  return f && (f == w || w->isAncestorOf(f));
}

// Key clicks and focus checks depend on the window being active. A failing QVERIFY here only
// returns from this helper.
void ShowActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QVERIFY(QTest::qWaitForWindowActive(w));
}

// Dark pixels of a colour close to `c` in the image.
int PixelsLike(const QImage& image, QColor c) {
  int n = 0;
  // Samples every second pixel in both directions. A pixel matches when each channel lies within
  // 29 of c.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) < 30 && std::abs(p.green() - c.green()) < 30 && std::abs(p.blue() - c.blue()) < 30) ++n;
    }
  }
  return n;
}

}  // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // "مشاهده" with data hands the twelve months to the preview and closes the window; "چاپ" prints.
  void YearlyDrawsAndCloses_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("view") << "BitBtn1";
    QTest::newRow("print") << "BitBtn2";
  }
  void YearlyDrawsAndCloses() {
    QFETCH(QString, button);
    testing::TestApp app;
    // MonthlyKeys sets this to 0 instead and expects the time-mode title.
    app.state.setting2 = 10;
    AddService(app.db, On("1404/07/10", 1200, 30));
    Shown shown;
    QProgressBar* bar = nullptr;
    ChartWindow win(app.ctx, ChartKind::kYearly, Recording(shown, &bar));
    bar = win.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    ShowActive(&win);
    auto* year = win.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
    // The window opens on year 1405 before any input.
    QCOMPARE(year->value(), 1405);
    // The year is typed (Persian digits), Enter moves to "مشاهده".
    year->selectAll();
    QTest::keyClicks(year, QString());
    for (QChar c : QString::fromUtf8("۱۴۰۴")) {
      // Each digit is sent as a raw press and release carrying its text, so the spin box receives
      // Persian digits rather than Latin ones.
      QTest::sendKeyEvent(QTest::Press, year, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, year, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    Enter(year);
    auto* view = win.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QCOMPARE(QApplication::focusWidget(), view);
    win.findChild<QPushButton*>(button)->click();
    QCOMPARE(shown.calls, 1);
    // Only BitBtn2 passes direct as true to the hook.
    QCOMPARE(shown.direct, button == QLatin1String("BitBtn2"));
    // The service of 1404/07/10 with commission 1200 lands in month 7. The bars run from month 12
    // down to month 1, so month 7 is index 12 - 7 = 5.
    QCOMPARE(shown.data.year, 1404);
    QCOMPARE(static_cast<int>(shown.data.bars.size()), 12);
    QCOMPARE(shown.data.bars.front().label, JalaliMonthName(12));
    QCOMPARE(shown.data.bars[5].value, qint64(1200));
    // The bar already reads 100 when the hook is called, and the hook is called once.
    QCOMPARE(shown.progress_seen, QList<int>{100});
    // Accepted means the window closed after a successful show.
    QCOMPARE(win.result(), int(QDialog::Accepted));
    QVERIFY(app.prompter.messages.isEmpty());
  }

  // Nothing to draw: the message, no chart, the window stays with the focus back on its input.
  void NothingToDraw_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focus");
    QTest::newRow("yearly") << static_cast<int>(ChartKind::kYearly) << "SpinEdit1";
    QTest::newRow("monthly") << static_cast<int>(ChartKind::kMonthly) << "ComboBox1";
  }
  void NothingToDraw() {
    QFETCH(int, kind);
    QFETCH(QString, focus);
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, On("1405/03/10", 0, 30));
    // A commission of 0 and an empty one both leave the chart with nothing to draw.
    AddService(app.db, On("1405/03/11", QString(), 30));
    Shown shown;
    QProgressBar* bar = nullptr;
    ChartWindow win(app.ctx, static_cast<ChartKind>(kind), Recording(shown, &bar));
    ShowActive(&win);
    // Index i of the month list is month i + 1, as MonthlyKeys shows with index 11 and the 30 days
    // of month 12. Index 2 is therefore month 3, the month of the two services.
    if (auto* month = win.findChild<QComboBox*>(QStringLiteral("ComboBox1"))) month->setCurrentIndex(2);
    win.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(shown.calls, 0);
    QCOMPARE(app.prompter.messages, QStringList{w::kMsgNoData});
    QVERIFY(win.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // After the refusal the progress bar is back at 0 and GroupBox2 has no title.
    QCOMPARE(win.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
    QVERIFY(win.findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title().isEmpty());
  }

  // Monthly: Enter on the year goes to the month list, a month moves on to "مشاهده"; time mode
  // sums minutes; Ctrl walks back; a year below 1380 is refused.
  void MonthlyKeys() {
    testing::TestApp app;
    app.state.setting2 = 0;
    // Minutes by the typed times; the clicks' 3 minutes stored on each play no part.
    AddService(app.db, testing::Worked(45, On("1405/12/30", 5, 3)));
    AddService(app.db, testing::Worked(30, On("1405/12/01", 5, 3)));
    Shown shown;
    QProgressBar* bar = nullptr;
    ChartWindow win(app.ctx, ChartKind::kMonthly, Recording(shown, &bar));
    ShowActive(&win);
    auto* year = win.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
    auto* month = win.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* view = win.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    auto* print = win.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    year->setFocus();
    year->selectAll();
    // Refused with kMsgBadYear, and the focus stays on the year.
    QTest::keyClicks(year, QStringLiteral("1379"));
    Enter(year);
    QCOMPARE(app.prompter.messages, QStringList{w::kMsgBadYear});
    QVERIFY(Focused(year));
    year->selectAll();
    QTest::keyClicks(year, QStringLiteral("1405"));
    Enter(year);
    QCOMPARE(QApplication::focusWidget(), month);
    Enter(month);  // no month yet: nothing happens
    QCOMPARE(QApplication::focusWidget(), month);
    month->setCurrentIndex(11);
    Enter(month);
    QCOMPARE(QApplication::focusWidget(), view);
    print->setFocus();
    // Ctrl walks the focus backwards: BitBtn2, then BitBtn1, then the month list, then the year.
    QTest::keyClick(print, Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), month);
    QTest::keyClick(month, Qt::Key_Control);
    QVERIFY(Focused(year));
    print->click();
    QCOMPARE(shown.calls, 1);
    QVERIFY(shown.direct);
    // Month 12 has 30 bars. Day 30 comes first with 45 and day 1 last with 30.
    QCOMPARE(static_cast<int>(shown.data.bars.size()), 30);
    QCOMPARE(shown.data.bars.front().value, qint64(45));
    QCOMPARE(shown.data.bars.back().value, qint64(30));
    QCOMPARE(shown.data.Title(), w::kChartTitleTime);
  }

  // A printer that failed leaves the window open.
  void FailedPrintKeepsWindow() {
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, On("1405/01/10", 100, 30));
    Shown shown;
    QProgressBar* bar = nullptr;
    // The hook returns false, standing for a printer that failed.
    ChartWindow win(app.ctx, ChartKind::kYearly, Recording(shown, &bar, false));
    win.show();
    win.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    QCOMPARE(shown.calls, 1);
    // After a failed show the window is not closed.
    QVERIFY(win.isVisible());
  }

  // The printout: both headings, and the bars painted in the chart's colour on the page.
  void PrintoutPaintsTheChart_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("yearly orange") << static_cast<int>(ChartKind::kYearly) << QColor(255, 140, 0);
    QTest::newRow("monthly red") << static_cast<int>(ChartKind::kMonthly) << QColor(220, 20, 20);
  }
  void PrintoutPaintsTheChart() {
    QFETCH(int, kind);
    QFETCH(QColor, colour);
    testing::TestApp app;
    app.state.setting2 = 10;
    // d = 1, 4, …, 28 gives ten services in month 8, each with commission 1000 * d.
    for (int d = 1; d <= 28; d += 3) {
      AddService(app.db, On(qPrintable(QStringLiteral("1405/08/%1").arg(d, 2, 10, QLatin1Char('0'))), 1000 * d, 30));
    }
    const ChartData data = kind == static_cast<int>(ChartKind::kYearly) ? GatherYearlyChart(app.db, 1405, true)
                                                                       : GatherMonthlyChart(app.db, 1405, 8, true);
    const ReportJob job = ChartPrintout(data, QString::fromUtf8("آژانس ستاره"));
    VectorRows rows({}, {});
    const QString pdf = app.dir.filePath(QStringLiteral("chart.pdf"));
    // Renders the job through the report engine into a PDF in the test's directory and expects one
    // page.
    const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, pdf);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.pages, 1);
    // The PDF is copied only when CABDESK_SHOT_DIR is set; the test passes either way.
    const QString keep = qEnvironmentVariable("CABDESK_SHOT_DIR");
    if (!keep.isEmpty()) QFile::copy(pdf, keep + QStringLiteral("/chart_%1.pdf").arg(kind));

    QImage page(1123, 794, QImage::Format_RGB32);  // A4 landscape at 96 dpi
    page.fill(Qt::white);
    QPainter painter(&page);
    // Paints the chart straight onto an image, apart from the PDF, so its colour can be counted.
    DrawChart(data, painter, QRectF(40, 80, 1040, 660));
    painter.end();
    // Over 500 sampled pixels must match the row's colour.
    QVERIFY(PixelsLike(page, colour) > 500);
    // No bars, no colour.
    ChartData empty = data;
    // With every value 0, no sampled pixel may match, so the colour comes from the bars alone.
    for (ChartBar& b : empty.bars) b.value = 0;
    QImage blank(1123, 794, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter p2(&blank);
    DrawChart(empty, p2, QRectF(40, 80, 1040, 660));
    p2.end();
    QCOMPARE(PixelsLike(blank, colour), 0);
  }

  // The real preview shows the chart page (kept as a picture when CABDESK_SHOT_DIR is set).
  void PreviewShowsChart() {
    testing::TestApp app;
    app.state.setting2 = 10;
    app.state.agency_name = QString::fromUtf8("آژانس ستاره");
    for (int m = 1; m <= 12; ++m) {
      // Month m gets commission 20000 * m + 150, so all twelve bars are non-zero.
      AddService(app.db, On(qPrintable(QStringLiteral("1405/%1/05").arg(m, 2, 10, QLatin1Char('0'))), 20000 * m + 150, 30));
    }
    const ChartData data = GatherYearlyChart(app.db, 1405, true);
    bool seen = false;
    // Queued before the preview opens and run inside its modal loop. It checks that the preview
    // has one page, optionally saves a picture after a 100 ms wait for painting, and rejects the
    // preview so the call below returns.
    QTimer::singleShot(0, [&] {
      auto* win = dynamic_cast<ReportPreviewWindow*>(QApplication::activeModalWidget());
      seen = win && win->PageCount() == 1;
      const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
      if (win && !shots.isEmpty()) {
        QTest::qWait(100);
        win->grab().save(shots + QStringLiteral("/preview_chart.png"));
      }
      if (win) win->reject();
    });
    // direct false opens the preview, and the call returns true after the preview is rejected.
    QVERIFY(ShowChartPrintout(app.ctx, nullptr, data, false));
    QVERIFY(seen);
  }
};

QTEST_MAIN(ChartWindowTest)
#include "tst_chart_window.moc"
