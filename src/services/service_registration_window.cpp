/*
 * Runs a modal dialog that registers a new service, registers one taken from a handled call, or
 * corrects a stored service, depending on `opening_.mode`. The constructor builds the boxes,
 * installs the Enter and Ctrl key handling, gates the side buttons by permission, then fills the
 * boxes for the mode. Each Enter handler checks its box, asks the pricing helpers for derived
 * values (total, commission, waiting price, return amount) and moves focus on, so the price boxes
 * are recomputed as the operator walks the form. Save gathers the boxes into a `ServiceInput`,
 * refreshes the commission, and hands it to `RegisterService` or `CorrectService`.
 * `customer_code_`, `hourly_rate_`, the remembered time and driver, `saved_row_` and `saving_`
 * carry state between these steps.
 */
#include "services/service_registration_window.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "data/failure_cause.h"
#include "calendar/jalali.h"
#include "data/database.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "services/registration_words.h"
#include "services/service_printout.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace rw = reg_words;

namespace {

QString Trimmed(const QLineEdit* e) { return e->text().trimmed(); }

// Blocks the combo's signals while setting it, so filling `delay_type_` does not run its
// index-changed handler and overwrite the price boxes. It restores the previous blocked state
// rather than unblocking. An index outside the list, such as the -1 that `findText` gives for an
// absent text, falls back to entry 0.
void SetIndexQuietly(QComboBox* c, int index) {
  const bool blocked = c->blockSignals(true);
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
  c->blockSignals(blocked);
}

}  // namespace

ServiceRegistrationWindow::ServiceRegistrationWindow(AppContext& ctx, ServiceLinks links, RegistrationOpening opening,
                                                     QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)), opening_(std::move(opening)) {
  // The boxes must exist before the connects and key handlers below, because all widget pointers
  // start as null.
  PrepareDialog(this, QStringLiteral("TForm15"), ctx);
  BuildBoxes();
  InstallKeys();

  connect(save_, &QPushButton::clicked, this, &ServiceRegistrationWindow::SaveClicked);
  connect(cancel_, &QPushButton::clicked, this, &ServiceRegistrationWindow::CancelClicked);
  connect(customer_button_, &QToolButton::clicked, this, [this] { OpenSideWindow(SideWindow::kCustomerList); });
  connect(destination_button_, &QToolButton::clicked, this, [this] { OpenSideWindow(SideWindow::kDestinations); });
  connect(driver_name_button_, &QToolButton::clicked, this, [this] { OpenSideWindow(SideWindow::kTurnQueues); });
  connect(driver_code_button_, &QToolButton::clicked, this, [this] { OpenSideWindow(SideWindow::kDriverList); });
  // A side button opens what its main-window button opens, under the same right.
  customer_button_->setEnabled(ctx_.state.permissions.Allows(Permission::kCustomers));
  destination_button_->setEnabled(ctx_.state.permissions.Allows(Permission::kDestinations));
  driver_name_button_->setEnabled(ctx_.state.permissions.Allows(Permission::kTurnsAndLeave));
  driver_code_button_->setEnabled(ctx_.state.permissions.Allows(Permission::kDrivers));
  // A customer typed by hand (by Enter or by the mouse) is not the one picked before: his
  // services must not be stored under that customer's code. From a call the code stays the
  // caller's (or the one reserved for him).
  connect(by_hand_, &QRadioButton::toggled, this, [this](bool on) {
    // `toggled` also fires when the button is switched off; only switching to by-hand resets the
    // code.
    if (!on) return;
    // Outside a call, or without one, the code becomes 0 and the service is not tied to any
    // customer.
    customer_code_ =
        opening_.mode == RegistrationMode::kServiceFromCall && opening_.call ? opening_.call->customer_code : 0;
  });
  // Choosing a type applies the `SelectDelayType` effect at once; Enter on the box applies
  // `ConfirmDelayType` later. An index that maps to no type changes nothing.
  connect(delay_type_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (const auto type = DelayTypeFromIndex(index)) ApplyDelayEffect(SelectDelayType(ctx_.db, *type));
  });

  if (opening_.mode == RegistrationMode::kEditService) {
    OpenCorrection();
  } else {
    // A caller-given number above 0 is kept; otherwise the next number of the working day is read,
    // and a database failure falls back to 1.
    if (opening_.next_service_number <= 0) {
      try {
        opening_.next_service_number = NextServiceNumber(ctx_.db, ctx_.state.work_date);
      } catch (const DbError&) {
        opening_.next_service_number = 1;
      }
    }
    // Only a plain new service starts from cleared boxes; from a call, the caller's details are
    // copied in.
    OpenNewService(opening_.mode == RegistrationMode::kNewService);
  }
}

