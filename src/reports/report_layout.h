// A printed report: page settings, a page header repeated on every page, one data band printed
// once per row with a running row number, and an optional total band after the last row.
//
// Objects that a printing window changes before rendering carry names (Memo1, Memo3, Line1 ...);
// ReportAssignments sets their texts and visibility. Coordinates are millimetres inside the
// page margins; x is measured from the right edge of the printable area, because the program
// prints right to left.
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace cabdesk {

// What a memo prints.
enum class MemoKind {
  kText,        // `text`, exactly as given
  kPageNumber,  // `text` followed by the page number ("صفحه:" 3)
  kRowNumber,   // the running row number of the data band, from 1
  kField,       // the value of `field` in the current row
  kSum,         // total band: the sum of `field` over all printed rows
  kDrawing,     // page header: `drawing` paints into the memo's rectangle (a chart)
};

// Paints a picture into a rectangle of the page, in the device's own units.
using ReportDrawing = std::function<void(QPainter& painter, const QRectF& rect)>;

struct ReportMemo {
  QString name;  // may be empty when nothing addresses the memo
  MemoKind kind = MemoKind::kText;
  QString text;
  QString field;
  // Geometry inside its band. For column cells the renderer places the memo itself.
  double right_mm = 0;  // distance of the memo's right edge from the band's right edge
  double top_mm = 0;
  double width_mm = 0;  // 0: to the band's left edge
  double height_mm = 5;
  double font_pt = 10;
  bool bold = false;
  Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter;  // right and left are on the page
  bool frame = false;
  bool visible = true;
  ReportDrawing drawing;  // kDrawing only
};

// One column of the list: its title in the page header, its cell in the data band and,
// optionally, its cell in the total band. Columns are listed from right to left.
struct ReportColumn {
  double width_mm = 20;
  ReportMemo title;  // kind kText
  ReportMemo value;  // kind kRowNumber or kField (a memo addressed by name may be re-bound)
  std::optional<ReportMemo> total;  // kind kSum or kText
};

// A vertical or horizontal rule. Rules in the data band repeat on every row.
enum class ReportBand { kPageHeader, kData, kTotal };
struct ReportLine {
  QString name;
  ReportBand band = ReportBand::kData;
  double x1_mm = 0, y1_mm = 0, x2_mm = 0, y2_mm = 0;  // x from the band's right edge
  double width_mm = 0.3;
  bool visible = true;
};

struct ReportLayout {
  QString document_name;
  // The paper as it is printed: 240 x 210 is landscape, 210 x 297 portrait.
  QSizeF paper_mm{210, 297};
  QMarginsF margins_mm{10, 10, 10, 10};
  QString font_family;  // empty: the program's Persian print font

  // Page header: free memos (agency name, title, page number) above the column titles.
  std::vector<ReportMemo> header_memos;
  double header_height_mm = 20;  // from the top of the page to the column titles
  double title_row_height_mm = 7;
  double row_height_mm = 6;
  double cell_font_pt = 9;
  double title_font_pt = 9.5;
  bool trim_values = false;  // print each field value without surrounding blanks

  std::vector<ReportColumn> columns;

  // Total band, printed once after the last row: column totals (in ReportColumn::total) on
  // one line of `row_height_mm`, then these free memos below it.
  bool has_total_band = false;
  std::vector<ReportMemo> total_memos;
  double total_height_mm = 0;  // whole band; at least the column total line

  std::vector<ReportLine> lines;

  QPageLayout PageLayout() const;
  double ContentWidthMm() const { return paper_mm.width() - margins_mm.left() - margins_mm.right(); }
  double ContentHeightMm() const { return paper_mm.height() - margins_mm.top() - margins_mm.bottom(); }
  double ColumnsWidthMm() const;
  // Every name a memo or line of the layout answers to.
  std::vector<QString> Names() const;
};

// Memo texts and visibility set before rendering. A text prints as given, whatever characters
// it holds (quotes, brackets, "[Page]"): it is never interpreted.
class ReportAssignments {
 public:
  ReportAssignments& SetText(const QString& name, const QString& text);
  // Makes a data memo print another field of the row ("Price" or "TKS").
  ReportAssignments& SetField(const QString& name, const QString& field);
  ReportAssignments& SetVisible(const QString& name, bool visible);

  // The memo or line with the assignments applied.
  void ApplyTo(ReportMemo& memo) const;
  void ApplyTo(ReportLine& line) const;
  // Names assigned that the layout does not have (a layout and its printing window disagree).
  std::vector<QString> UnknownNames(const ReportLayout& layout) const;

 private:
  struct Entry {
    std::optional<QString> text;
    std::optional<QString> field;
    std::optional<bool> visible;
  };
  std::map<QString, Entry> entries_;
};

// The layout with every assignment applied; the renderer works on this copy.
ReportLayout Assigned(const ReportLayout& layout, const ReportAssignments& assignments);

// A layout, its assignments and the preview zoom, as a printing window hands them over.
struct ReportJob {
  ReportLayout layout;
  ReportAssignments assignments;
  double zoom = 1.0;
};

}  // namespace cabdesk
