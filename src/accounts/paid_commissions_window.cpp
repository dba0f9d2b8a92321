/*
 * Builds the paid commissions dialog for one driver: code and name boxes, three masked date boxes,
 * a note for former names, a read-only grid, and print and cancel buttons. The grid always shows
 * the DateKomo query stored in shown_, first the whole history of the given name and later the
 * result of a date search. Print runs shown_ again through ShownRows. F1 to F3 bring back the
 * whole history and focus one date box, and Enter in that box narrows the grid. Every search uses
 * the text of the name box, not the code.
 */
#include "accounts/paid_commissions_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "accounts/shown_rows.h"
#include "accounts/account_parts_widget.h"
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

PaidCommissionsWindow::PaidCommissionsWindow(AppContext& ctx, const QString& driver_code, const QString& driver_name,
                                             QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm40"), ctx);
  setWindowTitle(w::kPaidCaption);
  // The title bar has no close or help button, so the dialog is left through Cancel or Escape.
  setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
  resize(960, 520);

  code_ = Box(this, "Edit1");
  name_ = Box(this, "Edit2");
  code_->setText(driver_code);
  name_->setText(driver_name);
  code_->setLayoutDirection(Qt::LeftToRight);
  settled_on_ = Box(this, "MaskEdit1", false);
  started_on_ = Box(this, "MaskEdit2", false);
  ended_on_ = Box(this, "MaskEdit3", false);
  for (QLineEdit* e : {settled_on_, started_on_, ended_on_}) {
    // Every position needs a digit and blanks show as spaces, which fits the 'yyyy/mm/dd' form
    // that SettlementHistoryByDate matches.
    e->setInputMask(QStringLiteral("0000/00/00; "));
    e->setLayoutDirection(Qt::LeftToRight);
  }

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(w::kLabelCode, this), 0, 0);
  top->addWidget(code_, 0, 1);
  top->addWidget(new QLabel(w::kLabelDriverName, this), 0, 2);
  top->addWidget(name_, 0, 3, 1, 3);
  top->addWidget(new QLabel(w::kLabelSettleDate, this), 1, 0);
  top->addWidget(settled_on_, 1, 1);
  top->addWidget(new QLabel(w::kLabelStartDate, this), 1, 2);
  top->addWidget(started_on_, 1, 3);
  top->addWidget(new QLabel(w::kLabelEndDate, this), 1, 4);
  top->addWidget(ended_on_, 1, 5);

  old_names_ = new QLabel(this);
  old_names_->setObjectName(QStringLiteral("Label6"));
  old_names_->setStyleSheet(QStringLiteral("color: #8a4b00;"));
  old_names_->setWordWrap(true);
  // The note stays hidden unless former names are found below.
  old_names_->hide();

  model_ = new StoredValueModel(this);
  grid_ = MakeQueryGrid(this, model_);
  print_ = Button(this, "BitBtn1", w::kPrintButton);
  cancel_ = Button(this, "BitBtn2", w::kCancelButton);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print_);
  buttons->addWidget(cancel_);

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(old_names_);
  root->addWidget(grid_, 1);
  root->addLayout(buttons);

  connect(print_, &QPushButton::clicked, this, &PaidCommissionsWindow::Print);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The same actions are also bound as keys below, on each widget, so they work wherever the focus
  // is.
  QMenu* menu = account_ui::PopupMenu(this, {grid_, settled_on_, started_on_, ended_on_});
  account_ui::MenuItem(menu, w::kMenuSearchSettleDate, QKeySequence(Qt::Key_F1),
                       [this] { SearchBy(HistoryDate::kSettlement); });
  account_ui::MenuItem(menu, w::kMenuSearchStartDate, QKeySequence(Qt::Key_F2), [this] { SearchBy(HistoryDate::kStart); });
  account_ui::MenuItem(menu, w::kMenuSearchEndDate, QKeySequence(Qt::Key_F3), [this] { SearchBy(HistoryDate::kEnd); });
  account_ui::MenuItem(menu, w::kMenuPrint, QKeySequence(Qt::Key_F9), [this] { Print(); });
  account_ui::MenuItem(menu, w::kMenuCancel, QKeySequence(Qt::Key_Escape), [this] { cancel_->click(); });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  for (QWidget* target : std::initializer_list<QWidget*>{this, grid_, settled_on_, started_on_, ended_on_}) {
    keys->OnKey(target, Qt::Key_F1, [this] { SearchBy(HistoryDate::kSettlement); });
    keys->OnKey(target, Qt::Key_F2, [this] { SearchBy(HistoryDate::kStart); });
    keys->OnKey(target, Qt::Key_F3, [this] { SearchBy(HistoryDate::kEnd); });
    keys->OnKey(target, Qt::Key_F9, [this] { Print(); });
  }
  keys->OnEnter(settled_on_, [this] { DateEntered(HistoryDate::kSettlement); });
  keys->OnEnter(started_on_, [this] { DateEntered(HistoryDate::kStart); });
  keys->OnEnter(ended_on_, [this] { DateEntered(HistoryDate::kEnd); });
  keys->Install();

  // The history is shown first. A failing lookup of former names is swallowed and only leaves the
  // note hidden.
  Show(SettlementHistoryQuery(driver_name));
  QStringList former;
  try {
    former = FormerSettlementNames(ctx_.db, driver_code, driver_name);
  } catch (const DbError&) {
  }
  if (!former.isEmpty()) {
    old_names_->setText(w::kNoteOldNames.arg(former.join(QStringLiteral("، "))));
    old_names_->show();
  }
}

void PaidCommissionsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The date boxes are emptied each time the dialog is shown, so no earlier search text remains.
  for (QLineEdit* e : {settled_on_, started_on_, ended_on_}) e->clear();
  grid_->setFocus();
}

int PaidCommissionsWindow::RowCount() const { return model_->rowCount(); }

QLineEdit* PaidCommissionsWindow::DateBox(HistoryDate which) const {
  return which == HistoryDate::kSettlement ? settled_on_ : which == HistoryDate::kStart ? started_on_ : ended_on_;
}

void PaidCommissionsWindow::Show(const GridQuery& query) {
  // Stored so that Print works on exactly the rows on screen.
  shown_ = query;
  FillQueryGrid(grid_, model_, ctx_.db, query,
                {w::kColSettleDate, w::kColSettleTime, w::kColStartDate, w::kColEndDate, w::kColCommissionAmount,
                 w::kColTotalWork, w::kColTakenFromDriver, w::kColPaidToDriver});
  grid_->resizeColumnsToContents();
  // Makes the first row current; an empty grid selects nothing.
  SelectQueryGridRow(grid_, 0);
}

void PaidCommissionsWindow::SearchBy(HistoryDate which) {
  // Starts from the whole history again, so a new search is never limited by the previous one.
  Show(SettlementHistoryQuery(name_->text()));
  for (QLineEdit* e : {settled_on_, started_on_, ended_on_}) e->clear();
  FormKeys::FocusAndSelect(DateBox(which));
  DateBox(which)->setCursorPosition(0);
}

void PaidCommissionsWindow::DateEntered(HistoryDate which) {
  const DateBoxText typed = ReadDateBox(DateBox(which)->text());
  // An impossible date warns and keeps the focus in the box. A valid one narrows the grid, and any
  // other state sends the focus back to the grid with the rows unchanged.
  if (typed.state == DateBoxText::State::kImpossible) {
    ctx_.prompter.Inform(w::kMsgBadDate, PromptIcon::kWarning);
    FormKeys::FocusAndSelect(DateBox(which));
    return;
  }
  if (typed.state == DateBoxText::State::kValid) Show(SettlementHistoryByDate(name_->text(), which, typed.date));
  grid_->setFocus();
}

void PaidCommissionsWindow::Print() {
  // An empty grid prints nothing.
  if (model_->rowCount() == 0) return;
  // The history as shown: its total band sums the rows on the screen.
  VectorRows rows = ShownRows(*model_, shown_.sql);
  PreviewReport(ctx_, this, PaidCommissionsReport(ctx_.state.agency_name, name_->text()), rows);
}

}  // namespace cabdesk
