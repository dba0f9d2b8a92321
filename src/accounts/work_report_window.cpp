/*
 * Dialog for the customer, driver and agency work reports, driven mostly by the keyboard. First a
 * subject is picked (customer or driver) or a scope is chosen (agency), which enables the period
 * group. Enter on a period radio opens its input, and Enter on that input validates it, stores the
 * value and sets entered_period_. GoOn then enables the settlement group, except for the agency's
 * All scope, which queries at once. Enter on a settlement radio calls RunQuery. RunQuery reads
 * rows and totals once, shows them and remembers the request and totals, which Print reuses. Ctrl
 * on a control steps back to the previous one.
 */
#include "accounts/work_report_window.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "accounts/work_report_printouts.h"
#include "accounts/work_report_words.h"
#include "accounts/year_box_widget.h"
#include "calendar/jalali.h"
#include "data/text_forms.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace w = report_work_words;

namespace {

QRadioButton* Radio(QWidget* parent, const QString& text, const char* name) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(QLatin1String(name));
  return r;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(true);
  return e;
}

}  // namespace

WorkReportWindow::WorkReportWindow(AppContext& ctx, WorkReportKind kind, WorkReportHooks hooks, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind), hooks_(std::move(hooks)) {
  // The object name, also used as the window's registered name, depends on the kind: TForm26
  // customer, TForm27 driver, TForm28 agency.
  const char* name = kind == WorkReportKind::kCustomer ? "TForm26" : kind == WorkReportKind::kDriver ? "TForm27"
                                                                                                         : "TForm28";
  PrepareDialog(this, QLatin1String(name), ctx);
  setWindowTitle(kind == WorkReportKind::kCustomer  ? w::kCustomerReportCaption
                 : kind == WorkReportKind::kDriver ? w::kDriverReportCaption
                                                   : w::kAgencyReportCaption);
  // These flags leave a title bar without the system buttons, so the dialog closes through Cancel
  // or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  BuildControls();
  WireKeys();
  // After Reset the period and settlement groups are disabled, so nothing can be queried before a
  // subject or scope is chosen.
  Reset();
  resize(kind == WorkReportKind::kCustomer ? 900 : 1080, 620);
  if (kind_ == WorkReportKind::kAgency) {
    customers_->setFocus();
  } else {
    grid_->setFocus();
  }
}

// Read anew on every call, so labels built here and queries run later each use the setting as it
// stands at that moment.
bool WorkReportWindow::MoneyMode() const { return ctx_.state.setting2 != 0; }

