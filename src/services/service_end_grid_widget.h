// Grids of the end-of-service and daily service windows: the read-only query grids of
// accounts/query_grid_widget.h under the names these windows use.
#pragma once

#include "accounts/query_grid_widget.h"
#include "services/end_links.h"

namespace cabdesk {

inline QTableView* MakeEndGrid(QWidget* parent, QAbstractItemModel* model) { return MakeQueryGrid(parent, model); }
inline void FillEndGrid(QTableView* grid, QSqlQueryModel* model, const Database& db, const EndGridQuery& query,
                        const QStringList& titles) {
  FillQueryGrid(grid, model, db, query, titles);
}
inline void FillEndGrid(QTableView* grid, RowTableModel* model, const Database& db, const EndGridQuery& query,
                        const QStringList& titles) {
  FillQueryGrid(grid, model, db, query, titles);
}
inline QString EndGridText(const QAbstractItemModel* model, int row, int column) {
  return QueryGridText(model, row, column);
}
inline void SelectEndGridRow(QTableView* grid, int row) { SelectQueryGridRow(grid, row); }

}  // namespace cabdesk
