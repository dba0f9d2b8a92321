// Start-up values, sign-in and the change of day: the operations behind the login and main
// windows, free of widgets.
#pragma once

#include <QDateTime>
#include <QString>

#include "data/database.h"

namespace cabdesk {
class Database;
struct ProgramState;

// The folder used when Path_DB is empty: CabDesk/DataBase/ under the user's home.
QString DefaultDatabaseFolder();
// Folder text with exactly one trailing separator.
QString WithTrailingSeparator(const QString& folder);

// Start-up: WorkDate and StartDate from `now`, DatabaseFolder from the Path_DB setting (empty
// means the default folder), DatabaseBasePath, ProgramDataFolder (`program_dir` + "DataBase/"),
// FocusColor.
void InitProgramState(ProgramState& state, const QDateTime& now, const QString& path_db, const QString& program_dir);

// Path_DB as the program uses it: a relative folder is taken from the folder of the settings
// file (`settings_file`), never from the folder the program was started in; always absolute.
// Empty stays empty (the default folder).
QString ResolvePathDb(const QString& path_db, const QString& settings_file);

// The operator's message for an opening of `file` that ended in `result` (not kOk): the cause,
// the file (or its folder) and what to do. Only kDamaged speaks of damage.
QString OpenFailureText(OpenResult result, const QString& file, const QString& detail = QString());
// A path as shown inside Persian text: native separators, kept left to right.
QString ShownPath(const QString& path);

// What start-up finds where this year's file should be.
enum class StartupFile {
  kPresent,        // this year's file exists
  kMakeNewYear,    // missing, and the folder holds other years' files: make it from them
  kNoDatabase,     // missing, and the folder holds no yearly file at all
  kFolderMissing,  // the folder itself is not there
  kNoPermission,   // the folder is there but may not be read by this user
};
StartupFile InspectDatabaseFolder(const ProgramState& state);

// What start-up does about it. A configured folder that is not there (an unmounted disk or share)
// never gets a new, empty database: the operator is told which folder and chooses the folder.
// Only the default folder (Path_DB empty) is made when missing, and a new database is made only
// after the operator confirms.
enum class StartupAction {
  kOpen,          // open this year's file
  kMakeNewYear,   // make this year's file from another year's
  kAskCreate,     // ask to create a new database in the folder; No opens the location window
  kChooseFolder,  // say the folder is missing and open the location window
  kNoPermission,  // say the folder may not be read (named) and open the location window
};
StartupAction DecideStartup(StartupFile found, bool folder_configured);

// First run: a new yearly file with the full schema, an empty settings row and the first
// administrator with every permission. The file is made whole under a temporary name and then
// takes its name, so a crash half-way leaves no yearly file; nothing stays when a step fails.
// Two copies making it at the same moment: one makes it, the other gets false with
// `other_copy` set (it is making or has made the file, and holds it).
bool CreateFirstDatabase(Database& db, const QString& file_path, const QString& admin_name,
                         const QString& password, QString* detail = nullptr, bool* other_copy = nullptr);

// Settings copied into the state: Setting2 and QueueLayout (0 when unreadable), the agency
// texts, and the colours (FocusColor from "CC", FormColor from "18").
void ReadLoginSettings(Database& db, ProgramState& state);
void ReadAgencyTexts(Database& db, ProgramState& state);
void ReadSettingsColors(Database& db, ProgramState& state);

// kCannotOpen: the file did not open for a cause other than damage (`message` names it).
// kNoServer: the database server could not be reached, refused the login or has no such
// database (`message` names which, and the server); the sign-in may be tried again.
enum class SignInResult { kSignedIn, kOtherYear, kWrongUser, kDatabaseDamaged, kCannotOpen, kNoServer };

// The sign-in action: the typed working date (only its year is checked against StartDate),
// the tables reopened, the settings read, the user checked (name as typed, password exact), and
// on success the user's name, type and permissions applied to the state.
SignInResult SignIn(Database& db, ProgramState& state, const QString& date_text, const QString& user_name,
                    const QString& password, QString* message = nullptr);

// kWaiting: the day has changed but a service is still being registered, quick-registered or
// ended (state.day_change_holds); the change happens on the first tick after it is done.
enum class DayChange { kSameDay, kNewDay, kNewYearRestart, kFailed, kWaiting };

// Called on every clock tick. When the calendar day of `now` differs from `last_day`, the
// working date becomes today; on the first night of a new Jalali year the new yearly file is
// made (the program must then restart). `last_day` is updated; when it is not yet set, the day
// of the last computed working date (`state.clock_day`) stands for it. Calls still listed go
// into the new year's list with their numbers, times and lines; on an ordinary night the calls
// that rang while the change waited go over to the new day's list.
DayChange RollOverIfNewDay(Database& db, ProgramState& state, const QDateTime& now, QDate& last_day);

}  // namespace cabdesk
