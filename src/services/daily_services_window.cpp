/*
 * Shows the working day's services in a grid and lets the operator search them, open registration
 * for a new or corrected service, and delete an open one. Every fill goes through Fill, which
 * records the statement in shown_. RefreshShown, run when another desk changes the data, can then
 * rerun exactly what is on screen and return to the same service by its RR. Menus and keys only
 * click the buttons, so each command has one entry point. Each command ends with ShowDay, which
 * drops any search and reloads the whole day.
 */
#include "services/daily_services_window.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <limits>

#include "data/failure_cause.h"
#include "services/daily_services.h"
#include "services/ending_words.h"
#include "services/service_end_grid_widget.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/grid_rows.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace ew = words::ending;

DailyServicesWindow::DailyServicesWindow(AppContext& ctx, EndLinks links, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)) {
  PrepareDialog(this, QStringLiteral("TForm16"), ctx);
  setWindowTitle(ew::kDailyCaption);
  resize(900, 480);
  customer_ = new QLineEdit(this);
  customer_->setObjectName(QStringLiteral("Edit1"));
  family_ = new QLineEdit(this);
  family_->setObjectName(QStringLiteral("Edit2"));
  driver_ = new QLineEdit(this);
  driver_->setObjectName(QStringLiteral("Edit3"));
  model_ = new RowTableModel(this);
  grid_ = MakeEndGrid(this, model_);
  new_ = new QPushButton(ew::kDailyNew, this);
  new_->setObjectName(QStringLiteral("BitBtn1"));
  edit_ = new QPushButton(ew::kDailyEdit, this);
  edit_->setObjectName(QStringLiteral("BitBtn2"));
  delete_ = new QPushButton(ew::kDailyDelete, this);
  delete_->setObjectName(QStringLiteral("BitBtn3"));
  cancel_ = new QPushButton(ew::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn4"));

  auto* search = new QGroupBox(ew::kDailySearchGroup, this);
  auto* search_layout = new QHBoxLayout(search);
  auto* customer_form = new QFormLayout;
  customer_form->addRow(ew::kDailySearchCustomer, customer_);
  customer_form->addRow(ew::kDailySearchFamily, family_);
  auto* driver_form = new QFormLayout;
  driver_form->addRow(ew::kDailySearchDriver, driver_);
  search_layout->addLayout(customer_form);
  search_layout->addLayout(driver_form);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {new_, edit_, delete_, cancel_}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addWidget(search);
  root->addWidget(grid_);
  root->addLayout(buttons);

  // Deletions are for administrators.
  delete_->setEnabled(ctx.state.is_administrator);

  // F1 and F2 only empty the three boxes. clear() does not emit textEdited, so the grid keeps its
  // rows until the operator types.
  auto focus_customer = [this] {
    ClearSearches();
    FormKeys::FocusAndSelect(customer_);
  };
  auto focus_driver = [this] {
    ClearSearches();
    FormKeys::FocusAndSelect(driver_);
  };
  // Builds one context-menu entry on owner and makes owner show its actions as its context menu.
  auto menu = [this](QWidget* owner, const QString& caption, const char* key, std::function<void()> action,
                     bool enabled = true) {
    auto* a = new QAction(caption, owner);
    a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    a->setShortcutContext(Qt::WidgetShortcut);  // the keys themselves are handled by FormKeys
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, std::move(action));
    owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    owner->addAction(a);
  };
  menu(grid_, ew::kMenuSearchCustomer, "F1", focus_customer);
  menu(grid_, ew::kMenuSearchDriver, "F2", focus_driver);
  menu(grid_, ew::kMenuNew, "Ins", [this] { new_->click(); });
  menu(grid_, ew::kMenuEdit, "Return", [this] { edit_->click(); });
  // The Del entry takes the button's enabled state as set just above, so for non-administrators it
  // is greyed.
  menu(grid_, ew::kMenuDelete, "Del", [this] { delete_->click(); }, delete_->isEnabled());
  menu(grid_, ew::kMenuCancel, "Esc", [this] { cancel_->click(); });
  for (QLineEdit* box : {customer_, family_, driver_}) {
    menu(box, ew::kMenuSearchCustomer, "F1", focus_customer);
    menu(box, ew::kMenuSearchDriver, "F2", focus_driver);
    menu(box, ew::kMenuCancel, "Esc", [this] { cancel_->click(); });
  }

  connect(new_, &QPushButton::clicked, this, &DailyServicesWindow::NewClicked);
  connect(edit_, &QPushButton::clicked, this, &DailyServicesWindow::EditClicked);
  connect(delete_, &QPushButton::clicked, this, &DailyServicesWindow::DeleteClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Both customer boxes run the same search, and that search always uses the two texts together.
  connect(customer_, &QLineEdit::textEdited, this, &DailyServicesWindow::SearchCustomer);
  connect(family_, &QLineEdit::textEdited, this, &DailyServicesWindow::SearchCustomer);
  connect(driver_, &QLineEdit::textEdited, this, &DailyServicesWindow::SearchDriver);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  keys->OnEnter(customer_, [this] { FormKeys::FocusAndSelect(family_); });
  keys->OnEnter(family_, [this] { grid_->setFocus(); });
  keys->OnEnter(driver_, [this] { grid_->setFocus(); });
  keys->OnCtrl(family_, [this] { FormKeys::FocusAndSelect(customer_); });
  keys->OnEnter(grid_, [this] { edit_->click(); });
  keys->OnKey(grid_, Qt::Key_Insert, [this] { new_->click(); });
  // Unlike Insert, this key checks the enabled state itself, because Delete is allowed only to
  // administrators.
  keys->OnKey(grid_, Qt::Key_Delete, [this] {
    if (delete_->isEnabled()) delete_->click();
  });
  for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(customer_), static_cast<QWidget*>(family_),
                     static_cast<QWidget*>(driver_)}) {
    keys->OnKey(w, Qt::Key_F1, focus_customer);
    keys->OnKey(w, Qt::Key_F2, focus_driver);
  }
  keys->Install();
  // The first fill runs after the keys are installed.
  ShowDay();
  // Several desks: services registered, ended or corrected at another desk show at once; the
  // typed search and the current service stay.
  new LiveRefresh(this, ctx.db, [this] { RefreshShown(); });
}

