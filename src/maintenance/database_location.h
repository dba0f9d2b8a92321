// The folder of the yearly files: the candidate file of a folder, switching the program to
// another folder, the Path_DB setting, and a read of last year's open accounts.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "data/database.h"

namespace cabdesk {
class Database;
struct ProgramState;

// Folder (a separator added when missing) + year + the yearly file's extension.
QString CandidateYearFile(const QString& folder, int year);

// Path_DB in the program's settings: the folder with its trailing separator, in the system's
// own separators.
QString ReadPathDbSetting();
void StorePathDbSetting(const QString& folder);

enum class SwitchResult {
  kSwitched,    // connected to this year's file in the new folder; Path_DB written
  kNoFile,      // the folder holds no file of this year: nothing changed
  kCannotOpen,  // the file is there but does not open: back on the earlier file, nothing stored
};

// Points the program at `folder`: closes the connection, opens this year's file there and reopens
// its tables; on success sets DatabaseFolder (trailing separator) and DatabaseBasePath and calls
// `store` with the folder. On failure the earlier file is opened again.
// `opened` (when set) receives how the new folder's file opened (kOk when it did).
SwitchResult SwitchDatabaseFolder(Database& db, ProgramState& state, const QString& folder,
                                  const std::function<void(const QString&)>& store, QString* detail = nullptr,
                                  OpenResult* opened = nullptr);

// A driver with an open balance or an open service in a year's file.
struct OpenAccount {
  QString code, name, family;
  qint64 komo = 0;
  QString malek;
  int open_services = 0;
};

enum class ReadYearResult { kOk, kMissing, kUnreadable };

// Reads, without writing anything, the drivers of `year_file` whose balance is not zero or who
// have a service not ended (TimeI '0'), by code.
ReadYearResult ReadOpenAccounts(const QString& year_file, std::vector<OpenAccount>* accounts,
                                QString* detail = nullptr);

}  // namespace cabdesk
