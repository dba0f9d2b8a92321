// Grids of plain texts (no icons, check boxes, fonts or colours of their own in cells or titles)
// whose texts are measured once. Sizing a grid's columns to their content lays out and shapes the
// text of every cell it reads and of every column title (Persian shaping is most of the cost),
// and the same names, dates, numbers and titles come back row after row, search after search;
// here a text's size is kept the first time it is measured and given again for the same text,
// font and style. Painting stays the standard one.
#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QStyledItemDelegate>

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

// The cells: the standard delegate with each display text measured once.
class TextCellDelegate : public QStyledItemDelegate {
 public:
  explicit TextCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  int KeptSizes() const { return sizes_.Count(); }

 private:
  mutable KeptTextSizes sizes_;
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
