/*
 * Wraps the few operating-system calls the data layer needs, with a Windows branch and a POSIX
 * branch in most functions. ProbeFileFacts answers from a test override while its shared handle
 * lives, and from the file system otherwise. IdentityOf and the sync functions each open a handle
 * of their own and close it before returning; ExclusiveFileLock keeps its handle until it is
 * destroyed. DeliverEndingSignals makes a relay the current one: on POSIX the signal handler
 * writes the signal number into a socket pair whose read end a QSocketNotifier watches, and on
 * Windows the console handler queues the call to the relay, so on_signal runs from the event loop.
 */
#include "data/platform_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#endif

namespace cabdesk {
namespace {

// Held weakly, so the override ends as soon as the caller drops the handle OverrideFileFacts
// returned, with no call needed to undo it.
std::weak_ptr<std::function<FileFacts(const QString&)>>& FactsOverride() {
  static std::weak_ptr<std::function<FileFacts(const QString&)>> held;
  return held;
}

}  // namespace

// A second call replaces the first override, so the earlier handle no longer has any effect even
// while it lives.
std::shared_ptr<void> OverrideFileFacts(std::function<FileFacts(const QString&)> facts) {
  auto held = std::make_shared<std::function<FileFacts(const QString&)>>(std::move(facts));
  FactsOverride() = held;
  return held;
}

FileFacts ProbeFileFacts(const QString& path) {
  // lock() yields null once the test's handle is gone, and then the real probe runs.
  if (const auto fake = FactsOverride().lock()) return (*fake)(path);
  FileFacts f;
  const QString folder = QFileInfo(path).absolutePath();
  const QFileInfo folder_info(folder);
  f.folder_exists = folder_info.isDir();
  // When the folder is missing, the root's volume is queried instead, but read_only_volume stays
  // false because it also requires folder_exists.
  const QStorageInfo volume(f.folder_exists ? folder : QDir::rootPath());
  f.read_only_volume = f.folder_exists && volume.isValid() && volume.isReadOnly();
#ifdef Q_OS_WIN
  f.folder_searchable = f.folder_exists;
  f.folder_writable = f.folder_exists && folder_info.isWritable() && !f.read_only_volume;
  const QFileInfo info(path);
  f.file_exists = info.exists();
  f.name_too_long = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).size() >= 32000;
  if (f.file_exists) {
    QFile rw(path);
    // On Windows the probe does open the file, and any failure to open is recorded as EACCES
    // rather than as the system's own code.
    f.file_writable = rw.open(QIODevice::ReadWrite);
    if (!f.file_writable) f.write_errno = EACCES;
    QFile ro(path);
    f.file_readable = ro.open(QIODevice::ReadOnly);
    if (!f.file_readable) f.read_errno = EACCES;
  } else {
    f.file_readable = f.file_writable = false;
  }
#else
  const QByteArray name = QFile::encodeName(path);
  const QByteArray folder_name = QFile::encodeName(folder);
  // X_OK on a folder is search permission: without it, no file inside the folder can be reached.
  f.folder_searchable = f.folder_exists && ::access(folder_name.constData(), X_OK) == 0;
  f.folder_writable = f.folder_exists && ::access(folder_name.constData(), W_OK | X_OK) == 0 && !f.read_only_volume;
  // Asked with access(2), never by opening: closing any descriptor of a file drops every POSIX
  // lock this process holds on it (SQLite's among them).
  if (::faccessat(AT_FDCWD, name.constData(), R_OK | W_OK, AT_EACCESS) != 0) f.write_errno = errno;
  // AT_EACCESS checks with the effective user and group ids rather than the real ones that plain
  // access(2) uses.
  if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0) f.read_errno = errno;
  f.file_writable = f.write_errno == 0;
  f.file_readable = f.read_errno == 0;
  f.name_too_long = f.read_errno == ENAMETOOLONG || f.write_errno == ENAMETOOLONG;
  // A file that can be neither read nor written still counts as existing unless the read probe
  // said the name leads nowhere: EACCES means present but forbidden, while ENOENT means gone.
  f.file_exists = f.file_readable || f.file_writable ||
                  (f.read_errno != ENOENT && f.read_errno != ENOTDIR && f.read_errno != ENAMETOOLONG);
  // EROFS from the write probe marks the volume read-only even when QStorageInfo did not.
  if (f.write_errno == EROFS) f.read_only_volume = true;
#endif
  return f;
}

bool RestrictToOwner(const QString& path) {
#ifdef Q_OS_WIN
  // On Windows nothing is changed; true only means the file exists.
  return QFileInfo::exists(path);
#else
  return ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
#endif
}

int FileMode(const QString& path) {
#ifdef Q_OS_WIN
  Q_UNUSED(path);
  return -1;
#else
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  // Keeps only the permission bits: a regular file with st_mode 0100600 gives 0600.
  return int(st.st_mode & 0777);
#endif
}

