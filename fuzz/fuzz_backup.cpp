// A restore on any backup file: the inflate of the zlib stream, the check of what it inflates to
// (integrity_check and the program's tables) and the rename over the live file. The first byte
// picks what the rest is: 0 a backup file as it lies on the volume, 1 the database image inside
// it (compressed here as a backup does, so the check sees damaged databases, not only damaged
// streams).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <zlib.h>

#include "fuzz_support.h"
#include "maintenance/backup.h"

using namespace cabdesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartQt();
  if (size == 0) return 0;
  // On a memory file system where there is one: a restore syncs its files, which on a disk
  // would take most of the run's time.
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/cabdesk-fuzz-XXXXXX")
                               : QDir::temp().filePath(QStringLiteral("cabdesk-fuzz-XXXXXX")));
  const QString backup = dir.filePath(QStringLiteral("BackupCabDesk_1405.Zip"));
  const QString live = dir.filePath(QStringLiteral("1405.sqlite"));
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (data[0] % 2 == 1) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                  static_cast<uLong>(bytes.size()), 1) != Z_OK) {
      return 0;
    }
    packed.resize(static_cast<qsizetype>(length));
    bytes = packed;
  }
  // The live file holds a fixed text: whatever is refused must leave it as it was.
  const QByteArray kLive("the live file");
  {
    QFile b(backup), l(live);
    FUZZ_CHECK(b.open(QIODevice::WriteOnly | QIODevice::Truncate) && b.write(bytes) == bytes.size(), "cannot write the backup");
    FUZZ_CHECK(l.open(QIODevice::WriteOnly | QIODevice::Truncate) && l.write(kLive) == kLive.size(), "cannot write the live file");
  }
  const RestoreOutcome r = RestoreBackup(backup, live, Progress());
  FUZZ_CHECK(r == RestoreOutcome::kDone || r == RestoreOutcome::kRefused, "a restore neither done nor refused");
  FUZZ_CHECK(!QFile::exists(RestoreTempPath(live)), "the restore's temporary file left behind");
  if (r == RestoreOutcome::kDone) {
    FUZZ_CHECK(CheckDatabaseFile(live), "a restored file that does not pass the check");
  } else {
    QFile l(live);
    FUZZ_CHECK(l.open(QIODevice::ReadOnly) && l.readAll() == kLive, "a refused restore changed the live file");
  }
  return 0;
}
