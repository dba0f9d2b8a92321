// Prints a 10,000-customer list to PDF from a yearly file and reports the time and the peak
// resident memory. Target: under 5 seconds. Exit code 1 when the target is missed.
//   bench_report [rows]
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "reports/report_lists.h"
#include "reports/report_render.h"
#include "data/database.h"

using namespace cabdesk;

static long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int main(int argc, char** argv) {
  // The platform must be set before QGuiApplication is constructed so that the benchmark runs
  // without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // atoi gives 0 for a non-numeric argument, and then no customers are inserted.
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  QTemporaryDir dir;
  Database db(QStringLiteral("bench"));
  // Exit code 2 marks a setup failure, which is distinct from 1, a missed target.
  if (db.Create(dir.filePath(QStringLiteral("bench.sqlite"))) != OpenResult::kOk) return 2;
  {
    // One transaction wraps every insert, and they become durable together at Commit.
    Transaction t(db);
    for (int i = 1; i <= n; ++i) {
      db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Address) "
                            "values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
             {{":P1", i},
              {":P2", QString::number(i)},
              {":P3", QString::fromUtf8("علي")},
              {":P4", QString::fromUtf8("كريمي يزدي %1").arg(i)},
              {":P5", QStringLiteral("021%1").arg(i, 8, 10, QLatin1Char('0'))},
              {":P6", QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))},
              {":P7", QString()},
              {":P8", QString::fromUtf8("تهران، خيابان آزادي، كوچه %1، پلاك %2").arg(i % 97).arg(i % 31)}});
    }
    t.Commit();
  }
  // ru_maxrss is a high-water mark, so the growth counts only memory that printing used beyond the
  // peak reached while filling.
  const long rss_before = PeakRssKb();
  const ReportJob job = CustomerListReport();
  QueryRows rows(db, QStringLiteral("Select * From Customer ORDER BY R"));
  const QString pdf = dir.filePath(QStringLiteral("customers.pdf"));
  QElapsedTimer timer;
  // Both clocks bracket only WriteReportPdf, because the job and the rows object are built before
  // the timer starts.
  const std::clock_t cpu_start = std::clock();
  timer.start();
  const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, pdf);
  const double seconds = timer.elapsed() / 1000.0;
  const double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const long rss_after = PeakRssKb();
  // The size is bytes divided by 1048576, so 3145728 bytes prints 3.0 MB.
  std::printf("rows %ld, pages %d, ok %d, pdf %.1f MB\n", r.rows, r.pages, r.ok ? 1 : 0,
              QFileInfo(pdf).size() / 1048576.0);
  std::printf("print time %.2f s (target < 5 s), processor time %.2f s\n", seconds, cpu_seconds);
  std::printf("peak RSS before printing %ld KB, after %ld KB (growth %ld KB)\n", rss_before, rss_after,
              rss_after - rss_before);
  // A run passes only when rendering succeeded and the wall time is below 5 s, so 5.00 s returns
  // 1.
  return r.ok && seconds < 5.0 ? 0 : 1;
}
