/*
 * Paints a report onto any paged device, measured in millimetres from the right edge of the
 * printable area. RenderReport applies the assignments to a copy of the layout, opens a
 * right-to-left QPainter and runs a Renderer. The Renderer reads the rows once, from Start to the
 * last Next. At each page start it paints the header memos, the grey column titles and the
 * page-header rules. It paints one framed line per row and begins a new page when the next row
 * would pass the printable height, then paints the total band after the last row. Canvas turns
 * millimetres into device pixels, keeps fonts and text widths, and draws mixed-direction text as
 * an image on a recording device. ReportSum keeps the column totals.
 */
#include "reports/report_render.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>
#include <cmath>
#include <vector>

#include "data/text_forms.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace {

// This family is used when the layout names none.
const QString kDefaultFamily = QStringLiteral("Noto Sans Arabic UI");

// Paints in millimetres inside the printable area, x measured from its right edge.
class Canvas {
 public:
  // Pixels per millimetre are dpi / 25.4. At 600 dpi that is about 23.6, so the 0.2 mm frame pen
  // is about 4.7 pixels wide.
  Canvas(QPainter& painter, double dpi, double width_mm, const QString& family)
      : p_(painter), px_(dpi / 25.4), width_mm_(width_mm), family_(family), frame_pen_(Qt::black, Px(0.2)) {
    // One pen serves frames and text.
    p_.setPen(frame_pen_);
    // A print preview records each run of text on its own and, when it plays the page back,
    // loses the order of runs of mixed direction ("مبلغ:850000 ريال" comes out with the colon
    // at the far end). Such texts are drawn there as pictures of themselves.
    recorded_ = p_.paintEngine() && p_.paintEngine()->type() == QPaintEngine::Picture;
    // The resolution is kept so images drawn in Text get the device's dots per metre.
    dpi_ = dpi;
  }

  double Px(double mm) const { return mm * px_; }
  double WidthMm() const { return width_mm_; }

  // x is mirrored. With a printable width of 200 mm, a box 30 mm wide placed 10 mm from the right
  // edge starts 160 mm from the left. A width of zero or less stretches the box to the left edge.
  QRectF Rect(double right_mm, double top_mm, double width_mm, double height_mm) const {
    if (width_mm <= 0) width_mm = width_mm_ - right_mm;
    return QRectF(Px(width_mm_ - right_mm - width_mm), Px(top_mm), Px(width_mm), Px(height_mm));
  }

  void Text(const QRectF& r, const QString& text, double pt, bool bold, Qt::Alignment align, bool frame,
            const QColor& fill = QColor()) {
    if (fill.isValid()) p_.fillRect(r, fill);
    if (frame) p_.drawRect(r);
    if (text.isEmpty()) return;
    const FontEntry& f = Font(pt, bold);
    if (p_.font() != f.font) p_.setFont(f.font);
    // The text keeps 0.8 mm clear of the box on each side; there is no vertical padding.
    const QRectF inner = r.adjusted(Px(0.8), 0, -Px(0.8), 0);
    // A text wider than its box is shortened with an ellipsis rather than running into its
    // neighbour.
    QString shown = text;
    // The cached width is compared with the padded box, and only an overlong text is measured
    // again for elision.
    if (f.Advance(text) > inner.width()) {
      shown = f.metrics.elidedText(text, Qt::ElideRight, inner.width());
    }
    // AlignAbsolute makes left and right mean the page's left and right, although the painter is
    // set right to left.
    QTextOption option(align | Qt::AlignAbsolute);
    // Each text runs in the direction of its first letter: Persian right to left, a Latin name
    // left to right, so punctuation stays where it was typed.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setWrapMode(QTextOption::NoWrap);
    if (recorded_ && MixesDirections(shown)) {
      // The image is the padded box plus one pixel and starts transparent, so the fill and the
      // frame already drawn show through. Its dots per metre are dpi / 0.0254, for example about
      // 23622 at 600 dpi, so point-sized fonts come out at the size they have on the device.
      QImage image(inner.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
      image.setDotsPerMeterX(static_cast<int>(std::lround(dpi_ / 0.0254)));
      image.setDotsPerMeterY(static_cast<int>(std::lround(dpi_ / 0.0254)));
      image.fill(Qt::transparent);
      QPainter ip(&image);
      ip.setLayoutDirection(p_.layoutDirection());
      ip.setFont(f.font);
      ip.setPen(p_.pen().color());
      ip.drawText(QRectF(QPointF(0, 0), inner.size()), shown, option);
      ip.end();
      p_.drawImage(inner.topLeft(), image);
      return;
    }
    p_.drawText(inner, shown, option);
  }

  // A picture painted into `r`, framed when asked; the painter's state is kept.
  void Drawing(const QRectF& r, const ReportDrawing& drawing, bool frame) {
    if (frame) p_.drawRect(r);
    if (!drawing) return;
    p_.save();
    p_.setClipRect(r);
    drawing(p_, frame ? r.adjusted(Px(1), Px(1), -Px(1), -Px(1)) : r);
    p_.restore();
    p_.setPen(frame_pen_);
  }

  // A right-to-left letter together with digits or other letters or punctuation.
  static bool MixesDirections(const QString& text) {
    // Whitespace, non-spacing marks and boundary-neutral characters count for neither side;
    // digits, punctuation and Latin letters count as the other side. So "مبلغ:850000" is mixed,
    // while "مبلغ" alone and "Ali" are not.
    bool rtl = false;
    bool other = false;
    for (QChar c : text) {
      switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL: rtl = true; break;
        case QChar::DirWS:
        case QChar::DirNSM:
        case QChar::DirBN: break;
        default: other = true; break;
      }
    }
    return rtl && other;
  }

