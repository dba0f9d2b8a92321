#include "app/program.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <QFileInfo>
#include <QFontDatabase>
#include <QScreen>
#include <QSettings>

#include "app/register_windows.h"
#include "calls/call_intake_window.h"
#include "calls/call_list_window.h"
#include "customers/customer_windows.h"
#include "data/database.h"
#include "data/database_server.h"
#include "data/yearly_files.h"
#include "maintenance/backup_window.h"
#include "maintenance/location_window.h"
#include "maintenance/maintenance_words.h"
#include "shell/first_run_dialog.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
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

// The database folder setting; created empty on the first run (empty means the default folder).
QString ReadPathDb() {
  QSettings settings;
  if (!settings.contains(QStringLiteral("Path_DB"))) settings.setValue(QStringLiteral("Path_DB"), QString());
  return settings.value(QStringLiteral("Path_DB")).toString();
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
      if (!CreateFirstDatabase(ctx.db, file, dialog.UserName(), dialog.Password(), &detail)) {
        ctx.prompter.Inform(words::kMsgCannotCreate.arg(detail), PromptIcon::kError);
        *exit_code = 1;
        return false;
      }
      ctx.db.Close();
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
    if (!ctx.prompter.Ask(words::kAskRetryServer.arg(detail), PromptIcon::kWarning)) {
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
  AppContext ctx{db, state, prompter, SystemClock(), windows};

  InitProgramState(state, ctx.clock(), ReadPathDb(), QCoreApplication::applicationDirPath());
  int exit_code = 0;
  const bool folder_configured = !ReadPathDb().trimmed().isEmpty();
  {
    QSettings settings;
    WriteDatabaseServerDefaults(settings);
    SetDefaultDatabaseServer(ReadDatabaseServer(settings));
    db.UseServer(DefaultDatabaseServer());
  }
  if (db.IsPostgres() ? !PrepareServerYear(ctx, &exit_code) : !PrepareYearFile(ctx, folder_configured, &exit_code)) {
    return exit_code;
  }

  QString detail;
  OpenResult opened = db.Open(YearFileFromBase(state.database_base_path), &detail);
  while (opened == OpenResult::kNoServer && prompter.Ask(words::kAskRetryServer.arg(detail), PromptIcon::kWarning)) {
    opened = db.Open(YearFileFromBase(state.database_base_path), &detail);
  }
  switch (opened) {
    case OpenResult::kNoServer:
      return 1;
    case OpenResult::kOk:
      break;
    case OpenResult::kLocked:
      prompter.Inform(words::kMsgAlreadyRunning, PromptIcon::kError);
      return 1;
    case OpenResult::kMissing:
      prompter.Inform(words::kMsgNoDatabaseFile, PromptIcon::kError);
      return 1;
    case OpenResult::kUnwritable:
      prompter.Inform(words::kMsgDatabaseDamaged, PromptIcon::kError);
      return 1;
    case OpenResult::kDamaged:
      // Only a restore is offered; the program goes on when it brought back a file that opens.
      prompter.Inform(words::kMsgDatabaseDamaged, PromptIcon::kError);
      OpenBackupWindow(ctx, nullptr, BackupWindowMode::kRestoreOnly);
      if (!db.IsOpen()) return 1;
      break;
  }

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
  login.show();
  CenterOnScreen(&login);
  ReportStartupTime();
  const int code = app.exec();
  db.Close();
  return code;
}

}  // namespace cabdesk
