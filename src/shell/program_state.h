// Program-wide values shared by every window: the working date, where the database lives, who
// is signed in with which rights, and copies of a few settings. One object, created at start-up
// and passed to windows and operations; there are no globals.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace cabdesk {

// The twelve positions of a user's permission string, 1-based as stored.
enum class Permission {
  kDailyServices = 1,   // "سرويس روزانه": daily services, end of service, call list registration
  kAccounts = 2,        // "حسابرسي"
  kReports = 3,         // "گزارشات"
  kCharts = 4,          // "نمودار"
  kAgencySettings = 5,  // "تنظيمات آژانس"
  kDestinations = 6,    // " تنظيم مشخصات مقصد"
  kDrivers = 7,         // "تنظيم مشخصات رانندگان"
  kTurnsAndLeave = 8,   // "نوبت رانندگان ومرخصي"
  kBackup = 9,          // "پشتيبانگيري و بازيابي": backup window on exit
  kCustomers = 10,      // "تنظيم مشخصات مشتري"
  kUninsured = 11,      // "رانندگان بدون بيمه"
  kAwards = 12,         // "قرعه كشي"
};

struct Permissions {
  // std::nullopt: the position was neither "1" nor "2" and leaves its controls as they were.
  std::array<std::optional<bool>, 12> allowed{};
  std::optional<bool> Get(Permission p) const { return allowed[static_cast<int>(p) - 1]; }
  // The right as the main window's buttons read it: refused only when set to "not allowed".
  bool Allows(Permission p) const {
    const std::optional<bool> a = Get(p);
    return !a.has_value() || *a;
  }
};

struct ProgramState {
  QString work_date;           // WorkDate, 'yyyy/mm/dd'
  QString start_date;          // StartDate
  QDate clock_day;             // the clock's day that WorkDate was last computed from (start-up, midnight)
  QString database_folder;     // DatabaseFolder, with trailing separator
  QString database_base_path;  // DatabaseBasePath: folder + year, no extension
  QString program_data_folder; // ProgramDataFolder, with trailing separator
  QString current_user_name;   // CurrentUserName, as typed at login
  int current_user_type = -1;  // CurrentUserType: 0 ordinary, 1 administrator
  bool is_administrator = false;
  bool backup_on_exit = false;
  Permissions permissions;     // as last applied
  int setting2 = 0;            // Setting2: commission on (non-zero) or off
  int queue_layout = 0;        // QueueLayout: 0 two-part, 1 one-part
  QString agency_name, agency_tel, agency_address;
  QString focus_color = QStringLiteral("$5000FFFF");  // FocusColor
  QString form_color = QStringLiteral("-16777192");   // FormColor
  bool close_allowed = false;
  bool new_database_in_progress = false;
  // Open work that the change of day waits for (see DayChangeHold), and while it waits, the
  // first call number the old working date gave after the clock passed midnight (0: not waiting).
  int day_change_holds = 0;
  int first_call_after_midnight = 0;
  // Why the last change of day or year failed, for the operator (empty when it did not).
  QString day_change_failure;

  int WorkYear() const { return work_date.left(4).toInt(); }
  // DatabaseBasePath recomputed from the folder and the working date.
  void RefreshBasePath() { database_base_path = database_folder + work_date.left(4); }
};

// Held by a window in which a service is being registered, quick-registered or ended (and by the
// call list while it prepares one): the change of day, and of year, waits until the last hold
// goes, so the work is saved or cancelled in the day and the file it began in.
class DayChangeHold {
 public:
  explicit DayChangeHold(ProgramState& state) : state_(state) { ++state_.day_change_holds; }
  ~DayChangeHold() { --state_.day_change_holds; }
  DayChangeHold(const DayChangeHold&) = delete;
  DayChangeHold& operator=(const DayChangeHold&) = delete;

 private:
  ProgramState& state_;
};

// ApplyPermissions: the permission string and the current user type to the state. Positions
// holding "1" allow, "2" deny, anything else (or missing) leaves the earlier value.
void ApplyPermissions(ProgramState& state, const QString& permission_string);

}  // namespace cabdesk
