// The customer list window: roles, search box, picking, add/edit/delete keys, printing hook.
#include <QtTest>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include "customers/customer_list_window.h"
#include "data/row_table.h"
#include "customers/customer_windows.h"
#include "customers/customer_words.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace cw = customer_words;

namespace {

// Builds a QString from a UTF-8 literal so that the Persian names in this file reach the database
// with their exact letter forms.
QString U(const char* s) { return QString::fromUtf8(s); }

// Writes a customer straight into the table, giving R and Code the same number. Tel2, Tel4 and
// Tel5 are blank. Tel3 is blank unless it is given, because a null QString would otherwise bind as
// NULL.
void Put(Database& db, long long r, const QString& name, const QString& family, const QString& tel,
         const QString& tel3 = QString()) {
  db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB)"
                        " values (:R, :C, :N, :F, :T, '', :T3, '', '', 'addr', '1405/01/01', 0)"),
         {{":R", r}, {":C", QString::number(r)}, {":N", name}, {":F", family}, {":T", tel},
          {":T3", tel3.isNull() ? QStringLiteral("") : tel3}});
}

// Inserts three customers out of code order (1, 12, 3). The one with code 12 spells its family
// with Persian kaf and ye, and the one with code 3 holds a quote, a percent sign and an
// underscore, so the searches can show they match those characters literally.
void Fill(Database& db) {
  Put(db, 1, U("علي"), U("رضايي"), "09121111111");
  Put(db, 12, U("مريم"), U("کريمی"), "0211234", "09127777777");
  Put(db, 3, "it's", "50%_off", "0511");
}

// Lists the Code of every row in the grid's order, which is how the tests read what the list shows
// after a search or an edit.
QStringList GridCodes(CustomerListWindow& w) {
  auto* grid = w.findChild<QTableView*>("DBGrid1");
  auto* model = dynamic_cast<RowTableModel*>(grid->model());
  while (model->canFetchMore()) model->fetchMore();
  QStringList out;
  for (int i = 0; i < model->rowCount(); ++i) out << model->record(i).value("Code").toString();
  return out;
}

// Reads the Code on the grid's current row, which is the row a later key would act on.
QString CurrentCode(QTableView* grid) {
  auto* model = dynamic_cast<RowTableModel*>(grid->model());
  return model->record(grid->currentIndex().row()).value("Code").toString();
}

