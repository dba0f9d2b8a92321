/*
 * A dialog over R_AS that lists drivers and either manages them (add, correct, delete, filter by
 * status) or lets another window pick one, depending on DriverWindowPurpose. Every search, filter
 * and reload goes through Load, which fills the model and keeps the statement in shown_, so
 * LiveRefresh and a refused pick can rerun it. Menu actions and keys act by clicking the buttons,
 * so the enabled states set in Activate govern all three. A DriverBoardState per WindowRegistry
 * outlives the dialog and carries the status filter and the row-position rule between openings.
 */
#include "drivers/driver_list_window.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

#include "data/failure_cause.h"
#include "data/database.h"
#include "data/row_table.h"
#include "drivers/driver_editor_window.h"
#include "drivers/driver_words.h"
#include "drivers/wait_window.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/grid_rows.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace w = drivers::words;

namespace {

QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// The owner is the connection's context, so the slot is disconnected when the owner is destroyed.
QAction* Action(const QString& text, QWidget* owner, std::function<void()> run) {
  auto* a = new QAction(text, owner);
  QObject::connect(a, &QAction::triggered, owner, std::move(run));
  return a;
}

}  // namespace

DriverListWindow::DriverListWindow(AppContext& ctx, DriverBoardState& board, DriverWindowPurpose purpose,
                                   DriverAccept accept, QWidget* parent)
    : QDialog(parent), ctx_(ctx), board_(board), purpose_(purpose), accept_(std::move(accept)) {
  // "TForm10" is the same name RegisterDriverWindows registers the list under.
  PrepareDialog(this, QStringLiteral("TForm10"), ctx);
  setWindowTitle(w::kListCaption);
  // The editor runs modally, so each caller's AfterEditor runs only once it has closed.
  open_editor_ = [this](QWidget* p, const std::optional<DriverRow>& row) {
    DriverEditorWindow editor(ctx_, row, p);
    editor.exec();
  };

  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("Label1"));
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setStretchLastSection(true);
  model_ = new RowTableModel(this);
  grid_->setModel(model_);

  // Searches
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]*")), this);
  // The validator accepts ASCII, Arabic-Indic and Extended Arabic-Indic digits, any number of
  // them; the box itself stops at eight characters.
  code_box_ = new QLineEdit(this);
  code_box_->setObjectName(QStringLiteral("MaskEdit1"));
  code_box_->setMaxLength(8);
  code_box_->setValidator(digits);
  name_box_ = new QLineEdit(this);
  name_box_->setObjectName(QStringLiteral("Edit1"));
  family_box_ = new QLineEdit(this);
  family_box_->setObjectName(QStringLiteral("Edit2"));
  auto* code_group = new QGroupBox(w::kSearchGroup, this);
  code_group->setObjectName(QStringLiteral("GroupBox1"));
  auto* code_layout = new QHBoxLayout(code_group);
  code_layout->addWidget(new QLabel(w::kSearchCodeLabel, code_group));
  code_layout->addWidget(code_box_);
  auto* name_group = new QGroupBox(w::kSearchGroup, this);
  name_group->setObjectName(QStringLiteral("GroupBox2"));
  auto* name_layout = new QHBoxLayout(name_group);
  name_layout->addWidget(new QLabel(w::kSearchNameLabel, name_group));
  name_layout->addWidget(name_box_);
  name_layout->addWidget(new QLabel(w::kSearchFamilyLabel, name_group));
  name_layout->addWidget(family_box_);
  // textEdited fires only on typing, so ClearSearchBoxes and other programmatic changes never
  // start a search.
  connect(code_box_, &QLineEdit::textEdited, this, [this] { Search(DriverSearchBox::kCode); });
  connect(name_box_, &QLineEdit::textEdited, this, [this] { Search(DriverSearchBox::kName); });
  connect(family_box_, &QLineEdit::textEdited, this, [this] { Search(DriverSearchBox::kFamily); });

  // Status board
  board_group_ = new QGroupBox(w::kBoardGroup, this);
  board_group_->setObjectName(QStringLiteral("GroupBox3"));
  auto* board_layout = new QGridLayout(board_group_);
  // The empty status belongs to the All counter; the five pairs line up with kCounterNames and
  // with the values RefreshStatusBoard writes.
  const std::pair<QString, QString> kCounters[] = {{w::kBoardReady, w::kStatusReady},
                                                   {w::kBoardAbsent, w::kStatusAbsent},
                                                   {w::kBoardService, w::kStatusService},
                                                   {w::kBoardLeave, w::kStatusLeave},
                                                   {w::kBoardAll, QString()}};
  const char* const kCounterNames[] = {"Ready", "Absent", "Service", "Leave", "All"};
  for (int i = 0; i < 5; ++i) {
    Counter c{kCounters[i].second, Button(QStringLiteral("Board") + QLatin1String(kCounterNames[i]),
                                          kCounters[i].first, board_group_),
              new QLabel(QStringLiteral("0"), board_group_)};
    c.count->setObjectName(QStringLiteral("Count") + QLatin1String(kCounterNames[i]));
    // Each counter takes two grid columns, button at i*2 and its count at i*2+1: the third counter
    // sits in columns 4 and 5.
    board_layout->addWidget(c.button, 0, i * 2);
    board_layout->addWidget(c.count, 0, i * 2 + 1);
    counters_.push_back(c);
  }
  // Connected once counters_ is filled; each slot looks up its counter by index when clicked.
  for (size_t i = 0; i < counters_.size(); ++i) {
    connect(counters_[i].button, &QPushButton::clicked, this, [this, i] { FilterByStatus(counters_[i]); });
  }

  // Buttons and the menu that repeats them
  add_button_ = Button(QStringLiteral("BitBtn1"), w::kButtonAdd, this);
  pick_button_ = Button(QStringLiteral("BitBtn2"), w::kButtonEditPick, this);
  delete_button_ = Button(QStringLiteral("BitBtn3"), w::kButtonDelete, this);
  cancel_button_ = Button(QStringLiteral("BitBtn4"), w::kButtonCancel, this);
  connect(add_button_, &QPushButton::clicked, this, &DriverListWindow::AddDriverClicked);
  connect(pick_button_, &QPushButton::clicked, this, &DriverListWindow::EditOrPick);
  connect(delete_button_, &QPushButton::clicked, this, &DriverListWindow::DeleteClicked);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  auto search_code = [this] {
    ClearSearchBoxes();
    FormKeys::FocusAndSelect(code_box_);
  };
  auto search_name = [this] {
    ClearSearchBoxes();
    FormKeys::FocusAndSelect(name_box_);
  };
  // The actions click the buttons, and a disabled button ignores click(), so the menu cannot
  // bypass the button checks.
  add_action_ = Action(w::kMenuAdd, this, [this] { add_button_->click(); });
  QAction* pick_action = Action(w::kMenuEditPick, this, [this] { pick_button_->click(); });
  delete_action_ = Action(w::kMenuDelete, this, [this] { delete_button_->click(); });
  QAction* cancel_action = Action(w::kMenuCancel, this, [this] { cancel_button_->click(); });
  QAction* code_action = Action(w::kMenuSearchCode, this, search_code);
  QAction* name_action = Action(w::kMenuSearchName, this, search_name);
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The grid's right-click menu offers every action; the search boxes offer only the searches and
  // cancel.
  grid_->addActions({add_action_, pick_action, delete_action_, code_action, name_action, cancel_action});
  for (QLineEdit* box : {code_box_, name_box_, family_box_}) {
    box->setContextMenuPolicy(Qt::ActionsContextMenu);
    box->addActions({code_action, name_action, cancel_action});
  }

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add_button_, pick_button_, delete_button_, cancel_button_}) buttons->addWidget(b);
  auto* searches = new QHBoxLayout;
  searches->addWidget(code_group);
  searches->addWidget(name_group, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(grid_, 1);
  layout->addLayout(searches);
  layout->addWidget(board_group_);
  layout->addLayout(buttons);
  resize(760, 560);

  // Keys
  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel_button_);
  keys_->OnEnter(grid_, [this] { pick_button_->click(); });
  keys_->OnEnter(code_box_, [this] { grid_->setFocus(); });
  keys_->OnEnter(name_box_, [this] { FormKeys::FocusAndSelect(family_box_); });
  keys_->OnEnter(family_box_, [this] { grid_->setFocus(); });
  keys_->OnCtrl(family_box_, [this] { FormKeys::FocusAndSelect(name_box_); });
  // F1 and F2 go on every child widget that exists at this point, so the searches can be reached
  // from anywhere in the dialog.
  for (QWidget* wdg : findChildren<QWidget*>()) {
    keys_->OnKey(wdg, Qt::Key_F1, search_code);
    keys_->OnKey(wdg, Qt::Key_F2, search_name);
  }
  // Insert and Delete click only while their button is enabled, so in pick mode the keys do
  // nothing.
  keys_->OnKey(grid_, Qt::Key_Insert, [this] {
    if (add_button_->isEnabled()) add_button_->click();
  });
  keys_->OnKey(grid_, Qt::Key_Delete, [this] {
    if (delete_button_->isEnabled()) delete_button_->click();
  });
  keys_->Install();
  // Several desks: the status board and the list follow other desks' changes at once; the list
  // keeps its search or filter and stays on the same driver.
  new LiveRefresh(this, ctx.db, [this] {
    // The current driver is read before the reload so the list can return to him by code.
    const std::optional<DriverRow> current = CurrentRow();
    const int row = grid_->currentIndex().row();
    RefreshStatusBoard();
    Load(DriverStatement(shown_));
    if (!current || !SelectRecord(grid_, model_, QStringLiteral("Code"), current->code)) {
      // When he is gone, the old row number is clamped to the new list: row 5 of a list now four
      // rows long goes to row 3; an empty list gives -1, which GoToRow ignores.
      GoToRow(std::min(std::max(row, 0), model_->rowCount() - 1));
    }
  });
}

void DriverListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void DriverListWindow::Activate() {
  // Only the manage purpose enables the status board; adding also needs the drivers' right, and
  // deleting also needs an administrator.
  const bool manage = purpose_ == DriverWindowPurpose::kManage;
  board_group_->setEnabled(manage);
  // The editor is not offered to a user without the drivers' right, however the list was reached.
  const bool can_add = manage && ctx_.state.permissions.Allows(Permission::kDrivers);
  const bool can_delete = can_add && ctx_.state.is_administrator;
  add_button_->setEnabled(can_add);
  add_action_->setEnabled(can_add);
  delete_button_->setEnabled(can_delete);
  delete_action_->setEnabled(can_delete);
  RefreshStatusBoard();
  ClearSearchBoxes();
  ReloadDriverList();
  grid_->setFocus();
}

void DriverListWindow::RefreshStatusBoard() {
  try {
    // On a database error the counters keep their previous numbers.
    const DriverCounts c = CountDrivers(ctx_.db);
    const int values[] = {c.ready, c.absent, c.on_service, c.on_leave, c.all};
    for (size_t i = 0; i < counters_.size(); ++i) counters_[i].count->setText(QString::number(values[i]));
  } catch (const DbError&) {
  }
}

void DriverListWindow::Load(const DriverStatement& statement) {
  static const std::map<QString, QString> kTitles = {{QStringLiteral("code"), w::kColumnCode},
                                                     {QStringLiteral("name"), w::kColumnName},
                                                     {QStringLiteral("family"), w::kColumnFamily},
                                                     {QStringLiteral("vazeat"), w::kColumnStatus}};
  // shown_ is set before the fill, so even a failed load is the statement LiveRefresh reruns.
  shown_ = statement;
  // Every row read at once; the statement has ended when the list is on show.
  try {
    model_->Fill(ctx_.db, statement.sql, statement.binds);
  } catch (const DbError&) {
    return;  // the list is left empty
  }
  const QSqlRecord rec = model_->record();
  for (int col = 0; col < rec.count(); ++col) {
    // Field names are matched in lower case; any column not in kTitles is hidden.
    auto it = kTitles.find(rec.fieldName(col).toLower());
    grid_->setColumnHidden(col, it == kTitles.end());
    if (it != kTitles.end()) model_->setHeaderData(col, Qt::Horizontal, it->second);
  }
}

