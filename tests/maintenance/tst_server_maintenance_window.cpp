// The backup window (TForm36) and the database location window (TForm57) when the year's
// database is on a PostgreSQL server. The backup window's run needs the throwaway cluster
// (ctest -L postgresql); the location window's choice is checked on either backend.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "data/yearly_files.h"
#include "maintenance/backup_window.h"
#include "maintenance/location_window.h"
#include "maintenance/maintenance_windows.h"
#include "maintenance/maintenance_words.h"
#include "maintenance/server_backup.h"
#include "shell/login_window.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "support/test_support.h"

using namespace cabdesk;
using namespace cabdesk::testing;
namespace mw = cabdesk::maintenance_words;

namespace {

// Looks a child widget up by its object name, and stops the whole test run with qFatal if it is
// missing, so a renamed control fails loudly instead of being dereferenced as null.
template <typename T>
T* Find(QWidget* w, const char* name) {
  T* found = w->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no %s", name);
  return found;
}

// Counts the Customer rows through a scalar query, so a test can check the table's contents after
// a backup or restore.
int Customers(Database& db) { return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(); }

// True only when the default database server is PostgreSQL; the server-only tests below skip on
// any other backend.
bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

}  // namespace

class ServerMaintenanceWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs the location-window test twice: once with a SQLite file and once with a PostgreSQL
  // server.
  void locationWindowOnlyForTheFile_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("SQLite file: the folder tree") << false;
    QTest::newRow("PostgreSQL server: a message") << true;
  }
  void locationWindowOnlyForTheFile() {
    QFETCH(bool, server);
    ProgramState state;
    ScriptedPrompter prompter;
    WindowRegistry windows;
    Database db(QStringLiteral("location"));
    // Left default-built for the SQLite row; the server row fills in backend, host, port and user,
    // and the message checked below is built from those same fields.
    DatabaseServer where;
    if (server) {
      where.backend = Backend::kPostgres;
      where.host = QStringLiteral("db.agency.lan");
      where.port = 5432;
      where.user = QStringLiteral("cabdesk");
    }
    db.UseServer(where);
    // The clock is fixed, so the window sees the same time on every run.
    AppContext ctx{db, state, prompter, [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0)); }, windows};
    RegisterMaintenanceWindows(ctx);
    // A window that opens is closed again at once, and remembered.
    QString shown;
    // Every 20 ms the timer looks for an active modal window, records its object name and closes
    // it. This lets windows.Open return instead of waiting in the window's modal loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        shown = modal->objectName();
        modal->close();
      }
    });
    closer.start(20);
    // Open reports success in both rows; only what it showed differs.
    QVERIFY(windows.Open(QStringLiteral("TForm57"), nullptr));
    closer.stop();
    if (server) {
      QCOMPARE(shown, QString());
      QCOMPARE(prompter.messages, QStringList{mw::kMsgLocationOnServer.arg(QStringLiteral("cabdesk@db.agency.lan:5432"))});
    } else {
      // With a file, the location window itself (object name TForm57) opened and no message was
      // given.
      QCOMPARE(shown, QStringLiteral("TForm57"));
      QVERIFY(prompter.messages.isEmpty());
    }
  }

  // The login window looks for the year's database where it is: on the server it finds it (no
  // "no database file" message, no location window); once the year's database is gone it says so.
  void loginFindsTheYearOnTheServer() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    TestApp app;
    // Starts from a fresh, signed-out program state, as at program start, so the login window does
    // its own search for the year's database.
    app.state = ProgramState{};  // signed out, as the program starts
    InitProgramState(app.state, app.now, app.dir.path(), app.dir.path());
    // The first pass runs with the year's database in place; the second runs after it has been
    // removed, using the same app and state.
    for (const bool present : {true, false}) {
      if (!present) {
        // The connection is closed before the year's database is removed.
        app.db.Close();
        QVERIFY(app.db.Remove(YearFileFromBase(app.state.database_base_path)));
      }
      // Cleared on each pass so that each comparison sees only the messages from its own login
      // window.
      app.prompter.messages.clear();
      LoginWindow login(app.ctx);
      QStringList opened;
      // Replaces opening the real location window with a recorder, so the test can see whether the
      // login window asked for it.
      login.SetLocationHandler([&](QWidget*) { opened << QStringLiteral("location"); });
      login.show();
      // Gives the shown login window time to run its search before the checks.
      QTest::qWait(50);
      if (present) {
        QCOMPARE(opened, QStringList());
        QCOMPARE(app.prompter.messages, QStringList());
      } else {
        // Waits until the handler has been called, because the request may arrive after the fixed
        // wait.
        QTRY_COMPARE(opened, QStringList{QStringLiteral("location")});
        QCOMPARE(app.prompter.messages, QStringList{cabdesk::words::kMsgNoDatabaseFile});
      }
    }
  }

  void backupAndRestoreOnTheServerThroughTheWindow() {
    if (!OnServer()) QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    TestApp app;
    QTemporaryDir volume;
    const QString year_file = YearFileFromBase(app.state.database_base_path);
    // The row inserted before the backup; a restore must bring the table back to exactly this one
    // row.
    app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (1, '1', 'kept')"));
    // Name of the backup file expected on the volume; the window's label must show it with native
    // separators.
    const QString backup = volume.filePath(QStringLiteral("BackupCabDesk_1405.dump"));
    {
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      QCOMPARE(Find<QLabel>(&w, "Label1")->text(), QDir::toNativeSeparators(backup));
      // RadioButton1 leads to the backup, as the kMsgBackupDone message checked below shows.
      Find<QRadioButton>(&w, "RadioButton1")->click();
      // One yes is queued for the question the window asks after BitBtn2 is clicked.
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.messages, QStringList{mw::kMsgBackupDone});
      QCOMPARE(Find<QProgressBar>(&w, "Gauge1")->value(), 100);
      QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // After the backup the archive is not empty and this desk's connection is still open.
    QVERIFY(QFileInfo(backup).size() > 0);
    QVERIFY(app.db.IsOpen());
    // A second row added after the backup. The count becomes 2, so the restore can be seen to undo
    // it.
    app.db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (2, '2', 'after the backup')"));

    // Another desk is still connected: nothing changes and the message says why.
    app.prompter.messages.clear();
    {
      // A second connection to the same year plays another desk. The restore must refuse while it
      // is open.
      Database other(QStringLiteral("other_desk"));
      QCOMPARE(other.Open(year_file), OpenResult::kOk);
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      Find<QRadioButton>(&w, "RadioButton2")->click();
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.messages.size(), 1);
      // Only the first line of kMsgDesksConnected is compared; the rest of the message is checked
      // only for containing "CabDesk".
      QVERIFY2(app.prompter.messages.front().startsWith(mw::kMsgDesksConnected.section(QLatin1Char('\n'), 0, 0)),
               qPrintable(app.prompter.messages.front()));
      QVERIFY(app.prompter.messages.front().contains(QLatin1String("CabDesk")));
      // The window was not accepted, so it is dismissed explicitly.
      w.reject();
    }
    // Both rows remain, so the refused restore changed nothing.
    QCOMPARE(Customers(app.db), 2);

    // Alone on the year now: restored.
    app.prompter.messages.clear();
    {
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      Find<QRadioButton>(&w, "RadioButton2")->click();
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      QCOMPARE(app.prompter.messages, QStringList{mw::kMsgRestoreDone});
      QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QVERIFY(app.db.IsOpen());
    // Back to the single row from before the backup; the row added after it is gone.
    QCOMPARE(Customers(app.db), 1);

    // A damaged archive: the operation's failure message, the year as it was.
    {
      // Cuts the archive to half its size. The scope closes the file before the window reads it.
      QFile f(backup);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.resize(f.size() / 2));
    }
    app.prompter.messages.clear();
    {
      BackupWindow w(app.ctx, BackupWindowMode::kBackupAndRestore, {volume.path()});
      w.show();
      Find<QRadioButton>(&w, "RadioButton2")->click();
      app.prompter.answers = {true};
      Find<QPushButton>(&w, "BitBtn2")->click();
      // The window's own message, then why the truncated backup could not be read.
      QCOMPARE(app.prompter.messages.size(), 1);
      // The message is split into lines: the first line must be kMsgOperationFailed, and the
      // second must mention pg_restore.
      const QStringList lines = app.prompter.messages.first().split(QLatin1Char('\n'));
      QCOMPARE(lines.first(), mw::kMsgOperationFailed);
      QVERIFY2(lines.size() > 1 && lines.at(1).contains(QLatin1String("pg_restore")), qPrintable(app.prompter.messages.first()));
      w.reject();
    }
    // The failed restore left the year open and unchanged at one row.
    QVERIFY(app.db.IsOpen());
    QCOMPARE(Customers(app.db), 1);
  }
};

QTEST_MAIN(ServerMaintenanceWindowTest)
#include "tst_server_maintenance_window.moc"
