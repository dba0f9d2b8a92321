#include "calls/call_list_window.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "calls/call_claims.h"
#include "calls/call_grid_widget.h"
#include "calls/call_list_model.h"
#include "customers/customer_windows.h"
#include "calls/calls_words.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"
#include "ui/text_measures.h"
#include "ui/window_fit.h"

namespace cabdesk {

namespace w = calls_words;

namespace {
// How often a list showing greyed calls asks whether the desks holding them still do.
constexpr int kTakenWatchMs = 2000;
}  // namespace

CallListWindow::CallListWindow(AppContext& ctx, ServiceWindows* services, QWidget* parent)
    : QDialog(parent), ctx_(ctx), services_(services) {
  PrepareDialog(this, QStringLiteral("TForm51"), ctx);
  setWindowTitle(w::kCallListCaption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  model_ = new CallListModel(this);
  model_->SetTitles(
      {w::kColumnLine, w::kColumnDate, w::kColumnTime, w::kColumnTel, w::kColumnName, w::kColumnFamily});
  SetUpCallGrid(grid_, model_);
  // Every call logged moves the rows in view down and paints them again: names, numbers and times
  // already laid out are not shaped again. (Before the columns are hidden: the header is replaced.)
  KeepTextMeasures(grid_);
  for (int i = CallListModel::kShownColumns; i < CallListModel::kColumns; ++i) grid_->setColumnHidden(i, true);

  auto* frame = new QGroupBox(w::kAddressFrame, this);
  frame->setObjectName(QStringLiteral("GroupBox1"));
  FormKeys::ShowOnly(frame);
  memo_ = new QPlainTextEdit(frame);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setMaximumHeight(60);
  auto* frame_layout = new QVBoxLayout(frame);
  frame_layout->addWidget(memo_);

  auto make_button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  quick_ = make_button("BitBtn1", w::kQuickButton);
  detailed_ = make_button("BitBtn2", w::kDetailedButton);
  delete_ = make_button("BitBtn4", w::kDeleteButton);
  delete_all_ = make_button("BitBtn6", w::kDeleteAllButton);
  cancel_ = make_button("BitBtn5", w::kCancelButton);
  connect(quick_, &QPushButton::clicked, this, &CallListWindow::QuickRegistration);
  connect(detailed_, &QPushButton::clicked, this, &CallListWindow::DetailedRegistration);
  connect(delete_, &QPushButton::clicked, this, &CallListWindow::DeleteSelected);
  connect(delete_all_, &QPushButton::clicked, this, &CallListWindow::DeleteAll);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The pop-up menu repeats the buttons; the keys themselves are handled below for every
  // control, so they work wherever the focus is.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  auto add_item = [menu](const QString& text, const QKeySequence& keys, QPushButton* button) {
    QAction* a = menu->addAction(text);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(a, &QAction::triggered, button, &QPushButton::click);
    return a;
  };
  quick_action_ = add_item(w::kQuickMenu, QKeySequence(Qt::Key_Return), quick_);
  detailed_action_ = add_item(w::kDetailedMenu, QKeySequence(Qt::Key_Insert), detailed_);
  delete_action_ = add_item(w::kDeleteMenu, QKeySequence(Qt::Key_Delete), delete_);
  delete_all_action_ = add_item(w::kDeleteAllMenu, QKeySequence(Qt::CTRL | Qt::Key_Delete), delete_all_);
  add_item(w::kCancelMenu, QKeySequence(Qt::Key_Escape), cancel_);
  setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto popup = [this, menu](const QPoint&) { menu->exec(QCursor::pos()); };
  connect(this, &QWidget::customContextMenuRequested, this, popup);
  connect(grid_, &QWidget::customContextMenuRequested, this, popup);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {quick_, detailed_, delete_, delete_all_, cancel_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  resize(760, 440);

  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CallListWindow::ShowAddress);
  connect(model_, &QAbstractItemModel::modelReset, this, &CallListWindow::ShowAddress);

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel_);
  for (QWidget* target : std::initializer_list<QWidget*>{grid_, quick_, detailed_, delete_, delete_all_, cancel_}) {
    keys_->OnKey(target, Qt::Key_Insert, [this] { if (detailed_->isEnabled()) detailed_->click(); });
    keys_->OnKey(target, Qt::Key_Delete, [this] { if (delete_->isEnabled()) delete_->click(); });
    keys_->OnKey(target, Qt::Key_Delete, [this] { if (delete_all_->isEnabled()) delete_all_->click(); },
                 Qt::ControlModifier);
  }
  keys_->OnEnter(grid_, [this] { if (quick_->isEnabled()) quick_->click(); });
  keys_->Install();
  // Several desks: calls logged, registered, deleted or taken at another desk show at once.
  new LiveRefresh(this, ctx.db, [this] { ShowTodayCalls(); });
  // A desk that crashed while holding a call sends no notice; its lock goes with its session.
  // While a greyed call is shown, one look at the server's locks every few seconds clears the
  // marks of calls no desk holds any more, without reading the calls again.
  taken_watch_ = new QTimer(this);
  taken_watch_->setInterval(kTakenWatchMs);
  connect(taken_watch_, &QTimer::timeout, this, [this] {
    try {
      model_->RefreshTakenMarks(ctx_.db);
    } catch (const DbError&) {
    }
    WatchTakenCalls();
  });
}