// ---- opening ------------------------------------------------------------------------------

void ServiceRegistrationWindow::ClearBoxes() {
  // Does not touch `customer_code_`, so callers that need a fresh customer reset it themselves.
  for (QLineEdit* e : {departure_, return_time_, return_date_, name_, family_, telephone_, temporary_address_,
                       destination_, destination_price_, waiting_price_, waiting_hours_, flower_charge_,
                       return_amount_, percent_, commission_, total_, driver_code_, driver_name_, temporary_driver_,
                       driver_telephone_, car_type_, car_color_, car_number_}) {
    e->clear();
  }
  address_->clear();
  // The combos are reset quietly so that the delay-type handler does not write default prices into
  // the boxes just cleared.
  for (QComboBox* c : {half_day_, delay_type_, return_trip_, settlement_}) SetIndexQuietly(c, 0);
  // A delay type chosen earlier may have disabled the return boxes, so they are enabled again
  // here.
  return_trip_->setEnabled(true);
  return_amount_->setEnabled(true);
}

void ServiceRegistrationWindow::OpenNewService(bool clear) {
  if (clear) {
    ClearBoxes();
    customer_code_ = 0;
  } else if (opening_.call) {
    const HandledCall& call = *opening_.call;
    name_->setText(call.name);
    family_->setText(call.family);
    // The telephone goes through `ToAsciiDigits` here, as it does for a picked customer.
    telephone_->setText(ToAsciiDigits(call.telephone));
    address_->setPlainText(call.address);
    customer_code_ = call.customer_code;
  }
  // Checking the list button switches `by_hand_` off, which leaves `customer_code_` as just set.
  from_list_->setChecked(true);
  setWindowTitle(rw::kCaptionNewService);
  save_->setText(rw::kButtonSave);
  // A new service always starts at the first settlement entry, and only a correction may change
  // it.
  SetIndexQuietly(settlement_, 0);
  settlement_->setEnabled(false);

  const QTime now = ctx_.clock().time();
  // Keeps the first five characters, which is the length `DepartureEntered` requires.
  departure_->setText(LongTimeText(now).left(5));
  // If the half-day word is not in the list, `findText` gives -1 and the first entry is chosen.
  SetIndexQuietly(half_day_, half_day_->findText(HalfDayWord(now)));
  destination_->setText(rw::kUnknownDestination);
  temporary_address_->setText(rw::kAgencyOrigin);
  for (QLineEdit* e : {destination_price_, waiting_price_, return_amount_, waiting_hours_, flower_charge_}) {
    e->setText(QStringLiteral("0"));
  }
  // With every extra at "0", the starting total is just the destination price, "0".
  total_->setText(destination_price_->text());
  const PricingSettings settings = ReadPricingSettings(ctx_.db);
  // The percent is gated by `setting2`; when no percent comes back, both commission boxes stay
  // empty.
  if (const auto p = GatedCommissionPercent(total_->text(), settings, ctx_.state.setting2)) {
    percent_->setText(*p);
    if (const auto a = CommissionAmount(total_->text(), *p)) commission_->setText(*a);
  }

  // A placeholder caller name is cleared so that the operator types the real one. A known caller
  // goes straight to the destination, and a plain new service starts at the departure time.
  if (opening_.mode == RegistrationMode::kServiceFromCall && name_->text() == rw::kUnknownCaller) {
    name_->clear();
    FormKeys::FocusAndSelect(name_);
  } else if (opening_.mode == RegistrationMode::kServiceFromCall) {
    FormKeys::FocusAndSelect(destination_);
  } else {
    FormKeys::FocusAndSelect(departure_);
  }
}

