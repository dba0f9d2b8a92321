#include "app/program.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <memory>
#include <ctime>
#include <cstdio>
#include <QFileInfo>
#include <QFontDatabase>
#include <QScreen>
#include <QSettings>

#include "app/register_windows.h"
#include "calls/call_intake_window.h"
#include "calls/call_list_window.h"
#include "calls/caller_id_sources.h"
#include "customers/customer_windows.h"
#include "data/database.h"
#include "data/database_server.h"
#include "data/desk_registry.h"
#include "data/open_words.h"
#include "data/platform_files.h"
#include "data/server_link.h"
#include "data/yearly_files.h"
#include "maintenance/backup_window.h"
#include "maintenance/location_window.h"
#include "maintenance/maintenance_words.h"
#include "shell/file_notice_widget.h"
#include "shell/first_run_dialog.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/server_notice_widget.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "ui/app_context.h"
#include "ui/program_look.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace {

// Taken when the program is loaded, before main: the start of the start-up time.
const std::chrono::steady_clock::time_point kLoadedAt = std::chrono::steady_clock::now();

// With CABDESK_STARTUP_TIME set, the time from loading to the login window on screen (its first
// events handled) is printed on stderr, with the processor time the program used until then (the
// figure that does not grow with the machine's load).
void ReportStartupTime() {
  if (qEnvironmentVariableIsEmpty("CABDESK_STARTUP_TIME")) return;
  QTimer::singleShot(0, [] {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLoadedAt).count();
    const double cpu_ms = 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
    std::fprintf(stderr, "cabdesk: login window after %.1f ms (%.1f ms of CPU)\n", ms, cpu_ms);
  });
}

// The program's clock. With CABDESK_TEST_CLOCK set to a date and time ("2027-03-20T23:59:00") it
// starts there and runs on at the real pace, so midnight and the new year can be watched by hand.
Clock ProgramClock() {
  const QDateTime start = QDateTime::fromString(qEnvironmentVariable("CABDESK_TEST_CLOCK"), Qt::ISODate);
  if (!start.isValid()) return SystemClock();
  const qint64 offset = QDateTime::currentDateTime().msecsTo(start);
  return [offset] { return QDateTime::currentDateTime().addMSecs(offset); };
}

// The database folder setting; created empty on the first run (empty means the default folder).
// A relative folder is taken from the settings file's folder, so it never depends on the folder
// the program was started in.
QString ReadPathDb() {
  QSettings settings;
  if (!settings.contains(QStringLiteral("Path_DB"))) settings.setValue(QStringLiteral("Path_DB"), QString());
  return ResolvePathDb(settings.value(QStringLiteral("Path_DB")).toString(), settings.fileName());
}

// The location window at start-up, before any window: true when the operator chose a folder
// holding this year's file (the connection is then open on it).
bool ChooseFolder(AppContext& ctx) {
  LocationWindow window(ctx);
  return window.exec() == QDialog::Accepted && ctx.db.IsOpen();
}

// Makes sure this year's file exists; false when the program must end.
bool PrepareYearFile(AppContext& ctx, bool folder_configured, int* exit_code) {
  ProgramState& state = ctx.state;
  const QString file = YearFileFromBase(state.database_base_path);
  const QString shown_folder = QStringLiteral("\u2066") + QDir::toNativeSeparators(state.database_folder) + QStringLiteral("\u2069");
  switch (DecideStartup(InspectDatabaseFolder(state), folder_configured)) {
    case StartupAction::kOpen:
      return true;
    case StartupAction::kMakeNewYear: {
      state.new_database_in_progress = true;
      QString detail;
      const NewYearResult made = CreateNewYearFile(ctx.db, state.database_folder, state.WorkYear(), &detail);
      if (made == NewYearResult::kCreated) {
        ctx.prompter.Inform(words::kMsgRestart);
        *exit_code = 0;
      } else {
        ctx.prompter.Inform(made == NewYearResult::kNoSource ? words::kMsgNoSourceYear
                                                             : words::kMsgCannotCreate.arg(detail),
                            PromptIcon::kError);
        *exit_code = 1;
      }
      return false;
    }
    case StartupAction::kNoPermission: {
      ctx.prompter.Inform(OpenFailureText(OpenResult::kNoPermission, file), PromptIcon::kWarning);
      *exit_code = 0;
      return ChooseFolder(ctx);
    }
    case StartupAction::kChooseFolder: {
      // An unmounted disk or share: never a new, empty database in its place.
      ctx.prompter.Inform(maintenance_words::kMsgFolderMissing.arg(shown_folder), PromptIcon::kWarning);
      *exit_code = 0;
      return ChooseFolder(ctx);
    }
    case StartupAction::kAskCreate: {
      if (!ctx.prompter.Ask(words::kAskCreateDatabase.arg(shown_folder), PromptIcon::kQuestion)) {
        *exit_code = 0;
        return ChooseFolder(ctx);
      }
      FirstRunDialog dialog(ctx);
      if (dialog.exec() != QDialog::Accepted) {
        *exit_code = 0;
        return false;
      }
      QString detail;
      bool other_copy = false;
      if (!CreateFirstDatabase(ctx.db, file, dialog.UserName(), dialog.Password(), &detail, &other_copy)) {
        ctx.prompter.Inform(other_copy ? words::kMsgAlreadyRunning + QLatin1Char('\n') + ShownPath(file)
                                       : words::kMsgCannotCreate.arg(detail),
                            PromptIcon::kError);
        *exit_code = 1;
        return false;
      }
      // Kept open: the opening below finds it already held by this copy.
      return true;
    }
  }
  return false;
}

