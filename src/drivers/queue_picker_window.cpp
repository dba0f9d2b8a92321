/*
 * Shows one queue's waiting drivers, narrowed as the operator types a name, and returns the driver
 * chosen with Enter. Every change in the search box reloads the grid through PickerListQuery, and
 * changes made at another desk reload it too. ChooseCurrent hands the row to TakeQueueRow and
 * closes the window with accept only when a pick comes back. PickDriverFromQueue runs the window
 * modally and returns its result.
 */
#include "drivers/queue_picker_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "drivers/queue_grid_widget.h"
#include "drivers/queue_windows.h"
#include "drivers/queue_words.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace qw = queue_words;

QueuePickerWindow::QueuePickerWindow(AppContext& ctx, QueueKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
  PrepareDialog(this, QStringLiteral("TForm23"), ctx);
  setWindowTitle(kind == QueueKind::kInCity ? qw::kPickerInCityCaption : qw::kPickerOutOfCityCaption);

  auto* box = new QGroupBox(qw::kPickerSearchGroup, this);
  box->setObjectName(QStringLiteral("GroupBox1"));
  auto* label = new QLabel(qw::kPickerSearchLabel, box);
  label->setObjectName(QStringLiteral("Label1"));
  search_ = new QLineEdit(box);
  search_->setObjectName(QStringLiteral("Edit1"));
  auto* row = new QHBoxLayout(box);
  row->addWidget(label);
  row->addWidget(search_);
  grid_ = queue_ui::MakeGrid(this, QStringLiteral("DBGrid1"));
  auto* cancel = queue_ui::MakeButton(this, QStringLiteral("BitBtn1"), qw::kButtonCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  main->addWidget(grid_);
  main->addWidget(cancel);
  cancel->hide();  // Esc and the menu close the picker; the button only carries that action
  resize(640, 420);  // wide enough for every column without scrolling

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The grid is read again on each keystroke, so the list follows the typed prefix.
  connect(search_, &QLineEdit::textChanged, this, [this] { Reload(); });
  auto search_again = [this] {
    search_->clear();
    search_->setFocus();
  };
  queue_ui::AddMenuItem(this, qw::kMenuSearchByName, search_again);
  queue_ui::AddMenuItem(this, qw::kMenuCancel, cancel);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel);
  keys->OnEnter(search_, [this] { grid_->setFocus(); });
  keys->OnEnter(grid_, [this] { ChooseCurrent(); });
  keys->OnCtrl(grid_, [this] { FormKeys::FocusAndSelect(search_); });
  queue_ui::BindKey(*keys, this, Qt::Key_F1, search_again, true);
  keys->Install();
  // A driver dispatched or queued at another desk shows at once; the typed search stays.
  new LiveRefresh(this, ctx.db, [this] { queue_ui::ReloadKeeping({grid_}, QStringLiteral("R"), [this] { Reload(); }); });
}

void QueuePickerWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Clearing an earlier search also reloads through textChanged. The explicit Reload covers a box
  // that was already empty.
  search_->clear();
  Reload();
  search_->setFocus();
}

void QueuePickerWindow::Reload() {
  queue_ui::LoadGrid(grid_, ctx_.db, PickerListQuery(kind_, search_->text()),
                     {{QStringLiteral("Code"), qw::kColumnCode},
                      {QStringLiteral("NF"), qw::kColumnDriverName},
                      {QStringLiteral("Sh"), qw::kColumnKind}});
}

void QueuePickerWindow::ChooseCurrent() {
  const QString code = queue_ui::CurrentValue(grid_, QStringLiteral("Code")).toString();
  if (code.isEmpty()) return;
  std::optional<QueuePick> pick;
  try {
    pick = TakeQueueRow(ctx_.db, code, queue_ui::CurrentValue(grid_, QStringLiteral("NF")).toString());
  } catch (const DbError&) {
    return;
  }
  if (!pick) {
    // The driver in debt is not taken, and the window stays open for another choice.
    ctx_.prompter.Inform(qw::kMsgDriverInDebt, PromptIcon::kInformation);
    return;
  }
  // picked_ is set only here, just before accept, so a window closed with Esc leaves it as it was.
  picked_ = pick;
  accept();
}

std::optional<QueuePick> PickDriverFromQueue(AppContext& ctx, QueueKind kind, QWidget* parent) {
  // exec blocks until accept or reject. The window lives on the stack and is destroyed when the
  // function returns.
  QueuePickerWindow w(ctx, kind, parent);
  w.exec();
  return w.Picked();
}

}  // namespace cabdesk
