// Login, main window, users window and user editor driven by the keyboard, offscreen.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "data/yearly_files.h"
#include "shell/login_window.h"
#include "shell/session.h"
#include "shell/main_window.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "shell/user_editor_dialog.h"
#include "shell/users.h"
#include "shell/users_window.h"
#include "support/test_support.h"
#include "ui/theme_icons.h"

using namespace cabdesk;
using testing::TestApp;

namespace {

template <typename T>
T* Find(QWidget* w, const char* name) {
  // qFatal ends the whole run and prints the missing name, so a renamed control is not
  // dereferenced as null.
  T* child = w->findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no control %s", name);
  return child;
}

// A caption as a refusal names it: without its closing colon.
QString Caption(QString label) {
  // For example, a label "Name:" gives "Name", and a label without a closing colon comes back
  // unchanged.
  if (label.endsWith(QLatin1Char(':'))) label.chop(1);
  return label;
}

void SignOut(TestApp& app) {
  // The state is replaced with a fresh ProgramState and set up again from the test clock and the
  // temporary folder, so no user is signed in. app.db is not touched here.
  app.state = ProgramState{};
  InitProgramState(app.state, app.now, app.dir.path(), app.dir.path());
}

}  // namespace

class ShellWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void loginWithKeyboardOnly() {
    TestApp app;
    SignOut(app);
    LoginWindow login(app.ctx);
    QString signed_in;
    login.SetSignedInHandler([&](const QString& user) { signed_in = user; });
    login.show();
    // The date box starts at the date the test clock gives, and the first Enter accepts it
    // unchanged.
    QCOMPARE(Find<QLineEdit>(&login, "MaskEdit1")->text(), QStringLiteral("1405/09/22"));
    QTest::keyClick(Find<QLineEdit>(&login, "MaskEdit1"), Qt::Key_Return);
    QTest::keyClicks(Find<QLineEdit>(&login, "Edit1"), QStringLiteral("admin"));
    QTest::keyClick(Find<QLineEdit>(&login, "Edit1"), Qt::Key_Return);
    QTest::keyClicks(Find<QLineEdit>(&login, "Edit2"), QStringLiteral("secret"));
    // Enter on the password box signs in: the handler gets the user name, no message is shown, the
    // login window hides and the administrator flag is set.
    QTest::keyClick(Find<QLineEdit>(&login, "Edit2"), Qt::Key_Return);
    QCOMPARE(signed_in, QStringLiteral("admin"));
    QVERIFY(app.prompter.messages.isEmpty());
    QVERIFY(!login.isVisible());
    QVERIFY(app.state.is_administrator);
  }

  void loginRefusals_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The first row's password differs from "secret" only in case and is refused with focus on the
    // user name box. The second row's date lies in another year and is refused with focus on the
    // date box.
    QTest::newRow("wrong password") << "1405/09/22" << "Secret" << words::kMsgWrongLogin << "Edit1";
    QTest::newRow("other year") << "1404/09/22" << "secret" << words::kMsgOtherYear << "MaskEdit1";
  }
  void loginRefusals() {
    QFETCH(QString, date);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestApp app;
    SignOut(app);
    LoginWindow login(app.ctx);
    bool signed_in = false;
    login.SetSignedInHandler([&](const QString&) { signed_in = true; });
    login.show();
    QApplication::setActiveWindow(&login);
    auto* date_edit = Find<QLineEdit>(&login, "MaskEdit1");
    date_edit->selectAll();
    // selectAll makes the typing replace the shown date. Removing the slashes turns "1404/09/22"
    // into "14040922", so only digits are typed into the masked box.
    QTest::keyClicks(date_edit, date.remove(QLatin1Char('/')));
    Find<QLineEdit>(&login, "Edit1")->setText(QStringLiteral("admin"));
    Find<QLineEdit>(&login, "Edit2")->setText(password);
    QTest::keyClick(Find<QLineEdit>(&login, "Edit2"), Qt::Key_Return);
    QVERIFY(!signed_in);
    QCOMPARE(app.prompter.messages, QStringList{message});
    // The null check keeps a lost focus from crashing the test; it then fails the comparison
    // instead.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QVERIFY(login.isVisible());
  }

  // This year's file gone when the login window comes up (a disk or share not mounted): the
  // message, then the location window; a sign-in that still cannot find the file says so, naming
  // it. The windows themselves are opened through the handlers the program wires.
  void missingYearFileOffersLocationThenRestore() {
    TestApp app;
    SignOut(app);
    // The connection is closed so that the file can be renamed away, which looks like a disk that
    // is not mounted.
    app.db.Close();
    const QString live = YearFileFromBase(app.state.database_base_path);
    QVERIFY(QFile::rename(live, live + QStringLiteral(".away")));
    LoginWindow login(app.ctx);
    QStringList opened;
    login.SetLocationHandler([&](QWidget* parent) {
      QCOMPARE(parent, static_cast<QWidget*>(&login));
      opened << QStringLiteral("location");
    });
    login.SetRestoreHandler([&](QWidget*) { opened << QStringLiteral("restore"); });
    bool signed_in = false;
    login.SetSignedInHandler([&](const QString&) { signed_in = true; });
    login.show();
    // QTRY_COMPARE spins the event loop, because the message and the location window come after
    // show() returns rather than inside it.
    QTRY_COMPARE(opened, QStringList{QStringLiteral("location")});
    QCOMPARE(app.prompter.messages, QStringList{words::kMsgNoDatabaseFile});
    QVERIFY(login.isVisible());
    QVERIFY(!QFile::exists(live));  // nothing made in its place

    Find<QLineEdit>(&login, "Edit1")->setText(QStringLiteral("admin"));
    Find<QLineEdit>(&login, "Edit2")->setText(QStringLiteral("secret"));
    QTest::keyClick(Find<QLineEdit>(&login, "Edit2"), Qt::Key_Return);
    QVERIFY(!signed_in);
    // A missing file is not a damaged one: the message names the file, and no restore is offered
    // that would put an old backup where the file belongs.
    QCOMPARE(opened, QStringList{QStringLiteral("location")});
    // This sign-in fails with the text for a missing file, naming the path. The restore handler
    // stays unused, as the list above shows.
    QCOMPARE(app.prompter.messages.last(), OpenFailureText(OpenResult::kMissing, live));
    QVERIFY(!QFile::exists(live));

    // The file back (the share mounted again): the next sign-in goes through.
    QVERIFY(QFile::rename(live + QStringLiteral(".away"), live));
    // A second Enter with the same boxes signs in once the file is back, so each attempt looks for
    // the file again.
    QTest::keyClick(Find<QLineEdit>(&login, "Edit2"), Qt::Key_Return);
    QVERIFY(signed_in);
  }

  void escapeAsksBeforeLeaving() {
    TestApp app;
    SignOut(app);
    LoginWindow login(app.ctx);
    int quits = 0;
    login.SetQuitHandler([&] { ++quits; });
    login.show();
    // Answers are used in order: false for the first Esc and true for the second.
    app.prompter.answers = {false, true};
    QTest::keyClick(Find<QLineEdit>(&login, "Edit1"), Qt::Key_Escape);
    QCOMPARE(quits, 0);
    QVERIFY(login.isVisible());
    // Exactly two questions are recorded, so close() refuses without asking. Had it asked, it
    // would have used the true answer and quit.
    QVERIFY(!login.close());  // closing without leaving is refused
    QTest::keyClick(Find<QLineEdit>(&login, "Edit1"), Qt::Key_Escape);
    QCOMPARE(quits, 1);
    QCOMPARE(app.prompter.questions, (QStringList{words::kAskExit, words::kAskExit}));
    // Quitting from the login window also closes the database.
    QVERIFY(!app.db.IsOpen());
  }

  void buttonsFollowWindowsAndPermissions() {
    TestApp app;
    int opened = 0;
    for (const char* name : {"TForm39", "TForm20", "TForm16", "TForm22", "TForm53"}) {
      // Only these five windows are registered, so a button whose window has no registration stays
      // disabled even when the user's rights allow it.
      app.windows.Register(QString::fromLatin1(name), [&](QWidget*) { ++opened; });
    }
    // There is one character per button position, counted from 1: '1' allows and '2' denies. Here
    // only position 1 is allowed, so positions 3, 5 and 8 are denied.
    ApplyPermissions(app.state, QStringLiteral("122222222222"));
    MainWindow main(app.ctx);
    main.RefreshButtons();
    QVERIFY(Find<QToolButton>(&main, "sSpeedButton20")->isEnabled());   // daily services: allowed, registered
    QVERIFY(!Find<QToolButton>(&main, "sSpeedButton19")->isEnabled());  // call archive: position 3 denied
    QVERIFY(!Find<QToolButton>(&main, "sSpeedButton7")->isEnabled());   // settings: position 5 denied
    QVERIFY(!Find<QToolButton>(&main, "sSpeedButton17")->isEnabled());  // call list: no window yet
    QVERIFY(Find<QToolButton>(&main, "sSpeedButton6")->isEnabled());    // exit: always
    QVERIFY(!Find<QToolButton>(&main, "sSpeedButton14")->isEnabled());  // turns: position 8 denied
    // 'x' leaves a position as it was. Position 8 becomes allowed, while position 3 stays denied
    // from the previous string.
    ApplyPermissions(app.state, QStringLiteral("xxxxxxx1xxxx"));          // other characters change nothing
    main.RefreshButtons();
    QVERIFY(!Find<QToolButton>(&main, "sSpeedButton19")->isEnabled());
    QVERIFY(Find<QToolButton>(&main, "sSpeedButton14")->isEnabled());
    QCOMPARE(Find<QToolButton>(&main, "sSpeedButton14")->text(), QString::fromUtf8("نوبت رانندگان"));
  }

  // The twenty-four pictures are drawn at one size; each has one.
  void buttonPicturesShareOneSize() {
    TestApp app;
    MainWindow main(app.ctx);
    const QList<QToolButton*> buttons = main.findChildren<QToolButton*>();
    // All 24 tool buttons of the main window are checked, each at twice kIconDesignSize.
    QCOMPARE(buttons.size(), 24);
    for (QToolButton* b : buttons) {
      QCOMPARE(b->iconSize(), QSize(2 * kIconDesignSize, 2 * kIconDesignSize));
      QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
      // The pixmap comes back at exactly the button's icon size, so no picture is drawn smaller
      // than the others.
      QCOMPARE(b->icon().pixmap(b->iconSize()).size(), b->iconSize());
    }
    main.SetCallerIdIndicator(QStringLiteral("x"));
    QCOMPARE(Find<QLabel>(&main, "CallerIdIndicator")->text(), QStringLiteral("x"));
  }

  // A picture of the theme is taken from its 22-pixel set when it can be drawn, else the fallback.
  void themePictureOrFallback() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto Theme = [] { return QString::fromLatin1(kIconTheme); };
    // A theme tree is built in a temporary folder: a 22-pixel status folder that the lookup uses,
    // and a 32-pixel actions folder that it ignores.
    QVERIFY(QDir(dir.path()).mkpath(Theme() + QStringLiteral("/status/22")));
    QVERIFY(QDir(dir.path()).mkpath(Theme() + QStringLiteral("/actions/32")));
    QImage red(22, 22, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath(Theme() + QStringLiteral("/status/22/call-incoming.png"))));
    QVERIFY(red.save(dir.filePath(Theme() + QStringLiteral("/actions/32/configure.png"))));  // another size
    QFile broken(dir.filePath(Theme() + QStringLiteral("/status/22/broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A file with a picture's name but text inside tests a picture that cannot be drawn.
    broken.write("not a picture");
    broken.close();
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    const QIcon fallback(QPixmap::fromImage(blue));
    // The missing folder comes first, so the lookup must go on to the next folder instead of
    // stopping there.
    const QStringList folders{QStringLiteral("/nonexistent"), dir.path()};
    // The colour is sampled at pixel (2, 2) of a 44-pixel pixmap. The red 22-pixel picture is
    // drawn at 44, and it shows red there.
    auto colour = [](const QIcon& icon) { return icon.pixmap(44, 44).toImage().pixelColor(2, 2); };
    QCOMPARE(colour(ThemeIcon(QStringLiteral("call-incoming"), fallback, 44, folders)), QColor(Qt::red));
    QCOMPARE(colour(ThemeIcon(QStringLiteral("configure"), fallback, 44, folders)), QColor(Qt::blue));
    // An unreadable picture gives the fallback, just as a missing one or one of another size does.
    QCOMPARE(colour(ThemeIcon(QStringLiteral("broken"), fallback, 44, folders)), QColor(Qt::blue));
    QCOMPARE(colour(ThemeIcon(QStringLiteral("missing"), fallback, 44, folders)), QColor(Qt::blue));
    // The fallback is drawn at the same size as the theme's pictures.
    QCOMPARE(ThemeIcon(QStringLiteral("missing"), fallback, 44, folders).pixmap(44, 44).size(), QSize(44, 44));
  }

  void queueButtonOpensWindowOfLayout_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("opened");
    QTest::newRow("two-part") << 0 << "TForm22";
    QTest::newRow("one-part") << 1 << "TForm53";
    // Layout 7 matches neither window, so nothing opens and `which` stays empty.
    QTest::newRow("other value") << 7 << "";
  }
  void queueButtonOpensWindowOfLayout() {
    QFETCH(int, layout);
    QFETCH(QString, opened);
    TestApp app;
    QString which;
    for (const QString& name : {QStringLiteral("TForm22"), QStringLiteral("TForm53")}) {
      // `name` is captured by value, so each factory records its own window name, while `which` is
      // shared by reference.
      app.windows.Register(name, [&which, name](QWidget*) { which = name; });
    }
    app.state.queue_layout = layout;
    MainWindow main(app.ctx);
    main.RefreshButtons();
    Find<QToolButton>(&main, "sSpeedButton14")->click();
    QCOMPARE(which, opened);
  }

  void clockRunsAndPollStartsBeforeLogin() {
    TestApp app;
    SignOut(app);
    MainWindow main(app.ctx);
    int polls = 0;
    main.SetPollHandler([&] { ++polls; });
    app.now = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9));
    // Tick reads app.now, so the clock is driven without waiting. Here 14:05:09 shows in 12-hour
    // form as 02:05:09 with its suffix.
    main.Tick();
    QCOMPARE(main.StatusText(), QString::fromUtf8("1405/09/22   02:05:09 عصر"));
    // Polling starts without anyone signing in. QTRY_VERIFY waits because the poll runs from the
    // event loop, not inside Tick.
    QTRY_VERIFY(polls > 0);
  }

  void midnightGivesNewWorkingDate() {
    TestApp app;
    app.state.work_date = QStringLiteral("1405/09/01");  // signed in with another date
    MainWindow main(app.ctx);
    int new_days = 0;
    main.SetNewDayHandler([&] { ++new_days; });
    app.now = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59));
    // One second before midnight, the date chosen at sign-in is kept.
    main.Tick();
    QCOMPARE(app.state.work_date, QStringLiteral("1405/09/01"));
    app.now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0));
    main.Tick();
    // Crossing midnight replaces the work date with the clock's new day, 1405/09/23, and not with
    // the day after the old work date. The new-day handler runs once, and the database stays open
    // with no message.
    QCOMPARE(app.state.work_date, QStringLiteral("1405/09/23"));
    QCOMPARE(new_days, 1);
    QVERIFY(app.db.IsOpen());
    QVERIFY(app.prompter.messages.isEmpty());
  }

  void firstNightOfNewYearMakesFileAndEnds() {
    TestApp app;
    MainWindow main(app.ctx);
    int exit_code = -1;
    main.SetQuitHandler([&](int code) { exit_code = code; });
    app.now = QDateTime(QDate(2027, 3, 20), QTime(23, 59, 59));
    main.Tick();
    app.now = QDateTime(QDate(2027, 3, 21), QTime(0, 0, 1));
    // Crossing into 21 March 2027 gives 1406/01/01, the first day of a new year.
    main.Tick();
    QCOMPARE(app.state.work_date, QStringLiteral("1406/01/01"));
    // The new year's file is created in the database folder, then the restart message is shown and
    // the program quits with code 0.
    QVERIFY(QFile::exists(YearFilePath(app.state.database_folder, 1406)));
    QCOMPARE(app.prompter.messages, QStringList{words::kMsgRestart});
    QCOMPARE(exit_code, 0);
  }

  void exitOpensBackupOnlyWithPermission_data() {
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<bool>("backup");
    // Position 9 of the rights string governs the backup window. '2' there denies it.
    QTest::newRow("position 9 allowed") << "111111111111" << true;
    QTest::newRow("position 9 denied") << "111111112111" << false;
  }
  void exitOpensBackupOnlyWithPermission() {
    QFETCH(QString, permissions);
    QFETCH(bool, backup);
    TestApp app;
    bool backup_opened = false;
    app.windows.Register(QStringLiteral("TForm36"), [&](QWidget*) { backup_opened = true; });
    ApplyPermissions(app.state, permissions);
    MainWindow main(app.ctx);
    int exit_code = -1;
    main.SetQuitHandler([&](int code) { exit_code = code; });
    // A refused exit question leaves the quit handler uncalled, whatever the rights.
    app.prompter.answers = {false};
    Find<QToolButton>(&main, "sSpeedButton6")->click();
    QCOMPARE(exit_code, -1);
    app.prompter.answers = {true};
    Find<QToolButton>(&main, "sSpeedButton6")->click();
    // After a yes, the backup window opens only where position 9 allows it, and the program quits
    // with code 0 either way.
    QCOMPARE(backup_opened, backup);
    QCOMPARE(exit_code, 0);
    QVERIFY(!app.db.IsOpen());
  }

  void ordinaryUserSeesOnlyHimself() {
    TestApp app;
    QCOMPARE(CreateUser(app.db, words::kUserTypeOrdinary, QStringLiteral("ali"), QStringLiteral("a"),
                        QStringLiteral("a"), QStringLiteral("111111111111")),
             UserSaveResult::kSaved);
    SignOut(app);
    // Signing in as the ordinary user sets the state the users window reads.
    QCOMPARE(SignIn(app.db, app.state, app.state.work_date, QStringLiteral("ali"), QStringLiteral("a")),
             SignInResult::kSignedIn);
    UsersWindow users(app.ctx);
    users.show();
    auto* grid = Find<QTableView>(&users, "DBGrid1");
    // The grid holds only the signed-in ordinary user's own row, although the administrator exists
    // as well.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("ali"));
    QVERIFY(!Find<QPushButton>(&users, "BitBtn1")->isEnabled());
    QVERIFY(!Find<QPushButton>(&users, "BitBtn3")->isEnabled());
    // His editor leaves the permission boxes disabled.
    UserEditorDialog editor(app.ctx, FindUser(app.db, QStringLiteral("ali")));
    editor.show();
    // The editor for an ordinary user leaves both the permission boxes and the user name box
    // disabled.
    QVERIFY(!Find<QCheckBox>(&editor, "CheckBox1")->isEnabled());
    QVERIFY(!Find<QLineEdit>(&editor, "Edit2")->isEnabled());
  }

  void administratorCreatesUserWithKeyboard() {
    TestApp app;
    // std::nullopt opens the editor for a new user.
    UserEditorDialog editor(app.ctx, std::nullopt);
    editor.show();
    QApplication::setActiveWindow(&editor);
    auto* type = Find<QComboBox>(&editor, "ComboBox1");
    QTest::keyClick(type, Qt::Key_A);  // letters are not accepted
    // A typed letter selects no type, and Enter with no type chosen keeps focus on the list.
    QCOMPARE(type->currentIndex(), -1);
    QTest::keyClick(type, Qt::Key_Return);  // no type chosen: stays
    QCOMPARE(QApplication::focusWidget(), type);
    type->setCurrentIndex(0);
    QTest::keyClick(type, Qt::Key_Return);
    auto* old_password = Find<QLineEdit>(&editor, "Edit1");
    QCOMPARE(QApplication::focusWidget(), old_password);
    QTest::keyClicks(old_password, QStringLiteral("wrong"));
    QTest::keyClick(old_password, Qt::Key_Return);
    // Edit1 takes the signed-in administrator's password. A wrong one is cleared, a message is
    // shown and Save stays disabled.
    QCOMPARE(app.prompter.messages, QStringList{words::kMsgWrongOldPassword});
    QVERIFY(old_password->text().isEmpty());
    QVERIFY(!Find<QPushButton>(&editor, "BitBtn1")->isEnabled());
    QTest::keyClicks(old_password, QStringLiteral("secret"));
    QTest::keyClick(old_password, Qt::Key_Return);
    // The Enter checks do not test for a duplicate user name; only Save does, further on.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));  // user name: a duplicate
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("p"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("q"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // repetition differs
    QCOMPARE(app.prompter.messages.last(), words::kMsgWrong);
    // When the repetition differs, focus goes back to the new password box, Edit3, not to the
    // repetition box.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit3"));
    Find<QLineEdit>(&editor, "Edit4")->setText(QStringLiteral("p"));
    QTest::keyClick(Find<QLineEdit>(&editor, "Edit4"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CheckBox1"));
    // Control steps back from the first permission box to the repetition box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Control);  // back to the repetition
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit4"));
    Find<QCheckBox>(&editor, "CheckBox3")->setChecked(true);
    Find<QPushButton>(&editor, "BitBtn1")->click();
    // The duplicate refusal names the user name box by its caption and puts focus on Edit2.
    QCOMPARE(app.prompter.messages.last(), words::kMsgDuplicateUser + QLatin1Char('\n') + Caption(words::kEditorUserNameLabel));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit2"));
    Find<QLineEdit>(&editor, "Edit2")->setText(QStringLiteral("sara"));
    Find<QPushButton>(&editor, "BitBtn1")->click();
    const auto sara = FindUser(app.db, QStringLiteral("sara"));
    QVERIFY(sara);
    QCOMPARE(sara->type, 0);
    // Of the permission boxes, only CheckBox3 was checked. It sets position 3 to '1', and every
    // other position is '2'.
    QCOMPARE(sara->permissions, QStringLiteral("221222222222"));
    // The password is checked through VerifyPassword rather than compared with "p".
    QVERIFY(VerifyPassword(sara->stored_password, QStringLiteral("p")));
  }

  void editAppliesRightsOnlyToOwnRecord() {
    TestApp app;
    QCOMPARE(CreateUser(app.db, words::kUserTypeOrdinary, QStringLiteral("ali"), QStringLiteral("a"),
                        QStringLiteral("a"), QStringLiteral("111111111111")),
             UserSaveResult::kSaved);
    // Another user's record: his own password is asked for, the administrator keeps his rights.
    UserEditorDialog editor(app.ctx, FindUser(app.db, QStringLiteral("ali")));
    editor.show();
    QApplication::setActiveWindow(&editor);
    auto* old_password = Find<QLineEdit>(&editor, "Edit1");
    QTest::keyClicks(old_password, QStringLiteral("secret"));
    QTest::keyClick(old_password, Qt::Key_Return);
    // When another user's record is edited, Edit1 wants that user's password, so the
    // administrator's "secret" is refused.
    QCOMPARE(app.prompter.messages, QStringList{words::kMsgWrongOldPassword});
    QTest::keyClicks(old_password, QStringLiteral("a"));
    QTest::keyClick(old_password, Qt::Key_Return);
    Find<QLineEdit>(&editor, "Edit3")->setText(QStringLiteral("b"));
    Find<QLineEdit>(&editor, "Edit4")->setText(QStringLiteral("b"));
    QTest::keyClick(Find<QLineEdit>(&editor, "Edit4"), Qt::Key_Return);
    // Enter on a matching repetition moves focus straight to BitBtn1, and Enter on the button
    // saves.
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(&editor, "BitBtn1"));
    QTest::keyClick(Find<QPushButton>(&editor, "BitBtn1"), Qt::Key_Return);
    QVERIFY(VerifyPassword(FindUser(app.db, QStringLiteral("ali"))->stored_password, QStringLiteral("b")));
    // The edited record is not the signed-in user's, so the state keeps the administrator's type
    // and rights.
    QCOMPARE(app.state.current_user_type, 1);
    QVERIFY(app.state.is_administrator);
  }

  // A refused save names the box at fault after the message, and the cursor goes to it.
  void editorRefusalNamesTheBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    // Each row gives the refusal message, then a newline, then the caption of the box at fault. In
    // the last row "ADMIN" is refused as taken by "admin", so names compare without regard to
    // case.
    QTest::newRow("no name") << "" << "p" << "p" << words::kMsgEnterExactly << "Edit2" << words::kEditorUserNameLabel;
    QTest::newRow("no password") << "sara" << "" << "p" << words::kMsgEnterExactly << "Edit3"
                                 << words::kEditorNewPasswordLabel;
    QTest::newRow("repetition differs") << "sara" << "p" << "q" << words::kMsgEnterExactly << "Edit4"
                                        << words::kEditorRepeatLabel;
    QTest::newRow("name taken") << "ADMIN" << "p" << "p" << words::kMsgDuplicateUser << "Edit2"
                                << words::kEditorUserNameLabel;
  }
  void editorRefusalNamesTheBox() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, box);
    QFETCH(QString, label);
    TestApp app;
    UserEditorDialog editor(app.ctx, std::nullopt);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    Find<QComboBox>(&editor, "ComboBox1")->setCurrentIndex(0);
    auto* old_password = Find<QLineEdit>(&editor, "Edit1");
    old_password->setText(QStringLiteral("secret"));
    QTest::keyClick(old_password, Qt::Key_Return);
    Find<QLineEdit>(&editor, "Edit2")->setText(name);
    Find<QLineEdit>(&editor, "Edit3")->setText(password);
    Find<QLineEdit>(&editor, "Edit4")->setText(repeat);
    Find<QPushButton>(&editor, "BitBtn1")->click();
    QCOMPARE(app.prompter.messages, QStringList{message + QLatin1Char('\n') + Caption(label)});
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
    QVERIFY(editor.isVisible());
    // The System table keeps its single row, the administrator, so no refused save wrote anything.
    QCOMPARE(app.db.Scalar(QStringLiteral("select count(*) from System")).toInt(), 1);
  }

  // Create a user: the list selects him; Del asks naming him; Yes deletes him and no other.
  void createdUserIsSelectedAndDelNamesHim() {
    TestApp app;
    QCOMPARE(CreateUser(app.db, words::kUserTypeOrdinary, QStringLiteral("ali"), QStringLiteral("a"),
                        QStringLiteral("a"), QStringLiteral("111111111111")),
             UserSaveResult::kSaved);
    UsersWindow users(app.ctx);
    // The editor is replaced: with no row passed it creates sara directly, so the window's reload
    // and selection are tested without a dialog.
    users.open_editor = [&](std::optional<UserRow> edited) {
      if (!edited) CreateUser(app.db, words::kUserTypeOrdinary, QStringLiteral("sara"), QStringLiteral("s"),
                              QStringLiteral("s"), QStringLiteral("111111111111"));
    };
    users.show();
    auto* grid = Find<QTableView>(&users, "DBGrid1");
    QTest::keyClick(grid, Qt::Key_Insert);
    // Three rows after Insert are admin, ali and sara, with the new user selected.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("sara"));
    app.prompter.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    // The question names the selected user on a second line, and the answer true deletes only that
    // user.
    QCOMPARE(app.prompter.questions, QStringList{words::kAskDelete + QStringLiteral("\nsara")});
    QVERIFY(!FindUser(app.db, QStringLiteral("sara")));
    QVERIFY(FindUser(app.db, QStringLiteral("ali")));
    QVERIFY(FindUser(app.db, QStringLiteral("admin")));
  }

  void cannotDeleteOwnAccount() {
    TestApp app;
    QCOMPARE(CreateUser(app.db, words::kUserTypeOrdinary, QStringLiteral("ali"), QStringLiteral("a"),
                        QStringLiteral("a"), QStringLiteral("111111111111")),
             UserSaveResult::kSaved);
    UsersWindow users(app.ctx);
    users.show();
    auto* grid = Find<QTableView>(&users, "DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 2);
    app.prompter.answers = {true, true};
    // Row 0 is the signed-in administrator, so Delete there is refused with the message.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(app.prompter.messages, QStringList{words::kMsgCannotDeleteSelf});
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Delete);
    // Row 1 is ali, and deleting him leaves one row. The administrator remains.
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(!FindUser(app.db, QStringLiteral("ali")));
  }
};

// QTEST_MAIN builds a QApplication, which the windows need.
QTEST_MAIN(ShellWindowTest)
#include "tst_shell_window.moc"
