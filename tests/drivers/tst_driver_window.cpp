// The driver list (TForm10), the driver editor (TForm11) and the wait window (TForm52), driven
// offscreen with real keys.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include "drivers/driver_editor_window.h"
#include "drivers/driver_list_window.h"
#include "drivers/driver_words.h"
#include "drivers/wait_window.h"
#include "support/test_support.h"
#include "ui/ui_words.h"

using namespace cabdesk;
namespace w = cabdesk::drivers::words;

namespace {

// Inserts one R_AS row with R set to the number and Code to its text, Family fixed to 'f' and
// Sh_Sh to '1'. So a driver named "b" shows as "b f", and a refusal names him as "b f (3)". Komo
// defaults to 0, and deleteGuardsAndRepositions passes 5 to make a driver who owes a balance.
void Driver(testing::TestApp& app, int code, const QString& name, const QString& status, int komo = 0) {
  app.db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Sh_Sh, Vazeat, Komo) "
                            "Values (:P1, :P2, :P3, 'f', '1', :P4, :P5)"),
             {{":P1", code}, {":P2", QString::number(code)}, {":P3", name}, {":P4", status}, {":P5", komo}});
}

// Drivers 1 absent, 2 and 3 ready, 4 on a service, 5 on leave, 12 absent.
void Roster(testing::TestApp& app) {
  // The grid lists these drivers in this order, so row index 2 is driver 3, row 3 is driver 4 and
  // row 5 is driver 12. Later tests select rows by these indexes.
  Driver(app, 1, "a", w::kStatusAbsent);
  Driver(app, 2, "ab", w::kStatusReady);
  Driver(app, 3, "b", w::kStatusReady);
  Driver(app, 4, "ac", w::kStatusService);
  Driver(app, 5, "d", w::kStatusLeave);
  Driver(app, 12, "e", w::kStatusAbsent);
}

// Looks a widget up by object name. A missing name aborts the whole run through qFatal, so a
// renamed widget fails at once instead of leading to a null dereference.
template <typename T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  if (!c) qFatal("no child %s", name);
  return c;
}

// Reads the grid's model row by row, in display order, so comparisons also check the order of the
// drivers.
QStringList ShownCodes(QWidget* window) {
  auto* grid = Child<QTableView>(window, "DBGrid1");
  QStringList codes;
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    codes << grid->model()->data(grid->model()->index(r, 1)).toString();  // column 1 is Code
  }
  return codes;
}

// Types any text, Persian letters and digits included, as key presses with that text.
void Type(QWidget* w, const QString& text) {
  // Each character goes out as a press and a release with Key_unknown, carrying only its text.
  // Characters with no Qt key code, such as Persian digits, still reach the widget. The widget's
  // own input filtering then decides what stays.
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// A caption as the refusal names it: without its closing colon.
QString Caption(QString label) {
  // For example, a label "Code:" becomes "Code", which is how the refusal message ends after its
  // newline.
  if (label.endsWith(QLatin1Char(':'))) label.chop(1);
  return label;
}

// Gives -1 when the grid has no current index.
int CurrentRow(QWidget* window) { return Child<QTableView>(window, "DBGrid1")->currentIndex().row(); }

// The counter labels hold their numbers as text, so callers compare strings such as "6".
QString Count(QWidget* window, const char* name) { return Child<QLabel>(window, name)->text(); }

}  // namespace

class DriverWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rolesAndPurposeSetButtons_data() {
    QTest::addColumn<int>("purpose");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    // Adding is enabled only in the manage purpose. Removing also needs an administrator, and both
    // are off in every picking purpose.
    QTest::newRow("manager manages") << int(DriverWindowPurpose::kManage) << true << true << true;
    QTest::newRow("normal user manages") << int(DriverWindowPurpose::kManage) << false << true << false;
    QTest::newRow("picking for queues") << int(DriverWindowPurpose::kPickForQueues) << true << false << false;
    QTest::newRow("picking for report") << int(DriverWindowPurpose::kPickForDriverReport) << true << false << false;
  }
  void rolesAndPurposeSetButtons() {
    QFETCH(int, purpose);
    QFETCH(bool, administrator);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    testing::TestApp app;
    Roster(app);
    app.state.is_administrator = administrator;
    DriverBoardState board;
    // The purpose arrives as an int from the data table and is cast back here.
    DriverListWindow list(app.ctx, board, DriverWindowPurpose(purpose));
    int editor_opened = 0;
    // The opener only counts calls, so no editor window is really opened.
    list.SetEditorOpener([&](QWidget*, const std::optional<DriverRow>&) { ++editor_opened; });
    list.show();
    QCOMPARE(Child<QPushButton>(&list, "BitBtn1")->isEnabled(), add);
    QCOMPARE(Child<QPushButton>(&list, "BitBtn3")->isEnabled(), remove);
    QCOMPARE(Child<QWidget>(&list, "GroupBox3")->isEnabled(), purpose == int(DriverWindowPurpose::kManage));
    // The counters are shown in every purpose.
    QCOMPARE(Count(&list, "CountAll"), QStringLiteral("6"));
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    // Insert opens the editor exactly where the add button is enabled.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(editor_opened, add ? 1 : 0);
    // A Yes is queued in case Delete asks. The row count then drops from 6 to 5 only where
    // removing is allowed.
    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.db.Scalar("Select count(*) From R_AS").toInt(), remove ? 5 : 6);
  }

  void statusBoardFiltersSearchesAndPersists() {
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    {
      // The window lives only inside this block, while board outlives it. The second window below
      // shows what the board keeps between openings.
      DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
      list.show();
      QCOMPARE(Count(&list, "CountReady"), QStringLiteral("2"));
      QCOMPARE(Count(&list, "CountAbsent"), QStringLiteral("2"));
      QCOMPARE(Count(&list, "CountService"), QStringLiteral("1"));
      QCOMPARE(Count(&list, "CountLeave"), QStringLiteral("1"));
      QCOMPARE(Child<QLabel>(&list, "Label1")->text(), w::kListAll);
      QCOMPARE(ShownCodes(&list), QStringList({"1", "2", "3", "4", "5", "12"}));
      // Choosing the service board changes the caption and narrows the grid to driver 4, the only
      // driver on a service.
      Child<QPushButton>(&list, "BoardService")->click();
      QCOMPARE(Child<QLabel>(&list, "Label1")->text(), w::kListService);
      QCOMPARE(ShownCodes(&list), QStringList({"4"}));
      // Under the service filter, the name search "a" still finds only driver 4 ("ac"), not
      // drivers 1 or 2.
      QTest::keyClicks(Child<QLineEdit>(&list, "Edit1"), "a");
      QCOMPARE(ShownCodes(&list), QStringList({"4"}));
      QTest::keyClick(&list, Qt::Key_Escape);
      QVERIFY(!list.isVisible());
    }
    // Opened again later: the list shows everyone, the filter still restricts searches.
    DriverListWindow again(app.ctx, board, DriverWindowPurpose::kManage);
    again.show();
    QCOMPARE(ShownCodes(&again).size(), 6);
    QTest::keyClicks(Child<QLineEdit>(&again, "Edit1"), "a");
    QCOMPARE(ShownCodes(&again), QStringList({"4"}));
    // The all board clears the filter and empties the name box. After that, "a" matches the names
    // "a", "ab" and "ac".
    Child<QPushButton>(&again, "BoardAll")->click();
    QCOMPARE(Child<QLineEdit>(&again, "Edit1")->text(), QString());
    QTest::keyClicks(Child<QLineEdit>(&again, "Edit1"), "a");
    QCOMPARE(ShownCodes(&again), QStringList({"1", "2", "4"}));
  }

  void codeSearchTakesDigitsOfAnyForm() {
    testing::TestApp app;
    Roster(app);
    // Driver 120 is added so the code search shows it matches more than one code, here 12 and 120,
    // but not 1.
    Driver(app, 120, "g", w::kStatusAbsent);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
    list.show();
    auto* code = Child<QLineEdit>(&list, "MaskEdit1");
    // The letter, quote and percent sign are dropped. The Persian digit is kept and counts as 1,
    // so the box holds "۱2" and searches for 12.
    Type(code, QString::fromUtf8("۱x'%2"));
    QCOMPARE(code->text(), QString::fromUtf8("۱2"));
    QCOMPARE(ShownCodes(&list), QStringList({"12", "120"}));
    // F2 clears all three boxes and goes to the name box; F1 back to the code box.
    QTest::keyClick(code, Qt::Key_F2);
    QCOMPARE(code->text(), QString());
    // F1 is sent from the name box; the code box, cleared by F2, stays empty.
    QTest::keyClick(Child<QLineEdit>(&list, "Edit1"), Qt::Key_F1);
    QCOMPARE(code->text(), QString());
  }

  void searchBoxKeysMove() {
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
    list.show();
    // Focus checks are meaningful only once the window is active, so the test waits for that
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    auto* name = Child<QLineEdit>(&list, "Edit1");
    auto* family = Child<QLineEdit>(&list, "Edit2");
    // The grid holds focus when the list opens.
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), family);
    // A lone Ctrl press and release in the family box moves focus back to the name box.
    QTest::sendKeyEvent(QTest::Press, family, Qt::Key_Control, QString(), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Release, family, Qt::Key_Control, QString(), Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Return);
    // Return in the family box hands focus back to the grid.
    QTest::keyClick(family, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(&list, "MaskEdit1"));
  }

  void pickersOfferOnlyTheirDrivers_data() {
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("searched");  // name search "a" with an empty status filter
    // The night queue offers only absent drivers (1 and 12), and its search "a" finds only driver
    // 1.
    QTest::newRow("night queue") << int(DriverWindowPurpose::kPickForNightQueue) << QString(w::kListAbsent)
                                 << QStringList({"1", "12"}) << QStringList({"1"});
    // Leave offers only ready drivers (2 and 3). Queue picking offers everyone.
    QTest::newRow("leave") << int(DriverWindowPurpose::kPickForLeave) << QString(w::kListReady)
                           << QStringList({"2", "3"}) << QStringList({"2"});
    QTest::newRow("queues") << int(DriverWindowPurpose::kPickForQueues) << QString(w::kListAll)
                            << QStringList({"1", "2", "3", "4", "5", "12"}) << QStringList({"1", "2", "4"});
  }
  void pickersOfferOnlyTheirDrivers() {
    QFETCH(int, purpose);
    QFETCH(QString, caption);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, searched);
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose(purpose));
    list.show();
    QCOMPARE(Child<QLabel>(&list, "Label1")->text(), caption);
    QCOMPARE(ShownCodes(&list), listed);
    QTest::keyClicks(Child<QLineEdit>(&list, "Edit1"), "a");
    QCOMPARE(ShownCodes(&list), searched);
  }

  void enterHandsTheDriverToTheOpener() {
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    QStringList offered;
    bool agree = false;
    // The callback gets the chosen row and returns whether it is accepted. A false answer keeps
    // the list open with nothing picked.
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kPickForSettlement, [&](const DriverRow& row) {
      offered << row.code;
      return agree;
    });
    list.show();
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    // Row 2 holds driver 3.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(offered, QStringList({"3"}));
    QVERIFY(list.isVisible());  // refused: the list stays open on the same row
    QVERIFY(!list.Picked());
    QCOMPARE(CurrentRow(&list), 2);
    agree = true;
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(!list.isVisible());
    QCOMPARE(list.result(), int(QDialog::Accepted));
    QVERIFY(list.Picked());
    QCOMPARE(list.Picked()->code, QStringLiteral("3"));
    // The display name joins name and family with a space.
    QCOMPARE(list.Picked()->DisplayName(), QStringLiteral("b f"));
    // A picking purpose hands the row over without asking anything, unlike Return in the manage
    // purpose.
    QVERIFY(app.prompter.questions.isEmpty());
  }

  void enterOnEmptyListDoesNothing() {
    // No roster is seeded, so the grid is empty and Return has no row to offer.
    testing::TestApp app;
    DriverBoardState board;
    int offered = 0;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kPickForQueues, [&](const DriverRow&) {
      ++offered;
      return true;
    });
    list.show();
    QTest::keyClick(Child<QTableView>(&list, "DBGrid1"), Qt::Key_Return);
    QCOMPARE(offered, 0);
    QVERIFY(list.isVisible());
  }

  void enterAsksBeforeEditingAndRemembersTheRow() {
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
    QStringList edited;
    list.SetEditorOpener([&](QWidget*, const std::optional<DriverRow>& row) {
      edited << (row ? row->code : QStringLiteral("new"));
      // The opener changes driver 4 in the database, so the reload after editing shows whether the
      // list re-read its rows.
      app.db.Run("Update R_AS Set Name='changed' where Code='4'");
    });
    list.show();
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    grid->setCurrentIndex(grid->model()->index(3, 1));
    // Answering No to the edit question leaves the opener uncalled.
    app.prompter.answers = {false};
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(app.prompter.questions, QStringList({w::kAskEdit}));
    QVERIFY(edited.isEmpty());
    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(edited, QStringList({"4"}));
    QCOMPARE(CurrentRow(&list), 3);  // back on the remembered row, reloaded
    QCOMPARE(list.CurrentRow()->name, QStringLiteral("changed"));
    // The opener gets no row when adding, recorded as "new". Afterwards the current row is index
    // 5, the last of the six drivers.
    QTest::keyClick(grid, Qt::Key_Insert);  // adding goes to the last row afterwards
    QCOMPARE(edited, QStringList({"4", "new"}));
    QCOMPARE(CurrentRow(&list), 5);
  }

  void deleteGuardsAndRepositions() {
    testing::TestApp app;
    Roster(app);
    // Komo 5 gives driver 13 a balance. As the newest code he sorts last, at row index 6.
    Driver(app, 13, "owes", w::kStatusAbsent, 5);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
    list.show();
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    auto select = [&](int row) { grid->setCurrentIndex(grid->model()->index(row, 1)); };

    // A ready driver is refused with a message before any question is asked.
    select(1);  // ready driver 2: refused before any question
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.prompter.messages, QStringList({w::kMsgCannotDelete}));
    QVERIFY(app.prompter.questions.isEmpty());

    select(6);  // driver 13 owes a balance
    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    // The documented question, then the driver on the selected row.
    QCOMPARE(app.prompter.questions, QStringList({w::kAskDelete + QStringLiteral("\nowes f (13)")}));
    // The Yes is answered, but the unsettled balance is refused afterwards, so the driver stays
    // (the count below is still 7).
    QCOMPARE(app.prompter.messages.last(), w::kMsgNotSettled);

    select(5);  // absent driver 12, answered No
    app.prompter.answers = {false};
    QTest::keyClick(grid, Qt::Key_Delete);
    // Answering No for driver 12 keeps all seven rows.
    QCOMPARE(ShownCodes(&list).size(), 7);

    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(ShownCodes(&list), QStringList({"1", "2", "3", "4", "5", "13"}));
    // With driver 12 gone from row 5, the selection moves back to row 4, driver 5. The absent
    // counter now counts drivers 1 and 13.
    QCOMPARE(CurrentRow(&list), 4);  // the row before the deleted one
    QCOMPARE(Count(&list, "CountAbsent"), QStringLiteral("2"));
    QCOMPARE(Count(&list, "CountAll"), QStringLiteral("6"));
  }

  // After the editor saves, the list selects the driver saved (not the row the position rule
  // names), and Del asks about him by name and deletes him and nobody else.
  void savedDriverIsSelectedAndDelNamesHim_data() {
    QTest::addColumn<bool>("editing");
    QTest::newRow("added") << false;
    QTest::newRow("edited, code changed") << true;
  }
  void savedDriverIsSelectedAndDelNamesHim() {
    QFETCH(bool, editing);
    testing::TestApp app;
    Roster(app);
    DriverBoardState board;
    DriverListWindow list(app.ctx, board, DriverWindowPurpose::kManage);
    list.SetEditorOpener([&](QWidget*, const std::optional<DriverRow>& row) {
      // Editing renumbers the selected driver to 7 and renames him "g". Adding inserts a new
      // absent driver 7.
      if (row) app.db.Run("Update R_AS Set R=7, Code='7', Name='g' where Code=:P1", {{":P1", row->code}});
      else Driver(app, 7, "g", w::kStatusAbsent);
    });
    list.show();
    auto* grid = Child<QTableView>(&list, "DBGrid1");
    if (editing) {
      // Row 0 is driver 1. The queued Yes answers the edit question that Return asks in the manage
      // purpose.
      grid->setCurrentIndex(grid->model()->index(0, 1));  // absent driver 1 becomes 7
      app.prompter.answers = {true};
      QTest::keyClick(grid, Qt::Key_Return);
    } else {
      QTest::keyClick(grid, Qt::Key_Insert);
    }
    QVERIFY(list.CurrentRow());
    // The selection follows driver 7 wherever his code places him in the grid.
    QCOMPARE(list.CurrentRow()->code, QStringLiteral("7"));
    // Questions are cleared so that only the delete question is compared below.
    app.prompter.questions.clear();
    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.prompter.questions, QStringList({w::kAskDelete + QStringLiteral("\ng f (7)")}));
    // When driver 1 was renumbered, deleting 7 leaves five drivers. When 7 was added, the original
    // six remain.
    const QStringList left = editing ? QStringList{"2", "3", "4", "5", "12"} : QStringList{"1", "2", "3", "4", "5", "12"};
    QCOMPARE(ShownCodes(&list), left);
    QCOMPARE(app.db.Scalar("Select count(*) From R_AS").toInt(), int(left.size()));
  }

  // A refused save names the field at fault after the message, and the cursor goes to it.
  void editorRefusalNamesTheField_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");  // what the box holds at the save
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    // Code 9 already belongs to the one seeded driver.
    QTest::newRow("code taken") << "MaskEdit1" << "9" << w::kMsgDuplicateCode << w::kEditorCodeLabel;
    // A family of a single space counts as blank.
    QTest::newRow("family blank") << "Edit2" << " " << w::kMsgEnterExactly << w::kEditorFamilyLabel;
    QTest::newRow("licence blank") << "MaskEdit3" << "" << w::kMsgEnterExactly << w::kEditorLicenceLabel;
    // A start date missing its day is refused like a blank one.
    QTest::newRow("start date short") << "MaskEdit7" << "1405/01" << w::kMsgEnterExactly << w::kEditorStartLabel;
    QTest::newRow("plate blank") << "Memo1" << "" << w::kMsgEnterExactly << w::kEditorPlateLabel;
  }
  void editorRefusalNamesTheField() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, label);
    testing::TestApp app;
    // Driver 9 is the only row, so a refused save leaves the count at 1.
    Driver(app, 9, "x", w::kStatusAbsent);
    DriverEditorWindow editor(app.ctx, std::nullopt);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // Every required box gets a valid value first. Then only the box under test is spoiled, so the
    // refusal can come from that box alone.
    const std::pair<const char*, const char*> filled[] = {
        {"MaskEdit1", "10"}, {"Edit1", "n"},       {"Edit2", "f"},         {"MaskEdit2", "1"}, {"Edit3", "p"},
        {"Edit4", "t"},      {"MaskEdit3", "555"}, {"MaskEdit7", "1405/01/01"}};
    for (const auto& [name, value] : filled) Child<QLineEdit>(&editor, name)->setText(QString::fromLatin1(value));
    Child<QPlainTextEdit>(&editor, "Memo1")->setPlainText("11-222");
    // Child takes a C string, hence the Latin-1 conversion of the box name.
    QWidget* field = Child<QWidget>(&editor, box.toLatin1().constData());
    // Memo1 is a plain text edit and every other box is a line edit, so the cast picks the right
    // setter.
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(text);
    else static_cast<QPlainTextEdit*>(field)->setPlainText(text);
    Child<QPushButton>(&editor, "BitBtn1")->click();
    // The message is followed by a newline and the field's caption without its colon.
    QCOMPARE(app.prompter.messages, QStringList{message + QLatin1Char('\n') + Caption(label)});
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(editor.isVisible());
    QCOMPARE(app.db.Scalar("Select count(*) From R_AS").toInt(), 1);
  }

  void editorAddsWithKeys() {
    testing::TestApp app;
    // With only code 7 present, the editor proposes code 8 for the new driver.
    Driver(app, 7, "x", w::kStatusAbsent);
    DriverEditorWindow editor(app.ctx, std::nullopt);
    editor.show();
    QCOMPARE(editor.windowTitle(), w::kEditorAddCaption);
    auto* code = Child<QLineEdit>(&editor, "MaskEdit1");
    QCOMPARE(code->text(), QStringLiteral("8"));
    QCOMPARE(Child<QLineEdit>(&editor, "MaskEdit7")->text(), app.state.work_date);

    // A taken code is refused and emptied; a blank code is refused.
    code->setText("7");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(app.prompter.messages, QStringList({w::kMsgDuplicateCode}));
    QCOMPARE(code->text(), QString());
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(app.prompter.messages.last(), w::kMsgEnterCode);

    QTest::keyClicks(code, "12");
    // The thirteen line edits in the order Return moves through them; typed holds what goes into
    // each, and an empty entry just presses Return.
    const char* order[] = {"MaskEdit1", "Edit1", "Edit2", "MaskEdit2", "Edit3", "Edit4", "Edit5", "Edit6",
                           "MaskEdit3", "MaskEdit4", "MaskEdit5", "MaskEdit6", "MaskEdit7"};
    // The code box already holds "12". MaskEdit2 gets Persian digits, and Edit5 gets a letter
    // among its digits that the box drops.
    const QString typed[] = {"", QString::fromUtf8("علي"), "r", QString::fromUtf8("۱۲۳"), "h", "p", "1a2.3", "",
                             "555", QString::fromUtf8("۱۴۰۶۰۱۰۱"), "021", "", ""};
    for (int i = 0; i < 13; ++i) {
      auto* e = Child<QLineEdit>(&editor, order[i]);
      Type(e, typed[i]);
      QTest::keyClick(e, Qt::Key_Return);
    }
    // "1a2.3" typed into Edit5 keeps "12.3".
    QCOMPARE(Child<QLineEdit>(&editor, "Edit5")->text(), QStringLiteral("12.3"));
    // Persian digits typed into MaskEdit4 become Latin digits, with the date slashes filled in.
    QCOMPARE(Child<QLineEdit>(&editor, "MaskEdit4")->text(), QStringLiteral("1406/01/01"));
    // The plate is required before moving on.
    auto* plate = Child<QPlainTextEdit>(&editor, "Memo1");
    // Return on the empty plate box refuses to move on.
    QTest::keyClick(plate, Qt::Key_Return);
    QCOMPARE(app.prompter.messages.last(), w::kMsgEnterPlate);
    QTest::keyClicks(plate, "11-222");
    QTest::keyClick(plate, Qt::Key_Return);
    QTest::keyClick(Child<QPlainTextEdit>(&editor, "Memo2"), Qt::Key_Return);  // to the save button
    QVERIFY(editor.isVisible());
    // Only Return on the save button writes the record and closes the editor.
    QTest::keyClick(Child<QPushButton>(&editor, "BitBtn1"), Qt::Key_Return);
    QVERIFY(!editor.isVisible());
    QSqlQuery q = app.db.Run("Select R, Code, Sh_Sh, Num_B, TP_B, Vazeat, Number_M From R_AS where Code='12'");
    QVERIFY(q.next());
    // R is stored as the number of the code. The Persian "۱۲۳" is stored as "123", and a new
    // driver starts absent.
    QCOMPARE(q.value(0).toInt(), 12);
    QCOMPARE(q.value(2).toString(), QStringLiteral("123"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("12.3"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("1406/01/01"));
    QCOMPARE(q.value(5).toString(), w::kStatusAbsent);
    QCOMPARE(q.value(6).toString(), QStringLiteral("11-222"));
  }

  void editorFieldChecksStopTheFocus() {
    testing::TestApp app;
    DriverEditorWindow editor(app.ctx, std::nullopt);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    auto* name = Child<QLineEdit>(&editor, "Edit1");
    name->setFocus();
    // Return on the empty name box shows a message and keeps focus there.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(app.prompter.messages, QStringList({w::kMsgEnterName}));
    QCOMPARE(QApplication::focusWidget(), name);
    auto* start = Child<QLineEdit>(&editor, "MaskEdit7");
    start->clear();
    // "1390/1/5" is refused as a bad date.
    QTest::keyClicks(start, "1390/1/5");
    QTest::keyClick(start, Qt::Key_Return);
    QCOMPARE(app.prompter.messages.last(), w::kMsgBadDate);
    // Esc over typed input asks first: No keeps the editor and what was typed, Yes closes
    // without writing.
    const QString typed = start->text();
    app.prompter.answers = {false};
    QTest::keyClick(start, Qt::Key_Escape);
    QVERIFY(editor.isVisible());
    QCOMPARE(app.prompter.questions, QStringList{ui_words::kAskDiscardInput});
    QCOMPARE(start->text(), typed);
    app.prompter.answers = {true};
    QTest::keyClick(start, Qt::Key_Escape);
    QVERIFY(!editor.isVisible());
    // Closing after Yes wrote nothing.
    QCOMPARE(app.db.Scalar("Select count(*) From R_AS").toInt(), 0);
  }

  void editorRefusesToCorrectAReadyDriver() {
    testing::TestApp app;
    Driver(app, 3, "a", w::kStatusReady);
    DriverRow row = *FindDriverByCode(app.db, "3");
    // These fields are filled so the row is complete. The only refusal expected is the one for a
    // ready driver.
    row.np = "n";
    row.type = "t";
    row.number_g = "1";
    row.number_m = "p";
    row.tarekh_h = "1405/01/01";
    DriverEditorWindow editor(app.ctx, row);
    editor.show();
    // Given a row, the editor's save button carries the edit caption.
    QCOMPARE(Child<QPushButton>(&editor, "BitBtn1")->text(), w::kEditorEditCaption);
    Child<QLineEdit>(&editor, "Edit6")->setText("blue");
    Child<QPushButton>(&editor, "BitBtn1")->click();
    QCOMPARE(app.prompter.messages, QStringList({w::kMsgCannotEdit}));
    QVERIFY(editor.isVisible());
    // The colour change was not written.
    QCOMPARE(app.db.Scalar("Select count(*) From R_AS where Color='blue'").toInt(), 0);
  }

  void waitWindowOpensItsTargetOnceAndCloses() {
    testing::TestApp app;
    int opened = 0;
    QWidget* parent_seen = nullptr;
    // The target opener records how often it runs and with which parent.
    WaitWindow wait(app.ctx, [&](QWidget* parent) {
      ++opened;
      parent_seen = parent;
    });
    wait.show();
    // Showing the window does not open the target at once.
    QCOMPARE(opened, 0);
    // The window hides itself; QTRY_VERIFY polls until it does or the wait runs out.
    QTRY_VERIFY(!wait.isVisible());
    // The extra wait gives a second, unwanted opening time to happen before the count is checked.
    QTest::qWait(450);
    QCOMPARE(opened, 1);
    QCOMPARE(parent_seen, &wait);
    QCOMPARE(Child<QLabel>(&wait, "Label1")->text(), w::kWaitText);
  }

  void registersTheDriverList() {
    testing::TestApp app;
    QVERIFY(!app.windows.Has("TForm10"));
    // A filter is set before registering, to show that registering resets it to empty.
    DriverBoardOf(app.ctx).status_filter = w::kStatusLeave;
    RegisterDriverWindows(app.ctx);
    QVERIFY(app.windows.Has("TForm10"));
    QCOMPARE(DriverBoardOf(app.ctx).status_filter, QString());
  }
};

// QTEST_MAIN builds a full application object, which these widget tests need.
QTEST_MAIN(DriverWindowTest)
#include "tst_driver_window.moc"
