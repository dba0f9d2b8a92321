/*
 * Builds a modal dialog that shows a call's customer details read-only and proposes one waiting
 * driver from the call's queue, letting the operator step through that list and register the
 * service. The constructor fetches the waiting list once through links_.waiting_drivers. current_
 * indexes that list, with -1 meaning it is empty, and ShowDriver copies the index into the turn
 * and driver boxes. SaveClicked checks the proposed driver, asks for confirmation and hands the
 * input to QuickRegisterService. On success it keeps the row number, refreshes today's calls,
 * prints the slip and accepts. OpenQuickRegistration runs the dialog and returns that row, or 0.
 */
#include "services/quick_registration_window.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/database.h"
#include "services/registration_words.h"
#include "services/service_printout.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace rw = reg_words;

namespace {

// Appends a caption label and a read-only line edit as one grid row; the row index is the grid's
// current row count, so successive calls stack each box below the previous one.
QLineEdit* Shown(QWidget* parent, const char* name, QGridLayout* grid, const QString& caption) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(caption), row, 0);
  grid->addWidget(e, row, 1);
  return e;
}

// The object name is set so the button can be found by name like the boxes.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

QuickRegistrationWindow::QuickRegistrationWindow(AppContext& ctx, ServiceLinks links, QuickCall call, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)), call_(std::move(call)) {
  PrepareDialog(this, QStringLiteral("TForm54"), ctx);
  setWindowTitle(rw::kQuickCaption);

  auto* customer = new QGroupBox(rw::kQuickCustomerGroup, this);
  auto* customer_grid = new QGridLayout(customer);
  subscription_ = Shown(customer, "Edit1", customer_grid, rw::kQuickLabelSubscription);
  line_ = Shown(customer, "Edit2", customer_grid, rw::kQuickLabelLine);
  destination_ = Shown(customer, "Edit3", customer_grid, rw::kLabelDestination);
  caller_ = Shown(customer, "Edit4", customer_grid, rw::kQuickLabelCaller);
  telephone_ = Shown(customer, "Edit5", customer_grid, rw::kLabelTelephone);
  address_ = new QPlainTextEdit(customer);
  address_->setObjectName(QStringLiteral("Memo1"));
  address_->setReadOnly(true);
  address_->setFixedHeight(50);
  customer_grid->addWidget(new QLabel(rw::kLabelCustomerAddress), customer_grid->rowCount(), 0);
  // Adding the label has already grown the row count, so rowCount() - 1 puts the address box on
  // the label's row.
  customer_grid->addWidget(address_, customer_grid->rowCount() - 1, 1);
  FormKeys::ShowOnly(customer);

  auto* driver = new QGroupBox(rw::kQuickDriverGroup, this);
  auto* driver_grid = new QGridLayout(driver);
  turn_ = Shown(driver, "Edit6", driver_grid, rw::kQuickLabelTurn);
  driver_ = Shown(driver, "Edit7", driver_grid, rw::kQuickLabelDriver);
  FormKeys::ShowOnly(driver);

  save_ = Button(this, "BitBtn1", rw::kQuickSave);
  next_ = Button(this, "BitBtn2", rw::kQuickNext);
  previous_ = Button(this, "BitBtn3", rw::kQuickPrevious);
  cancel_ = Button(this, "BitBtn4", rw::kCancelEsc);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {save_, next_, previous_, cancel_}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addWidget(customer);
  root->addWidget(driver);
  root->addLayout(buttons);

  // The pop-up menu repeats the buttons; the keys themselves are handled below.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  struct MenuItem {
    const QString* caption;
    QPushButton* button;
    const char* shortcut;
  };
  // Each menu action only clicks its button, so the pop-up menu, the keys and the buttons all
  // reach the same slots.
  for (const MenuItem& m : {MenuItem{&rw::kQuickMenuSave, save_, "Enter"}, MenuItem{&rw::kQuickMenuNext, next_, "PgDown"},
                            MenuItem{&rw::kQuickMenuPrevious, previous_, "PgUp"},
                            MenuItem{&rw::kQuickMenuCancel, cancel_, "Esc"}}) {
    auto* a = new QAction(*m.caption, this);
    a->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
    // A widget shortcut fires only while the dialog itself has focus; the FormKeys handlers below
    // also cover the buttons.
    a->setShortcutContext(Qt::WidgetShortcut);
    QPushButton* b = m.button;
    connect(a, &QAction::triggered, b, &QPushButton::click);
    addAction(a);
  }

  connect(save_, &QPushButton::clicked, this, &QuickRegistrationWindow::SaveClicked);
  connect(next_, &QPushButton::clicked, this, &QuickRegistrationWindow::NextDriver);
  connect(previous_, &QPushButton::clicked, this, &QuickRegistrationWindow::PreviousDriver);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  // The same keys are bound on the dialog and on each button, so Return or keypad Enter saves and
  // PageDown/PageUp step through drivers whichever of them has focus.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(save_), static_cast<QWidget*>(next_),
                     static_cast<QWidget*>(previous_), static_cast<QWidget*>(cancel_)}) {
    keys->OnKey(w, Qt::Key_Return, [this] { save_->click(); });
    keys->OnKey(w, Qt::Key_Enter, [this] { save_->click(); });
    keys->OnKey(w, Qt::Key_PageDown, [this] { next_->click(); });
    keys->OnKey(w, Qt::Key_PageUp, [this] { previous_->click(); });
  }
  keys->Install();

  subscription_->setText(call_.customer_code);
  line_->setText(QString::number(call_.line));
  // Name and family are joined by one space, so a caller with neither still shows a single space.
  caller_->setText(call_.caller_name + QLatin1Char(' ') + call_.caller_family);
  telephone_->setText(call_.telephone);
  address_->setPlainText(call_.address);
  destination_->setText(call_.picked_target.isEmpty() ? rw::kUnknownDestination : call_.picked_target);
  try {
    // An absent link or a throwing query leaves the list empty, so the window still opens with no
    // driver proposed.
    if (links_.waiting_drivers) waiting_ = links_.waiting_drivers(ctx_.db, call_.queue_kind);
  } catch (const std::exception& e) {
    qWarning() << "waiting drivers:" << e.what();
    waiting_.clear();
  }
  // The first waiting driver (turn 1) is proposed, or none when the list is empty.
  current_ = waiting_.empty() ? -1 : 0;
  ShowDriver();
  save_->setFocus();
}

