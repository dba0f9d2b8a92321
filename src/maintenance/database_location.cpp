/*
 * Finds the yearly database files and reads them apart from the program's main connection. The
 * Path_DB setting is read back as an absolute folder in native separators and stored with a
 * trailing separator. SwitchDatabaseFolder moves the shared Database and ProgramState to a new
 * folder only after that folder's file for the work year opens and its tables load; otherwise it
 * goes back to the earlier file. ReadOpenAccounts opens its own uniquely named SQLite connection
 * to list the drivers with an open balance or an open service.
 */
#include "maintenance/database_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include "data/database.h"
#include "data/yearly_files.h"
#include "shell/program_state.h"
#include "shell/session.h"

namespace cabdesk {

QString CandidateYearFile(const QString& folder, int year) {
  // With or without a final separator, "C:/Data" and "C:/Data/" give the same file.
  return YearFilePath(WithTrailingSeparator(folder), year);
}

QString ReadPathDbSetting() {
  const QSettings settings;
  const QString value = settings.value(QStringLiteral("Path_DB")).toString();
  // A relative folder is shown as the absolute one it names (from the settings file's folder).
  if (value.trimmed().isEmpty()) return value;
  return QDir::toNativeSeparators(ResolvePathDb(value, settings.fileName()));
}

void StorePathDbSetting(const QString& folder) {
  QSettings settings;
  // Stored with its trailing separator. sync writes it before the function returns.
  settings.setValue(QStringLiteral("Path_DB"), QDir::toNativeSeparators(WithTrailingSeparator(folder)));
  settings.sync();
}

SwitchResult SwitchDatabaseFolder(Database& db, ProgramState& state, const QString& folder,
                                  const std::function<void(const QString&)>& store, QString* detail,
                                  OpenResult* opened) {
  const QString new_folder = WithTrailingSeparator(folder);
  const QString file = YearFilePath(new_folder, state.WorkYear());
  // Checked before the connection is touched, so a folder without this year's file leaves the
  // program as it was.
  if (!QFileInfo(file).isFile()) return SwitchResult::kNoFile;
  // Taken before Close, since FilePath is read from the open connection.
  const QString earlier = db.IsOpen() ? db.FilePath() : QString();
  db.Close();
  const OpenResult result = db.Open(file, detail);
  if (opened) *opened = result;
  bool ok = result == OpenResult::kOk;
  if (ok) {
    try {
      OpenDatabaseTables(db);
    } catch (const DbError& e) {
      // A failure to load the tables counts as a failed open. Its message becomes the detail, and
      // kCannotOpen replaces the kOk that Open gave.
      if (detail) *detail = QString::fromStdString(e.what());
      if (opened) *opened = OpenResult::kCannotOpen;
      ok = false;
    }
  }
  if (!ok) {
    db.Close();
    // Going back is best effort: a table failure on the earlier file is swallowed and the result
    // is kCannotOpen either way. With nothing open before, the program is left without a
    // connection.
    if (!earlier.isEmpty() && db.Open(earlier) == OpenResult::kOk) {
      try {
        OpenDatabaseTables(db);
      } catch (const DbError&) {
      }
    }
    return SwitchResult::kCannotOpen;
  }
  // State and setting change only after success, so kCannotOpen never stores a folder.
  state.database_folder = new_folder;
  state.RefreshBasePath();
  if (store) store(new_folder);
  return SwitchResult::kSwitched;
}

ReadYearResult ReadOpenAccounts(const QString& year_file, std::vector<OpenAccount>* accounts, QString* detail) {
  accounts->clear();
  if (!QFileInfo(year_file).isFile()) return ReadYearResult::kMissing;
  // A fresh UUID name per call, so this read never shares a connection with the program's own or
  // with another read.
  const QString name = QStringLiteral("cabdesk_year_read_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  ReadYearResult result = ReadYearResult::kOk;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(year_file);
    // A busy timeout of 0 makes a locked file fail at once instead of waiting.
    c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!c.open()) {
      if (detail) *detail = c.lastError().text();
      result = ReadYearResult::kUnreadable;
    } else {
      QSqlQuery q(c);
      q.setForwardOnly(true);
      // Read only: last year's file is never changed from here (query_only refuses every write).
      // Exclusive from the first read, so no shared-memory file is left beside it; a read-only
      // opening could not take a write-ahead file in that mode.
      q.exec(QStringLiteral("PRAGMA query_only=1"));
      q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
      // Komo is compared as a number, so "0.00" counts as zero. Ordering by the code as an
      // integer, then as text, puts "9" before "10".
      const bool ran = q.exec(QStringLiteral(
          "SELECT Code, Name, Family, Komo, Malek, "
          "(SELECT COUNT(*) FROM KarRozA k WHERE k.Code_R = d.Code AND k.TimeI = '0') AS open_services "
          "FROM R_AS d WHERE CAST(Komo AS REAL) <> 0 OR open_services > 0 ORDER BY CAST(Code AS INTEGER), Code"));
      // A failed query returns kUnreadable with the list empty, never kOk with nothing in it.
      if (!ran) {
        if (detail) *detail = q.lastError().text();
        result = ReadYearResult::kUnreadable;
      }
      while (ran && q.next()) {
        OpenAccount a;
        a.code = q.value(0).toString();
        a.name = q.value(1).toString();
        a.family = q.value(2).toString();
        a.komo = q.value(3).toLongLong();
        a.malek = q.value(4).toString();
        a.open_services = q.value(5).toInt();
        accounts->push_back(a);
      }
      q.finish();
      c.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace cabdesk
