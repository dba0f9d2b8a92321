// The settings window driven by keys: Enter order and its checks, the restricted lists, the
// cursor colour preview undone by Esc, and the users button.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "data/settings_record.h"
#include "services/service_words.h"
#include "services/settings_window.h"
#include "support/test_support.h"
#include "services/type_text.h"

using namespace cabdesk;
namespace w = cabdesk::service_words;

namespace {

// The focus order that Enter walks from the first box to the leave box. enterWalksTheOrderAndSaves
// compares the visited names with it, and ctrlGoesBack compares the reverse walk with it. Adding
// or moving a control in the window therefore means changing this list in step.
const QStringList kEnterOrder = {
    "Edit1",      "Edit2",      "Edit3",      "MaskEdit4", "MaskEdit5",  "MaskEdit6",  "MaskEdit7",  "MaskEdit8",
    "MaskEdit9",  "MaskEdit10", "MaskEdit11", "MaskEdit1", "MaskEdit15", "MaskEdit3",  "MaskEdit14", "MaskEdit16",
    "MaskEdit2",  "ColorBox1",  "ColorBox2",  "ComboBox1", "ComboBox2",  "ComboBox3",  "MaskEdit17"};

template <typename T>
T* Find(QWidget& window, const QString& name) {
  // qFatal stops the whole run and prints the missing name, so a renamed control fails loudly
  // instead of crashing later on a null pointer.
  T* found = window.findChild<T*>(name);
  if (!found) qFatal("no control %s", qPrintable(name));
  return found;
}

// Every box whose object name starts with MaskEdit gets "15", a value that fits the two-digit
// masks, so each digit field passes its Enter check. The plain Edit boxes keep what the window
// loaded.
void FillDigits(SettingsWindow& window) {
  for (QLineEdit* e : window.findChildren<QLineEdit*>()) {
    if (e->objectName().startsWith(QStringLiteral("MaskEdit"))) e->setText(QStringLiteral("15"));
  }
}

void Show(QWidget& window) {
  window.show();
  // Press sends keys to QApplication::focusWidget, which stays null until the window is active, so
  // the window is made active and waited for before any key is sent.
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The key goes to whatever holds focus, so a test follows the window's own focus moves rather than
// aiming at a named control.
void Press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

}  // namespace

class SettingsWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void enterWalksTheOrderAndSaves() {
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    FillDigits(window);
    // Index 1 lets the queue layout list pass its own Enter check, which refuses index -1. The
    // save then writes layout 1 into the program state.
    Find<QComboBox>(window, "ComboBox3")->setCurrentIndex(1);
    QStringList visited;
    // The loop also stops once the window hides. A window that saved too early therefore leaves a
    // shorter visited list and fails the comparison, instead of reading focus from a hidden
    // window.
    for (int i = 0; i < kEnterOrder.size() && window.isVisible(); ++i) {
      visited << QApplication::focusWidget()->objectName();
      Press(Qt::Key_Return);
    }
    QCOMPARE(visited, kEnterOrder);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(ReadSettingText(app.db, QStringLiteral("21")), QStringLiteral("15"));
    QCOMPARE(app.state.queue_layout, 1);
    QVERIFY(app.prompter.messages.isEmpty());
  }

  void ctrlGoesBack() {
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    Find<QLineEdit>(window, "MaskEdit17")->setFocus();
    QStringList visited;
    // The test starts on MaskEdit17, and each Control press moves focus back one step. The 22nd
    // press lands on Edit1 and the 23rd stays there. Prepending each landing gives Edit1, Edit1,
    // Edit2, and so on through ComboBox3: Edit1 followed by the first 22 names of the order.
    for (int i = 0; i < kEnterOrder.size(); ++i) {
      Press(Qt::Key_Control);
      visited.prepend(QApplication::focusWidget()->objectName());
    }
    // The last press on the agency name box stays there.
    QCOMPARE(visited, QStringList{"Edit1"} + kEnterOrder.mid(0, kEnterOrder.size() - 1));
  }