// The title, button and settlement box are set before the load. If the row cannot be read, or the
// load throws, the window stays open with empty boxes.
void ServiceRegistrationWindow::OpenCorrection() {
  setWindowTitle(rw::kCaptionEditService);
  save_->setText(rw::kButtonCorrect);
  settlement_->setEnabled(true);
  ClearBoxes();
  std::optional<StoredService> stored;
  try {
    stored = LoadService(ctx_.db, opening_.service_row_number);
  } catch (const DbError&) {
  }
  if (!stored) return;
  const ServiceInput& in = stored->input;
  departure_->setText(in.departure_time);
  SetIndexQuietly(half_day_, half_day_->findText(in.half_day));
  // Both values are handed to `CorrectService` at save, so it still sees the departure and driver
  // from before the edits.
  remembered_time_ = in.departure_time;
  remembered_driver_ = in.driver_code;
  (in.customer_source == 2 ? by_hand_ : from_list_)->setChecked(true);
  return_time_->setText(stored->return_time);
  return_date_->setText(stored->return_date);
  // This must follow the radio button above: checking `by_hand_` fires its toggled handler, which
  // would otherwise leave the code at 0 or the caller's.
  customer_code_ = in.customer_code;
  // The corrected service keeps its own number, because `Gather` stores `next_service_number` as
  // the service number.
  opening_.next_service_number = in.service_number;
  name_->setText(in.name);
  family_->setText(in.family);
  telephone_->setText(in.telephone);
  address_->setPlainText(in.address);
  temporary_address_->setText(in.temporary_address);
  destination_->setText(in.destination);
  destination_price_->setText(in.destination_price);
  total_->setText(in.total);
  percent_->setText(in.commission_percent);
  commission_->setText(in.commission_amount);
  driver_code_->setText(in.driver_code);
  driver_name_->setText(in.driver_name);
  temporary_driver_->setText(in.temporary_driver);
  driver_telephone_->setText(in.driver_telephone);
  car_type_->setText(in.car_type);
  car_color_->setText(in.car_color);
  car_number_->setText(in.car_number);
  waiting_hours_->setText(in.waiting_hours);
  waiting_price_->setText(in.waiting_price);
  // Set quietly so that the stored waiting and return values are not overwritten by the effect of
  // the delay type.
  SetIndexQuietly(delay_type_, in.delay_type);
  SetIndexQuietly(return_trip_, in.return_trip);
  SetIndexQuietly(settlement_, settlement_->findText(in.settlement));
  return_amount_->setText(in.return_amount);

  // The state a delay-type choice would have set is rebuilt here: the flower charge read from
  // settings for a bridal car (otherwise "0"), the enabled state of the return boxes, and the
  // hourly rate used by `WaitingHoursEntered`.
  const DelayType type = DelayTypeFromIndex(in.delay_type).value_or(DelayType::kNone);
  flower_charge_->setText(type == DelayType::kBridalCar ? ReadSettingText(ctx_.db, QStringLiteral("8"))
                                                        : QStringLiteral("0"));
  const bool allowed = ReturnTripAllowed(type);
  // When the type forbids a return trip, the stored choice is reset to the first entry.
  if (!allowed) SetIndexQuietly(return_trip_, 0);
  return_trip_->setEnabled(allowed);
  return_amount_->setEnabled(allowed);
  hourly_rate_ = HourlyRate(type, ReadPricingSettings(ctx_.db));
  FormKeys::FocusAndSelect(departure_);
}

// ---- keys ---------------------------------------------------------------------------------

