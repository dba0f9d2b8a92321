// The backup window and the database location window, offscreen, on a real yearly file.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include "data/yearly_files.h"
#include "maintenance/backup.h"
#include "maintenance/backup_window.h"
#include "maintenance/location_window.h"
#include "maintenance/maintenance_words.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "support/test_support.h"

using namespace cabdesk;
using namespace cabdesk::testing;
namespace mw = cabdesk::maintenance_words;

namespace {

// Finds a child widget of type T by object name and stops the whole run with qFatal when none
// exists, so a renamed widget fails loudly instead of being dereferenced as null.
template <typename T>
T* Find(QWidget* w, const char* name) {
  T* found = w->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no %s", name);
  return found;
}

// SHA-256 of the file's whole content, for showing a file was left unchanged or that two files are
// equal.
QByteArray Hash(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Number of Customer rows, which tells the backed-up state from later work.
int Customers(Database& db) { return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(); }

}  // namespace

class MaintenanceWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void backupThenRestoreThroughTheWindow() {
    // TestApp supplies the open year database, program state, window context and a prompter; tests
    // queue the prompter's answers and read back the questions and messages it recorded.
    TestApp app;
    QTemporaryDir volume;
    const QString live = YearFileFromBase(app.state.database_base_path);
    app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (1, '1', 'kept')"));
    {
      // The window is given one volume, the temporary folder; while it is shown the year's
      // database is closed.
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      QVERIFY(!app.db.IsOpen());  // closed while the window is open
      QVERIFY(Find<QRadioButton>(&w, "RadioButton1")->isEnabled());
      // Label1 names the backup file the window will write on the chosen volume.
      QCOMPARE(Find<QLabel>(&w, "Label1")->text(), QDir::toNativeSeparators(volume.filePath("BackupCabDesk_1405.Zip")));
      Find<QRadioButton>(&w, "RadioButton1")->click();
      // One queued yes answers the confirmation that BitBtn2 asks.
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.questions, QStringList{mw::kAskBackup});
      QCOMPARE(app.prompter.messages, QStringList{mw::kMsgBackupDone});
      QCOMPARE(Find<QProgressBar>(&w, "Gauge1")->value(), 100);
      QCOMPARE(w.result(), int(QDialog::Accepted));
      // Accepting the window reopened the year's database.
      QVERIFY(app.db.IsOpen());
    }
    const QString backup = volume.filePath(QStringLiteral("BackupCabDesk_1405.Zip"));
    const QString working = WorkingBackupPath(app.state.program_data_folder, 1405);
    QVERIFY(QFile::exists(backup));
    // The working copy in the program data folder and the file on the volume are identical.
    QCOMPARE(Hash(working), Hash(backup));

