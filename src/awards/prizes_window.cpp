/*
 * Edits the customer and driver prize texts of one month. Choosing a valid month, either from the
 * list or through the period's key handling, loads the stored texts into the two boxes. Enter in
 * the driver box checks the year and then the month, saves, and closes only if the save worked.
 * Escape in any of the four editors closes the window without saving.
 */
#include "awards/prizes_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "data/failure_cause.h"
#include "awards/award_period_widget.h"
#include "awards/award_words.h"
#include "awards/awards.h"
#include "data/database.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace aw = award_words;

PrizesWindow::PrizesWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm44"), ctx);
  setWindowTitle(aw::kPrizesCaption);
  period_ = new AwardPeriod(this, ctx);
  customer_ = new QLineEdit(this);
  customer_->setObjectName(QStringLiteral("Edit1"));
  customer_->setMinimumWidth(320);
  driver_ = new QLineEdit(this);
  driver_->setObjectName(QStringLiteral("Edit2"));
  auto* form = new QFormLayout(this);
  form->addRow(aw::kYearLabel, period_->YearBox());
  form->addRow(aw::kMonthLabel, period_->MonthList());
  form->addRow(aw::kCustomerPrize, customer_);
  form->addRow(aw::kDriverPrize, driver_);

  // activated fires only on the operator's choice, not on index changes made in code; an invalid
  // month is ignored.
  connect(period_->MonthList(), &QComboBox::activated, this, [this] {
    if (period_->MonthValid()) LoadMonth();
  });

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  // The period's key action loads the month and moves on to the customer prize box.
  period_->Install(*keys, [this] {
    LoadMonth();
    FormKeys::FocusAndSelect(customer_);
  });
  keys->OnEnter(customer_, [this] { FormKeys::FocusAndSelect(driver_); });
  keys->OnEnter(driver_, [this] { Save(); });
  keys->OnCtrl(driver_, [this] { FormKeys::FocusAndSelect(customer_); });
  keys->OnCtrl(customer_, [this] { period_->MonthList()->setFocus(); });
  for (QWidget* w : {static_cast<QWidget*>(period_->YearBox()), static_cast<QWidget*>(period_->MonthList()),
                     static_cast<QWidget*>(customer_), static_cast<QWidget*>(driver_)}) {
    keys->OnKey(w, Qt::Key_Escape, [this] { reject(); });
  }
  keys->Install();
  period_->YearBox()->setFocus();
}

void PrizesWindow::LoadMonth() {
  // A read error is swallowed, so the boxes are overwritten with the default-constructed
  // MonthPrizes values rather than keeping the previous month's text.
  MonthPrizes p;
  try {
    p = LoadPrizes(ctx_.db, period_->Year(), period_->Month());
  } catch (const DbError&) {
  }
  customer_->setText(p.customer_prize);
  driver_->setText(p.driver_prize);
}

void PrizesWindow::Save() {
  // The year is checked before the month, and each failure puts focus back on the editor at fault.
  if (!period_->YearValid()) {
    ctx_.prompter.Inform(aw::kMsgBadYear, PromptIcon::kWarning);
    return FormKeys::FocusAndSelect(period_->YearBox());
  }
  if (!period_->MonthValid()) {
    ctx_.prompter.Inform(aw::kMsgBadMonth, PromptIcon::kWarning);
    return period_->MonthList()->setFocus();
  }
  // SavePrizes reports failure by returning false; the cause is then read from the database.
  if (!SavePrizes(ctx_.db, period_->Year(), period_->Month(), customer_->text(), driver_->text())) {
    ctx_.prompter.Inform(WithFailureCause(aw::kMsgSaveFailed, LastFailureCause(ctx_.db)), PromptIcon::kError);
    return;
  }
  // The window is accepted only after a successful save, so an accepted result means the prizes
  // were stored.
  accept();
}

void OpenPrizesWindow(AppContext& ctx, QWidget* parent) {
  PrizesWindow window(ctx, parent);
  window.exec();
}

}  // namespace cabdesk
