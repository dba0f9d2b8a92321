// The quick registration window TForm54: the proposed driver, PageDown/PageUp, the refusals and
// the save, offscreen with the queues and the call list faked.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "services/quick_registration_window.h"
#include "services/registration_fixture.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace rw = cabdesk::reg_words;

namespace {

// Wires a test application to a ServiceLinks whose queue, call-deletion and call-list hooks are
// fakes that record what the window asked of them.
struct Fixture {
  testing::TestApp app;
  ServiceLinks links;
  // Each queue kind the window asked for, in the order asked.
  std::vector<QueueKind> asked_kinds;
  QStringList deleted_calls;
  int list_reloads = 0;

  Fixture() {
    // The debt test below gives a driver a Komo equal to the "15" value, 50000, and the 700 case
    // falls below the "16" threshold, 800.
    app.db.Run(QStringLiteral(R"(Update Service Set "15"=50000, "16"=800, "17"=2)"));
    // Three waiting drivers; the queue fake returns them ordered by r.
    for (const char* code : {"7", "8", "9"}) {
      testing::AddWaitingDriver(app.db, QString::fromLatin1(code), QStringLiteral("Driver ") + QLatin1String(code));
    }
    links.mark_queue_rows = testing::MarkRows;
    // Reads InputC for kInCity and OutPutC for any other kind, keeping only rows marked in, so
    // marking a driver out drops him from the proposals.
    links.waiting_drivers = [this](Database& db, QueueKind kind) {
      asked_kinds.push_back(kind);
      std::vector<WaitingDriver> rows;
      QSqlQuery q = db.Run(QStringLiteral("Select Code, NF From %1 Where Vazeat=:P1 ORDER BY r")
                               .arg(kind == QueueKind::kInCity ? QStringLiteral("InputC") : QStringLiteral("OutPutC")),
                           {{QStringLiteral(":P1"), rw::kQueueIn}});
      while (q.next()) rows.push_back({q.value(0).toString(), q.value(1).toString()});
      return rows;
    };
    links.delete_call = [this](Database&, int number, int line) {
      deleted_calls << QStringLiteral("%1/%2").arg(number).arg(line);
    };
    // Counts how often the window asks for today's call list to be shown again.
    links.show_today_calls = [this] { ++list_reloads; };
  }

  QuickCall Call() const {
    QuickCall c;
    c.customer_code = QStringLiteral("58");
    c.call_number = 3;
    c.line = 2;
    c.caller_name = QStringLiteral("Sara");
    c.caller_family = QStringLiteral("Nik");
    c.telephone = QStringLiteral("02155556666");
    c.address = QStringLiteral("Street 5");
    c.next_service_number = 1;
    // Out of city, so the fake queue reads OutPutC.
    c.queue_kind = QueueKind::kOutOfCity;
    return c;
  }