void DriverListWindow::ReleaseQuery() {}  // the rows are read whole: no statement stays open

void DriverListWindow::GoToRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  int column = 0;
  while (column + 1 < model_->columnCount() && grid_->isColumnHidden(column)) ++column;
  // Through the selection model: the view refuses a current index right after its model reset.
  grid_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid_->scrollTo(model_->index(row, column));
}

void DriverListWindow::ReloadDriverList() {
  caption_->setText(DriverListCaption(purpose_));
  Load(DriverListStatement(purpose_));
  // The board's position rule picks the row in the freshly loaded list.
  GoToRow(RowForPositionRule(board_, model_->rowCount()));
}

std::optional<DriverRow> DriverListWindow::CurrentRow() const {
  const QModelIndex index = grid_->currentIndex();
  if (!index.isValid()) return std::nullopt;
  DriverRow row = DriverRowFromRecord(model_->record(index.row()));
  // A row with a blank code counts as no selection, so edit, pick and delete do nothing on it.
  if (row.code.trimmed().isEmpty()) return std::nullopt;
  return row;
}

void DriverListWindow::ClearSearchBoxes() {
  for (QLineEdit* box : {code_box_, name_box_, family_box_}) box->clear();
}

void DriverListWindow::Search(DriverSearchBox box) {
  // All three boxes are passed with the box that was typed in, and the status filter kept on the
  // board narrows the search.
  DriverSearch s{box, code_box_->text(), name_box_->text(), family_box_->text(),
                 SearchStatusFor(purpose_, board_.status_filter)};
  Load(DriverSearchStatement(s));
  GoToRow(0);
}

