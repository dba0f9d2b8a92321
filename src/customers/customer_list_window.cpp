/*
 * A modal customer list: a search box over a grid that is filled from the database in slices, with
 * buttons, two context menus and keys that all act through the same buttons. ShowQuery loads a
 * statement's first rows at once, and FetchRest reads the remainder between events; a generation
 * counter drops readings of a list that has since been replaced. Typing runs SearchCustomers and
 * shows its statement. Activate refreshes rights and the list on every show. When picking,
 * confirming stores the row and accepts the dialog; otherwise adding, editing and deleting reload
 * the whole register and reselect the affected row. Free functions register the window, run it as
 * a picker, close open lists and set the shared printer.
 */
#include "customers/customer_list_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "customers/customer_windows.h"
#include "customers/customer_words.h"
#include "customers/subscription_editor_window.h"
#include "data/database.h"
#include "data/row_table.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/grid_rows.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace cw = customer_words;

namespace {

// Rows read when a list is shown; the rest follow in growing slices between keystrokes.
constexpr int kFirstRows = 256;

// Set once by the report engine; empty until then.
CustomerListPrinter& ListPrinter() {
  // A function-local static, so SetCustomerListPrinter can fill it before or after any window
  // exists; until then the std::function is empty and tests false.
  static CustomerListPrinter printer;
  return printer;
}

// The button is parented to the dialog, so Qt deletes it with the window.
QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// The editor runs modally on the stack, so capturing `list` by reference is valid for the whole
// exec; its callback lets the editor reshow the list with a query of its own.
void OpenEditor(CustomerListWindow& list, AppContext& ctx, const std::optional<CustomerRow>& row,
                long long proposed_code) {
  SubscriptionEditorWindow editor(ctx, row, proposed_code, [&list](const CustomerQuery& q) { list.ShowAll(q); },
                                  &list);
  editor.exec();
}

}  // namespace

