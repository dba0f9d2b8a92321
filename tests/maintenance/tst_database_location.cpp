// Start-up decisions about the database folder, the Path_DB setting, and the read of last
// year's open accounts.
#include <QtTest>

#include <QCryptographicHash>
#include <QSettings>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>

#include "data/database.h"
#include "data/platform_files.h"
#include "data/yearly_files.h"
#include "maintenance/database_location.h"
#include "shell/program_state.h"
#include "shell/session.h"

using namespace cabdesk;

namespace {
// Returns the SHA-256 digest of the file's whole content, so a test can show a file was left byte
// for byte as it was by comparing digests taken before and after.
QByteArray Hash(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
}  // namespace

class DatabaseLocationTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Runs once before every test: the test's own organisation and application names, and user-scope
  // native settings pointed at a temporary folder, keep every QSettings read and write here away
  // from the real user's settings.
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("CabDeskTest"));
    QCoreApplication::setApplicationName(QStringLiteral("CabDeskTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
  }

  // Each row gives what the folder holds ("1405" or "1404" puts that year's file in it, "" leaves
  // it empty, "missing" makes no folder), whether the folder was configured, and the expected
  // inspection result and start-up action. Only the two missing rows differ by the configured
  // flag: a missing configured folder asks for another folder, a missing default one offers to
  // create.
  void startupNeverMakesADatabaseWhereTheFolderIsMissing_data() {
    QTest::addColumn<QString>("layout");  // what the folder holds
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("action");
    QTest::newRow("this year's file") << "1405" << true << int(StartupFile::kPresent) << int(StartupAction::kOpen);
    QTest::newRow("last year's file") << "1404" << true << int(StartupFile::kMakeNewYear)
                                      << int(StartupAction::kMakeNewYear);
    QTest::newRow("empty folder") << "" << true << int(StartupFile::kNoDatabase) << int(StartupAction::kAskCreate);
    QTest::newRow("configured folder missing") << "missing" << true << int(StartupFile::kFolderMissing)
                                               << int(StartupAction::kChooseFolder);
    QTest::newRow("default folder missing") << "missing" << false << int(StartupFile::kFolderMissing)
                                            << int(StartupAction::kAskCreate);
  }
  void startupNeverMakesADatabaseWhereTheFolderIsMissing() {
    QFETCH(QString, layout);
    QFETCH(bool, configured);
    QFETCH(int, found);
    QFETCH(int, action);
    QTemporaryDir dir;
    // The folder is a child of the temporary directory, so "missing" names a path whose parent
    // exists.
    QString folder = dir.path() + QStringLiteral("/data");
    if (layout != QLatin1String("missing")) QDir().mkpath(folder);
    if (layout == QLatin1String("1405") || layout == QLatin1String("1404")) {
      // A real database file made by Database::Create, so inspection meets a genuine year file and
      // not an empty placeholder.
      Database db(QStringLiteral("mk"));
      QCOMPARE(db.Create(YearFilePath(folder + QLatin1Char('/'), layout.toInt())), OpenResult::kOk);
    }
    ProgramState state;
    // A fixed time instead of the clock keeps the rows' expectations, a 1405 file as present and a
    // 1404 file as a new year to make, the same on whatever day the test runs.
    InitProgramState(state, QDateTime(QDate(2026, 12, 13), QTime(10, 0)), folder, dir.path());
    QCOMPARE(int(InspectDatabaseFolder(state)), found);
    // DecideStartup sees only the inspection result and the configured flag; for example
    // kFolderMissing with true gives kChooseFolder, with false kAskCreate.
    QCOMPARE(int(DecideStartup(InspectDatabaseFolder(state), configured)), action);
    // Looking never makes the folder.
    QCOMPARE(QFileInfo(folder).isDir(), layout != QLatin1String("missing"));
  }

  // A relative Path_DB names a folder beside the settings file, wherever the program was started,
  // and is shown absolute.
  void relativePathDbFollowsTheSettingsFile() {
    QTemporaryDir dir;
    const QString settings_file = dir.filePath(QStringLiteral("config/CabDesk/CabDesk.conf"));
    // The settings file sits in config/CabDesk/, so the relative "data" lands beside it and gains
    // a trailing separator.
    QCOMPARE(ResolvePathDb(QStringLiteral("data"), settings_file), dir.filePath(QStringLiteral("config/CabDesk/data/")));
    // ".." is taken from the settings file's folder, so config/CabDesk/../shared/db/ comes out as
    // config/shared/db/.
    QCOMPARE(ResolvePathDb(QStringLiteral("../shared/db/"), settings_file), dir.filePath(QStringLiteral("config/shared/db/")));
    QCOMPARE(ResolvePathDb(QStringLiteral("/srv/db"), settings_file), QStringLiteral("/srv/db/"));
    // A value of only spaces gives an empty path, not the settings folder itself.
    QCOMPARE(ResolvePathDb(QStringLiteral("  "), settings_file), QString());
    const QString started_in = QDir::currentPath();
    // Moving the working directory shows the relative value is not resolved against where the
    // program was started; it is moved back before the checks so a failing comparison cannot leave
    // the process there.
    QVERIFY(QDir::setCurrent(dir.path()));
    StorePathDbSetting(QStringLiteral("relative/db"));
    QSettings raw;
    // Writing the relative text straight into the settings puts exactly that value in the file,
    // whatever StorePathDbSetting stored, so the read below must resolve a relative stored value
    // itself.
    raw.setValue(QStringLiteral("Path_DB"), QStringLiteral("relative/db"));
    // Flushes the value to the file so the program's own QSettings read sees it.
    raw.sync();
    const QString shown = ReadPathDbSetting();
    QVERIFY(QDir::setCurrent(started_in));
    QVERIFY2(QDir::isAbsolutePath(QDir::fromNativeSeparators(shown)), qPrintable(shown));
    QCOMPARE(QDir::fromNativeSeparators(shown), QFileInfo(raw.fileName()).absolutePath() + QStringLiteral("/relative/db/"));
  }

  // A folder this user may not enter is named as such, never taken for a folder without a
  // database (which would offer to make a new, empty one).
  void folderWithoutPermissionIsNamed() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    ProgramState state;
    InitProgramState(state, QDateTime(QDate(2026, 12, 13), QTime(10, 0)), folder, dir.path());
    // Before the override the real, empty folder reads as kNoDatabase: the case the permission
    // result must not be mistaken for.
    QCOMPARE(InspectDatabaseFolder(state), StartupFile::kNoDatabase);
    // Every path is reported as absent, not searchable and not writable, with EACCES on read and
    // write; absence together with EACCES is what inspection has to tell apart from an empty
    // folder.
    const auto facts = OverrideFileFacts([](const QString&) {
      FileFacts f;
      f.folder_searchable = f.folder_writable = false;
      f.file_exists = f.file_readable = f.file_writable = false;
      f.read_errno = f.write_errno = EACCES;
      return f;
    });
    QCOMPARE(InspectDatabaseFolder(state), StartupFile::kNoPermission);
    QCOMPARE(DecideStartup(StartupFile::kNoPermission, true), StartupAction::kNoPermission);
    // Without permission the action is the same whether the folder was configured or the default.
    QCOMPARE(DecideStartup(StartupFile::kNoPermission, false), StartupAction::kNoPermission);
    // The failure text for this year's file must name the folder, with native separators, so the
    // user knows which folder to open up.
    const QString text = OpenFailureText(OpenResult::kNoPermission, YearFileFromBase(state.database_base_path));
    QVERIFY(text.contains(QDir::toNativeSeparators(folder)));
  }

  // Two copies making the first database at the same moment: one makes it and keeps running, the
  // other is told another copy has it; the file is whole, with one administrator.
  void firstFileRaceLeavesOneCopy() {
    QTemporaryDir dir;
    // The db subfolder is never made by the test, so the racing copies are handed a file whose
    // folder does not exist yet.
    const QString file = dir.filePath(QStringLiteral("db/1405.sqlite"));
    // Both children run this same test binary; main sees CABDESK_FIRST_FILE in their environment
    // and acts as a racing copy instead of running the tests.
    QProcess copies[2];
    for (QProcess& p : copies) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("CABDESK_FIRST_FILE"), file);
      p.setProcessEnvironment(env);
      p.start(QCoreApplication::applicationFilePath(), QStringList{});
      QVERIFY(p.waitForStarted());
      // Each copy must print "ready" before the next is started, so both are set up and blocked on
      // their input before either is released, which puts the two creations as close together as
      // possible.
      QVERIFY(p.waitForReadyRead(20000));
      QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    }
    // Writes "go" to both back to back, releasing them almost together.
    for (QProcess& p : copies) p.write("go\n");
    QStringList outcomes;
    // Reads one outcome line per copy, waiting up to 30 seconds at a time until a full line has
    // arrived.
    for (QProcess& p : copies) {
      while (!p.canReadLine()) QVERIFY(p.waitForReadyRead(30000));
      outcomes << QString::fromLatin1(p.readLine().trimmed());
    }
    for (QProcess& p : copies) {
      // Closing a child's input ends its read loop in main; until then it keeps its database open,
      // so the loser decided while the winner still held the file.
      p.closeWriteChannel();
      QVERIFY(p.waitForFinished(20000));
    }
    // Sorting makes the comparison hold whichever copy won.
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{QStringLiteral("made"), QStringLiteral("other copy")}));
    Database db(QStringLiteral("race_check"));
    QCOMPARE(db.Open(file), OpenResult::kOk);
    // A single System row shows the losing copy added no second administrator.
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM System")).toInt(), 1);
  }

  void pathDbKeepsTrailingSeparator() {
    StorePathDbSetting(QStringLiteral("/srv/cabdesk/data"));
    // Stored without a trailing separator, read back with exactly one, in native form.
    QCOMPARE(ReadPathDbSetting(), QDir::toNativeSeparators(QStringLiteral("/srv/cabdesk/data/")));
    StorePathDbSetting(QStringLiteral("/srv/cabdesk/data/"));
    QCOMPARE(ReadPathDbSetting(), QDir::toNativeSeparators(QStringLiteral("/srv/cabdesk/data/")));
    // CandidateYearFile adds the separator and the ".sqlite" suffix to a folder given without a
    // trailing separator.
    QCOMPARE(CandidateYearFile(QStringLiteral("/srv/x"), 1405), QStringLiteral("/srv/x/1405.sqlite"));
  }

  // Last year's open balances and open services are read from last year's file, which is left
  // exactly as it was.
  void lastYearOpenAccountsAreReadWithoutChange() {
    QTemporaryDir dir;
    const QString file = YearFilePath(dir.path() + QLatin1Char('/'), 1404);
    {
      // The inner scope closes this connection before the digest is taken, so the file's bytes are
      // final and only the read below could change them.
      Database db(QStringLiteral("old"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      db.Run(QString::fromUtf8(
          "INSERT INTO R_AS (R, Code, Name, Family, Komo, Malek, Vazeat) VALUES "
          "(1, '10', 'علي', 'رضايي', 90000, 'دريافت از راننده', 'آماده'),"
          "(2, '11', 'حسن', 'كريمي', 0, 'تسويه حساب شده', 'سرويس'),"
          "(3, '12', 'رضا', 'احمدي', 0, 'تسويه حساب شده', 'آماده'),"
          "(4, '9', 'مهدي', 'نوري', 4000, 'پرداخت به راننده', 'غايب')"));
      // Services for drivers 11 and 12: one with TimeI '0', one with a clock time.
      db.Run(QStringLiteral("INSERT INTO KarRozA (RR, Code_R, TimeI) VALUES (1, '11', '0'), (2, '12', '10:30')"));
    }
    // Digest before the read, compared after it to prove the read wrote nothing.
    const QByteArray before = Hash(file);
    std::vector<OpenAccount> accounts;
    QCOMPARE(ReadOpenAccounts(file, &accounts), ReadYearResult::kOk);
    // Three of the four drivers: 9 and 10 have a nonzero Komo, 11 has Komo 0 but its service with
    // TimeI '0' counts as one open service; 12 has Komo 0 and its only service carries a time, so
    // it is left out.
    QCOMPARE(int(accounts.size()), 3);
    // Ordered by code as a number: 9 comes before 10 and 11, where text order would put "9" last.
    QCOMPARE(accounts[0].code, QStringLiteral("9"));
    QCOMPARE(accounts[0].komo, 4000);
    QCOMPARE(accounts[1].code, QStringLiteral("10"));
    QCOMPARE(accounts[1].malek, QString::fromUtf8("دريافت از راننده"));
    QCOMPARE(accounts[2].code, QStringLiteral("11"));
    QCOMPARE(accounts[2].open_services, 1);
    QCOMPARE(Hash(file), before);
    // The folder still holds only the year file: the read left no journal or copy behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("1404.sqlite")});
    // A year without a file gives kMissing and no file is made for it.
    QCOMPARE(ReadOpenAccounts(YearFilePath(dir.path() + QLatin1Char('/'), 1403), &accounts), ReadYearResult::kMissing);
  }

 private:
  // The folder that initTestCase points all settings at; it lives as long as the test object.
  QTemporaryDir settings_dir_;
};

// With CABDESK_FIRST_FILE set: a copy of the program making the first database there when told
// "go", printing "made" or "other copy", then holding the file until its input closes.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // With the variable set, the process is one of the racing copies; without it, it runs the tests.
  const QString first = qEnvironmentVariable("CABDESK_FIRST_FILE");
  if (!first.isEmpty()) {
    std::printf("ready\n");
    // Flushed at once because stdout is a pipe here and the parent blocks until this line arrives.
    std::fflush(stdout);
    char line[16];
    // Input closing before "go" ends the copy with code 2, without touching the file.
    if (!std::fgets(line, sizeof line, stdin)) return 2;
    Database db(QStringLiteral("first"));
    bool other_copy = false;
    // other_copy is set when another copy had the file first; neither outcome prints "failed",
    // which the parent's comparison rejects.
    const bool made = CreateFirstDatabase(db, first, QStringLiteral("admin"), QStringLiteral("secret1"), nullptr, &other_copy);
    std::printf("%s\n", made ? "made" : other_copy ? "other copy" : "failed");
    std::fflush(stdout);
    char buffer[64];
    // Drains input until the parent closes it, keeping db, and so the file, open meanwhile.
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
  }
  // Without the variable: an ordinary test run.
  DatabaseLocationTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_database_location.moc"