void WorkReportWindow::BuildControls() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top);

  if (kind_ == WorkReportKind::kAgency) {
    scope_group_ = new QGroupBox(this);
    scope_group_->setObjectName(QStringLiteral("GroupBox3"));
    customers_ = Radio(scope_group_, w::kScopeCustomers, "RadioButton7");
    all_ = Radio(scope_group_, w::kScopeAll, "RadioButton8");
    drivers_ = Radio(scope_group_, w::kScopeDrivers, "RadioButton9");
    auto* box = new QVBoxLayout(scope_group_);
    for (QRadioButton* r : {customers_, all_, drivers_}) box->addWidget(r);
    top->addWidget(scope_group_);
  } else {
    auto* subject = new QGroupBox(this);
    subject->setObjectName(QStringLiteral("GroupBox4"));
    auto* grid = new QGridLayout(subject);
    code_ = ReadOnlyBox(subject, "Edit1");
    name_ = ReadOnlyBox(subject, "Edit2");
    code_->setMaximumWidth(110);
    grid->addWidget(new QLabel(w::kCodeLabel, subject), 0, 0);
    grid->addWidget(code_, 0, 1);
    grid->addWidget(
        new QLabel(kind_ == WorkReportKind::kCustomer ? w::kCustomerNameLabel : w::kDriverNameLabel, subject), 1, 0);
    grid->addWidget(name_, 1, 1);
    pick_ = new QPushButton(kind_ == WorkReportKind::kCustomer ? w::kPickCustomerButton : w::kPickDriverButton, subject);
    pick_->setObjectName(QStringLiteral("BitBtn1"));
    grid->addWidget(pick_, 2, 0, 1, 2);
    connect(pick_, &QPushButton::clicked, this, &WorkReportWindow::PickSubject);
    top->addWidget(subject, 1);
  }

  period_group_ = new QGroupBox(this);
  period_group_->setObjectName(QStringLiteral("GroupBox1"));
  // Only the customer window shows the month radio without the colon.
  const bool plain_month = kind_ == WorkReportKind::kCustomer;
  day_ = Radio(period_group_, w::kDaily, "RadioButton1");
  month_button_ = Radio(period_group_, plain_month ? w::kMonthly : w::kMonthlyColon, "RadioButton2");
  year_button_ = Radio(period_group_, w::kYearly, "RadioButton3");
  date_ = new QLineEdit(period_group_);
  date_->setObjectName(QStringLiteral("MaskEdit1"));
  // Four required year digits, then optional month and day digits, with blanks shown as spaces.
  date_->setInputMask(QStringLiteral("0000/99/99; "));
  date_->setLayoutDirection(Qt::LeftToRight);
  month_list_ = new QComboBox(period_group_);
  month_list_->setObjectName(QStringLiteral("ComboBox1"));
  month_list_->setEditable(true);
  month_list_->setInsertPolicy(QComboBox::NoInsert);
  for (int m = 1; m <= 12; ++m) month_list_->addItem(JalaliMonthName(m));
  year_box_ = new YearBox(period_group_);
  year_box_->setObjectName(QStringLiteral("SpinEdit1"));
  auto* period_layout = new QGridLayout(period_group_);
  period_layout->addWidget(day_, 0, 0);
  period_layout->addWidget(date_, 0, 1);
  period_layout->addWidget(month_button_, 1, 0);
  period_layout->addWidget(month_list_, 1, 1);
  period_layout->addWidget(year_button_, 2, 0);
  period_layout->addWidget(year_box_, 2, 1);
  top->addWidget(period_group_, 1);

  settlement_group_ = new QGroupBox(this);
  settlement_group_->setObjectName(QStringLiteral("GroupBox2"));
  settled_ = Radio(settlement_group_, w::kSettled, "RadioButton4");
  both_ = Radio(settlement_group_, w::kBoth, "RadioButton5");
  unsettled_ = Radio(settlement_group_, w::kUnsettled, "RadioButton6");
  auto* settlement_layout = new QVBoxLayout(settlement_group_);
  for (QRadioButton* r : {settled_, both_, unsettled_}) settlement_layout->addWidget(r);
  top->addWidget(settlement_group_);

  model_ = new WorkReportModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  root->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  count_ = ReadOnlyBox(this, "Edit3");
  total_ = ReadOnlyBox(this, "Edit4");
  bottom->addWidget(new QLabel(w::kCountLabel, this));
  bottom->addWidget(count_);
  // The total is money in money mode, hours and minutes of work in time mode.
  total_label_ = new QLabel(!MoneyMode()                      ? w::kWorkTimeTotalLabel
                            : kind_ == WorkReportKind::kAgency ? w::kAmountTotalLabel
                                                               : w::kTotalLabel,
                            this);
  total_label_->setObjectName(QStringLiteral("TotalLabel"));
  bottom->addWidget(total_label_);
  bottom->addWidget(total_);
  if (kind_ != WorkReportKind::kCustomer) {
    commission_ = ReadOnlyBox(this, "Edit5");
    auto* label = new QLabel(w::kCommissionTotalLabel, this);
    label->setObjectName(QStringLiteral("CommissionLabel"));
    bottom->addWidget(label);
    bottom->addWidget(commission_);
    // The commission total is a money-mode figure.
    label->setVisible(MoneyMode());
    // In time mode the commission box and its label stay hidden.
    commission_->setVisible(MoneyMode());
  }
  bottom->addStretch(1);
  print_ = new QPushButton(w::kPrintButton, this);
  print_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(w::kCancelButton, this);
  cancel_->setObjectName(QStringLiteral("BitBtn3"));
  bottom->addWidget(print_);
  bottom->addWidget(cancel_);
  root->addLayout(bottom);
  connect(print_, &QPushButton::clicked, this, &WorkReportWindow::Print);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The grid's menu repeats the buttons.
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  if (pick_) {
    auto* a = new QAction(kind_ == WorkReportKind::kCustomer ? w::kPickCustomerMenu : w::kPickDriverMenu, grid_);
    a->setShortcut(QKeySequence(Qt::Key_Insert));
    // WidgetShortcut limits these shortcuts to the focused grid; FormKeys adds the same keys to
    // every control.
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, pick_, &QPushButton::click);
    grid_->addAction(a);
  }
  auto* print_action = new QAction(w::kPrintMenu, grid_);
  print_action->setShortcut(QKeySequence(Qt::Key_F9));
  print_action->setShortcutContext(Qt::WidgetShortcut);
  connect(print_action, &QAction::triggered, print_, &QPushButton::click);
  grid_->addAction(print_action);
  auto* cancel_action = new QAction(w::kCancelMenu, grid_);
  connect(cancel_action, &QAction::triggered, cancel_, &QPushButton::click);
  grid_->addAction(cancel_action);

  // A click on a period only closes the inputs; Enter on it opens its input.
  for (QRadioButton* r : {day_, month_button_, year_button_}) {
    // Clearing entered_period_ here means a mouse-picked period cannot be queried until its input
    // is entered again.
    connect(r, &QRadioButton::clicked, this, &WorkReportWindow::DisableInputs);
  }
  if (kind_ == WorkReportKind::kAgency) {
    // A click applies the scope without moving focus. For All, the period group stays disabled
    // because by_enter is false.
    connect(customers_, &QRadioButton::clicked, this, [this] { ApplyScope(AgencyScope::kCustomers, false); });
    connect(drivers_, &QRadioButton::clicked, this, [this] { ApplyScope(AgencyScope::kDrivers, false); });
    connect(all_, &QRadioButton::clicked, this, [this] { ApplyScope(AgencyScope::kAll, false); });
  }
}

