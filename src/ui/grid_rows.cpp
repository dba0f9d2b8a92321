#include "ui/grid_rows.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QItemSelectionModel>
#include <QTableView>

namespace cabdesk {

bool SelectRecord(QTableView* grid, QSqlQueryModel* model, const QString& field, const QVariant& value) {
  const int column = model->record().indexOf(field);
  if (column < 0 || !value.isValid()) return false;
  for (int row = 0;; ++row) {
    while (row >= model->rowCount() && model->canFetchMore()) model->fetchMore();
    if (row >= model->rowCount()) return false;
    if (model->index(row, column).data().toString() == value.toString()) {
      // Keep the column the operator was on, or the first one shown.
      int shown = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
      while (shown < model->columnCount() - 1 && grid->isColumnHidden(shown)) ++shown;
      const QModelIndex index = model->index(row, shown);
      grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      grid->scrollTo(index);
      return true;
    }
  }
}

}  // namespace cabdesk