    // A second customer after the backup; a correct restore takes the count back to one.
    app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (2, '2', 'after the backup')"));
    QCOMPARE(Customers(app.db), 2);
    app.prompter.messages.clear();
    app.prompter.questions.clear();
    {
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      // RadioButton2 chooses the restore instead of the backup.
      Find<QRadioButton>(&w, "RadioButton2")->click();
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.questions, QStringList{mw::kAskRestore});
      QCOMPARE(app.prompter.messages.size(), 1);
      QVERIFY(app.prompter.messages.first().startsWith(mw::kMsgRestoreDone + QLatin1Char('\n')));
      QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QVERIFY(app.db.IsOpen());
    QCOMPARE(app.db.FilePath(), live);
    QCOMPARE(Customers(app.db), 1);
    // The file the restore replaced is kept where the message says, with the work done after
    // the backup.
    const QStringList kept = QDir(QFileInfo(live).absolutePath() + QStringLiteral("/Backup"))
                                 .entryList({QStringLiteral("1405.before-restore-*.sqlite")}, QDir::Files);
    // Exactly one file named 1405.before-restore-*.sqlite in the Backup folder beside the live
    // file.
    QCOMPARE(kept.size(), 1);
    const QString kept_file = QFileInfo(live).absolutePath() + QStringLiteral("/Backup/") + kept.first();
    QVERIFY(app.prompter.messages.first().contains(QDir::toNativeSeparators(kept_file)));
    Database old(QStringLiteral("kept"));
    QCOMPARE(old.Open(kept_file), OpenResult::kOk);
    // The kept file still holds the customer added after the backup, so that work can be
    // recovered.
    QCOMPARE(old.Scalar(QStringLiteral("SELECT Name FROM Customer WHERE R=2")).toString(), QStringLiteral("after the backup"));
  }

  // Another copy of the program opened the file while the window had it closed: the restore is
  // refused, saying so and naming the file, the gauge goes back to its start and nothing changes.
  void restoreRefusedWhileAnotherCopyHoldsTheFile() {
    TestApp app;
    QTemporaryDir volume;
    const QString live = YearFileFromBase(app.state.database_base_path);
    {
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      Find<QRadioButton>(&w, "RadioButton1")->click();
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.messages, QStringList{mw::kMsgBackupDone});
    }
    app.prompter.messages.clear();
    // This window stays open for the rest of the test, keeping the program's own connection
    // closed.
    BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
    w.show();
    QVERIFY(!app.db.IsOpen());
    Database second_copy(QStringLiteral("second_copy"));
    // A separate connection opens the live file while the window has it closed, playing the other
    // copy of the program.
    QCOMPARE(second_copy.Open(live), OpenResult::kOk);
    second_copy.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (3, '3', 'second copy')"));
    Find<QRadioButton>(&w, "RadioButton2")->click();
    app.prompter.answers = {true};
    Find<QPushButton>(&w, "BitBtn2")->click();
    // Refused with the held message, filled in with the file's shown path.
    QCOMPARE(app.prompter.messages, QStringList{mw::kMsgRestoreHeld.arg(ShownPath(live))});
    QCOMPARE(Find<QProgressBar>(&w, "Gauge1")->value(), 0);
    QVERIFY(w.isVisible());
    // The other connection's row is still there: nothing was replaced.
    QCOMPARE(second_copy.Scalar(QStringLiteral("SELECT Name FROM Customer WHERE R=3")).toString(), QStringLiteral("second copy"));
  }

  // Esc and Enter on the open drive list act on the list (close it, choose the entry); the window
  // stays open and the operator's choice of volume is not lost.
  void keysOnTheOpenDriveListStayInTheList() {
    TestApp app;
    QTemporaryDir first;
    QTemporaryDir second;
    BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {first.path(), second.path()});
    w.show();
    // Waiting for the window to be exposed lets the popup and key presses reach real widgets even
    // offscreen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* drives = Find<QComboBox>(&w, "DriveComboBox1");
    drives->setFocus();
    drives->showPopup();
    QTRY_VERIFY(drives->view()->isVisible());
    // Escape on the popup's view closes only the popup: the window stays and no question is asked.
    QTest::keyClick(drives->view(), Qt::Key_Escape);
    QTRY_VERIFY(!drives->view()->isVisible());
    QVERIFY(w.isVisible());
    QVERIFY(app.prompter.questions.isEmpty());

    drives->showPopup();
    QTRY_VERIFY(drives->view()->isVisible());
    // Moves to the second volume inside the open list, so Return chooses it.
    drives->view()->setCurrentIndex(drives->model()->index(1, 0));
    QTest::keyClick(drives->view(), Qt::Key_Return);
    QTRY_VERIFY(!drives->view()->isVisible());
    QVERIFY(w.isVisible());
    QCOMPARE(drives->currentIndex(), 1);
    // Label1 follows the chosen volume to the second folder.
    QCOMPARE(Find<QLabel>(&w, "Label1")->text(), QDir::toNativeSeparators(second.filePath("BackupCabDesk_1405.Zip")));
  }

  void refusedRestoreKeepsTheLiveFile_data() {
    // Rows give the content written as the backup file, or none at all, and the message the
    // refusal must start with.
    QTest::addColumn<QByteArray>("content");  // empty: no backup file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged") << QByteArray("\x78\x01garbage", 9) << mw::kMsgOperationFailed;
    QTest::newRow("missing") << QByteArray() << mw::kMsgNoBackupFile;
  }
  void refusedRestoreKeepsTheLiveFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestApp app;
    QTemporaryDir volume;
    // An empty content row writes no file, which gives the missing case.
    if (!content.isEmpty()) {
      QFile f(volume.filePath(QStringLiteral("BackupCabDesk_1405.Zip")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    const QString live = YearFileFromBase(app.state.database_base_path);
    // kRestoreOnly disables the backup choice.
    BackupWindow w(app.ctx, BackupWindowMode::kRestoreOnly, {volume.path()});
    w.show();
    // Digest taken after the window is shown, so it covers the file as the window left it closed.
    const QByteArray before = Hash(live);
    // Only the restore can be chosen.
    QVERIFY(!Find<QRadioButton>(&w, "RadioButton1")->isEnabled());
    // Pressing BitBtn2 with no choice made asks nothing.
    Find<QPushButton>(&w, "BitBtn2")->click();  // nothing chosen: nothing asked
    QVERIFY(app.prompter.questions.isEmpty());
    Find<QRadioButton>(&w, "RadioButton2")->click();
    app.prompter.answers = {true};
    Find<QPushButton>(&w, "BitBtn2")->click();
    // The message, with the cause when there is one to name.
    QCOMPARE(app.prompter.messages.size(), 1);
    // The message either stands alone or is followed by a line break and its cause.
    QVERIFY(app.prompter.messages.first() == message || app.prompter.messages.first().startsWith(message + QLatin1Char('\n')));
    QCOMPARE(Find<QProgressBar>(&w, "Gauge1")->value(), 0);  // back to its start after a failure
    QVERIFY(w.isVisible());  // the window stays
    QCOMPARE(Hash(live), before);
    // BitBtn1 leaves without a restore and must reopen the same live file.
    Find<QPushButton>(&w, "BitBtn1")->click();  // انصراف reopens the tables
    QVERIFY(app.db.IsOpen());
    QCOMPARE(app.db.FilePath(), live);
  }

  void location_data() {
    // enabled is BitBtn1's state once the folder is chosen; switched is whether the program ends
    // up on the new folder; message is the one the action must start with, empty for none.
    QTest::addColumn<QString>("holds");   // the chosen folder holds: "this", "last", "damaged"
    QTest::addColumn<QString>("action");  // "save", "cancel", "enter", "at once"
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("message");
    QTest::newRow("this year's file, saved") << "this" << "save" << true << true << QString();
    QTest::newRow("only last year's file") << "last" << "save" << false << false << mw::kMsgNoDatabaseHere;
    QTest::newRow("only last year's file, Enter") << "last" << "enter" << false << false << mw::kMsgNoDatabaseHere;
    QTest::newRow("browsed, then cancel") << "this" << "cancel" << true << false << QString();
    QTest::newRow("saved at once") << "" << "at once" << true << false << QString();
    QTest::newRow("damaged file there") << "damaged" << "save" << true << false << words::kMsgDatabaseDamaged;
  }
  void location() {
    QFETCH(QString, holds);
    QFETCH(QString, action);
    QFETCH(bool, enabled);
    QFETCH(bool, switched);
    QFETCH(QString, message);
    TestApp app;
    const QString old_folder = app.state.database_folder;
    const QString old_file = app.db.FilePath();
    QTemporaryDir other;
    const QString folder = other.path();  // no trailing separator
    if (holds == QLatin1String("this")) {
      // The live file is copied while closed and reopened so the rest of the test starts from an
      // open database.
      app.db.Close();
      QVERIFY(QFile::copy(old_file, YearFilePath(folder + QLatin1Char('/'), 1405)));
      QCOMPARE(app.db.Open(old_file), OpenResult::kOk);
    } else if (holds == QLatin1String("last")) {
      Database db(QStringLiteral("last"));
      QCOMPARE(db.Create(YearFilePath(folder + QLatin1Char('/'), 1404)), OpenResult::kOk);
    } else if (holds == QLatin1String("damaged")) {
      QFile f(YearFilePath(folder + QLatin1Char('/'), 1405));
      QVERIFY(f.open(QIODevice::WriteOnly));
      // A file with this year's name that is not a database.
      f.write(QByteArray(8192, 'x'));
    }
    QStringList stored;
    // Records every folder the window hands over for storing.
    LocationWindow w(app.ctx, nullptr, [&](const QString& f) { stored << f; });
    w.show();
    // Panel1 starts on the current folder, cleaned of its trailing separator, in native form.
    QCOMPARE(Find<QLabel>(&w, "Panel1")->text(), QDir::toNativeSeparators(QDir::cleanPath(old_folder)));
    QVERIFY(Find<QPushButton>(&w, "BitBtn1")->isEnabled());  // this year's file is where we are
    if (action != QLatin1String("at once")) {
      // SelectFolder does what browsing to the folder in the tree would do.
      w.SelectFolder(folder);
      QCOMPARE(Find<QLabel>(&w, "Panel1")->text(), QDir::toNativeSeparators(folder));
    }
    // BitBtn1 stays enabled with a damaged file present: the damage is found only when saving.
    QCOMPARE(Find<QPushButton>(&w, "BitBtn1")->isEnabled(), enabled);
    if (action == QLatin1String("save") || action == QLatin1String("at once")) {
      // Called directly so the disabled rows show that saving still refuses a folder without this
      // year's file.
      w.SaveClicked();  // as the button would, also when it is disabled
    } else if (action == QLatin1String("enter")) {
      auto* tree = Find<QTreeView>(&w, "ShellTreeView1");
      tree->setFocus();
      // Return in the tree acts as saving, giving the same message for a folder with only last
      // year's file.
      QTest::keyClick(tree, Qt::Key_Return);
    } else {
      // BitBtn2 leaves without switching, although a folder was browsed.
      Find<QPushButton>(&w, "BitBtn2")->click();
    }
    if (message.isEmpty()) {
      QCOMPARE(app.prompter.messages, QStringList{});
    } else {
      // The message, naming the file where it concerns one.
      QCOMPARE(app.prompter.messages.size(), 1);
      QVERIFY(app.prompter.messages.first().startsWith(message));
      if (holds == QLatin1String("damaged")) {
        // The damaged-file message names that file.
        QVERIFY(app.prompter.messages.first().contains(QDir::toNativeSeparators(YearFilePath(folder + QLatin1Char('/'), 1405))));
      }
    }
    // After every action some database is open, the old one or the new one.
    QVERIFY(app.db.IsOpen());
    if (switched) {
      QCOMPARE(stored, QStringList{folder + QLatin1Char('/')});
      QCOMPARE(app.state.database_folder, folder + QLatin1Char('/'));
      // The base path is the new folder plus the year without suffix.
      QCOMPARE(app.state.database_base_path, folder + QStringLiteral("/1405"));
      QCOMPARE(app.db.FilePath(), YearFilePath(folder + QLatin1Char('/'), 1405));
      QCOMPARE(w.result(), int(QDialog::Accepted));
    } else {
      QCOMPARE(app.state.database_folder, old_folder);
      QCOMPARE(app.db.FilePath(), old_file);
      // Pressed at once, the same folder is kept and stored again; otherwise nothing is stored.
      QCOMPARE(stored, action == QLatin1String("at once") ? QStringList{old_folder} : QStringList{});
    }
  }

  // A configured folder that is missing (a disk not mounted) is shown as itself, marked, never
  // as whatever folder the tree starts on.
  void locationShowsAMissingConfiguredFolder() {
    TestApp app;
    QTemporaryDir gone;
    const QString folder = gone.filePath(QStringLiteral("unmounted"));
    // Configured with a trailing separator, but never created; only its parent exists.
    app.state.database_folder = folder + QLatin1Char('/');
    LocationWindow w(app.ctx, nullptr, [](const QString&) {});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Find<QTreeView>(&w, "ShellTreeView1")->setFocus();
    // Focus on the tree and pending events handled first, so any folder the tree moves to on its
    // own has had its chance to overwrite the panel.
    QCoreApplication::processEvents();
    // The missing folder is shown in native form, followed by a space and the missing mark.
    QCOMPARE(Find<QLabel>(&w, "Panel1")->text(), QDir::toNativeSeparators(folder) + QLatin1Char(' ') + mw::kFolderMissingMark);
    // Folder() still returns the configured folder, trailing separator included.
    QCOMPARE(w.Folder(), folder + QLatin1Char('/'));
  }
};

// QTEST_MAIN provides the main that creates the application object these widgets need and runs
// every test slot.
QTEST_MAIN(MaintenanceWindowTest)
#include "tst_maintenance_window.moc"
