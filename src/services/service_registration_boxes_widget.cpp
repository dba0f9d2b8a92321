// The boxes of the service registration window and their layout, in groups, right to left.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "services/pricing_words.h"
#include "services/registration_words.h"
#include "services/service_registration_window.h"

namespace cabdesk {

namespace {

namespace rw = reg_words;

// A box whose value comes from a list: typed keys other than Backspace, "." and Enter are
// dropped, so the box can only be emptied and then filled by the picker.
class ListOnlyKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Only key presses are judged; every other event passes through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // Keys that produce no text, such as arrows, Tab and modifiers, pass, so moving through the
    // box still works. Backspace, Return, Enter and "." pass as well.
    if (k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return ||
        k->key() == Qt::Key_Enter || k->text() == QStringLiteral(".")) {
      return false;
    }
    // Returning true swallows the key, so a typed letter such as "a" never reaches the box and its
    // text can change only through code or by erasing.
    return true;
  }
};

// Each box gets the object name passed in. Read-only boxes still show whatever the window's code
// puts in them.
QLineEdit* Box(QWidget* parent, const char* name, bool read_only = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(read_only);
  return e;
}

// Digits typed on any keyboard (ASCII, Persian, Arabic-Indic), at most `count`.
QLineEdit* DigitBox(QWidget* parent, const char* name, int count, const QString& extra = QString()) {
  QLineEdit* e = Box(parent, name);
  // `extra` is placed inside the character class and `count` is the upper bound. For example,
  // count 13 allows up to thirteen digits of any of the three digit sets. Passing "." lets "1.5"
  // through. The lower bound 0 keeps an empty box acceptable.
  const QString pattern = QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669%1]{0,%2}").arg(extra).arg(count);
  // The validator is parented to the box, so it lives as long as the box.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
  return e;
}

QComboBox* List(QWidget* parent, const char* name, const QStringList& entries) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(entries);
  return c;
}

QToolButton* SmallButton(QWidget* parent, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QStringLiteral("..."));
  // NoFocus keeps Tab moving from box to box and skipping the "..." buttons.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// One row of a group: caption, box (with its button), and a unit after it.
void Row(QGridLayout* grid, const QString& caption, QWidget* box, QWidget* button = nullptr,
         const QString& unit = QString()) {
  // Each call lands below the rows already in the grid, so the order of Row calls is the order on
  // screen. Column 0 holds the caption, 1 the box, 2 the button and 3 the unit.
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(caption), row, 0);
  grid->addWidget(box, row, 1);
  if (button) grid->addWidget(button, row, 2);
  if (!unit.isEmpty()) grid->addWidget(new QLabel(unit), row, 3);
}

}  // namespace

