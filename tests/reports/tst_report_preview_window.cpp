// The preview window and the list print entry points, offscreen.
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QSqlQueryModel>
#include <QtTest>

#include "reports/report_lists.h"
#include "reports/report_preview_window.h"
#include "reports/report_words.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace w = cabdesk::report_words;

namespace {

VectorRows Calls(int n) {
  std::vector<QVariantList> rows;
  for (int i = 1; i <= n; ++i) {
    rows.push_back({i % 4 + 1, QStringLiteral("1405/09/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                    QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                    QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')), QString::fromUtf8("علي"),
                    QString::fromUtf8("كريمي يزدي")});
  }
  return VectorRows({"Line", "DateT", "TimeT", "TelT", "NameT", "FamilyT"}, rows);
}

// Runs `inspect` on the modal window opened by `open`, then closes it.
template <typename Open>
bool WithModalPreview(Open open, std::function<void(ReportPreviewWindow*)> inspect, bool* opened) {
  *opened = false;
  // Queued before open() runs, so it fires inside the modal loop open() starts. If no modal window
  // is up at that moment, opened stays false. Rejecting the window ends the modal loop and lets
  // open() return.
  QTimer::singleShot(0, [opened, inspect] {
    auto* win = dynamic_cast<ReportPreviewWindow*>(QApplication::activeModalWidget());
    *opened = win != nullptr;
    if (win) {
      inspect(win);
      win->reject();
    }
  });
  // The entry point's own return value is passed back to the caller.
  return open();
}

}  // namespace

class ReportPreviewWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void previewShowsEveryPageAtItsZoom() {
    testing::TestApp app;
    ReportJob job = CallArchiveReport(QString::fromUtf8("آژانس 'ستاره'"));
    VectorRows rows = Calls(70);
    // The same job is first written to a PDF, so the preview's page count can be compared with
    // what paper would give.
    const RenderResult on_paper =
        WriteReportPdf(job.layout, job.assignments, rows, app.dir.filePath(QStringLiteral("calls.pdf")));
    QVERIFY(on_paper.ok);
    QVERIFY(on_paper.pages > 1);

    ReportPreviewWindow win(app.ctx, nullptr, job.layout, rows, job.assignments, job.zoom);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(win.PageCount(), on_paper.pages);
    QCOMPARE(win.LastRender().rows, 70L);
    // The call archive job's zoom must reach the preview unchanged, as 1.25.
    QCOMPARE(win.Preview()->zoomFactor(), 1.25);
    QTest::qWait(50);
    // Setting CABDESK_SHOT_DIR saves a screenshot of the preview; without it nothing is written.
    const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
    if (!shots.isEmpty()) win.grab().save(shots + QStringLiteral("/preview_calls.png"));
    // Page down walks the pages; End goes to the last.
    QTest::keyClick(&win, Qt::Key_PageDown);
    QCOMPARE(win.Preview()->currentPage(), 2);
    QTest::keyClick(&win, Qt::Key_End);
    QCOMPARE(win.Preview()->currentPage(), on_paper.pages);
    QTest::keyClick(&win, Qt::Key_Home);
    QCOMPARE(win.Preview()->currentPage(), 1);

  }

