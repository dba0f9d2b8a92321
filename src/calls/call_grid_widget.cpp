/*
 * Sets up a call window's table over its model: whole rows selected one at a time, no editing, no
 * row header, last column stretched.
 */
#include "calls/call_grid_widget.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace cabdesk {

void SetUpCallGrid(QTableView* grid, QAbstractItemModel* model) {
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  // With this off, Tab moves focus out of the grid to the window's next widget instead of stepping
  // between cells.
  grid->setTabKeyNavigation(false);
}

}  // namespace cabdesk