CustomerListWindow::CustomerListWindow(AppContext& ctx, CustomerPickPurpose purpose, QWidget* parent)
    : QDialog(parent), ctx_(ctx), purpose_(purpose) {
  PrepareDialog(this, QStringLiteral("TForm8"), ctx);
  setWindowTitle(cw::kListCaption);
  // The default opener, replaceable through SetEditorOpener; `ctx` is captured by reference and
  // must outlive the window.
  open_editor_ = [&ctx](CustomerListWindow& list, const std::optional<CustomerRow>& row, long long code) {
    OpenEditor(list, ctx, row, code);
  };
  // The shared printer is looked up on every call, not copied here, so a printer set after this
  // window was built is still used.
  print_ = [](const CustomerQuery& shown, QWidget* parent) {
    if (ListPrinter()) ListPrinter()(shown, parent);
  };

  auto* group = new QGroupBox(cw::kSearchGroup, this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* label = new QLabel(cw::kSearchLabel, group);
  label->setObjectName(QStringLiteral("Label1"));
  search_ = new QLineEdit(group);
  search_->setObjectName(QStringLiteral("Edit1"));
  auto* group_layout = new QHBoxLayout(group);
  group_layout->addWidget(label);
  group_layout->addWidget(search_);

  model_ = new RowTableModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With tab navigation off, Tab leaves the grid for the next widget instead of moving between
  // cells.
  grid_->setTabKeyNavigation(false);
  grid_->verticalHeader()->hide();
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);

  add_ = Button(QStringLiteral("BitBtn1"), cw::kButtonAdd, this);
  confirm_ = Button(QStringLiteral("BitBtn2"), cw::kButtonConfirmEdit, this);
  delete_ = Button(QStringLiteral("BitBtn3"), cw::kButtonDelete, this);
  print_button_ = Button(QStringLiteral("BitBtn4"), cw::kButtonPrint, this);
  cancel_ = Button(QStringLiteral("BitBtn5"), cw::kButtonCancel, this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add_, confirm_, delete_, print_button_, cancel_}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(800, 500);

  grid_menu_ = new QMenu(this);
  grid_menu_->setObjectName(QStringLiteral("PopupMenu1"));
  // Every menu entry goes through Press, so a disabled button also makes its entry do nothing; the
  // add and delete actions are kept to mirror the buttons' enabled state in Activate.
  add_action_ = grid_menu_->addAction(cw::kMenuAdd, this, [this] { Press(add_); });
  grid_menu_->addAction(cw::kMenuEditPick, this, [this] { Press(confirm_); });
  delete_action_ = grid_menu_->addAction(cw::kMenuDelete, this, [this] { Press(delete_); });
  grid_menu_->addAction(cw::kMenuPrint, this, [this] { Press(print_button_); });
  grid_menu_->addAction(cw::kMenuCancel, this, [this] { Press(cancel_); });
  grid_menu_->addAction(cw::kMenuSearch, this, [this] { FocusSearch(); });
  search_menu_ = new QMenu(this);
  search_menu_->setObjectName(QStringLiteral("PopupMenu2"));
  search_menu_->addAction(cw::kMenuSearch, this, [this] { FocusSearch(); });
  search_menu_->addAction(cw::kMenuCancel, this, [this] { Press(cancel_); });
  search_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(search_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { search_menu_->popup(search_->mapToGlobal(pos)); });
  connect(grid_, &QWidget::customContextMenuRequested, this, &CustomerListWindow::ShowGridMenu);

  // textEdited fires only on typing, not on the clear() calls in ShowAll and FocusSearch, so
  // clearing never starts a search.
  connect(search_, &QLineEdit::textEdited, this, &CustomerListWindow::Search);
  connect(add_, &QPushButton::clicked, this, &CustomerListWindow::Add);
  connect(confirm_, &QPushButton::clicked, this, &CustomerListWindow::ConfirmOrPick);
  connect(delete_, &QPushButton::clicked, this, &CustomerListWindow::Delete);
  connect(print_button_, &QPushButton::clicked, this, &CustomerListWindow::Print);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableView::doubleClicked, this, [this] { Press(confirm_); });

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel_);
  keys_->OnEnter(search_, [this] { grid_->setFocus(); });
  keys_->OnEnter(grid_, [this] { Press(confirm_); });
  // Insert, Delete, F9 and F1 are bound on the dialog and the grid only; the search box gets just
  // F1 and Enter.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(grid_)}) {
    keys_->OnKey(w, Qt::Key_Insert, [this] { Press(add_); });
    keys_->OnKey(w, Qt::Key_Delete, [this] { Press(delete_); });
    keys_->OnKey(w, Qt::Key_F9, [this] { Press(print_button_); });
    keys_->OnKey(w, Qt::Key_F1, [this] { FocusSearch(); });
  }
  keys_->OnKey(search_, Qt::Key_F1, [this] { FocusSearch(); });
  keys_->Install();
}

// The one route for menus, keys and double-clicks: a disabled button's action is never reached
// through them.
void CustomerListWindow::Press(QPushButton* button) {
  if (button->isEnabled()) button->click();
}

// Running Activate on every show refreshes the rights and the list each time the dialog appears.
void CustomerListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void CustomerListWindow::Activate() {
  // Deleting is for administrators; adding and deleting are not offered while picking, nor to a
  // user without the customers' right, however the list was reached.
  const bool picking = purpose_ != CustomerPickPurpose::kNone;
  // Example: an administrator opening the list to pick gets `picking` true, so both add and delete
  // are disabled; a non-administrator with the customers' right gets add only.
  const bool editing = !picking && ctx_.state.permissions.Allows(Permission::kCustomers);
  add_->setEnabled(editing);
  delete_->setEnabled(editing && ctx_.state.is_administrator);
  add_action_->setEnabled(add_->isEnabled());
  delete_action_->setEnabled(delete_->isEnabled());
  ShowAll();
  grid_->setFocus();
}

void CustomerListWindow::ShowAll(const CustomerQuery& query) {
  search_->clear();
  ShowQuery(query);
}