  std::unique_ptr<QuickRegistrationWindow> Open(const QuickCall& call) {
    auto w = std::make_unique<QuickRegistrationWindow>(app.ctx, links, call);
    w->show();
    // Lets the window handle pending events, such as its first focus, before any key is sent.
    QTest::qWait(0);
    return w;
  }
};

QString Text(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
// Keys go to whichever widget has focus, as a user's keys would.
QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

class QuickRegistrationWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void StepsThroughTheWaitingDrivers() {
    Fixture f;
    // Driver 7 is out: the first waiting driver is 8, at turn position 1.
    testing::MarkRows(f.app.db, QStringLiteral("7"), rw::kQueueOut);
    auto w = f.Open(f.Call());
    QCOMPARE(w->objectName(), QStringLiteral("TForm54"));
    QCOMPARE(w->windowTitle(), rw::kQuickCaption);
    // Opening asks the queue once, with the call's kind.
    QCOMPARE(f.asked_kinds, std::vector<QueueKind>{QueueKind::kOutOfCity});
    QCOMPARE(Text(w.get(), "Edit6"), QStringLiteral("1"));
    QCOMPARE(Text(w.get(), "Edit7"), QStringLiteral("Driver 8"));
    QCOMPARE(Text(w.get(), "Edit3"), rw::kUnknownDestination);
    QCOMPARE(Text(w.get(), "Edit4"), QStringLiteral("Sara Nik"));

    // PageDown steps to the next waiting driver and PageUp back; at either end the proposal stays
    // where it is.
    QTest::keyClick(Focused(), Qt::Key_PageDown);
    QCOMPARE(Text(w.get(), "Edit6"), QStringLiteral("2"));
    QCOMPARE(Text(w.get(), "Edit7"), QStringLiteral("Driver 9"));
    QTest::keyClick(Focused(), Qt::Key_PageDown);  // the last one stays proposed
    QCOMPARE(Text(w.get(), "Edit7"), QStringLiteral("Driver 9"));
    QTest::keyClick(Focused(), Qt::Key_PageUp);
    QTest::keyClick(Focused(), Qt::Key_PageUp);  // the first one stays proposed
    QCOMPARE(Text(w.get(), "Edit6"), QStringLiteral("1"));
    QTest::keyClick(Focused(), Qt::Key_PageDown);

    // One yes is queued for the save question.
    f.app.prompter.answers = {true};
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCOMPARE(f.app.prompter.questions, QStringList{rw::kAskSave});
    // After the yes the window closes, the service is saved for driver 9, who goes on service, the
    // call is deleted, the list is shown again once and the customer is added.
    QVERIFY(!w->isVisible());
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Code_R From KarRozA")).toString(), QStringLiteral("9"));
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Vazeat From R_AS where Code='9'")).toString(), rw::kDriverOnService);
    QCOMPARE(f.deleted_calls, QStringList{QStringLiteral("3/2")});
    QCOMPARE(f.list_reloads, 1);
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select count(*) From Customer where Code='58'")).toInt(), 1);
  }

  void PickedDestinationGivesTheFixedCommission() {
    Fixture f;
    QuickCall call = f.Call();
    call.picked_target = QStringLiteral("Airport");
    // 700 is below the 800 threshold, so the fixed 15% applies: 700 × 15 / 100 = 105.
    call.picked_price = QStringLiteral("700");
    auto w = f.Open(call);
    QCOMPARE(Text(w.get(), "Edit3"), QStringLiteral("Airport"));
    f.app.prompter.answers = {true};
    w->SaveClicked();
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select DKomo From KarRozA")).toString(), QStringLiteral("15"));
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select Komo From KarRozA")).toLongLong(), 105LL);
  }

  void Refusals_data() {
    QTest::addColumn<bool>("empty_queue");
    QTest::addColumn<QString>("message");
    QTest::newRow("no waiting driver") << true << rw::kMsgNoDriver;
    QTest::newRow("driver in debt") << false << rw::kMsgDriverInDebt;
  }
  void Refusals() {
    QFETCH(bool, empty_queue);
    QFETCH(QString, message);
    Fixture f;
    if (empty_queue) {
      // An empty OutPutC leaves no driver to propose; otherwise driver 7, proposed first, gets a
      // Komo of 50000 and counts as in debt.
      f.app.db.Run(QStringLiteral("delete from OutPutC"));
    } else {
      f.app.db.Run(QStringLiteral("Update R_AS Set Komo=50000 where Code='7'"));
    }
    auto w = f.Open(f.Call());
    f.app.prompter.answers = {true};
    w->SaveClicked();
    // The message, then the box it is about: the driver proposed; the cursor goes to the key
    // that proposes the next one.
    QString driver_label = rw::kQuickLabelDriver;
    // The label follows the message without its trailing colon.
    if (driver_label.endsWith(QLatin1Char(':'))) driver_label.chop(1);
    QCOMPARE(f.app.prompter.messages, QStringList{message + QLatin1Char('\n') + driver_label});
    QCOMPARE(w->focusWidget(), w->findChild<QWidget*>(QStringLiteral("BitBtn2")));
    // The refusal comes before the save question, so none is asked and the window stays open with
    // nothing saved.
    QCOMPARE(f.app.prompter.questions, QStringList());
    QVERIFY(w->isVisible());
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select count(*) From KarRozA")).toInt(), 0);
  }

  void FailedSaveIsSaid() {
    Fixture f;
    // Call deletion throws, so the save fails: the window stays open with the failure message and
    // no service row is kept.
    f.links.delete_call = [](Database&, int, int) { throw DbError(QStringLiteral("locked")); };
    auto w = f.Open(f.Call());
    f.app.prompter.answers = {true};
    w->SaveClicked();
    QCOMPARE(f.app.prompter.messages, QStringList{rw::kMsgSaveFailed});
    QVERIFY(w->isVisible());
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select count(*) From KarRozA")).toInt(), 0);
  }

  void AnsweringNoSavesNothing() {
    Fixture f;
    auto w = f.Open(f.Call());
    // Answering no leaves the window open, saves nothing and deletes no call.
    f.app.prompter.answers = {false};
    w->SaveClicked();
    QVERIFY(w->isVisible());
    QCOMPARE(f.app.db.Scalar(QStringLiteral("Select count(*) From KarRozA")).toInt(), 0);
    QCOMPARE(f.deleted_calls, QStringList());
  }
};

// Needs a full QApplication, since the window and its widgets are created and shown.
QTEST_MAIN(QuickRegistrationWindowTest)
#include "tst_quick_registration_window.moc"