void ServiceRegistrationWindow::InstallKeys() {
  keys_ = new FormKeys(this, FocusColorOf(ctx_));
  for (QComboBox* c : {half_day_, delay_type_, return_trip_, settlement_}) FormKeys::RestrictToList(c);
  // The order Ctrl walks back along.
  keys_->SetOrder({departure_, half_day_, name_, family_, address_, telephone_, temporary_address_, destination_,
                   destination_price_, delay_type_, waiting_price_, waiting_hours_, return_trip_, return_amount_,
                   percent_, settlement_, driver_name_, temporary_driver_});
  keys_->SetMainButton(save_);
  keys_->SetCancelButton(cancel_);
  // Builds an Enter or Ctrl handler that focuses and selects `w`.
  auto to = [](QWidget* w) { return [w] { FormKeys::FocusAndSelect(w); }; };

  keys_->OnEnter(departure_, [this] { DepartureEntered(); });
  keys_->OnEnter(half_day_, [this] {
    // Enter moves on only when one of the two half-day words is shown.
    if (half_day_->currentText() == rw::kMorning || half_day_->currentText() == rw::kAfternoon) {
      from_list_->setFocus();
    }
  });
  keys_->OnEnter(from_list_, [this] { CustomerFromListEntered(); });
  keys_->OnEnter(by_hand_, [this] {
    // Checking by-hand also fires the toggled handler, which resets `customer_code_` before the
    // customer boxes are emptied.
    by_hand_->setChecked(true);
    ClearCustomerBoxes();
    name_->setFocus();
  });
  keys_->OnEnter(name_, to(family_));
  keys_->OnEnter(family_, [this] {
    // An empty family keeps focus on the box and shows the message.
    if (family_->text().isEmpty()) return ctx_.prompter.Inform(rw::kMsgFamilyMissing);
    address_->setFocus();
  });
  keys_->OnEnter(address_, [this] {
    if (address_->toPlainText().trimmed().isEmpty()) return ctx_.prompter.Inform(rw::kMsgAddressMissing);
    FormKeys::FocusAndSelect(telephone_);
  });
  keys_->OnEnter(telephone_, to(temporary_address_));
  keys_->OnEnter(temporary_address_, to(destination_));
  keys_->OnEnter(destination_, [this] { DestinationEntered(); });
  keys_->OnEnter(destination_price_, [this] { DestinationPriceEntered(); });
  keys_->OnEnter(delay_type_, [this] { DelayTypeEntered(); });
  keys_->OnEnter(waiting_hours_, [this] { WaitingHoursEntered(); });
  keys_->OnEnter(waiting_price_, [this] { WaitingPriceEntered(); });
  keys_->OnEnter(return_trip_, [this] { ReturnTripEntered(); });
  keys_->OnEnter(return_amount_, [this] { ReturnAmountEntered(); });
  keys_->OnEnter(percent_, [this] { CommissionPercentEntered(); });
  keys_->OnEnter(settlement_, [this] {
    if (settlement_->currentText() == rw::kSettled || settlement_->currentText() == rw::kSettledNot) {
      FormKeys::FocusAndSelect(driver_name_);
    }
  });
  keys_->OnEnter(driver_name_, [this] { DriverNameEntered(); });
  keys_->OnEnter(temporary_driver_, [this] { save_->setFocus(); });

  // Ctrl steps that are not the previous box of the order.
  keys_->OnCtrl(name_, [this] { (by_hand_->isChecked() ? by_hand_ : from_list_)->setFocus(); });
  keys_->OnCtrl(from_list_, to(departure_));
  keys_->OnCtrl(by_hand_, to(departure_));
  keys_->OnCtrl(delay_type_, to(destination_price_));
  // Runs after every order, button and handler above has been registered.
  keys_->Install();
}

void ServiceRegistrationWindow::ClearCustomerBoxes() {
  for (QLineEdit* e : {family_, temporary_address_, name_, telephone_}) e->clear();
  address_->clear();
}

void ServiceRegistrationWindow::DepartureEntered() {
  if (opening_.mode == RegistrationMode::kEditService) {
    // In a correction, a confirmed departure time drops the stored return time and date.
    return_date_->clear();
    return_time_->clear();
  }
  // Any trimmed length other than 5 is refused with a message, and focus stays on the box.
  if (departure_->text().trimmed().size() != 5) return ctx_.prompter.Inform(rw::kMsgDepartureTime);
  half_day_->setFocus();
}

void ServiceRegistrationWindow::CustomerFromListEntered() {
  from_list_->setChecked(true);
  switch (opening_.mode) {
    case RegistrationMode::kEditService:
      // In a correction, the customer is picked again only if the operator confirms; otherwise
      // focus skips to the destination.
      if (ctx_.prompter.Ask(rw::kAskChangeCustomer)) {
        PickCustomer();
      } else {
        FormKeys::FocusAndSelect(destination_);
      }
      break;
    case RegistrationMode::kNewService:
      ClearCustomerBoxes();
      PickCustomer();
      break;
    case RegistrationMode::kServiceFromCall:
      // From a call, the customer comes from the call, so Enter here does nothing.
      break;
  }
}

void ServiceRegistrationWindow::PickCustomer() {
  // With no picker linked, or a cancelled pick, every customer box keeps its text.
  if (!links_.pick_customer) return;
  const std::optional<CustomerPick> pick = links_.pick_customer(this);
  if (!pick) return;
  customer_code_ = pick->code;
  name_->setText(pick->name);
  family_->setText(pick->family);
  telephone_->setText(ToAsciiDigits(pick->telephone));
  address_->setPlainText(pick->address);
  FormKeys::FocusAndSelect(temporary_address_);
}

void ServiceRegistrationWindow::DestinationEntered() {
  // In a correction, the destination is picked again only if the operator agrees; otherwise focus
  // goes to its price.
  if (opening_.mode == RegistrationMode::kEditService) {
    if (ctx_.prompter.Ask(rw::kAskChangeDestination)) return PickDestination();
    return FormKeys::FocusAndSelect(destination_price_);
  }
  // For a new service, an empty box opens the picker and the unknown-destination placeholder skips
  // to the driver; any other typed text leaves focus where it is.
  if (destination_->text().isEmpty()) return PickDestination();
  if (destination_->text() == rw::kUnknownDestination) FormKeys::FocusAndSelect(driver_name_);
}

