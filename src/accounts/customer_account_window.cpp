/*
 * Builds and drives the customer account dialog. The constructor lays out the code and name boxes,
 * the bill grid, the count and total boxes and four buttons, and ties each button to a popup menu
 * item and a key. ChooseCustomer clears the window, asks the picker link for a customer and calls
 * ShowCustomerAccount. That method fills the grid from CustomerAccountQuery and sums the fares
 * from the grid's own rows with CustomerAccountSum, keeping the result in shown_account_ only when
 * every fare was readable. Settle hands that account to SettleCustomer so a bill changed since it
 * was shown is not settled, and Print previews the rows as the grid holds them.
 */
#include "accounts/customer_account_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "accounts/shown_rows.h"
#include "accounts/account_parts_widget.h"
#include "accounts/customer_settlement.h"
#include "accounts/query_grid_widget.h"
#include "accounts/settlement_reports.h"
#include "accounts/settlement_words.h"
#include "data/database.h"
#include "reports/report_preview_window.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace w = words::accounts;
using account_ui::Box;
using account_ui::Button;

CustomerAccountWindow::CustomerAccountWindow(AppContext& ctx, AccountLinks links, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)) {
  PrepareDialog(this, QStringLiteral("TForm24"), ctx);
  setWindowTitle(w::kCustomerAccountCaption);
  // With the close and help buttons removed, the window is left through the Cancel button, its
  // menu item or Escape, and each of these reaches reject.
  setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
  resize(980, 540);

  code_ = Box(this, "Edit1");
  name_ = Box(this, "Edit2");
  count_ = Box(this, "Edit3");
  total_ = Box(this, "Edit4");
  // The code and the two numbers are forced left to right, whatever layout direction the rest of
  // the window has.
  for (QLineEdit* e : {code_, count_, total_}) e->setLayoutDirection(Qt::LeftToRight);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(w::kLabelCode, this), 0, 0);
  top->addWidget(code_, 0, 1);
  top->addWidget(new QLabel(w::kLabelCustomerName, this), 0, 2);
  top->addWidget(name_, 0, 3);
  top->setColumnStretch(3, 1);

  // The fares are summed from this model's cells, not from a second read, so the total always
  // belongs to the rows on screen.
  model_ = new StoredValueModel(this);
  grid_ = MakeQueryGrid(this, model_);
  // Sized to the rows in view only (a firm's long bill does not measure every cell), once after
  // each reading, by the window's fitting of its grids (ui/window_fit.h).
  grid_->horizontalHeader()->setResizeContentsPrecision(0);

  auto* totals = new QHBoxLayout;
  totals->addWidget(new QLabel(w::kLabelServiceCount, this));
  totals->addWidget(count_);
  totals->addWidget(new QLabel(w::kLabelCustomerTotal, this));
  totals->addWidget(total_);
  totals->addStretch(1);

  pick_ = Button(this, "BitBtn1", w::kPickCustomerButton);
  settle_ = Button(this, "BitBtn2", w::kSettleButton);
  print_ = Button(this, "BitBtn3", w::kPrintBillButton);
  cancel_ = Button(this, "BitBtn4", w::kCancelButton);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {pick_, settle_, print_, cancel_}) buttons->addWidget(b);

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(grid_, 1);
  root->addLayout(totals);
  root->addLayout(buttons);

  connect(pick_, &QPushButton::clicked, this, &CustomerAccountWindow::ChooseCustomer);
  connect(settle_, &QPushButton::clicked, this, &CustomerAccountWindow::Settle);
  connect(print_, &QPushButton::clicked, this, &CustomerAccountWindow::Print);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  QMenu* menu = account_ui::PopupMenu(this, {grid_});
  // Each menu item clicks its button rather than calling the slot, so the menu, the key and the
  // button all take one path.
  account_ui::MenuItem(menu, w::kPickCustomerMenu, QKeySequence(Qt::Key_Insert), [this] { pick_->click(); });
  account_ui::MenuItem(menu, w::kSettleMenu, QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { settle_->click(); });
  account_ui::MenuItem(menu, w::kPrintBillMenu, QKeySequence(Qt::Key_F9), [this] { print_->click(); });
  account_ui::MenuItem(menu, w::kMenuCancel, QKeySequence(Qt::Key_Escape), [this] { cancel_->click(); });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  // The keys are bound on both the dialog and the grid so they work while the grid has focus.
  // Delete acts only with Ctrl held, so a bare Delete never starts a settlement.
  for (QWidget* target : std::initializer_list<QWidget*>{this, grid_}) {
    keys->OnKey(target, Qt::Key_Insert, [this] { pick_->click(); });
    keys->OnKey(target, Qt::Key_Delete, [this] { settle_->click(); }, Qt::ControlModifier);
    keys->OnKey(target, Qt::Key_F9, [this] { print_->click(); });
  }
  keys->Install();
  // Clear starts the window with no bill, counts of 0 and no shown account, so Settle and Print
  // return at once until a bill with a non-zero total is shown.
  Clear();
}

void CustomerAccountWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to the grid on every show so its Ins, Ctrl+Del and F9 bindings work at once.
  grid_->setFocus();
}

