// Small window helpers shared by the queue, night list, leave and uninsured windows: read-only
// grids over a bound query, buttons and the context menu that repeats them.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "data/database.h"

class QAction;
class QDialog;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QWidget;

namespace cabdesk {
class FormKeys;

namespace queue_ui {

struct Column {
  QString field;
  QString title;
};

// A whole-row, single-selection, read-only grid with its model.
QTableView* MakeGrid(QWidget* parent, const QString& object_name);
// Runs the statement into the grid's model, shows only `columns` under their titles and keeps
// the current row number when it still exists (else the first row). A failing statement leaves
// the grid empty.
void LoadGrid(QTableView* grid, const Database& db, const std::pair<QString, Binds>& statement,
              const std::vector<Column>& columns);
int RowCount(const QTableView* grid);
int CurrentRow(const QTableView* grid);
// Moves to the row (clamped to the grid); nothing on an empty grid.
void GoToRow(QTableView* grid, int row);
// A field of the current row; invalid when the grid is empty.
QVariant CurrentValue(const QTableView* grid, const QString& field);
// Runs `reload` (another desk changed the lists), then puts each grid back on the row whose
// `field` it was on, wherever that row now is; a row gone keeps the row number (LoadGrid).
void ReloadKeeping(const std::vector<QTableView*>& grids, const QString& field, const std::function<void()>& reload);

QPushButton* MakeButton(QWidget* parent, const QString& object_name, const QString& text);
// A context-menu item of the window that does what `button` does and follows its enabled state.
QAction* AddMenuItem(QDialog* dialog, const QString& text, QPushButton* button);
QAction* AddMenuItem(QDialog* dialog, const QString& text, std::function<void()> action);
// A key that works wherever the focus is in the window (search boxes only when
// `in_text_fields`, so Del and Ins keep editing there). Call once every control exists.
void BindKey(FormKeys& keys, QWidget* window, int key, const std::function<void()>& action,
             bool in_text_fields = false);

}  // namespace queue_ui
}  // namespace cabdesk