void CustomerListWindow::ShowQuery(const CustomerQuery& query) {
  // The query is recorded even when the fill below fails, so Shown() names the statement the
  // operator asked for.
  shown_ = query;
  // The first rows are on screen now; the rest of a long list arrives in slices between
  // keystrokes, so typing never waits for it. No statement stays open between the slices.
  try {
    model_->FillSlices(ctx_.db, query.sql, query.binds, kFirstRows);
  } catch (const DbError&) {
    return;  // the list is left empty
  }
  // Bumping the generation first makes any FetchRest still scheduled for an earlier query see a
  // mismatch and stop.
  FetchRest(++fetch_generation_);
  const QSqlRecord rec = model_->record();
  const std::pair<const char*, QString> columns[] = {
      {"Code", cw::kColumnCode}, {"Name", cw::kColumnName},   {"Family", cw::kColumnFamily},
      {"TarekhE", cw::kColumnDate}, {"Tel", cw::kColumnTel1}, {"Tel2", cw::kColumnTel2},
      {"Address", cw::kColumnAddress}};
  // All columns are hidden, then only the known fields are shown, in the order of `columns`.
  // Example: if Code is logical column 1 behind R, it is moved to visual 0. A field missing from
  // the record is skipped without using a position.
  for (int c = 0; c < rec.count(); ++c) grid_->setColumnHidden(c, true);
  QHeaderView* header = grid_->horizontalHeader();
  int position = 0;
  for (const auto& [field, title] : columns) {
    const int c = rec.indexOf(QLatin1String(field));
    if (c < 0) continue;
    model_->setHeaderData(c, Qt::Horizontal, title);
    grid_->setColumnHidden(c, false);
    header->moveSection(header->visualIndex(c), position++);
  }
  // std::max turns a missing Code column (-1) into column 0.
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, std::max(0, rec.indexOf(QStringLiteral("Code")))));
}

// Reads one slice per call and reschedules itself with a zero-delay timer, so keystrokes are
// handled between slices. The timer is tied to `this`, so no callback runs after the window is
// gone.
void CustomerListWindow::FetchRest(quint64 generation) {
  if (generation != fetch_generation_ || !model_->canFetchMore(QModelIndex())) return;
  model_->fetchMore(QModelIndex());
  QTimer::singleShot(0, this, [this, generation] { FetchRest(generation); });
}

// A field absent from the record yields an empty text; a row with a blank code counts as no
// selection at all.
std::optional<CustomerRow> CustomerListWindow::CurrentRow() const {
  const QModelIndex index = grid_->currentIndex();
  if (!index.isValid()) return std::nullopt;
  const QSqlRecord rec = model_->record(index.row());
  CustomerRow row;
  row.r = rec.value(QStringLiteral("R")).toLongLong();
  row.code = rec.value(QStringLiteral("Code")).toString();
  row.name = rec.value(QStringLiteral("Name")).toString();
  row.family = rec.value(QStringLiteral("Family")).toString();
  row.tel = rec.value(QStringLiteral("Tel")).toString();
  row.tel2 = rec.value(QStringLiteral("Tel2")).toString();
  row.tel3 = rec.value(QStringLiteral("Tel3")).toString();
  row.tel4 = rec.value(QStringLiteral("Tel4")).toString();
  row.tel5 = rec.value(QStringLiteral("Tel5")).toString();
  row.address = rec.value(QStringLiteral("Address")).toString();
  row.tarekh_e = rec.value(QStringLiteral("TarekhE")).toString();
  if (row.code.trimmed().isEmpty()) return std::nullopt;
  return row;
}

void CustomerListWindow::Search(const QString& typed) {
  try {
    ShowQuery(SearchCustomers(ctx_.db, typed).query);
  } catch (const DbError&) {
    // ShowQuery handles its own failures; this catch covers a failing SearchCustomers, and the
    // grid is emptied.
    model_->Clear();
  }
}

void CustomerListWindow::FocusSearch() {
  // Only the box is cleared; the list keeps showing the last query until something is typed.
  search_->clear();
  search_->setFocus();
}

void CustomerListWindow::ConfirmOrPick() {
  const std::optional<CustomerRow> row = CurrentRow();
  if (!row) return;
  // In pick mode the row is stored and the dialog accepted; PickCustomer reads it after exec
  // returns.
  if (purpose_ != CustomerPickPurpose::kNone) {
    picked_ = row;
    accept();
    return;
  }
  // The right is checked again here, because the confirm button stays enabled for users without
  // it.
  if (!ctx_.state.permissions.Allows(Permission::kCustomers)) return;
  if (!ctx_.prompter.Ask(cw::kAskEdit, PromptIcon::kWarning)) return;
  open_editor_(*this, row, 0);
  ShowAll();
  // The list is reloaded and the edited customer is found again by the R read before the editor
  // opened.
  SelectRecord(grid_, model_, QStringLiteral("R"), row->r);
  grid_->setFocus();
}

