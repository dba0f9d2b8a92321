// The few operating-system facts the program needs about its files and its process, behind one
// small layer (POSIX here, Windows in the same file): what an open(2)-style probe of a file says,
// a file's identity (device and inode), making a file or a rename durable (fsync), an advisory
// lock on a file of our own, and the ending signals (SIGTERM, SIGINT, SIGHUP) delivered through
// the event loop.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace cabdesk {

// What the file system says about a file and its folder, without SQLite.
struct FileFacts {
  bool folder_exists = true;
  bool folder_searchable = true;  // the folder can be entered (its files reached)
  bool folder_writable = true;    // new files (a log, a journal) can be made in the folder
  bool file_exists = true;
  bool file_readable = true;      // open for reading works
  bool file_writable = true;      // open for reading and writing works
  bool read_only_volume = false;  // the volume is mounted read-only
  bool name_too_long = false;     // the system refuses the name as too long
  int write_errno = 0;            // errno of the read-write probe (0 when it opened)
  int read_errno = 0;             // errno of the read probe (0 when it opened)
};

// Probes `path` and its folder (open for read-write, then for reading; the folder's access).
FileFacts ProbeFileFacts(const QString& path);
// For tests: facts returned in place of the probe's while the handle lives (root ignores
// permission bits, so a read-only or forbidden file is shown this way).
std::shared_ptr<void> OverrideFileFacts(std::function<FileFacts(const QString&)> facts);

// A file's identity: the same device and inode mean the same file, wherever its name points.
struct FileIdentity {
  bool valid = false;
  quint64 device = 0;
  quint64 inode = 0;
  bool operator==(const FileIdentity& o) const { return valid == o.valid && device == o.device && inode == o.inode; }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
// Invalid when the name reaches no file (the file or its folder gone, the volume unmounted).
FileIdentity IdentityOf(const QString& path);

// Makes the content of the file at `path` durable (fsync; FlushFileBuffers on Windows). False,
// with the system's error number in `error` when given, when the file cannot be opened or synced.
bool SyncFileToDisk(const QString& path, int* error = nullptr);
// Makes a rename or a removal in `folder` durable (fsync of the folder; nothing to do on Windows,
// where the rename itself is written through).
bool SyncFolderToDisk(const QString& folder);

// An exclusive advisory lock on `path` (created when missing), held while the object lives.
class ExclusiveFileLock {
 public:
  explicit ExclusiveFileLock(const QString& path);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
  // False when another process holds the lock (or the file cannot be made).
  bool held() const { return held_; }

 private:
  bool held_ = false;
  qintptr handle_ = -1;
};

// Access to a file for its owner only (mode 0600 on POSIX; on Windows the file keeps the rights
// of its folder). False when the mode cannot be set.
bool RestrictToOwner(const QString& path);
// The file's permission bits (POSIX mode & 0777), or -1 when it cannot be read (or on Windows).
int FileMode(const QString& path);

// Makes an ending signal (SIGTERM, SIGINT, SIGHUP; Ctrl+C and closing the console on Windows)
// call `on_signal` from the event loop of the calling thread, never inside the signal handler.
// The returned object (a child of `parent`) stops the delivery when destroyed.
QObject* DeliverEndingSignals(QObject* parent, std::function<void(int signal_number)> on_signal);

}  // namespace cabdesk
