// Read-only grids over a query model filled from a GridQuery: the end-of-service, daily service,
// commissions and account windows.
#pragma once

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStringList>
#include <QTableView>

#include "accounts/grid_query.h"
#include "data/row_table.h"

namespace cabdesk {

inline QTableView* MakeQueryGrid(QWidget* parent, QAbstractItemModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QStringLiteral("DBGrid1"));
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->hide();
  return grid;
}

// Runs the query into the model (all rows fetched), titles the first columns and hides the rest.
// A failing query leaves the grid empty.
inline void FillQueryGrid(QTableView* grid, QSqlQueryModel* model, const Database& db, const GridQuery& query,
                        const QStringList& titles) {
  // In the connection's own spelling (the server's too), so that a statement written for the file
  // runs the same on a server.
  try {
    model->setQuery(db.RunForModel(query.sql, query.binds));
    while (model->canFetchMore()) model->fetchMore();
  } catch (const DbError&) {
    model->clear();
  }
  for (int c = 0; c < model->columnCount(); ++c) {
    if (c < titles.size()) model->setHeaderData(c, Qt::Horizontal, titles[c]);
    grid->setColumnHidden(c, c >= titles.size());
  }
}

// The same over rows read whole (data/row_table.h): the statement has ended when the grid shows them.
inline void FillQueryGrid(QTableView* grid, RowTableModel* model, const Database& db, const GridQuery& query,
                          const QStringList& titles) {
  try {
    model->Fill(db, query.sql, query.binds);
  } catch (const DbError&) {
    // the grid is left empty
  }
  for (int c = 0; c < model->columnCount(); ++c) {
    if (c < titles.size()) model->setHeaderData(c, Qt::Horizontal, titles[c]);
    grid->setColumnHidden(c, c >= titles.size());
  }
}

// The text of a column of a grid row; empty outside the rows.
inline QString QueryGridText(const QAbstractItemModel* model, int row, int column) {
  if (row < 0 || row >= model->rowCount()) return QString();
  return model->index(row, column).data().toString();
}

inline void SelectQueryGridRow(QTableView* grid, int row) {
  const int rows = grid->model()->rowCount();
  if (rows == 0) return;
  if (row < 0) row = 0;
  if (row >= rows) row = rows - 1;
  // In a grid of whole rows, one at a time, making the row current selects it.
  if (grid->selectionBehavior() != QAbstractItemView::SelectRows ||
      grid->selectionMode() != QAbstractItemView::SingleSelection) {
    grid->selectRow(row);
  }
  grid->setCurrentIndex(grid->model()->index(row, 0));
}

}  // namespace cabdesk