void CallListWindow::WatchTakenCalls() {
  if (isVisible() && ctx_.db.IsOpen() && model_->HasTakenCalls()) {
    if (!taken_watch_->isActive()) taken_watch_->start();
  } else {
    taken_watch_->stop();
  }
}

bool CallListWindow::WatchingTakenCalls() const { return taken_watch_->isActive(); }

void CallListWindow::hideEvent(QHideEvent* event) {
  taken_watch_->stop();
  QDialog::hideEvent(event);
}

bool CallListWindow::Holds(const HeldCall& held) {
  switch (held.Result()) {
    case ClaimResult::kClaimed:
      return true;
    case ClaimResult::kTakenElsewhere:
      ctx_.prompter.Inform(w::kCallTakenElsewhere, PromptIcon::kWarning);
      break;
    case ClaimResult::kGone:
      ctx_.prompter.Inform(w::kCallNoLongerListed, PromptIcon::kInformation);
      break;
  }
  ShowTodayCalls();
  return false;
}

void CallListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void CallListWindow::Activate() {
  CloseCustomerList();
  UpdateActions();
  ShowTodayCalls();
  grid_->setFocus();
}

void CallListWindow::UpdateActions() {
  // Deleting is for administrators only; before anyone has signed in nobody is one.
  const bool admin = ctx_.state.current_user_type == 1;
  delete_->setEnabled(admin);
  delete_all_->setEnabled(admin);
  delete_action_->setEnabled(admin);
  delete_all_action_->setEnabled(admin);
  // Registration: a signed-in user allowed the daily services (permission position 1), and a
  // registration window to open.
  const bool allowed = MayRegisterFromCalls(ctx_.state);
  const bool can_detail = allowed && services_ && ctx_.windows.Has(QStringLiteral("TForm15"));
  // Quick registration opens only from a call, through the service windows it was given.
  const bool can_quick = allowed && services_;
  detailed_->setEnabled(can_detail);
  detailed_action_->setEnabled(can_detail);
  quick_->setEnabled(can_quick);
  quick_action_->setEnabled(can_quick);
}

void CallListWindow::ShowTodayCalls() {
  const int row = grid_->currentIndex().row();
  // The operator's call stays selected when a new call arrives on top of the list.
  const std::optional<CallRow> selected = SelectedCall();
  try {
    model_->Load(ctx_.db, ctx_.state.work_date);
  } catch (const DbError&) {
  }
  SelectRow(selected ? RowOfCall(selected->r, selected->line).value_or(row) : row);
  // Someone may have signed in since the list opened.
  UpdateActions();
  ShowAddress();
  WatchTakenCalls();
}

void CallListWindow::ShowNewCall(const CallRow& call) {
  if (call.date != ctx_.state.work_date || !model_->Add(call)) {
    ShowTodayCalls();
    return;
  }
  // The columns were sized to the calls read: the new call's texts widen those they do not fit in.
  if (const std::optional<int> row = RowOfCall(call.r, call.line)) WindowFit::FitColumnsToRow(grid_, *row);
  // The inserted row moved the selected call down with it; an empty list selects the new call.
  if (!grid_->currentIndex().isValid()) SelectRow(0);
  UpdateActions();
  ShowAddress();
}

void CallListWindow::ShowNewCalls(const std::vector<CallRow>& calls) {
  if (calls.empty()) return;
  for (const CallRow& c : calls) {
    if (c.date != ctx_.state.work_date) return ShowTodayCalls();
  }
  if (!model_->AddAll(calls)) return ShowTodayCalls();
  for (const CallRow& c : calls) {
    if (const std::optional<int> row = RowOfCall(c.r, c.line)) WindowFit::FitColumnsToRow(grid_, *row);
  }
  if (!grid_->currentIndex().isValid()) SelectRow(0);
  UpdateActions();
  ShowAddress();
}

void CallListWindow::ShowUnsavedCalls(const std::vector<CallRow>& newest_first, const QString& cause) {
  const bool had_current = grid_->currentIndex().isValid();
  model_->SetUnsaved(newest_first, cause);
  for (int row = 0; row < model_->UnsavedCount(); ++row) WindowFit::FitColumnsToRow(grid_, row);
  if (!had_current || !grid_->currentIndex().isValid()) SelectRow(0);
  ShowAddress();
}

int CallListWindow::UnsavedCount() const { return model_->UnsavedCount(); }

std::optional<CallRow> CallListWindow::SelectedStoredCall() {
  std::optional<CallRow> call = SelectedCall();
  if (call && call->unsaved) {
    ctx_.prompter.Inform(w::kUnsavedCallChosen, PromptIcon::kWarning);
    return std::nullopt;
  }
  return call;
}

