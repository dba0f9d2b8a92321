// A SQLite VFS that fails on request, as SQLite's own test suite does: registered over the
// default VFS, it passes every call to the real one and counts the file operations that can fail
// on a real disk (write, sync, open, lock). Armed, it makes the Nth of the chosen operations from
// then on fail with the chosen code (SQLITE_FULL, SQLITE_IOERR_WRITE, SQLITE_READONLY, ...), and
// every later one as well when the fault persists, as a full disk stays full. Header only, so
// the core tests use it too.
//
// QSQLITE opens its files through the default VFS of the libsqlite3 the program links (the
// program reads the same handle), so installing this before a Database opens is enough.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace cabdesk::testing {

enum FaultOp : unsigned {
  kFaultWrite = 1u << 0,  // xWrite and xTruncate
  kFaultSync = 1u << 1,   // xSync
  kFaultOpen = 1u << 2,   // xOpen
  kFaultLock = 1u << 3,   // xLock
  kFaultAny = kFaultWrite | kFaultSync | kFaultOpen | kFaultLock,
};

class FaultVfs {
 public:
  // The one instance, registered as the default VFS on first use.
  static FaultVfs& Install() {
    static FaultVfs vfs;
    return vfs;
  }

  // From now on the `nth` (1-based) operation among `ops` fails with `code`; with `persist`,
  // every later one of them fails too, until Reset.
  void Arm(unsigned ops, int nth, int code, bool persist = false) {
    Reset();
    ops_ = ops;
    nth_ = nth;
    code_ = code;
    persist_ = persist;
  }
  // Disarms and clears the counters.
  void Reset() {
    ops_ = 0;
    nth_ = 0;
    code_ = SQLITE_OK;
    persist_ = false;
    seen_ = 0;
    hits_ = 0;
    std::memset(counts_, 0, sizeof counts_);
  }
  // How many operations among the armed ones were seen since Arm, and how many were failed.
  int Seen() const { return seen_; }
  int Hits() const { return hits_; }
  // Operations of one kind since the last Reset, armed or not.
  int Count(FaultOp op) const { return counts_[Index(op)]; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the real VFS's file, allocated just after this struct
  };

  FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "cabdesk-fault";
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::Open;
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
  }

  static int Index(FaultOp op) {
    switch (op) {
      case kFaultWrite: return 0;
      case kFaultSync: return 1;
      case kFaultOpen: return 2;
      default: return 3;
    }
  }

  // SQLITE_OK, or the code this operation fails with.
  int Step(FaultOp op) {
    ++counts_[Index(op)];
    if (!(ops_ & op)) return SQLITE_OK;
    ++seen_;
    if (seen_ == nth_ || (persist_ && nth_ > 0 && seen_ > nth_)) {
      ++hits_;
      return code_;
    }
    return SQLITE_OK;
  }

  static FaultVfs& Of(sqlite3_vfs* vfs) { return *static_cast<FaultVfs*>(vfs->pAppData); }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static FaultVfs& Self() { return Install(); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    FaultVfs& self = Of(vfs);
    File* f = reinterpret_cast<File*>(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    if (const int rc = self.Step(kFaultOpen)) return rc;
    const int rc = self.real_->xOpen(self.real_, name, f->real, flags, out_flags);
    if (rc != SQLITE_OK || !f->real->pMethods) return rc;
    self.methods_ = *f->real->pMethods;
    self.methods_.xClose = &Close;
    self.methods_.xRead = &Read;
    self.methods_.xWrite = &Write;
    self.methods_.xTruncate = &Truncate;
    self.methods_.xSync = &Sync;
    self.methods_.xFileSize = &FileSize;
    self.methods_.xLock = &Lock;
    self.methods_.xUnlock = &Unlock;
    self.methods_.xCheckReservedLock = &CheckReservedLock;
    self.methods_.xFileControl = &FileControl;
    self.methods_.xSectorSize = &SectorSize;
    self.methods_.xDeviceCharacteristics = &DeviceCharacteristics;
    if (self.methods_.iVersion >= 2) {
      self.methods_.xShmMap = &ShmMap;
      self.methods_.xShmLock = &ShmLock;
      self.methods_.xShmBarrier = &ShmBarrier;
      self.methods_.xShmUnmap = &ShmUnmap;
    }
    if (self.methods_.iVersion >= 3) {
      // Memory-mapped pages would bypass xWrite's count: none are offered.
      self.methods_.xFetch = &Fetch;
      self.methods_.xUnfetch = &Unfetch;
    }
    f->base.pMethods = &self.methods_;
    return SQLITE_OK;
  }

  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
  }
  static int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (const int rc = Self().Step(kFaultWrite)) return rc;
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = Self().Step(kFaultWrite)) return rc;
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (const int rc = Self().Step(kFaultSync)) return rc;
    return Real(f)->pMethods->xSync(Real(f), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) {
    if (const int rc = Self().Step(kFaultLock)) return rc;
    return Real(f)->pMethods->xLock(Real(f), level);
  }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
  static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
  static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
  }
  static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  unsigned ops_ = 0;
  int nth_ = 0;
  int code_ = SQLITE_OK;
  bool persist_ = false;
  int seen_ = 0;
  int hits_ = 0;
  int counts_[4] = {};
};

}  // namespace cabdesk::testing