  // The line is drawn with its own width, and the 0.2 mm pen is put back so later frames keep
  // their width.
  void Line(double right1, double top1, double right2, double top2, double width_mm) {
    p_.setPen(QPen(Qt::black, Px(width_mm)));
    p_.drawLine(QPointF(Px(width_mm_ - right1), Px(top1)), QPointF(Px(width_mm_ - right2), Px(top2)));
    p_.setPen(frame_pen_);
  }

 private:
  QPainter& p_;
  bool recorded_ = false;
  double dpi_ = 96;
  double px_;
  double width_mm_;
  QString family_;
  QPen frame_pen_;

  struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
    // Widths of the texts met so far: names, places and words repeat down a long list, and
    // measuring one shapes it as much as drawing it.
    mutable QHash<QString, qreal> advances;
    // At most 65536 widths are stored. After that, new texts are measured every time and not kept.
    qreal Advance(const QString& text) const {
      auto it = advances.constFind(text);
      if (it != advances.constEnd()) return *it;
      const qreal w = metrics.horizontalAdvance(text);
      if (advances.size() < 65536) advances.insert(text, w);
      return w;
    }
  };
  // Fonts and their metrics, made once per size and weight.
  const FontEntry& Font(double pt, bool bold) {
    // The key is the size times 20, truncated, then doubled, plus one for bold. 10 pt bold gives
    // 401 and 10 pt regular gives 400, so sizes within 0.05 pt share one entry. The metrics are
    // taken on the painter's device, so widths are in device pixels. Map entries do not move when
    // others are added, so the returned reference stays valid.
    const int key = static_cast<int>(pt * 20) * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      const QFont font = ReportFont(family_, pt, bold);
      it = fonts_.emplace(key, FontEntry{font, QFontMetricsF(font, p_.device()), {}}).first;
    }
    return it->second;
  }
  std::map<int, FontEntry> fonts_;
};

QString FieldText(const QVariant& v, bool trim) {
  QString s = StoredValueText(v);
  return trim ? s.trimmed() : s;
}

class Renderer {
 public:
  // The table is centred in the printable width. With 190 mm of width and 150 mm of columns, it
  // starts 20 mm from the right edge; a table wider than the page starts at the right edge.
  Renderer(const ReportLayout& layout, ReportRows& rows, QPagedPaintDevice& device, QPainter& painter,
           RenderResult& result)
      : l_(layout),
        rows_(rows),
        device_(device),
        result_(result),
        canvas_(painter, device.logicalDpiX(),
                device.pageLayout().paintRect(QPageLayout::Millimeter).width(),
                layout.font_family.isEmpty() ? kDefaultFamily : layout.font_family),
        height_mm_(device.pageLayout().paintRect(QPageLayout::Millimeter).height()) {
    // The table sits in the middle of the printable width.
    table_right_ = std::max(0.0, (canvas_.WidthMm() - l_.ColumnsWidthMm()) / 2);
  }

