/*
 * Builds and drives the driver account dialog. It is laid out like the customer window, but with
 * commission, fare and net boxes and a net label whose text gives the direction of the net.
 * ShowDriverAccount fills a RowTableModel grid from DriverAccountQuery, sums its rows with
 * DriverAccountSum and keeps the result in shown_account_, even when an amount is unreadable.
 * Settle sends the net box, the direction flag, the work date, the clock time and that account to
 * SettleDriver. pay_to_driver_ changes only through SetNetLabel, so it matches the label the
 * operator saw.
 */
#include "accounts/driver_account_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "accounts/shown_rows.h"
#include "accounts/account_parts_widget.h"
#include "accounts/paid_commissions_window.h"
#include "accounts/query_grid_widget.h"
#include "accounts/settlement_reports.h"
#include "accounts/settlement_words.h"
#include "calendar/jalali.h"
#include "data/database.h"
#include "reports/report_preview_window.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"
#include "ui/text_measures.h"

namespace cabdesk {

namespace w = words::accounts;
using account_ui::Box;
using account_ui::Button;

DriverAccountWindow::DriverAccountWindow(AppContext& ctx, AccountLinks links, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)) {
  PrepareDialog(this, QStringLiteral("TForm25"), ctx);
  setWindowTitle(w::kDriverAccountCaption);
  setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
  resize(980, 560);

  code_ = Box(this, "Edit1");
  name_ = Box(this, "Edit2");
  count_ = Box(this, "Edit3");
  commission_ = Box(this, "Edit4");
  fares_ = Box(this, "Edit5");
  // The net box is the only one left editable, and Settle sends its text as net_text, so an amount
  // typed over the computed net is what the request carries.
  net_ = Box(this, "Edit6", false);
  for (QLineEdit* e : {code_, count_, commission_, fares_, net_}) e->setLayoutDirection(Qt::LeftToRight);
  net_label_ = new QLabel(w::kLabelTakeFromDriver, this);
  net_label_->setObjectName(QStringLiteral("Label6"));
  net_label_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(w::kLabelCode, this), 0, 0);
  top->addWidget(code_, 0, 1);
  top->addWidget(new QLabel(w::kLabelDriverName, this), 0, 2);
  top->addWidget(name_, 0, 3);
  top->setColumnStretch(3, 1);

  // The cells ShowDriverAccount sums, and the rows Print hands to the report, both come from this
  // model.
  model_ = new RowTableModel(this);
  grid_ = MakeQueryGrid(this, model_);
  // Each account sizes the columns again: dates, amounts and names measured once are not shaped again.
  KeepTextMeasures(grid_);
  // Sized to the rows in view only (a long account does not measure every cell), once after each
  // reading, by the window's fitting of its grids (ui/window_fit.h).
  grid_->horizontalHeader()->setResizeContentsPrecision(0);

  auto* totals = new QGridLayout;
  totals->addWidget(new QLabel(w::kLabelServiceCount, this), 0, 0);
  totals->addWidget(count_, 0, 1);
  totals->addWidget(new QLabel(w::kLabelCommissionTotal, this), 0, 2);
  totals->addWidget(commission_, 0, 3);
  totals->addWidget(new QLabel(w::kLabelFareTotal, this), 0, 4);
  totals->addWidget(fares_, 0, 5);
  totals->addWidget(net_label_, 0, 6);
  totals->addWidget(net_, 0, 7);

  pick_ = Button(this, "BitBtn1", w::kPickDriverButton);
  settle_ = Button(this, "BitBtn2", w::kSettleButton);
  paid_ = Button(this, "BitBtn3", w::kPaidButton);
  cancel_ = Button(this, "BitBtn4", w::kCancelButton);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {pick_, settle_, paid_, cancel_}) buttons->addWidget(b);

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(grid_, 1);
  root->addLayout(totals);
  root->addLayout(buttons);

  connect(pick_, &QPushButton::clicked, this, &DriverAccountWindow::ChooseDriver);
  connect(settle_, &QPushButton::clicked, this, &DriverAccountWindow::Settle);
  connect(paid_, &QPushButton::clicked, this, &DriverAccountWindow::OpenPaidCommissions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  QMenu* menu = account_ui::PopupMenu(this, {grid_});
  account_ui::MenuItem(menu, w::kPickDriverMenu, QKeySequence(Qt::Key_Insert), [this] { pick_->click(); });
  account_ui::MenuItem(menu, w::kSettleMenu, QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { settle_->click(); });
  // Return in the menu matches the Enter binding on the grid; both click the paid commissions
  // button.
  account_ui::MenuItem(menu, w::kPaidMenu, QKeySequence(Qt::Key_Return), [this] { paid_->click(); });
  account_ui::MenuItem(menu, w::kMenuPrint, QKeySequence(Qt::Key_F9), [this] { Print(); });
  account_ui::MenuItem(menu, w::kMenuCancel, QKeySequence(Qt::Key_Escape), [this] { cancel_->click(); });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  // net_ takes the keys too, so Ins, Ctrl+Del and F9 still work while the net is being edited.
  for (QWidget* target : std::initializer_list<QWidget*>{this, grid_, net_}) {
    keys->OnKey(target, Qt::Key_Insert, [this] { pick_->click(); });
    keys->OnKey(target, Qt::Key_Delete, [this] { settle_->click(); }, Qt::ControlModifier);
    keys->OnKey(target, Qt::Key_F9, [this] { Print(); });
  }
  // Enter opens the paid commissions only from the grid. In the net box it sends focus back to the
  // grid, so finishing an edit there opens nothing.
  keys->OnEnter(grid_, [this] { paid_->click(); });
  keys->OnEnter(net_, [this] { grid_->setFocus(); });
  keys->Install();
  Clear();
}

void DriverAccountWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  grid_->setFocus();
}

void DriverAccountWindow::Clear() {
  code_->clear();
  name_->clear();
  model_->Clear();
  count_->setText(QStringLiteral("0"));
  for (QLineEdit* e : {commission_, fares_, net_}) e->setText(QStringLiteral("0"));
  // Clearing the flag as well as the label means a blank window never carries a pay-to-driver
  // direction into a settlement.
  SetNetLabel(false);
}

void DriverAccountWindow::SetNetLabel(bool pay_to_driver) {
  // The flag and the label are always set together, and Settle reads the flag, so the direction
  // settled is the one on screen.
  pay_to_driver_ = pay_to_driver;
  net_label_->setText(pay_to_driver ? w::kLabelPayToDriver : w::kLabelTakeFromDriver);
}

void DriverAccountWindow::SetDriver(const QString& code, const QString& name) {
  code_->setText(code);
  name_->setText(name);
}

void DriverAccountWindow::ChooseDriver() {
  Clear();
  // Without a picker link, or when the pick is cancelled, the empty code from Clear is read as the
  // account.
  if (links_.pick_driver) {
    if (const std::optional<PickedAccount> picked = links_.pick_driver(this)) SetDriver(picked->code, picked->name);
  }
  ShowDriverAccount();
}

void DriverAccountWindow::ShowDriverAccount() {
  // Where no totals can be given they are 0 (each box laid out once per account).
  auto zero_totals = [this] {
    for (QLineEdit* e : {commission_, fares_, net_}) e->setText(QStringLiteral("0"));
  };
  // The shown account is forgotten first, so a database error while reading leaves none behind
  // from the previous driver.
  shown_account_.reset();
  FillQueryGrid(grid_, model_, ctx_.db, DriverAccountQuery(code_->text()),
                {w::kColDate, w::kColTime, w::kColCommissionAmount, w::kColPercent, w::kColAmount, w::kColCustomerName,
                 w::kColCustomerFamily, w::kColDestination});
  count_->setText(QString::number(model_->rowCount()));
  // The totals from the rows the grid holds (columns of DriverAccountQuery).
  DriverAccountSum sum;
  try {
    for (int r = 0; r < model_->rowCount(); ++r) {
      auto v = [&](int c) { return model_->index(r, c).data(); };
      // Columns 0, 8, 9, 4 and 2 of DriverAccountQuery feed Add, and the loop stops at the first
      // false.
      if (!sum.Add(v(0), v(8), v(9), v(4), v(2))) break;
    }
  } catch (const DbError&) {
    zero_totals();  // a sum past any real amount
    return;
  }
  const DriverAccount account = sum.Result();
  // The account is kept even with a bad amount, so it reaches SettleDriver unchanged if a
  // settlement is attempted.
  shown_account_ = account;
  if (account.bad_amount) {
    // Zero totals make Settle's own test return before asking, and the take-from-driver label
    // clears the direction flag.
    zero_totals();
    SetNetLabel(false);
    ctx_.prompter.Inform(w::kMsgBadAmount.arg(account.bad_amount->date, account.bad_amount->number),
                         PromptIcon::kError);
  } else {
    commission_->setText(account.CommissionTotalText());
    fares_->setText(account.FareTotalText());
    net_->setText(account.NetText());
    SetNetLabel(account.pay_to_driver);
  }
  SelectQueryGridRow(grid_, 0);
  grid_->setFocus();
}