  void enterRefusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");   // for boxes
    QTest::addColumn<int>("index");      // for lists
    QTest::addColumn<QString>("message");
    // An empty message means the refusal is silent, with focus simply kept. Blanks alone count as
    // empty, and " 0" is refused in the leave box although the Save button accepts it.
    QTest::newRow("empty rate") << "MaskEdit4" << "   " << 0 << QString();
    QTest::newRow("empty percent") << "MaskEdit2" << "" << 0 << QString();
    QTest::newRow("leave 0") << "MaskEdit17" << " 0" << 0 << QString();
    QTest::newRow("leave empty") << "MaskEdit17" << "" << 0 << QString();
    QTest::newRow("no printout entry") << "ComboBox1" << "" << -1 << w::kMsgChooseFromList;
    QTest::newRow("no call list entry") << "ComboBox2" << "" << -1 << w::kMsgChooseFromList;
    QTest::newRow("no queue layout entry") << "ComboBox3" << "" << -1 << w::kMsgChooseFromList;
  }
  void enterRefusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, message);
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    FillDigits(window);
    QWidget* box = Find<QWidget>(window, field);
    // qobject_cast picks which column applies, so a list row ignores its text and a box row
    // ignores its index.
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
    if (auto* c = qobject_cast<QComboBox*>(box)) c->setCurrentIndex(index);
    box->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box);
    QVERIFY(window.isVisible());
    QCOMPARE(app.prompter.messages, message.isEmpty() ? QStringList() : QStringList{message});
  }

  void saveButtonSavesWhatEnterRefuses() {
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    // Save runs without the Enter checks: the "0" that Enter refuses in MaskEdit17 is accepted and
    // the dialog closes.
    Find<QLineEdit>(window, "MaskEdit17")->setText(QStringLiteral("0"));
    Find<QPushButton>(window, "BitBtn1")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(ReadSettingText(app.db, QStringLiteral("21")), QStringLiteral("0"));
  }

  void masksTakeDigitsOnly() {
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    QLineEdit* percent = Find<QLineEdit>(window, "MaskEdit2");
    percent->setFocus();
    // TypeText is needed because the text holds non-Latin digits. Trace: 'a' is refused, '۱'
    // becomes 1, 'x' is refused, '٢' becomes 2, and '9' is dropped because the box already holds
    // two digits.
    TypeText(percent, QString::fromUtf8("a۱x٢9"));
    QCOMPARE(percent->text(), QStringLiteral("12"));  // two digits at most, letters refused
    QLineEdit* rate = Find<QLineEdit>(window, "MaskEdit4");
    rate->setFocus();
    // The leading blank is kept, while the blank between the digits is dropped, giving " 12".
    QTest::keyClicks(rate, QStringLiteral(" 1 2"));
    QCOMPARE(rate->text(), QStringLiteral(" 12"));  // blanks only before the digits
  }

  void listsIgnoreTypedLetters() {
    testing::TestApp app;
    SettingsWindow window(app.ctx);
    Show(window);
    auto* printout = Find<QComboBox>(window, "ComboBox1");
    printout->setCurrentIndex(2);
    printout->setFocus();
    // QComboBox would normally move to an item whose text starts with a typed letter. The check is
    // that neither the non-Latin nor the Latin letters move the selection from index 2.
    TypeText(printout, QString::fromUtf8("چab"));
    QCOMPARE(printout->currentIndex(), 2);
  }

  void escUndoesTheCursorColourPreview() {
    testing::TestApp app;
    // The state is seeded with a value in another notation, so that its return after Esc can be
    // observed.
    app.state.focus_color = QStringLiteral("$5000FFFF");
    SettingsWindow window(app.ctx);
    Show(window);
    auto* cursor = Find<QComboBox>(window, "ColorBox2");
    cursor->setCurrentIndex(cursor->findText(QString::fromUtf8("قرمز")));
    QCOMPARE(app.state.focus_color, QStringLiteral("255"));  // at once, for every box
    Press(Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(app.state.focus_color, QStringLiteral("$5000FFFF"));
    // Nothing is saved under the key "CC" after Esc.
    QVERIFY(ReadSettingText(app.db, QStringLiteral("CC")).isEmpty());
  }

  void savedColoursAreShownAgain() {
    testing::TestApp app;
    {
      SettingsWindow window(app.ctx);
      Show(window);
      auto* form = Find<QComboBox>(window, "ColorBox1");
      form->setCurrentIndex(form->findText(QString::fromUtf8("کرم")));
      auto* cursor = Find<QComboBox>(window, "ColorBox2");
      cursor->setCurrentIndex(cursor->findText(QString::fromUtf8("سبز روشن")));
      Find<QPushButton>(window, "BitBtn1")->click();
    }
    // Saved colours sit in the program state as decimal strings of the colour numbers.
    QCOMPARE(app.state.focus_color, QString::number(0x00FF00));
    QCOMPARE(app.state.form_color, QString::number(0xF0FBFF));
    // The second window is never shown: building it alone selects the saved items.
    SettingsWindow again(app.ctx);
    QCOMPARE(Find<QComboBox>(again, "ColorBox1")->currentText(), QString::fromUtf8("کرم"));
    QCOMPARE(Find<QComboBox>(again, "ColorBox2")->currentText(), QString::fromUtf8("سبز روشن"));
  }

  void usersButtonOpensTheUsersWindow() {
    testing::TestApp app;
    QStringList opened;
    // The registration records the parent's object name. The test expects "TForm20", so the
    // settings window itself is passed as parent. The button works without the window being shown.
    app.windows.Register(QStringLiteral("TForm5"), [&](QWidget* parent) { opened << parent->objectName(); });
    SettingsWindow window(app.ctx);
    Find<QPushButton>(window, "SpeedButton1")->click();
    QCOMPARE(opened, QStringList{"TForm20"});
  }
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
