// Grids of plain texts (no icons, check boxes, fonts or colours of their own in cells or titles)
// whose texts are measured once. Sizing a grid's columns to their content lays out and shapes the
// text of every cell it reads and of every column title (Persian shaping is most of the cost),
// and the same names, dates, numbers and titles come back row after row, search after search;
// here a text's size is kept the first time it is measured and given again for the same text,
// font and style. Painting a cell lays its text out and shapes it again on every paint (three
// times over in the style's item painting); a plain one-line text is laid out once here and drawn
// from the kept layout, with the style's own panel, selection and focus, to the same pixels.
#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPointF>
#include <QSize>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

class QStyle;
class QTableView;

namespace cabdesk {

// What a text's size depends on besides the text: the font, the style (a style sheet set on the
// control gives it another one) and `other` (the direction, a sort indicator). The sizes start
// again when any of them changes, and when more than kMostKept texts are kept.
class KeptTextSizes {
 public:
  static constexpr int kMostKept = 8192;
  // The kept size of `text`, or `measure()` kept for the next time.
  template <typename Measure>
  QSize Get(const QString& text, const QFont& font, const QStyle* style, int other, Measure measure) {
    if (style != style_ || other != other_ || font != font_) {
      sizes_.clear();
      style_ = style;
      other_ = other;
      font_ = font;
    }
    if (const auto kept = sizes_.constFind(text); kept != sizes_.constEnd()) return *kept;
    const QSize size = measure();
    if (sizes_.size() >= kMostKept) sizes_.clear();
    sizes_.insert(text, size);
    return size;
  }
  int Count() const { return int(sizes_.size()); }

 private:
  QHash<QString, QSize> sizes_;
  QFont font_;
  const QStyle* style_ = nullptr;
  int other_ = -1;
};

// A cell's text laid out as the style's item painting lays it out (the same text option, laid out
// to the width of the cell less the style's text margins), kept per text, text-rect size,
// alignment, direction and wrapping. The layouts start again when the font or the style changes,
// and when more than kMostKept are kept.
class KeptTextLayouts {
 public:
  static constexpr int kMostKept = 2048;
  struct Layout {
    Layout(const QString& text, const QFont& font) : layout(text, font) {}
    QTextLayout layout;
    QPointF at;          // where it is drawn, from the text rect's top left
    bool plain = false;  // one line, whole inside the rect: no wrapping, eliding or line skipped
  };
  const Layout& Get(const QString& text, const QFont& font, const QStyle* style, const QSize& text_rect,
                    Qt::Alignment alignment, Qt::LayoutDirection direction, bool wrap);
  int Count() const { return int(kept_.size()); }

  struct Key {
    QString text;
    int width = 0;
    int height = 0;
    int alignment = 0;
    int direction = 0;
    bool wrap = false;
    bool operator==(const Key& o) const {
      return width == o.width && height == o.height && alignment == o.alignment && direction == o.direction &&
             wrap == o.wrap && text == o.text;
    }
  };

 private:
  QHash<Key, std::shared_ptr<const Layout>> kept_;
  QFont font_;
  const QStyle* style_ = nullptr;
};

inline size_t qHash(const KeptTextLayouts::Key& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.width, k.height, k.alignment, k.direction, k.wrap);
}

// The cells: the standard delegate with each display text measured once, and a plain text cell
// painted from its kept layout. A cell the kept painting does not cover (a check box, an icon, a
// font of its own, a text that wraps or is elided, an editor open, a style sheet or a style of
// another kind) is painted the standard way.
class TextCellDelegate : public QStyledItemDelegate {
 public:
  explicit TextCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  int KeptSizes() const { return sizes_.Count(); }
  int KeptLayouts() const { return layouts_.Count(); }
  // False: every cell painted the standard way (to compare the two paintings).
  void SetKeptPainting(bool on) { kept_painting_ = on; }
  // Cells painted from a kept layout, and the standard way, since the grid was made.
  int KeptPaints() const { return kept_paints_; }
  int StandardPaints() const { return standard_paints_; }

 private:
  mutable KeptTextSizes sizes_;
  mutable KeptTextLayouts layouts_;
  bool kept_painting_ = true;
  mutable int kept_paints_ = 0;
  mutable int standard_paints_ = 0;
};

// The column titles: the standard header with each title measured once.
class TextHeaderView : public QHeaderView {
 public:
  explicit TextHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr) : QHeaderView(orientation, parent) {}
  int KeptSizes() const { return sizes_.Count(); }

 protected:
  QSize sectionSizeFromContents(int logical_index) const override;

 private:
  mutable KeptTextSizes sizes_;
};

// Gives `grid` a TextCellDelegate and a TextHeaderView in place of its column header (keeping the
// header's settings). Call it once the grid has its model.
void KeepTextMeasures(QTableView* grid);

}  // namespace cabdesk
