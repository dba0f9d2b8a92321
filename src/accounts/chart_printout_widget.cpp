/*
 * Builds the printed chart page and paints bar charts. A ChartScene lays out a Qt Charts bar chart
 * once, at a fixed pixel size, inside its own graphics scene. Paint then scales that scene into
 * any rectangle; without chart support it only writes the title. DrawChart builds a scene for a
 * single paint. ChartPrintout instead keeps the scene in a shared pointer captured by the drawing
 * memo, so the same laid-out chart serves every repaint of the preview or the printer.
 */
#include "accounts/chart_printout_widget.h"

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <memory>

#ifdef CABDESK_HAVE_CHARTS
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#endif

#include "reports/report_lists.h"
#include "reports/report_render.h"
#include "reports/report_words.h"

namespace cabdesk {

namespace {

// The chart is laid out once at this size (screen pixels) and scaled into the page.
const QSizeF kChartSize(1040, 620);

// A laid-out chart in its own scene, kept as long as the printout that paints it.
class ChartScene {
 public:
  explicit ChartScene(const ChartData& data) {
#ifdef CABDESK_HAVE_CHARTS
    // Bars are appended in the order of data.bars, which the gatherers fill last month or day
    // first; with LeftToRight the first of them stands at the left.
    const bool yearly = data.kind == ChartKind::kYearly;
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setTitle(data.Title());
    chart_->setTitleFont(ReportFont(QString(), 14, true));
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setLayoutDirection(Qt::LeftToRight);  // bars stand in the order they were gathered

    auto* set = new QBarSet(data.Title());
    set->setColor(yearly ? QColor(255, 140, 0) : QColor(220, 20, 20));
    set->setBorderColor(yearly ? QColor(170, 90, 0) : QColor(140, 0, 0));
    set->setLabelColor(Qt::black);
    set->setLabelFont(ReportFont(QString(), yearly ? 9 : 6.5));
    QStringList labels;
    // The tallest bar, tracked while the bars are appended, sets the value axis below; it starts
    // at 0, so only positive bars raise it.
    qint64 top = 0;
    for (const ChartBar& bar : data.bars) {
      set->append(static_cast<qreal>(bar.value));
      labels << bar.label;
      top = std::max(top, bar.value);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(yearly ? 0.6 : 0.45);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(15);  // whole rials, never in exponent form
    if (!yearly) series->setLabelsAngle(-90);
    chart_->addSeries(series);

    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsFont(ReportFont(QString(), yearly ? 10 : 8));
    chart_->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(ReportFont(QString(), 8));
    chart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The axis reaches 12 % above the tallest bar so the value labels outside the bar ends fit;
    // e.g. a top of 5000 gives 5600 before applyNiceNumbers rounds it. When no bar is above 0, the
    // range falls back to 0 to 1.
    y->setRange(0, top > 0 ? static_cast<qreal>(top) * 1.12 : 1.0);
    y->applyNiceNumbers();  // round steps on the value axis

    // The chart is resized after joining the scene, and its layout is activated at once because
    // Paint may render before any event loop pass would apply the new geometry.
    scene_.addItem(chart_);
    chart_->resize(kChartSize);
    scene_.setSceneRect(QRectF(QPointF(0, 0), kChartSize));
    if (chart_->layout()) chart_->layout()->activate();
#endif
    title_ = data.Title();
  }

  void Paint(QPainter& painter, const QRectF& rect) {
#ifdef CABDESK_HAVE_CHARTS
    // KeepAspectRatio scales the fixed 1040 by 620 scene to fit rect without distortion, leaving
    // blank space along the side that has room to spare.
    scene_.render(&painter, rect, scene_.sceneRect(), Qt::KeepAspectRatio);
#else
    painter.drawText(rect, Qt::AlignCenter, title_);
#endif
  }

 private:
  QGraphicsScene scene_;
#ifdef CABDESK_HAVE_CHARTS
  QChart* chart_ = nullptr;  // owned by the scene
#endif
  QString title_;
};

}  // namespace

void DrawChart(const ChartData& data, QPainter& painter, const QRectF& rect) {
  ChartScene scene(data);
  scene.Paint(painter, rect);
}

ReportJob ChartPrintout(const ChartData& data, const QString& agency_name) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = report_words::kPreviewCaption;
  l.paper_mm = QSizeF(297, 210);
  l.margins_mm = QMarginsF(10, 10, 10, 10);
  const double width = l.ContentWidthMm();
  // Memo2 takes the right half and Memo1 the left half of the content width; e.g. a 277 mm content
  // width gives two 138.5 mm headings, Memo1 pushed 138.5 mm in from the right.
  const double half = width / 2;

  ReportMemo right = HeaderText(QStringLiteral("Memo2"), QString(), 0, 12, 20);
  right.width_mm = half;
  right.align = Qt::AlignRight | Qt::AlignVCenter;
  ReportMemo left = HeaderText(QStringLiteral("Memo1"), QString(), 0, 12, 20);
  left.right_mm = half;
  left.width_mm = half;
  left.align = Qt::AlignLeft | Qt::AlignVCenter;

  ReportMemo chart;
  chart.name = QStringLiteral("Chart1");
  chart.kind = MemoKind::kDrawing;
  chart.top_mm = 16;
  chart.width_mm = width;
  // The frame starts 16 mm down, under the headings, and ends 2 mm above the content's bottom,
  // since 16 + (height − 18) leaves 2 mm.
  chart.height_mm = l.ContentHeightMm() - 18;
  chart.frame = true;
  // The scene is built once here and shared by the drawing, so every repaint reuses the laid-out
  // chart; it lives as long as the last copy of the drawing.
  auto scene = std::make_shared<ChartScene>(data);
  chart.drawing = [scene](QPainter& painter, const QRectF& rect) { scene->Paint(painter, rect); };

  l.header_memos = {right, left, chart};
  // The header band takes the full content height and the title row none, so the chart page leaves
  // no room for data rows.
  l.header_height_mm = l.ContentHeightMm();
  l.title_row_height_mm = 0;
  // The texts are set by memo name, matching the names given to HeaderText above.
  job.assignments.SetText(QStringLiteral("Memo1"), agency_name).SetText(QStringLiteral("Memo2"), data.RightHeading());
  job.zoom = 0.8;  // the whole page in the preview
  return job;
}

}  // namespace cabdesk
