/*
 * Builds the print job for a dispatched-service slip on a 98 x 70 mm page. Memo places each cell,
 * and Captioned and OrEmpty format the values so that an empty field still prints its caption.
 * ServiceSlipReport combines the cells, four horizontal rules and the text assignments into one
 * ReportJob. The layout and the assignments meet only through memo names ("Memo1" .. "Memo8"), so
 * renaming a memo means renaming it in both places.
 */
#include "services/service_slip_report.h"

namespace cabdesk {
namespace {

#define SLIP_WORD(name, text) const QString name = QString::fromUtf8(text)
SLIP_WORD(kDateTitle, "تاريخ خروج");
SLIP_WORD(kTimeTitle, "ساعت خروج");
SLIP_WORD(kDriverTitle, "نام راننده");
SLIP_WORD(kCustomer, "نام مشتري");
SLIP_WORD(kAddress, "آدرس مشتري");
SLIP_WORD(kDestination, "مقصد");
SLIP_WORD(kAmount, "مبلغ");
SLIP_WORD(kRial, " ريال");
#undef SLIP_WORD

// Positions are in millimetres from the right edge, which suits right-to-left text. The defaults
// give a 9 pt, regular, right-aligned, unframed cell.
ReportMemo Memo(const QString& name, double right, double top, double width, double height, double pt = 9,
                bool bold = false, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter, bool frame = false) {
  ReportMemo m;
  m.name = name;
  m.right_mm = right;
  m.top_mm = top;
  m.width_mm = width;
  m.height_mm = height;
  m.font_pt = pt;
  m.bold = bold;
  m.align = align;
  m.frame = frame;
  return m;
}

// "caption:value" with a value, ":caption" without, as the slip has always printed them.
QString Captioned(const QString& caption, const QString& value, const QString& suffix = {}) {
  const QString v = value.trimmed();
  // Example: the value "  " trims to empty and gives ":" plus the caption, and the suffix is
  // dropped. The value "5000" with kAmount gives the caption, then ":5000", then kRial.
  if (v.isEmpty()) return QStringLiteral(":") + caption;
  return caption + QStringLiteral(":") + v + suffix;
}

// Used for the titled cells, whose caption already sits in the row above. A present value prints
// bare; an empty one prints ":" plus the caption.
QString OrEmpty(const QString& value, const QString& caption) {
  const QString v = value.trimmed();
  return v.isEmpty() ? QStringLiteral(":") + caption : v;
}

}  // namespace

ReportJob ServiceSlipReport(const ServiceSlip& slip) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = QStringLiteral("ServiceSlip");
  l.paper_mm = QSizeF(98, 70);
  l.margins_mm = QMarginsF(3, 3, 3, 3);
  const double w = l.ContentWidthMm();  // 92 mm
  // Date and time are short; the driver's whole name takes the rest of the row.
  const double date_cell = 24;
  const double time_cell = 22;
  // This comes to 92 - 24 - 22 = 46 mm for the driver cell.
  const double driver_cell = w - date_cell - time_cell;
  const Qt::Alignment center = Qt::AlignHCenter | Qt::AlignVCenter;
  // The positions in this list matter, because the title texts below are set by index. The address
  // cell is 14 mm tall and top-aligned, so a long address wraps downwards.
  l.header_memos = {
      Memo(QStringLiteral("Memo8"), 0, 0, w, 7, 12, true, center),
      Memo(QString(), 0, 8, date_cell, 5, 8, true, center, true),
      Memo(QString(), date_cell, 8, time_cell, 5, 8, true, center, true),
      Memo(QString(), date_cell + time_cell, 8, driver_cell, 5, 8, true, center, true),
      Memo(QStringLiteral("Memo1"), 0, 13, date_cell, 6, 9, false, center, true),
      Memo(QStringLiteral("Memo2"), date_cell, 13, time_cell, 6, 9, false, center, true),
      Memo(QStringLiteral("Memo4"), date_cell + time_cell, 13, driver_cell, 6, 9, false, center, true),
      Memo(QStringLiteral("Memo3"), 0, 21, w, 6),
      Memo(QStringLiteral("Memo5"), 0, 28, w, 14, 9, false, Qt::AlignRight | Qt::AlignTop),
      Memo(QStringLiteral("Memo6"), 0, 44, w, 6),
      Memo(QStringLiteral("Memo7"), 0, 52, w, 6, 10, true),
  };
  // Indexes 1 to 3 are the unnamed title cells. They have no name to assign to, so their text is
  // fixed here.
  l.header_memos[1].text = kDateTitle;
  l.header_memos[2].text = kTimeTitle;
  l.header_memos[3].text = kDriverTitle;
  // With a title row of 0, the whole slip is the page header band; the last memo ends at 52 + 6 =
  // 58 mm, inside 60.
  l.header_height_mm = 60;
  l.title_row_height_mm = 0;
  // Each rule falls in a gap between memo rows. For example, 20 mm lies between the value cells
  // ending at 19 mm and the customer line at 21 mm.
  for (double y : {20.0, 27.0, 43.0, 51.0}) {
    ReportLine rule;
    rule.band = ReportBand::kPageHeader;
    rule.x1_mm = 0;
    rule.x2_mm = w;
    rule.y1_mm = y;
    rule.y2_mm = y;
    rule.width_mm = 0.2;
    l.lines.push_back(rule);
  }
  // Every name here must match a memo in header_memos. The agency name is only trimmed, so an
  // empty name prints nothing, unlike the captioned lines.
  job.assignments.SetText(QStringLiteral("Memo1"), OrEmpty(slip.date, kDateTitle))
      .SetText(QStringLiteral("Memo2"), OrEmpty(slip.time, kTimeTitle))
      .SetText(QStringLiteral("Memo4"), OrEmpty(slip.driver, kDriverTitle))
      .SetText(QStringLiteral("Memo3"), Captioned(kCustomer, slip.customer))
      .SetText(QStringLiteral("Memo5"), Captioned(kAddress, slip.address))
      .SetText(QStringLiteral("Memo6"), Captioned(kDestination, slip.destination))
      .SetText(QStringLiteral("Memo7"), Captioned(kAmount, slip.amount, kRial))
      .SetText(QStringLiteral("Memo8"), slip.agency_name.trimmed());
  job.zoom = 1.5;
  return job;
}

}  // namespace cabdesk