void WorkReportWindow::WireKeys() {
  keys_ = new FormKeys(this, FocusColorOf(ctx_));
  keys_->SetCancelButton(cancel_);
  // Every one of these controls answers Insert (when there is a pick button) and F9.
  std::vector<QWidget*> controls = {this, grid_, day_, month_button_, year_button_, date_, month_list_, year_box_,
                                    settled_, both_, unsettled_, print_, cancel_};
  if (pick_) controls.push_back(pick_);
  if (kind_ == WorkReportKind::kAgency) {
    for (QWidget* wdg : {customers_, all_, drivers_}) controls.push_back(wdg);
  }
  for (QWidget* wdg : controls) {
    if (pick_) keys_->OnKey(wdg, Qt::Key_Insert, [this] { pick_->click(); });
    keys_->OnKey(wdg, Qt::Key_F9, [this] { print_->click(); });
  }

  keys_->OnEnter(day_, [this] { EnterPeriod(ReportPeriod::kDay); });
  keys_->OnEnter(month_button_, [this] { EnterPeriod(ReportPeriod::kMonth); });
  keys_->OnEnter(year_button_, [this] { EnterPeriod(ReportPeriod::kYear); });
  keys_->OnEnter(date_, [this] { DateEntered(); });
  keys_->OnEnter(month_list_, [this] { MonthEntered(); });
  keys_->OnEnter(year_box_, [this] { YearEntered(); });
  for (QRadioButton* r : {settled_, both_, unsettled_}) {
    keys_->OnEnter(r, [this, r] {
      r->setChecked(true);
      RunQuery();
    });
    // Ctrl on a settlement radio returns to the input of the checked period.
    keys_->OnCtrl(r, [this] { FormKeys::FocusAndSelect(SelectedPeriodInput()); });
  }
  if (kind_ == WorkReportKind::kAgency) {
    keys_->OnEnter(customers_, [this] { ApplyScope(AgencyScope::kCustomers, true); });
    keys_->OnEnter(drivers_, [this] { ApplyScope(AgencyScope::kDrivers, true); });
    keys_->OnEnter(all_, [this] { ApplyScope(AgencyScope::kAll, true); });
    for (QRadioButton* r : {day_, month_button_, year_button_}) {
      // In the agency window Ctrl steps back to the checked scope; the other windows swallow Ctrl
      // on the period radios.
      keys_->OnCtrl(r, [this] { SelectedScopeButton()->setFocus(); });
    }
  } else {
    for (QRadioButton* r : {day_, month_button_, year_button_}) keys_->OnCtrl(r, [] {});
  }
  // The inputs are closed before focus returns, so the value entered earlier no longer counts.
  auto back_to = [this](QRadioButton* r) {
    DisableInputs();
    r->setFocus();
  };
  keys_->OnCtrl(date_, [back_to, this] { back_to(day_); });
  keys_->OnCtrl(month_list_, [back_to, this] { back_to(month_button_); });
  keys_->OnCtrl(year_box_, [back_to, this] { back_to(year_button_); });
  // The grid steps back to the settlement radio. When that group is disabled (agency All, or
  // nothing queried), it steps back to the period input, but only if that input is open.
  keys_->OnCtrl(grid_, [this] {
    if (settlement_group_->isEnabled()) {
      SelectedSettlementButton()->setFocus();
    } else if (QWidget* input = SelectedPeriodInput(); input->isEnabled()) {
      FormKeys::FocusAndSelect(input);
    }
  });
  keys_->Install();
}

