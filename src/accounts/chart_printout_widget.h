// The printed charts (the yearly and the monthly one): A4 landscape, the agency's name and the
// chart's heading at the top, and inside a frame the bar chart of the gathered figures, drawn
// with Qt Charts into whatever the report engine paints on (preview, printer, PDF).
#pragma once

#include <QString>

#include "accounts/charts.h"
#include "reports/report_layout.h"

class QPainter;
class QRectF;

namespace cabdesk {

// The layout with the chart drawn from `data`; Memo1 holds `agency_name` (left heading), Memo2
// the chart's heading (right).
ReportJob ChartPrintout(const ChartData& data, const QString& agency_name);

// Paints the bar chart of `data` into `rect`: yearly orange bars at 60 % width, monthly red bars
// at 45 %, each marked with its value, titled with the mode's title.
void DrawChart(const ChartData& data, QPainter& painter, const QRectF& rect);

}  // namespace cabdesk