void DriverListWindow::FilterByStatus(const Counter& counter) {
  // The filter is kept on the shared board, so later searches and openings use it too.
  board_.status_filter = counter.status;
  caption_->setText(StatusFilterCaption(counter.status));
  Load(StatusFilterStatement(counter.status));
  // This counter shows the filtered row count until the next RefreshStatusBoard rewrites it.
  counter.count->setText(QString::number(model_->rowCount()));
  ClearSearchBoxes();
  GoToRow(0);
  grid_->setFocus();
}

void DriverListWindow::AddDriverClicked() {
  if (purpose_ != DriverWindowPurpose::kManage || !add_button_->isEnabled()) return;
  // After adding, the list goes to its last row before AfterEditor selects the new driver by code.
  board_.position = PositionRule::kLast;
  ReleaseQuery();  // the editor writes
  // SavedRecord is built before the editor opens; its Key() is read after it closes to select the
  // driver just saved.
  const SavedRecord saved(ctx_.db, QStringLiteral("R_AS"), QStringLiteral("Code"));
  open_editor_(this, std::nullopt);
  AfterEditor(saved.Key());
}

void DriverListWindow::EditOrPick() {
  const std::optional<DriverRow> row = CurrentRow();
  if (!row) return;
  if (IsPickingPurpose(purpose_)) {
    const int keep = grid_->currentIndex().row();
    // The opener may write and may show a refusal over the list: the rows stay on show, their
    // statement already read to its end (Load fetches every row), so it holds no lock.
    const bool taken = !accept_ || accept_(*row);
    if (taken) {
      picked_ = *row;
      accept();
      return;
    }
    // Refused by the opener: the list stays open on the same row.
    RefreshStatusBoard();
    Load(DriverStatement(shown_));
    GoToRow(keep);
    return;
  }
  // Correcting needs the manage purpose, the drivers' right and a confirmation.
  if (purpose_ != DriverWindowPurpose::kManage || !ctx_.state.permissions.Allows(Permission::kDrivers)) return;
  if (!ctx_.prompter.Ask(w::kAskEdit, PromptIcon::kWarning)) return;
  board_.position = PositionRule::kRemembered;
  // The current row is remembered so the reload after the editor comes back to the same place.
  board_.remembered_row = grid_->currentIndex().row();
  ReleaseQuery();  // the editor writes
  const SavedRecord saved(ctx_.db, QStringLiteral("R_AS"), QStringLiteral("Code"), row->code);
  open_editor_(this, row);
  AfterEditor(saved.Key());
}

