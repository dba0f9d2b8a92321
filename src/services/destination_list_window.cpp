/*
 * Lists the tariff destinations with code and name searches. It serves two roles, chosen by
 * purpose: managing the rows through the editor window, or picking one to hand back through Picked
 * and PickDestination. Every reload goes through Load, which swaps the model's statement and makes
 * the first row current. Each write follows ReleaseList and is followed by a fresh Load of all
 * destinations. Add and edit also wrap the editor in a SavedRecord, so the reloaded grid returns
 * to the row just saved. Buttons, menu entries and keys all lead to the same slots.
 */
#include "services/destination_list_window.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/data_words.h"
#include "shell/program_state.h"
#include "services/destination_editor_window.h"
#include "services/service_words.h"
#include "services/settings_masks_widget.h"
#include "ui/form_keys.h"
#include "ui/grid_rows.h"
#include "ui/prompter.h"
#include "data/stored_values.h"

namespace cabdesk {
namespace w = service_words;

namespace {

// Column positions in the rows the model receives. kSource is fetched but hidden and only fills
// DestinationRow.
enum Column { kCode = 0, kTarget = 1, kPrice = 2, kSource = 3 };

// The key is appended after a tab as menu text only. No shortcut is set, so the key press itself
// reaches FormKeys, not this action.
QAction* MenuEntry(QWidget* owner, const QString& text, const QString& key) {
  return new QAction(text + QLatin1Char('\t') + key, owner);
}

}  // namespace

DestinationListWindow::DestinationListWindow(AppContext& ctx, DestinationWindowPurpose purpose, QWidget* parent)
    : QDialog(parent), ctx_(ctx), purpose_(purpose) {
  PrepareDialog(this, QStringLiteral("TForm6"), ctx);
  setWindowTitle(w::kDestinationCaption);

  code_search_ = new QLineEdit(this);
  code_search_->setObjectName(QStringLiteral("MaskEdit1"));
  // The code search gets an 8-position digit mask, against 9 for the editor's code box.
  MakeDigitMask(code_search_, 8);
  name_search_ = new QLineEdit(this);
  name_search_->setObjectName(QStringLiteral("Edit1"));
  model_ = new StoredValueModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);

  auto make_button = [this](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
  };
  add_button_ = make_button(QStringLiteral("BitBtn1"), w::kButtonAdd);
  edit_button_ = make_button(QStringLiteral("BitBtn2"), w::kButtonEditPick);
  delete_button_ = make_button(QStringLiteral("BitBtn3"), w::kButtonDelete);
  cancel_button_ = make_button(QStringLiteral("BitBtn4"), w::kCancelEsc);

