/*
 * Confirms and ends one driver's open service: the return moment, the final destination, waiting
 * and return charges, the commission and how the customer paid. Load must run before exec. It
 * fills the boxes from LoadOpenService and reports false when there is no open service. The
 * operator then moves through the boxes with Enter. Each Enter handler recomputes the dependent
 * values (the waiting price from hourly_rate_, the return amount, and the total and commission
 * through RecomputePrice) and chooses the next box, and the save button becomes enabled only at
 * the end of that path. SaveClicked recomputes the commission once more, packs the boxes into
 * EndInput and calls EndService. The window is accepted only on kEnded, with commissions_due_ set
 * from the result.
 */
#include "services/service_end_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "accounts/driver_balance_words.h"
#include "calendar/calendar_words.h"
#include "calendar/jalali.h"
#include "data/database.h"
#include "data/settings_record.h"
#include "services/ending_words.h"
#include "services/pricing.h"
#include "services/pricing_words.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace ew = words::ending;

namespace {

// Builds a line edit with a fixed object name. Read-only boxes only display values from the
// service or computed values, and the operator never types into them.
QLineEdit* Box(QWidget* parent, const char* name, bool read_only = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(read_only);
  return e;
}

// Caps the length at kMaxAmountDigits and accepts only ASCII, Persian or Arabic-Indic digits.
// Because of the `*`, an empty box is also accepted.
void AmountBox(QLineEdit* e) {
  e->setMaxLength(kMaxAmountDigits);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9۰-۹٠-٩]*")), e));
}

// Builds a combo filled with the given entries and restricted by FormKeys::RestrictToList.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  FormKeys::RestrictToList(c);
  return c;
}

}  // namespace

