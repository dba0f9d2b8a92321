/*
 * Builds the modal queue window over the InputC and OutPutC rows, and registers it together with
 * the night, leave and uninsured windows under their form names. The constructor uses the layout
 * to lay out one or two grids. It wires each button to a click, a menu entry and a key. In the
 * two-part layout it mirrors the current row between the two grids through Follow. Each action
 * calls a turn_queues function, shows a DbError as a message and reloads the grids. following_ is
 * raised around every row change the code makes itself, so Follow mirrors only the operator's own
 * moves.
 */
#include "drivers/turn_queue_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "drivers/driver_words.h"
#include "data/database.h"
#include "drivers/leave_window.h"
#include "drivers/night_queue_window.h"
#include "drivers/queue_grid_widget.h"
#include "drivers/queue_words.h"
#include "drivers/uninsured_window.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace qw = queue_words;
using queue_ui::Column;

namespace {

// Both grids show the same two columns. R and Code are still read by name from the current row
// when an action needs them.
const std::vector<Column>& QueueColumns() {
  static const std::vector<Column> columns = {{QStringLiteral("NF"), qw::kColumnDriverName},
                                              {QStringLiteral("Vazeat"), qw::kColumnStatus}};
  return columns;
}

}  // namespace

TurnQueueWindow::TurnQueueWindow(AppContext& ctx, QueueLayout layout, DriverPicker pick_driver, QWidget* parent)
    : QDialog(parent), ctx_(ctx), layout_(layout), pick_driver_(std::move(pick_driver)) {
  // The layout decides the form name, the grids and the button set. The one-part window keeps only
  // the out-of-city list, in out_city_, and in_city_ stays null.
  const bool two = layout == QueueLayout::kTwoPart;
  PrepareDialog(this, two ? QStringLiteral("TForm22") : QStringLiteral("TForm53"), ctx);
  setWindowTitle(qw::kQueuesCaption);

  auto* grids = new QHBoxLayout;
  // Returns the grid it builds so the caller can store it. Each box joins the shared horizontal
  // row, left to right in call order.
  auto add_group = [&](const QString& box_name, const QString& title, const QString& grid_name) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(box_name);
    auto* v = new QVBoxLayout(box);
    QTableView* grid = queue_ui::MakeGrid(box, grid_name);
    v->addWidget(grid);
    grids->addWidget(box);
    return grid;
  };
  if (two) {
    in_city_ = add_group(QStringLiteral("GroupBox1"), qw::kGroupInCity, QStringLiteral("DBGrid1"));
    out_city_ = add_group(QStringLiteral("GroupBox2"), qw::kGroupOutOfCity, QStringLiteral("DBGrid2"));
  } else {
    out_city_ = add_group(QStringLiteral("GroupBox1"), qw::kGroupOneQueue, QStringLiteral("DBGrid1"));
  }

  auto* buttons = new QHBoxLayout;
  auto* add = queue_ui::MakeButton(this, QStringLiteral("BitBtn1"), two ? qw::kButtonAddTurnTwo : qw::kButtonAddTurnOne);
  auto* move_out = queue_ui::MakeButton(this, QStringLiteral("BitBtn2"), two ? qw::kButtonMoveOutOfCity : qw::kButtonMoveTurn);
  auto* remove_out =
      queue_ui::MakeButton(this, QStringLiteral("BitBtn4"), two ? qw::kButtonRemoveOutOfCity : qw::kButtonRemoveTurn);
  auto* cancel = queue_ui::MakeButton(this, QStringLiteral("BitBtn6"), qw::kButtonCancelQueues);
  buttons->addWidget(add);
  buttons->addWidget(move_out);
  // These two buttons exist only in the two-part layout. Every later use of them sits behind the
  // same `two` test.
  QPushButton* move_in = nullptr;
  QPushButton* remove_in = nullptr;
  if (two) {
    move_in = queue_ui::MakeButton(this, QStringLiteral("BitBtn3"), qw::kButtonMoveInCity);
    remove_in = queue_ui::MakeButton(this, QStringLiteral("BitBtn5"), qw::kButtonRemoveInCity);
    buttons->addWidget(move_in);
  }
  buttons->addWidget(remove_out);
  if (two) buttons->addWidget(remove_in);
  buttons->addWidget(cancel);

  auto* main = new QVBoxLayout(this);
  main->addLayout(grids);
  main->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, [this] { AddTurn(); });
  connect(move_out, &QPushButton::clicked, this, [this] { MoveToEnd(QueueKind::kOutOfCity); });
  connect(remove_out, &QPushButton::clicked, this, [this] { RemoveSelectedTurn(QueueKind::kOutOfCity); });
  // Cancel rejects the dialog. It is also handed to FormKeys below as the cancel button.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  queue_ui::AddMenuItem(this, qw::kMenuAddTurn, add);
  queue_ui::AddMenuItem(this, two ? qw::kMenuMoveOutOfCity : qw::kMenuMoveTurn, move_out);
  if (two) {
    connect(move_in, &QPushButton::clicked, this, [this] { MoveToEnd(QueueKind::kInCity); });
    connect(remove_in, &QPushButton::clicked, this, [this] { RemoveSelectedTurn(QueueKind::kInCity); });
    queue_ui::AddMenuItem(this, qw::kMenuMoveInCity, move_in);
  }
  queue_ui::AddMenuItem(this, two ? qw::kMenuRemoveOutOfCity : qw::kMenuRemoveTurn, remove_out);
  if (two) queue_ui::AddMenuItem(this, qw::kMenuRemoveInCity, remove_in);
  queue_ui::AddMenuItem(this, qw::kMenuCancel, cancel);

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel);
  // Each key clicks its button, so a key press and a click run the same slot with the same early
  // returns.
  queue_ui::BindKey(*keys_, this, Qt::Key_Insert, [add] { add->click(); });
  queue_ui::BindKey(*keys_, this, Qt::Key_F1, [move_out] { move_out->click(); });
  queue_ui::BindKey(*keys_, this, Qt::Key_F5, [remove_out] { remove_out->click(); });
  if (two) {
    queue_ui::BindKey(*keys_, this, Qt::Key_F2, [move_in] { move_in->click(); });
    queue_ui::BindKey(*keys_, this, Qt::Key_F6, [remove_in] { remove_in->click(); });
  }
  keys_->Install();

  if (two) {
    // The two lists scroll side by side: a row chosen in one is chosen in the other.
    Reload();
    connect(in_city_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Follow(in_city_, out_city_); });
    connect(out_city_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Follow(out_city_, in_city_); });
  }
  // Another desk's turn, dispatch or removal shows at once; each list stays on its driver's row.
  new LiveRefresh(this, ctx.db, [this] {
    // R is passed as the key column. The reload lambda raises following_ again after Reload has
    // dropped it, so the row changes ReloadKeeping makes are not mirrored. The flag drops once
    // ReloadKeeping returns.
    queue_ui::ReloadKeeping({in_city_, out_city_}, QStringLiteral("R"), [this] {
      Reload();
      following_ = true;
    });
    following_ = false;
  });
}

