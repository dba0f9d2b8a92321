// The report engine on real PDF files: pages, texts on the first and last page, assignments,
// totals, and the three list layouts fed from a yearly file.
#include <QProcess>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QtTest>

#include "reports/report_lists.h"
#include "reports/report_render.h"
#include "reports/report_words.h"
#include "data/database.h"

using namespace cabdesk;
namespace w = cabdesk::report_words;

namespace {

// Text of one page as pdftotext reads it, in NFKC form (Arabic presentation forms back to their
// letters) and without the direction marks it inserts.
QString PageText(const QString& pdf, int page) {
  // Runs pdftotext on a single page and writes the text to standard output ("-"). A timeout or a
  // nonzero exit returns a placeholder, so the callers' contains checks fail instead of the test
  // hanging.
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
           QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  QString out;
  for (QChar c : text) {
    const ushort u = c.unicode();
    // Drops the Unicode bidirectional controls: LRM and RLM, the embedding and override marks from
    // 202A to 202E, and the isolates from 2066 to 2069.
    const bool mark = u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    if (!mark) out += c;
  }
  return out;
}

// The page number memo ("صفحه:" and the number); the extractor may put the number on either
// side of the word, so the line is compared without its order.
bool HasPageNumber(const QString& page_text, int page) {
  // The colon is removed from the prefix and then from each matching line, so the only thing left
  // beside the number is whitespace. For example, "3 :" plus the prefix trims to "3" and matches
  // page 3.
  QString prefix = w::kPagePrefix;
  prefix.remove(QLatin1Char(':'));
  for (QString line : page_text.split(QLatin1Char('\n'))) {
    if (!line.contains(prefix)) continue;
    line.remove(prefix).remove(QLatin1Char(':'));
    if (line.trimmed() == QString::number(page)) return true;
  }
  return false;
}

// Reads the "Pages:" line from pdfinfo and parses the number after its six characters. It returns
// -1 on a timeout or when no such line is found.
int PdfPages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  if (!p.waitForFinished(30000)) return -1;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

// A small page: 100 mm of height for the bands, a 20 mm header and 10 mm column titles leave
// room for exactly seven 10 mm rows.
ReportLayout SmallLayout(bool total_band) {
  // The paper is 150 × 110 mm with 5 mm margins, leaving 100 mm. Taking 20 mm for the header and
  // 10 mm for the column titles leaves 70 mm, which is seven 10 mm rows.
  ReportLayout l;
  l.document_name = QStringLiteral("small");
  l.paper_mm = QSizeF(150, 110);
  l.margins_mm = QMarginsF(5, 5, 5, 5);
  l.header_height_mm = 20;
  l.title_row_height_mm = 10;
  l.row_height_mm = 10;
  ReportMemo title = HeaderText(QStringLiteral("Memo6"), QStringLiteral("SmallTitle"), 1, 7, 11);
  ReportMemo subject = HeaderText(QStringLiteral("Memo11"), QStringLiteral("SubjectLine"), 9, 6, 9);
  l.header_memos = {PageNumberMemo(), title, subject};
  // Columns by index: 0 is the row number, 1 is Name, 2 is Komo (bound through Memo18) and 3 is
  // Price. The total band below addresses columns 1 and 3 by these indexes.
  l.columns = {RowNumberColumn(12), FieldColumn(QStringLiteral("Name"), QStringLiteral("Name"), 50),
               FieldColumn(QStringLiteral("Komo"), QStringLiteral("Komo"), 25, QStringLiteral("Memo18")),
               FieldColumn(QStringLiteral("Price"), QStringLiteral("Price"), 30)};
  if (total_band) {
    l.has_total_band = true;
    l.columns[1].total = HeaderText(QString(), w::kGrandTotal, 0, 10, 9);
    ReportMemo sum;
    sum.name = QStringLiteral("Memo13");
    sum.kind = MemoKind::kSum;
    sum.field = QStringLiteral("Price");
    l.columns[3].total = sum;
    l.total_memos = {HeaderText(QString(), w::kManagerSignature, 11, 6, 9)};
    // With an 18 mm total band, five rows (50 mm) leave room for it on page 1, but seven rows (70
    // mm) push it to a second page.
    l.total_height_mm = 18;
  }
  return l;
}

// Row i holds "row" + i, i × 10 and i × 1000. The column names differ in case from the layout's
// fields on purpose.
VectorRows NumberedRows(int n, const QString& prefix = QStringLiteral("row")) {
  std::vector<QVariantList> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({prefix + QString::number(i), i * 10, i * 1000});
  return VectorRows({QStringLiteral("Name"), QStringLiteral("KOMO"), QStringLiteral("price")}, rows);
}

}  // namespace