void DriverAccountWindow::Settle() {
  // Nothing to settle: nothing listed, or totals of 0 (an unreadable amount shows them so). A
  // service with a commission and no fare is listed and settles.
  auto zero = [](const QLineEdit* box) { return QString(box->text()).remove(QLatin1Char(' ')) == QStringLiteral("0"); };
  // For example, 2 services with commissions totalling 24000 and fares of 0 go on to the question;
  // a count of 0, or commission and fares both 0, return here.
  if (zero(count_) || (zero(fares_) && zero(commission_))) return;
  // The question names the driver, so Ctrl+Del never settles an account the operator did not mean.
  const QString who = QStringLiteral("%1 (%2)").arg(name_->text(), code_->text());
  if (!ctx_.prompter.Ask(AboutRecord(w::kAskSettle, who), PromptIcon::kWarning)) return;
  DriverSettlementRequest request;
  request.driver_code = code_->text();
  request.display_name = name_->text();
  request.net_text = net_->text();
  request.pay_to_driver = pay_to_driver_;
  // The date comes from the program state and the time from the context's clock, as read at the
  // moment of settling.
  request.work_date = ctx_.state.work_date;
  request.time_text = LongTimeText(ctx_.clock().time());
  // Past the test above, shown_account_ holds the account behind the totals on screen, because
  // each path that writes non-zero totals stores it first.
  request.shown = shown_account_;
  const DriverSettlementResult result = SettleDriver(ctx_.db, request);
  switch (result.outcome) {
    case SettlementOutcome::kSettled:
    case SettlementOutcome::kNothingToSettle:
      ShowDriverAccount();
      break;
    // A net text the settlement cannot read: the account is not shown again, and the net box gets
    // focus with its text selected for retyping.
    case SettlementOutcome::kBadNet:
      ctx_.prompter.Inform(w::kMsgBadInput, PromptIcon::kError);
      FormKeys::FocusAndSelect(net_);
      break;
    case SettlementOutcome::kBadAmount:
      ctx_.prompter.Inform(w::kMsgBadAmount.arg(result.bad_amount->date, result.bad_amount->number),
                           PromptIcon::kError);
      break;
    case SettlementOutcome::kFailed:
      ctx_.prompter.Inform(WithFailureCause(w::kMsgSaveFailed, result.cause), PromptIcon::kError);
      break;
    case SettlementOutcome::kAccountChanged:
      // The account is shown again before the warning so the operator sees the changed services;
      // nothing was written.
      ShowDriverAccount();
      ctx_.prompter.Inform(w::kMsgAccountChanged, PromptIcon::kWarning);
      break;
  }
}

void DriverAccountWindow::Print() {
  // Print needs only a driver name, unlike Settle, so an account with no services can still be
  // previewed.
  if (name_->text().isEmpty()) return;
  // The services as shown, with the totals shown.
  VectorRows rows = ShownRows(*model_, DriverAccountQuery(code_->text()).sql);
  PreviewReport(ctx_, this, DriverBillReport(name_->text()), rows);
}

void DriverAccountWindow::OpenPaidCommissions() {
  // A name of blanks only opens nothing. Otherwise the paid commissions window runs modally for
  // this driver's code and name, over this dialog.
  if (QString(name_->text()).remove(QLatin1Char(' ')).isEmpty()) return;
  PaidCommissionsWindow paid(ctx_, code_->text(), name_->text(), this);
  paid.exec();
}

}  // namespace cabdesk