QTableView* TurnQueueWindow::GridOf(QueueKind kind) const {
  return kind == QueueKind::kInCity ? in_city_ : out_city_;
}

// Mirrors by row number, not by driver. Choosing row 4 of a 6-row in-city list selects row 4 of
// the out-of-city list only when that list has at least 5 rows; otherwise the other list stays
// where it was.
void TurnQueueWindow::Follow(QTableView* from, QTableView* to) {
  // The guard keeps the GoToRow below from calling Follow back the other way, and blocks mirroring
  // during reloads.
  if (following_) return;
  const int row = queue_ui::CurrentRow(from);
  if (row < 0 || row >= queue_ui::RowCount(to)) return;
  following_ = true;
  queue_ui::GoToRow(to, row);
  following_ = false;
}

void TurnQueueWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Reload();
  // In the two-part window this move to row 0 happens with following_ down. Follow therefore
  // brings the out-of-city list to row 0 as well.
  QTableView* first = in_city_ ? in_city_ : out_city_;
  queue_ui::GoToRow(first, 0);
  first->setFocus();
}

void TurnQueueWindow::Reload() {
  // Raised so that row changes made while the grids are loaded do not reach Follow.
  following_ = true;
  if (in_city_) queue_ui::LoadGrid(in_city_, ctx_.db, {QueueListSql(QueueKind::kInCity), {}}, QueueColumns());
  queue_ui::LoadGrid(out_city_, ctx_.db, {QueueListSql(QueueKind::kOutOfCity), {}}, QueueColumns());
  following_ = false;
}