void DriverListWindow::AfterEditor(const QVariant& saved_code) {
  ClearSearchBoxes();
  RefreshStatusBoard();
  ReloadDriverList();
  // The driver just saved, wherever his code puts him, so the next key acts on him.
  SelectRecord(grid_, model_, QStringLiteral("Code"), saved_code);
  grid_->setFocus();
}

void DriverListWindow::DeleteClicked() {
  if (purpose_ != DriverWindowPurpose::kManage || !delete_button_->isEnabled()) return;
  const std::optional<DriverRow> row = CurrentRow();
  if (!row) return;
  // Refused here before the question is asked; DeleteDriver still reports kNotAbsent if the status
  // has changed meanwhile.
  if (!StatusAllowsDelete(*row)) {
    ctx_.prompter.Inform(w::kMsgCannotDelete);
    return;
  }
  // The question names the driver, so Del never removes one the operator did not mean.
  const QString who = QStringLiteral("%1 (%2)").arg(row->DisplayName(), row->code);
  if (!ctx_.prompter.Ask(AboutRecord(w::kAskDelete, who), PromptIcon::kError)) return;
  const int remembered = grid_->currentIndex().row();
  ReleaseQuery();
  const DeleteDriverResult result = DeleteDriver(ctx_.db, row->code);
  if (result == DeleteDriverResult::kNotSettled) ctx_.prompter.Inform(w::kMsgNotSettled);
  if (result == DeleteDriverResult::kNotAbsent) ctx_.prompter.Inform(w::kMsgCannotDelete);
  if (result == DeleteDriverResult::kFailed) {
    ctx_.prompter.Inform(WithFailureCause(w::kMsgSaveFailed, LastFailureCause(ctx_.db)), PromptIcon::kError);
  }
  RefreshStatusBoard();
  // After a deletion the list opens at its first row and then steps to the row above the removed
  // one: row 4 goes to row 3, row 0 stays at 0.
  if (result == DeleteDriverResult::kDeleted) board_.position = PositionRule::kFirst;
  ReloadDriverList();
  if (result == DeleteDriverResult::kDeleted) GoToRow(qMax(0, remembered - 1));
  else GoToRow(remembered);
  grid_->setFocus();
}

// ---- Opening the list from other windows ----

namespace {
// One board per WindowRegistry, held for the whole program run, so the status filter and position
// rule survive closing the list.
std::map<const WindowRegistry*, DriverBoardState>& Boards() {
  static std::map<const WindowRegistry*, DriverBoardState> boards;
  return boards;
}
}  // namespace

// operator[] creates a default board the first time a registry asks for one.
DriverBoardState& DriverBoardOf(AppContext& ctx) { return Boards()[&ctx.windows]; }

std::optional<DriverRow> PickDriver(AppContext& ctx, QWidget* parent, DriverWindowPurpose purpose,
                                    DriverAccept accept) {
  std::optional<DriverRow> picked;
  DriverBoardState& board = DriverBoardOf(ctx);
  // Managing always opens at the first row; picking keeps the board's last position rule.
  if (purpose == DriverWindowPurpose::kManage) board.position = PositionRule::kFirst;
  ShowThroughWaitWindow(ctx, parent, [&](QWidget* wait) {
    // The list is parented to the wait window, and the picked row is copied out before the list is
    // destroyed at the end of the lambda.
    DriverListWindow list(ctx, board, purpose, accept, wait);
    list.exec();
    picked = list.Picked();
  });
  return picked;
}

void RegisterDriverWindows(AppContext& ctx) {
  // Registering replaces any board already kept for this registry with a new one.
  Boards()[&ctx.windows] = DriverBoardState();  // a new program run starts with a fresh board
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm10"),
                       [c](QWidget* parent) { PickDriver(*c, parent, DriverWindowPurpose::kManage); });
}

}  // namespace cabdesk