// Empties the grid, forgets the shown request and totals, zeroes the boxes, and resets the radios
// to day and settled with both groups disabled.
void WorkReportWindow::Reset() {
  model_->Clear();
  shown_request_.reset();
  totals_.reset();
  DisableInputs();
  if (code_) code_->clear();
  if (name_) name_->clear();
  count_->setText(QStringLiteral("0"));
  total_->setText(QStringLiteral("0"));
  if (commission_) commission_->setText(QStringLiteral("0"));
  ResetPeriodInputs();
  day_->setChecked(true);
  settled_->setChecked(true);
  period_group_->setEnabled(false);
  settlement_group_->setEnabled(false);
}

void WorkReportWindow::DisableInputs() {
  entered_period_.reset();
  date_->setEnabled(false);
  month_list_->setEnabled(false);
  year_box_->setEnabled(false);
}

void WorkReportWindow::ResetPeriodInputs() {
  date_->clear();
  month_list_->setCurrentIndex(-1);
  month_list_->clearEditText();
  // The work year is clamped into the range the year box accepts.
  year_box_->setValue(std::clamp(ctx_.state.WorkYear(), kFirstReportYear, kLastReportYear));
}

void WorkReportWindow::PickSubject() {
  // The agency window has no subject. A missing hook or a cancelled pick leaves the window
  // unchanged.
  if (kind_ == WorkReportKind::kAgency) return;
  const auto& pick = kind_ == WorkReportKind::kCustomer ? hooks_.pick_customer : hooks_.pick_driver;
  if (!pick) return;
  const std::optional<ReportSubject> subject = pick(this);
  if (!subject) return;
  // Another customer or driver starts from the reset state.
  Reset();
  // The code is stored trimmed; Request sends it as the subject's code.
  code_->setText(subject->code.trimmed());
  name_->setText(subject->name);
  period_group_->setEnabled(true);
  day_->setFocus();
}

void WorkReportWindow::ApplyScope(AgencyScope scope, bool by_enter) {
  QRadioButton* button = scope == AgencyScope::kCustomers ? customers_ : scope == AgencyScope::kDrivers ? drivers_ : all_;
  button->setChecked(true);
  scope_ = scope;
  // All resets everything, including any rows shown. Customers and Drivers only reset the period
  // inputs, so rows already shown stay until the next query.
  if (scope == AgencyScope::kAll) {
    Reset();
    period_group_->setEnabled(by_enter);
  } else {
    DisableInputs();
    ResetPeriodInputs();
    period_group_->setEnabled(true);
  }
  if (by_enter) day_->setFocus();
}

void WorkReportWindow::EnterPeriod(ReportPeriod period) {
  DisableInputs();
  month_list_->setCurrentIndex(-1);
  month_list_->clearEditText();
  // Each period closes the other inputs first. The day input is prefilled with the work date and
  // the year input with the clamped work year, while the month starts empty.
  switch (period) {
    case ReportPeriod::kDay:
      day_->setChecked(true);
      date_->setText(ctx_.state.work_date);
      date_->setEnabled(true);
      FormKeys::FocusAndSelect(date_);
      break;
    case ReportPeriod::kMonth:
      month_button_->setChecked(true);
      date_->clear();
      month_list_->setEnabled(true);
      month_list_->setFocus();
      break;
    case ReportPeriod::kYear:
      year_button_->setChecked(true);
      year_box_->setValue(std::clamp(ctx_.state.WorkYear(), kFirstReportYear, kLastReportYear));
      date_->clear();
      year_box_->setEnabled(true);
      FormKeys::FocusAndSelect(year_box_);
      break;
  }
}

