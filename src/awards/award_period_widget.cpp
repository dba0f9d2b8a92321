/*
 * Builds the year spin box and month list that the awards forms share, and checks both on Enter.
 * The constructor makes both boxes children of the form and calls Reset. Install attaches the key
 * handlers, and the window's month action runs only when the month and the year both read as
 * valid.
 */
#include "awards/award_period_widget.h"

#include <QComboBox>
#include <algorithm>
#include <QLineEdit>
#include <QSpinBox>

#include "awards/award_words.h"
#include "awards/awards.h"
#include "shell/program_state.h"
#include <QAbstractButton>

#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace aw = award_words;

AwardPeriod::AwardPeriod(QWidget* form, AppContext& ctx) : QObject(form), ctx_(ctx) {
  year_ = new QSpinBox(form);
  year_->setObjectName(QStringLiteral("SpinEdit1"));
  year_->setRange(kFirstAwardYear, kLastAwardYear);
  year_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  year_->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  month_ = new QComboBox(form);
  month_->setObjectName(QStringLiteral("ComboBox1"));
  month_->addItems(AwardMonthNames());
  month_->setMinimumContentsLength(10);
  FormKeys::RestrictToList(month_);
  Reset();
}

void AwardPeriod::Reset() {
  // A working year outside the range is clamped, so 1435 shows as 1430.
  year_->setValue(std::clamp(ctx_.state.WorkYear(), kFirstAwardYear, kLastAwardYear));
  month_->setCurrentIndex(-1);
}

// Reads the typed text rather than the box's value, so a year that has not been confirmed yet is
// still checked.
int AwardPeriod::Year() const { return year_->cleanText().trimmed().toInt(); }

// Index -1, which Reset sets, gives empty text, and MonthValid rejects it.
QString AwardPeriod::Month() const { return month_->currentIndex() >= 0 ? month_->currentText() : QString(); }

bool AwardPeriod::YearValid() const {
  const int y = Year();
  return y >= kFirstAwardYear && y <= kLastAwardYear;
}

bool AwardPeriod::MonthValid() const { return AwardMonthNumber(Month()) > 0; }

void AwardPeriod::Install(FormKeys& keys, std::function<void()> on_month) {
  keys.OnEnter(year_, [this] {
    if (!YearValid()) {
      ctx_.prompter.Inform(aw::kMsgBadYear, PromptIcon::kWarning);
      FormKeys::FocusAndSelect(year_);
      return;
    }
    // interpretText commits the typed year to the spin box's value before the focus moves on.
    year_->interpretText();
    month_->setFocus();
  });
  keys.OnEnter(month_, [this, on_month = std::move(on_month)] {
    if (!MonthValid()) {
      ctx_.prompter.Inform(aw::kMsgBadMonth, PromptIcon::kWarning);
      return;
    }
    // The year is checked again because it may have been edited and left without pressing Enter.
    if (!YearValid()) {
      ctx_.prompter.Inform(aw::kMsgBadYear, PromptIcon::kWarning);
      FormKeys::FocusAndSelect(year_);
      return;
    }
    on_month();
  });
  keys.OnCtrl(month_, [this] { FormKeys::FocusAndSelect(year_); });
}

}  // namespace cabdesk
