/*
 * A dialog lists uninsured drivers in a grid, with print and cancel buttons that menu items and
 * keys also reach. Each showing reloads the grid for the working date in the shared program state.
 * Printing queries the rows again and passes them to the hook given at construction.
 */
#include "drivers/uninsured_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "drivers/queue_grid_widget.h"
#include "drivers/queue_words.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"

namespace cabdesk {
namespace qw = queue_words;

UninsuredWindow::UninsuredWindow(AppContext& ctx, UninsuredPrintHook print, QWidget* parent)
    : QDialog(parent), ctx_(ctx), print_(std::move(print)) {
  PrepareDialog(this, QStringLiteral("TForm38"), ctx);
  setWindowTitle(qw::kUninsuredCaption);
  grid_ = queue_ui::MakeGrid(this, QStringLiteral("DBGrid1"));
  auto* print_button = queue_ui::MakeButton(this, QStringLiteral("BitBtn1"), qw::kButtonPrint);
  auto* cancel = queue_ui::MakeButton(this, QStringLiteral("BitBtn2"), qw::kButtonCancel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print_button);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(grid_);
  main->addLayout(buttons);

  connect(print_button, &QPushButton::clicked, this, [this] { Print(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  queue_ui::AddMenuItem(this, qw::kMenuPrint, print_button);
  queue_ui::AddMenuItem(this, qw::kMenuCancel, cancel);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel);
  // F9 clicks the button instead of calling Print directly, so the key and a mouse click take the
  // same clicked path.
  queue_ui::BindKey(*keys, this, Qt::Key_F9, [print_button] { print_button->click(); });
  keys->Install();
}

void UninsuredWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reload runs on every showing, so a dialog shown again lists the rows for the current working
  // date.
  Reload();
  grid_->setFocus();
}

void UninsuredWindow::Reload() {
  queue_ui::LoadGrid(grid_, ctx_.db, UninsuredQuery(ctx_.state.work_date),
                     {{QStringLiteral("Code"), qw::kColumnDriverCode},
                      {QStringLiteral("Name"), qw::kColumnDriverName},
                      {QStringLiteral("Family"), qw::kColumnFamily},
                      {QStringLiteral("TP_B"), qw::kColumnInsuranceEnd}});
}

void UninsuredWindow::Print() {
  // With an empty grid or no hook, the database is not queried at all. A database error while
  // re-reading ends the print without a message. An empty result, such as rows gone since the grid
  // loaded, also prints nothing.
  if (queue_ui::RowCount(grid_) == 0 || !print_) return;
  std::vector<UninsuredDriver> rows;
  try {
    rows = UninsuredDrivers(ctx_.db, ctx_.state.work_date);
  } catch (const DbError&) {
    return;
  }
  if (!rows.empty()) print_(this, rows);
}

}  // namespace cabdesk
