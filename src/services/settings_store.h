// The settings record (the single row of table Service) as the settings window shows and saves
// it. Other parts read single fields through data/settings_record.h.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace cabdesk {
class Database;
struct ProgramState;

// Colour numbers as stored (0x00BBGGRR; 0xFF0000xx is a system colour).
inline constexpr long long kColorInfoBk = -16777192;  // the system's tooltip background
inline constexpr long long kColorYellow = 0x0000FFFF;

struct SettingsForm {
  // The digit fields, by field name ("1" .. "11", "14", "15", "16", "21"), as typed.
  std::map<QString, QString> digits;
  int printout = 0;      // "17": 0 print at once, 1 preview, 2 none
  int call_list = 0;     // "19": 0 yes, 1 no
  int queue_layout = 0;  // "20": 0 two-part, 1 one-part
  long long form_color = kColorInfoBk;   // "18"
  long long focus_color = kColorYellow;  // "CC"
  QString company_name, tel, address;
};

// The digit fields in the order they are written.
const QStringList& SettingsDigitFields();

// What the window shows on opening: every field of the row (empty texts and first list entries
// when there is no row), "CC" yellow and "18" clInfoBk when empty or not a whole number.
SettingsForm LoadSettingsForm(const Database& db);

// Saves the form in one transaction: edits the settings row, or inserts it when the table is
// empty. Digit fields are trimmed and stored with ASCII digits; the three texts are stored as
// typed. After the commit the program-wide copies follow at once: the commission switch
// (Setting2), QueueLayout, the agency texts and the two colours. A change of QueueLayout carries
// the drivers' turns to the new layout's rows (CarryTurnsToLayout) in the same transaction. False
// (nothing written, state untouched) when the database refuses.
bool SaveSettingsForm(Database& db, ProgramState& state, const SettingsForm& form);

}  // namespace cabdesk