  auto* search = new QFormLayout;
  search->addRow(w::kSearchCodeLabel, code_search_);
  search->addRow(w::kSearchNameLabel, name_search_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add_button_, edit_button_, delete_button_, cancel_button_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addWidget(grid_);
  layout->addLayout(buttons);

  // The menus repeat the buttons; the keys themselves are handled by FormKeys below.
  add_action_ = MenuEntry(this, w::kMenuAdd, QStringLiteral("Ins"));
  QAction* edit_action = MenuEntry(this, w::kMenuEditPick, QStringLiteral("Enter"));
  delete_action_ = MenuEntry(this, w::kMenuDelete, QStringLiteral("Del"));
  QAction* cancel_action = MenuEntry(this, w::kMenuCancel, QStringLiteral("Esc"));
  QAction* code_action = MenuEntry(this, w::kMenuSearchCode, QStringLiteral("F1"));
  // Two F2 entries lead to the same search, with different captions for the grid and for the
  // boxes.
  QAction* grid_name_action = MenuEntry(this, w::kMenuSearchSourceTarget, QStringLiteral("F2"));
  QAction* box_name_action = MenuEntry(this, w::kMenuSearchTarget, QStringLiteral("F2"));
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid_->addActions({add_action_, edit_action, delete_action_, cancel_action, code_action, grid_name_action});
  for (QLineEdit* box : {code_search_, name_search_}) {
    box->setContextMenuPolicy(Qt::ActionsContextMenu);
    box->addActions({add_action_, edit_action, delete_action_, cancel_action, code_action, box_name_action});
  }

  connect(add_button_, &QPushButton::clicked, this, &DestinationListWindow::Add);
  connect(edit_button_, &QPushButton::clicked, this, &DestinationListWindow::EditOrPick);
  connect(delete_button_, &QPushButton::clicked, this, &DestinationListWindow::Delete);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(add_action_, &QAction::triggered, this, &DestinationListWindow::Add);
  connect(edit_action, &QAction::triggered, this, &DestinationListWindow::EditOrPick);
  connect(delete_action_, &QAction::triggered, this, &DestinationListWindow::Delete);
  connect(cancel_action, &QAction::triggered, this, &QDialog::reject);
  connect(code_action, &QAction::triggered, this, &DestinationListWindow::SearchByCode);
  connect(grid_name_action, &QAction::triggered, this, &DestinationListWindow::SearchByName);
  connect(box_name_action, &QAction::triggered, this, &DestinationListWindow::SearchByName);
  // Each keystroke reloads the grid from the typed text alone; the other box is neither cleared
  // nor combined with it.
  connect(name_search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Load(SearchDestinationsByName(text)); });
  connect(code_search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Load(SearchDestinationsByCode(text)); });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_button_);
  // Keys go through the actions, so a disabled add or delete ignores its key as well as its menu
  // entry. F2 uses the grid's action in every widget.
  auto trigger = [](QAction* a) {
    return [a] {
      if (a->isEnabled()) a->trigger();
    };
  };
  for (QWidget* wgt : std::initializer_list<QWidget*>{grid_, code_search_, name_search_}) {
    keys->OnKey(wgt, Qt::Key_Insert, trigger(add_action_));
    keys->OnKey(wgt, Qt::Key_Delete, trigger(delete_action_));
    keys->OnKey(wgt, Qt::Key_F1, trigger(code_action));
    keys->OnKey(wgt, Qt::Key_F2, trigger(grid_name_action));
  }
  keys->OnEnter(grid_, [this] { EditOrPick(); });
  keys->OnEnter(code_search_, [this] { grid_->setFocus(); });
  keys->OnEnter(name_search_, [this] { grid_->setFocus(); });
  keys->Install();

  // Add and EditOrPick call this hook. By default it runs the editor modally, so the reload after
  // it sees what was saved.
  open_editor = [this](const std::optional<DestinationRow>& row) {
    DestinationEditorWindow editor(ctx_, row, this);
    editor.exec();
  };

  // Everyone may add and edit; only administrators delete. Picking for a service or its end
  // neither adds nor deletes.
  // Without the destinations' right nothing is added, edited or deleted, however the list was
  // reached (a picker of quick registration, a side button): it only picks.
  may_edit_ = ctx.state.permissions.Allows(Permission::kDestinations);
  // Rights are applied first, then purpose. A pick purpose turns add and delete off whatever the
  // rights allow; the edit button stays on because it is also the pick command.
  if (!may_edit_) {
    add_button_->setEnabled(false);
    add_action_->setEnabled(false);
  }
  const bool may_delete = may_edit_ && MayDeleteDestinations(ctx.state);
  delete_button_->setEnabled(may_delete);
  delete_action_->setEnabled(may_delete);
  if (purpose_ == DestinationWindowPurpose::kPickDestinationForService ||
      purpose_ == DestinationWindowPurpose::kPickDestinationForEndOfService) {
    for (QPushButton* b : {add_button_, delete_button_}) b->setEnabled(false);
    for (QAction* a : {add_action_, delete_action_}) a->setEnabled(false);
  }
  Load(AllDestinationsQuery());
  // Picking starts in the name box, managing starts in the grid.
  if (purpose_ != DestinationWindowPurpose::kManageDestinations) name_search_->setFocus();
  else grid_->setFocus();
}

void DestinationListWindow::Load(const DestinationQuery& query) {
  // The grid scrolls both ways, so its statement is not forward-only (Database::Run's are); on a
  // server it is rewritten like every statement the data layer runs.
  QSqlQuery q;
  try {
    q = ctx_.db.RunForModel(query.sql, query.binds);
  } catch (const DbError&) {
    model_->clear();
    return;
  }
  model_->setQuery(std::move(q));
  model_->setHeaderData(kCode, Qt::Horizontal, w::kColumnCode);
  model_->setHeaderData(kTarget, Qt::Horizontal, w::kColumnTarget);
  model_->setHeaderData(kPrice, Qt::Horizontal, w::kColumnPrice);
  grid_->setColumnHidden(kSource, true);  // the departure is not shown
  // Making the first row current gives Enter and Del a target whenever rows exist.
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, kCode));
}

