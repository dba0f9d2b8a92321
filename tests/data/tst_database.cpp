/*
 * Exercises the Database wrapper: locking, refusal of damaged or foreign files, the diagnosis of
 * why a file will not open, stopping writes when the file leaves its place, nested transactions,
 * kept statements, schema upgrades and folded LIKE search. Tests that check the SQLite file itself
 * are skipped when the default server is Postgres. Most tests first make a real file through
 * Database::Create, then change it with raw writes, truncation, chattr or faked file facts before
 * calling Open. Hash snapshots taken around a failed open prove the bytes were not touched. The
 * same executable also serves as the holder process that main starts when CABDESK_HOLD_FILE is
 * set.
 */
#include <QtTest>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>

#include "data/database.h"
#include "data/open_diagnosis.h"
#include "data/platform_files.h"
#include "data/schema.h"
#include "data/text_forms.h"
#include "data/yearly_files.h"
#include "shell/session.h"
#include "shell/shell_words.h"

using namespace cabdesk;

namespace {

// Returns the SHA-256 of the whole file, or the literal "absent" when it cannot be read, so a file
// that never existed still compares equal before and after a failed open.
QByteArray Hash(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("absent");
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The ways a good file fails to open that only the file system's answers can show (root ignores
// permission bits): each one a change to the real facts of the file.
FileFacts Changed(FileFacts f, const QString& how) {
  // Each label matches a row of openingTellsTheCause; any other label, such as "garbage" or "long
  // path", returns the facts unchanged.
  if (how == QLatin1String("read-only file")) {
    f.file_writable = false;
    // Each cleared flag is paired with the errno a refused open would report, so the facts agree
    // with each other.
    f.write_errno = EACCES;
  } else if (how == QLatin1String("file without permission")) {
    f.file_readable = f.file_writable = false;
    f.read_errno = f.write_errno = EACCES;
  } else if (how == QLatin1String("folder without permission")) {
    // A folder that cannot be searched hides its file as well, so the file's read and write bits
    // fall with it.
    f.folder_searchable = f.folder_writable = false;
    f.file_readable = f.file_writable = false;
    f.read_errno = f.write_errno = EACCES;
  } else if (how == QLatin1String("folder not writable")) {
    // Only the folder loses write; the file stays readable and writable, yet the row expects
    // kNoPermission and a message naming the folder.
    f.folder_writable = false;
  } else if (how == QLatin1String("read-only volume")) {
    f.read_only_volume = true;
    f.folder_writable = f.file_writable = false;
    // EROFS rather than EACCES is what separates this row (kReadOnly) from the permission rows
    // (kNoPermission).
    f.write_errno = EROFS;
  } else if (how == QLatin1String("disk read error")) {
    f.file_readable = f.file_writable = false;
    // EIO on both reads and writes; the row expects kIoError, not kDamaged.
    f.read_errno = f.write_errno = EIO;
  }
  return f;
}

// Runs chattr with the flag on the file and is true only when it exits normally with code 0 within
// 10 seconds; false where the tool is missing or the change is refused.
bool Chattr(const QString& flag, const QString& file) {
  QProcess p;
  p.start(QStringLiteral("chattr"), {flag, file});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Each private slot is one test, and a slot ending in _data fills the rows for the test of the
// same name.
class DatabaseTest : public QObject {
  Q_OBJECT
 private:
  // Scratch folder shared by the whole run; tests that reuse a name in it, such as bad.sqlite and
  // fold.sqlite, delete the old file first.
  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A check of the SQLite file itself (its lock, its bytes), which a server database has not.
  static bool OnServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

 private Q_SLOTS:
  // The lock is tied to the open connection: a second Database gets kLocked while the first is
  // open, and kOk once it closes.
  void secondCopyIsRefused() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    const QString file = Path(QStringLiteral("lock.sqlite"));
    Database first(QStringLiteral("first"));
    QCOMPARE(first.Create(file), OpenResult::kOk);
    Database second(QStringLiteral("second"));
    QCOMPARE(second.Open(file), OpenResult::kLocked);
    first.Close();
    QCOMPARE(second.Open(file), OpenResult::kOk);
  }

  // Rows are noise bytes, an empty file, and the head of a real database holding one Log row; a
  // QSKIP here skips the whole test.
  void damagedFilesAreLeftAlone_data() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("noise") << QByteArray(4096, '\x5a');
    QTest::newRow("empty file") << QByteArray();
    QByteArray truncated;
    {
      const QString tmp = Path(QStringLiteral("full.sqlite"));
      Database db(QStringLiteral("maker"));
      db.Create(tmp);
      db.Run(QStringLiteral("INSERT INTO Log (R, TelT) VALUES (1, '0912')"));
      db.Close();
      QFile f(tmp);
      f.open(QIODevice::ReadOnly);
      // Keeps only the first 3000 bytes, so the header is genuine while the rest of the file is
      // cut away.
      truncated = f.readAll().left(3000);
    }
    QTest::newRow("truncated database") << truncated;
  }
  void damagedFilesAreLeftAlone() {
    QFETCH(QByteArray, content);
    const QString file = Path(QStringLiteral("bad.sqlite"));
    // Clears whatever an earlier row left under this shared name.
    QFile::remove(file);
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    Database db(QStringLiteral("bad"));
    // The file must be refused as kDamaged and left closed, and the final compare proves the bytes
    // are exactly what was written.
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
    QVERIFY(!db.IsOpen());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
  }

  // Worked sizes: the 40 MiB blob makes the file larger than 41943040 bytes; the intact file must
  // reopen and read the blob back at full length before 8 * 4096 = 32768 bytes are cut from its
  // end.
  void largeTruncatedFileIsRefused() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    // A year too large to read whole at every start is still refused when its end is missing.
    const QString file = Path(QStringLiteral("large.sqlite"));
    {
      Database db(QStringLiteral("large_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      db.Run(QStringLiteral("INSERT INTO Log (R, AddT) VALUES (1, randomblob(40 * 1024 * 1024))"));
    }
    QVERIFY(QFileInfo(file).size() > 40 * 1024 * 1024);
    // With no -wal file left behind, all the content is in the main file, so cutting its end
    // really removes data.
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    {
      Database db(QStringLiteral("large_whole"));
      QCOMPARE(db.Open(file), OpenResult::kOk);
      QCOMPARE(db.Scalar(QStringLiteral("SELECT length(AddT) FROM Log")).toInt(), 40 * 1024 * 1024);
    }
    QVERIFY(QFile::resize(file, QFileInfo(file).size() - 8 * 4096));
    Database db(QStringLiteral("large_cut"));
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
    QVERIFY(!db.IsOpen());
  }

  // A valid SQLite file with only an unrelated table, made outside the program, must still be
  // reported as kDamaged.
  void foreignDatabaseIsDamaged() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    const QString file = Path(QStringLiteral("foreign.sqlite"));
    {
      Database maker(QStringLiteral("foreign_maker"));
      maker.Create(Path(QStringLiteral("tmp_foreign.sqlite")));
      maker.Close();
      QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
      raw.setDatabaseName(file);
      QVERIFY(raw.open());
      QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE Other (x)"));
      raw.close();
    }
    // Removed after the block so that no QSqlDatabase copy of "raw" is still alive, which Qt warns
    // about.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    Database db(QStringLiteral("foreign"));
    QCOMPARE(db.Open(file), OpenResult::kDamaged);
  }

  // Only SQLite's own checks call a file damaged. Every other reason a file does not open is
  // told as itself, the message names the file (or its folder), only "damaged" speaks of damage
  // (and so leads to the restore), and the file is left exactly as it was.
  void openingTellsTheCause_data() {
    // The expected result is held and compared as an int, so the column needs no metatype for
    // OpenResult.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("garbage") << "garbage" << int(OpenResult::kDamaged);
    QTest::newRow("empty") << "empty" << int(OpenResult::kDamaged);
    QTest::newRow("foreign") << "foreign" << int(OpenResult::kDamaged);
    QTest::newRow("truncated") << "truncated" << int(OpenResult::kDamaged);
    QTest::newRow("missing file") << "missing file" << int(OpenResult::kMissing);
    QTest::newRow("missing folder") << "missing folder" << int(OpenResult::kFolderMissing);
    QTest::newRow("long path") << "long path" << int(OpenResult::kPathTooLong);
    // The row name differs from its kind: "held" selects the branch that starts the holder
    // process.
    QTest::newRow("held by another process") << "held" << int(OpenResult::kLocked);
    QTest::newRow("immutable file") << "immutable" << int(OpenResult::kReadOnly);
    QTest::newRow("read-only file") << "read-only file" << int(OpenResult::kReadOnly);
    QTest::newRow("file without permission") << "file without permission" << int(OpenResult::kNoPermission);
    QTest::newRow("folder without permission") << "folder without permission" << int(OpenResult::kNoPermission);
    QTest::newRow("folder not writable") << "folder not writable" << int(OpenResult::kNoPermission);
    QTest::newRow("read-only volume") << "read-only volume" << int(OpenResult::kReadOnly);
    QTest::newRow("disk read error") << "disk read error" << int(OpenResult::kIoError);
  }
  // Each row gets its own folder and a good file with one Log row, builds the case named by kind,
  // opens it once, then checks the result, that the Database is closed, that the hash is
  // unchanged, and the wording of the message.
  void openingTellsTheCause() {
    if (OnServer()) QSKIP("a check of the SQLite file");
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.sqlite"));
    {
      Database maker(QStringLiteral("cause_maker"));
      QCOMPARE(maker.Create(good), OpenResult::kOk);
      maker.Run(QStringLiteral("INSERT INTO Log (R, TelT) VALUES (1, '0912')"));
    }
    // Every case opens this name; the "missing file" row never creates it.
    QString file = dir.filePath(QStringLiteral("1405.sqlite"));
    QProcess holder;
    // Keeps the handle returned by OverrideFileFacts alive until the row ends.
    std::shared_ptr<void> facts;
    bool immutable = false;
    // Raw byte files: 8192 filler bytes, nothing at all, or the first 5000 bytes of the good
    // database.
    if (kind == QLatin1String("garbage") || kind == QLatin1String("empty") || kind == QLatin1String("truncated")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QFile g(good);
      QVERIFY(g.open(QIODevice::ReadOnly));
      f.write(kind == QLatin1String("garbage") ? QByteArray(8192, '\x33')
              : kind == QLatin1String("empty")  ? QByteArray()
                                                : g.readAll().left(5000));
    } else if (kind == QLatin1String("foreign")) {
      // A real SQLite file whose only table is Invoices; its handle is emptied and the connection
      // removed before Open, so no other connection is left on the file.
      QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cause_raw"));
      raw.setDatabaseName(file);
      QVERIFY(raw.open());
      QVERIFY(QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE Invoices (Id INTEGER)")));
      raw.close();
      raw = QSqlDatabase();
      QSqlDatabase::removeDatabase(QStringLiteral("cause_raw"));
    } else if (kind == QLatin1String("missing folder")) {
      // The "unmounted" folder is never made, so the file's parent does not exist.
      file = dir.filePath(QStringLiteral("unmounted/1405.sqlite"));
    } else if (kind == QLatin1String("long path")) {
      // Appends 60-character folder names until the encoded path reaches kSqliteLongestPath bytes,
      // then copies the good file there, so the file exists but its path is too long.
      QString folder = dir.path();
      while (QFile::encodeName(folder).size() < kSqliteLongestPath) folder += QLatin1Char('/') + QString(60, QLatin1Char('d'));
      QVERIFY(QDir().mkpath(folder));
      file = folder + QStringLiteral("/1405.sqlite");
      QVERIFY(QFile::copy(good, file));
    } else if (kind != QLatin1String("missing file")) {
      // Every remaining kind starts as an exact copy of the good file.
      QVERIFY(QFile::copy(good, file));
    }
    if (kind == QLatin1String("held")) {
      // Another running program holding the file, as a second copy of this one does.
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // The child is this test executable; main sees the variable, opens the file and prints
      // "held". Waiting up to 20 seconds for that line makes sure the file is held before Open
      // runs here.
      env.insert(QStringLiteral("CABDESK_HOLD_FILE"), file);
      holder.setProcessEnvironment(env);
      holder.start(QCoreApplication::applicationFilePath(), QStringList{});
      QVERIFY(holder.waitForStarted());
      QVERIFY(holder.waitForReadyRead(20000));
      QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    } else if (kind == QLatin1String("immutable")) {
      if (!Chattr(QStringLiteral("+i"), file)) QSKIP("chattr +i does not work here; the read-only rows use the file's facts");
      // Remembered so the flag is cleared right after Open, before any check can fail and return
      // early.
      immutable = true;
    } else if (QFileInfo::exists(file)) {
      // The real facts of the good copy, changed per kind, are returned for any path asked about,
      // so only the file system's answers differ from a good file.
      facts = OverrideFileFacts([f = Changed(ProbeFileFacts(file), kind)](const QString&) { return f; });
    }
    // Taken before Open; the missing cases hash as "absent" on both sides.
    const QByteArray before = Hash(file);
    Database db(QStringLiteral("cause"));
    QString detail;
    const OpenResult result = db.Open(file, &detail);
    // Cleared before any check, because a failing QCOMPARE returns at once and would leave an
    // immutable file in the temporary folder.
    if (immutable) Chattr(QStringLiteral("-i"), file);
    // Closing the holder's stdin ends its read loop so it exits; with no holder started,
    // waitForFinished returns without waiting.
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
    QCOMPARE(int(result), expected);
    QVERIFY(!db.IsOpen());
    QCOMPARE(Hash(file), before);
    const QString text = OpenFailureText(result, file, detail);
    // The missing-folder and unwritable-folder messages must name the folder, every other message
    // the file, both in native separators.
    const bool names_folder = kind == QLatin1String("missing folder") || kind == QLatin1String("folder not writable");
    const QString named = names_folder ? QFileInfo(file).absolutePath() : file;
    QVERIFY2(text.contains(QDir::toNativeSeparators(named)), qPrintable(text));
    // The damage wording must appear exactly when the result is kDamaged and in no other case.
    QCOMPARE(text.contains(words::kMsgDatabaseDamaged), expected == int(OpenResult::kDamaged));
  }

  // A failed step's extended result code is told apart the same way.
  void sqliteCodesAreToldApart_data() {
    // Extended codes carry their primary code in the low 8 bits, so SQLITE_LOCKED_SHAREDCACHE must
    // map as SQLITE_LOCKED does, and SQLITE_CORRUPT_INDEX as a corrupt file.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("long_path");
    QTest::addColumn<int>("expected");
    QTest::newRow("busy") << SQLITE_BUSY << false << int(OpenResult::kLocked);
    QTest::newRow("locked") << int(SQLITE_LOCKED_SHAREDCACHE) << false << int(OpenResult::kLocked);
    QTest::newRow("read-only") << int(SQLITE_READONLY_DIRECTORY) << false << int(OpenResult::kReadOnly);
    QTest::newRow("short read") << int(SQLITE_IOERR_SHORT_READ) << false << int(OpenResult::kIoError);
    QTest::newRow("disk full") << SQLITE_FULL << false << int(OpenResult::kUnwritable);
    QTest::newRow("permission") << SQLITE_PERM << false << int(OpenResult::kNoPermission);
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << false << int(OpenResult::kCannotOpen);
    // The same SQLITE_CANTOPEN gives kPathTooLong on a long path and kCannotOpen on a short one.
    QTest::newRow("cannot open, long path") << SQLITE_CANTOPEN << true << int(OpenResult::kPathTooLong);
    QTest::newRow("not a database") << SQLITE_NOTADB << false << int(OpenResult::kDamaged);
    QTest::newRow("corrupt") << int(SQLITE_CORRUPT_INDEX) << false << int(OpenResult::kDamaged);
  }
  // DiagnoseOpen gets default FileFacts, so only the code and the path decide; the paths are 5 +
  // 600 + 12 = 617 characters long or 5 + 10 + 12 = 27.
  void sqliteCodesAreToldApart() {
    QFETCH(int, code);
    QFETCH(bool, long_path);
    QFETCH(int, expected);
    const QString path = QStringLiteral("/srv/") + QString(long_path ? 600 : 10, QLatin1Char('x')) + QStringLiteral("/1405.sqlite");
    QCOMPARE(int(DiagnoseOpen(FileFacts{}, code, path)), expected);
  }

  // The file's folder removed while the file is open: writes are refused with a message naming
  // the folder; when the same file is back, writes go on.
  void writesStopWhileTheFileIsGone() {
    // The folder is renamed aside rather than deleted, so the very same file can be moved back
    // later.
    if (OnServer()) QSKIP("a check of the SQLite file");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString aside = dir.filePath(QStringLiteral("away"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/1405.sqlite");
    Database db(QStringLiteral("gone"));
    QCOMPARE(db.Create(file), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
    QCOMPARE(db.CheckFileInPlace(), FilePlace::kInPlace);
    QVERIFY(QDir().rename(folder, aside));
    // While the folder is away, PlaceProblem names it, and a write inside a Transaction throws a
    // DbError whose text is exactly that message.
    QCOMPARE(db.CheckFileInPlace(), FilePlace::kGone);
    QVERIFY(db.PlaceProblem().contains(QDir::toNativeSeparators(folder)));
    try {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
      t.Commit();
      QFAIL("a write went to a file no longer in its place");
    } catch (const DbError& e) {
      QCOMPARE(QString::fromStdString(e.what()), db.PlaceProblem());
    }
    // A refused write leaves the state unchanged: the file is still reported as gone.
    QCOMPARE(db.CheckFileInPlace(), FilePlace::kGone);
    QVERIFY(QDir().rename(aside, folder));
    // Moving the folder back gives kBack and clears the message; row 2 was never written, so Log
    // reads "1,3".
    QCOMPARE(db.CheckFileInPlace(), FilePlace::kBack);
    QVERIFY(db.PlaceProblem().isEmpty());
    {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (3)"));
      t.Commit();
    }
    QCOMPARE(db.Scalar(QStringLiteral("SELECT group_concat(R) FROM Log")).toString(), QStringLiteral("1,3"));
    // Another file put in its place is not the file that was opened.
    db.Close();
    QCOMPARE(db.Open(file), OpenResult::kOk);
    // Renaming and copying puts identical bytes at the same path, yet it is a different file, so
    // the check says kGone and Begin throws.
    QVERIFY(QFile::rename(file, file + QStringLiteral(".old")));
    QVERIFY(QFile::copy(file + QStringLiteral(".old"), file));
    QCOMPARE(db.CheckFileInPlace(), FilePlace::kGone);
    QVERIFY_THROWS_EXCEPTION(DbError, db.Begin());
  }

  void columnTypesCompareAsTheProgramExpects() {
    Database db(QStringLiteral("types"));
    QCOMPARE(db.Create(Path(QStringLiteral("types.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO R_AS (Code, Komo) VALUES ('007', '1500')"));
    db.Run(QStringLiteral("INSERT INTO R_AS (Code, Komo) VALUES ('7', '90')"));
    // Komo holds the texts '1500' and '90' but compares as a number: as text, '90' >= 200 would
    // hold and '1500' would not, whereas a numeric compare counts only 1500.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Komo>=:P1"), {{QStringLiteral(":P1"), 200}}).toInt(), 1);
    // Code keeps '007' apart from '7', so it is compared as text, and '007' finds 1500.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Komo FROM R_AS WHERE Code=:P1"), {{QStringLiteral(":P1"), QStringLiteral("007")}}).toInt(), 1500);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM R_AS WHERE Code='7'")).toInt(), 1);
  }

  void transactionRollsBackOnError() {
    Database db(QStringLiteral("tx"));
    QCOMPARE(db.Create(Path(QStringLiteral("tx.sqlite"))), OpenResult::kOk);
    try {
      // The inner commit does not make row 2 last: when the outer transaction fails, rows 1 and 2
      // both disappear and the depth returns to 0.
      Transaction outer(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
      {
        Transaction inner(db);
        db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
        inner.Commit();
      }
      // Run throws DbError here, so outer.Commit is never reached and everything is rolled back.
      db.Run(QStringLiteral("INSERT INTO NoSuchTable VALUES (3)"));
      outer.Commit();
      QFAIL("the faulty statement did not throw");
    } catch (const DbError&) {
    }
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 0);
    QCOMPARE(db.TransactionDepth(), 0);
  }

  void pendingReadDoesNotBlockWrites() {
    // A long list is read a slice at a time while the operator goes on working: writes on the
    // same connection commit and roll back meanwhile, and the reading goes on.
    Database db(QStringLiteral("pending"));
    QCOMPARE(db.Create(Path(QStringLiteral("pending.sqlite"))), OpenResult::kOk);
    // 600 Customer rows, enough that the list below is still being read while the writes run.
    for (int i = 0; i < 600; ++i) db.Run(QStringLiteral("INSERT INTO Customer (R) VALUES (:P1)"), {{QStringLiteral(":P1"), i}});
    // The list reads through the same connection as the writes, with its statement still stepping.
    QSqlQuery list(db.Connection());
    QVERIFY(list.exec(QStringLiteral("SELECT R FROM Customer ORDER BY R")));
    QVERIFY(list.next());
    {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (1)"));
      t.Commit();
    }
    try {
      Transaction t(db);
      db.Run(QStringLiteral("INSERT INTO Log (R) VALUES (2)"));
      db.Run(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
      t.Commit();
    } catch (const DbError&) {
    }
    // One row was read before the writes and the loop reads the other 599; Log keeps only row 1
    // because the second transaction rolled back.
    int read = 1;
    while (list.next()) ++read;
    QCOMPARE(read, 600);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 1);
  }

  void keptStatementsFollowTheirBindsAndTheirConnection() {
    // A kept statement runs again with new values, a reader of it is not disturbed by a second
    // run of the same text, a failure leaves it usable, and a new file is read through a new one.
    const QString sql = QStringLiteral("SELECT R FROM Log WHERE DateT=:P1 ORDER BY R");
    Database db(QStringLiteral("kept"));
    QCOMPARE(db.Create(Path(QStringLiteral("kept1.sqlite"))), OpenResult::kOk);
    // Rows 1 and 2 get DateT 'a' and row 3 gets 'b'.
    for (int r = 1; r <= 3; ++r) {
      db.RunKept(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (:P1, :P2)"),
                 {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), r < 3 ? QStringLiteral("a") : QStringLiteral("b")}});
    }
    {
      KeptQuery outer = db.RunKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}});
      QVERIFY(outer->next());
      QCOMPARE(outer->value(0).toInt(), 1);
      // Running the same text with 'b' while outer is still reading gives 3 and does not disturb
      // outer, which goes on to row 2.
      QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("b")}}).toInt(), 3);
      QVERIFY(outer->next());
      QCOMPARE(outer->value(0).toInt(), 2);
      QVERIFY(!outer->next());
    }
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("b")}}).toInt(), 3);
    // No matching row gives an invalid QVariant, not 0.
    QVERIFY(!db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("c")}}).isValid());
    // Kept statements do not hold the file: a transaction commits and the count sees it.
    {
      Transaction t(db);
      db.RunKept(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (:P1, :P2)"),
                 {{QStringLiteral(":P1"), 4}, {QStringLiteral(":P2"), QStringLiteral("a")}});
      t.Commit();
    }
    // Rows 1, 2 and the new row 4 carry 'a', so the count is 3.
    QCOMPARE(db.ScalarKept(QStringLiteral("SELECT count(*) FROM Log WHERE DateT=:P1"), {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 3);
    QVERIFY_THROWS_EXCEPTION(DbError, db.RunKept(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
    // After the failed statement, the kept query still runs and returns the first 'a' row, 1.
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 1);

    // Create on the same Database switches it to a new file; a kept statement must not go on
    // reading the old one.
    QCOMPARE(db.Create(Path(QStringLiteral("kept2.sqlite"))), OpenResult::kOk);
    QVERIFY(!db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).isValid());
    db.Run(QStringLiteral("INSERT INTO Log (R, DateT) VALUES (9, 'a')"));
    QCOMPARE(db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}).toInt(), 9);
    db.Close();
    // Once closed, a kept statement throws DbError rather than returning an empty value.
    QVERIFY_THROWS_EXCEPTION(DbError, db.ScalarKept(sql, {{QStringLiteral(":P1"), QStringLiteral("a")}}));
  }

  void upgradeAddsMissingColumnsOnly() {
    const QString file = Path(QStringLiteral("old.sqlite"));
    {
      Database db(QStringLiteral("old_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      // An older file: KarRozA and Customer without the later columns.
      db.Run(QStringLiteral("DROP TABLE KarRozA"));
      db.Run(QStringLiteral("CREATE TABLE KarRozA (RR INTEGER, R INTEGER, Tarekh TEXT, Sal INTEGER, Mah INTEGER, "
                            "Roz INTEGER, Code_M INTEGER, Price NUMERIC, Code_R TEXT, Tas INTEGER)"));
      // Price 5000 is given on the old row so the upgrade can be shown to keep existing data.
      db.Run(QStringLiteral("INSERT INTO KarRozA (RR, Tarekh, Price) VALUES (1, '1405/01/01', 5000)"));
      db.Run(QStringLiteral("DROP TABLE Customer"));
      db.Run(QStringLiteral("CREATE TABLE Customer (R INTEGER, Code TEXT, Tel TEXT, Tel2 TEXT, Tel3 TEXT, MB INTEGER)"));
      // user_version 0 makes the file look older than every later schema step.
      db.Run(QStringLiteral("PRAGMA user_version=0"));
    }
    Database db(QStringLiteral("old"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    OpenDatabaseTables(db);  // a second run finds every column present
    for (const QString& col : {QStringLiteral("TMO"), QStringLiteral("DTO"), QStringLiteral("DTI"), QStringLiteral("TMI"),
                               QStringLiteral("TKM"), QStringLiteral("TKS")}) {
      // Run throws on an unknown column, so a bare SELECT is enough to prove each column now
      // exists.
      db.Run(QStringLiteral("SELECT %1 FROM KarRozA").arg(col));
    }
    db.Run(QStringLiteral("SELECT Tel3, Tel4, Tel5 FROM Customer"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Price FROM KarRozA WHERE RR=1")).toInt(), 5000);
    // After the upgrade the file carries the program's current schema version.
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void upgradeFromVersionOneAddsSearchIndexes() {
    const QString file = Path(QStringLiteral("v1.sqlite"));
    const QString kSearchIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN ('ix_customer_code_nc', "
        "'ix_customer_tel_nc', 'ix_customer_tel2_nc', 'ix_customer_tel3_nc', 'ix_customer_name_f', "
        "'ix_customer_family_f', 'ix_customer_joined_f', 'ix_customer_address_f')");
    {
      Database db(QStringLiteral("v1_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      // Create makes all 8 search indexes; dropping them and setting user_version 1 mimics a
      // version-one file, and the upgrade must bring all 8 back.
      QCOMPARE(db.Scalar(kSearchIndexes).toInt(), 8);
      for (const char* name : {"ix_customer_code_nc", "ix_customer_tel_nc", "ix_customer_tel2_nc", "ix_customer_tel3_nc",
                               "ix_customer_name_f", "ix_customer_family_f", "ix_customer_joined_f",
                               "ix_customer_address_f"}) {
        db.Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
      }
      db.Run(QStringLiteral("PRAGMA user_version=1"));
    }
    Database db(QStringLiteral("v1"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    QCOMPARE(db.Scalar(kSearchIndexes).toInt(), 8);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void upgradeFromVersionTwoAddsOrderIndexes() {
    const QString file = Path(QStringLiteral("v2.sqlite"));
    const QString kOrderIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN ('ix_customer_name_o', "
        "'ix_customer_family_o', 'ix_customer_family_name_o', 'ix_customer_address_o', 'ix_customer_tels_o')");
    {
      Database db(QStringLiteral("v2_maker"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      // Create makes all 5 order indexes; dropping them and setting user_version 2 mimics a
      // version-two file, and the upgrade must bring all 5 back.
      QCOMPARE(db.Scalar(kOrderIndexes).toInt(), 5);
      for (const char* name : {"ix_customer_name_o", "ix_customer_family_o", "ix_customer_family_name_o",
                               "ix_customer_address_o", "ix_customer_tels_o"}) {
        db.Run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
      }
      db.Run(QStringLiteral("PRAGMA user_version=2"));
    }
    Database db(QStringLiteral("v2"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    OpenDatabaseTables(db);
    QCOMPARE(db.Scalar(kOrderIndexes).toInt(), 5);
    QCOMPARE(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void typedTextIsFoldedAndLiteral_data() {
    // Rows hold a stored name, a typed prefix, and whether the prefix must find it: folded letters
    // and digits match, % and _ are matched as themselves, and quote and backslash pass through
    // unchanged.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("persian yeh typed") << QString::fromUtf8("علي") << QString::fromUtf8("عل\u06CC") << true;
    QTest::newRow("persian kaf typed") << QString::fromUtf8("كريم") << QString::fromUtf8("\u06A9ر") << true;
    QTest::newRow("persian digits") << QStringLiteral("0912") << QString::fromUtf8("۰۹۱") << true;
    QTest::newRow("percent is literal") << QStringLiteral("ab") << QStringLiteral("%") << false;
    QTest::newRow("underscore is literal") << QStringLiteral("ab") << QStringLiteral("_b") << false;
    QTest::newRow("quote is literal") << QStringLiteral("o'hara") << QStringLiteral("o'h") << true;
    QTest::newRow("backslash is literal") << QStringLiteral("a\\b") << QStringLiteral("a\\") << true;
  }
  void typedTextIsFoldedAndLiteral() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    Database db(QStringLiteral("fold"));
    // Each row starts from a new fold.sqlite, so the count sees only this row's customer.
    db.Remove(Path(QStringLiteral("fold.sqlite")));
    QCOMPARE(db.Create(Path(QStringLiteral("fold.sqlite"))), OpenResult::kOk);
    db.Run(QStringLiteral("INSERT INTO Customer (Name) VALUES (:P1)"), {{QStringLiteral(":P1"), stored}});
    // The column is folded in SQL and the typed text is turned into a prefix pattern escaped with
    // backslash, matching the ESCAPE clause; a count of 1 means a match.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM Customer WHERE %1 LIKE :P1 ESCAPE '\\'")
                            .arg(FoldedColumnSql(QStringLiteral("Name")));
    QCOMPARE(db.Scalar(sql, {{QStringLiteral(":P1"), LikePrefixPattern(typed)}}).toInt() == 1, matches);
  }
};

// With CABDESK_HOLD_FILE set: another program holding that file (opened as this program opens
// it) until its input closes.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString hold = qEnvironmentVariable("CABDESK_HOLD_FILE");
  // Holder mode: exit code 2 if the file will not open; otherwise print "held", flush so the
  // parent reads it at once, and read stdin until the parent closes it, with the Database open the
  // whole time.
  if (!hold.isEmpty()) {
    Database db(QStringLiteral("holder"));
    if (db.Open(hold) != OpenResult::kOk) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
  }
  // Without the variable the tests run as usual, and argc and argv carry QTest's own options.
  DatabaseTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_database.moc"