// Types any text, Persian letters included, one key at a time.
void Type(QWidget* w, const QString& text) {
  // Each character goes out as a press and release that carries only its text, so the line edit
  // inserts it whatever key it would map to.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Key clicks reach only the focused widget of the active window, so each test waits until the
// dialog is really active before it sends any key.
void Show(QDialog& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

class CustomerListWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // An administrator with no picking purpose may add and delete. An ordinary user may only add.
  // Either picking purpose turns off both actions, even for an administrator.
  void rolesAndPurposes_data() {
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("purpose");
    QTest::addColumn<bool>("can_add");
    QTest::addColumn<bool>("can_delete");
    QTest::newRow("administrator manages") << true << int(CustomerPickPurpose::kNone) << true << true;
    QTest::newRow("ordinary user manages") << false << int(CustomerPickPurpose::kNone) << true << false;
    QTest::newRow("picking for a service") << true << int(CustomerPickPurpose::kPickCustomerForService) << false << false;
    QTest::newRow("picking for the report") << true << int(CustomerPickPurpose::kPickCustomerForReport) << false << false;
  }
  void rolesAndPurposes() {
    QFETCH(bool, administrator);
    QFETCH(int, purpose);
    QFETCH(bool, can_add);
    QFETCH(bool, can_delete);
    testing::TestApp app;
    Fill(app.db);
    app.state.is_administrator = administrator;
    // The user type is kept in step with the administrator flag, so both describe the same role.
    app.state.current_user_type = administrator ? 1 : 0;
    // The purpose column holds an int because that is how the row stores it; it is cast back to
    // the enum here.
    CustomerListWindow w(app.ctx, static_cast<CustomerPickPurpose>(purpose));
    bool editor_opened = false;
    // This replaces the real customer editor, so Insert opens no modal dialog and only records
    // that it was asked for.
    w.SetEditorOpener([&](CustomerListWindow&, const std::optional<CustomerRow>&, long long) { editor_opened = true; });
    Show(w);
    QCOMPARE(w.windowTitle(), cw::kListCaption);
    QCOMPARE(w.findChild<QPushButton*>("BitBtn1")->isEnabled(), can_add);
    QCOMPARE(w.findChild<QPushButton*>("BitBtn3")->isEnabled(), can_delete);
    // The first menu entry is compared with the add button and the third with the delete button.
    const QList<QAction*> menu = w.findChild<QMenu*>("PopupMenu1")->actions();
    QCOMPARE(menu.at(0)->isEnabled(), can_add);
    QCOMPARE(menu.at(2)->isEnabled(), can_delete);
    // The keys follow the buttons.
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    // Delete asks its question only when deleting is allowed, so an empty list of questions means
    // the key did nothing.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.prompter.questions.isEmpty(), !can_delete);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(editor_opened, can_add);
    // All three customers are still listed, ordered 1, 3, 12 by number and not as text.
    QCOMPARE(GridCodes(w), (QStringList{"1", "3", "12"}));
  }

  void searchBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Neither code, name nor family starts with 0912, so the telephones decide: customer 12
    // through Tel3 and customer 1 through Tel, in that order.
    QTest::newRow("telephone prefix") << "0912" << QStringList{"12", "1"};
    // "1" is a prefix of codes 1 and 12 but not of 3.
    QTest::newRow("code prefix") << "1" << QStringList{"1", "12"};
    // The quote, the percent sign and the underscore below are plain characters. If "_" acted as a
    // wildcard it would match every customer, not none.
    QTest::newRow("quote") << "it'" << QStringList{"3"};
    QTest::newRow("percent") << "50%" << QStringList{"3"};
    QTest::newRow("underscore") << "_" << QStringList{};
    QTest::newRow("backslash") << "\\" << QStringList{};
    // Typed with Arabic kaf and yeh, it still finds the family stored with Persian forms on
    // customer 12.
    QTest::newRow("other letter forms") << U("كريمي") << QStringList{"12"};
  }
  void searchBox() {
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    testing::TestApp app;
    Fill(app.db);
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    Show(w);
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    // F1 moves focus to the search box, and Return sends it back to the grid.
    QTest::keyClick(grid, Qt::Key_F1);
    auto* search = w.findChild<QLineEdit*>("Edit1");
    QCOMPARE(QApplication::focusWidget(), search);
    // The grid filters as each character is typed; no Return is needed before the codes are read.
    Type(search, typed);
    QCOMPARE(GridCodes(w), codes);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), grid);
  }

  void pickingReturnsTheRow_data() {
    QTest::addColumn<int>("purpose");
    QTest::newRow("service") << int(CustomerPickPurpose::kPickCustomerForService);
    QTest::newRow("settlement") << int(CustomerPickPurpose::kPickCustomerForSettlement);
  }
  void pickingReturnsTheRow() {
    QFETCH(int, purpose);
    testing::TestApp app;
    Fill(app.db);
    CustomerListWindow w(app.ctx, static_cast<CustomerPickPurpose>(purpose));
    Show(w);
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    // Down moves from code 1 to code 3, the second row in the list's order. Return then picks that
    // row without asking anything, accepts the dialog and hides it.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(app.prompter.questions.isEmpty());
    QVERIFY(w.Picked());
    QCOMPARE(w.Picked()->code, QStringLiteral("3"));
    QCOMPARE(w.Picked()->family, QStringLiteral("50%_off"));
    QCOMPARE(w.Picked()->tel, QStringLiteral("0511"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
  }

  // Down twice lands on code 12. The queued answers are used in order: the first Return is
  // answered No and opens nothing, and the second is answered Yes and opens the editor with the
  // row, Tel3 included.
  void enterAsksBeforeEditing() {
    testing::TestApp app;
    Fill(app.db);
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    QStringList edited;
    w.SetEditorOpener([&](CustomerListWindow&, const std::optional<CustomerRow>& row, long long) {
      edited << (row ? row->code + " " + row->tel3 : QStringLiteral("new"));
    });
    Show(w);
    app.prompter.answers = {false, true};
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(edited.isEmpty());
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(app.prompter.questions, (QStringList{cw::kAskEdit, cw::kAskEdit}));
    QCOMPARE(edited, QStringList{"12 09127777777"});
    QCOMPARE(CurrentCode(grid), QStringLiteral("12"));  // the edited customer stays selected
    QVERIFY(w.isVisible());
  }

  void insertProposesNextCode_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<long long>("proposed");
    QTest::newRow("empty register") << false << 1LL;
    QTest::newRow("after highest R") << true << 13LL;
  }
  // The editor is given the highest R plus one: 1 on an empty register, and 12 + 1 = 13 after
  // Fill. It gets no row, because it is adding a customer.
  void insertProposesNextCode() {
    QFETCH(bool, filled);
    QFETCH(long long, proposed);
    testing::TestApp app;
    if (filled) Fill(app.db);
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    std::optional<long long> got;
    bool had_row = true;
    w.SetEditorOpener([&](CustomerListWindow& list, const std::optional<CustomerRow>& row, long long code) {
      got = code;
      had_row = row.has_value();
      Put(app.db, code, "x", "y", "1");  // what a saving editor leaves behind
      // The opener leaves the list showing an empty query. The assertions below check that the
      // window then drops it, and the "zz" search, and shows the whole register.
      list.ShowQuery({QStringLiteral("select * from Customer where 0"), {}});
    });
    Show(w);
    // A filter that matches nothing is typed first, so that showing the new row depends on the
    // search box being cleared.
    QTest::keyClicks(w.findChild<QLineEdit*>("Edit1"), "zz");
    QTest::keyClick(w.findChild<QTableView*>("DBGrid1"), Qt::Key_Insert);
    QCOMPARE(got, std::optional<long long>(proposed));
    QVERIFY(!had_row);
    // Back from the editor the list shows the whole register again, with the new row.
    QVERIFY(w.findChild<QLineEdit*>("Edit1")->text().isEmpty());
    QVERIFY(GridCodes(w).contains(QString::number(proposed)));
    // ... and that row selected, so the next key acts on the customer just added.
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    QCOMPARE(CurrentCode(grid), QString::number(proposed));
  }

  // The real editor opens over the list with the proposed code; Esc closes it unsaved.
  void insertOpensTheEditor() {
    // The editor runs modally inside the Insert key click, so a zero-delay timer runs while its
    // loop is open. It reads the proposed code, 13, and closes the editor with Esc.
    testing::TestApp app;
    Fill(app.db);
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    Show(w);
    QString seen_code;
    QTimer::singleShot(0, [&] {
      QWidget* editor = QApplication::activeModalWidget();
      // If no editor named TForm9 is active, the code stays empty and the comparison below fails.
      if (!editor || editor->objectName() != QStringLiteral("TForm9")) return;
      seen_code = editor->findChild<QLineEdit*>("MaskEdit1")->text();
      QTest::keyClick(editor->findChild<QLineEdit*>("MaskEdit1"), Qt::Key_Escape);
    });
    QTest::keyClick(w.findChild<QTableView*>("DBGrid1"), Qt::Key_Insert);
    QCOMPARE(seen_code, QStringLiteral("13"));
    // Closing unsaved leaves the register exactly as Fill made it.
    QCOMPARE(GridCodes(w), (QStringList{"1", "3", "12"}));
  }

  // A service is attached to customer 3 with the given payment state. Only an unpaid service
  // blocks the deletion, and then the not-settled message is shown. Answering No keeps every row
  // and shows no message.
  void deleteKey_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no services") << true << QString() << QStringList{"1", "12"} << QStringList{};
    QTest::newRow("paid services") << true << U("شده") << QStringList{"1", "12"} << QStringList{};
    QTest::newRow("unpaid services") << true << cw::kUnpaid << QStringList{"1", "3", "12"}
                                     << QStringList{cw::kMsgNotSettled};
    QTest::newRow("answered No") << false << QString() << QStringList{"1", "3", "12"} << QStringList{};
  }
  void deleteKey() {
    QFETCH(bool, answer);
    QFETCH(QString, payment);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, messages);
    testing::TestApp app;
    Fill(app.db);
    if (!payment.isEmpty()) {
      // Code_M 3 ties the service to the customer on the second row, which is the one the Down key
      // selects.
      app.db.Run(QStringLiteral("insert into KarRozA (R, TK, Code_M, Pardakht) values (1, 1, 3, :P)"), {{":P", payment}});
    }
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    Show(w);
    app.prompter.answers = {answer};
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Delete);
    // The documented question, then the name of the customer on the selected row (code 3).
    QCOMPARE(app.prompter.questions, QStringList{cw::kAskDelete + QStringLiteral("\nit's 50%_off")});
    QCOMPARE(app.prompter.messages, messages);
    QCOMPARE(GridCodes(w), codes);
  }

  // F9 hands the query behind the visible list to the printer hook. The query for "0912" reads the
  // same two customers the grid shows and uses the same SQL text.
  void printHandsOverTheShownList() {
    testing::TestApp app;
    Fill(app.db);
    std::vector<CustomerQuery> printed;
    SetCustomerListPrinter([&](const CustomerQuery& q, QWidget*) { printed.push_back(q); });
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kNone);
    Show(w);
    QTest::keyClicks(w.findChild<QLineEdit*>("Edit1"), "0912");
    auto* grid = w.findChild<QTableView*>("DBGrid1");
    QTest::keyClick(grid, Qt::Key_F9);
    QCOMPARE(int(printed.size()), 1);
    QCOMPARE(ReadCustomers(app.db, printed[0]).size(), size_t(2));
    QCOMPARE(printed[0].sql, w.Shown().sql);
    // Nothing to print on an empty list.
    QTest::keyClick(grid, Qt::Key_F1);
    QTest::keyClicks(w.findChild<QLineEdit*>("Edit1"), "nobody");
    QTest::keyClick(grid, Qt::Key_F9);
    QCOMPARE(int(printed.size()), 1);
    // The hook captures a local vector by reference, so it is removed here to keep later code from
    // writing into a destroyed object.
    SetCustomerListPrinter({});
  }

  // CloseCustomerList closes an open picking list without a pick. A second call, with no list
  // open, does nothing.
  void closeCustomerListAtMidnight() {
    testing::TestApp app;
    CustomerListWindow w(app.ctx, CustomerPickPurpose::kPickCustomerForService);
    Show(w);
    CloseCustomerList();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.Picked());
    CloseCustomerList();  // nothing open: nothing happens
  }

  // Registering the customer windows makes the list reachable under the name TForm8.
  void registeredUnderItsName() {
    testing::TestApp app;
    RegisterCustomerWindows(app.ctx);
    QVERIFY(app.windows.Has(QStringLiteral("TForm8")));
  }
};

// QTEST_MAIN creates a QApplication, which the window tests need.
QTEST_MAIN(CustomerListWindowTest)
#include "tst_customer_list_window.moc"