  // Column indexes are looked up after Start, when the result's fields are known. A field the
  // result lacks gets -1, and its cells print empty. Sums are taken only for columns whose total
  // memo is a sum.
  bool Run() {
    if (!rows_.Start()) {
      result_.error = rows_.Error();
      return false;
    }
    field_index_.clear();
    for (const ReportColumn& c : l_.columns) field_index_.push_back(rows_.IndexOf(c.value.field));
    sums_.assign(l_.columns.size(), ReportSum());
    sum_index_.clear();
    for (const ReportColumn& c : l_.columns) {
      sum_index_.push_back(c.total && c.total->kind == MemoKind::kSum ? rows_.IndexOf(c.total->field) : -1);
    }

    StartPage(false);
    while (rows_.Next()) {
      // The first page needs no newPage. A later page starts when the next row would pass the
      // bottom; 1e-6 absorbs rounding in the added row heights.
      if (y_ + l_.row_height_mm > height_mm_ + 1e-6) {
        if (!StartPage(true)) return false;
      }
      PaintRow();
    }
    // Next returning false means either the end of the rows or a read error, so the error is
    // checked here.
    if (!rows_.Error().isEmpty()) {
      result_.error = rows_.Error();
      return false;
    }
    if (l_.has_total_band) {
      const double h = std::max(l_.total_height_mm, l_.row_height_mm);
      // The total band moves to a new page only when it does not fit and the current page already
      // has rows, so an empty page is never followed by another just for the total.
      if (y_ + h > height_mm_ + 1e-6 && y_ > FirstRowTop()) {
        if (!StartPage(true)) return false;
      }
      PaintTotal();
    }
    return true;
  }

 private:
  double FirstRowTop() const { return l_.header_height_mm + l_.title_row_height_mm; }

  // The page count is raised before the header is painted, so page-number memos show the page
  // being started.
  bool StartPage(bool new_page) {
    if (new_page && !device_.newPage()) {
      result_.error = QStringLiteral("new page refused by the device");
      return false;
    }
    ++result_.pages;
    for (const ReportMemo& m : l_.header_memos) {
      if (!m.visible) continue;
      if (m.kind == MemoKind::kDrawing) {
        canvas_.Drawing(canvas_.Rect(m.right_mm, m.top_mm, m.width_mm, m.height_mm), m.drawing, m.frame);
        continue;
      }
      QString text = m.text;
      if (m.kind == MemoKind::kPageNumber) text += QString::number(result_.pages);
      canvas_.Text(canvas_.Rect(m.right_mm, m.top_mm, m.width_mm, m.height_mm), text, m.font_pt, m.bold, m.align,
                   m.frame);
    }
    double right = table_right_;
    for (const ReportColumn& c : l_.columns) {
      if (c.title.visible) {
        canvas_.Text(canvas_.Rect(right, l_.header_height_mm, c.width_mm, l_.title_row_height_mm), c.title.text,
                     l_.title_font_pt, true, c.title.align, true, QColor(225, 225, 225));
      }
      right += c.width_mm;
    }
    PaintLines(ReportBand::kPageHeader, 0);
    y_ = FirstRowTop();
    return true;
  }

  // The row number counts across pages, and a column's sum grows even when its value cell is
  // hidden.
  void PaintRow() {
    ++result_.rows;
    double right = table_right_;
    for (size_t i = 0; i < l_.columns.size(); ++i) {
      const ReportColumn& c = l_.columns[i];
      if (sum_index_[i] >= 0) sums_[i].Add(rows_.Value(sum_index_[i]));
      if (c.value.visible) {
        QString text;
        switch (c.value.kind) {
          case MemoKind::kRowNumber: text = QString::number(result_.rows); break;
          case MemoKind::kField: text = FieldText(rows_.Value(field_index_[i]), l_.trim_values); break;
          case MemoKind::kPageNumber: text = c.value.text + QString::number(result_.pages); break;
          default: text = c.value.text; break;
        }
        canvas_.Text(canvas_.Rect(right, y_, c.width_mm, l_.row_height_mm), text, l_.cell_font_pt, c.value.bold,
                     c.value.align, true);
      }
      right += c.width_mm;
    }
    PaintLines(ReportBand::kData, y_);
    y_ += l_.row_height_mm;
  }

  // A column's total cell is one row high. Its text is recorded in the result only when it is
  // visible, under the memo's name or else its field.
  void PaintTotal() {
    double right = table_right_;
    for (size_t i = 0; i < l_.columns.size(); ++i) {
      const ReportColumn& c = l_.columns[i];
      if (c.total) {
        const ReportMemo& m = *c.total;
        const QString text = m.kind == MemoKind::kSum ? sums_[i].Text() : m.text;
        if (m.visible) {
          canvas_.Text(canvas_.Rect(right, y_, c.width_mm, l_.row_height_mm), text, l_.cell_font_pt, true, m.align,
                       true);
          result_.totals[m.name.isEmpty() ? m.field : m.name] = text;
        }
      }
      right += c.width_mm;
    }
    // Total memos are placed from the page's right edge and from the top of the band, not from the
    // table.
    for (const ReportMemo& m : l_.total_memos) {
      if (!m.visible) continue;
      QString text = m.kind == MemoKind::kPageNumber ? m.text + QString::number(result_.pages) : m.text;
      canvas_.Text(canvas_.Rect(m.right_mm, y_ + m.top_mm, m.width_mm, m.height_mm), text, m.font_pt, m.bold,
                   m.align, m.frame);
      if (!m.name.isEmpty()) result_.totals[m.name] = text;
    }
    PaintLines(ReportBand::kTotal, y_);
    // The band takes the larger of its own height and a row's height, matching the check made
    // before it.
    y_ += std::max(l_.total_height_mm, l_.row_height_mm);
  }