  void saveAsPdfTellsAFailure() {
    testing::TestApp app;
    ReportJob job = UninsuredDriversReport();
    VectorRows rows({"Code", "Name", "Family", "TP_B"}, {{"12", "a", "b", "1391/05/09"}});
    ReportPreviewWindow win(app.ctx, nullptr, job.layout, rows, job.assignments, job.zoom);
    const QString good = app.dir.filePath(QStringLiteral("drivers.pdf"));
    // A writable path succeeds without any message. A path under a missing folder fails and leaves
    // exactly one kMsgPdfFailed message.
    QVERIFY(win.SaveAsPdf(good));
    QVERIFY(QFileInfo(good).size() > 0);
    QVERIFY(app.prompter.messages.isEmpty());
    QVERIFY(!win.SaveAsPdf(app.dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    QCOMPARE(app.prompter.messages, QStringList{w::kMsgPdfFailed});
  }

  // Each list's print entry point is run against the same two-row tables.
  void listPrintsPreviewOnlyWhatTheGridShows_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("call archive") << "calls";
    QTest::newRow("customer list") << "customers";
    QTest::newRow("uninsured drivers") << "drivers";
  }
  void listPrintsPreviewOnlyWhatTheGridShows() {
    QFETCH(QString, list);
    testing::TestApp app;
    // Each table gets rows with R = 1 and 2, so "R > 5" selects nothing and "R = 2" selects
    // exactly one row.
    app.db.Run(QStringLiteral("insert into Arshive (R, Line, DateT, TelT) values (1, 1, '1405/09/21', '0912'),"
                              "(2, 1, '1405/09/21', '0935')"));
    app.db.Run(QStringLiteral("insert into Customer (R, Code, Family, Tel) values (1, '1', 'x', '0912'),"
                              "(2, '2', 'y', '0935')"));
    app.db.Run(QStringLiteral("insert into R_AS (R, Code, TP_B) values (1, '1', '1391/01/01'), "
                              "(2, '2', '1391/01/02')"));
    // The table queried matches the list being printed.
    const QString table = list == "calls" ? "Arshive" : list == "customers" ? "Customer" : "R_AS";
    // Chooses the print entry point for the current data row.
    auto print = [&](const QSqlQueryModel& model) {
      if (list == "calls") return PrintCallArchive(app.ctx, nullptr, model);
      if (list == "customers") return PrintCustomerList(app.ctx, nullptr, model);
      return PrintUninsuredDrivers(app.ctx, nullptr, model);
    };

    // A grid with no rows: printing must return false and open no preview.
    QSqlQueryModel empty;
    empty.setQuery(QSqlQuery(QStringLiteral("select * from %1 where R > 5").arg(table), app.db.Connection()));
    bool opened = true;
    QVERIFY(!WithModalPreview([&] { return print(empty); }, [](ReportPreviewWindow*) {}, &opened));
    QVERIFY(!opened);
    // The check queued for the empty case fires now, while no window is open, so it cannot run
    // inside the next call's modal loop.
    QTest::qWait(10);  // let the pending check run while no window is open

    QSqlQueryModel one;
    // A prepared statement with a bound value, moved into the model as a grid would hold it. The
    // preview must print only its single row.
    QSqlQuery q(app.db.Connection());
    q.prepare(QStringLiteral("select * from %1 where R = :P1").arg(table));
    q.bindValue(QStringLiteral(":P1"), 2);
    QVERIFY(q.exec());
    one.setQuery(std::move(q));
    long printed = -1;
    double zoom = 0;
    QVERIFY(WithModalPreview([&] { return print(one); },
                             [&](ReportPreviewWindow* win) {
                               // Read inside the modal window before it is rejected; afterwards
                               // the window is gone.
                               printed = win->LastRender().rows;
                               zoom = win->Preview()->zoomFactor();
                               const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
                               if (!shots.isEmpty()) QTest::qWait(50);
                               if (!shots.isEmpty()) win->grab().save(shots + "/preview_" + list + ".png");
                             },
                             &opened));
    QVERIFY(opened);
    QCOMPARE(printed, 1L);
    // Each list has its own zoom constant, which the opened preview must use.
    const double expected = list == "calls"       ? kCallArchiveZoom
                            : list == "customers" ? kCustomerListZoom
                                                  : kUninsuredDriversZoom;
    QCOMPARE(zoom, expected);
  }

  void directPrintWithoutPrinterSaysSo() {
    // Runs only where the machine has no default printer, since that is the case checked.
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
    testing::TestApp app;
    ReportJob job = CustomerListReport();
    VectorRows rows({"Code"}, {{"1"}});
    // Direct printing fails and leaves exactly one kMsgNoPrinter message.
    const RenderResult r = PrintReportDirect(app.ctx, job.layout, rows, job.assignments);
    QVERIFY(!r.ok);
    QCOMPARE(app.prompter.messages, QStringList{w::kMsgNoPrinter});
  }
};

QTEST_MAIN(ReportPreviewWindowTest)
#include "tst_report_preview_window.moc"
