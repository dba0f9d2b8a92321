// The printed slip of a dispatched service, rendered to PDF and read back.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "reports/report_render.h"
#include "reports/report_rows.h"
#include "services/service_slip_report.h"

using namespace cabdesk;

namespace {

// Runs pdftotext with "-" so the text arrives on standard output; a timeout after 30 seconds or a
// nonzero exit returns a marker string, so the checks below fail and print it. NFKC folds
// compatibility forms, such as Arabic presentation glyphs, back to plain letters, and the loop
// drops the bidirectional marks, embeddings, overrides and isolates that can surround
// right-to-left runs, so a plain substring search can match.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  QString out;
  for (QChar c : QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC)) {
    const ushort u = c.unicode();
    if (!(u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))) out += c;
  }
  return out;
}

}  // namespace

class ServiceSlipTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void slipPrintsEveryValueAsTyped() {
    ServiceSlip slip;
    slip.date = QStringLiteral("1405/09/22");
    slip.time = QString::fromUtf8("10:15صبح");
    slip.driver = QString::fromUtf8("رضا احمدي");
    slip.customer = QString::fromUtf8("زهرا O'Hara");
    slip.address = QString::fromUtf8("ونك، كوچه 5");
    slip.destination = QString();  // "نامعلوم" prints without a value
    slip.amount = QStringLiteral("120000");
    slip.agency_name = QString::fromUtf8("آژانس 'آسمان'");
    const ReportJob job = ServiceSlipReport(slip);
    QCOMPARE(job.zoom, 1.5);
    // No assignment may name a field that the layout lacks.
    QVERIFY(job.assignments.UnknownNames(job.layout).empty());
    QTemporaryDir dir;
    // Setting CABDESK_KEEP_SLIP writes the PDF to that path instead, outside the temporary
    // directory, so the file remains after the test and can be opened.
    const QString pdf = qEnvironmentVariableIsSet("CABDESK_KEEP_SLIP") ? qEnvironmentVariable("CABDESK_KEEP_SLIP")
                                                                       : dir.filePath(QStringLiteral("slip.pdf"));
    // There are no table rows, so the slip prints from the assignments alone.
    VectorRows rows({}, {});
    const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, pdf);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.pages, 1);
    const QString text = PdfText(pdf);
    // These are substring checks, so line breaks and the order of right-to-left runs don't matter.
    // The quoted values must keep their apostrophes, and the destination label must appear even
    // though its value is empty.
    for (const QString& expected :
         {QStringLiteral("O'Hara"), QStringLiteral("'آسمان'"), QStringLiteral("1405/09/22"), QStringLiteral("120000"),
          QString::fromUtf8("احمدي"), QString::fromUtf8("ريال"), QString::fromUtf8("مقصد"), QString::fromUtf8("تاريخ")}) {
      QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    }
  }
};

QTEST_MAIN(ServiceSlipTest)
#include "tst_service_slip.moc"
