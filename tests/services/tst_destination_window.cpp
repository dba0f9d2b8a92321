// The destination list and editor driven by keys: the editor's Enter checks and save, the
// role rules of the list, editing through the list, and picking for a service.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "services/destination_editor_window.h"
#include "services/destination_list_window.h"
#include "services/service_words.h"
#include "services/type_text.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace w = cabdesk::service_words;

namespace {

// Both rows below hold non-ASCII text, so the checks compare stored and typed Unicode as it is,
// with no Latin fallback.
const QString kTehran = QString::fromUtf8("تهران");
const QString kKaraj = QString::fromUtf8("كرج");  // Arabic kaf, as stored

// The lookup is by object name. A missing control stops the whole test run with qFatal instead of
// failing one case, so a renamed control shows up at once.
template <typename T>
T* Find(QWidget& window, const QString& name) {
  T* found = window.findChild<T*>(name);
  if (!found) qFatal("no control %s", qPrintable(name));
  return found;
}

// The tests wait until the window is active before pressing keys, because every keystroke goes to
// whichever widget has focus. A failed QVERIFY here only returns from this helper, and the calling
// test goes on.
void Show(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

QWidget* Focused() { return QApplication::focusWidget(); }
// The key goes to the widget focused at this moment, so each test depends on the windows moving
// focus the way the keys expect.
void Press(int key) { QTest::keyClick(Focused(), Qt::Key(key)); }

// Rows are written straight into Target with the :P1 to :P4 binds. This skips the editor's checks,
// so a test can set up a taken code or a taken pair.
void AddRow(testing::TestApp& app, int code, const QString& source, const QString& target, int price) {
  app.db.Run(QStringLiteral("INSERT INTO Target (Code, Source, Target, Price) VALUES (:P1, :P2, :P3, :P4)"),
             {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), source}, {QStringLiteral(":P3"), target}, {QStringLiteral(":P4"), price}});
}

// Counts every Target row. The tests use it to prove that a refused or declined action left the
// table as it was.
int Rows(testing::TestApp& app) { return app.db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Target")).toInt(); }

}  // namespace

class DestinationWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // With code 4 taken, the editor proposes 5 and starts in the code box. Each Enter moves on
  // through departure, destination and price, and Enter on the price saves and accepts the dialog.
  // The price is typed with mixed digit forms and must be stored as the ASCII text 25000, with no
  // prompt shown.
  void editorAddsWithEnter() {
    testing::TestApp app;
    AddRow(app, 4, kTehran, QStringLiteral("Qom"), 1000);
    DestinationEditorWindow editor(app.ctx, std::nullopt);
    Show(editor);
    QCOMPARE(Focused()->objectName(), QStringLiteral("MaskEdit1"));
    QCOMPARE(Find<QLineEdit>(editor, "MaskEdit1")->text(), QStringLiteral("5"));
    Press(Qt::Key_Return);
    TypeText(Focused(), kTehran);
    Press(Qt::Key_Return);
    TypeText(Focused(), kKaraj);
    Press(Qt::Key_Return);
    QCOMPARE(Focused()->objectName(), QStringLiteral("MaskEdit2"));
    TypeText(Focused(), QString::fromUtf8("۲۵000"));
    Press(Qt::Key_Return);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(app.db.Scalar(QStringLiteral("SELECT Price FROM Target WHERE Code=5 AND Source=:P1 AND Target=:P2"),
                           {{QStringLiteral(":P1"), kTehran}, {QStringLiteral(":P2"), kKaraj}}).toString(),
             QStringLiteral("25000"));
    QVERIFY(app.prompter.messages.isEmpty());
  }

  // Each row puts text into one box and presses Enter there. boxTextAfter shows what the box holds
  // afterwards: a taken code is cleared, while blank-only code and price boxes keep their blanks.
  void editorEnterRefusals_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("boxTextAfter");
    QTest::newRow("blank code") << "MaskEdit1" << "  " << w::kMsgSetDestinationCode << "  ";
    QTest::newRow("taken code") << "MaskEdit1" << "4" << w::kMsgDuplicateCode << "";
    QTest::newRow("no departure") << "Edit1" << "" << w::kMsgSetSource << "";
    QTest::newRow("no destination") << "Edit2" << "" << w::kMsgSetTarget << "";
    QTest::newRow("no price") << "MaskEdit2" << " " << w::kMsgSetPrice << " ";
  }
  void editorEnterRefusals() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, boxTextAfter);
    testing::TestApp app;
    AddRow(app, 4, kTehran, QStringLiteral("Qom"), 1000);
    DestinationEditorWindow editor(app.ctx, std::nullopt);
    Show(editor);
    auto* field = Find<QLineEdit>(editor, box);
    field->setText(text);
    field->setFocus();
    Press(Qt::Key_Return);
    // A refusal shows exactly one message and keeps focus on the box. The dialog stays open and no
    // row is added.
    QCOMPARE(app.prompter.messages, QStringList{message});
    QCOMPARE(Focused(), field);
    QCOMPARE(field->text(), boxTextAfter);
    QVERIFY(editor.isVisible());
    QCOMPARE(Rows(app), 1);
  }

  // A refused save names the box at fault after the message, and the cursor goes to it.
  void editorSaveRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    // The departure is set with a trailing blank, and the destination repeats row 4's pair. Code 5
    // is free, so the trimmed pair is the only thing at fault here.
    QTest::newRow("same pair") << "5" << kKaraj << "900" << w::kMsgDuplicateDestination << "Edit2"
                               << w::kEditorTargetLabel;
    // A blank destination and an empty price both get kMsgEnterExactly on save. The per-box Enter
    // checks would give their own messages instead.
    QTest::newRow("no destination") << "5" << " " << "900" << w::kMsgEnterExactly << "Edit2" << w::kEditorTargetLabel;
    QTest::newRow("no price") << "5" << "Qom" << "" << w::kMsgEnterExactly << "MaskEdit2" << w::kEditorPriceLabel;
    QTest::newRow("code taken") << "4" << "Qom" << "900" << w::kMsgDuplicateCode << "MaskEdit1" << w::kEditorCodeLabel;
  }
  void editorSaveRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, target);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, box);
    QFETCH(QString, label);
    testing::TestApp app;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    DestinationEditorWindow editor(app.ctx, std::nullopt);
    Show(editor);
    Find<QLineEdit>(editor, "MaskEdit1")->setText(code);
    Find<QLineEdit>(editor, "Edit1")->setText(kTehran + QStringLiteral(" "));
    Find<QLineEdit>(editor, "Edit2")->setText(target);
    Find<QLineEdit>(editor, "MaskEdit2")->setText(price);
    // Clicking BitBtn1 runs the save checks on all boxes at once, unlike the Enter checks of
    // editorEnterRefusals.
    Find<QPushButton>(editor, "BitBtn1")->click();
    label.chop(1);  // the caption without its colon
    // The expected text is the message, a line break, then the box's caption. For example, the "no
    // price" row gives kMsgEnterExactly, a newline, and kEditorPriceLabel minus its last
    // character.
    QCOMPARE(app.prompter.messages, QStringList{message + QLatin1Char('\n') + label});
    QCOMPARE(Focused()->objectName(), box);
    QVERIFY(editor.isVisible());
    QCOMPARE(Rows(app), 1);
  }

  // Add a destination: the list selects it; Del asks naming it; Yes deletes it and no other.
  void addedRowIsSelectedAndDelNamesIt() {
    testing::TestApp app;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    AddRow(app, 12, kTehran, QStringLiteral("Qom"), 2000);
    DestinationListWindow list(app.ctx, DestinationWindowPurpose::kManageDestinations);
    // Replacing open_editor means no real editor opens. In add mode (no row) the hook inserts code
    // 7, and the list must then reload and select that row.
    list.open_editor = [&](const std::optional<DestinationRow>& row) {
      if (!row) AddRow(app, 7, kTehran, QStringLiteral("Rasht"), 3000);  // what the editor would have saved
    };
    Show(list);
    auto* grid = Find<QTableView>(list, "DBGrid1");
    // Insert on the list opens the editor hook with no row, which is add mode.
    Press(Qt::Key_Insert);
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toString(), QStringLiteral("7"));
    // The queued answer makes the delete question come back Yes.
    app.prompter.answers = {true};
    grid->setFocus();
    Press(Qt::Key_Delete);
    // The question names the row by its destination followed by its code in parentheses.
    QCOMPARE(app.prompter.questions, QStringList{w::kAskDeleteDestination + QStringLiteral("\nRasht (7)")});
    // group_concat over the codes in code order must leave 4 and 12, so only row 7 was removed.
    QCOMPARE(app.db.Scalar(QStringLiteral("SELECT group_concat(Code) FROM (SELECT Code FROM Target ORDER BY Code)")).toString(),
             QStringLiteral("4,12"));
  }

  // Passing a row opens the editor in edit mode, shown by kEditorEditCaption. Enter on the price
  // box updates row 4 in place, so the price becomes 1500 and the row count stays 1.
  void editorChangesOnlyThePrice() {
    testing::TestApp app;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    DestinationRow row;
    row.code = QStringLiteral("4");
    row.source = kTehran;
    row.target = kKaraj;
    row.price = QStringLiteral("1000");
    DestinationEditorWindow editor(app.ctx, row);
    Show(editor);
    QCOMPARE(editor.windowTitle(), w::kEditorEditCaption);
    auto* price = Find<QLineEdit>(editor, "MaskEdit2");
    price->setText(QStringLiteral("1500"));
    price->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(app.db.Scalar(QStringLiteral("SELECT Price FROM Target WHERE Code=4")).toInt(), 1500);
    QCOMPARE(Rows(app), 1);
  }

  // userType is the current user's type: 1 may delete, 0 may not.
  void deleteFollowsRole_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("administrator") << 1 << true;
    QTest::newRow("ordinary user") << 0 << false;
  }
  void deleteFollowsRole() {
    QFETCH(int, userType);
    QFETCH(bool, deleted);
    testing::TestApp app;
    app.state.current_user_type = userType;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    DestinationListWindow list(app.ctx, DestinationWindowPurpose::kManageDestinations);
    Show(list);
    // Only an administrator gets an enabled delete button (BitBtn3). BitBtn1 is enabled for both
    // types, and focus starts on the grid.
    QCOMPARE(Find<QPushButton>(list, "BitBtn3")->isEnabled(), deleted);
    QVERIFY(Find<QPushButton>(list, "BitBtn1")->isEnabled());
    QCOMPARE(Focused()->objectName(), QStringLiteral("DBGrid1"));
    app.prompter.answers = {true};
    Press(Qt::Key_Delete);
    const QString named = w::kAskDeleteDestination + QLatin1Char('\n') + kKaraj + QStringLiteral(" (4)");
    // For an ordinary user, Delete asks nothing and removes nothing. In both cases the grid's row
    // count must match the table afterwards.
    QCOMPARE(app.prompter.questions, deleted ? QStringList{named} : QStringList{});
    QCOMPARE(Rows(app), deleted ? 0 : 1);
    QCOMPARE(Find<QTableView>(list, "DBGrid1")->model()->rowCount(), deleted ? 0 : 1);
  }

  // An ordinary user (type 0) may still edit. The first Enter is answered No and opens nothing.
  // The second is answered Yes and passes the current row's four fields to open_editor.
  void enterOnTheGridEditsTheRow() {
    testing::TestApp app;
    app.state.current_user_type = 0;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    DestinationListWindow list(app.ctx, DestinationWindowPurpose::kManageDestinations);
    std::vector<std::optional<DestinationRow>> opened;
    list.open_editor = [&](const std::optional<DestinationRow>& row) {
      opened.push_back(row);
      AddRow(app, 9, kTehran, QStringLiteral("Qom"), 50);  // what the editor would have saved
    };
    Show(list);
    app.prompter.answers = {false, true};
    Press(Qt::Key_Return);  // answered No
    QVERIFY(opened.empty());
    Press(Qt::Key_Return);
    QCOMPARE(app.prompter.questions, (QStringList{w::kAskEditDestination, w::kAskEditDestination}));
    QCOMPARE(opened.size(), size_t(1));
    QVERIFY(opened[0]);
    QCOMPARE(opened[0]->code, QStringLiteral("4"));
    QCOMPARE(opened[0]->source, kTehran);
    QCOMPARE(opened[0]->target, kKaraj);
    QCOMPARE(opened[0]->price, QStringLiteral("1000"));
    // The hook added code 9, so seeing 2 rows proves the grid reloaded after the editor returned.
    QCOMPARE(Find<QTableView>(list, "DBGrid1")->model()->rowCount(), 2);  // reloaded after the editor
    // Insert opens the editor with an empty row even for this ordinary user.
    Press(Qt::Key_Insert);
    QCOMPARE(opened.size(), size_t(2));
    QVERIFY(!opened[1]);  // add mode
  }

  // F2 jumps to the name search, where a typed apostrophe must filter rows rather than break the
  // query. F1 jumps to the code search and clears the name box. A Persian digit finds code 4, and
  // Enter sends focus back to the grid.
  void searchKeys() {
    testing::TestApp app;
    AddRow(app, 4, kTehran, kKaraj, 1000);
    AddRow(app, 12, kTehran, QStringLiteral("O'Hare"), 2000);
    DestinationListWindow list(app.ctx, DestinationWindowPurpose::kManageDestinations);
    Show(list);
    auto* grid = Find<QTableView>(list, "DBGrid1");
    auto* code = Find<QLineEdit>(list, "MaskEdit1");
    auto* name = Find<QLineEdit>(list, "Edit1");
    Press(Qt::Key_F2);
    QCOMPARE(Focused(), name);
    TypeText(name, QStringLiteral("O'"));
    QCOMPARE(grid->model()->rowCount(), 1);
    Press(Qt::Key_F1);
    QCOMPARE(Focused(), code);
    QVERIFY(name->text().isEmpty());
    TypeText(code, QString::fromUtf8("۴"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("4"));
    Press(Qt::Key_Return);
    QCOMPARE(Focused(), grid);
  }

  // percent is written into the settings column "2" before the pick. An empty percent still lets
  // the pick through, but with no commission and one kMsgSetCommissionPercent message.
  void pickForService_data() {
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("percent set") << QStringLiteral("10") << true << QStringList{};
    QTest::newRow("percent empty") << QString() << false << QStringList{w::kMsgSetCommissionPercent};
  }
  void pickForService() {
    QFETCH(QString, percent);
    QFETCH(bool, filled);
    QFETCH(QStringList, messages);
    testing::TestApp app;
    // This is an UPDATE, not an INSERT, so it relies on TestApp's database already holding a
    // Service row.
    app.db.Run(QStringLiteral("UPDATE Service SET \"2\"=:P1"), {{QStringLiteral(":P1"), percent}});
    AddRow(app, 4, kTehran, kKaraj, 12345);
    AddRow(app, 5, kTehran, QStringLiteral("Qom"), 2000);
    DestinationListWindow list(app.ctx, DestinationWindowPurpose::kPickDestinationForService);
    Show(list);
    // While picking, both BitBtn1 and BitBtn3 are disabled, and focus starts in the name box
    // Edit1.
    QVERIFY(!Find<QPushButton>(list, "BitBtn1")->isEnabled());
    QVERIFY(!Find<QPushButton>(list, "BitBtn3")->isEnabled());
    QCOMPARE(Focused()->objectName(), QStringLiteral("Edit1"));
    TypeText(Focused(), QString::fromUtf8("کر"));  // Persian kaf finds the stored Arabic kaf
    Press(Qt::Key_Insert);                          // adding is off while picking
    // The pick takes two Enters from the name box before the dialog is accepted.
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    QCOMPARE(list.result(), int(QDialog::Accepted));
    QVERIFY(list.Picked());
    QCOMPARE(list.Picked()->target, kKaraj);
    QCOMPARE(list.Picked()->source, kTehran);
    QCOMPARE(list.Picked()->price, QStringLiteral("12345"));
    QCOMPARE(list.Picked()->commission_filled, filled);
    // With 10 percent, the commission on 12345 is 12345 × 10 / 100 = 1234.5. The percent-empty row
    // leaves the commission unfilled and the amount empty.
    QCOMPARE(list.Picked()->commission_amount, filled ? QStringLiteral("1234.5") : QString());
    QCOMPARE(app.prompter.messages, messages);
    // Still 2 rows, so the Insert pressed while picking added nothing.
    QCOMPARE(Rows(app), 2);
  }
};

QTEST_MAIN(DestinationWindowTest)
#include "tst_destination_window.moc"