void CustomerAccountWindow::Clear() {
  code_->clear();
  name_->clear();
  model_->clear();
  count_->setText(QStringLiteral("0"));
  total_->setText(QStringLiteral("0"));
  // Forgetting the shown account keeps a later Settle from comparing against a bill that is no
  // longer on screen.
  shown_account_.reset();
}

void CustomerAccountWindow::SetCustomer(const QString& code, const QString& name) {
  code_->setText(code);
  name_->setText(name);
}

void CustomerAccountWindow::ChooseCustomer() {
  Clear();
  // Without a picker link, or when the pick is cancelled, the code box stays empty from Clear and
  // the account is still read for that empty code.
  if (links_.pick_customer) {
    if (const std::optional<PickedAccount> picked = links_.pick_customer(this)) SetCustomer(picked->code, picked->name);
  }
  ShowCustomerAccount();
}

void CustomerAccountWindow::ShowCustomerAccount() {
  // The total and the shown account are reset before reading. An early return on a database error
  // then leaves a total of 0 and nothing to settle, not the previous customer's bill.
  total_->setText(QStringLiteral("0"));
  shown_account_.reset();
  FillQueryGrid(grid_, model_, ctx_.db, CustomerAccountQuery(code_->text()),
                {w::kColDate, w::kColDepartureTime, w::kColReturnTime, w::kColCommissionAmount, w::kColPercentLong,
                 w::kColAmount, w::kColDriver, w::kColDestination, w::kColPayment});
  count_->setText(QString::number(model_->rowCount()));
  // The total from the rows the grid holds (columns of CustomerAccountQuery).
  CustomerAccountSum sum;
  try {
    for (int r = 0; r < model_->rowCount(); ++r) {
      // Columns 0, 9 and 5 of CustomerAccountQuery are Tarekh, R and Price. The date and number
      // name a service whose fare cannot be read, and the price is added. The loop stops at the
      // first false, because every later Add would refuse anyway.
      if (!sum.Add(model_->index(r, 0).data(), model_->index(r, 9).data(), model_->index(r, 5).data())) break;
    }
  } catch (const DbError&) {
    // A DbError while the cells are read leaves the total at 0 and no shown account, so this bill
    // can be neither settled nor printed.
    return;
  }
  const CustomerAccount account = sum.Result();
  // With an unreadable fare the total box keeps its 0 and no account is kept. The operator is told
  // which service it is by date and number.
  if (account.bad_amount) {
    ctx_.prompter.Inform(w::kMsgBadAmount.arg(account.bad_amount->date, account.bad_amount->number),
                         PromptIcon::kError);
  } else {
    total_->setText(account.TotalText());
    // Only here is a bill kept for Settle, whose count and total SettleCustomer compares with the
    // rows it reads again inside its transaction.
    shown_account_ = account;
  }
  SelectQueryGridRow(grid_, 0);
  grid_->setFocus();
}

void CustomerAccountWindow::Settle() {
  // A total of 0, whether from Clear, an empty bill or an unreadable fare, returns before any
  // question is asked; blanks in the box are ignored.
  if (QString(total_->text()).remove(QLatin1Char(' ')) == QStringLiteral("0")) return;
  const QString who = QStringLiteral("%1 (%2)").arg(name_->text(), code_->text());
  if (!ctx_.prompter.Ask(AboutRecord(w::kAskSettle, who), PromptIcon::kWarning)) return;
  // A non-zero total box is only ever written together with shown_account_, so the bill is always
  // checked against the one shown.
  const CustomerSettlementResult result = SettleCustomer(ctx_.db, code_->text(), shown_account_);
  switch (result.outcome) {
    case SettlementOutcome::kSettled:
    case SettlementOutcome::kNothingToSettle:
    case SettlementOutcome::kBadNet:
      ShowCustomerAccount();
      break;
    // The bill is shown again before the warning so the operator sees the changed rows behind it;
    // nothing was written.
    case SettlementOutcome::kAccountChanged:
      ShowCustomerAccount();
      ctx_.prompter.Inform(w::kMsgBillChanged, PromptIcon::kWarning);
      break;
    // An unreadable fare found inside the transaction: the grid is left as it was and nothing was
    // written.
    case SettlementOutcome::kBadAmount:
      ctx_.prompter.Inform(w::kMsgBadAmount.arg(result.bad_amount->date, result.bad_amount->number),
                           PromptIcon::kError);
      break;
    case SettlementOutcome::kFailed:
      // The cause from FailureCause is appended to the save message.
      ctx_.prompter.Inform(WithFailureCause(w::kMsgSaveFailed, result.cause), PromptIcon::kError);
      break;
  }
}

void CustomerAccountWindow::Print() {
  // Nothing is printed for a total of 0, which covers an empty bill and one with an unreadable
  // fare.
  if (QString(total_->text()).remove(QLatin1Char(' ')) == QStringLiteral("0")) return;
  // The bill as shown, with the total shown: another desk's change since is not printed under it.
  VectorRows rows = ShownRows(*model_, CustomerAccountQuery(code_->text()).sql);
  PreviewReport(ctx_, this, CustomerBillReport(ctx_.state.agency_name, name_->text()), rows);
}

}  // namespace cabdesk
