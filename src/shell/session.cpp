#include "shell/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "calendar/jalali.h"
#include "calls/call_list.h"
#include "calls/call_log.h"
#include "data/database.h"
#include "data/failure_cause.h"
#include "data/database_server.h"
#include "data/fault_points.h"
#include "data/open_words.h"
#include "data/platform_files.h"
#include "data/server_link.h"
#include "data/server_roles.h"
#include "data/settings_record.h"
#include "data/yearly_files.h"
#include "shell/program_state.h"
#include "shell/shell_words.h"
#include "shell/users.h"

namespace cabdesk {

QString DefaultDatabaseFolder() {
  return WithTrailingSeparator(QDir::homePath() + QStringLiteral("/CabDesk/DataBase"));
}

QString WithTrailingSeparator(const QString& folder) {
  QString f = QDir::fromNativeSeparators(folder.trimmed());
  while (f.endsWith(QLatin1Char('/')) && f.size() > 1) f.chop(1);
  return f + QLatin1Char('/');
}

void InitProgramState(ProgramState& state, const QDateTime& now, const QString& path_db, const QString& program_dir) {
  state.work_date = TodayJalali(now);
  state.clock_day = now.date();
  state.start_date = state.work_date;
  state.database_folder = path_db.trimmed().isEmpty() ? DefaultDatabaseFolder() : WithTrailingSeparator(path_db);
  state.RefreshBasePath();
  state.program_data_folder = WithTrailingSeparator(program_dir) + QStringLiteral("DataBase/");
  state.focus_color = QStringLiteral("$5000FFFF");
}

QString ResolvePathDb(const QString& path_db, const QString& settings_file) {
  const QString value = path_db.trimmed();
  if (value.isEmpty()) return value;
  const QString folder = QDir::fromNativeSeparators(value);
  if (QDir::isAbsolutePath(folder)) return WithTrailingSeparator(QDir::cleanPath(folder));
  const QDir base = QFileInfo(settings_file).absoluteDir();
  return WithTrailingSeparator(QDir::cleanPath(base.absoluteFilePath(folder)));
}

QString ShownPath(const QString& path) {
  return QStringLiteral("\u2066") + QDir::toNativeSeparators(path) + QStringLiteral("\u2069");
}

QString OpenFailureText(OpenResult result, const QString& file, const QString& detail) {
  const QString shown = ShownPath(file);
  switch (result) {
    case OpenResult::kOk:
      return QString();
    case OpenResult::kMissing:
      return open_words::kMsgFileMissing.arg(shown);
    case OpenResult::kFolderMissing:
      return open_words::kMsgFolderMissing.arg(ShownPath(QFileInfo(file).absolutePath()));
    case OpenResult::kLocked:
      return open_words::kMsgHeld.arg(shown);
    case OpenResult::kDamaged:
      return words::kMsgDatabaseDamaged + QLatin1Char('\n') + open_words::kMsgDamagedFile.arg(shown);
    case OpenResult::kReadOnly:
      return open_words::kMsgReadOnly.arg(shown);
    case OpenResult::kNoPermission: {
      const FileFacts facts = ProbeFileFacts(file);
      if (facts.folder_exists && facts.folder_searchable && facts.file_readable && facts.file_writable &&
          !facts.folder_writable) {
        return open_words::kMsgFolderNotWritable.arg(ShownPath(QFileInfo(file).absolutePath()));
      }
      return open_words::kMsgNoPermission.arg(shown);
    }
    case OpenResult::kPathTooLong:
      return open_words::kMsgPathTooLong.arg(shown);
    case OpenResult::kIoError:
      return open_words::kMsgIoError.arg(shown);
    case OpenResult::kUnwritable:
    case OpenResult::kNoServer:
    case OpenResult::kCannotOpen:
      break;
  }
  return open_words::kMsgCannotOpen.arg(shown, detail);
}

StartupFile InspectDatabaseFolder(const ProgramState& state) {
  const QString file = YearFileFromBase(state.database_base_path);
  if (QFileInfo::exists(file)) return StartupFile::kPresent;
  const FileFacts facts = ProbeFileFacts(file);
  if (facts.file_exists) return StartupFile::kPresent;  // there, though not for this user: opening says why
  if (!facts.folder_exists) return StartupFile::kFolderMissing;
  if (!facts.folder_searchable) return StartupFile::kNoPermission;
  return FolderHoldsYearFiles(state.database_folder) ? StartupFile::kMakeNewYear : StartupFile::kNoDatabase;
}

StartupAction DecideStartup(StartupFile found, bool folder_configured) {
  switch (found) {
    case StartupFile::kPresent:
      return StartupAction::kOpen;
    case StartupFile::kMakeNewYear:
      return StartupAction::kMakeNewYear;
    case StartupFile::kNoDatabase:
      return StartupAction::kAskCreate;
    case StartupFile::kFolderMissing:
      return folder_configured ? StartupAction::kChooseFolder : StartupAction::kAskCreate;
    case StartupFile::kNoPermission:
      return StartupAction::kNoPermission;
  }
  return StartupAction::kChooseFolder;
}

namespace {

void InsertFirstAdministrator(Database& db, const QString& admin_name, const QString& password) {
  Transaction t(db);
  db.Run(QStringLiteral("INSERT INTO Service DEFAULT VALUES"));
  if (db.IsPostgres()) {
    // On a server: the rights of the year, and the administrator's own role with his password.
    ApplyServerPrivileges(db);
    ServerAddUser(db, 1, admin_name, password, true, EncodeField(QStringLiteral("1")), EncodeField(QString(12, QLatin1Char('1'))));
    t.Commit();
    return;
  }
  db.Run(QStringLiteral("Insert Into System (R, UserName, PassWord, Type, MG) Values (1, :P1, :P2, :P3, :P4)"),
         {{QStringLiteral(":P1"), admin_name},
          {QStringLiteral(":P2"), HashPassword(password)},
          {QStringLiteral(":P3"), EncodeField(QStringLiteral("1"))},
          {QStringLiteral(":P4"), EncodeField(QString(12, QLatin1Char('1')))}});
  t.Commit();
}

// On a server the year's database is created and filled in one go; when filling it fails it is
// dropped again, so the next start asks again.
bool CreateFirstServerDatabase(Database& db, const QString& file_path, const QString& admin_name,
                               const QString& password, QString* detail) {
  if (db.Create(file_path, detail) != OpenResult::kOk) return false;
  try {
    InsertFirstAdministrator(db, admin_name, password);
    return true;
  } catch (const DbError& e) {
    if (detail) *detail = QString::fromStdString(e.what());
    db.Close();
    db.Remove(file_path);
    return false;
  }
}

}  // namespace

bool CreateFirstDatabase(Database& db, const QString& file_path, const QString& admin_name,
                         const QString& password, QString* detail, bool* other_copy) {
  if (other_copy) *other_copy = false;
  if (admin_name.isEmpty() || password.isEmpty()) return false;
  if (db.IsPostgres()) return CreateFirstServerDatabase(db, file_path, admin_name, password, detail);
  QDir().mkpath(QFileInfo(file_path).absolutePath());
  // One copy at a time makes the first file: a second one started at the same moment finds the
  // lock taken, or the file made, and is told another copy has it.
  const ExclusiveFileLock making(file_path + QStringLiteral(".making"));
  if (!making.held() || QFileInfo::exists(file_path)) {
    if (other_copy) *other_copy = true;
    if (detail) *detail = making.held() ? QStringLiteral("file exists") : QStringLiteral("another copy is making it");
    return false;
  }
  // The file is made whole under a temporary name and renamed into place: a crash or power cut
  // half-way leaves no yearly file (the next start asks again), never one without its
  // administrator or its tables. What an interrupted start left under that name is dropped.
  const QString temp = file_path + QStringLiteral(".new");
  auto remove_temp = [&temp] {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(temp + QLatin1String(suffix));
  };
  remove_temp();
  if (db.Create(temp, detail) != OpenResult::kOk) {
    remove_temp();
    return false;
  }
  FaultPoint(fault_points::kFirstFileTempMade);
  try {
    InsertFirstAdministrator(db, admin_name, password);
  } catch (const DbError& e) {
    if (detail) *detail = QString::fromStdString(e.what());
    db.Close();
    remove_temp();
    return false;
  }
  // Closing folds the log into the file and syncs it; only then does it take the yearly name.
  db.Close();
  FaultPoint(fault_points::kFirstFileBeforeRename);
  if (QFileInfo::exists(temp + QStringLiteral("-wal")) || !QFile::rename(temp, file_path)) {
    if (detail) *detail = QStringLiteral("cannot rename %1").arg(temp);
    remove_temp();
    return false;
  }
  FaultPoint(fault_points::kFirstFileRenamed);
  const bool opened = db.Open(file_path, detail) == OpenResult::kOk;
  QFile::remove(file_path + QStringLiteral(".making"));
  return opened;
}

void ReadLoginSettings(Database& db, ProgramState& state) {
  try {
    state.setting2 = static_cast<int>(ReadSettingInt(db, QStringLiteral("2"), 0));
    state.queue_layout = static_cast<int>(ReadSettingInt(db, QStringLiteral("20"), 0));
  } catch (const DbError&) {
    state.setting2 = 0;
    state.queue_layout = 0;
  }
}

void ReadAgencyTexts(Database& db, ProgramState& state) {
  state.agency_name = ReadSettingText(db, QStringLiteral("CompanyName"));
  state.agency_tel = ReadSettingText(db, QStringLiteral("Tel"));
  state.agency_address = ReadSettingText(db, QStringLiteral("Address"));
}

void ReadSettingsColors(Database& db, ProgramState& state) {
  const QString cc = ReadSettingText(db, QStringLiteral("CC")).trimmed();
  const auto cc_value = ReadSettingInt(db, QStringLiteral("CC"));
  state.focus_color = (!cc.isEmpty() && cc_value) ? QString::number(*cc_value) : QStringLiteral("$5000FFFF");
  const QString form = ReadSettingText(db, QStringLiteral("18")).trimmed();
  state.form_color = form.isEmpty() ? QStringLiteral("-16777192") : form;
}

namespace {

// A statement of the sign-in failed. Only a failure that is the database's own answer (a table
// or column it lacks, a corrupt file) is damage; a server that went away, a full or failing disk
// leave it good: the cause is named and the sign-in can be tried again.
SignInResult FailedRead(const Database& db, const DbError& e, QString* message) {
  if (db.IsPostgres() && IsConnectionLoss(e)) {
    if (message) {
      *message = ServerFailureText(db.Server(), DatabaseNameForFile(db.Server(), db.FilePath()),
                                   QString::fromUtf8(e.what()).section(QStringLiteral(" ["), 0, 0));
    }
    return SignInResult::kNoServer;
  }
  // The server's answers that judge the database are those about its statements (a missing
  // table or column); on the file, SQLite's own verdicts (corrupt, not a database) too.
  const FailureKind kind = KindOfFailure(e);
  if (kind == FailureKind::kRefused || (kind == FailureKind::kOther && !db.IsPostgres())) {
    return SignInResult::kDatabaseDamaged;
  }
  if (message) *message = WithFailureCause(open_words::kMsgCannotOpen.arg(ShownPath(db.FilePath()), QString()), e);
  return SignInResult::kCannotOpen;
}

bool SaysRefusedLogin(const QString& detail) {
  return detail.contains(QLatin1String("password authentication failed")) ||
         detail.contains(QLatin1String("no password supplied")) ||
         (detail.contains(QLatin1String("role \"")) && detail.contains(QLatin1String("does not exist")));
}

// On a server where each user signs in as his own role: the connection is made (again) as the
// typed user with the typed password, and the server says whether they are right. The same user
// signing in again on the open connection (a new day) has his password checked by the server.
SignInResult OpenAsUser(Database& db, const QString& file, const QString& user_name, const QString& password,
                        QString* message) {
  if (user_name.isEmpty() || password.isEmpty()) return SignInResult::kWrongUser;
  if (db.IsOpen() && db.HasSignIn() && db.FilePath() == file &&
      RoleNameForUser(db.Server(), user_name) == db.ToolServer().user) {
    return db.ServerAcceptsPassword(file, user_name, password) ? SignInResult::kSignedIn : SignInResult::kWrongUser;
  }
  db.Close();
  db.SetSignIn(user_name, password);
  QString detail;
  const OpenResult opened = db.Open(file, &detail);
  if (opened == OpenResult::kOk) return SignInResult::kSignedIn;
  db.ClearSignIn();
  const QString name = DatabaseNameForFile(db.Server(), file);
  if (opened == OpenResult::kNoServer && SaysRefusedLogin(detail)) return SignInResult::kWrongUser;
  if (opened == OpenResult::kNoServer && detail.contains(QLatin1String("permission denied for database"))) {
    if (message) *message = words::kMsgNotAUserOfThisYear.arg(user_name, name);
    return SignInResult::kCannotOpen;
  }
  if (opened == OpenResult::kNoServer) {
    // Unreachable, or refusing for a reason of its own: named, with "try again"; never damage.
    if (message) *message = ServerFailureText(db.Server(), name, detail);
    return SignInResult::kNoServer;
  }
  if (message) {
    *message = opened == OpenResult::kMissing ? words::kMsgServerDatabaseMissing.arg(name, ServerDisplayName(db.Server()))
                                              : OpenFailureText(opened, file, detail);
  }
  return opened == OpenResult::kDamaged ? SignInResult::kDatabaseDamaged : SignInResult::kCannotOpen;
}

}  // namespace

SignInResult SignIn(Database& db, ProgramState& state, const QString& date_text, const QString& user_name,
                    const QString& password, QString* message) {
  state.work_date = date_text.trimmed();
  if (state.start_date.left(4) != state.work_date.left(4)) return SignInResult::kOtherYear;
  const bool as_user = db.IsPostgres() && db.Server().sign_in_as_user;
  if (as_user) {
    const SignInResult opened = OpenAsUser(db, YearFileFromBase(state.database_base_path), user_name, password, message);
    if (opened != SignInResult::kSignedIn) return opened;
  }
  // Closed when its file was missing or replaced: the file found again (the location window, a
  // disk mounted again) is opened here; nothing is ever created in its place. A server
  // connection found broken (the server restarted) is opened again the same way.
  if (!db.IsOpen() || ConnectionBroken(db)) {
    const QString file = YearFileFromBase(state.database_base_path);
    QString detail;
    const OpenResult opened = db.Open(file, &detail);
    // On a server: unreachable, login refused or no such database, each named; never damage.
    if (db.IsPostgres() && (opened == OpenResult::kNoServer || opened == OpenResult::kMissing)) {
      if (message) *message = ServerFailureText(db.Server(), DatabaseNameForFile(db.Server(), file), detail);
      return SignInResult::kNoServer;
    }
    if (opened != OpenResult::kOk) {
      if (message) *message = OpenFailureText(opened, file, detail);
      return opened == OpenResult::kDamaged ? SignInResult::kDatabaseDamaged : SignInResult::kCannotOpen;
    }
  }
  try {
    OpenDatabaseTables(db);
  } catch (const DbError& e) {
    // An upgrade the signed-in role may not make is the owner's work, not damage.
    if (e.OnServer() && e.SqlState() == QLatin1String("42501")) {
      if (message) {
        *message = words::kMsgServerNeedsOwner.arg(DatabaseNameForFile(db.Server(), db.FilePath()),
                                                   ServerDisplayName(db.Server()), QString::fromStdString(e.what()));
      }
      return SignInResult::kCannotOpen;
    }
    return FailedRead(db, e, message);
  }
  ReadLoginSettings(db, state);
  std::optional<UserRow> user;
  try {
    // Signed in as his own role, the server has checked the password already.
    user = as_user ? FindUser(db, user_name) : CheckCredentials(db, user_name, password);
  } catch (const DbError& e) {
    return FailedRead(db, e, message);
  }
  if (!user) return SignInResult::kWrongUser;
  state.current_user_name = user_name;
  state.current_user_type = user->type;
  ApplyPermissions(state, user->permissions);
  try {
    ReadSettingsColors(db, state);
  } catch (const DbError&) {
  }
  return SignInResult::kSignedIn;
}

namespace {

// Calls carried into another year's list leave the old year's list (its archive keeps them), so a
// desk crossing midnight later does not carry them a second time.
void RemoveCarriedCalls(const DatabaseServer& server, const QString& file, const QString& date,
                        const std::vector<CallRow>& calls) {
  Database old(QStringLiteral("cabdesk_old_year_calls"));
  old.UseServer(server);
  if (old.Open(file) != OpenResult::kOk) return;
  try {
    Transaction t(old);
    for (const CallRow& c : calls) DeleteCall(old, date, c.r, c.line);
    t.Commit();
  } catch (const DbError&) {
  }
  old.Close();
}

}  // namespace

DayChange RollOverIfNewDay(Database& db, ProgramState& state, const QDateTime& now, QDate& last_day) {
  const QDate today = now.date();
  // The first tick compares with the day the working date was computed from, not with its own
  // day: midnight may pass between start-up and the first tick.
  if (!last_day.isValid()) last_day = state.clock_day.isValid() ? state.clock_day : today;
  if (today == last_day) return DayChange::kSameDay;
  // The file is closed while a backup or restore runs (its window keeps the clock ticking): the
  // day changes on the first tick after the file is open again, never under the restore.
  if (!db.IsOpen()) return DayChange::kSameDay;
  // A service being registered, quick-registered or ended is finished in the day (and the file)
  // it began in: the change waits until it is saved or cancelled. Calls that ring meanwhile are
  // logged under the old day; the first of their numbers is noted so they go over with the day.
  if (state.day_change_holds > 0) {
    if (state.first_call_after_midnight == 0) {
      try {
        state.first_call_after_midnight = NextCallNumber(db, state.work_date);
      } catch (const DbError&) {
      }
    }
    return DayChange::kWaiting;
  }
  const QString old_date = state.work_date;
  const int first_carried = state.first_call_after_midnight;
  state.first_call_after_midnight = 0;
  const QDate day_before = last_day;
  const QDate clock_day_before = state.clock_day;
  last_day = today;
  state.work_date = TodayJalali(now);
  state.clock_day = today;
  state.RefreshBasePath();
  const QString file = YearFileFromBase(state.database_base_path);
  if (db.IsOpen() && db.FilePath() == file) {
    try {
      OpenDatabaseTables(db);
    } catch (const DbError& e) {
      // The server lost at that moment ends nothing: the change is made again at a tick after
      // the desk is connected again, with the calls that wait to go over with the day.
      if (db.IsPostgres() && IsConnectionLoss(e)) {
        last_day = day_before;
        state.work_date = old_date;
        state.clock_day = clock_day_before;
        state.first_call_after_midnight = first_carried;
        state.RefreshBasePath();
        return DayChange::kSameDay;
      }
      state.day_change_failure = WithFailureCause(words::kMsgDayChangeFailed.arg(ShownPath(file)), e);
      return DayChange::kFailed;
    }
    if (first_carried > 0 && old_date != state.work_date) MoveCallsToDay(db, old_date, first_carried, state.work_date);
    return DayChange::kNewDay;
  }
  // Another year's file: the calls still listed go into its list, so the callers are not lost.
  // They are written there before they leave the old list: a failure between the two leaves a
  // call in both lists, never in neither.
  std::vector<CallRow> open_calls;
  try {
    open_calls = OpenCalls(db, old_date);
  } catch (const DbError&) {
  }
  const QString old_file = db.FilePath();
  auto carry = [&] {
    if (open_calls.empty()) return;
    try {
      Transaction t(db);
      CarryCalls(db, open_calls, state.work_date);
      t.Commit();
    } catch (const DbError&) {
      return;
    }
    RemoveCarriedCalls(db.Server(), old_file, old_date, open_calls);
  };
  db.Close();
  if (!db.YearExists(file)) {
    QString detail;
    const NewYearResult made = CreateNewYearFile(db, state.database_folder, state.WorkYear(), &detail);
    if (made != NewYearResult::kCreated) {
      state.day_change_failure = WithFailureCause(words::kMsgDayChangeFailed.arg(ShownPath(file)), detail);
      return DayChange::kFailed;
    }
    if (!open_calls.empty() && db.Open(file) == OpenResult::kOk) {
      carry();
      db.Close();
    }
    return DayChange::kNewYearRestart;
  }
  QString detail;
  const OpenResult opened = db.Open(file, &detail);
  if (opened != OpenResult::kOk) {
    state.day_change_failure = OpenFailureText(opened, file, detail);
    return DayChange::kFailed;
  }
  try {
    OpenDatabaseTables(db);
  } catch (const DbError& e) {
    state.day_change_failure = WithFailureCause(words::kMsgDayChangeFailed.arg(ShownPath(file)), e);
    return DayChange::kFailed;
  }
  carry();
  return DayChange::kNewDay;
}

}  // namespace cabdesk