  void PaintLines(ReportBand band, double top) {
    for (const ReportLine& line : l_.lines) {
      if (line.band != band || !line.visible) continue;
      // Rules of the data and total bands follow the table; page-header rules follow the page,
      // as the header memos do.
      const double right = band == ReportBand::kPageHeader ? 0.0 : table_right_;
      canvas_.Line(right + line.x1_mm, top + line.y1_mm, right + line.x2_mm, top + line.y2_mm, line.width_mm);
    }
  }

  const ReportLayout& l_;
  ReportRows& rows_;
  QPagedPaintDevice& device_;
  RenderResult& result_;
  Canvas canvas_;
  double height_mm_;
  double table_right_ = 0;
  double y_ = 0;
  std::vector<int> field_index_;
  std::vector<int> sum_index_;
  std::vector<ReportSum> sums_;
};

}  // namespace

// The later families are fallbacks for glyphs the requested family lacks.
QFont ReportFont(const QString& family, double point_size, bool bold) {
  QFont f;
  f.setFamilies({family, QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans Arabic"),
                 QStringLiteral("Noto Naskh Arabic"), QStringLiteral("DejaVu Sans")});
  f.setPointSizeF(point_size);
  f.setBold(bold);
  return f;
}

// A whole number is kept exact in qint64. Any other finite number is split, so "12.75" adds 12 to
// the whole part and 0.75 to the fraction, and "-3.5" adds -3 and -0.5. Texts that do not parse
// add nothing.
void ReportSum::Add(const QVariant& value) {
  const QString s = ToAsciiDigits(value.toString()).trimmed();
  if (s.isEmpty()) return;
  bool ok = false;
  const qint64 whole = s.toLongLong(&ok);
  if (ok) {
    whole_ += whole;
    return;
  }
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return;
  const double w = std::trunc(d);
  whole_ += static_cast<qint64>(w);
  fraction_ += d - w;
  has_fraction_ = true;
}

// The total is printed with two decimals, and trailing zeros and a bare point are dropped. Whole
// 15 with fraction 0.5 gives "15.50", then "15.5"; fractions adding up to 1.0 give "16.00", then
// "16".
QString ReportSum::Text() const {
  if (!has_fraction_) return QString::number(whole_);
  QString s = QString::number(static_cast<double>(whole_) + fraction_, 'f', 2);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

RenderResult RenderReport(const ReportLayout& layout, const ReportAssignments& assignments, ReportRows& rows,
                          QPagedPaintDevice& device, bool apply_page_layout) {
  RenderResult result;
  // The assignments are applied to a copy, so the caller's layout stays unchanged for the next
  // render.
  const ReportLayout assigned = Assigned(layout, assignments);
  // A printer that cannot take the layout's paper prints on its own paper: the columns stay
  // centred and the rows break where that paper ends.
  if (apply_page_layout) device.setPageLayout(assigned.PageLayout());
  QPainter painter;
  if (!painter.begin(&device)) {
    result.error = QStringLiteral("the printer or file could not be opened");
    return result;
  }
  // The painter runs right to left to match the report's direction.
  painter.setLayoutDirection(Qt::RightToLeft);
  Renderer renderer(assigned, rows, device, painter, result);
  result.ok = renderer.Run();
  // A failure to finish the device makes the render fail only when it had succeeded, so an earlier
  // error is not overwritten.
  if (!painter.end() && result.ok) {
    result.ok = false;
    result.error = QStringLiteral("the printer or file could not be finished");
  }
  return result;
}

RenderResult WriteReportPdf(const ReportLayout& layout, const ReportAssignments& assignments, ReportRows& rows,
                            const QString& path) {
  QPdfWriter writer(path);
  // The PDF is written at 600 dpi, so Canvas measures text and lines in that resolution's pixels.
  writer.setResolution(600);
  writer.setTitle(layout.document_name);
  writer.setCreator(QStringLiteral("cabdesk"));
  return RenderReport(layout, assignments, rows, writer, true);
}

}  // namespace cabdesk
