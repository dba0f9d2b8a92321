// Start-up values, sign-in and the change of day: the operations behind the login and main
// windows, free of widgets.
#pragma once

#include <QDateTime>
#include <QString>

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

// What start-up finds where this year's file should be.
enum class StartupFile {
  kPresent,        // this year's file exists
  kMakeNewYear,    // missing, and the folder holds other years' files: make it from them
  kNoDatabase,     // missing, and the folder holds no yearly file at all
  kFolderMissing,  // the folder itself is not there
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
};
StartupAction DecideStartup(StartupFile found, bool folder_configured);

// First run: a new yearly file with the full schema, an empty settings row and the first
// administrator with every permission. The file is made whole under a temporary name and then
// takes its name, so a crash half-way leaves no yearly file; nothing stays when a step fails.
bool CreateFirstDatabase(Database& db, const QString& file_path, const QString& admin_name,
                         const QString& password, QString* detail = nullptr);

// Settings copied into the state: Setting2 and QueueLayout (0 when unreadable), the agency
// texts, and the colours (FocusColor from "CC", FormColor from "18").
void ReadLoginSettings(Database& db, ProgramState& state);
void ReadAgencyTexts(Database& db, ProgramState& state);
void ReadSettingsColors(Database& db, ProgramState& state);

enum class SignInResult { kSignedIn, kOtherYear, kWrongUser, kDatabaseDamaged };

// The sign-in action: the typed working date (only its year is checked against StartDate),
// the tables reopened, the settings read, the user checked (name as typed, password exact), and
// on success the user's name, type and permissions applied to the state.
SignInResult SignIn(Database& db, ProgramState& state, const QString& date_text, const QString& user_name,
                    const QString& password);

enum class DayChange { kSameDay, kNewDay, kNewYearRestart, kFailed };

// Called on every clock tick. When the calendar day of `now` differs from `last_day`, the
// working date becomes today; on the first night of a new Jalali year the new yearly file is
// made (the program must then restart). `last_day` is updated; when it is not yet set, the day
// of the last computed working date (`state.clock_day`) stands for it.
DayChange RollOverIfNewDay(Database& db, ProgramState& state, const QDateTime& now, QDate& last_day);

}  // namespace cabdesk
