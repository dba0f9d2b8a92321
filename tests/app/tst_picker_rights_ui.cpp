// The editors behind the lists: a user without a list's right adds, edits and deletes nothing
// through it, however he reached it (a picker of registration, quick registration, end of service,
// settlement or report, or a side button), even as an administrator. Each list is opened for every
// purpose with its row present; Ins, Del and Enter are pressed on the grid.
#include <QTableView>
#include <QtTest>
#include <memory>

#include "customers/customer_list_window.h"
#include "drivers/driver_list_window.h"
#include "services/destination_list_window.h"
#include "shell/program_state.h"
#include "support/test_support.h"

using namespace cabdesk;

namespace {

struct Opened {
  std::unique_ptr<QDialog> window;
  QString table;  // the list's table, whose rows must stay as they were
};

}  // namespace

class PickerRightsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void noEditorWithoutTheRight_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("purpose");
    for (DestinationWindowPurpose p :
         {DestinationWindowPurpose::kNone, DestinationWindowPurpose::kManageDestinations,
          DestinationWindowPurpose::kPickDestinationForService, DestinationWindowPurpose::kPickDestinationForEndOfService,
          DestinationWindowPurpose::kPickDestinationForCall}) {
      QTest::addRow("destinations, purpose %d", int(p)) << "destinations" << int(p);
    }
    for (CustomerPickPurpose p : {CustomerPickPurpose::kNone, CustomerPickPurpose::kPickCustomerForService,
                                  CustomerPickPurpose::kPickCustomerForSettlement, CustomerPickPurpose::kPickCustomerForReport}) {
      QTest::addRow("customers, purpose %d", int(p)) << "customers" << int(p);
    }
    for (DriverWindowPurpose p : {DriverWindowPurpose::kNone, DriverWindowPurpose::kManage, DriverWindowPurpose::kPickForQueues,
                                  DriverWindowPurpose::kPickForNightQueue, DriverWindowPurpose::kPickForLeave,
                                  DriverWindowPurpose::kPickForSettlement, DriverWindowPurpose::kPickForDriverReport}) {
      QTest::addRow("drivers, purpose %d", int(p)) << "drivers" << int(p);
    }
  }

  void noEditorWithoutTheRight() {
    QFETCH(QString, list);
    QFETCH(int, purpose);
    testing::TestApp app;
    app.state.current_user_type = 1;  // an administrator, who could otherwise delete
    app.state.is_administrator = true;
    app.db.Run(QStringLiteral("INSERT INTO Target (Code, Source, Target, Price) VALUES (1, 'A', 'B', 5000)"));
    app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name, Family, Tel, Address) VALUES (1, '1', 'n', 'f', '021', 'x')"));
    app.db.Run(QStringLiteral("INSERT INTO R_AS (R, Code, Name, Family, Vazeat, Temp, Komo) VALUES (1, '1', 'n', 'f', :P1, 0, 0)"),
               {{QStringLiteral(":P1"), QString::fromUtf8("غايب")}});
    int editors = 0;
    DriverBoardState board;
    Opened o;
    if (list == QLatin1String("destinations")) {
      app.state.permissions.allowed[int(Permission::kDestinations) - 1] = false;
      auto w = std::make_unique<DestinationListWindow>(app.ctx, DestinationWindowPurpose(purpose));
      w->open_editor = [&](const std::optional<DestinationRow>&) { ++editors; };
      o = {std::move(w), QStringLiteral("Target")};
    } else if (list == QLatin1String("customers")) {
      app.state.permissions.allowed[int(Permission::kCustomers) - 1] = false;
      auto w = std::make_unique<CustomerListWindow>(app.ctx, CustomerPickPurpose(purpose));
      w->SetEditorOpener([&](CustomerListWindow&, const std::optional<CustomerRow>&, long long) { ++editors; });
      o = {std::move(w), QStringLiteral("Customer")};
    } else {
      app.state.permissions.allowed[int(Permission::kDrivers) - 1] = false;
      auto w = std::make_unique<DriverListWindow>(app.ctx, board, DriverWindowPurpose(purpose));
      w->SetEditorOpener([&](QWidget*, const std::optional<DriverRow>&) { ++editors; });
      o = {std::move(w), QStringLiteral("R_AS")};
    }
    app.prompter.answers = {true, true, true, true};
    o.window->show();
    QTest::qWait(0);
    auto* grid = o.window->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    grid->setFocus();
    grid->selectRow(0);
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return}) {
      if (!o.window->isVisible()) break;  // a picker hands its row back on Enter and closes
      QTest::keyClick(grid, key);
    }
    QCOMPARE(editors, 0);
    QCOMPARE(app.db.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(o.table)).toInt(), 1);
    QVERIFY2(app.prompter.questions.isEmpty(), qPrintable(app.prompter.questions.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(PickerRightsTest)
#include "tst_picker_rights_ui.moc"