void TurnQueueWindow::AddTurn() {
  // Without a driver picker hook, the add button does nothing.
  if (!pick_driver_) return;
  // The turn is given while the driver list is still open: a driver out on a service or on leave
  // is refused there with the reason, and the operator picks another.
  const PickAccept enter = [this](const PickedDriver& driver) {
    try {
      // The extra-turn question is a warning prompt. EnterQueues asks it only of a driver who
      // already holds an out-of-city row.
      const EnterResult result = EnterQueues(ctx_.db, layout_, driver.code, driver.name,
                                             [this] { return ctx_.prompter.Ask(qw::kAskAddAgain, PromptIcon::kWarning); });
      // False keeps the picker open after the refusal message, so the operator can choose another
      // driver.
      if (result == EnterResult::kEntered) return true;
      ctx_.prompter.Inform(EnterRefusalMessage(result));
      return false;
    } catch (const DbError& e) {
      ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
      // True lets the picker close, and its result still leads to the reload below.
      return true;  // rolled back; the lists show what is stored
    }
  };
  // Nothing is reloaded when the picker closes without an accepted driver.
  if (!pick_driver_(this, DriverPickPurpose::kPickForQueues, enter)) return;
  Reload();
  following_ = true;
  // New rows take LastR + 1 and sort last, so the last rows show any turn just given. The guard
  // keeps these two moves from mirroring each other.
  if (in_city_) queue_ui::GoToRow(in_city_, queue_ui::RowCount(in_city_) - 1);
  queue_ui::GoToRow(out_city_, queue_ui::RowCount(out_city_) - 1);
  following_ = false;
}

void TurnQueueWindow::MoveToEnd(QueueKind kind) {
  QTableView* grid = GridOf(kind);
  // An empty grid leaves nothing to move. So does a missing one, which is the in-city grid of the
  // one-part window.
  if (!grid || queue_ui::RowCount(grid) == 0) return;
  // MoveToQueueEnd moves every row of this driver in that queue, not only the selected one.
  const QString code = queue_ui::CurrentValue(grid, QStringLiteral("Code")).toString();
  try {
    MoveToQueueEnd(ctx_.db, kind, code);
  } catch (const DbError& e) {
    ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
  }
  // Runs even after an error, so the grid shows what is stored.
  Reload();
  grid->setFocus();
}

void TurnQueueWindow::RemoveSelectedTurn(QueueKind kind) {
  QTableView* grid = GridOf(kind);
  if (!grid || queue_ui::RowCount(grid) == 0) return;
  // Only a waiting row can be removed. Other rows are passed over without a message.
  if (queue_ui::CurrentValue(grid, QStringLiteral("Vazeat")).toString() != qw::kRowWaiting) return;
  const QString nf = queue_ui::CurrentValue(grid, QStringLiteral("NF")).toString();
  // The one-part window always uses the queue-list ending. Otherwise the ending names the in-city
  // or the out-of-city queue.
  const QString end = layout_ == QueueLayout::kOnePart ? qw::kAskRemoveOneQueueEnd
                      : kind == QueueKind::kInCity     ? qw::kAskRemoveInCityEnd
                                                       : qw::kAskRemoveOutOfCityEnd;
  if (ctx_.prompter.Ask(qw::kAskRemoveTurnStart + nf + end, PromptIcon::kError)) {
    try {
      // R and Code together let RemoveTurn delete just this row when the driver holds several.
      RemoveTurn(ctx_.db, kind, queue_ui::CurrentValue(grid, QStringLiteral("R")).toLongLong(),
                 queue_ui::CurrentValue(grid, QStringLiteral("Code")).toString());
    } catch (const DbError& e) {
      ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
    }
  }
  // Runs also when the operator answers no, or when RemoveTurn finds no waiting row.
  Reload();
  grid->setFocus();
}

void RegisterQueueWindows(AppContext& ctx, QueueWindowHooks hooks) {
  // The registrations keep a pointer to ctx, so ctx has to outlive every later opening of these
  // windows.
  AppContext* c = &ctx;
  // One picker hook serves both queue windows, the night list and the leave window. The print hook
  // goes only to TForm38.
  const DriverPicker pick = hooks.pick_driver;
  // Each opening builds a new modal window on the stack and runs it until it closes.
  ctx.windows.Register(QStringLiteral("TForm22"), [c, pick](QWidget* parent) {
    TurnQueueWindow w(*c, QueueLayout::kTwoPart, pick, parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm53"), [c, pick](QWidget* parent) {
    TurnQueueWindow w(*c, QueueLayout::kOnePart, pick, parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm13"), [c, pick](QWidget* parent) {
    NightQueueWindow w(*c, pick, parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm30"), [c, pick](QWidget* parent) {
    LeaveWindow w(*c, pick, parent);
    w.exec();
  });
  const UninsuredPrintHook print = hooks.print_uninsured;
  ctx.windows.Register(QStringLiteral("TForm38"), [c, print](QWidget* parent) {
    UninsuredWindow w(*c, print, parent);
    w.exec();
  });
}

}  // namespace cabdesk
