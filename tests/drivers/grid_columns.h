// What the queue windows' grids show, read the way an operator sees it.
#pragma once

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>

#include "data/row_table.h"

namespace cabdesk::testing {

// The values of one field, row by row (the queue grids read through QtSql, the driver list
// through a row table).
inline QStringList Column(QTableView* grid, const QString& field) {
  QStringList out;
  if (auto* table = dynamic_cast<RowTableModel*>(grid->model())) {
    for (int r = 0; r < table->rowCount(); ++r) out << table->record(r).value(field).toString();
    return out;
  }
  auto* model = dynamic_cast<QSqlQueryModel*>(grid->model());
  if (!model) return {QStringLiteral("<grid model not readable>")};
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
