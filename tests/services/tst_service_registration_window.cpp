// The registration window TForm15 driven from the keyboard, offscreen, with the pickers faked.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include "shell/program_state.h"

#include "services/registration_fixture.h"
#include "services/service_registration_window.h"
#include "support/test_support.h"
#include "ui/form_keys.h"

using namespace cabdesk;
namespace rw = cabdesk::reg_words;

// QueueKind travels through QueueKindOfThePicker's data column and into the picker_kinds
// comparison.
Q_DECLARE_METATYPE(cabdesk::QueueKind)

namespace {

// The fixture is one application database holding service settings and a waiting driver 7. Its
// links have pickers that return fixed picks and count how often they open.
struct Fixture {
  testing::TestApp app;
  ServiceLinks links;
  std::vector<QueueKind> picker_kinds;
  int destination_picks = 0;
  int printed = 0;

  Fixture() {
    // These are the service settings the window reads. "2" is the fixed percent 5, "3" is the
    // queue threshold 1000, and "16" is the total of 800 from which the percent becomes 10. "17"
    // set to 1 asks for a preview.
    app.db.Run(QStringLiteral(R"(Update Service Set "2"=5, "3"=1000, "15"=50000, "16"=800, "17"=1)"));
    testing::AddWaitingDriver(app.db, QStringLiteral("7"), QStringLiteral("Ali K"));
    // FailedSaveKeepsTheWindowOpen wraps this marking function so it throws after the rows are
    // written.
    links.mark_queue_rows = testing::MarkRows;
    // The customer picker always returns customer 12 with the family Amini, a phone number and an
    // address.
    links.pick_customer = [](QWidget*) {
      return std::optional<CustomerPick>(CustomerPick{12, QStringLiteral("Reza"), QStringLiteral("Amini"),
                                                      QStringLiteral("0211234567"), QStringLiteral("Street 1")});
    };
    // The destination picker counts its openings and always returns Airport from Center at a price
    // of 1500.
    links.pick_destination = [this](QWidget*) {
      ++destination_picks;
      return std::optional<DestinationPick>(
          DestinationPick{QStringLiteral("Center"), QStringLiteral("Airport"), QStringLiteral("1500")});
    };
    // Each queue opening records the QueueKind the window asked for and returns driver 7 with his
    // car.
    links.pick_driver_from_queue = [this](QWidget*, QueueKind kind) {
      picker_kinds.push_back(kind);
      return std::optional<QueueDriverPick>(QueueDriverPick{QStringLiteral("7"), QStringLiteral("Ali K"),
                                                            QStringLiteral("0912"), QStringLiteral("Pride"),
                                                            QStringLiteral("White"), QStringLiteral("12B345")});
    };
    links.print_slip = [this](QWidget*, const ServiceSlip&, SlipOutput) { ++printed; };
  }

  // Shows the window and runs one event pass, so focus has landed before the first check.
  std::unique_ptr<ServiceRegistrationWindow> Open(RegistrationOpening opening = {}) {
    auto w = std::make_unique<ServiceRegistrationWindow>(app.ctx, links, opening);
    w->show();
    QTest::qWait(0);
    return w;
  }
  int Services() const { return app.db.Scalar(QStringLiteral("Select count(*) From KarRozA")).toInt(); }
};

// Find stops the whole run through qFatal when no control has the name. A renamed control
// therefore ends the run at once instead of causing a null dereference.
template <typename T>
T* Find(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("no control %s", name);
  return c;
}
QLineEdit* Edit(QWidget* w, const char* name) { return Find<QLineEdit>(w, name); }
void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
// The window argument is ignored. The result is always the application's focus widget.
QWidget* Focused(QWidget*) { return QApplication::focusWidget(); }
// setFocus followed by one event pass, so the focus change has been processed before the next key.
void Focus(QWidget* w) {
  w->setFocus();
  QTest::qWait(0);
}

}  // namespace

class ServiceRegistrationWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A new service opens with the departure 10:00, the morning word, the unknown destination and
  // the agency origin. ComboBox2 is off and the customer-from-list radio is checked.
  void NewServiceOpensOnAnUnknownDestination() {
    Fixture f;
    auto w = f.Open();
    QCOMPARE(w->windowTitle(), rw::kCaptionNewService);
    QCOMPARE(Edit(w.get(), "MaskEdit1")->text(), QStringLiteral("10:00"));
    QCOMPARE(Find<QComboBox>(w.get(), "ComboBox4")->currentText(), rw::kMorning);
    QCOMPARE(Edit(w.get(), "Edit1")->text(), rw::kUnknownDestination);
    QCOMPARE(Edit(w.get(), "Edit4")->text(), rw::kAgencyOrigin);
    QVERIFY(!Find<QComboBox>(w.get(), "ComboBox2")->isEnabled());
    QVERIFY(Find<QRadioButton>(w.get(), "RadioButton1")->isChecked());

    // Enter on "نامعلوم" jumps to the driver; no picker opens.
    QLineEdit* destination = Edit(w.get(), "Edit1");
    Focus(destination);
    Enter(destination);
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit10"));
    QCOMPARE(f.destination_picks, 0);

    // Letters cannot be typed; emptied with Backspace, Enter opens the destination picker.
    Focus(destination);
    // end(false) puts the cursor after the word without selecting it, so the typed x would be
    // appended, not replace the word.
    destination->end(false);
    QTest::keyClicks(destination, QStringLiteral("x"));
    QCOMPARE(destination->text(), rw::kUnknownDestination);
    // One Backspace per character of the unknown-destination word empties the box.
    for (int i = 0; i < rw::kUnknownDestination.size(); ++i) QTest::keyClick(destination, Qt::Key_Backspace);
    QCOMPARE(destination->text(), QString());
    Enter(destination);
    QCOMPARE(f.destination_picks, 1);
    QCOMPARE(destination->text(), QStringLiteral("Airport"));
    QCOMPARE(Edit(w.get(), "MaskEdit9")->text(), QStringLiteral("1500"));
    QCOMPARE(Edit(w.get(), "Edit11")->text(), QStringLiteral("1500"));
    QCOMPARE(Edit(w.get(), "Edit8")->text(), QStringLiteral("5"));  // the fixed percent, field "2"
    // 75 is 5 percent of 1500.
    QCOMPARE(Edit(w.get(), "Edit9")->text(), QStringLiteral("75"));
    QCOMPARE(Edit(w.get(), "Edit4")->text(), rw::kAgencyOrigin);  // kept: it was not empty
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "MaskEdit9"));

    // Confirming the price applies the ten-percent rule.
    Enter(Edit(w.get(), "MaskEdit9"));
    // Confirming 1500 applies 10 percent, because 1500 is at least the 800 of setting "16", which
    // gives 150.
    QCOMPARE(Edit(w.get(), "Edit8")->text(), QStringLiteral("10"));
    QCOMPARE(Edit(w.get(), "Edit9")->text(), QStringLiteral("150"));
  }

  // The percent and commission saved are those of the final total, however the destination came:
  // picked with the mouse and saved at once, or its price confirmed with Enter; a typed percent
  // stays the operator's. Fixed percent 5, 10 from 800 up; the destination costs 1500.
  void CommissionOfTheFinalTotalAtSave_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("commission");
    // The mouse row saves without pressing Enter on the price. The 10 and the 150 must therefore
    // be computed by the save itself.
    QTest::newRow("picked and saved with the mouse") << "mouse" << "10" << "150";
    QTest::newRow("price confirmed with Enter") << "enter" << "10" << "150";
    // A typed 7 is kept as the operator's choice: 7 percent of 1500 is 105.
    QTest::newRow("percent typed") << "typed" << "7" << "105";
  }
  void CommissionOfTheFinalTotalAtSave() {
    QFETCH(QString, how);
    QFETCH(QString, percent);
    Fixture f;
    auto w = f.Open();
    Enter(Find<QRadioButton>(w.get(), "RadioButton1"));  // the customer picker
    QLineEdit* destination = Edit(w.get(), "Edit1");
    // With the destination box cleared, Enter opens the picker instead of jumping to the driver.
    destination->clear();
    Focus(destination);
    Enter(destination);  // the destination picker
    QCOMPARE(f.destination_picks, 1);
    QCOMPARE(Edit(w.get(), "Edit8")->text(), QStringLiteral("5"));  // the fixed percent until confirmed
    if (how == QLatin1String("enter")) {
      Focus(Edit(w.get(), "MaskEdit9"));
      Enter(Edit(w.get(), "MaskEdit9"));
    }
    if (how == QLatin1String("typed")) {
      Edit(w.get(), "Edit8")->clear();
      QTest::keyClicks(Edit(w.get(), "Edit8"), percent);
    }
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));  // the queue picker
    // click() presses the save button directly, which is the mouse path for every row.
    Find<QPushButton>(w.get(), "BitBtn2")->click();
    QCOMPARE(f.Services(), 1);
    QSqlQuery q = f.app.db.Run(QStringLiteral("Select DKomo, Komo, Price From KarRozA"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QStringLiteral("1500"));
    QCOMPARE(q.value(0).toString(), percent);
    // QTEST reads the expected commission straight from the data column, without a QFETCH.
    QTEST(q.value(1).toString(), "commission");
  }

  // A side button opens what its main-window button opens, under the same right: without it the
  // button is off and its window does not open.
  void SideButtonsFollowTheRights_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("right");
    QTest::newRow("customers") << "SpeedButton1" << int(Permission::kCustomers);
    QTest::newRow("destinations") << "SpeedButton2" << int(Permission::kDestinations);
    QTest::newRow("turn queues") << "SpeedButton3" << int(Permission::kTurnsAndLeave);
    QTest::newRow("drivers") << "SpeedButton4" << int(Permission::kDrivers);
  }
  void SideButtonsFollowTheRights() {
    QFETCH(QString, button);
    QFETCH(int, right);
    for (bool allowed : {true, false}) {
      Fixture f;
      int opened = 0;
      f.links.open_side_window = [&](QWidget*, SideWindow) { ++opened; };
      // Rights are numbered from 1, so right - 1 indexes the allowed array.
      f.app.state.permissions.allowed[right - 1] = allowed;
      auto w = f.Open();
      auto* b = w->findChild<QToolButton*>(button);
      QVERIFY(b);
      QCOMPARE(b->isEnabled(), allowed);
      // click() on a disabled button does nothing. The clicked signal emitted next reaches the
      // handler anyway, so the handler must check the right itself for opened to stay at 0.
      b->click();
      Q_EMIT b->clicked();  // as a shortcut would
      QCOMPARE(opened > 0, allowed);
    }
  }

  // The whole road from the departure time to the save button, by Enter alone.
  void EnterOrderSavesAService() {
    Fixture f;
    auto w = f.Open();
    QLineEdit* departure = Edit(w.get(), "MaskEdit1");
    QCOMPARE(QApplication::focusWidget(), departure);
    departure->clear();
    // A single digit is refused: the departure message appears and focus stays in the box.
    QTest::keyClicks(departure, QStringLiteral("2"));
    Enter(departure);
    QCOMPARE(f.app.prompter.messages.value(0), rw::kMsgDepartureTime);
    QCOMPARE(QApplication::focusWidget(), departure);
    departure->clear();
    // 0905 is read as 09:05 and is stored below with the morning word.
    QTest::keyClicks(departure, QStringLiteral("0905"));
    Enter(departure);
    QCOMPARE(QApplication::focusWidget(), Find<QComboBox>(w.get(), "ComboBox4"));
    Enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), Find<QRadioButton>(w.get(), "RadioButton1"));
    Enter(QApplication::focusWidget());  // the customer picker fills the customer
    QCOMPARE(Edit(w.get(), "Edit5")->text(), QStringLiteral("Amini"));
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit4"));
    Enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit1"));
    // Enter on the unknown destination goes straight to the driver box and opens no picker.
    Enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit10"));
    Enter(QApplication::focusWidget());  // the queue picker
    QCOMPARE(Edit(w.get(), "Edit3")->text(), QStringLiteral("7"));
    QCOMPARE(Edit(w.get(), "Edit13")->text(), QStringLiteral("Pride"));
    // The queue pick fills the driver code and the car. Enter then leads from Edit12 to the save
    // button.
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit12"));
    Enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(w.get(), "BitBtn2"));
    // Enter held down: the save runs once.
    for (int i = 0; i < 3; ++i) Enter(Find<QPushButton>(w.get(), "BitBtn2"));
    // After three Enters and a click there is still one service. The only prompter message is the
    // earlier departure refusal.
    Find<QPushButton>(w.get(), "BitBtn2")->click();

    QCOMPARE(f.Services(), 1);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(f.printed, 1);  // setting "17" is 1: preview
    QCOMPARE(f.app.prompter.messages.size(), 1);
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Timeo From KarRozA")).toString(),
             QStringLiteral("09:05 ") + rw::kMorning);
    // Code_M 12 is the picked customer's code.
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Code_M From KarRozA")).toInt(), 12);
  }

  // Waiting and return charges entered by Enter add up to the total and its commission.
  void ChargesAddUpToTheTotal() {
    Fixture f;
    // Settings "4" (200) and "6" (40) feed the waiting price and the return amount.
    f.app.db.Run(QStringLiteral(R"(Update Service Set "4"=200, "6"=40)"));
    auto w = f.Open();
    QLineEdit* price = Edit(w.get(), "MaskEdit9");
    price->setText(QStringLiteral("400"));
    auto* delay = Find<QComboBox>(w.get(), "ComboBox3");
    Focus(delay);
    // Index 1 of the delay box leads Enter on to the hours box MaskEdit7.
    delay->setCurrentIndex(1);
    Enter(delay);
    QCOMPARE(Focused(w.get()), Edit(w.get(), "MaskEdit7"));
    QTest::keyClicks(Edit(w.get(), "MaskEdit7"), QStringLiteral("1.5"));
    Enter(Edit(w.get(), "MaskEdit7"));
    // 1.5 hours at 200 give 300.
    QCOMPARE(Edit(w.get(), "MaskEdit10")->text(), QStringLiteral("300"));
    QCOMPARE(Focused(w.get()), Edit(w.get(), "MaskEdit10"));
    Enter(Edit(w.get(), "MaskEdit10"));
    // The price 400 plus the waiting 300 give a total of 700.
    QCOMPARE(Edit(w.get(), "Edit11")->text(), QStringLiteral("700"));
    auto* trip = Find<QComboBox>(w.get(), "ComboBox1");
    QCOMPARE(Focused(w.get()), trip);
    trip->setCurrentIndex(1);
    Enter(trip);
    // The return amount 160 comes from setting "6" (40) and the price 400.
    QCOMPARE(Edit(w.get(), "MaskEdit11")->text(), QStringLiteral("160"));
    Enter(Edit(w.get(), "MaskEdit11"));
    // 400 + 300 + 160 = 860. At 800 or more the percent is 10, so the commission is 86.
    QCOMPARE(Edit(w.get(), "Edit11")->text(), QStringLiteral("860"));
    QCOMPARE(Edit(w.get(), "Edit8")->text(), QStringLiteral("10"));
    QCOMPARE(Edit(w.get(), "Edit9")->text(), QStringLiteral("86"));
    QCOMPARE(Focused(w.get()), Edit(w.get(), "Edit8"));
  }

  void ServiceFromCall_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("focus");
    QTest::newRow("known caller") << QStringLiteral("Sara") << QStringLiteral("Edit1");
    QTest::newRow("unknown caller") << rw::kUnknownCaller << QStringLiteral("Edit2");
  }
  void ServiceFromCall() {
    QFETCH(QString, caller);
    QFETCH(QString, focus);
    Fixture f;
    QList<HandledCall> removed;
    int reloads = 0;
    f.links.remove_handled_call = [&](Database&, const HandledCall& c) { removed << c; };
    f.links.show_today_calls = [&] { ++reloads; };
    // The day's services so far end at number 2.
    f.app.db.Run(QStringLiteral("Insert Into KarRozA (RR, R, Tarekh, TimeI) Values (1, 2, :P1, '15:00 x')"),
                 {{QStringLiteral(":P1"), f.app.state.work_date}});
    RegistrationOpening opening;
    opening.mode = RegistrationMode::kServiceFromCall;
    opening.next_service_number = 3;
    opening.call = HandledCall{58, 4, 2, caller, QStringLiteral("Nik"), QStringLiteral("0215555"), QStringLiteral("Street 5")};
    auto w = f.Open(opening);
    // A known caller moves focus to the destination. The unknown-caller word leaves the name box
    // empty and focuses it for typing.
    QCOMPARE(Focused(w.get())->objectName(), focus);
    QCOMPARE(Edit(w.get(), "Edit5")->text(), QStringLiteral("Nik"));
    if (caller == rw::kUnknownCaller) {
      QCOMPARE(Edit(w.get(), "Edit2")->text(), QString());
      QTest::keyClicks(Edit(w.get(), "Edit2"), QStringLiteral("Mina"));
    }
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));
    // SaveClicked is called directly rather than through the button.
    w->SaveClicked();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0].customer_code, 58);
    QCOMPARE(removed[0].call_number * 10 + removed[0].line, 42);
    // The removed call carries the name as saved: the typed Mina replaces the unknown-caller word.
    QCOMPARE(removed[0].name, caller == rw::kUnknownCaller ? QStringLiteral("Mina") : caller);
    QCOMPARE(reloads, 1);
    // The saved R is the opening's next number, 3.
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select R From KarRozA where Code_R='7'")).toInt(), 3);
  }

  void CustomerChecks() {
    Fixture f;
    auto w = f.Open();
    QRadioButton* by_hand = Find<QRadioButton>(w.get(), "RadioButton2");
    Focus(by_hand);
    // Enter on the by-hand radio checks it, empties the customer boxes and focuses the name box.
    Enter(by_hand);
    QVERIFY(by_hand->isChecked());
    QCOMPARE(Edit(w.get(), "Edit4")->text(), QString());  // the five boxes are cleared
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit2"));
    // An empty name passes on to the family box. The empty family is then refused with its message
    // and keeps focus.
    Enter(QApplication::focusWidget());
    Enter(QApplication::focusWidget());  // empty family name
    QCOMPARE(f.app.prompter.messages, QStringList{rw::kMsgFamilyMissing});
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit5"));
    QTest::keyClicks(Edit(w.get(), "Edit5"), QStringLiteral("Amini"));
    Enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), Find<QPlainTextEdit>(w.get(), "Memo1"));
    // An empty address is refused with its own message.
    Enter(QApplication::focusWidget());
    QCOMPARE(f.app.prompter.messages.last(), rw::kMsgAddressMissing);
    // Ctrl walks back: address -> family -> name -> the checked radio button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), Edit(w.get(), "Edit5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Control);
    // Two more Ctrl presses walk from the family to the name and then to the radio.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), by_hand);
  }

  void QueueKindOfThePicker_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QueueKind>("kind");
    QTest::newRow("at field 3") << QStringLiteral("1000") << 0 << QueueKind::kOutOfCity;
    QTest::newRow("one rial less") << QStringLiteral("999") << 0 << QueueKind::kInCity;
    QTest::newRow("one-part layout") << QStringLiteral("999") << 1 << QueueKind::kOutOfCity;
  }
  void QueueKindOfThePicker() {
    QFETCH(QString, price);
    QFETCH(int, layout);
    QFETCH(QueueKind, kind);
    Fixture f;
    // Layout 1 gives the out-of-city queue even at 999.
    f.app.state.queue_layout = layout;
    auto w = f.Open();
    // Enter on the driver box opens the queue picker once, asking for the kind this price selects.
    Edit(w.get(), "MaskEdit9")->setText(price);
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));
    QCOMPARE(f.picker_kinds, std::vector<QueueKind>{kind});
  }

  // A price box that does not hold a whole number stops the recomputation; nothing breaks.
  void UnreadablePriceStopsTheRecomputation_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters in the return amount") << QStringLiteral("MaskEdit11") << QStringLiteral("12a");
    QTest::newRow("overlong return amount") << QStringLiteral("MaskEdit11") << QStringLiteral("1234567890123456789");
    QTest::newRow("letters in the waiting price") << QStringLiteral("MaskEdit10") << QStringLiteral("x");
    QTest::newRow("letters in the price") << QStringLiteral("MaskEdit9") << QStringLiteral("abc");
  }
  void UnreadablePriceStopsTheRecomputation() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    Fixture f;
    auto w = f.Open();
    // toLatin1 turns the column's box name into the char pointer that Edit takes.
    QLineEdit* e = Edit(w.get(), box.toLatin1().constData());
    e->setText(text);
    Focus(e);
    Enter(e);
    // The total and the commission stay at 0, because the unreadable box stopped the
    // recomputation.
    QCOMPARE(Edit(w.get(), "Edit11")->text(), QStringLiteral("0"));
    QCOMPARE(Edit(w.get(), "Edit9")->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), e);
    // The same box at save time is refused with the one message.
    w->SaveClicked();
    QCOMPARE(f.Services(), 0);
  }

  // A customer picked from the list, then one typed by hand: the service is not stored under
  // the picked customer's code.
  void HandTypedCustomerDropsThePickedCode_data() {
    QTest::addColumn<bool>("pick_first");
    QTest::newRow("picked, then typed by hand") << true;
    QTest::newRow("typed by hand only") << false;
    // The third row has the same pick_first as the first. Its data tag, which contains "mouse",
    // chooses the mouse path.
    QTest::newRow("picked, then by hand with the mouse") << true;
  }
  void HandTypedCustomerDropsThePickedCode() {
    QFETCH(bool, pick_first);
    Fixture f;
    auto w = f.Open();
    if (pick_first) {
      Enter(Find<QRadioButton>(w.get(), "RadioButton1"));
      QCOMPARE(w->CurrentCustomerCode(), 12);
    }
    QRadioButton* by_hand = Find<QRadioButton>(w.get(), "RadioButton2");
    if (QString(QTest::currentDataTag()).contains(QStringLiteral("mouse"))) {
      QTest::mouseClick(by_hand, Qt::LeftButton);
      QVERIFY(by_hand->isChecked());
      // After the mouse click, the test empties the name and family boxes itself before typing.
      for (const char* box : {"Edit2", "Edit5"}) Edit(w.get(), box)->clear();
    } else {
      Focus(by_hand);
      Enter(by_hand);
    }
    QTest::keyClicks(Edit(w.get(), "Edit2"), QStringLiteral("Mina"));
    QTest::keyClicks(Edit(w.get(), "Edit5"), QStringLiteral("Sadeghi"));
    Find<QPlainTextEdit>(w.get(), "Memo1")->setPlainText(QStringLiteral("Street 9"));
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));
    w->SaveClicked();
    QCOMPARE(f.Services(), 1);
    // Code_M 0 and SM 2: once the customer is typed by hand, even after a pick, the service keeps
    // no customer code.
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Code_M From KarRozA")).toInt(), 0);
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select SM From KarRozA")).toInt(), 2);
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Family From KarRozA")).toString(), QStringLiteral("Sadeghi"));
  }

  // A refused save names the box at fault after the message, and the cursor goes to it.
  void SaveRefusalNamesTheBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("family cleared") << QStringLiteral("Edit5") << QString();
    QTest::newRow("letters in the price") << QStringLiteral("MaskEdit9") << QStringLiteral("abc");
    QTest::newRow("letters in the waiting price") << QStringLiteral("MaskEdit10") << QStringLiteral("x");
    QTest::newRow("letters in the return amount") << QStringLiteral("MaskEdit11") << QStringLiteral("12a");
  }
  void SaveRefusalNamesTheBox() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    Fixture f;
    auto w = f.Open();
    // The window is made active and awaited, so QApplication::focusWidget reports this window's
    // boxes.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    Enter(Find<QRadioButton>(w.get(), "RadioButton1"));  // the customer from the list
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));  // the driver from the queue
    QLineEdit* e = Edit(w.get(), box.toLatin1().constData());
    e->setText(text);
    w->SaveClicked();
    // LabelOf gives the box's caption. The refusal message is the incomplete message, a newline,
    // then that caption.
    const QString label = FormKeys::LabelOf(e);
    QVERIFY(!label.isEmpty());
    QCOMPARE(f.app.prompter.messages, QStringList{rw::kMsgIncomplete + QLatin1Char('\n') + label});
    QCOMPARE(QApplication::focusWidget(), e);
    QVERIFY(w->isVisible());
    QCOMPARE(f.Services(), 0);
  }

  void FailedSaveKeepsTheWindowOpen() {
    Fixture f;
    // The marking runs and then throws, so the save fails after it has written queue rows.
    f.links.mark_queue_rows = [](Database& d, const QString& c, const QString& word) {
      testing::MarkRows(d, c, word);
      throw DbError(QStringLiteral("disk full"));
    };
    auto w = f.Open();
    Enter(Find<QRadioButton>(w.get(), "RadioButton1"));
    Focus(Edit(w.get(), "Edit10"));
    Enter(Edit(w.get(), "Edit10"));
    w->SaveClicked();
    QVERIFY(w->isVisible());
    QCOMPARE(f.app.prompter.messages, QStringList{rw::kMsgSaveFailed});
    QCOMPARE(f.Services(), 0);
    // The typed input is kept, the button reads save again, and driver 7's InputC row is back to
    // the in word, so the marking was undone.
    QCOMPARE(Edit(w.get(), "Edit5")->text(), QStringLiteral("Amini"));
    QCOMPARE(Find<QPushButton>(w.get(), "BitBtn2")->text(), rw::kButtonSave);
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Vazeat From InputC where Code='7'")).toString(), rw::kQueueIn);
  }

  void CancelAsksInANewService() {
    Fixture f;
    auto w = f.Open();
    // The first Escape is answered false and keeps the window open. The second is answered true
    // and closes it.
    f.app.prompter.answers = {false};
    QTest::keyClick(Edit(w.get(), "MaskEdit1"), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(f.app.prompter.questions, QStringList{rw::kAskCancel});
    f.app.prompter.answers = {true};
    QTest::keyClick(Edit(w.get(), "MaskEdit1"), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
  }

  void CorrectionIsForAdministrators_data() {
    QTest::addColumn<bool>("administrator");
    QTest::newRow("ordinary user") << false;
    QTest::newRow("administrator") << true;
  }
  void CorrectionIsForAdministrators() {
    QFETCH(bool, administrator);
    Fixture f;
    testing::RegistrationDb seed;  // only for its ready-made input
    ServiceInput in = seed.Input();
    // The input takes the application's work date, so the window finds the service on its own day.
    in.work_date = f.app.state.work_date;
    QCOMPARE(RegisterService(f.app.db, in, f.links, f.app.now).status, SaveStatus::kSaved);
    f.app.state.is_administrator = administrator;
    RegistrationOpening opening;
    // kEditService opens row 1 for correction.
    opening.mode = RegistrationMode::kEditService;
    opening.service_row_number = 1;
    auto w = f.Open(opening);
    QCOMPARE(w->windowTitle(), rw::kCaptionEditService);
    QCOMPARE(Edit(w.get(), "MaskEdit1")->text(), QStringLiteral("02:05"));
    QCOMPARE(Edit(w.get(), "Edit10")->text(), QStringLiteral("Ali K"));
    // ComboBox2 is off for a new service but on in a correction.
    QVERIFY(Find<QComboBox>(w.get(), "ComboBox2")->isEnabled());
    Edit(w.get(), "Edit11")->setText(QStringLiteral("2000"));
    Find<QPushButton>(w.get(), "BitBtn2")->click();
    // The window closes for both users. Only the administrator's 2000 reaches the table.
    QVERIFY(!w->isVisible());
    const qint64 price = f.app.db.Scalar(QStringLiteral("Select Price From KarRozA")).toLongLong();
    if (administrator) {
      QCOMPARE(f.app.prompter.messages, QStringList());
      QCOMPARE(price, 2000LL);
    } else {
      QCOMPARE(f.app.prompter.messages, QStringList{rw::kMsgOrdinaryUserCannotCorrect});
      QCOMPARE(price, 1500LL);
    }
  }
};

// QTEST_MAIN provides the widget application that the window needs.
QTEST_MAIN(ServiceRegistrationWindowTest)
#include "tst_service_registration_window.moc"
