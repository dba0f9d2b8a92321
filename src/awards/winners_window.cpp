/*
 * Holds two dialogs. WinnersWindow shows a drivers button and a customers button and passes the
 * chosen kind to its open_details callback. WinnerDetailsWindow is fixed to one kind; for the
 * chosen month it shows the registered winner's figures and prize beside a grid of every kept draw
 * of that month. ShowMonth is the single refresh: it clears the boxes, rebuilds the grid from
 * ReadDrawLog, then fills the boxes from LoadWinner, and a failed read leaves its part empty.
 * kept_ holds the log entries in grid row order, and SelectedDrawRecord relies on that order to
 * map the current row to an entry for reprinting.
 */
#include "awards/winners_window.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "awards/award_period_widget.h"
#include "awards/award_words.h"
#include "awards/draw_record.h"
#include "data/database.h"
#include "reports/report_preview_window.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace aw = award_words;

WinnerDetailsWindow::WinnerDetailsWindow(AppContext& ctx, DrawKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
  PrepareDialog(this, QStringLiteral("TForm45"), ctx);
  setWindowTitle(aw::kDetailsCaption);
  period_ = new AwardPeriod(this, ctx);
  // The group caption follows the kind, which cannot change for the life of the window.
  group_ = new QGroupBox(kind == DrawKind::kCustomers ? aw::kCustomerGroup : aw::kDriverGroup, this);
  group_->setObjectName(QStringLiteral("GroupBox1"));
  // The read-only boxes are parented to the group so that the group's own form layout holds them.
  auto box = [this](const char* name) {
    auto* e = new QLineEdit(group_);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setMinimumWidth(260);
    return e;
  };
  name_ = box("Edit1");
  code_ = box("Edit2");
  points_ = box("Edit3");
  services_ = box("Edit4");
  total_ = box("Edit5");
  prize_ = box("Edit6");
  auto* boxes = new QFormLayout(group_);
  boxes->addRow(aw::kDetailName, name_);
  boxes->addRow(aw::kDetailCode, code_);
  boxes->addRow(aw::kDetailPoints, points_);
  boxes->addRow(aw::kDetailServices, services_);
  boxes->addRow(aw::kDetailTotal, total_);
  boxes->addRow(aw::kDetailPrize, prize_);
  delete_ = new QPushButton(aw::kDeleteWinnerF1, this);
  delete_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(aw::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* period = new QFormLayout;
  period->addRow(aw::kYearLabel, period_->YearBox());
  period->addRow(aw::kMonthLabel, period_->MonthList());
  // Every draw of the month, registered or not, and the reprint of the chosen one's record.
  auto* draws_group = new QGroupBox(aw::kDrawsGroup, this);
  // The eight columns match the eight cells that ShowDraws builds for each row.
  draws_ = new QTableWidget(0, 8, draws_group);
  draws_->setObjectName(QStringLiteral("DrawsGrid"));
  draws_->setHorizontalHeaderLabels({aw::kColDrawNumber, aw::kColDrawDate, aw::kColDrawTime, aw::kColDrawUser,
                                     aw::kColDrawTickets, aw::kColDrawTicket, aw::kColDrawPerson, aw::kColDrawState});
  draws_->setSelectionBehavior(QAbstractItemView::SelectRows);
  draws_->setSelectionMode(QAbstractItemView::SingleSelection);
  draws_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  draws_->verticalHeader()->hide();
  draws_->horizontalHeader()->setStretchLastSection(true);
  draws_->setMinimumHeight(120);
  reprint_ = new QPushButton(aw::kReprintF9, this);
  reprint_->setObjectName(QStringLiteral("BitBtn3"));
  // Reprinting stays disabled until ShowDraws finds at least one draw.
  reprint_->setEnabled(false);
  auto* draws_layout = new QVBoxLayout(draws_group);
  draws_layout->addWidget(draws_);
  draws_layout->addWidget(reprint_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(delete_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(period);
  root->addWidget(group_);
  root->addWidget(draws_group, 1);
  root->addLayout(buttons);

  // Right-clicking lists the delete and cancel actions with their keys.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  for (auto [caption, button, key] : {std::tuple{&aw::kMenuDeleteWinner, delete_, Qt::Key_F1},
                                      std::tuple{&aw::kMenuCancel, cancel_, Qt::Key_Escape}}) {
    auto* a = new QAction(*caption, this);
    a->setShortcut(QKeySequence(key));
    a->setShortcutContext(Qt::WidgetShortcut);  // the keys themselves are handled by FormKeys
    connect(a, &QAction::triggered, button, &QPushButton::click);
    addAction(a);
  }
  connect(delete_, &QPushButton::clicked, this, &WinnerDetailsWindow::DeleteClicked);
  connect(reprint_, &QPushButton::clicked, this, &WinnerDetailsWindow::ReprintClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // As in the prizes window, only the operator's choice of a valid month refreshes the window.
  connect(period_->MonthList(), &QComboBox::activated, this, [this] {
    if (period_->MonthValid()) ShowMonth();
  });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  period_->Install(*keys, [this] { ShowMonth(); });
  // F1 and F9 are bound on each child that exists now; clicking the disabled reprint button does
  // nothing.
  for (QWidget* w : findChildren<QWidget*>()) {
    keys->OnKey(w, Qt::Key_F1, [this] { delete_->click(); });
    keys->OnKey(w, Qt::Key_F9, [this] { reprint_->click(); });
  }
  // The dialog itself also gets F1, for when no child has focus; it does not get F9.
  keys->OnKey(this, Qt::Key_F1, [this] { delete_->click(); });
  keys->Install();
  period_->YearBox()->setFocus();
}

void WinnerDetailsWindow::ClearWinnerBoxes() {
  // prize_ is not in this list; only ShowMonth clears it.
  for (QLineEdit* e : {name_, code_, points_, services_, total_}) e->clear();
}

void WinnerDetailsWindow::ShowDraws() {
  // kept_ is emptied first, so a failed read leaves an empty grid and disabled reprinting rather
  // than the previous month's draws.
  kept_.clear();
  try {
    kept_ = ReadDrawLog(ctx_.db, kind_, period_->Year(), period_->Month());
  } catch (const DbError&) {
  }
  // The row count is set from the entry count, and each cell gets a new item.
  draws_->setRowCount(static_cast<int>(kept_.size()));
  for (int row = 0; row < static_cast<int>(kept_.size()); ++row) {
    const DrawLogEntry& e = kept_[static_cast<size_t>(row)];
    const QStringList cells = {QString::number(e.r),          e.date, e.time, e.user, QString::number(e.tickets.count),
                               QString::number(e.outcome.ticket), e.outcome.name,
                               e.registered ? aw::kLogRegistered : aw::kLogNotRegistered};
    for (int c = 0; c < cells.size(); ++c) draws_->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  draws_->resizeColumnsToContents();
  // The last row is made current, so reprinting defaults to the final entry read.
  if (!kept_.empty()) draws_->setCurrentCell(static_cast<int>(kept_.size()) - 1, 0);
  reprint_->setEnabled(!kept_.empty());
}

std::optional<ReportJob> WinnerDetailsWindow::SelectedDrawRecord(VectorRows* rows) const {
  const int row = draws_->currentRow();
  // With no current row (-1), or a row beyond kept_, there is nothing to print.
  if (row < 0 || row >= static_cast<int>(kept_.size())) return std::nullopt;
  const DrawLogEntry& e = kept_[static_cast<size_t>(row)];
  // rows is an optional output, filled only when a pointer is given.
  if (rows) *rows = DrawRecordRows(e.tickets);
  return DrawRecordReport(e.tickets, &e.outcome, ctx_.state.agency_name,
                          DrawKeptLine(e.date, e.time, e.user, e.registered));
}

void WinnerDetailsWindow::ReprintClicked() {
  // rows starts empty; SelectedDrawRecord fills it before the preview uses it.
  VectorRows rows({}, {});
  const std::optional<ReportJob> job = SelectedDrawRecord(&rows);
  if (!job) return;
  PreviewReport(ctx_, this, *job, rows);
}

void WinnerDetailsWindow::ShowMonth() {
  ClearWinnerBoxes();
  prize_->clear();
  ShowDraws();
  std::optional<WinnerRecord> r;
  try {
    r = LoadWinner(ctx_.db, kind_, period_->Year(), period_->Month());
  } catch (const DbError&) {
  }
  // With no winner record, or after a read error, the boxes stay blank while the grid still lists
  // the month's draws.
  if (!r) return;
  name_->setText(r->name);
  code_->setText(r->code);
  points_->setText(r->points);
  services_->setText(r->services);
  total_->setText(r->total);
  prize_->setText(r->prize);
}

void WinnerDetailsWindow::DeleteClicked() {
  // A deleted winner is a blank: nothing left to delete.
  if (name_->text().trimmed().isEmpty() || !period_->MonthValid()) return;
  // The question names the winner shown, so the operator sees whose record goes.
  if (!ctx_.prompter.Ask(AboutRecord(aw::kAskDeleteWinner, name_->text()), PromptIcon::kError)) return;
  // On success only the winner boxes are cleared and nothing is read again; on failure ShowMonth
  // reloads so the screen matches the database.
  if (DeleteWinner(ctx_.db, kind_, period_->Year(), period_->Month())) {
    ClearWinnerBoxes();
  } else {
    ShowMonth();
  }
}

// open_details is copied into each button's lambda, so it lives as long as those connections.
WinnersWindow::WinnersWindow(AppContext& ctx, std::function<void(QWidget*, DrawKind)> open_details, QWidget* parent)
    : QDialog(parent) {
  PrepareDialog(this, QStringLiteral("TForm_viewb"), ctx);
  setWindowTitle(aw::kWinnersCaption);
  drivers_ = new QPushButton(aw::kViewDriverWinner, this);
  drivers_->setObjectName(QStringLiteral("BitBtn1"));
  customers_ = new QPushButton(aw::kViewCustomerWinner, this);
  customers_->setObjectName(QStringLiteral("BitBtn2"));
  auto* root = new QVBoxLayout(this);
  for (QPushButton* b : {drivers_, customers_}) {
    b->setMinimumSize(260, 44);
    root->addWidget(b);
  }
  // Each button opens the winner of the kind its caption names.
  connect(drivers_, &QPushButton::clicked, this, [this, open_details] { open_details(this, DrawKind::kDrivers); });
  connect(customers_, &QPushButton::clicked, this,
          [this, open_details] { open_details(this, DrawKind::kCustomers); });
  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  // Escape closes the window from the dialog itself and from either button.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(drivers_), static_cast<QWidget*>(customers_)}) {
    keys->OnKey(w, Qt::Key_Escape, [this] { reject(); });
  }
  keys->Install();
  drivers_->setFocus();
}

// Shows one kind's winner details modally.
void OpenWinnerDetails(AppContext& ctx, QWidget* parent, DrawKind kind) {
  WinnerDetailsWindow window(ctx, kind, parent);
  window.exec();
}

void OpenWinnersWindow(AppContext& ctx, QWidget* parent) {
  // The callback holds a pointer to ctx; exec blocks inside this function, so ctx outlives the
  // window.
  AppContext* c = &ctx;
  WinnersWindow window(ctx, [c](QWidget* p, DrawKind kind) { OpenWinnerDetails(*c, p, kind); }, parent);
  window.exec();
}

}  // namespace cabdesk