void CustomerListWindow::Add() {
  if (!add_->isEnabled()) return;
  ShowAll();
  // 1 is proposed when reading the highest R fails.
  long long code = 1;
  try {
    code = ProposeCustomerCode(ctx_.db);
  } catch (const DbError&) {
  }
  // The highest rowid before and after the editor tells whether a row was inserted. Example: 41
  // before and 42 after selects the code of rowid 42; a cancelled editor leaves 41 and the
  // selection untouched.
  const QVariant last_before = LastCustomerRow();
  open_editor_(*this, std::nullopt, code);
  ShowAll();
  // The customer just added, if one was.
  const QVariant last = LastCustomerRow();
  if (last.isValid() && last != last_before) {
    SelectRecord(grid_, model_, QStringLiteral("Code"),
                 ctx_.db.Scalar(QStringLiteral("select Code from Customer where rowid=:P1"), {{QStringLiteral(":P1"), last}}));
  }
  grid_->setFocus();
}

// A database error gives an invalid QVariant, which the isValid test in Add rejects.
QVariant CustomerListWindow::LastCustomerRow() const {
  try {
    return ctx_.db.Scalar(QStringLiteral("select max(rowid) from Customer"));
  } catch (const DbError&) {
    return {};
  }
}

void CustomerListWindow::Delete() {
  if (!delete_->isEnabled()) return;
  const std::optional<CustomerRow> row = CurrentRow();
  if (!row) return;
  // The question names the customer, so Del never removes one the operator did not mean.
  const QString who = QStringList{row->name, row->family}.join(QLatin1Char(' ')).trimmed();
  if (!ctx_.prompter.Ask(cw::kAskDelete + QLatin1Char('\n') + who, PromptIcon::kError)) return;
  const CustomerDeleteResult result = DeleteCustomer(ctx_.db, row->r, row->code);
  // With unpaid services nothing is deleted and the list is not reloaded, so the row stays
  // selected.
  if (result == CustomerDeleteResult::kHasUnpaidServices) {
    ctx_.prompter.Inform(cw::kMsgNotSettled);
    return;
  }
  // The list is reloaded even after a failed delete, then the cause is shown.
  ShowAll();
  grid_->setFocus();
  if (result == CustomerDeleteResult::kFailed) {
    ctx_.prompter.Inform(WithFailureCause(cw::kMsgDeleteFailed, LastFailureCause(ctx_.db)));
  }
}

void CustomerListWindow::Print() {
  // A selected row is required, but the printer receives the whole shown query, not just that row.
  if (!CurrentRow()) return;
  if (print_) print_(shown_, this);
}

void CustomerListWindow::ShowGridMenu(const QPoint& pos) { grid_menu_->popup(grid_->viewport()->mapToGlobal(pos)); }

// ---- what other parts of the program call ----

void RegisterCustomerWindows(AppContext& ctx) {
  // A pointer is captured because the registered callback outlives this call; `ctx` must outlive
  // the registry.
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm8"), [c](QWidget* parent) {
    CustomerListWindow list(*c, CustomerPickPurpose::kNone, parent);
    list.exec();
  });
}

std::optional<CustomerRow> PickCustomer(AppContext& ctx, QWidget* parent, CustomerPickPurpose purpose) {
  // Picked() is copied into the return value before `list` is destroyed at the end of the
  // function.
  CustomerListWindow list(ctx, purpose, parent);
  list.exec();
  return list.Picked();
}

void CloseCustomerList() {
  // A parented QDialog is still a top-level window, so it is listed here; reject() ends its exec,
  // and a picker then returns no customer unless one was already stored.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* list = dynamic_cast<CustomerListWindow*>(w);
    if (list && list->isVisible()) list->reject();
  }
}

// Replaces the shared printer; every window reaches it through print_ at the moment Print runs.
void SetCustomerListPrinter(CustomerListPrinter printer) { ListPrinter() = std::move(printer); }

}  // namespace cabdesk