class ReportRenderTest : public QObject {
  Q_OBJECT
 private:
  // One temporary folder is shared by every test in the class; Pdf() names each file inside it.
  QTemporaryDir dir_;
  QString Pdf(const QString& name) const { return dir_.filePath(name + QStringLiteral(".pdf")); }

 private Q_SLOTS:
  void pagesBreakAfterTheLastRowThatFits_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("total");
    QTest::addColumn<int>("pages");
    QTest::newRow("no rows") << 0 << false << 1;
    QTest::newRow("one row") << 1 << false << 1;
    // At seven rows per page, 7 rows fill one page, 8 rows need 2 pages and 15 rows need 3 (7 + 7
    // + 1).
    QTest::newRow("page full") << 7 << false << 1;
    QTest::newRow("one over") << 8 << false << 2;
    QTest::newRow("three pages") << 15 << false << 3;
    QTest::newRow("total fits under rows") << 5 << true << 1;
    QTest::newRow("total after full page") << 7 << true << 2;
  }
  void pagesBreakAfterTheLastRowThatFits() {
    QFETCH(int, rows);
    QFETCH(bool, total);
    QFETCH(int, pages);
    VectorRows data = NumberedRows(rows);
    const QString pdf = Pdf(QStringLiteral("pages_%1_%2").arg(rows).arg(total));
    const RenderResult r = WriteReportPdf(SmallLayout(total), {}, data, pdf);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, long(rows));
    QCOMPARE(r.pages, pages);
    QCOMPARE(PdfPages(pdf), pages);
    // Every page repeats the header with its own number.
    const QString last = PageText(pdf, pages);
    QVERIFY(last.contains(QStringLiteral("SmallTitle")));
    QVERIFY(HasPageNumber(last, pages));
    // The last page must carry its own number, not the previous page's.
    if (pages > 1) QVERIFY(!HasPageNumber(last, pages - 1));
  }

  void firstAndLastPageHoldTheirRows() {
    VectorRows data = NumberedRows(15, QStringLiteral("cust"));
    const QString pdf = Pdf(QStringLiteral("first_last"));
    const RenderResult r = WriteReportPdf(SmallLayout(false), {}, data, pdf);
    QVERIFY(r.ok);
    // With 15 rows, page 1 holds rows 1 to 7 and page 3 holds only row 15. The trailing newline
    // keeps "cust1" from matching "cust14".
    const QString first = PageText(pdf, 1), last = PageText(pdf, 3);
    QVERIFY(first.contains(QStringLiteral("cust1\n")));
    QVERIFY(first.contains(QStringLiteral("cust7\n")));
    QVERIFY(!first.contains(QStringLiteral("cust8\n")));
    QVERIFY(last.contains(QStringLiteral("cust15\n")));
    QVERIFY(!last.contains(QStringLiteral("cust14\n")));
    // Column titles and the running row number carry over the page break.
    QVERIFY(last.contains(QStringLiteral("Price")));
    // The row number 15 stands alone on its own line on the last page.
    QVERIFY(last.contains(QStringLiteral("\n15\n")));
    QVERIFY(last.contains(QStringLiteral("15000\n")));  // field names match without regard to case
  }

  void hiddenObjectsAreNotPrinted() {
    VectorRows data = NumberedRows(3);
    // With default assignments, the subject memo and the Komo column print; "\n20\n" is Komo of
    // the second row (2 × 10).
    ReportAssignments shown;
    const QString pdf_shown = Pdf(QStringLiteral("memo_shown"));
    QVERIFY(WriteReportPdf(SmallLayout(false), shown, data, pdf_shown).ok);
    QVERIFY(PageText(pdf_shown, 1).contains(QStringLiteral("SubjectLine")));
    QVERIFY(PageText(pdf_shown, 1).contains(QStringLiteral("\n20\n")));

    ReportAssignments hidden;
    // Hides the subject memo and the Komo column's memo; both setters return the assignments, so
    // the calls chain.
    hidden.SetVisible(QStringLiteral("Memo11"), false).SetVisible(QStringLiteral("Memo18"), false);
    const QString pdf = Pdf(QStringLiteral("memo_hidden"));
    QVERIFY(WriteReportPdf(SmallLayout(false), hidden, data, pdf).ok);
    const QString text = PageText(pdf, 1);
    QVERIFY(!text.contains(QStringLiteral("SubjectLine")));
    QVERIFY(!text.contains(QStringLiteral("\n20\n")));  // Komo of the second row
    QVERIFY(text.contains(QStringLiteral("2000")));     // its Price still prints
  }

  void totalIsTheSumOfThePrintedRows() {
    std::vector<QVariantList> rows;
    qint64 expected = 0;
    for (int i = 1; i <= 20; ++i) {
      // Twenty prices of i × 1250 add up to 262500. The blank value adds nothing and the Persian
      // digits count as 500, so the expected total is 263000.
      rows.push_back({QStringLiteral("r%1").arg(i), 0, QString::number(i * 1250)});
      expected += i * 1250;
    }
    rows.push_back({QStringLiteral("blank"), 0, QStringLiteral("  ")});
    rows.push_back({QStringLiteral("persian digits"), 0, QString::fromUtf8("۵۰۰")});
    expected += 500;
    VectorRows data({QStringLiteral("Name"), QStringLiteral("Komo"), QStringLiteral("Price")}, rows);
    const QString pdf = Pdf(QStringLiteral("total"));
    const RenderResult r = WriteReportPdf(SmallLayout(true), {}, data, pdf);
    QVERIFY(r.ok);
    QCOMPARE(r.totals.at(QStringLiteral("Memo13")), QString::number(expected));
    const QString last = PageText(pdf, r.pages);
    QVERIFY(last.contains(QString::number(expected)));
    QVERIFY(last.contains(w::kGrandTotal));
    QVERIFY(last.contains(w::kManagerSignature));
    // The signature belongs to the total band, so it prints only on the last page.
    QVERIFY(!PageText(pdf, 1).contains(w::kManagerSignature));
  }

  void sumKeepsFractions_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("sum");
    QTest::newRow("whole") << QStringList{"5000", "2500"} << "7500";
    // The fraction row expects 2500.5 + 1000 + 0.25 = 3500.75. The large row exceeds the 32-bit
    // integer range.
    QTest::newRow("fraction") << QStringList{"2500.5", "1000", "0.25"} << "3500.75";
    QTest::newRow("text adds nothing") << QStringList{"abc", "", "12"} << "12";
    QTest::newRow("large") << QStringList{"9000000000", "9000000000"} << "18000000000";
  }
  void sumKeepsFractions() {
    QFETCH(QStringList, values);
    QFETCH(QString, sum);
    ReportSum s;
    for (const QString& v : values) s.Add(v);
    QCOMPARE(s.Text(), sum);
  }

  void assignedTextPrintsAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quote in a name") << QString::fromUtf8("آژانس 'ستاره' شمال");
    QTest::newRow("script ending") << QStringLiteral("O'Hara';end.");
    QTest::newRow("brackets") << QStringLiteral("[Page] [D.\"Price\"]");
  }
  void assignedTextPrintsAsTyped() {
    QFETCH(QString, text);
    VectorRows data = NumberedRows(2);
    ReportAssignments a;
    a.SetText(QStringLiteral("Memo6"), text);
    // Each text gets its own file, named from its hash, so the data rows do not overwrite each
    // other's PDF.
    const QString pdf = Pdf(QStringLiteral("typed_") + QString::number(qHash(text)));
    QVERIFY(WriteReportPdf(SmallLayout(false), a, data, pdf).ok);
    // The assigned text replaces the memo's own text and must print exactly as typed.
    QVERIFY2(PageText(pdf, 1).contains(text), qPrintable(PageText(pdf, 1)));
    QVERIFY(!PageText(pdf, 1).contains(QStringLiteral("SmallTitle")));
  }

  void reboundMemoPrintsAnotherField() {
    VectorRows data = NumberedRows(2);
    ReportAssignments a;
    // Rebinds the Komo memo to Name, which the layout knows. Memo99 does not appear in the layout,
    // so UnknownNames reports it.
    a.SetField(QStringLiteral("Memo18"), QStringLiteral("Name"));
    QVERIFY(a.UnknownNames(SmallLayout(false)).empty());
    QCOMPARE(ReportAssignments().SetText(QStringLiteral("Memo99"), QString()).UnknownNames(SmallLayout(false)),
             std::vector<QString>{QStringLiteral("Memo99")});
    const QString pdf = Pdf(QStringLiteral("rebound"));
    QVERIFY(WriteReportPdf(SmallLayout(false), a, data, pdf).ok);
    const QString text = PageText(pdf, 1);
    // "row2" now prints twice, in the Name column and in the rebound column, and Komo's 20 no
    // longer appears.
    QCOMPARE(text.count(QStringLiteral("row2\n")), 2);
    QVERIFY(!text.contains(QStringLiteral("\n20\n")));
  }

  void failuresAreReported() {
    VectorRows data = NumberedRows(2);
    const RenderResult unwritable =
        WriteReportPdf(SmallLayout(false), {}, data, dir_.filePath(QStringLiteral("missing/folder/x.pdf")));
    QVERIFY(!unwritable.ok);
    QVERIFY(!unwritable.error.isEmpty());

    Database db(QStringLiteral("report_fail"));
    QVERIFY(db.Create(dir_.filePath(QStringLiteral("fail.sqlite"))) == OpenResult::kOk);
    // A query on a missing table must make the render fail with an error.
    QueryRows broken(db, QStringLiteral("select * from NoSuchTable"));
    const RenderResult r = WriteReportPdf(SmallLayout(false), {}, broken, Pdf(QStringLiteral("broken")));
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
  }

  // The three lists, fed with the statement a grid shows, bound values included.
  void listLayoutsPrintTheShownRows_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // Each data row gives the list, the grid's statement with its :P1 value, the texts that must
    // print and the texts from the filtered-out row that must not.
    QTest::newRow("call archive")
        << "calls" << "select * from Arshive where TelT like :P1 ORDER BY DateT,R" << "0912%"
        << QStringList{w::kCallArchiveTitle, w::kCallDate, w::kCallFamily, w::kRowNumberTitle,
                       QString::fromUtf8("آژانس 'ستاره'"), "09121110000", "1405/09/21", QString::fromUtf8("كريمي")}
        << QStringList{"02188880000"};
    // "ك%" matches the family كريمي but not رضايي, so only customer 007 is shown.
    QTest::newRow("customer list")
        << "customers" << "select * from Customer where Family like :P1 Order By Family" << QString::fromUtf8("ك%")
        << QStringList{w::kCustomerListTitle, w::kCustomerCode, w::kCustomerTel3, w::kCustomerAddress, "007",
                       QString::fromUtf8("كريمي"), "09351234567", QString::fromUtf8("خيابان آزادي")}
        << QStringList{QString::fromUtf8("رضايي")};
    // TP_B values are compared as text, so only the row dated 1391/05/09 is before 1391/05/10.
    QTest::newRow("uninsured drivers")
        << "drivers" << "Select * From R_AS where TP_B<:P1 ORDER BY r" << "1391/05/10"
        << QStringList{w::kUninsuredTitle, w::kUninsuredCode, w::kUninsuredEnd, "1391/05/09", QString::fromUtf8("احمدي")}
        << QStringList{"1391/05/10"};
  }
  void listLayoutsPrintTheShownRows() {
    QFETCH(QString, which);
    QFETCH(QString, sql);
    QFETCH(QString, bound);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    Database db(QStringLiteral("report_lists_") + which);
    QVERIFY(db.Create(dir_.filePath(which + QStringLiteral(".sqlite"))) == OpenResult::kOk);
    // Two rows per table, with the Persian texts passed as bound values; each statement above must
    // keep exactly one of them.
    db.Run(QStringLiteral("insert into Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT) values "
                          "(1, 1, '5', '1405/09/21', '10:00:00', '09121110000', :P1, :P2),"
                          "(2, 2, '', '1405/09/22', '11:00:00', '02188880000', '', '')"),
           {{":P1", QString::fromUtf8("علي")}, {":P2", QString::fromUtf8("كريمي")}});
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Address) values "
                          "(7, '007', :P1, :P2, '0211', '0212', '09351234567', :P3),"
                          "(8, '8', :P1, :P4, '0213', '', '', '')"),
           {{":P1", QString::fromUtf8("علي")},
            {":P2", QString::fromUtf8("كريمي")},
            {":P3", QString::fromUtf8("خيابان آزادي")},
            {":P4", QString::fromUtf8("رضايي")}});
    db.Run(QStringLiteral("insert into R_AS (R, Code, Name, Family, TP_B) values "
                          "(1, ' 12 ', :P1, :P2, '1391/05/09'), (2, '13', :P1, :P1, '1391/05/10')"),
           {{":P1", QString::fromUtf8("حسن")}, {":P2", QString::fromUtf8("احمدي")}});

    // The grid's model, as the window holds it.
    QSqlQueryModel model;
    // The model is built from a prepared, bound statement as the window holds it, so the report
    // must reuse the bound value, not just the SQL text.
    QSqlQuery shown(db.Connection());
    QVERIFY(shown.prepare(sql));
    shown.bindValue(QStringLiteral(":P1"), bound);
    QVERIFY(shown.exec());
    model.setQuery(std::move(shown));
    QCOMPARE(model.rowCount(), 1);

    ReportJob job = which == "calls"       ? CallArchiveReport(QString::fromUtf8("آژانس 'ستاره'"))
                    : which == "customers" ? CustomerListReport()
                                           : UninsuredDriversReport();
    // The report reads its rows from the grid's model on the same connection, so it prints the one
    // shown row.
    QueryRows rows = QueryRows::FromModel(db.Connection(), model);
    const QString pdf = Pdf(QStringLiteral("list_") + which);
    const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, pdf);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 1L);
    const QString text = PageText(pdf, 1);
    for (const QString& e : expected) QVERIFY2(text.contains(e), qPrintable(e + "\n---\n" + text));
    for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
  }
};

QTEST_MAIN(ReportRenderTest)
#include "tst_report_render.moc"