FileIdentity IdentityOf(const QString& path) {
  FileIdentity id;
#ifdef Q_OS_WIN
  // Access 0 with FILE_FLAG_BACKUP_SEMANTICS opens folders as well as files and reads only
  // metadata; the share flags let other openers of the file carry on.
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) {
    id.valid = true;
    id.device = info.dwVolumeSerialNumber;
    // Joins the two halves into the 64-bit file index, which serves as the inode number on
    // Windows.
    id.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(h);
#else
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
  id.valid = true;
  id.device = quint64(st.st_dev);
  id.inode = quint64(st.st_ino);
#endif
  return id;
}

bool SyncFileToDisk(const QString& path, int* error) {
#ifdef Q_OS_WIN
  const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = int(GetLastError());
    return false;
  }
  const bool ok = FlushFileBuffers(h) != 0;
  if (!ok && error) *error = int(GetLastError());
  CloseHandle(h);
  return ok;
#else
  // The file is opened read-write; a failure to open is reported through error exactly as a
  // failure to sync is.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok && error) *error = errno;
  ::close(fd);
  return ok;
#endif
}

bool SyncFolderToDisk(const QString& folder) {
#ifdef Q_OS_WIN
  Q_UNUSED(folder);
  return true;
#else
  // The folder is opened read-only; fsync on it makes the entries added, renamed or removed in it
  // durable.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
#endif
}

ExclusiveFileLock::ExclusiveFileLock(const QString& path) {
#ifdef Q_OS_WIN
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                         GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at{};
  // Locks one byte at offset 0 and fails at once, rather than waiting, when another handle holds
  // that byte.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);
    return;
  }
  handle_ = reinterpret_cast<qintptr>(h);
  held_ = true;
#else
  // Created with mode 0644 when missing.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // An l_len of 0 locks from l_start to the end of the file however far it grows; F_SETLK returns
  // at once when another process holds a conflicting lock.
  lock.l_len = 0;
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
  held_ = true;
#endif
}

ExclusiveFileLock::~ExclusiveFileLock() {
  // handle_ stays -1 when the constructor failed, so there is nothing to release.
  if (handle_ < 0) return;
#ifdef Q_OS_WIN
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::close(int(handle_));  // closing the descriptor releases its lock
#endif
}

// ---- ending signals ----

namespace {

// Lives as a child of the caller's parent; destroying it restores the default handling of the
// signals.
class SignalRelay : public QObject {
 public:
  SignalRelay(QObject* parent, std::function<void(int)> on_signal) : QObject(parent), on_signal_(std::move(on_signal)) {}
  // Without a relay the signals end the process again, as they do by default.
  ~SignalRelay() override;
  void Deliver(int number) {
    if (on_signal_) on_signal_(number);
  }

 private:
  std::function<void(int)> on_signal_;
};

// The relay the handlers deliver to; QPointer turns null once the relay is deleted, so a late
// console event finds none.
QPointer<SignalRelay>& CurrentRelay() {
  static QPointer<SignalRelay> relay;
  return relay;
}

#ifdef Q_OS_WIN
BOOL WINAPI ConsoleHandler(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  if (SignalRelay* relay = CurrentRelay().data()) {
    // Closing the console is passed on as 1 and Ctrl+C or Ctrl+Break as 2, the POSIX numbers of
    // SIGHUP and SIGINT.
    const int number = type == CTRL_CLOSE_EVENT ? 1 : 2;
    // The handler runs on a system thread, so the call is queued to the relay's thread; returning
    // TRUE tells Windows the event was handled.
    QMetaObject::invokeMethod(relay, [relay, number] { relay->Deliver(number); }, Qt::QueuedConnection);
    return TRUE;
  }
  return FALSE;
}
#else
// A socket pair made once per process and kept: the handler writes to index 1 and the notifier
// reads index 0.
int g_signal_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the number goes down the pipe, the event loop does the rest.
extern "C" void WriteSignalNumber(int number) {
  // errno is saved and restored so that the interrupted code never sees an error left by the
  // write.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // One byte per signal; the write end is non-blocking, so a full buffer drops the number instead
  // of hanging inside the handler.
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}
#endif

SignalRelay::~SignalRelay() {
#ifdef Q_OS_WIN
  SetConsoleCtrlHandler(ConsoleHandler, FALSE);
#else
  // Restores the default action, so a later SIGTERM, SIGINT or SIGHUP ends the process.
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ::signal(number, SIG_DFL);
#endif
}

}  // namespace

QObject* DeliverEndingSignals(QObject* parent, std::function<void(int)> on_signal) {
  auto* relay = new SignalRelay(parent, std::move(on_signal));
  CurrentRelay() = relay;
#ifdef Q_OS_WIN
  SetConsoleCtrlHandler(ConsoleHandler, TRUE);
#else
  if (g_signal_pipe[0] < 0) {
    // If the socket pair cannot be made, the relay is returned with no handlers installed, and the
    // signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return relay;
    ::fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
  }
  // Owned by the relay, so deleting the relay also stops the reading.
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, relay);
  QObject::connect(notifier, &QSocketNotifier::activated, relay, [relay] {
    unsigned char byte = 0;
    if (::read(g_signal_pipe[0], &byte, 1) == 1) relay->Deliver(byte);
  });
  struct sigaction action{};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, system calls that a signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
#endif
  return relay;
}

}  // namespace cabdesk