void ServiceRegistrationWindow::PickDestination() {
  if (!links_.pick_destination) return;
  const std::optional<DestinationPick> pick = links_.pick_destination(this);
  if (!pick || pick->target.isEmpty()) return;
  // The picked source is used only when no temporary address has been typed.
  if (temporary_address_->text().isEmpty()) temporary_address_->setText(pick->source);
  const QString price = ToAsciiDigits(pick->price).trimmed();
  destination_->setText(pick->target);
  destination_price_->setText(price);
  // The total restarts at the picked price, so any earlier extras drop out of it.
  total_->setText(price);
  // The fixed percent of the settings; the ten-percent rule applies when the price is confirmed.
  const QString percent = ReadSettingText(ctx_.db, QStringLiteral("2")).trimmed();
  const std::optional<QString> amount = IsStorableCommissionPercent(percent) ? CommissionAmount(price, percent) : std::nullopt;
  if (!amount) {
    // The commission of the earlier price does not belong to this one.
    percent_->clear();
    commission_->clear();
    ctx_.prompter.Inform(rw::kMsgSetCommissionPercent);
  } else {
    percent_->setText(percent);
    commission_->setText(*amount);
    // On success the waiting, flower and return boxes go back to "0" for the new destination.
    for (QLineEdit* e : {waiting_hours_, flower_charge_, waiting_price_, return_amount_}) e->setText(QStringLiteral("0"));
  }
  FormKeys::FocusAndSelect(destination_price_);
}

// ---- prices -------------------------------------------------------------------------------

