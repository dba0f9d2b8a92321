#include "ui/text_measures.h"

#include <QApplication>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace cabdesk {

QSize TextCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  const QString text = displayText(index.data(Qt::DisplayRole), option.locale);
  return sizes_.Get(text, option.font, style, int(option.direction),
                    [&] { return QStyledItemDelegate::sizeHint(option, index); });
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