// On a PostgreSQL server: reaches the server (offering to try again while it cannot be reached)
// and makes this year's database when it is missing, from another year's, else as a first
// database with its administrator. False when the program must end.
bool PrepareServerYear(AppContext& ctx, int* exit_code) {
  ProgramState& state = ctx.state;
  const QString file = YearFileFromBase(state.database_base_path);
  for (;;) {
    QString detail;
    const OpenResult opened = ctx.db.Open(file, &detail);
    ctx.db.Close();
    if (opened == OpenResult::kMissing) break;
    if (opened != OpenResult::kNoServer) return true;  // open, or a fault the regular opening reports
    if (!ctx.prompter.Ask(ServerFailureQuestion(ctx.db.Server(), DatabaseNameForFile(ctx.db.Server(), file), detail),
                          PromptIcon::kWarning)) {
      *exit_code = 1;
      return false;
    }
  }
  QString detail;
  const NewYearResult made = CreateNewYearFile(ctx.db, state.database_folder, state.WorkYear(), &detail);
  if (made == NewYearResult::kCreated) return true;
  if (made == NewYearResult::kFailed) {
    ctx.prompter.Inform(words::kMsgCannotCreate.arg(detail), PromptIcon::kError);
    *exit_code = 1;
    return false;
  }
  const DatabaseServer& server = ctx.db.Server();
  if (!ctx.prompter.Ask(words::kAskCreateServerDatabase.arg(DatabaseNameForFile(server, file), ServerDisplayName(server)),
                        PromptIcon::kQuestion)) {
    *exit_code = 0;
    return false;
  }
  FirstRunDialog dialog(ctx);
  if (dialog.exec() != QDialog::Accepted) {
    *exit_code = 0;
    return false;
  }
  if (!CreateFirstDatabase(ctx.db, file, dialog.UserName(), dialog.Password(), &detail)) {
    ctx.prompter.Inform(words::kMsgCannotCreate.arg(detail), PromptIcon::kError);
    *exit_code = 1;
    return false;
  }
  ctx.db.Close();
  return true;
}

// The year's file looked at every two seconds while the main window lives: gone (its folder
// removed, its volume unmounted, another file in its place), the operator is told once with the
// path, a strip stays on the main window and every write is refused; back, writes go on.
void WatchYearFile(AppContext& ctx, QWidget* main_window) {
  auto* notice = new FileNoticeWidget(main_window);
  auto* timer = new QTimer(main_window);
  timer->setInterval(2000);
  auto told = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, main_window, [&ctx, notice, told] {
    switch (ctx.db.CheckFileInPlace()) {
      case FilePlace::kInPlace:
        return;
      case FilePlace::kBack:
        *told = false;
        notice->ShowProblem(QString());
        std::fprintf(stderr, "cabdesk: %s\n", qPrintable(open_words::kFileBack));
        return;
      case FilePlace::kGone: {
        const QString text = ctx.db.PlaceProblem() + open_words::kFileGoneAdvice;
        notice->ShowProblem(text);
        if (*told) return;
        *told = true;
        std::fprintf(stderr, "cabdesk: %s\n", qPrintable(ctx.db.PlaceProblem()));
        ctx.prompter.Inform(text, PromptIcon::kError);
        return;
      }
    }
  });
  timer->start();
}

