/*
 * Lists the users the signed-in operator may see in a one-column table and opens UserEditorDialog
 * to create or edit one, or deletes the selected one. rows_ matches the model row for row, so
 * Selected maps the grid's current row straight back to a UserRow. ShowUsers rebuilds both
 * together after every editor run or deletion. Buttons, the pop-up menu and the Insert, Enter and
 * Delete keys on the grid all end in the same click slots. RegisterShellWindows registers the
 * window under TForm5, and each call runs a fresh modal instance.
 */
#include "shell/users_window.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/data_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "shell/shell_words.h"
#include "shell/user_editor_dialog.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

UsersWindow::UsersWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm5"), ctx);
  setWindowTitle(words::kUsersCaption);
  resize(420, 360);
  model_ = new QStandardItemModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();

  create_ = new QPushButton(words::kUsersCreate, this);
  create_->setObjectName(QStringLiteral("BitBtn1"));
  edit_ = new QPushButton(words::kUsersEdit, this);
  edit_->setObjectName(QStringLiteral("BitBtn2"));
  delete_ = new QPushButton(words::kUsersDelete, this);
  delete_->setObjectName(QStringLiteral("BitBtn3"));
  cancel_ = new QPushButton(words::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn4"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {create_, edit_, delete_, cancel_}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addWidget(grid_);
  root->addLayout(buttons);

  // Deletions and new users are for administrators.
  const bool admin = ctx.state.is_administrator;
  // Edit stays enabled for everyone; an ordinary user's list holds only his own row.
  create_->setEnabled(admin);
  delete_->setEnabled(admin);

  // The pop-up menu repeats the buttons.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  struct MenuItem {
    const QString* caption;
    QPushButton* button;
    const char* shortcut;
  };
  for (const MenuItem& m : {MenuItem{&words::kMenuCreate, create_, "Ins"}, MenuItem{&words::kMenuEdit, edit_, "Enter"},
                            MenuItem{&words::kMenuDelete, delete_, "Del"}, MenuItem{&words::kMenuCancel, cancel_, "Esc"}}) {
    auto* a = new QAction(*m.caption, this);
    a->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
    a->setShortcutContext(Qt::WidgetShortcut);  // the keys themselves are handled below
    // The action copies its button's enabled state once, here, so it matches the admin-only
    // buttons.
    a->setEnabled(m.button->isEnabled());
    QPushButton* b = m.button;
    // Triggering the action clicks the button, so menu and button share one slot.
    connect(a, &QAction::triggered, b, &QPushButton::click);
    grid_->addAction(a);
  }

  // The editor's result is ignored; callers reload the list with ShowUsers in every case.
  open_editor = [this](std::optional<UserRow> edited) {
    UserEditorDialog editor(ctx_, std::move(edited), this);
    editor.exec();
  };
  connect(create_, &QPushButton::clicked, this, &UsersWindow::CreateClicked);
  connect(edit_, &QPushButton::clicked, this, &UsersWindow::EditClicked);
  connect(delete_, &QPushButton::clicked, this, &UsersWindow::DeleteClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  keys->OnEnter(grid_, [this] { edit_->click(); });
  keys->OnKey(grid_, Qt::Key_Insert, [this] { create_->click(); });
  keys->OnKey(grid_, Qt::Key_Delete, [this] { delete_->click(); });
  keys->Install();
  ShowUsers();
}

void UsersWindow::ShowUsers() {
  try {
    rows_ = ListUsers(ctx_.db, ctx_.state.current_user_name, ctx_.state.is_administrator);
  } catch (const DbError&) {
    // A DbError leaves an empty list rather than reaching the caller.
    rows_.clear();
  }
  model_->clear();
  model_->setHorizontalHeaderLabels({words::kUsersColumnName});
  for (const UserRow& r : rows_) model_->appendRow(new QStandardItem(r.user_name));
  // The first row becomes current, so Enter or Delete act on it without a click.
  if (!rows_.empty()) grid_->setCurrentIndex(model_->index(0, 0));
  grid_->setFocus();
}

const UserRow* UsersWindow::Selected() const {
  const QModelIndexList selected = grid_->selectionModel()->selectedRows();
  // Uses the selected row, else the current index, else row 0.
  const int row = !selected.isEmpty() ? selected.first().row()
                  : grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
  if (rows_.empty() || row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  // The pointer is into rows_ and is invalid once ShowUsers replaces the vector.
  return &rows_[static_cast<size_t>(row)];
}

void UsersWindow::CreateClicked() {
  if (!ctx_.state.is_administrator) return;
  std::vector<QString> before;
  // The new user is the first listed name that was absent before the editor ran; if nothing was
  // created, no row is selected.
  for (const UserRow& r : rows_) before.push_back(r.user_name);
  open_editor(std::nullopt);
  ShowUsers();
  // The user just created, so the next key acts on him.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (std::find(before.begin(), before.end(), rows_[i].user_name) == before.end()) {
      SelectUser(static_cast<int>(i));
      break;
    }
  }
}

void UsersWindow::SelectUser(int index) {
  const QModelIndex at = model_->index(index, 0);
  if (!at.isValid()) return;
  grid_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid_->scrollTo(at);
}

void UsersWindow::EditClicked() {
  if (!ctx_.prompter.Ask(words::kAskEdit, PromptIcon::kWarning)) return;
  const UserRow* row = Selected();
  if (!row) return;
  // R is kept because ShowUsers replaces rows_; the edited row is then found again by R.
  const int r = row->r;
  open_editor(*row);
  ShowUsers();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].r == r) SelectUser(static_cast<int>(i));
  }
}

void UsersWindow::DeleteClicked() {
  if (!ctx_.state.is_administrator) return;
  const UserRow* row = Selected();
  if (!row) return;
  // The question names the user, so Del never removes one the operator did not mean.
  if (!ctx_.prompter.Ask(AboutRecord(words::kAskDelete, row->user_name), PromptIcon::kError)) return;
  // Checked after the question, without regard to case, so the signed-in user cannot delete
  // himself.
  if (row->user_name.compare(ctx_.state.current_user_name, Qt::CaseInsensitive) == 0) {
    ctx_.prompter.Inform(words::kMsgCannotDeleteSelf, PromptIcon::kWarning);
    return;
  }
  // On failure the database's last cause is shown; the list is reloaded either way.
  if (!DeleteUser(ctx_.db, row->r)) ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
  ShowUsers();
}

void RegisterShellWindows(AppContext& ctx) {
  // The lambda keeps a pointer to ctx, so the context must outlive the registration.
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm5"), [c](QWidget* parent) {
    UsersWindow w(*c, parent);
    w.exec();
  });
}

}  // namespace cabdesk
