// Backup and restore of this year's database file.
//
// A backup is the whole database file as one zlib stream (level 1), nothing else stored. It is
// taken from a consistent file: the write-ahead log is folded in and the file is held locked
// while it is read. A restore never writes over the live file with unchecked data: the backup is
// inflated to a temporary file beside the live one, checked (complete stream, integrity check,
// the program's tables), and only then renamed over the live file.
#pragma once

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
// Root folders of the mounted, ready volumes a backup can go to.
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

 private:
  QString name_;
  bool ok_ = false;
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
  kFailed,   // could not write beside the live file: nothing changed
  kInUse,    // server: other desks are connected to the year's database: nothing changed
};

// Restore: `backup_file` inflated to `database_file` + ".restore", checked, the live file's
// -wal/-journal/-shm removed and the checked file renamed over the live file. The live file's
// connection must be closed. On anything but kDone the live file is untouched.
RestoreOutcome RestoreBackup(const QString& backup_file, const QString& database_file, const Progress& progress,
                             QString* detail = nullptr);

// The temporary file a restore inflates into.
QString RestoreTempPath(const QString& database_file);

// Removes `file` and the -wal, -journal and -shm files beside it.
void RemoveWithSidecars(const QString& file);
// Removes only the -wal, -journal and -shm files beside `file`.
void RemoveSidecars(const QString& file);

// Checks a database file: opens, integrity_check "ok", every table of the program present.
bool CheckDatabaseFile(const QString& file, QString* detail = nullptr);

}  // namespace cabdesk
