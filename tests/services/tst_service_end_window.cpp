// The end-of-service window and the list of drivers on service, offscreen: entry rules, the price
// boxes, the delay list, saving and what the list does after a save.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

#include "services/ending_fixture.h"
#include "services/ending_words.h"
#include "services/service_end_list_window.h"
#include "services/service_end_window.h"
#include "support/test_support.h"
#include "ui/form_keys.h"

using namespace cabdesk;
using namespace cabdesk::testing;

namespace ew = cabdesk::words::ending;

// Drives the end-of-service window and the drivers-on-service list through real key events. The
// app, settings, seed data and window are all rebuilt for each test.
class ServiceEndWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestApp> app_;
  // Records the queue and mark calls that a save makes. It is replaced in init so no calls carry
  // over from an earlier test.
  RecordingLinks rec_;
  std::unique_ptr<EndOfServiceWindow> window_;

  // A missing control aborts the whole run with qFatal instead of handing a null pointer to the
  // test.
  template <typename T>
  T* Find(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QLineEdit* Edit(const char* name) { return Find<QLineEdit>(window_.get(), name); }
  QComboBox* Combo(const char* name) { return Find<QComboBox>(window_.get(), name); }
  // BitBtn2 is the window's save button.
  QPushButton* Save() { return Find<QPushButton>(window_.get(), "BitBtn2"); }
  // Focus is set first so the Return key reaches the control whose Enter handling moves focus and
  // recomputes the boxes.
  void Enter(QWidget* w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  // Waits until the window is active so that focus checks and key clicks reach it. A failed
  // QVERIFY here returns only from this helper.
  static void ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
  }
  // The third field, "10:00", is what the return-time box shows, even though the service itself
  // was registered at 09:00.
  EndingDriver Hasan() { return {QStringLiteral("7"), QStringLiteral("Hasan Karimi"), QStringLiteral("10:00"), QStringLiteral("Ali Rezaei")}; }

 private Q_SLOTS:
  void init() {
    app_ = std::make_unique<TestApp>();
    // Fixed commission 10%, out of town from 150000, debt threshold 50000; no return percents.
    SetSettings(app_->db, QStringLiteral("150000"), QStringLiteral("50000"));
    // Column "10" gives the 2000 hourly rate used for delay type 4 below. Column "16" is the one
    // that CommissionOfTheFinalTotalAtSave sets to 2000000 as the total from which the lower
    // percent applies.
    app_->db.Run(QStringLiteral("UPDATE Service SET \"10\"=2000, \"16\"=0"));
    // Keeps the state's fixed percent in line with the 10 percent of the settings.
    app_->state.setting2 = 10;
    AddDriver(app_->db, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("Karimi"), ew::kOnServiceWord, 3);
    ServiceSeed s;
    s.rr = 3;
    s.dto = QStringLiteral("2026/12/13");
    s.tmo = QStringLiteral("09:00");
    AddService(app_->db, s);
    rec_ = RecordingLinks();
    window_ = std::make_unique<EndOfServiceWindow>(app_->ctx, rec_.Links());
    // Load returns false for a driver without an open service, and the window would show nothing.
    QVERIFY(window_->Load(Hasan()));
    ShowActive(window_.get());
  }
  void cleanup() {
    window_.reset();
    app_.reset();
  }

  void OpensOnTheOpenService() {
    QCOMPARE(Edit("MaskEdit2")->text(), QStringLiteral("10:00"));
    QCOMPARE(Combo("ComboBox4")->currentText(), QStringLiteral("صبح"));
    QCOMPARE(Edit("MaskEdit6")->text(), app_->state.work_date);
    QCOMPARE(Edit("Edit3")->text(), QStringLiteral("Hasan Karimi"));
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("Airport"));
    QCOMPARE(Edit("Edit11")->text(), QStringLiteral("100000"));
    QCOMPARE(Combo("ComboBox2")->currentText(), QStringLiteral("شده"));
    // Save stays disabled until the settlement is confirmed with Enter.
    QVERIFY(!Save()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Edit("MaskEdit2"));
    // A driver without an open service shows nothing.
    EndOfServiceWindow other(app_->ctx, rec_.Links());
    // There is no driver 99, so no open service is found for that code.
    QVERIFY(!other.Load({QStringLiteral("99"), {}, {}, {}}));
  }

  void ReturnMomentChecked_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("next");
    // A half-typed time or date gives its message and keeps the cursor. A complete time moves on
    // to the half-day list, and a complete date moves on to the destination box.
    QTest::newRow("time half typed") << "MaskEdit2" << "1" << ew::kMsgBadReturnTime << "MaskEdit2";
    QTest::newRow("time full") << "MaskEdit2" << "1130" << "" << "ComboBox4";
    QTest::newRow("date half typed") << "MaskEdit6" << "1405" << ew::kMsgBadReturnDate << "MaskEdit6";
    QTest::newRow("date full") << "MaskEdit6" << "14050923" << "" << "Edit5";
  }
  void ReturnMomentChecked() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, next);
    QLineEdit* e = Edit(box.toLatin1().constData());
    e->setFocus();
    // Clearing the box and placing the cursor at 0 makes the typed digits fill the mask from its
    // first position.
    e->clear();
    e->setCursorPosition(0);
    QTest::keyClicks(e, typed);
    QTest::keyClick(e, Qt::Key_Return);
    // The prompter records messages instead of showing dialogs, so an empty list means no message
    // was shown.
    QCOMPARE(app_->prompter.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
  }

  // A price box that cannot be read stops the recomputation; nothing crashes and the other
  // boxes keep their texts.
  void DestinationPriceRecomputes_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("commission");
    // 200000 plus the waiting price of 1 gives 200001, and 10 percent of that is 20000.1. In the
    // other rows the price cannot be read, so the preset texts stay.
    QTest::newRow("a number") << "200000" << "200001" << "20000.1";
    QTest::newRow("letters") << "12ab" << "100000" << "10000";
    QTest::newRow("nothing") << "" << "100000" << "10000";
    QTest::newRow("too long with the waiting price") << "999999999999" << "100000" << "10000";
  }
  void DestinationPriceRecomputes() {
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(QString, commission);
    // The waiting price and the commission are preset so that a price that cannot be read visibly
    // leaves them untouched.
    Edit("Edit15")->setText(QStringLiteral("1"));
    Edit("Edit9")->setText(QStringLiteral("10000"));
    Edit("Edit6")->setText(price);
    Enter(Edit("Edit6"));
    QCOMPARE(Edit("Edit11")->text(), total);
    QCOMPARE(Edit("Edit9")->text(), commission);
    // Focus reaches the settlement list whether or not the recomputation ran, and the list's
    // choice is not changed.
    QCOMPARE(QApplication::focusWidget(), Combo("ComboBox2"));
    QCOMPARE(Combo("ComboBox2")->currentText(), QStringLiteral("شده"));
  }

  // Delay type 4 after a return amount: the return boxes are only disabled, the amount stays in
  // the total, and with the return boxes off the waiting price leads to the save button.
  void ConvoyKeepsTheReturnAmount() {
    Edit("Edit16")->setText(QStringLiteral("5000"));
    // Index 4 is the bridal convoy, delay type 4.
    Combo("ComboBox3")->setCurrentIndex(4);
    Enter(Combo("ComboBox3"));
    QVERIFY(!Combo("ComboBox1")->isEnabled());
    QVERIFY(!Edit("Edit16")->isEnabled());
    QCOMPARE(Edit("Edit16")->text(), QStringLiteral("5000"));
    QCOMPARE(QApplication::focusWidget(), Edit("MaskEdit7"));
    QTest::keyClicks(Edit("MaskEdit7"), QStringLiteral("1.5"));
    QTest::keyClick(Edit("MaskEdit7"), Qt::Key_Return);
    QCOMPARE(Edit("Edit15")->text(), QStringLiteral("3000"));  // 1.5 h at 2000
    // Enter on the waiting price recomputes the total and moves to the save button, since the
    // return boxes are disabled.
    QTest::keyClick(Edit("Edit15"), Qt::Key_Return);
    QCOMPARE(Edit("Edit11")->text(), QStringLiteral("108000"));  // 100000 + 3000 + 5000
    QVERIFY(Save()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Save());
  }

  void SettlementEnablesTheSave() {
    QVERIFY(!Save()->isEnabled());
    // Index 1 is the unpaid settlement, which SaveEndsTheServiceAndCloses reads back from
    // Pardakht.
    Combo("ComboBox2")->setCurrentIndex(1);
    Enter(Combo("ComboBox2"));
    QVERIFY(Save()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Save());
  }

  void SaveEndsTheServiceAndCloses() {
    Combo("ComboBox2")->setCurrentIndex(1);
    Enter(Combo("ComboBox2"));
    // Return on the focused save button saves, and the dialog is accepted and hidden.
    QTest::keyClick(Save(), Qt::Key_Return);
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    QVERIFY(!window_->isVisible());
    QCOMPARE(rec_.calls.value(0), QStringLiteral("requeue 7 1"));
    QCOMPARE(app_->db.Scalar(QStringLiteral("SELECT Pardakht FROM KarRozA WHERE RR=3")).toString(), QStringLiteral("نشده"));
    QCOMPARE(app_->db.Scalar(QStringLiteral("SELECT TKM FROM KarRozA WHERE RR=3")).toInt(), 60);
    // The unpaid settlement never signals commissions due.
    QVERIFY(!window_->commissions_due());
  }

  // A refused save names the box at fault after the message, and the cursor goes to it.
  void SaveRefusalNamesTheBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");  // for the settlement list: its index
    QTest::newRow("letters in the price") << "Edit6" << "12ab";
    QTest::newRow("percent over 100") << "Edit8" << "150";
    // Index -1 leaves the settlement list with no choice.
    QTest::newRow("no settlement chosen") << "ComboBox2" << "-1";
  }
  void SaveRefusalNamesTheBox() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    Combo("ComboBox2")->setCurrentIndex(1);
    Enter(Combo("ComboBox2"));
    QVERIFY(Save()->isEnabled());
    QWidget* field = window_->findChild<QWidget*>(box);
    QVERIFY(field);
    if (auto* combo = qobject_cast<QComboBox*>(field)) combo->setCurrentIndex(text.toInt());
    else static_cast<QLineEdit*>(field)->setText(text);
    Save()->click();
    const QString label = FormKeys::LabelOf(field);
    QVERIFY(!label.isEmpty());
    // The message is the bad-input text, a newline, and the label that FormKeys attaches to the
    // box at fault.
    QCOMPARE(app_->prompter.messages, QStringList{ew::kMsgBadInput + QLatin1Char('\n') + label});
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(window_->isVisible());
    // TimeI still holds its seeded "0", so nothing was written.
    QCOMPARE(app_->db.Scalar(QStringLiteral("SELECT TimeI FROM KarRozA WHERE RR=3")).toString(), QStringLiteral("0"));
  }

  void FailedSaveKeepsTheWindowAndItsContents() {
    // The requeue link fails, so the save fails inside EndService after its checks pass.
    rec_.fail_requeue = true;
    Edit("Edit11")->setText(QStringLiteral("123456"));
    // Enter without changing the index confirms the default settlement and enables save.
    Enter(Combo("ComboBox2"));
    Save()->click();
    QVERIFY(window_->isVisible());
    QCOMPARE(app_->prompter.messages, QStringList{ew::kMsgSaveFailed});
    QCOMPARE(Edit("Edit11")->text(), QStringLiteral("123456"));
    QVERIFY(Save()->isEnabled());
    // After the failure the save button is enabled again and shows its usual caption.
    QCOMPARE(Save()->text(), ew::kEndCaption);
    QCOMPARE(app_->db.Scalar(QStringLiteral("SELECT TimeI FROM KarRozA WHERE RR=3")).toString(), QStringLiteral("0"));
  }

  // The window takes its links when it is built, so it is rebuilt with a picker that returns Karaj
  // at 300000. The single true answer confirms the change-destination question.
  void DestinationPickedFromTheList() {
    EndLinks links = rec_.Links();
    links.pick_destination = [](QWidget*) { return std::optional<EndPickedDestination>({QStringLiteral("Karaj"), QStringLiteral("300000")}); };
    window_ = std::make_unique<EndOfServiceWindow>(app_->ctx, links);
    QVERIFY(window_->Load(Hasan()));
    ShowActive(window_.get());
    app_->prompter.answers = {true};
    Enter(Edit("Edit5"));
    QCOMPARE(app_->prompter.questions, QStringList{ew::kAskChangeDestination});
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("Karaj"));
    QCOMPARE(Edit("Edit6")->text(), QStringLiteral("300000"));
    QCOMPARE(Edit("Edit11")->text(), QStringLiteral("300000"));
    QCOMPARE(Edit("Edit8")->text(), QStringLiteral("10"));
    // 10 percent of 300000 gives the 30000 commission.
    QCOMPARE(Edit("Edit9")->text(), QStringLiteral("30000"));
    QCOMPARE(QApplication::focusWidget(), Edit("Edit6"));
  }

  // The percent and commission saved are those of the final total, however the destination came:
  // picked with the mouse and saved at once, or its price confirmed with Enter; a typed percent
  // stays the operator's. Fixed percent 15, 10 from 2,000,000 up.
  void CommissionOfTheFinalTotalAtSave_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("percent");
    QTest::newRow("picked and saved with the mouse") << "mouse" << "10";
    QTest::newRow("price confirmed with Enter") << "enter" << "10";
    QTest::newRow("percent typed") << "typed" << "12";
  }
  void CommissionOfTheFinalTotalAtSave() {
    QFETCH(QString, how);
    QFETCH(QString, percent);
    // Column "2" sets the fixed percent to 15, and column "16" sets the lower-percent threshold to
    // 2000000. The 2500000 pick lies above it, so 10 percent applies once the total is final.
    app_->db.Run(QStringLiteral("UPDATE Service SET \"2\"=15, \"16\"=2000000"));
    app_->state.setting2 = 15;
    EndLinks links = rec_.Links();
    links.pick_destination = [](QWidget*) { return std::optional<EndPickedDestination>({QStringLiteral("Vanak"), QStringLiteral("2500000")}); };
    window_ = std::make_unique<EndOfServiceWindow>(app_->ctx, links);
    QVERIFY(window_->Load(Hasan()));
    ShowActive(window_.get());
    app_->prompter.answers = {true};
    Enter(Edit("Edit5"));
    QCOMPARE(Edit("Edit8")->text(), QStringLiteral("15"));  // the fixed percent until the price is confirmed
    if (how == QLatin1String("enter")) Enter(Edit("Edit6"));
    if (how == QLatin1String("typed")) {
      Edit("Edit8")->clear();
      QTest::keyClicks(Edit("Edit8"), percent);
    }
    // Enter confirms the settlement and enables save; the click then saves.
    Enter(Combo("ComboBox2"));
    Save()->click();
    QSqlQuery q = app_->db.Run(QStringLiteral("SELECT DKomo, Komo, Price FROM KarRozA WHERE RR=3"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), percent);
    QVERIFY(q.value(2).toLongLong() >= 2500000);
    // The commission is the saved price times the percent, divided by 100 in whole numbers; for
    // example, 2500000 × 10 / 100 = 250000.
    QCOMPARE(q.value(1).toLongLong(), q.value(2).toLongLong() * percent.toLongLong() / 100);
  }

  // A commission setting that cannot be applied: the documented message, the destination and
  // prices filled, and no commission of the old destination left behind.
  void DestinationPickWithoutAUsablePercent_data() {
    QTest::addColumn<QString>("setting");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("above 100") << "150";
  }
  void DestinationPickWithoutAUsablePercent() {
    QFETCH(QString, setting);
    // The setting is bound as text into column "2". Empty, letters and 150 all leave no percent
    // that can be applied.
    app_->db.Run(QStringLiteral("UPDATE Service SET \"2\"=:P1"), {{QStringLiteral(":P1"), setting}});
    EndLinks links = rec_.Links();
    links.pick_destination = [](QWidget*) { return std::optional<EndPickedDestination>({QStringLiteral("Karaj"), QStringLiteral("300000")}); };
    window_ = std::make_unique<EndOfServiceWindow>(app_->ctx, links);
    QVERIFY(window_->Load(Hasan()));
    ShowActive(window_.get());
    const QString old_commission = Edit("Edit9")->text();
    // The old commission must be non-empty so that its clearing can be seen after the pick.
    QVERIFY(!old_commission.isEmpty());
    app_->prompter.answers = {true};
    Enter(Edit("Edit5"));
    QCOMPARE(app_->prompter.messages, QStringList{ew::kMsgSetCommissionPercent});
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("Karaj"));
    QCOMPARE(Edit("Edit6")->text(), QStringLiteral("300000"));
    QCOMPARE(Edit("Edit11")->text(), QStringLiteral("300000"));
    QCOMPARE(Edit("Edit8")->text(), QString());
    QCOMPARE(Edit("Edit9")->text(), QString());
    QCOMPARE(QApplication::focusWidget(), Edit("Edit6"));
  }

  // The list: Enter ends the current driver's service; the commissions window follows only when
  // his debt reached the threshold.
  void ListOpensTheCommissionsWhenDue_data() {
    QTest::addColumn<bool>("due");
    QTest::newRow("due") << true;
    QTest::newRow("not due") << false;
  }
  // The end window is replaced by a stub that records the driver it was given and returns an
  // outcome: ended, plus the due flag of the row.
  void ListOpensTheCommissionsWhenDue() {
    QFETCH(bool, due);
    window_.reset();
    int commissions_opened = 0;
    EndLinks links = rec_.Links();
    links.open_commissions_due = [&](QWidget*) { ++commissions_opened; };
    DriversOnServiceWindow list(app_->ctx, links);
    QStringList ended;
    list.open_end_window = [&](const EndingDriver& d) {
      ended << d.code + QLatin1Char('|') + d.name + QLatin1Char('|') + d.t2;
      return DriversOnServiceWindow::EndOutcome{true, due};
    };
    ShowActive(&list);
    auto* grid = list.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    // Only driver 7 is on service, so the grid has one row.
    QCOMPARE(grid->model()->rowCount(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // The callback gets the code, the full name and the t2 text of the grid's current row.
    QCOMPARE(ended, QStringList{QStringLiteral("7|Hasan Karimi|passenger 7")});
    QCOMPARE(commissions_opened, due ? 1 : 0);
  }

  // Driver 8 is put on service too. Typing "Re" filters the grid to him, and F1 clears the name
  // box, returns the cursor to it and restores both rows.
  void ListSearchesAndClears() {
    window_.reset();
    AddDriver(app_->db, QStringLiteral("8"), QStringLiteral("Reza"), QStringLiteral("Amini"), ew::kOnServiceWord);
    DriversOnServiceWindow list(app_->ctx, rec_.Links());
    ShowActive(&list);
    auto* grid = list.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    auto* name = list.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QTest::keyClicks(name, QStringLiteral("Re"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // Column 0 of the grid shows the first name.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("Reza"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    QVERIFY(name->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(grid->model()->rowCount(), 2);
  }
};

// The window tests need a QApplication, so this uses QTEST_MAIN instead of the guiless main of the
// data-level tests.
QTEST_MAIN(ServiceEndWindowTest)
#include "tst_service_end_window.moc"