PriceBoxes ServiceRegistrationWindow::Prices() const {
  // `Prices` and `ShowPrices` are a matched read and write of all seven price boxes, used around
  // `RecomputePrice`.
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

void ServiceRegistrationWindow::ShowPrices(const PriceBoxes& b) {
  destination_price_->setText(b.destination_price);
  waiting_price_->setText(b.waiting_price);
  return_amount_->setText(b.return_amount);
  flower_charge_->setText(b.flower_charge);
  total_->setText(b.total);
  percent_->setText(b.commission_percent);
  commission_->setText(b.commission_amount);
}

bool ServiceRegistrationWindow::Recompute(PercentSource source) {
  // The returned boxes are shown whatever the status, and only `kStoppedAtTotal` reports false,
  // which callers use to keep focus where it is.
  const RecomputeResult r = RecomputePrice(ctx_.db, Prices(), source, ctx_.state.setting2);
  ShowPrices(r.boxes);
  return r.status != RecomputeStatus::kStoppedAtTotal;
}

// Percent (ungated) of `total` and the amount; both boxes keep their texts when the total
// cannot be read.
void ServiceRegistrationWindow::SetPercentOf(const QString& total) {
  // Unlike `OpenNewService`, the percent here ignores the `setting2` gate.
  const std::optional<QString> percent = CommissionPercent(total, ReadPricingSettings(ctx_.db));
  if (!percent) return;
  percent_->setText(*percent);
  if (const auto amount = CommissionAmount(total, *percent)) commission_->setText(*amount);
}

void ServiceRegistrationWindow::ApplyDelayEffect(const DelayTypeEffect& effect) {
  // The hourly rate is always replaced, while each optional box is written only when the effect
  // carries a value for it.
  hourly_rate_ = effect.hourly_rate;
  return_trip_->setEnabled(effect.return_boxes_enabled);
  return_amount_->setEnabled(effect.return_boxes_enabled);
  if (effect.return_trip_to_none) SetIndexQuietly(return_trip_, 0);
  if (effect.return_amount) return_amount_->setText(*effect.return_amount);
  if (effect.flower_charge) flower_charge_->setText(*effect.flower_charge);
  if (effect.waiting_time) waiting_hours_->setText(*effect.waiting_time);
  if (effect.waiting_price) waiting_price_->setText(*effect.waiting_price);
}

void ServiceRegistrationWindow::DestinationPriceEntered() {
  if (destination_price_->text().isEmpty()) return;
  const QString price = ToAsciiDigits(destination_price_->text()).trimmed();
  // Text that is not a whole number is ignored, and focus stays on the box.
  if (!ReadWholeNumber(price)) return;
  // The total becomes the price alone: a price of "120000" sets the total to "120000", whatever
  // the extras were.
  total_->setText(price);
  SetPercentOf(price);
  FormKeys::FocusAndSelect(driver_name_);
}

void ServiceRegistrationWindow::DelayTypeEntered() {
  // An index that maps to no type is treated as no delay, which then sends focus to the
  // return-trip box.
  const DelayType type = DelayTypeFromIndex(delay_type_->currentIndex()).value_or(DelayType::kNone);
  ApplyDelayEffect(ConfirmDelayType(ctx_.db, type));
  if (type == DelayType::kNone) return return_trip_->setFocus();
  FormKeys::FocusAndSelect(waiting_hours_);
}

void ServiceRegistrationWindow::WaitingHoursEntered() {
  if (waiting_hours_->text().isEmpty()) return;
  // Uses the rate left by the last delay effect; if no price can be computed, both box and focus
  // stay as they are.
  const std::optional<QString> price = WaitingPrice(ToAsciiDigits(waiting_hours_->text()), hourly_rate_);
  if (!price) return;
  waiting_price_->setText(*price);
  FormKeys::FocusAndSelect(waiting_price_);
}

void ServiceRegistrationWindow::WaitingPriceEntered() {
  if (waiting_price_->text().isEmpty()) return;
  const std::optional<QString> total =
      ServiceTotal(destination_price_->text(), waiting_price_->text(), QStringLiteral("0"), flower_charge_->text());
  if (!total) return;
  total_->setText(*total);
  SetPercentOf(*total);
  // When the delay type has disabled the return boxes, focus jumps to the temporary driver
  // instead.
  if (return_trip_->isEnabled()) return return_trip_->setFocus();
  FormKeys::FocusAndSelect(temporary_driver_);
}

void ServiceRegistrationWindow::ReturnTripEntered() {
  // An index that maps to no trip counts as none, which zeroes the return amount and recomputes
  // everything.
  const ReturnTrip trip = ReturnTripFromIndex(return_trip_->currentIndex()).value_or(ReturnTrip::kNone);
  if (trip == ReturnTrip::kNone) {
    return_amount_->setText(QStringLiteral("0"));
    if (Recompute(PercentSource::kUngated)) FormKeys::FocusAndSelect(percent_);
    return;
  }
  // The percent is refreshed from the current total before the return amount is derived from the
  // destination price.
  SetPercentOf(total_->text());
  const std::optional<QString> amount = ReturnAmount(trip, destination_price_->text(), ReadPricingSettings(ctx_.db));
  if (!amount) return;
  return_amount_->setText(*amount);
  FormKeys::FocusAndSelect(return_amount_);
}

void ServiceRegistrationWindow::ReturnAmountEntered() {
  if (return_amount_->text().isEmpty()) return;
  if (Recompute(PercentSource::kUngated)) FormKeys::FocusAndSelect(percent_);
}

void ServiceRegistrationWindow::CommissionPercentEntered() {
  if (percent_->text().isEmpty()) return;
  if (!Recompute(PercentSource::kTyped)) return;
  // After a typed percent, a correction goes to settlement and a new service to the driver name,
  // while from a call focus stays.
  if (opening_.mode == RegistrationMode::kEditService) return settlement_->setFocus();
  if (opening_.mode == RegistrationMode::kNewService) FormKeys::FocusAndSelect(driver_name_);
}

void ServiceRegistrationWindow::DriverNameEntered() {
  // In a correction, declining to change the driver keeps the stored one and moves on.
  if (opening_.mode == RegistrationMode::kEditService && !ctx_.prompter.Ask(rw::kAskChangeDriver)) {
    return FormKeys::FocusAndSelect(temporary_driver_);
  }
  try {
    // The queue offered depends on the destination price and the queue layout of the program
    // state.
    const QueueKind kind = DriverQueueKind(ctx_.db, destination_price_->text(), ctx_.state.queue_layout);
    if (!links_.pick_driver_from_queue) return;
    const std::optional<QueueDriverPick> pick = links_.pick_driver_from_queue(this, kind);
    if (!pick) return;
    driver_code_->setText(pick->code.trimmed());
    driver_name_->setText(pick->name);
    driver_telephone_->setText(pick->telephone);
    car_type_->setText(pick->car_type);
    car_color_->setText(pick->car_color);
    car_number_->setText(pick->car_number);
    FormKeys::FocusAndSelect(temporary_driver_);
  } catch (const std::exception& e) {
    qWarning() << "driver choice:" << e.what();
  }
}

namespace {

// The right a side window needs: the same as its button in the main window.
Permission RightOf(SideWindow window) {
  switch (window) {
    case SideWindow::kCustomerList: return Permission::kCustomers;
    case SideWindow::kDestinations: return Permission::kDestinations;
    case SideWindow::kTurnQueues: return Permission::kTurnsAndLeave;
    case SideWindow::kDriverList: return Permission::kDrivers;
  }
  // Reached only for a value outside the four listed windows.
  return Permission::kDailyServices;
}

}  // namespace

void ServiceRegistrationWindow::OpenSideWindow(SideWindow window) {
  // The right is checked again, not just the enabled state of the button.
  if (!links_.open_side_window || !ctx_.state.permissions.Allows(RightOf(window))) return;
  // `name_` is hidden while the side window runs and shown again after it returns.
  name_->hide();
  links_.open_side_window(this, window);
  name_->show();
}

// ---- save and cancel ------------------------------------------------------------------------

ServiceInput ServiceRegistrationWindow::Gather() const {
  ServiceInput in;
  in.work_date = ctx_.state.work_date;
  in.service_number = opening_.next_service_number;
  in.departure_time = departure_->text().trimmed();
  in.half_day = half_day_->currentText();
  // Written as 2 for by hand and 1 for from the list, the values `OpenCorrection` reads back.
  in.customer_source = by_hand_->isChecked() ? 2 : 1;
  in.customer_code = customer_code_;
  // Only the departure, name, family, telephone and driver code are trimmed; every other box is
  // stored as shown.
  in.name = name_->text().trimmed();
  in.family = family_->text().trimmed();
  in.telephone = Trimmed(telephone_);
  in.address = address_->toPlainText();
  in.temporary_address = temporary_address_->text();
  in.destination = destination_->text();
  in.destination_price = destination_price_->text();
  in.delay_type = delay_type_->currentIndex();
  in.waiting_hours = waiting_hours_->text();
  in.waiting_price = waiting_price_->text();
  in.flower_charge = flower_charge_->text();
  in.return_trip = return_trip_->currentIndex();
  in.return_amount = return_amount_->text();
  in.commission_percent = percent_->text();
  in.commission_amount = commission_->text();
  in.settlement = settlement_->currentText();
  in.total = total_->text();
  in.driver_code = Trimmed(driver_code_);
  in.driver_name = driver_name_->text();
  in.temporary_driver = temporary_driver_->text();
  in.driver_telephone = driver_telephone_->text();
  in.car_type = car_type_->text();
  in.car_color = car_color_->text();
  in.car_number = car_number_->text();
  return in;
}

void ServiceRegistrationWindow::SaveClicked() {
  // A second press (or Enter held down) while saving or after the save does nothing.
  if (saving_ || saved_row_ != 0) return;
  // The settings read for the commission can fail as the save would (the server gone): the same
  // refusal with its cause, and the window stays as it is for the next Save.
  std::optional<PricingSettings> pricing;
  try {
    // This read comes before `saving_` is set, so its failure leaves the window ready for another
    // Save.
    pricing = ReadPricingSettings(ctx_.db);
  } catch (const std::exception& e) {
    qWarning() << "service save failed:" << e.what();
    ctx_.prompter.Inform(WithFailureCause(rw::kMsgSaveFailed, e), PromptIcon::kError);
    return;
  }
  saving_ = true;
  // The percent and commission of the total as it is now, however the operator got here (a
  // destination picked with the mouse, a box left without Enter); a percent of his own stays.
  if (const auto c = CommissionAtSave(total_->text(), percent_->text(), *pricing, PercentSource::kUngated,
                                      ctx_.state.setting2)) {
    percent_->setText(c->percent);
    commission_->setText(c->amount);
  }
  const ServiceInput input = Gather();
  const QDateTime now = ctx_.clock();
  SaveResult result;
  // The caption is kept and restored, so the same button reads save or correct again after the
  // attempt.
  const QString caption = save_->text();
  save_->setText(rw::kSaving);
  if (opening_.mode == RegistrationMode::kEditService) {
    CorrectionInput c;
    c.service = input;
    c.row_number = opening_.service_row_number;
    c.remembered_time = remembered_time_;
    c.remembered_driver = remembered_driver_;
    // The administrator flag goes with the correction, and a non-administrator may get
    // `kNotAdministrator` back.
    c.is_administrator = ctx_.state.is_administrator;
    result = CorrectService(ctx_.db, c, links_, now);
  } else {
    std::optional<HandledCall> call;
    if (opening_.mode == RegistrationMode::kServiceFromCall && opening_.call) {
      // The call is copied and given the customer code and boxes as they are now, so a caller
      // whose details were edited is stored as typed.
      call = *opening_.call;
      call->customer_code = customer_code_;
      call->name = input.name;
      call->family = input.family;
      call->telephone = input.telephone;
      call->address = input.address;
    }
    result = RegisterService(ctx_.db, input, links_, now, call);
  }
  save_->setText(caption);
  saving_ = false;

  switch (result.status) {
    case SaveStatus::kSaved:
      // A non-zero row also blocks any further save in this window.
      saved_row_ = result.row_number;
      if (opening_.mode == RegistrationMode::kServiceFromCall && links_.show_today_calls) links_.show_today_calls();
      // The service is saved whatever the printer does.
      try {
        // A printing failure is only logged, and the dialog still closes as accepted.
        ServicePrintout(ctx_.db, links_, this, SlipOfService(input, ctx_.state.agency_name));
      } catch (const std::exception& e) {
        qWarning() << "service slip:" << e.what();
      }
      accept();
      return;
    case SaveStatus::kNotAdministrator:
    // Both refusals close the window as rejected with `saved_row_` still 0, so the opener gets 0.
    case SaveStatus::kSettledWithDriver:
      ctx_.prompter.Inform(result.message);
      reject();
      return;
    case SaveStatus::kFailed:
      // Rolled back; the window keeps its contents so the operator can save again.
      qWarning() << "service save failed:" << result.error;
      ctx_.prompter.Inform(WithFailureCause(rw::kMsgSaveFailed, result.cause), PromptIcon::kError);
      return;
    case SaveStatus::kIncomplete:
      // The message names the box that is missing or wrong, and the cursor goes to it.
      RefuseField(ctx_.prompter, BoxOf(result.incomplete_box), result.message);
      return;
    default:
      // Any other status shows its message, and the window stays open.
      ctx_.prompter.Inform(result.message);
      return;
  }
}

QWidget* ServiceRegistrationWindow::BoxOf(ServiceBox box) const {
  // The computed amounts are corrected through the boxes they are computed from.
  const std::pair<ServiceBox, QWidget*> boxes[] = {
      {&ServiceInput::family, family_},
      {&ServiceInput::total, destination_price_},
      {&ServiceInput::half_day, half_day_},
      {&ServiceInput::departure_time, departure_},
      {&ServiceInput::destination, destination_},
      {&ServiceInput::destination_price, destination_price_},
      {&ServiceInput::commission_percent, percent_},
      {&ServiceInput::commission_amount, percent_},
      {&ServiceInput::driver_name, driver_name_},
      {&ServiceInput::waiting_hours, waiting_hours_},
      {&ServiceInput::flower_charge, flower_charge_},
      {&ServiceInput::waiting_price, waiting_price_},
      {&ServiceInput::return_amount, return_amount_},
      {&ServiceInput::settlement, settlement_}};
  for (const auto& [member, widget] : boxes) {
    if (member == box) return widget;
  }
  // Any box not listed sends the cursor to the departure time.
  return departure_;
}

void ServiceRegistrationWindow::CancelClicked() {
  // Only a new service asks for confirmation before closing; a correction or a call cancels at
  // once.
  if (opening_.mode == RegistrationMode::kNewService && !ctx_.prompter.Ask(rw::kAskCancel)) return;
  reject();
}

qint64 OpenServiceRegistration(AppContext& ctx, const ServiceLinks& links, QWidget* parent,
                               const RegistrationOpening& opening) {
  ServiceRegistrationWindow window(ctx, links, opening, parent);
  // `exec` blocks until the dialog closes, so the row read next is final: 0 unless the save
  // succeeded.
  window.exec();
  return window.SavedRowNumber();
}

void RegisterRegistrationWindows(AppContext& ctx, const ServiceLinks& links) {
  // The opener keeps a pointer to `ctx`, so the context must outlive the registration.
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm15"), [c, links](QWidget* parent) {
    // A default opening is a new service with number 0, so the constructor computes the number.
    OpenServiceRegistration(*c, links, parent, RegistrationOpening{});
  });
  // This name is registered with an opener that does nothing.
  ctx.windows.Register(QStringLiteral("TForm54"), [](QWidget*) {});
}

}  // namespace cabdesk
