// What the operator reads when a save fails on the disk: the window's own message, then the cause
// and the file, with his input kept so that saving again after the fault clears works. The disk
// fails through the fault VFS, so this holds for root as for anyone.
#include <sqlite3.h>

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "data/data_words.h"
#include "drivers/driver_words.h"
#include "drivers/turn_queue_window.h"
#include "services/registration_fixture.h"
#include "services/service_registration_window.h"
#include "support/fault_vfs.h"
#include "support/test_support.h"

using namespace cabdesk;
using testing::FaultVfs;
namespace rw = cabdesk::reg_words;

namespace {

QString CauseLine(const QString& cause, const Database& db) {
  return words::kCauseLine.arg(cause, QDir::toNativeSeparators(db.FilePath()));
}

QLineEdit* Edit(QWidget* w, const char* name) {
  auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
  if (!e) qFatal("no box %s", name);
  return e;
}

int Count(const Database& db, const char* sql) { return db.Scalar(QString::fromLatin1(sql)).toInt(); }

}  // namespace

class FailedSaveWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { FaultVfs::Install(); }
  void cleanup() { FaultVfs::Install().Reset(); }

  // The registration window: its message, the cause on the next line, the boxes as typed; the
  // same press saves once the disk has room again.
  void registrationNamesTheCauseAndSavesOnRetry_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << SQLITE_FULL << words::kCauseDiskFull;
    QTest::newRow("read-only") << SQLITE_READONLY << words::kCauseReadOnly;
    QTest::newRow("i/o error") << SQLITE_IOERR_WRITE << words::kCauseIoError;
  }
  void registrationNamesTheCauseAndSavesOnRetry() {
    QFETCH(int, code);
    QFETCH(QString, cause);
    testing::TestApp app;
    app.db.Run(QStringLiteral(R"(Update Service Set "2"=5, "3"=1000, "15"=50000, "16"=800, "17"=2)"));
    testing::AddWaitingDriver(app.db, QStringLiteral("7"), QStringLiteral("Ali K"));
    ServiceLinks links;
    links.mark_queue_rows = testing::MarkRows;
    links.pick_customer = [](QWidget*) {
      return std::optional<CustomerPick>(CustomerPick{12, QStringLiteral("Reza"), QStringLiteral("Amini"),
                                                      QStringLiteral("0211234567"), QStringLiteral("Street 1")});
    };
    links.pick_driver_from_queue = [](QWidget*, QueueKind) {
      return std::optional<QueueDriverPick>(QueueDriverPick{QStringLiteral("7"), QStringLiteral("Ali K"), QStringLiteral("0912"),
                                                            QStringLiteral("Pride"), QStringLiteral("White"), QStringLiteral("12B345")});
    };
    ServiceRegistrationWindow w(app.ctx, links, {});
    w.show();
    QTest::qWait(0);
    QTest::keyClick(w.findChild<QRadioButton*>(QStringLiteral("RadioButton1")), Qt::Key_Return);
    Edit(&w, "Edit10")->setFocus();
    QTest::keyClick(Edit(&w, "Edit10"), Qt::Key_Return);

    FaultVfs::Install().Arm(testing::kFaultWrite, 1, code, true);
    w.SaveClicked();
    QVERIFY(FaultVfs::Install().Hits() > 0);
    QCOMPARE(app.prompter.messages, QStringList{rw::kMsgSaveFailed + QLatin1Char('\n') + CauseLine(cause, app.db)});
    QVERIFY(w.isVisible());
    QCOMPARE(Edit(&w, "Edit5")->text(), QStringLiteral("Amini"));

    FaultVfs::Install().Reset();
    QCOMPARE(Count(app.db, "Select count(*) From KarRozA"), 0);
    w.SaveClicked();
    QCOMPARE(app.prompter.messages.size(), 1);
    QCOMPARE(Count(app.db, "Select count(*) From KarRozA"), 1);
  }

  // Moving a turn used to fail without a word: now the operator reads why, and the turn stays.
  void turnMoveNamesTheCause() {
    testing::TestApp app;
    testing::AddWaitingDriver(app.db, QStringLiteral("1"), QStringLiteral("A"));
    testing::AddWaitingDriver(app.db, QStringLiteral("2"), QStringLiteral("B"));
    TurnQueueWindow w(app.ctx, QueueLayout::kTwoPart, nullptr);
    w.show();
    QTest::qWait(0);
    QTableView* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    FaultVfs::Install().Arm(testing::kFaultWrite, 1, SQLITE_FULL, true);
    w.MoveToEnd(QueueKind::kInCity);
    FaultVfs::Install().Reset();
    QCOMPARE(app.prompter.messages,
             QStringList{drivers::words::kMsgSaveFailed + QLatin1Char('\n') + CauseLine(words::kCauseDiskFull, app.db)});
    QCOMPARE(Count(app.db, "Select Code From InputC Order By R Desc Limit 1"), 2);
    w.MoveToEnd(QueueKind::kInCity);
    QCOMPARE(Count(app.db, "Select Code From InputC Order By R Desc Limit 1"), 1);
  }
};

QTEST_MAIN(FailedSaveWindowTest)
#include "tst_failed_save_window.moc"
