// The driver account, paid commissions and customer account windows, offscreen, driven by their
// keys: choosing through the (fake) pickers, the totals and the red label, settling once, a
// failed settlement, an unreadable amount, the date searches, and every printout's preview.
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "accounts/customer_account_window.h"
#include "accounts/driver_account_window.h"
#include "accounts/paid_commissions_window.h"
#include "accounts/settlement_words.h"
#include "reports/report_preview_window.h"
#include "settlement_fixture.h"
#include "services/type_text.h"
#include "support/fault_trigger.h"
#include "support/test_support.h"

using namespace cabdesk;
using namespace cabdesk::testing;
namespace w = cabdesk::words::accounts;

namespace {

const QString kName = QString::fromUtf8("حسن رضايي");
const QString kRenamed = QString::fromUtf8("حسن رضايي نژاد");
const QString kCustomer = QString::fromUtf8("مينا كريمي");

// With CABDESK_SHOT_DIR set, the window as it is drawn now goes to <dir>/<name>.png.
void Shot(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("CABDESK_SHOT_DIR");
  if (dir.isEmpty()) return;
  QTest::qWait(100);
  w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

QLineEdit* Edit(QWidget* win, const char* name) {
  auto* e = win->findChild<QLineEdit*>(QLatin1String(name));
  if (!e) qFatal("no %s", name);
  return e;
}
QTableView* Grid(QWidget* win) { return win->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
int Rows(QWidget* win) { return Grid(win)->model()->rowCount(); }
QString Cell(QWidget* win, int row, int column) { return Grid(win)->model()->index(row, column).data().toString(); }
void Key(QWidget* win, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget() && win->isAncestorOf(QApplication::focusWidget())
                        ? QApplication::focusWidget()
                        : win;
  QTest::keyClick(target, Qt::Key(key), mods);
}

// Runs `inspect` on the modal window that `press` opens, then closes it. False if none opened.
bool OnModal(std::function<void()> press, std::function<void(QDialog*)> inspect) {
  bool opened = false;
  QTimer timer;  // stopped with this call: a press that opens nothing leaves no pending check
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!top) return;
    opened = true;
    inspect(top);
    if (top->isVisible()) top->reject();
  });
  timer.start(0);
  press();
  return opened;
}

struct Fixture : TestApp {
  AccountLinks links;
  int driver_picks = 0;
  Fixture() {
    state.agency_name = QStringLiteral("Setareh");
    AddSettlementDriver(db, QStringLiteral("7"), QString::fromUtf8("حسن"), QString::fromUtf8("رضايي"));
    links.pick_driver = [this](QWidget*) -> std::optional<PickedAccount> {
      ++driver_picks;
      return PickedAccount{QStringLiteral("7"), kName};
    };
    links.pick_customer = [](QWidget*) -> std::optional<PickedAccount> {
      return PickedAccount{QStringLiteral("5"), kCustomer};
    };
  }
  void Trip3(const QString& date, const QString& pardakht, const QString& price, const QString& komo) {
    Trip t;
    t.date = date;
    t.driver = QStringLiteral("7");
    t.pardakht = pardakht;
    t.price = price;
    t.komo = komo;
    t.driver_name = kName;
    AddTrip(db, t);
  }
};

}  // namespace

class SettlementWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Ins chooses the driver, the totals and the label follow his services, Ctrl+Del settles once
  // (a second press asks nothing), the history row is written and Enter shows it.
  void driverAccountSettlesOnce() {
    Fixture f;
    f.Trip3("1405/09/03", words::kPardakhtUnpaid, "50000", "5000");
    f.Trip3("1405/09/04", words::kPardakhtUnpaid, "0", "300");
    DriverAccountWindow win(f.ctx, f.links);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("0"));
    Key(&win, Qt::Key_Insert);
    QCOMPARE(f.driver_picks, 1);
    QCOMPARE(Edit(&win, "Edit1")->text(), QStringLiteral("7"));
    QCOMPARE(Edit(&win, "Edit2")->text(), kName);
    // The service with no fare is listed for its commission, which the driver owes.
    QCOMPARE(Rows(&win), 2);
    QCOMPARE(Cell(&win, 0, 0), QStringLiteral("1405/09/03"));
    QCOMPARE(Grid(&win)->model()->headerData(2, Qt::Horizontal).toString(), w::kColCommissionAmount);
    QCOMPARE(Edit(&win, "Edit3")->text(), QStringLiteral("2"));
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("5300"));
    QCOMPARE(Edit(&win, "Edit5")->text(), QStringLiteral("50000"));
    QCOMPARE(Edit(&win, "Edit6")->text(), QStringLiteral("44700"));
    QCOMPARE(win.findChild<QLabel*>(QStringLiteral("Label6"))->text(), w::kLabelPayToDriver);
    QCOMPARE(QApplication::focusWidget(), Grid(&win));
    Shot(&win, "driver_account");

    // No: nothing happens.
    f.prompter.answers = {false};
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.questions, QStringList{AboutRecord(w::kAskSettle, kName + QStringLiteral(" (7)"))});
    QCOMPARE(History(f.db), QString());

    f.now = QDateTime(f.now.date(), QTime(17, 5, 9));
    f.prompter.answers = {true};
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.questions.size(), 2);
    QCOMPARE(f.prompter.messages, QStringList());
    QCOMPARE(Rows(&win), 0);
    QCOMPARE(Edit(&win, "Edit5")->text(), QStringLiteral("0"));
    QCOMPARE(Edit(&win, "Edit6")->text(), QStringLiteral("0"));
    QCOMPARE(History(f.db), QStringLiteral("1|%1|1405/09/03|1405/09/04|5300|50000|%2|%3|44700|0")
                                .arg(kName, f.state.work_date, LongTimeText(QTime(17, 5, 9))));
    QCOMPARE(TasColumn(f.db), QStringLiteral("1,1"));
    QCOMPARE(StoredBalance(f.db, QStringLiteral("7")), QStringLiteral("0/") + words::kMalekSettled);

    // Pressed again: nothing is listed, nothing is asked or written.
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.questions.size(), 2);
    QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From DateKomo")).toInt(), 1);

    // Enter: the paid commissions of the driver.
    const bool opened = OnModal([&] { Key(&win, Qt::Key_Return); }, [&](QDialog* paid) {
      QCOMPARE(paid->objectName(), QStringLiteral("TForm40"));
      QCOMPARE(Edit(paid, "Edit1")->text(), QStringLiteral("7"));
      QCOMPARE(Edit(paid, "Edit2")->text(), kName);
      QCOMPARE(Rows(paid), 1);
      QCOMPARE(Cell(paid, 0, 7), QStringLiteral("44700"));
      QVERIFY(paid->findChild<QLabel*>(QStringLiteral("Label6"))->isHidden());
      Shot(paid, "paid_commissions");
    });
    QVERIFY(opened);
  }

  // A failed settlement says so, and the window keeps what it showed; everything stays open.
  // The window sizes its grid's columns once an account's rows are read: a long name is shown whole.
  void driverAccountColumnsFitTheirRows() {
    Fixture f;
    f.Trip3("1405/09/03", words::kPardakhtUnpaid, "50000", "5000");
    f.db.Run(QStringLiteral("UPDATE KarRozA SET NF_M = :N"),
             {{QStringLiteral(":N"), QString::fromUtf8("عبدالحسين محمدرضا غلامعلي")}});
    DriverAccountWindow win(f.ctx, f.links);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    Key(&win, Qt::Key_Insert);
    QCOMPARE(Cell(&win, 0, 5), QString::fromUtf8("عبدالحسين محمدرضا غلامعلي"));
    QApplication::processEvents();
    QTableView* grid = Grid(&win);
    for (int c = 0; c < 7; ++c) {
      QVERIFY2(grid->horizontalHeader()->sectionSize(c) >= grid->sizeHintForIndex(grid->model()->index(0, c)).width(),
               qPrintable(QString::number(c)));
    }
  }

  void driverSettlementFailureIsTold() {
    Fixture f;
    f.Trip3("1405/09/03", words::kPardakhtPaid, "50000", "5000");
    testing::AddFaultTrigger(f.db, QStringLiteral("fail"), QStringLiteral("BEFORE UPDATE ON R_AS"), QStringLiteral("x"));
    DriverAccountWindow win(f.ctx, f.links);
    win.show();
    win.ChooseDriver();
    QCOMPARE(win.findChild<QLabel*>(QStringLiteral("Label6"))->text(), w::kLabelTakeFromDriver);
    f.prompter.answers = {true};
    win.Settle();
    QCOMPARE(f.prompter.messages, QStringList{w::kMsgSaveFailed});
    QCOMPARE(Rows(&win), 1);
    QCOMPARE(Edit(&win, "Edit6")->text(), QStringLiteral("5000"));
    QCOMPARE(TasColumn(f.db), QStringLiteral("0"));
    QCOMPARE(History(f.db), QString());
  }

  // An amount that is not a number is named, and the totals are not made of the rest.
  void driverUnreadableAmountIsNamed() {
    Fixture f;
    f.Trip3("1405/09/03", words::kPardakhtPaid, "50000", "5000");
    f.Trip3("1405/09/08", words::kPardakhtPaid, "30000", "3O00");
    DriverAccountWindow win(f.ctx, f.links);
    win.show();
    win.ChooseDriver();
    QCOMPARE(f.prompter.messages, QStringList{w::kMsgBadAmount.arg(QStringLiteral("1405/09/08"), QStringLiteral("2"))});
    QCOMPARE(Edit(&win, "Edit5")->text(), QStringLiteral("0"));
    win.Settle();  // the fare total shows 0: nothing asked
    QCOMPARE(f.prompter.questions, QStringList());
  }

  // The bill previews at 0.9 with one line per listed service; nothing without a driver.
  void driverBillPreviews() {
    Fixture f;
    f.Trip3("1405/09/03", words::kPardakhtUnpaid, "50000", "5000");
    f.Trip3("1405/09/04", words::kPardakhtPaid, "20000", "2000");
    DriverAccountWindow win(f.ctx, f.links);
    win.show();
    QVERIFY(!OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog*) {}));
    win.ChooseDriver();
    const bool opened = OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog* d) {
      auto* preview = dynamic_cast<ReportPreviewWindow*>(d);
      QVERIFY(preview);
      QCOMPARE(preview->Preview()->zoomFactor(), 0.9);
      QCOMPARE(preview->LastRender().rows, 2L);
      const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
      if (!shots.isEmpty()) QVERIFY(preview->SaveAsPdf(shots + QStringLiteral("/driver_bill.pdf")));
      Shot(preview, "driver_bill_preview");
    });
    QVERIFY(opened);
  }

  // The three date searches: F1-F3 reload the whole history and focus their box; a full date in
  // Persian or ASCII digits filters on its own column; a half-typed one lists nothing new; an
  // impossible one is refused. F9 previews the rows shown, with their totals.
  void paidCommissionsDateSearches() {
    Fixture f;
    const QString rows[][4] = {{"1405/08/01", "1405/08/10", "1405/08/20", "1000"},
                               {"1405/09/01", "1405/09/10", "1405/09/20", "2000"},
                               {"1405/10/01", "1405/10/10", "1405/10/20", "4000"}};
    int r = 0;
    for (const auto& row : rows) {
      f.db.Run(QStringLiteral("Insert Into DateKomo (R, Name, Date1, Date2, MK, GK, Date3, Timetsv, P_beR, D_asR) "
                              "Values (:P1, :P2, :P3, :P4, :P5, '10', :P6, 't', '0', :P5)"),
               {{":P1", ++r}, {":P2", kName}, {":P3", row[0]}, {":P4", row[1]}, {":P5", row[3]}, {":P6", row[2]}});
    }
    f.db.Run(QStringLiteral("Insert Into DateKomo (R, Name, Date1, Date3) Values (9, 'Someone Else', '1405/09/01', '1405/09/20')"));
    PaidCommissionsWindow win(f.ctx, QStringLiteral("7"), kName);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(win.RowCount(), 3);
    QCOMPARE(QApplication::focusWidget(), Grid(&win));
    Shot(&win, "paid_commissions_history");

    Key(&win, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), Edit(&win, "MaskEdit2"));
    TypeText(Edit(&win, "MaskEdit2"), QString::fromUtf8("۱۴۰۵۰۹۰۱"));
    Key(&win, Qt::Key_Return);
    QCOMPARE(win.RowCount(), 1);
    QCOMPARE(Cell(&win, 0, 4), QStringLiteral("2000"));
    QCOMPARE(QApplication::focusWidget(), Grid(&win));

    Key(&win, Qt::Key_F1);
    QCOMPARE(win.RowCount(), 3);
    QVERIFY(!Edit(&win, "MaskEdit2")->text().contains(QRegularExpression(QStringLiteral("\\d"))));  // emptied
    QCOMPARE(QApplication::focusWidget(), Edit(&win, "MaskEdit1"));
    QTest::keyClicks(Edit(&win, "MaskEdit1"), QStringLiteral("1405102"));
    Key(&win, Qt::Key_Return);  // half typed: nothing new, the grid takes the focus
    QCOMPARE(win.RowCount(), 3);
    QCOMPARE(QApplication::focusWidget(), Grid(&win));

    Key(&win, Qt::Key_F3);
    QTest::keyClicks(Edit(&win, "MaskEdit3"), QStringLiteral("14051331"));
    Key(&win, Qt::Key_Return);
    QCOMPARE(f.prompter.messages, QStringList{w::kMsgBadDate});
    QCOMPARE(QApplication::focusWidget(), Edit(&win, "MaskEdit3"));
    QCOMPARE(win.RowCount(), 3);
    Edit(&win, "MaskEdit3")->clear();
    QTest::keyClicks(Edit(&win, "MaskEdit3"), QStringLiteral("14051010"));
    Key(&win, Qt::Key_Return);
    QCOMPARE(win.RowCount(), 1);

    const bool opened = OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog* d) {
      auto* preview = dynamic_cast<ReportPreviewWindow*>(d);
      QVERIFY(preview);
      QCOMPARE(preview->Preview()->zoomFactor(), 1.25);
      QCOMPARE(preview->LastRender().rows, 1L);
      QCOMPARE(preview->LastRender().totals.at(QStringLiteral("SumMk")), QStringLiteral("4000"));
      const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
      if (!shots.isEmpty()) QVERIFY(preview->SaveAsPdf(shots + QStringLiteral("/paid_commissions.pdf")));
    });
    QVERIFY(opened);
  }

  // After a rename the window says under which name the earlier settlements are kept.
  void paidCommissionsTellTheOldName() {
    Fixture f;
    f.Trip3("1405/08/03", words::kPardakhtPaid, "50000", "5000");  // driven under his old name
    f.db.Run(QStringLiteral("Insert Into DateKomo (R, Name, Date1, Date3) Values (1, :P1, '1405/08/03', '1405/08/05')"),
             {{":P1", kName}});
    PaidCommissionsWindow win(f.ctx, QStringLiteral("7"), kRenamed);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(win.RowCount(), 0);
    auto* note = win.findChild<QLabel*>(QStringLiteral("Label6"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), w::kNoteOldNames.arg(kName));
    Shot(&win, "paid_commissions_renamed");
  }

  // The customer's unpaid services, the bill with its total band, and one settlement.
  void customerAccountBillAndSettlement() {
    Fixture f;
    for (const auto& [date, pardakht, price] :
         std::vector<std::tuple<QString, QString, QString>>{{"1405/09/01", words::kPardakhtUnpaid, "10000"},
                                                             {"1405/09/02", words::kPardakhtUnpaid, "20000"},
                                                             {"1405/09/03", words::kPardakhtPaid, "40000"},
                                                             {"1405/09/04", words::kPardakhtUnpaid, "0"}}) {
      f.Trip3(date, pardakht, price, "1000");
    }
    CustomerAccountWindow win(f.ctx, f.links);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(!OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog*) {}));  // no customer: no bill
    Key(&win, Qt::Key_Insert);
    QCOMPARE(Edit(&win, "Edit1")->text(), QStringLiteral("5"));
    QCOMPARE(Edit(&win, "Edit2")->text(), kCustomer);
    Shot(&win, "customer_account");
    QCOMPARE(Rows(&win), 2);
    QCOMPARE(Edit(&win, "Edit3")->text(), QStringLiteral("2"));
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("30000"));
    QCOMPARE(Grid(&win)->model()->headerData(8, Qt::Horizontal).toString(), w::kColPayment);

    const bool opened = OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog* d) {
      auto* preview = dynamic_cast<ReportPreviewWindow*>(d);
      QVERIFY(preview);
      QCOMPARE(preview->Preview()->zoomFactor(), 1.25);
      QCOMPARE(preview->LastRender().rows, 2L);
      QCOMPARE(preview->LastRender().totals.at(QStringLiteral("SumPrice")), QStringLiteral("30000"));
      Shot(preview, "customer_bill_preview");
      const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
      if (!shots.isEmpty()) QVERIFY(preview->SaveAsPdf(shots + QStringLiteral("/customer_bill.pdf")));
    });
    QVERIFY(opened);

    const QString balance = StoredBalance(f.db, QStringLiteral("7"));
    f.prompter.answers = {true};
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.questions, QStringList{AboutRecord(w::kAskSettle, kCustomer + QStringLiteral(" (5)"))});
    QCOMPARE(Rows(&win), 0);
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("0"));
    // The services on the bill are settled with the customer; their driver's side is as it was.
    QCOMPARE(CustomerSettledColumn(f.db), QStringLiteral("1,1,0,0"));
    QCOMPARE(TasColumn(f.db), QStringLiteral("0,0,0,0"));
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);  // again: nothing asked
    QCOMPARE(f.prompter.questions.size(), 1);
    QCOMPARE(StoredBalance(f.db, QStringLiteral("7")), balance);
  }

  // A service added to the bill at another desk after it was shown: the printout is the bill
  // shown; the settlement writes nothing, says so, and shows the bill again; settled after that,
  // it takes the new service too.
  void customerBillChangedElsewhereIsShownAgain() {
    Fixture f;
    f.Trip3("1405/09/01", words::kPardakhtUnpaid, "10000", "1000");
    f.Trip3("1405/09/02", words::kPardakhtUnpaid, "20000", "1000");
    CustomerAccountWindow win(f.ctx, f.links);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    Key(&win, Qt::Key_Insert);
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("30000"));
    f.Trip3("1405/09/03", words::kPardakhtUnpaid, "5000", "500");  // another desk
    // The bill printed now is the one shown: its rows agree with the total on the screen.
    const bool printed = OnModal([&] { Key(&win, Qt::Key_F9); }, [](QDialog* d) {
      auto* preview = dynamic_cast<ReportPreviewWindow*>(d);
      QVERIFY(preview);
      QCOMPARE(preview->LastRender().rows, 2L);
      QCOMPARE(preview->LastRender().totals.at(QStringLiteral("SumPrice")), QStringLiteral("30000"));
    });
    QVERIFY(printed);
    f.prompter.answers = {true};
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.messages, QStringList{w::kMsgBillChanged});
    QCOMPARE(CustomerSettledColumn(f.db), QStringLiteral("0,0,0"));
    QCOMPARE(Rows(&win), 3);
    QCOMPARE(Edit(&win, "Edit4")->text(), QStringLiteral("35000"));
    f.prompter.answers = {true};
    Key(&win, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(CustomerSettledColumn(f.db), QStringLiteral("1,1,1"));
    QCOMPARE(Rows(&win), 0);
  }
};

QTEST_MAIN(SettlementWindowTest)
#include "tst_settlement_window.moc"
