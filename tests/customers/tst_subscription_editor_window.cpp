// The subscription editor: Enter order with its checks, Ctrl back, saving in add and edit mode.
#include <QtTest>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "customers/customer_words.h"
#include "customers/subscription_editor_window.h"
#include "support/test_support.h"
#include "ui/form_keys.h"

using namespace cabdesk;
namespace cw = customer_words;

namespace {

// Drives the subscription editor dialog through QtTest the way an operator would, then checks
// focus, prompts, dialog result and stored rows. Helpers type text one character at a time, press
// Enter on whatever widget has focus, and seed the Customer table directly. Each slot builds a
// fresh TestApp and dialog and shows and activates it before any focus assertion, because
// focusWidget() is only meaningful in the active window. The window opens in add mode when given
// std::nullopt and a proposed code, and in edit mode when given an existing CustomerRow. The
// optional callback records the SQL of each customer listing the window shows.
QString U(const char* s) { return QString::fromUtf8(s); }

void Type(QWidget* w, const QString& text) {
  // Each character goes out as a key event carrying Qt::Key_unknown plus the character as text, so
  // the box's key handling runs as for real typing, Persian digits included, rather than a setText
  // call.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void Show(QDialog& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  // On a timeout QVERIFY records the failure and returns from this helper, not from the calling
  // test.
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

void PutCustomer(Database& db, long long r, const QString& name, const QString& family, const QString& tel) {
  // R and Code take the same number, so seeding r=5 makes code "5" a taken code; Tel3 is always
  // '0553' and the other extra telephones are blank.
  db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB)"
                        " values (:R, :C, :N, :F, :T, '', '0553', '', '', 'addr', '1404/02/03', 0)"),
         {{":R", r}, {":C", QString::number(r)}, {":N", name}, {":F", family}, {":T", tel}});
}

// findChild yields null when no QLineEdit has that object name, so a renamed box makes the caller
// dereference null.
QLineEdit* Box(QDialog& w, const char* name) { return w.findChild<QLineEdit*>(name); }

// Enter on the focused widget, as the operator presses it.
void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

}  // namespace

class SubscriptionEditorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The proposed code 7 must appear in MaskEdit1 and the date box must start at the work date; the
  // final row shows that R and Code are both saved as 7.
  void addModeByKeyboard() {
    testing::TestApp app;
    SubscriptionEditorWindow w(app.ctx, std::nullopt, 7, {});
    Show(w);
    QCOMPARE(w.windowTitle(), cw::kCreateCaption);
    QCOMPARE(w.findChild<QPushButton*>("BitBtn1")->text(), cw::kCreateCaption);
    QCOMPARE(QApplication::focusWidget(), Box(w, "MaskEdit1"));
    QCOMPARE(Box(w, "MaskEdit1")->text(), QStringLiteral("7"));
    QCOMPARE(Box(w, "MaskEdit7")->text(), app.state.work_date);
    Enter();                        // code
    Type(Box(w, "Edit1"), U("علي"));
    Enter();                        // name
    Type(Box(w, "Edit2"), U("رضايي"));
    Enter();                        // family
    // The Persian digits typed here are stored as the ASCII "09123456789", as the final comparison
    // requires.
    Type(Box(w, "MaskEdit2"), U("۰۹۱۲۳۴۵۶۷۸۹"));
    for (int i = 0; i < 6; ++i) Enter();  // five telephones and the date
    auto* address = w.findChild<QPlainTextEdit*>("Memo1");
    QCOMPARE(QApplication::focusWidget(), address);
    Enter();  // an empty address: Enter does nothing
    QCOMPARE(QApplication::focusWidget(), address);
    Type(address, U("خيابان اول"));
    Enter();
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>("BitBtn1"));
    QVERIFY(w.isVisible());
    Enter();
    // No prompt and an Accepted result mean that every save check passed on the Enter press on the
    // focused save button.
    QVERIFY(app.prompter.messages.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QSqlQuery q = app.db.Run(QStringLiteral("select R, Code, Name, Family, Tel, Address, TarekhE from Customer"));
    QVERIFY(q.next());
    QStringList got;
    // The seven columns are read as strings in select order and compared as one list.
    for (int i = 0; i < 7; ++i) got << q.value(i).toString();
    QCOMPARE(got, (QStringList{"7", "7", U("علي"), U("رضايي"), "09123456789", U("خيابان اول"), app.state.work_date}));
  }

  void enterChecks_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("left_text");  // what the box holds afterwards
    // Customer 5 is seeded, so "5" is taken, and "۰۵" is caught as well, which means native digits
    // and the leading zero are normalised before the lookup; the box is emptied after the refusal.
    QTest::newRow("taken code") << "MaskEdit1" << "5" << cw::kMsgDuplicateCode << "";
    QTest::newRow("taken code, Persian digits") << "MaskEdit1" << U("۰۵") << cw::kMsgDuplicateCode << "";
    QTest::newRow("blank code does nothing") << "MaskEdit1" << "" << QString() << "";
    // A family of one blank counts as empty, yet the blank stays in the box.
    QTest::newRow("empty family") << "Edit2" << " " << cw::kMsgEnterFamily << " ";
    // The date is refused as too short and left untouched for the operator to correct.
    QTest::newRow("short date") << "MaskEdit7" << "1405/9/22" << cw::kMsgBadDate << "1405/9/22";
  }
  void enterChecks() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, left_text);
    testing::TestApp app;
    PutCustomer(app.db, 5, "a", "b", "1");
    SubscriptionEditorWindow w(app.ctx, std::nullopt, 6, {});
    Show(w);
    QLineEdit* e = Box(w, box.toLatin1().constData());
    // MaskEdit1 starts with the proposed code 6 and MaskEdit7 with the work date, so the box is
    // cleared before typing the row's text.
    e->clear();
    e->setFocus();
    Type(e, text);
    Enter();
    // In every row the focus stays on the same box: a refusal, or a blank code, keeps Enter from
    // moving on.
    QCOMPARE(app.prompter.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(QApplication::focusWidget(), e);
    QCOMPARE(e->text(), left_text);
  }

  void ctrlMovesBack() {
    testing::TestApp app;
    SubscriptionEditorWindow w(app.ctx, std::nullopt, 1, {});
    Show(w);
    Box(w, "MaskEdit7")->setFocus();
    // Pressing Control by itself moves the focus backwards, from the date to telephone 3 and from
    // the save button to the address.
    QTest::keyClick(Box(w, "MaskEdit7"), Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), Box(w, "MaskEdit4"));  // from the date back to telephone 3
    auto* save = w.findChild<QPushButton*>("BitBtn1");
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Control);
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPlainTextEdit*>("Memo1"));
  }

  void saveRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");  // the box the message names and the cursor goes to
    QTest::newRow("blank code") << "" << "x" << cw::kMsgEnterExactly << "MaskEdit1";
    QTest::newRow("empty address") << "9" << "  " << cw::kMsgEnterExactly << "Memo1";
    // Code 9 is free, but the name, family and first telephone equal those of the seeded customer
    // 5, so the save is refused as a duplicate subscriber.
    QTest::newRow("duplicate subscriber") << "9" << "x" << cw::kMsgDuplicateSubscriberAdd << "";
  }
  void saveRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(QString, field);
    testing::TestApp app;
    PutCustomer(app.db, 5, U("علي"), U("رضايي"), "0911");
    std::vector<QString> shown;
    // The lambda collects the SQL of every listing the window opens, which lets the duplicate case
    // check which listing is shown.
    SubscriptionEditorWindow w(app.ctx, std::nullopt, 9, [&](const CustomerQuery& q) { shown.push_back(q.sql); });
    Show(w);
    Box(w, "MaskEdit1")->setText(code);
    Box(w, "Edit1")->setText(U("علي"));
    Box(w, "Edit2")->setText(U("رضايي"));
    Box(w, "MaskEdit2")->setText("0911");
    w.findChild<QPlainTextEdit*>("Memo1")->setPlainText(address);
    // A direct click skips the Enter checks, so only the checks run at save time can refuse.
    w.findChild<QPushButton*>("BitBtn1")->click();
    if (!field.isEmpty()) {
      QWidget* box = w.findChild<QWidget*>(field);
      const QString label = FormKeys::LabelOf(box);
      QVERIFY(!label.isEmpty());
      // The expected prompt is the message, a newline, then the label FormKeys ties to the
      // offending box.
      message += QLatin1Char('\n') + label;
      QCOMPARE(QApplication::focusWidget(), box);
    }
    QCOMPARE(app.prompter.messages, QStringList{message});
    QVERIFY(w.isVisible());
    // One row still means the refused save inserted nothing.
    QCOMPARE(app.db.Scalar(QStringLiteral("select count(*) from Customer")).toInt(), 1);
    if (message == cw::kMsgDuplicateSubscriberAdd) {
      // A duplicate found in add mode lists the customers through kSqlAllByR and returns the
      // cursor to the code box.
      QCOMPARE(shown, std::vector<QString>{cw::kSqlAllByR});
      QCOMPARE(QApplication::focusWidget(), Box(w, "MaskEdit1"));
    }
  }

  void editMode() {
    testing::TestApp app;
    PutCustomer(app.db, 5, U("علي"), U("رضايي"), "0911");
    PutCustomer(app.db, 6, U("علي"), U("احمدي"), "0922");
    // The row mirrors customer 5 as seeded, so its own values must not count as duplicates.
    CustomerRow row;
    row.r = 5;
    row.code = "5";
    row.name = U("علي");
    row.family = U("رضايي");
    row.tel = "0911";
    row.tel3 = "0553";
    row.address = "addr";
    row.tarekh_e = "1404/02/03";
    std::vector<QString> shown;
    SubscriptionEditorWindow w(app.ctx, row, 0, [&](const CustomerQuery& q) { shown.push_back(q.sql); });
    Show(w);
    QCOMPARE(w.windowTitle(), cw::kEditCaption);
    QCOMPARE(Box(w, "MaskEdit4")->text(), QStringLiteral("0553"));
    // The code box holds 5, the edited row's own code, so Enter passes the duplicate check and
    // moves on to the name.
    Enter();  // own code: no complaint
    QVERIFY(app.prompter.messages.isEmpty());
    QCOMPARE(QApplication::focusWidget(), Box(w, "Edit1"));
    // Becoming the other subscriber is refused.
    Box(w, "Edit2")->setText(U("احمدي"));
    Box(w, "MaskEdit2")->setText("0922");
    w.findChild<QPushButton*>("BitBtn1")->click();
    QCOMPARE(app.prompter.messages, QStringList{cw::kMsgDuplicateSubscriberEdit});
    // In edit mode the duplicate listing uses kSqlAllByCode, not the add mode's kSqlAllByR.
    QCOMPARE(shown, std::vector<QString>{cw::kSqlAllByCode});
    // A new first telephone and code are written into the same row.
    Box(w, "Edit2")->setText(U("رضايي"));
    Box(w, "MaskEdit2")->setText("0933");
    Box(w, "MaskEdit1")->setText("50");
    w.findChild<QPushButton*>("BitBtn1")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The row is read back at R=50, so saving writes the new code into R too, while TarekhE keeps
    // the row's original date; a count of 2 shows an update, not an insert.
    QCOMPARE(app.db.Scalar(QStringLiteral("select Tel || ' ' || Code || ' ' || TarekhE from Customer where R=50")).toString(),
             QStringLiteral("0933 50 1404/02/03"));
    QCOMPARE(app.db.Scalar(QStringLiteral("select count(*) from Customer")).toInt(), 2);
  }
};

QTEST_MAIN(SubscriptionEditorTest)
#include "tst_subscription_editor_window.moc"
