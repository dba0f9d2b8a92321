// What the queue windows' grids show, read the way an operator sees it.
#pragma once

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>

namespace cabdesk::testing {

// The values of one field, row by row.
inline QStringList Column(QTableView* grid, const QString& field) {
  auto* model = static_cast<QSqlQueryModel*>(grid->model());
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r) out << model->record(r).value(field).toString();
  return out;
}

// The titles of the columns left visible, in model order.
inline QStringList VisibleTitles(QTableView* grid) {
  QStringList out;
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    if (!grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
  }
  return out;
}

}  // namespace cabdesk::testing