// Example: the cursor is on row 5 showing RR 812, and another desk adds a service above it. RR 812
// moves to row 6 and SelectRecord follows it there. If that service is gone, or nothing was
// current, the cursor falls back to the old row number.
void DailyServicesWindow::RefreshShown() {
  const int row = CurrentRow();
  const QString rr = row >= 0 ? EndGridText(model_, row, kDailyColumnRR) : QString();
  Fill(shown_);
  if (rr.isEmpty() || !SelectRecord(grid_, model_, model_->record().fieldName(kDailyColumnRR), rr)) {
    SelectEndGridRow(grid_, row);
  }
}

// shown_ is set here on every fill, so RefreshShown always reruns the latest statement. The eleven
// captions match the eleven shown columns; the last three columns stay only for the commands.
void DailyServicesWindow::Fill(const EndGridQuery& query) {
  shown_ = query;
  FillEndGrid(grid_, model_, ctx_.db, query,
              {ew::kColRow, ew::kColDepartureDate, ew::kColReturnDate, ew::kColDepartureTime, ew::kColReturnTime,
               ew::kColAmount, ew::kColCustomerName, ew::kColCustomerFamily, ew::kColPayment, ew::kColDestination,
               ew::kColDriverName});
}

void DailyServicesWindow::ClearSearches() {
  customer_->clear();
  family_->clear();
  driver_->clear();
}

void DailyServicesWindow::ShowDay(int row) {
  ClearSearches();
  Fill(DailyServicesQuery(ctx_.state.work_date));
  SelectEndGridRow(grid_, row);
  grid_->setFocus();
}

// Runs on each edit of either customer box and puts the cursor on the first match.
void DailyServicesWindow::SearchCustomer() {
  Fill(DailyServicesByCustomerQuery(ctx_.state.work_date, customer_->text(), family_->text()));
  SelectEndGridRow(grid_, 0);
}

void DailyServicesWindow::SearchDriver() {
  Fill(DailyServicesByDriverQuery(ctx_.state.work_date, driver_->text()));
  SelectEndGridRow(grid_, 0);
}

// Returns -1 when nothing is current. The commands also treat a blank R in column 0 as no service.
int DailyServicesWindow::CurrentRow() const { return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1; }

