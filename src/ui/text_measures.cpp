#include "ui/text_measures.h"

#include "ui/item_roles.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTableView>
#include <QTextLine>
#include <QTextOption>
#include <QWidget>

namespace cabdesk {

namespace {

// The program's style (Fusion) paints an item the common way: the panel, the text laid out in the
// whole cell less the focus-frame margins, then the focus frame. Another style (a style sheet, a
// platform style) may paint items its own way and is left to do so.
bool CommonItemPainting(const QStyle* style) {
  if (!style || style->inherits("QStyleSheetStyle")) return false;
  return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// Whether the style paints anything for the panel of a cell that is neither selected nor under
// the mouse and has no background of its own: found once per style by painting one (only the
// common item painting above comes here, so a style made again at the same address answers alike).
bool PaintsPlainPanel(const QStyle* style, const QStyleOptionViewItem& like) {
  static const QStyle* probed = nullptr;
  static bool paints = true;
  if (style != probed) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionViewItem opt;
    opt.palette = like.palette;
    opt.direction = like.direction;
    opt.rect = QRect(0, 0, 8, 8);
    opt.state = QStyle::State_Enabled | QStyle::State_Active;
    opt.showDecorationSelected = like.showDecorationSelected;
    {
      QPainter p(&image);
      style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, &p, nullptr);
    }
    paints = false;
    for (int y = 0; y < image.height() && !paints; ++y) {
      for (int x = 0; x < image.width() && !paints; ++x) paints = image.pixel(x, y) != 0;
    }
    probed = style;
  }
  return paints;
}

}  // namespace

const KeptTextLayouts::Layout& KeptTextLayouts::Get(const QString& text, const QFont& font, const QStyle* style,
                                                    const QSize& text_rect, Qt::Alignment alignment,
                                                    Qt::LayoutDirection direction, bool wrap) {
  if (style != style_ || font != font_) {
    kept_.clear();
    style_ = style;
    font_ = font;
  }
  Key key{text, text_rect.width(), text_rect.height(), int(alignment), int(direction), wrap};
  if (const auto kept = kept_.constFind(key); kept != kept_.constEnd()) return **kept;
  auto made = std::make_shared<Layout>(text, font);
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
  option.setTextDirection(direction);
  option.setAlignment(QStyle::visualAlignment(direction, alignment));
  QTextLayout& layout = made->layout;
  layout.setTextOption(option);
  // Without it the layout throws its shaped glyphs away at endLayout and shapes again on each draw.
  layout.setCacheEnabled(true);
  // Every line at the rect's width, one under the other, as the style lays a cell's text out.
  qreal height = 0;
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(text_rect.width());
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  if (layout.lineCount() == 1) {
    const QTextLine line = layout.lineAt(0);
    // Placed as the style places it: vertically by the alignment, the rect's left edge.
    const int top = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, layout.boundingRect().size().toSize(),
                                        QRect(QPoint(0, 0), text_rect))
                        .top();
    made->at = QPointF(0, top);
    // Elided when wider than the rect; no line shown when it lies wholly above the rect.
    made->plain = line.naturalTextWidth() <= text_rect.width() && top + line.height() > 0;
  }
  if (kept_.size() >= kMostKept) kept_.clear();
  kept_.insert(std::move(key), made);
  return *made;
}

QSize TextCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  const QString text = displayText(index.data(Qt::DisplayRole), option.locale);
  return sizes_.Get(text, option.font, style, int(option.direction),
                    [&] { return QStyledItemDelegate::sizeHint(option, index); });
}

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (opt.state & QStyle::State_Selected) {
    // The row's own selected look, in every colour group.
    const QVariant background = index.data(kSelectedBackgroundRole);
    const QVariant foreground = index.data(kSelectedForegroundRole);
    if (background.isValid()) opt.palette.setColor(QPalette::Highlight, background.value<QColor>());
    if (foreground.isValid()) opt.palette.setColor(QPalette::HighlightedText, foreground.value<QColor>());
  }
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const bool covered = kept_painting_ && CommonItemPainting(style) &&
                       !(opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) &&
                       !(opt.state & QStyle::State_Editing) && opt.showDecorationSelected &&
                       (opt.decorationPosition == QStyleOptionViewItem::Left ||
                        opt.decorationPosition == QStyleOptionViewItem::Right) &&
                       opt.font == option.font;
  // The text takes the whole cell less the focus-frame margins (no check box, no icon).
  const int margin = covered ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1 : 0;
  const QRect text_rect = opt.rect.adjusted(margin, 0, -margin, 0);
  const KeptTextLayouts::Layout* kept = nullptr;
  if (covered && !opt.text.isEmpty()) {
    kept = &layouts_.Get(opt.text, opt.font, style, text_rect.size(), opt.displayAlignment, opt.direction,
                         opt.features & QStyleOptionViewItem::WrapText);
  }
  if (!covered || (kept && !kept->plain)) {
    ++standard_paints_;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    return;
  }
  ++kept_paints_;
  painter->save();
  // Clipped to the cell, within any clip already set (the same area the style's painting clips to).
  painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  // Most cells of a grid have no panel at all: the style is asked only where it may paint one.
  if ((opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) || opt.backgroundBrush.style() != Qt::NoBrush ||
      PaintsPlainPanel(style, opt)) {
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
  }
  if (kept) {
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
    kept->layout.draw(painter, QPointF(text_rect.topLeft()) + kept->at);
  }
  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(opt);
    focus.rect = opt.rect;
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor =
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

QSize TextHeaderView::sectionSizeFromContents(int logical_index) const {
  if (!model()) return QHeaderView::sectionSizeFromContents(logical_index);
  const QString text = model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
  // A sort indicator, shown or not, changes every title's size.
  return sizes_.Get(text, font(), style(), int(layoutDirection()) * 2 + (isSortIndicatorShown() ? 1 : 0),
                    [&] { return QHeaderView::sectionSizeFromContents(logical_index); });
}

void KeepTextMeasures(QTableView* grid) {
  grid->setItemDelegate(new TextCellDelegate(grid));
  QHeaderView* old = grid->horizontalHeader();
  auto* header = new TextHeaderView(Qt::Horizontal, grid);
  header->setObjectName(old->objectName());
  header->setSectionsClickable(old->sectionsClickable());
  header->setHighlightSections(old->highlightSections());
  header->setStretchLastSection(old->stretchLastSection());
  header->setCascadingSectionResizes(old->cascadingSectionResizes());
  header->setDefaultAlignment(old->defaultAlignment());
  header->setMinimumSectionSize(old->minimumSectionSize());
  header->setDefaultSectionSize(old->defaultSectionSize());
  header->setResizeContentsPrecision(old->resizeContentsPrecision());
  header->setSortIndicatorShown(old->isSortIndicatorShown());
  header->setHidden(old->isHidden());
  grid->setHorizontalHeader(header);  // the grid deletes its old header
}

}  // namespace cabdesk