void QuickRegistrationWindow::ShowDriver() {
  if (current_ < 0) {
    turn_->clear();
    driver_->clear();
    return;
  }
  // The turn shown is one-based: index 0 shows "1".
  turn_->setText(QString::number(current_ + 1));
  driver_->setText(waiting_[static_cast<size_t>(current_)].name);
}

void QuickRegistrationWindow::NextDriver() {
  // Stops at the last driver: with 3 waiting and current_ 2, it stays 2; an empty list keeps -1.
  if (current_ >= 0 && current_ + 1 < static_cast<int>(waiting_.size())) ++current_;
  ShowDriver();
}

void QuickRegistrationWindow::PreviousDriver() {
  // Stops at the first driver; -1 is never changed here.
  if (current_ > 0) --current_;
  ShowDriver();
}

void QuickRegistrationWindow::SaveClicked() {
  // Ignores a click while a save is running and any click after a save succeeded, so one window
  // registers at most one service.
  if (saving_ || saved_row_ != 0) return;
  QuickInput input;
  input.call = call_;
  input.work_date = ctx_.state.work_date;
  // With no driver proposed the code is empty; the name is read back from the box that ShowDriver
  // filled.
  input.driver_code = current_ >= 0 ? waiting_[static_cast<size_t>(current_)].code : QString();
  input.driver_name = driver_->text();
  QuickCheck check = QuickCheck::kOk;
  try {
    check = CheckQuickDriver(ctx_.db, input.driver_code, input.driver_name);
  } catch (const std::exception& e) {
    // A failing check is only logged; the window stays open and nothing is written.
    qWarning() << "quick registration:" << e.what();
    return;
  }
  if (check != QuickCheck::kOk) return RefuseDriver(QuickCheckMessage(check));
  if (!ctx_.prompter.Ask(rw::kAskSave)) return;

  // saving_ covers the service call so a click re-entering during it does nothing.
  saving_ = true;
  const QDateTime now = ctx_.clock();
  const SaveResult result = QuickRegisterService(ctx_.db, input, links_, now);
  saving_ = false;
  if (result.status == SaveStatus::kSaved) {
    // The row kept here is what SavedRowNumber, and so OpenQuickRegistration, returns.
    saved_row_ = result.row_number;
    if (links_.show_today_calls) links_.show_today_calls();
    try {
      ServicePrintout(ctx_.db, links_, this, QuickSlip(input, now, ctx_.state.agency_name));
    } catch (const std::exception& e) {
      // A failed slip is only logged: the service is already saved, so the window still closes.
      qWarning() << "service slip:" << e.what();
    }
    accept();
    return;
  }
  if (result.status == SaveStatus::kFailed) {
    qWarning() << "quick registration failed:" << result.error;
    ctx_.prompter.Inform(WithFailureCause(rw::kMsgSaveFailed, result.cause), PromptIcon::kError);
    return;
  }
  // Any status other than saved or failed comes with a refusal message about the driver.
  RefuseDriver(result.message);  // every other refusal is about the driver proposed
}

void QuickRegistrationWindow::RefuseDriver(const QString& message) {
  // The message names the driver box; the box only shows, so the cursor goes to the key that
  // proposes another driver.
  const QString label = FormKeys::LabelOf(driver_);
  // With an empty label only the message is shown; otherwise the label follows on a new line.
  ctx_.prompter.Inform(label.isEmpty() ? message : message + QLatin1Char('\n') + label, PromptIcon::kWarning);
  (next_->isEnabled() ? next_ : cancel_)->setFocus();
}

qint64 OpenQuickRegistration(AppContext& ctx, const ServiceLinks& links, QWidget* parent, const QuickCall& call) {
  QuickRegistrationWindow window(ctx, links, call, parent);
  window.exec();
  // A cancelled or refused window leaves saved_row_ at 0.
  return window.SavedRowNumber();
}

}  // namespace cabdesk
