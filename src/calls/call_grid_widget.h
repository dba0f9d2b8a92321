// The read-only grids of the call windows: whole rows selected, no editing.
#pragma once

class QAbstractItemModel;
class QTableView;

namespace cabdesk {

// Whole-row, single selection, no editing, selection kept visible.
void SetUpCallGrid(QTableView* grid, QAbstractItemModel* model);

}  // namespace cabdesk