void WorkReportWindow::DateEntered() {
  // A date that ReadReportDate rejects keeps the input open and selected; only an accepted date
  // moves on.
  const std::optional<QString> date = ReadReportDate(date_->text());
  if (!date) {
    ctx_.prompter.Inform(w::kMsgBadDate);
    FormKeys::FocusAndSelect(date_);
    return;
  }
  date_text_ = *date;
  entered_period_ = ReportPeriod::kDay;
  GoOn();
}

void WorkReportWindow::MonthEntered() {
  const int month = MonthFromName(month_list_->currentText());
  // MonthFromName returns 0 for text that names no month, including an empty box.
  if (month == 0) {
    ctx_.prompter.Inform(w::kMsgBadMonth);
    month_list_->setFocus();
    return;
  }
  month_ = month;
  entered_period_ = ReportPeriod::kMonth;
  GoOn();
}

void WorkReportWindow::YearEntered() {
  const std::optional<int> year = ReadReportYear(year_box_->text());
  if (!year) {
    ctx_.prompter.Inform(w::kMsgBadYear);
    FormKeys::FocusAndSelect(year_box_);
    return;
  }
  year_ = *year;
  entered_period_ = ReportPeriod::kYear;
  GoOn();
}

void WorkReportWindow::GoOn() {
  // The agency's All scope has no settlement choice, so it queries at once.
  if (kind_ == WorkReportKind::kAgency && scope_ == AgencyScope::kAll) {
    RunQuery();
    return;
  }
  settlement_group_->setEnabled(true);
  settled_->setFocus();
}

ReportPeriod WorkReportWindow::SelectedPeriod() const {
  if (month_button_->isChecked()) return ReportPeriod::kMonth;
  if (year_button_->isChecked()) return ReportPeriod::kYear;
  // Day is the default when neither month nor year is checked.
  return ReportPeriod::kDay;
}

SettlementChoice WorkReportWindow::SelectedSettlement() const {
  if (both_->isChecked()) return SettlementChoice::kBoth;
  if (unsettled_->isChecked()) return SettlementChoice::kUnsettled;
  return SettlementChoice::kSettled;
}

QRadioButton* WorkReportWindow::SelectedSettlementButton() const {
  return both_->isChecked() ? both_ : unsettled_->isChecked() ? unsettled_ : settled_;
}

QWidget* WorkReportWindow::SelectedPeriodInput() const {
  switch (SelectedPeriod()) {
    case ReportPeriod::kDay: return date_;
    case ReportPeriod::kMonth: return month_list_;
    case ReportPeriod::kYear: return year_box_;
  }
  // Reached only for a value outside the enum.
  return date_;
}

QRadioButton* WorkReportWindow::SelectedScopeButton() const {
  if (customers_->isChecked()) return customers_;
  if (drivers_->isChecked()) return drivers_;
  if (all_->isChecked()) return all_;
  // Customers is the fallback when no scope radio is checked.
  return customers_;
}

// Copies the last accepted date, month and year whatever the checked period. The query uses only
// the one that matches the period.
WorkReportRequest WorkReportWindow::Request() const {
  WorkReportRequest r;
  r.kind = kind_;
  r.scope = scope_;
  r.period = SelectedPeriod();
  r.settlement = SelectedSettlement();
  if (code_) r.code = code_->text();
  r.date = date_text_;
  r.month = month_;
  r.year = year_;
  r.work_year = ctx_.state.WorkYear();
  return r;
}