EndOfServiceWindow::EndOfServiceWindow(AppContext& ctx, EndLinks links, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)) {
  PrepareDialog(this, QStringLiteral("TForm19"), ctx);
  setWindowTitle(ew::kEndCaption);

  return_time_ = Box(this, "MaskEdit2");
  // In this mask the first hour digit is optional and the other three digits are required. The
  // Enter handler below accepts the time only when the trimmed text has all five characters.
  return_time_->setInputMask(QStringLiteral("90:00; "));
  half_day_ = List(this, "ComboBox4", {QString::fromUtf8(words::kMorning), QString::fromUtf8(words::kAfternoon)});
  return_date_ = Box(this, "MaskEdit6");
  // The four year digits are required and the month and day digits are optional. Enter accepts the
  // date only with all ten characters.
  return_date_->setInputMask(QStringLiteral("0000/99/99; "));
  departure_time_ = Box(this, "Edit2", true);
  departure_date_ = Box(this, "Edit4", true);
  driver_name_ = Box(this, "Edit3", true);
  passenger_ = Box(this, "Edit7", true);
  destination_ = Box(this, "Edit5", true);
  origin_ = Box(this, "Edit1", true);
  destination_price_ = Box(this, "Edit6");
  AmountBox(destination_price_);
  delay_type_ = List(this, "ComboBox3", words::DelayTypeEntries());
  waiting_time_ = Box(this, "MaskEdit7");
  // Waiting time is in hours, so a dot is allowed for fractions such as 1.5.
  waiting_time_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9۰-۹٠-٩.]*")), waiting_time_));
  waiting_price_ = Box(this, "Edit15");
  AmountBox(waiting_price_);
  flower_charge_ = Box(this, "MaskEdit8", true);
  return_trip_ = List(this, "ComboBox1", words::ReturnTripEntries());
  return_amount_ = Box(this, "Edit16");
  AmountBox(return_amount_);
  percent_ = Box(this, "Edit8");
  commission_ = Box(this, "Edit9", true);
  settlement_ = List(this, "ComboBox2", {words::kPardakhtPaid, words::kPardakhtUnpaid});
  total_ = Box(this, "Edit11");
  AmountBox(total_);
  save_ = new QPushButton(ew::kEndCaption, this);
  save_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(ew::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn5"));

  auto* people = new QGroupBox(this);
  auto* people_form = new QFormLayout(people);
  auto* time_row = new QHBoxLayout;
  time_row->addWidget(return_time_);
  time_row->addWidget(half_day_);
  people_form->addRow(ew::kLabelReturnTime, time_row);
  people_form->addRow(ew::kLabelReturnDate, return_date_);
  people_form->addRow(ew::kLabelDepartureTime, departure_time_);
  people_form->addRow(ew::kLabelDepartureDate, departure_date_);
  people_form->addRow(ew::kLabelDriver, driver_name_);
  people_form->addRow(ew::kLabelPassenger, passenger_);
  auto* prices = new QGroupBox(this);
  auto* prices_form = new QFormLayout(prices);
  prices_form->addRow(ew::kLabelDestination, destination_);
  prices_form->addRow(ew::kLabelOrigin, origin_);
  prices_form->addRow(ew::kLabelDestinationPrice, destination_price_);
  prices_form->addRow(words::kDelayTypeCaption, delay_type_);
  auto* waiting_row = new QHBoxLayout;
  waiting_row->addWidget(waiting_time_);
  waiting_row->addWidget(new QLabel(ew::kLabelHours, this));
  prices_form->addRow(ew::kLabelWaitingTime, waiting_row);
  prices_form->addRow(ew::kLabelWaitingPrice, waiting_price_);
  prices_form->addRow(ew::kLabelFlowerCharge, flower_charge_);
  prices_form->addRow(words::kReturnTripCaption, return_trip_);
  prices_form->addRow(ew::kLabelReturnAmount, return_amount_);
  auto* percent_row = new QHBoxLayout;
  percent_row->addWidget(percent_);
  percent_row->addWidget(new QLabel(ew::kLabelPercentSign, this));
  prices_form->addRow(ew::kLabelCommissionPercent, percent_row);
  prices_form->addRow(ew::kLabelCommissionAmount, commission_);
  prices_form->addRow(ew::kLabelCustomerSettlement, settlement_);
  prices_form->addRow(ew::kLabelTotal, total_);
  auto* groups = new QHBoxLayout;
  groups->addWidget(people);
  groups->addWidget(prices);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(groups);
  root->addLayout(buttons);

  connect(save_, &QPushButton::clicked, this, &EndOfServiceWindow::SaveClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(delay_type_, &QComboBox::currentIndexChanged, this, &EndOfServiceWindow::SelectDelayType);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  // This is the Enter/Ctrl focus order. Boxes that are not listed, such as the read-only ones and
  // total_, are reached only by mouse.
  keys->SetOrder({return_time_, half_day_, return_date_, destination_, destination_price_, delay_type_, waiting_time_,
                  waiting_price_, return_trip_, return_amount_, percent_, settlement_});
  keys->SetCancelButton(cancel_);
  keys->OnEnter(return_time_, [this] {
    // A time shorter than five characters keeps the cursor in the box and shows a warning.
    if (return_time_->text().trimmed().size() == 5) return FormKeys::FocusAndSelect(half_day_);
    ctx_.prompter.Inform(ew::kMsgBadReturnTime, PromptIcon::kWarning);
  });
  keys->OnEnter(half_day_, [this] {
    // The cursor moves on only when an entry is selected; otherwise Enter does nothing.
    if (half_day_->currentIndex() >= 0) FormKeys::FocusAndSelect(return_date_);
  });
  keys->OnEnter(return_date_, [this] {
    if (return_date_->text().trimmed().size() == 10) return FormKeys::FocusAndSelect(destination_);
    ctx_.prompter.Inform(ew::kMsgBadReturnDate, PromptIcon::kWarning);
  });
  keys->OnEnter(destination_, [this] { EnterDestination(); });
  keys->OnEnter(destination_price_, [this] { EnterDestinationPrice(); });
  keys->OnEnter(delay_type_, [this] { EnterDelayType(); });
  keys->OnEnter(waiting_time_, [this] { EnterWaitingTime(); });
  keys->OnEnter(waiting_price_, [this] { EnterWaitingPrice(); });
  keys->OnEnter(return_trip_, [this] { EnterReturnTrip(); });
  keys->OnEnter(return_amount_, [this] { EnterReturnAmount(); });
  keys->OnEnter(percent_, [this] { EnterCommissionPercent(); });
  keys->OnEnter(settlement_, [this] { EnterSettlement(); });
  // Back from the return date skips the half-day list; Ctrl on the save button goes to the
  // settlement list whatever was enabled last.
  keys->OnCtrl(return_date_, [this] { FormKeys::FocusAndSelect(return_time_); });
  keys->OnCtrl(save_, [this] { FormKeys::FocusAndSelect(settlement_); });
  // Ctrl on cancel goes back to the save button when it is usable, and otherwise to the settlement
  // list, where save is enabled.
  keys->OnCtrl(cancel_, [this] {
    if (save_->isEnabled()) return FormKeys::FocusAndSelect(save_);
    FormKeys::FocusAndSelect(settlement_);
  });
  keys->Install();
  // Save starts disabled. Only EnableSave turns it on: Enter on a listed settlement entry, or
  // Enter on the waiting price when the return boxes are disabled.
  save_->setEnabled(false);
}

// The save state and commissions_due_ are reset before the lookup, so an earlier load leaves
// nothing enabled. A DbError is treated the same as having no open service, and the boxes stay
// unfilled.
bool EndOfServiceWindow::Load(const EndingDriver& driver) {
  driver_ = driver;
  save_->setEnabled(false);
  commissions_due_ = false;
  std::optional<OpenService> s;
  try {
    s = LoadOpenService(ctx_.db, driver.code);
  } catch (const DbError&) {
  }
  if (!s) return false;
  service_rr_ = s->rr;
  departure_time_->setText(driver.t1);
  passenger_->setText(driver.t2);
  driver_name_->setText(driver.name);

  const QTime now = ctx_.clock().time();
  // The first five characters of the clock's long time text are the hours and minutes that fit the
  // return-time mask.
  return_time_->setText(LongTimeText(now).left(5));
  half_day_->setCurrentText(HalfDayWord(now));
  destination_->setText(s->target);
  origin_->setText(s->origin);
  destination_price_->setText(s->destination_price);
  commission_->setText(s->commission_amount);
  percent_->setText(s->commission_percent);
  waiting_time_->setText(s->waiting_time);
  // An index that does not map to a return trip or delay type falls back to the first entry.
  return_trip_->setCurrentIndex(ReturnTripFromIndex(s->return_trip) ? s->return_trip : 0);
  settlement_->setCurrentIndex(0);
  const int delay = DelayTypeFromIndex(s->delay_type) ? s->delay_type : 0;
  delay_type_->setCurrentIndex(delay);
  // setCurrentIndex emits currentIndexChanged only when the index changes. The explicit call makes
  // sure hourly_rate_ and the return boxes are set even when the combo was already at `delay`.
  SelectDelayType(delay);
  return_amount_->setText(s->return_amount);
  waiting_price_->setText(s->waiting_price);
  total_->setText(s->total);
  departure_date_->setText(s->departure_date);
  // This runs after SelectDelayType, so its text wins. A bridal car takes the text of settings
  // field "8"; any other type gets "0".
  flower_charge_->setText(delay == static_cast<int>(DelayType::kBridalCar) ? ReadSettingText(ctx_.db, QStringLiteral("8")).trimmed()
                                                                            : QStringLiteral("0"));
  // The return date is the program's working date, not the clock's date.
  return_date_->setText(ctx_.state.work_date);
  FormKeys::FocusAndSelect(return_time_);
  return true;
}

// Gathers the texts RecomputePrice reads. SetBoxes writes back only the total, the percent and the
// commission; the other boxes are inputs only.
PriceBoxes EndOfServiceWindow::Boxes() const {
  PriceBoxes b;
  b.destination_price = destination_price_->text();
  b.waiting_price = waiting_price_->text();
  b.return_amount = return_amount_->text();
  b.flower_charge = flower_charge_->text();
  b.total = total_->text();
  b.commission_percent = percent_->text();
  b.commission_amount = commission_->text();
  return b;
}

void EndOfServiceWindow::SetBoxes(const PriceBoxes& b) {
  total_->setText(b.total);
  percent_->setText(b.commission_percent);
  commission_->setText(b.commission_amount);
}

// An unreadable box stops the recomputation where it is; the boxes not reached keep their texts.
void EndOfServiceWindow::Recompute(PercentSource source) {
  // A DbError leaves all three computed boxes as they were.
  try {
    SetBoxes(RecomputePrice(ctx_.db, Boxes(), source, ctx_.state.setting2).boxes);
  } catch (const DbError&) {
  }
}

void EndOfServiceWindow::SetReturnBoxesEnabled(bool enabled) {
  return_trip_->setEnabled(enabled);
  return_amount_->setEnabled(enabled);
}

// Enabling save also moves focus to it, so the next Enter in the usual path reaches it.
void EndOfServiceWindow::EnableSave() {
  save_->setEnabled(true);
  save_->setFocus();
}

// When the operator declines, or there is no picker or no choice, only the cursor moves on. A
// picked destination resets both the destination price and the total to its price. The commission
// is then redone with the percent from settings field "2" when that percent is storable and
// CommissionAmount gives a value.
void EndOfServiceWindow::EnterDestination() {
  if (ctx_.prompter.Ask(ew::kAskChangeDestination, PromptIcon::kWarning) && links_.pick_destination) {
    if (const std::optional<EndPickedDestination> picked = links_.pick_destination(this)) {
      const QString percent = ReadSettingText(ctx_.db, QStringLiteral("2")).trimmed();
      destination_->setText(picked->target);
      destination_price_->setText(picked->price);
      total_->setText(picked->price);
      const std::optional<QString> amount =
          IsStorableCommissionPercent(percent) ? CommissionAmount(picked->price, percent) : std::nullopt;
      if (amount) {
        percent_->setText(percent);
        commission_->setText(*amount);
      } else {
        // The commission of the old destination no longer belongs to this price: the operator
        // types the percent (the save refuses an empty commission).
        percent_->clear();
        commission_->clear();
        ctx_.prompter.Inform(ew::kMsgSetCommissionPercent);
      }
    }
  }
  FormKeys::FocusAndSelect(destination_price_);
}

void EndOfServiceWindow::EnterDestinationPrice() {
  // Enter here jumps straight to the settlement list, past the delay, waiting and return boxes.
  // The settlement is reset to its first entry because the total may have changed.
  Recompute(PercentSource::kGated);
  settlement_->setCurrentIndex(0);
  FormKeys::FocusAndSelect(settlement_);
}

// Runs on every index change of the delay list and from Load, as a preview: it sets the hourly
// rate, enables or disables the return boxes and may set the flower charge. It does not touch the
// waiting boxes. When the settings cannot be read, the default PricingSettings are used.
void EndOfServiceWindow::SelectDelayType(int index) {
  const std::optional<DelayType> type = DelayTypeFromIndex(index);
  if (!type) return;
  PricingSettings settings;
  try {
    settings = ReadPricingSettings(ctx_.db);
  } catch (const DbError&) {
  }
  const DelayTypeEffect e = SelectDelayTypeAtEnd(*type, settings);
  hourly_rate_ = e.hourly_rate;
  SetReturnBoxesEnabled(e.return_boxes_enabled);
  if (e.flower_charge) flower_charge_->setText(*e.flower_charge);
}

void EndOfServiceWindow::EnterDelayType() {
  const std::optional<DelayType> type = DelayTypeFromIndex(delay_type_->currentIndex());
  if (!type) return;
  PricingSettings settings;
  try {
    settings = ReadPricingSettings(ctx_.db);
  } catch (const DbError&) {
  }
  // The confirming variant can also fill the waiting time and price, which the preview leaves
  // alone.
  const DelayTypeEffect e = ConfirmDelayTypeAtEnd(*type, settings);
  hourly_rate_ = e.hourly_rate;
  SetReturnBoxesEnabled(e.return_boxes_enabled);
  if (e.waiting_time) waiting_time_->setText(*e.waiting_time);
  if (e.waiting_price) waiting_price_->setText(*e.waiting_price);
  if (e.flower_charge) flower_charge_->setText(*e.flower_charge);
  // With no delay there is nothing to wait for, so the cursor skips to the return trip.
  FormKeys::FocusAndSelect(*type == DelayType::kNone ? static_cast<QWidget*>(return_trip_) : waiting_time_);
}

void EndOfServiceWindow::EnterWaitingTime() {
  if (!waiting_time_->text().trimmed().isEmpty()) {
    // WaitingPrice uses the hours typed and the hourly_rate_ left by the last delay-type handler.
    // When it gives no value, the typed price stays.
    if (const std::optional<QString> price = WaitingPrice(waiting_time_->text(), hourly_rate_)) {
      waiting_price_->setText(*price);
    }
  }
  FormKeys::FocusAndSelect(waiting_price_);
}

void EndOfServiceWindow::EnterWaitingPrice() {
  if (!waiting_price_->text().trimmed().isEmpty()) Recompute(PercentSource::kUngated);
  // When the delay type disabled the return boxes, the return, percent and settlement steps are
  // skipped and save is enabled at once.
  if (return_trip_->isEnabled()) return FormKeys::FocusAndSelect(return_trip_);
  EnableSave();
}

void EndOfServiceWindow::EnterReturnTrip() {
  const std::optional<ReturnTrip> trip = ReturnTripFromIndex(return_trip_->currentIndex());
  if (!trip) return;
  // No return trip means a zero return amount. The total is then recomputed, and the cursor skips
  // the amount box.
  if (*trip == ReturnTrip::kNone) {
    return_amount_->setText(QStringLiteral("0"));
    Recompute(PercentSource::kGated);
    return FormKeys::FocusAndSelect(percent_);
  }
  PricingSettings settings;
  try {
    settings = ReadPricingSettings(ctx_.db);
  } catch (const DbError&) {
  }
  // The percent follows the current total by the pricing settings, and the return amount follows
  // the trip kind and the destination price. Either one stays as it was when no value comes back.
  if (const std::optional<QString> percent = CommissionPercent(total_->text(), settings)) percent_->setText(*percent);
  if (const std::optional<QString> amount = ReturnAmount(*trip, destination_price_->text(), settings)) {
    return_amount_->setText(*amount);
  }
  FormKeys::FocusAndSelect(return_amount_);
}

void EndOfServiceWindow::EnterReturnAmount() {
  if (!return_amount_->text().trimmed().isEmpty()) Recompute(PercentSource::kUngated);
  FormKeys::FocusAndSelect(percent_);
}

void EndOfServiceWindow::EnterCommissionPercent() {
  if (!percent_->text().trimmed().isEmpty()) {
    // A typed percent drives the recomputation. The settlement is reset to its first entry because
    // the total it refers to may have changed.
    Recompute(PercentSource::kTyped);
    settlement_->setCurrentIndex(0);
  }
  FormKeys::FocusAndSelect(settlement_);
}

void EndOfServiceWindow::EnterSettlement() {
  const QString t = settlement_->currentText();
  // Only the two listed payment entries allow saving; anything else disables the save button
  // again.
  if (t == words::kPardakhtPaid || t == words::kPardakhtUnpaid) return EnableSave();
  save_->setEnabled(false);
}

void EndOfServiceWindow::SaveClicked() {
  // The guard covers calls made while the button is disabled, since this method is also public.
  if (!save_->isEnabled()) return;
  // The percent and commission of the total as it is now, however the operator got here (a
  // destination picked with the mouse, a box left without Enter); a percent of his own stays.
  try {
    // A DbError here leaves the percent and commission as typed, and the save goes on with them.
    if (const auto c = CommissionAtSave(total_->text(), percent_->text(), ReadPricingSettings(ctx_.db),
                                        PercentSource::kGated, ctx_.state.setting2)) {
      percent_->setText(c->percent);
      commission_->setText(c->amount);
    }
  } catch (const DbError&) {
  }
  EndInput in;
  in.driver_code = driver_.code;
  in.service_rr = service_rr_;
  in.return_time = return_time_->text();
  in.half_day = half_day_->currentText();
  in.return_date = return_date_->text();
  in.origin = origin_->text();
  in.destination = destination_->text();
  in.destination_price = destination_price_->text();
  in.delay_type = delay_type_->currentIndex();
  in.waiting_time = waiting_time_->text();
  in.waiting_price = waiting_price_->text();
  in.return_trip = return_trip_->currentIndex();
  in.return_amount = return_amount_->text();
  in.commission_amount = commission_->text();
  in.commission_percent = percent_->text();
  in.total = total_->text();
  in.settlement = settlement_->currentText();
  in.queue_layout = ctx_.state.queue_layout;

  // While EndService runs, the button is disabled and shows the saving caption. It gets its
  // caption back whatever the result.
  save_->setEnabled(false);
  save_->setText(ew::kSaving);
  const EndResult r = EndService(ctx_.db, in, links_, ctx_.clock());
  save_->setText(ew::kEndCaption);
  switch (r.status) {
    case EndStatus::kEnded:
      // The list window reads commissions_due() after exec returns Accepted.
      commissions_due_ = r.commissions_due;
      accept();
      return;
    case EndStatus::kBadSettlement:
    case EndStatus::kBadInput: {
      // The message names the box at fault, and the cursor goes to it (the computed total is
      // corrected through the price it comes from).
      QWidget* box = settlement_;
      if (r.status == EndStatus::kBadInput) {
        // An unreadable destination price or total points to the destination price box, because
        // the total is derived from it. Any other bad input points to the percent box.
        if (!ReadWholeNumber(in.destination_price) || !ReadWholeNumber(in.total)) box = destination_price_;
        else box = percent_;
      }
      save_->setEnabled(true);
      RefuseField(ctx_.prompter, box, ew::kMsgBadInput);
      return;
    }
    case EndStatus::kNotOnService:
      // The service was no longer open, so the window closes as rejected and the list counts it as
      // not ended.
      ctx_.prompter.Inform(ew::kMsgNoOpenService, PromptIcon::kWarning);
      reject();
      return;
    case EndStatus::kFailed:
      ctx_.prompter.Inform(WithFailureCause(ew::kMsgSaveFailed, r.cause), PromptIcon::kError);
      // After a failed write, the window stays open with save enabled and focused, so the operator
      // can try again.
      break;
  }
  save_->setEnabled(true);
  save_->setFocus();
}

}  // namespace cabdesk
