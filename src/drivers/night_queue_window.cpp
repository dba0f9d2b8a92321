/*
 * Shows the night list in a grid and lets the operator add a driver through the driver picker,
 * send the current driver to the end, or remove him. Each action calls a night list function and
 * then reads the grid again. The Enter and Del keys and the context menu items click the buttons
 * only while those buttons are enabled. showEvent sets the move and remove buttons from
 * is_administrator every time the window opens, so add is the one action left to every user.
 * Database failures are shown to the operator, and the grid is read again afterwards.
 */
#include "drivers/night_queue_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "drivers/driver_words.h"
#include "drivers/night_queue.h"
#include "drivers/queue_grid_widget.h"
#include "drivers/queue_words.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace qw = queue_words;

NightQueueWindow::NightQueueWindow(AppContext& ctx, DriverPicker pick_driver, QWidget* parent)
    : QDialog(parent), ctx_(ctx), pick_driver_(std::move(pick_driver)) {
  PrepareDialog(this, QStringLiteral("TForm13"), ctx);
  setWindowTitle(qw::kNightCaption);
  grid_ = queue_ui::MakeGrid(this, QStringLiteral("DBGrid1"));
  auto* add = queue_ui::MakeButton(this, QStringLiteral("BitBtn1"), qw::kButtonAdd);
  move_ = queue_ui::MakeButton(this, QStringLiteral("BitBtn2"), qw::kButtonMoveNight);
  remove_ = queue_ui::MakeButton(this, QStringLiteral("BitBtn3"), qw::kButtonDelete);
  auto* cancel = queue_ui::MakeButton(this, QStringLiteral("BitBtn4"), qw::kButtonCancel);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, move_, remove_, cancel}) buttons->addWidget(b);
  auto* main = new QVBoxLayout(this);
  main->addWidget(grid_);
  main->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, [this] { Add(); });
  connect(move_, &QPushButton::clicked, this, [this] { MoveToEnd(); });
  connect(remove_, &QPushButton::clicked, this, [this] { Remove(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  queue_ui::AddMenuItem(this, qw::kMenuAdd, add);
  queue_ui::AddMenuItem(this, qw::kMenuMoveNight, move_);
  queue_ui::AddMenuItem(this, qw::kMenuDelete, remove_);
  queue_ui::AddMenuItem(this, qw::kMenuCancel, cancel);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel);
  // Enter on the grid acts through the move button, so for a user who is not a manager it does
  // nothing.
  keys->OnEnter(grid_, [this] {
    if (move_->isEnabled()) move_->click();
  });
  queue_ui::BindKey(*keys, this, Qt::Key_Insert, [add] { add->click(); });
  queue_ui::BindKey(*keys, this, Qt::Key_Delete, [this] {
    if (remove_->isEnabled()) remove_->click();
  });
  keys->Install();
  // Another desk's changes to the night list show at once, on the same driver's row.
  new LiveRefresh(this, ctx.db, [this] { queue_ui::ReloadKeeping({grid_}, QStringLiteral("R"), [this] { Reload(); }); });
}

void NightQueueWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The check runs at each show rather than in the constructor, so a change of is_administrator
  // between showings takes effect the next time the window opens.
  const bool manager = ctx_.state.is_administrator;
  move_->setEnabled(manager);
  remove_->setEnabled(manager);
  Reload();
  queue_ui::GoToRow(grid_, 0);
  grid_->setFocus();
}

void NightQueueWindow::Reload() {
  queue_ui::LoadGrid(grid_, ctx_.db, {NightListSql(), {}},
                     {{QStringLiteral("Code"), qw::kColumnDriverCode}, {QStringLiteral("NF"), qw::kColumnDriverName}});
}

void NightQueueWindow::Add() {
  if (!pick_driver_) return;
  // A refused driver is refused while the driver list is still open, so the operator picks another.
  const PickAccept add = [this](const PickedDriver& driver) {
    try {
      switch (AddToNightQueue(ctx_.db, driver.code, driver.name)) {
        case NightAddResult::kAdded: return true;
        case NightAddResult::kAlreadyListed: ctx_.prompter.Inform(qw::kMsgAlreadyOnNightList); return false;
        case NightAddResult::kNotAbsent: ctx_.prompter.Inform(qw::kMsgNotAbsent); return false;
      }
    } catch (const DbError& e) {
      ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
    }
    return true;
  };
  // A false result from the picker leaves the grid as it was. Otherwise the list is read again and
  // the grid takes the focus.
  if (!pick_driver_(this, DriverPickPurpose::kPickForNightQueue, add)) return;
  Reload();
  grid_->setFocus();
}

void NightQueueWindow::MoveToEnd() {
  const QString code = queue_ui::CurrentValue(grid_, QStringLiteral("Code")).toString();
  // An empty grid has no current row, so CurrentValue is invalid and the code comes out empty.
  if (code.isEmpty()) return;
  try {
    MoveToNightQueueEnd(ctx_.db, code);
  } catch (const DbError& e) {
    ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
  }
  Reload();
  grid_->setFocus();
}

void NightQueueWindow::Remove() {
  const QString code = queue_ui::CurrentValue(grid_, QStringLiteral("Code")).toString();
  if (code.isEmpty()) return;
  // The row number and name are read before the reload, which replaces the model's rows.
  const int row = queue_ui::CurrentRow(grid_);
  const QString nf = queue_ui::CurrentValue(grid_, QStringLiteral("NF")).toString();
  if (!ctx_.prompter.Ask(qw::kAskRemoveTurnStart + nf + qw::kAskRemoveNightEnd, PromptIcon::kError)) return;
  try {
    RemoveFromNightQueue(ctx_.db, code);
  } catch (const DbError& e) {
    ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
  }
  Reload();
  // Lands on the row above the removed one: removing index 3 goes to index 2. Removing the first
  // row gives -1, which GoToRow clamps to 0.
  queue_ui::GoToRow(grid_, row - 1);
  grid_->setFocus();
}

}  // namespace cabdesk