std::optional<int> CallListWindow::RowOfCall(int r, int line) const {
  for (int i = model_->UnsavedCount(); i < model_->rowCount(); ++i) {
    if (model_->At(i).r == r && model_->At(i).line == line) return i;
  }
  return std::nullopt;
}

void CallListWindow::SelectRow(int row) {
  if (model_->rowCount() == 0) return;
  row = std::clamp(row, 0, model_->rowCount() - 1);
  // Not QTableView::selectRow: right to left it may pick a column outside the view and clear
  // the current row.
  grid_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<CallRow> CallListWindow::SelectedCall() const {
  const int row = grid_->currentIndex().row();
  if (row < 0 || row >= model_->rowCount()) return std::nullopt;
  return model_->At(row);
}

void CallListWindow::ShowAddress() {
  const std::optional<CallRow> call = SelectedCall();
  const QString address = call ? call->address : QString();
  // A new call on top keeps the operator's call selected: its address is not laid out again.
  if (memo_->toPlainText() != address) memo_->setPlainText(address);
}

void CallListWindow::DeleteSelected() {
  if (!delete_->isEnabled()) return;
  const std::optional<CallRow> call = SelectedStoredCall();
  if (!call) return;
  // Another desk is registering it: said before any question (and checked again as it is deleted).
  bool taken = false;
  try {
    taken = CallsTakenElsewhere(ctx_.db, ctx_.state.work_date).count({call->r, call->line}) > 0;
  } catch (const DbError&) {
  }
  if (taken) {
    ctx_.prompter.Inform(w::kCallTakenElsewhere, PromptIcon::kWarning);
    ShowTodayCalls();
    return;
  }
  // The question names the call (caller, number, time), so Del never removes one not meant.
  const QString what = QStringLiteral("%1 %2 %3 (%4)").arg(call->name, call->family, call->tel, call->time);
  if (!ctx_.prompter.Ask(AboutRecord(w::kAskDeleteCalls, what), PromptIcon::kError)) return;
  const int row = grid_->currentIndex().row();
  if (DeleteOneCall(ctx_.db, ctx_.state.work_date, call->r, call->line) == DeleteCallResult::kTakenElsewhere) {
    // As when it is opened for registration: another desk has it, and it stays.
    ctx_.prompter.Inform(w::kCallTakenElsewhere, PromptIcon::kWarning);
    ShowTodayCalls();
    return;
  }
  ShowTodayCalls();
  SelectRow(row - 1);
  ShowAddress();
}

void CallListWindow::DeleteAll() {
  if (!delete_all_->isEnabled()) return;
  if (!SelectedCall()) return;
  if (!ctx_.prompter.Ask(w::kAskDeleteCalls, PromptIcon::kError)) return;
  if (!ctx_.prompter.Ask(w::kAskReallySure, PromptIcon::kError)) return;
  int kept = 0;
  DeleteAllCalls(ctx_.db, ctx_.state.work_date, &kept);
  ShowTodayCalls();
  if (kept > 0) ctx_.prompter.Inform(w::kCallsKeptTakenElsewhere.arg(kept), PromptIcon::kWarning);
}

void CallListWindow::DetailedRegistration() {
  if (!detailed_->isEnabled() || !services_) return;
  try {
    if (services_->RegistrationOnScreen()) return;
    const std::optional<CallRow> call = SelectedStoredCall();
    if (!call) return;
    // The call is this desk's until the registration window closes, saved or cancelled, and
    // the day it belongs to stays the working day until then.
    const DayChangeHold day_hold(ctx_.state);
    const HeldCall held(ctx_.db, ctx_.state.work_date, call->r, call->line);
    if (!Holds(held)) return;
    const CallHandOver hand_over = PrepareDetailedRegistration(ctx_.db, ctx_.state, *call);
    services_->OpenRegistrationFromCall(this, hand_over);
  } catch (const DbError&) {
  }
  ShowTodayCalls();
}

void CallListWindow::QuickRegistration() {
  if (!quick_->isEnabled() || !services_) return;
  try {
    const std::optional<CallRow> call = SelectedStoredCall();
    if (!call) return;
    if (IsUnknownCaller(*call)) {
      // Nothing to register it for: the caller is no customer. Said, with the way that works.
      ctx_.prompter.Inform(w::kQuickNeedsKnownCaller, PromptIcon::kWarning);
      return;
    }
    // From here to the saving the working day stays (the destination is picked first).
    const DayChangeHold day_hold(ctx_.state);
    const HeldCall held(ctx_.db, ctx_.state.work_date, call->r, call->line);
    if (!Holds(held)) return;
    std::optional<PickedDestination> picked;
    if (ctx_.prompter.Ask(w::kAskPickDestination, PromptIcon::kWarning)) {
      picked = services_->PickDestinationForCall(this);
      if (!picked) picked = PickedDestination{};
    }
    const std::optional<CallHandOver> hand_over = PrepareQuickRegistration(ctx_.db, ctx_.state, *call, picked);
    if (!hand_over) return;
    services_->OpenQuickRegistration(this, *hand_over);
  } catch (const DbError&) {
  }
  ShowTodayCalls();
}

}  // namespace cabdesk