// Clearing the searches first means the whole day shows behind the registration dialog.
void DailyServicesWindow::NewClicked() {
  ShowDay();
  EndRegistrationRequest request;
  request.mode = EndRegistrationMode::kNewService;
  try {
    // Lists are ordered by R, and this is the day's highest R plus one, so a service saved with it
    // sorts to the end, where the ShowDay below places the cursor. A database error still lets
    // registration open, proposing number 1.
    request.next_service_number = NextServiceNumber(ctx_.db, ctx_.state.work_date);
  } catch (const DbError&) {
    request.next_service_number = 1;
  }
  // open_registration is optional in links_; without it the method only reloads the day.
  if (links_.open_registration) links_.open_registration(this, request);
  ShowDay(std::numeric_limits<int>::max());  // on the last row, the new service
}

// Column 0 holds R, so blank text there means no current service. The request carries the row's
// own R as next_service_number and its RR as the key, and marks the service open when Tas is 0.
void DailyServicesWindow::EditClicked() {
  const int row = CurrentRow();
  if (EndGridText(model_, row, 0).trimmed().isEmpty()) return;
  if (!ctx_.prompter.Ask(ew::kAskEditService, PromptIcon::kWarning)) return;
  EndRegistrationRequest request;
  request.mode = EndRegistrationMode::kEditService;
  request.daily_list_position = row;
  request.edited_service_open = EndGridText(model_, row, kDailyColumnTas).toInt() == 0;
  request.next_service_number = EndGridText(model_, row, 0).toInt();
  request.service_row_number = EndGridText(model_, row, kDailyColumnRR).toLongLong();
  if (links_.open_registration) links_.open_registration(this, request);
  // Reloads the full day at the same row position and drops any search that was active.
  ShowDay(row);
}

void DailyServicesWindow::DeleteClicked() {
  // The check is repeated here because the method is public and can be reached without the button.
  if (!ctx_.state.is_administrator) return;
  const int row = CurrentRow();
  if (EndGridText(model_, row, 0).trimmed().isEmpty()) return;
  const qint64 rr = EndGridText(model_, row, kDailyColumnRR).toLongLong();
  // The pre-check avoids asking about a service that cannot be deleted. An ended one is refused
  // with a message and a settled one silently; one that vanished at another desk just reloads the
  // day.
  switch (CheckServiceDeletable(ctx_.db, rr)) {
    case DeleteStatus::kEnded:
      ctx_.prompter.Inform(ew::kMsgCannotDelete, PromptIcon::kWarning);
      return;
    case DeleteStatus::kSettled:
      return;
    case DeleteStatus::kFailed:
      ctx_.prompter.Inform(WithFailureCause(ew::kMsgSaveFailed, LastFailureCause(ctx_.db)), PromptIcon::kError);
      return;
    case DeleteStatus::kNotFound:
      ShowDay(row);
      return;
    case DeleteStatus::kDeleted:
      break;
  }
  // The question names the service (its customer and number), so Del never removes one the
  // operator did not mean.
  const QString what = QStringLiteral("%1 %2 (%3)")
                           .arg(EndGridText(model_, row, kDailyColumnName), EndGridText(model_, row, kDailyColumnFamily),
                                EndGridText(model_, row, 0).trimmed());
  if (!ctx_.prompter.Ask(AboutRecord(ew::kAskDeleteService, what), PromptIcon::kError)) return;
  // The list is released first: no read of it stays open while the deletion writes.
  model_->Clear();
  // DeleteService checks again in its own transaction. A service ended elsewhere while the
  // question was open gives kEnded here, while kNotFound and kSettled only reload.
  const DeleteStatus status = DeleteService(ctx_.db, rr, links_);
  if (status == DeleteStatus::kEnded) ctx_.prompter.Inform(ew::kMsgCannotDelete, PromptIcon::kWarning);
  if (status == DeleteStatus::kFailed) {
    ctx_.prompter.Inform(WithFailureCause(ew::kMsgSaveFailed, LastFailureCause(ctx_.db)), PromptIcon::kError);
  }
  // After a deletion the cursor moves up one: deleting the service on row 4 leaves it on row 3.
  ShowDay(status == DeleteStatus::kDeleted ? row - 1 : row);
}

}  // namespace cabdesk