void WorkReportWindow::RunQuery() {
  // A period chosen with the mouse after its input was accepted has no value yet.
  if (!entered_period_ || *entered_period_ != SelectedPeriod()) return;
  const WorkReportRequest request = Request();
  // Everything shown is cleared before reading, so a failure leaves totals of "0" and no shown
  // request, which Print refuses.
  count_->setText(QStringLiteral("0"));
  total_->setText(QStringLiteral("0"));
  if (commission_) commission_->setText(QStringLiteral("0"));
  totals_.reset();
  shown_request_.reset();
  model_->Clear();
  try {
    // One statement gives the rows shown, and their totals are added from those same rows.
    const WorkReport report = ReadWorkReport(ctx_.db, request, MoneyMode());
    model_->SetRows(report.rows);
    shown_request_ = request;
    SetUpGrid();
    count_->setText(QString::number(report.totals.count));
    // With an unreadable amount the count is shown, but totals_ stays unset and the total boxes
    // stay "0", so the error is reported and printing stays blocked.
    if (report.totals.unreadable) {
      ctx_.prompter.Inform(UnreadableAmountMessage(*report.totals.unreadable), PromptIcon::kError);
    } else {
      totals_ = report.totals;
      total_->setText(report.totals.TotalText());
      if (commission_) commission_->setText(report.totals.CommissionText());
    }
  } catch (const DbError&) {
    // Clears whatever the try block had already set before the failure.
    model_->Clear();
    shown_request_.reset();
    ctx_.prompter.Inform(w::kMsgDbError, PromptIcon::kError);
    return;
  }
  if (model_->rowCount() > 0) grid_->selectRow(0);
  grid_->setFocus();
}

// Hides every column, then shows only those WorkReportColumns lists. Each one gets its title and
// is moved to the visual position of its index in the list. A listed field that the rows lack
// (FieldIndex -1) is skipped.
void WorkReportWindow::SetUpGrid() {
  const std::vector<GridColumn> columns = WorkReportColumns(kind_, MoneyMode());
  QHeaderView* header = grid_->horizontalHeader();
  const std::shared_ptr<const WorkReportRows> rows = model_->Rows();
  for (int c = 0; c < model_->columnCount(); ++c) grid_->setColumnHidden(c, true);
  for (size_t i = 0; i < columns.size(); ++i) {
    const int logical = rows->FieldIndex(columns[i].field);
    if (logical < 0) continue;
    model_->setHeaderData(logical, Qt::Horizontal, columns[i].title);
    grid_->setColumnHidden(logical, false);
    header->moveSection(header->visualIndex(logical), static_cast<int>(i));
  }
  grid_->resizeColumnsToContents();
}

void WorkReportWindow::Print() {
  // Printing needs a printable total box plus the request and totals of the last successful query.
  if (!WorkReportPrintable(total_->text()) || !shown_request_ || !totals_) return;
  WorkReportPrint print;
  print.money_mode = MoneyMode();
  print.total = total_->text();
  // The commission is taken from the stored totals in their printed form, not from the commission
  // box.
  print.commission = totals_->PrintedCommissionText();
  print.agency_name = ctx_.state.agency_name;
  if (name_) print.subject_name = name_->text();
  // The shown request is used rather than the current radios, so radios changed after the query do
  // not change the printed title.
  const ReportJob job = WorkReportPrintout(*shown_request_, print);
  // The rows on the screen under the total on the screen, not the table read again: another
  // desk's service saved since is not printed under a total that leaves it out.
  WorkReportPrintRows rows(model_->Rows());
  // The printing itself belongs to the hook; without one, Print does nothing.
  if (hooks_.print) hooks_.print(this, job, rows);
}

void RegisterWorkReportWindows(AppContext& ctx, WorkReportHooks hooks) {
  AppContext* c = &ctx;
  const std::pair<const char*, WorkReportKind> windows[] = {{"TForm26", WorkReportKind::kCustomer},
                                                            {"TForm27", WorkReportKind::kDriver},
                                                            {"TForm28", WorkReportKind::kAgency}};
  for (const auto& [name, kind] : windows) {
    // k copies kind because a lambda cannot capture a structured binding before C++20.
    const WorkReportKind k = kind;
    ctx.windows.Register(QLatin1String(name), [c, k, hooks](QWidget* parent) {
      // Each opening builds a new modal window on the stack; exec blocks until it closes, and the
      // window is destroyed on return.
      WorkReportWindow window(*c, k, hooks, parent);
      window.exec();
    });
  }
}

}  // namespace cabdesk