void CenterOnScreen(QWidget* w) {
  if (const QScreen* screen = w->screen()) {
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

}  // namespace

int RunProgram(QApplication& app) {
  app.setApplicationName(QStringLiteral("CabDesk"));
  app.setApplicationDisplayName(words::kApplicationTitle);
  app.setOrganizationName(QStringLiteral("CabDesk"));
  app.setLayoutDirection(Qt::RightToLeft);
  SetUpProgramLook(app);

  Database db;
  ProgramState state;
  MessageBoxPrompter prompter;
  WindowRegistry windows;
  AppContext ctx{db, state, prompter, ProgramClock(), windows};
  // SIGTERM, SIGINT and SIGHUP end the program as its exit does: every window and loop left
  // through the event loop, then the file closed (its log folded in) and the ring socket removed
  // as the objects holding them go. Never inside the signal handler itself.
  bool ending = false;
  DeliverEndingSignals(&app, [&app, &state, &ending](int number) {
    std::fprintf(stderr, "cabdesk: signal %d, closing\n", number);
    ending = true;
    state.close_allowed = true;
    app.exit(0);
  });

  InitProgramState(state, ctx.clock(), ReadPathDb(), QCoreApplication::applicationDirPath());
  int exit_code = 0;
  const bool folder_configured = !ReadPathDb().trimmed().isEmpty();
  {
    QSettings settings;
    WriteDatabaseServerDefaults(settings);
    // A value the program does not know is never taken for the default (a local file in place
    // of the server): the key, the value and what it may be are named, and the program ends.
    QString problem;
    const DatabaseServer server = ReadDatabaseServer(settings, &problem);
    if (problem.isEmpty()) problem = CheckCallerIdSettings(settings);
    if (!problem.isEmpty()) {
      std::fprintf(stderr, "cabdesk: %s\n", qPrintable(problem));
      prompter.Inform(problem, PromptIcon::kError);
      return 1;
    }
    SetDefaultDatabaseServer(server);
    db.UseServer(DefaultDatabaseServer());
  }
  // On a server where each user signs in as his own role, nothing can be asked of it before the
  // sign-in: the login window opens the year's database with the typed user and password.
  const bool sign_in_first = db.IsPostgres() && db.Server().sign_in_as_user;
  if (!sign_in_first &&
      (db.IsPostgres() ? !PrepareServerYear(ctx, &exit_code) : !PrepareYearFile(ctx, folder_configured, &exit_code))) {
    return exit_code;
  }
  if (ending) return 0;

  QString detail;
  const QString year_file = YearFileFromBase(state.database_base_path);
  OpenResult opened = sign_in_first || (db.IsOpen() && db.FilePath() == year_file) ? OpenResult::kOk : db.Open(year_file, &detail);
  while (opened == OpenResult::kNoServer &&
         prompter.Ask(ServerFailureQuestion(db.Server(), DatabaseNameForFile(db.Server(), year_file), detail),
                      PromptIcon::kWarning)) {
    opened = db.Open(year_file, &detail);
  }
  switch (opened) {
    case OpenResult::kNoServer:
      return 1;
    case OpenResult::kOk:
      break;
    case OpenResult::kLocked:
      prompter.Inform(words::kMsgAlreadyRunning + QLatin1Char('\n') + ShownPath(year_file), PromptIcon::kError);
      return 1;
    case OpenResult::kDamaged:
      // Only a file SQLite's checks call damaged leads to the restore; the program goes on when
      // it brought back a file that opens.
      prompter.Inform(OpenFailureText(opened, year_file, detail), PromptIcon::kError);
      OpenBackupWindow(ctx, nullptr, BackupWindowMode::kRestoreOnly);
      if (!db.IsOpen()) return 1;
      break;
    default:
      // A good file that cannot be used here (read-only, no permission, path too long, folder or
      // file missing, a disk error): the cause, the file and what to do; nothing is offered that
      // would replace it.
      std::fprintf(stderr, "cabdesk: %s: %s\n", qPrintable(year_file), qPrintable(detail));
      prompter.Inform(OpenFailureText(opened, year_file, detail), PromptIcon::kError);
      return 1;
  }

  // This desk's row among the desks of the server's database, kept while the program runs.
  {
    QSettings settings;
    if (db.IsPostgres() && !settings.contains(QStringLiteral("Desk/Name"))) settings.setValue(QStringLiteral("Desk/Name"), QString());
    SetThisDesk(ReadThisDesk(settings));
  }
  auto presence = std::make_unique<DeskPresence>(db, ThisDesk());
  const RegisteredWindows registered = RegisterAllWindows(ctx);
  LoginWindow login(ctx);
  MainWindow main_window(ctx);
  main_window.RefreshButtons();
  CallIntake intake(ctx);
  main_window.SetPollHandler([&intake, &main_window] { intake.Poll(&main_window); });
  intake.SetStateHandler([&main_window, &intake](CallerIdState s) {
    main_window.SetCallerIdIndicator(CallerIdStateText(s, intake.Device()));
  });
  intake.SetBannerHandler([&main_window](const QString& text) { main_window.SetCallBanner(text); });
  auto quit = [&app](int code) { app.exit(code); };
  login.SetQuitHandler([quit] { quit(0); });
  login.SetRestoreHandler([&ctx](QWidget* parent) { OpenBackupWindow(ctx, parent, BackupWindowMode::kRestoreOnly); });
  login.SetLocationHandler([&ctx](QWidget* parent) { ctx.windows.Open(QStringLiteral("TForm57"), parent); });
  main_window.SetQuitHandler(quit);
  main_window.SetNewDayHandler([&login] {
    CloseCustomerList();
    login.ShowWorkDate();
  });
  login.SetSignedInHandler([&main_window](const QString& user) {
    main_window.SetUserIndicator(user);
    main_window.RefreshButtons();
    main_window.show();
    CenterOnScreen(&main_window);
    main_window.activateWindow();
  });
  WatchYearFile(ctx, &main_window);
  // On a server: a lost connection is noticed, shown and made again (data/server_watch.h).
  WatchServerConnection(ctx, &main_window);
  login.show();
  CenterOnScreen(&login);
  ReportStartupTime();
  // A signal during the start-up's questions has already ended their loops.
  const int code = ending ? 0 : app.exec();
  login.close();
  main_window.hide();
  presence.reset();
  db.Close();
  return code;
}

}  // namespace cabdesk
