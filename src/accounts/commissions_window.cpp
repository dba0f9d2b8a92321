/*
 * Shows the commissions dialog: a grid listing either the drivers due to pay or all drivers,
 * switched by two buttons. The grid's pop-up menu repeats the buttons with F1, F2 and Esc.
 * FormKeys also sends F1 and F2 from the dialog, the grid and both buttons. Show builds the chosen
 * query, fills the grid, selects the first row and focuses the grid; the dialog opens on the due
 * list.
 */
#include "accounts/commissions_window.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/commissions.h"
#include "accounts/query_grid_widget.h"
#include "accounts/settlement_words.h"
#include "ui/form_keys.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace ew = words::accounts;

CommissionsWindow::CommissionsWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm14"), ctx);
  setWindowTitle(ew::kCommissionsCaption);
  resize(640, 440);
  model_ = new StoredValueModel(this);
  group_ = new QGroupBox(this);
  group_->setObjectName(QStringLiteral("GroupBox1"));
  grid_ = MakeQueryGrid(group_, model_);
  auto* group_layout = new QVBoxLayout(group_);
  group_layout->addWidget(grid_);
  due_ = new QPushButton(ew::kDueButton, this);
  due_->setObjectName(QStringLiteral("BitBtn1"));
  all_ = new QPushButton(ew::kAllButton, this);
  all_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(ew::kCommissionsCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn3"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {due_, all_, cancel_}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addWidget(group_);
  root->addLayout(buttons);

  // With ActionsContextMenu, the grid's own actions form its pop-up. Their WidgetShortcut context
  // limits the keys to when the grid has focus, which is why FormKeys binds F1 and F2 on the other
  // widgets too.
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  struct MenuItem {
    const QString* caption;
    QPushButton* button;
    const char* key;
  };
  for (const MenuItem& m : {MenuItem{&ew::kDueMenu, due_, "F1"}, MenuItem{&ew::kAllMenu, all_, "F2"},
                            MenuItem{&ew::kMenuCancel, cancel_, "Esc"}}) {
    auto* a = new QAction(*m.caption, this);
    a->setShortcut(QKeySequence(QString::fromLatin1(m.key)));
    a->setShortcutContext(Qt::WidgetShortcut);
    // Each item clicks its button, so the menu item, the key and the button all run the same slot.
    connect(a, &QAction::triggered, m.button, &QPushButton::click);
    grid_->addAction(a);
  }
  connect(due_, &QPushButton::clicked, this, &CommissionsWindow::ShowDue);
  connect(all_, &QPushButton::clicked, this, &CommissionsWindow::ShowAll);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(grid_), static_cast<QWidget*>(due_),
                     static_cast<QWidget*>(all_)}) {
    keys->OnKey(w, Qt::Key_F1, [this] { due_->click(); });
    keys->OnKey(w, Qt::Key_F2, [this] { all_->click(); });
  }
  keys->Install();
  ShowDue();
}

void CommissionsWindow::ShowDue() { Show(true); }
void CommissionsWindow::ShowAll() { Show(false); }

void CommissionsWindow::Show(bool due) {
  GridQuery query;
  if (due) {
    long long threshold = 0;
    try {
      threshold = ReadDebtThreshold(ctx_.db);
    } catch (const DbError&) {
    }
    query = DueCommissionsQuery(threshold);
  } else {
    query = AllDriversCommissionsQuery();
  }
  group_->setTitle(due ? ew::kDueGroup : ew::kAllGroup);
  FillQueryGrid(grid_, model_, ctx_.db, query,
              {ew::kColDriverCode, ew::kColDriverName, ew::kColDriverFamily, ew::kColCommission, ew::kColCommissionState});
  SelectQueryGridRow(grid_, 0);
  grid_->setFocus();
}

}  // namespace cabdesk