void ServiceRegistrationWindow::BuildBoxes() {
  // One filter, parented to the window, serves both list-only boxes below.
  auto* list_only = new ListOnlyKeys(this);

  auto* times = new QGroupBox(this);
  auto* times_grid = new QGridLayout(times);
  departure_ = Box(times, "MaskEdit1");
  // The mask makes the first hour digit optional and shows blanks as spaces. This is why the save
  // check trims the time and requires five characters.
  departure_->setInputMask(QStringLiteral("90:00; "));
  half_day_ = List(times, "ComboBox4", {rw::kMorning, rw::kAfternoon});
  // The return time and date boxes are read-only: they only show values and are never typed into.
  return_time_ = Box(times, "MaskEdit2", true);
  return_date_ = Box(times, "MaskEdit6", true);
  Row(times_grid, rw::kLabelDepartureTime, departure_, half_day_);
  Row(times_grid, rw::kLabelReturnTime, return_time_);
  Row(times_grid, rw::kLabelReturnDate, return_date_);

  auto* customer = new QGroupBox(this);
  auto* customer_grid = new QGridLayout(customer);
  from_list_ = new QRadioButton(rw::kCustomerFromList, customer);
  from_list_->setObjectName(QStringLiteral("RadioButton1"));
  by_hand_ = new QRadioButton(rw::kCustomerByHand, customer);
  by_hand_->setObjectName(QStringLiteral("RadioButton2"));
  // The two radio buttons take row 0, two columns each, above the rows that Row adds.
  customer_grid->addWidget(from_list_, 0, 0, 1, 2);
  customer_grid->addWidget(by_hand_, 0, 2, 1, 2);
  name_ = Box(customer, "Edit2");
  customer_button_ = SmallButton(customer, "SpeedButton1");
  family_ = Box(customer, "Edit5");
  address_ = new QPlainTextEdit(customer);
  address_->setObjectName(QStringLiteral("Memo1"));
  address_->setFixedHeight(60);
  // Tab moves to the next box instead of inserting a tab into the address.
  address_->setTabChangesFocus(true);
  telephone_ = DigitBox(customer, "MaskEdit3", 13);
  temporary_address_ = Box(customer, "Edit4");
  Row(customer_grid, rw::kLabelCustomerName, name_, customer_button_);
  Row(customer_grid, rw::kLabelCustomerFamily, family_);
  Row(customer_grid, rw::kLabelCustomerAddress, address_);
  Row(customer_grid, rw::kLabelTelephone, telephone_);
  Row(customer_grid, rw::kLabelTemporaryAddress, temporary_address_);
  // The customer's boxes take the group's width: a name, a family, an address are long.
  customer_grid->setColumnStretch(1, 1);
  // The same minimum width applies to every box in the customer group, including the multi-line
  // address.
  for (QWidget* box : std::initializer_list<QWidget*>{name_, family_, address_, telephone_, temporary_address_}) {
    box->setMinimumWidth(240);
  }

  auto* price = new QGroupBox(this);
  auto* price_grid = new QGridLayout(price);
  destination_ = Box(price, "Edit1");
  // The destination can only be erased by keys and filled through its "..." button's picker.
  destination_->installEventFilter(list_only);
  destination_button_ = SmallButton(price, "SpeedButton2");
  destination_price_ = DigitBox(price, "MaskEdit9", kMaxAmountDigits);
  delay_type_ = List(price, "ComboBox3", words::DelayTypeEntries());
  waiting_price_ = DigitBox(price, "MaskEdit10", kMaxAmountDigits);
  // Waiting hours accept "." besides digits, up to nine characters, so a fractional hour can be
  // typed.
  waiting_hours_ = DigitBox(price, "MaskEdit7", 9, QStringLiteral("."));
  // The flower charge is read-only, yet the save still requires it to be non-blank.
  flower_charge_ = Box(price, "MaskEdit8", true);
  return_trip_ = List(price, "ComboBox1", words::ReturnTripEntries());
  return_amount_ = DigitBox(price, "MaskEdit11", kMaxAmountDigits);
  percent_ = Box(price, "Edit8");
  // The commission amount is read-only; only the percent beside it can be typed.
  commission_ = Box(price, "Edit9", true);
  // The not-settled word comes first, so it is what the list shows before the user picks.
  settlement_ = List(price, "ComboBox2", {rw::kSettledNot, rw::kSettled});
  total_ = DigitBox(price, "Edit11", kMaxAmountDigits);
  Row(price_grid, rw::kLabelDestination, destination_, destination_button_);
  Row(price_grid, rw::kLabelDestinationPrice, destination_price_, nullptr, rw::kRial);
  Row(price_grid, words::kDelayTypeCaption, delay_type_);
  Row(price_grid, rw::kLabelWaitingPrice, waiting_price_, nullptr, rw::kRial);
  Row(price_grid, rw::kLabelWaitingHours, waiting_hours_, nullptr, rw::kHour);
  Row(price_grid, rw::kLabelFlowerCharge, flower_charge_);
  Row(price_grid, words::kReturnTripCaption, return_trip_);
  Row(price_grid, rw::kLabelReturnAmount, return_amount_, nullptr, rw::kRial);
  Row(price_grid, rw::kLabelCommissionPercent, percent_, nullptr, QStringLiteral("%"));
  Row(price_grid, rw::kLabelCommissionAmount, commission_);
  Row(price_grid, rw::kLabelSettlement, settlement_);
  Row(price_grid, rw::kLabelTotal, total_, nullptr, rw::kRial);

  auto* driver = new QGroupBox(this);
  auto* driver_grid = new QGridLayout(driver);
  // The driver code can't be typed; it sits beside its own "..." button.
  driver_code_ = Box(driver, "Edit3", true);
  driver_code_button_ = SmallButton(driver, "SpeedButton4");
  driver_name_ = Box(driver, "Edit10");
  // Like the destination, the driver name is list-only and is filled through its button.
  driver_name_->installEventFilter(list_only);
  driver_name_button_ = SmallButton(driver, "SpeedButton3");
  temporary_driver_ = Box(driver, "Edit12");
  driver_telephone_ = Box(driver, "MaskEdit5", true);
  car_type_ = Box(driver, "Edit13", true);
  car_color_ = Box(driver, "Edit14", true);
  car_number_ = Box(driver, "MaskEdit4", true);
  Row(driver_grid, rw::kLabelDriverCode, driver_code_, driver_code_button_);
  Row(driver_grid, rw::kLabelDriverName, driver_name_, driver_name_button_);
  Row(driver_grid, rw::kLabelTemporaryDriver, temporary_driver_);
  Row(driver_grid, rw::kLabelTelephone, driver_telephone_);
  Row(driver_grid, rw::kLabelCarType, car_type_);
  Row(driver_grid, rw::kLabelCarColor, car_color_);
  Row(driver_grid, rw::kLabelCarNumber, car_number_);
  // Column 1 takes the driver group's spare width, as in the customer group.
  driver_grid->setColumnStretch(1, 1);
  driver_name_->setMinimumWidth(200);

  save_ = new QPushButton(rw::kButtonSave, this);
  save_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(rw::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn5"));

  // Times, customer and driver are stacked in one column placed beside the price group, and the
  // button row sits under both.
  auto* left = new QVBoxLayout;
  left->addWidget(times);
  left->addWidget(customer);
  left->addWidget(driver);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addWidget(price);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  // The stretch after the buttons keeps Save and Cancel together at the leading side.
  buttons->addStretch();
  auto* root = new QVBoxLayout(this);
  root->addLayout(columns);
  root->addLayout(buttons);
}

}  // namespace cabdesk
