// Backup and restore of this year's database file.
//
// A backup is the whole database file as one zlib stream (level 1), nothing else stored. It is
// taken from a consistent file: the write-ahead log is folded in and the file is held locked
// while it is read. A restore never writes over the live file with unchecked data: the backup is
// inflated to a temporary file beside the live one, checked (complete stream, integrity check,
// the program's tables), and only then renamed over the live file.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace cabdesk {

// Progress of an operation, 0 to 100.
using Progress = std::function<void(int percent)>;

// "BackupCabDesk_" + year + ".Zip".
QString BackupFileName(int year);
// The backup file at the root of a volume (`volume_root` is a mounted volume's root folder).
QString BackupFileOnVolume(const QString& volume_root, int year);
// The working copy: `program_data_folder` + "Backup/" + year + ".Zip".
QString WorkingBackupPath(const QString& program_data_folder, int year);
// The working copy where it can be written: WorkingBackupPath when its folder can be made and
// written, else the same name under the user's cache folder (a program installed in a folder
// the user may not write to still makes backups).
QString WritableWorkingBackupPath(const QString& program_data_folder, int year);
// Root folders of the mounted, ready volumes a backup can go to: writable, not the system's
// root volume and not read-only (a backup there would only fail).
QStringList BackupVolumes();

// Streams: `source` compressed into `target` as one zlib stream at level 1. The target is
// written whole or reported as failed. Progress runs from `from` to `to` by bytes read.
bool CompressFile(const QString& source, const QString& target, const Progress& progress, int from, int to,
                  QString* detail = nullptr);

enum class InflateResult { kOk, kDamaged, kIoError };
// Inflates `source` into `target`; kDamaged unless the source is exactly one complete zlib stream.
InflateResult DecompressFile(const QString& source, const QString& target, const Progress& progress, int from,
                             int to, QString* detail = nullptr);

// Copies in blocks, fsyncs the copy; written under a temporary name and renamed when complete,
// so an earlier file of that name survives a failed copy.
bool CopyFileWithProgress(const QString& source, const QString& target, const Progress& progress, int from,
                          int to, QString* detail = nullptr);

// Folds a write-ahead log or hot journal left beside `database_file` into it. While `hold` is
// alive the file stays locked. False when the file cannot be opened as a database.
class HeldDatabaseFile {
 public:
  explicit HeldDatabaseFile(const QString& database_file);
  ~HeldDatabaseFile();
  HeldDatabaseFile(const HeldDatabaseFile&) = delete;
  HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;
  // True when the file is locked and its whole content is in the main file.
  bool ok() const { return ok_; }
  QString error() const { return error_; }
  // True when the lock was refused because another connection (another program, another copy
  // of this one) holds the file.
  bool held_elsewhere() const { return held_elsewhere_; }

 private:
  QString name_;
  bool ok_ = false;
  bool held_elsewhere_ = false;
  QString error_;
};

enum class BackupOutcome { kDone, kNoSpace, kFailed };

struct BackupRequest {
  QString database_file;  // this year's file; its connection must be closed
  QString working_copy;   // program data folder + "Backup/" + year + ".Zip"
  QString target;         // volume root + "BackupCabDesk_" + year + ".Zip"
};

// Backup: the consistent database file compressed into the working copy (progress to 80), the
// free space of the target's volume checked, the working copy copied to the target (to 100).
BackupOutcome MakeBackup(const BackupRequest& request, const Progress& progress, QString* detail = nullptr);
// The working copy onto the target's volume when there is room for it (progress 80 to 100); an
// earlier backup of that name is replaced only when the copy is whole.
BackupOutcome CopyBackupToVolume(const QString& working_copy, const QString& target, const Progress& progress,
                                 QString* detail = nullptr);

enum class RestoreOutcome {
  kDone,
  kMissing,  // no backup file there
  kRefused,  // damaged, truncated or not a database of this program: nothing changed
  kFailed,   // could not write beside the live file, or keep it: nothing changed
  kInUse,    // server: other desks are connected to the year's database: nothing changed
  kHeld,     // another program (or another copy of this one) holds the live file: nothing changed
};

// Where a restore keeps the file it replaces: the "Backup" folder beside the year's file,
// "<year>.before-restore-<yyyyMMdd>-<HHmmss>.sqlite" (the time `at`).
QString KeptBeforeRestorePath(const QString& database_file, const QDateTime& at);

// Restore: the live file's exclusive lock taken first (kHeld while anyone else holds it) and
// kept to the end; `backup_file` inflated to `database_file` + ".restore" and checked; the live
// file, its log folded in, copied whole and synced to KeptBeforeRestorePath (its path in
// `kept`; a live file that does not open as a database is kept as its bytes, with its log
// beside the copy); then its -wal/-journal/-shm removed and the checked file renamed over it.
// The live file's connection must be closed. On anything but kDone the live file is untouched.
RestoreOutcome RestoreBackup(const QString& backup_file, const QString& database_file, const Progress& progress,
                             QString* detail = nullptr, QString* kept = nullptr);

// The temporary file a restore inflates into.
QString RestoreTempPath(const QString& database_file);

// Removes `file` and the -wal, -journal and -shm files beside it.
void RemoveWithSidecars(const QString& file);
// Removes only the -wal, -journal and -shm files beside `file`.
void RemoveSidecars(const QString& file);

// Checks a database file: opens, integrity_check "ok", every table of the program present.
// `progress` (when set) moves from `from` towards `to` while the check reads the file.
bool CheckDatabaseFile(const QString& file, QString* detail = nullptr, const Progress& progress = {}, int from = 0,
                       int to = 100);

}  // namespace cabdesk