void DestinationListWindow::ReleaseList() {
  // The list's statement is finished before anything is written.
  model_->clear();
}

// NULL cells come back as empty strings, which is what the empty-code tests of edit and delete
// look for.
std::optional<DestinationRow> DestinationListWindow::CurrentRow() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return std::nullopt;
  auto value = [&](int column) {
    const QVariant v = model_->data(model_->index(current.row(), column));
    return v.isNull() ? QString() : v.toString();
  };
  DestinationRow row;
  row.code = value(kCode);
  row.target = value(kTarget);
  row.price = value(kPrice);
  row.source = value(kSource);
  return row;
}

void DestinationListWindow::Add() {
  if (!add_action_->isEnabled()) return;
  ReleaseList();
  // Made before the editor runs; after the reload, its Key() is the code the grid moves to.
  const SavedRecord saved(ctx_.db, QStringLiteral("Target"), QStringLiteral("Code"));
  open_editor(std::nullopt);
  Load(AllDestinationsQuery());
  SelectRecord(grid_, model_, QStringLiteral("Code"), saved.Key());  // the destination just added
}

// Managing, or no purpose, edits the current row after a question; any other purpose picks it.
// kNone takes the editing branch, so it also needs the destinations right to edit.
void DestinationListWindow::EditOrPick() {
  const std::optional<DestinationRow> row = CurrentRow();
  if (!row) return;
  if (purpose_ == DestinationWindowPurpose::kManageDestinations || purpose_ == DestinationWindowPurpose::kNone) {
    if (row->code.isEmpty() || !may_edit_) return;
    if (!ctx_.prompter.Ask(w::kAskEditDestination)) return;
    ReleaseList();
    const SavedRecord saved(ctx_.db, QStringLiteral("Target"), QStringLiteral("Code"), row->code);
    open_editor(row);
    Load(AllDestinationsQuery());
    SelectRecord(grid_, model_, QStringLiteral("Code"), saved.Key());  // the destination just edited
    return;
  }
  std::optional<DestinationRow> picked;
  try {
    // DestinationToHandBack builds the row handed back for this purpose. If it returns nothing, or
    // a database error occurs, the window stays open.
    picked = DestinationToHandBack(ctx_.db, *row, purpose_);
  } catch (const DbError&) {
    return;
  }
  if (!picked) return;
  // A missing commission percent is only reported and the pick still goes through. Picks for a
  // call skip the message.
  if (purpose_ != DestinationWindowPurpose::kPickDestinationForCall && !picked->commission_filled) {
    ctx_.prompter.Inform(w::kMsgSetCommissionPercent);
  }
  picked_ = picked;
  accept();
}

void DestinationListWindow::Delete() {
  if (!delete_action_->isEnabled()) return;
  const std::optional<DestinationRow> row = CurrentRow();
  if (!row || row->code.isEmpty()) return;
  // The question names the destination, so Del never removes one the operator did not mean.
  const QString what = QStringLiteral("%1 (%2)").arg(row->target, row->code);
  if (!ctx_.prompter.Ask(AboutRecord(w::kAskDeleteDestination, what), PromptIcon::kError)) return;
  ReleaseList();
  // A refusal is rolled back; the list shows what is stored.
  if (DeleteDestination(ctx_.db, ctx_.state, row->code) == DestinationDeleteResult::kFailed) {
    ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
  }
  // The list is reloaded from the start in every case, so the cursor returns to the first row.
  Load(AllDestinationsQuery());
  grid_->setFocus();
}

// Clears both boxes without reloading, because clear() does not emit textEdited. The grid keeps
// its rows until the operator types.
void DestinationListWindow::SearchByCode() {
  code_search_->clear();
  name_search_->clear();
  code_search_->setFocus();
}

void DestinationListWindow::SearchByName() {
  code_search_->clear();
  name_search_->clear();
  name_search_->setFocus();
}

// Runs the list modally for a pick and returns Picked(), whether the window was accepted or
// closed.
std::optional<DestinationRow> PickDestination(AppContext& ctx, QWidget* parent, DestinationWindowPurpose purpose) {
  DestinationListWindow window(ctx, purpose, parent);
  window.exec();
  return window.Picked();
}

}  // namespace cabdesk
