/*
 * Builds the read-only grids, buttons, menu items and keys the queue windows share, and moves data
 * into and out of those grids. LoadGrid, CurrentValue and ReloadKeeping cast the grid's model to
 * QSqlQueryModel without checking, so they need a grid whose model is one. The current row is the
 * shared state: LoadGrid remembers its number across a reload, GoToRow restores it within range,
 * and ReloadKeeping records a field of it first so it can find the same record again. Menu items
 * act through the buttons and click them only while they are enabled.
 */
#include "drivers/queue_grid_widget.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>

#include "ui/form_keys.h"
#include "ui/grid_rows.h"
#include "data/stored_values.h"

namespace cabdesk::queue_ui {

QTableView* MakeGrid(QWidget* parent, const QString& object_name) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(object_name);
  grid->setModel(new StoredValueModel(grid));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  // Room for a driver's whole name beside his turn and status, even while the queue is empty.
  grid->setMinimumWidth(std::max(360, grid->fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) * 5));
  return grid;
}

void LoadGrid(QTableView* grid, const Database& db, const std::pair<QString, Binds>& statement,
              const std::vector<Column>& columns) {
  auto* model = static_cast<QSqlQueryModel*>(grid->model());
  // Taken before setQuery, because replacing the rows loses the current index.
  const int keep = CurrentRow(grid);
  // In the connection's dialect: on the server, quoted names such as "DO" are folded as the
  // tables were made.
  QSqlQuery q;
  try {
    q = db.RunForModel(statement.first, statement.second);
  } catch (const DbError&) {
    model->clear();
    return;
  }
  model->setQuery(std::move(q));
  // Read every row so no statement stays open on the connection between commands.
  while (model->canFetchMore()) model->fetchMore();
  const QSqlRecord record = model->record();
  // Every column starts hidden, so fields of a Select * that are not named in `columns` stay out
  // of view. A named field missing from the result is skipped.
  for (int c = 0; c < record.count(); ++c) grid->setColumnHidden(c, true);
  for (const Column& col : columns) {
    const int c = record.indexOf(col.field);
    if (c < 0) continue;
    grid->setColumnHidden(c, false);
    model->setHeaderData(c, Qt::Horizontal, col.title);
  }
  // A current row of 7 in a list now 5 rows long ends on row 4 after clamping. With no current row
  // before the reload, the grid goes to the first row.
  GoToRow(grid, keep < 0 ? 0 : keep);
}

int RowCount(const QTableView* grid) { return grid->model() ? grid->model()->rowCount() : 0; }

int CurrentRow(const QTableView* grid) { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; }

void GoToRow(QTableView* grid, int row) {
  const int n = RowCount(grid);
  if (n == 0) return;
  row = std::clamp(row, 0, n - 1);
  int column = 0;
  while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) ++column;
  // setCurrentIndex selects the whole row; selectRow() would aim at the first visual column,
  // which may be a hidden one, and clear the current row.
  grid->setCurrentIndex(grid->model()->index(row, column));
}

QVariant CurrentValue(const QTableView* grid, const QString& field) {
  const int row = CurrentRow(grid);
  if (row < 0) return QVariant();
  return static_cast<const QSqlQueryModel*>(grid->model())->record(row).value(field);
}

void ReloadKeeping(const std::vector<QTableView*>& grids, const QString& field, const std::function<void()>& reload) {
  std::vector<QVariant> kept;
  // A null grid still gets an entry, an invalid value, so `kept` stays aligned by index with
  // `grids`.
  for (QTableView* grid : grids) kept.push_back(grid ? CurrentValue(grid, field) : QVariant());
  reload();
  for (size_t i = 0; i < grids.size(); ++i) {
    // A grid whose current row was missing, or lacked the field, is left where LoadGrid put it.
    if (grids[i] && kept[i].isValid()) SelectRecord(grids[i], static_cast<QSqlQueryModel*>(grids[i]->model()), field, kept[i]);
  }
}

QPushButton* MakeButton(QWidget* parent, const QString& object_name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(object_name);
  return b;
}

QAction* AddMenuItem(QDialog* dialog, const QString& text, std::function<void()> action) {
  auto* a = new QAction(text, dialog);
  QObject::connect(a, &QAction::triggered, dialog, [action = std::move(action)] { action(); });
  dialog->addAction(a);
  // The window's context menu lists its actions in the order they were added.
  dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
  return a;
}

namespace {

// Keeps a menu item enabled exactly when its button is.
class EnabledFollower : public QObject {
 public:
  // Parented to the action, so the follower is deleted together with the action.
  EnabledFollower(QPushButton* button, QAction* action) : QObject(action), button_(button), action_(action) {
    button->installEventFilter(this);
    action->setEnabled(button->isEnabled());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::EnabledChange) action_->setEnabled(button_->isEnabled());
    // Returning false lets the button still receive every event this filter sees.
    return false;
  }

 private:
  QPushButton* button_;
  QAction* action_;
};

}  // namespace

QAction* AddMenuItem(QDialog* dialog, const QString& text, QPushButton* button) {
  QAction* a = AddMenuItem(dialog, text, [button] {
    if (button->isEnabled()) button->click();
  });
  new EnabledFollower(button, a);
  return a;
}

void BindKey(FormKeys& keys, QWidget* window, int key, const std::function<void()>& action, bool in_text_fields) {
  keys.OnKey(window, key, action);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!in_text_fields && qobject_cast<QLineEdit*>(w)) continue;
    keys.OnKey(w, key, action);
  }
}

}  // namespace cabdesk::queue_ui
