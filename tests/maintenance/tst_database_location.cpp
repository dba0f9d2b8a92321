// Start-up decisions about the database folder, the Path_DB setting, and the read of last
// year's open accounts.
#include <QtTest>

#include <QCryptographicHash>
#include <QSettings>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/yearly_files.h"
#include "maintenance/database_location.h"
#include "shell/program_state.h"
#include "shell/session.h"

using namespace cabdesk;

namespace {
QByteArray Hash(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
}  // namespace

class DatabaseLocationTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("CabDeskTest"));
    QCoreApplication::setApplicationName(QStringLiteral("CabDeskTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
  }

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
    QString folder = dir.path() + QStringLiteral("/data");
    if (layout != QLatin1String("missing")) QDir().mkpath(folder);
    if (layout == QLatin1String("1405") || layout == QLatin1String("1404")) {
      Database db(QStringLiteral("mk"));
      QCOMPARE(db.Create(YearFilePath(folder + QLatin1Char('/'), layout.toInt())), OpenResult::kOk);
    }
    ProgramState state;
    InitProgramState(state, QDateTime(QDate(2026, 12, 13), QTime(10, 0)), folder, dir.path());
    QCOMPARE(int(InspectDatabaseFolder(state)), found);
    QCOMPARE(int(DecideStartup(InspectDatabaseFolder(state), configured)), action);
    // Looking never makes the folder.
    QCOMPARE(QFileInfo(folder).isDir(), layout != QLatin1String("missing"));
  }

  void pathDbKeepsTrailingSeparator() {
    StorePathDbSetting(QStringLiteral("/srv/cabdesk/data"));
    QCOMPARE(ReadPathDbSetting(), QDir::toNativeSeparators(QStringLiteral("/srv/cabdesk/data/")));
    StorePathDbSetting(QStringLiteral("/srv/cabdesk/data/"));
    QCOMPARE(ReadPathDbSetting(), QDir::toNativeSeparators(QStringLiteral("/srv/cabdesk/data/")));
    QCOMPARE(CandidateYearFile(QStringLiteral("/srv/x"), 1405), QStringLiteral("/srv/x/1405.sqlite"));
  }

  // Last year's open balances and open services are read from last year's file, which is left
  // exactly as it was.
  void lastYearOpenAccountsAreReadWithoutChange() {
    QTemporaryDir dir;
    const QString file = YearFilePath(dir.path() + QLatin1Char('/'), 1404);
    {
      Database db(QStringLiteral("old"));
      QCOMPARE(db.Create(file), OpenResult::kOk);
      db.Run(QString::fromUtf8(
          "INSERT INTO R_AS (R, Code, Name, Family, Komo, Malek, Vazeat) VALUES "
          "(1, '10', 'علي', 'رضايي', 90000, 'دريافت از راننده', 'آماده'),"
          "(2, '11', 'حسن', 'كريمي', 0, 'تسويه حساب شده', 'سرويس'),"
          "(3, '12', 'رضا', 'احمدي', 0, 'تسويه حساب شده', 'آماده'),"
          "(4, '9', 'مهدي', 'نوري', 4000, 'پرداخت به راننده', 'غايب')"));
      db.Run(QStringLiteral("INSERT INTO KarRozA (RR, Code_R, TimeI) VALUES (1, '11', '0'), (2, '12', '10:30')"));
    }
    const QByteArray before = Hash(file);
    std::vector<OpenAccount> accounts;
    QCOMPARE(ReadOpenAccounts(file, &accounts), ReadYearResult::kOk);
    QCOMPARE(int(accounts.size()), 3);
    QCOMPARE(accounts[0].code, QStringLiteral("9"));
    QCOMPARE(accounts[0].komo, 4000);
    QCOMPARE(accounts[1].code, QStringLiteral("10"));
    QCOMPARE(accounts[1].malek, QString::fromUtf8("دريافت از راننده"));
    QCOMPARE(accounts[2].code, QStringLiteral("11"));
    QCOMPARE(accounts[2].open_services, 1);
    QCOMPARE(Hash(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("1404.sqlite")});
    QCOMPARE(ReadOpenAccounts(YearFilePath(dir.path() + QLatin1Char('/'), 1403), &accounts), ReadYearResult::kMissing);
  }

 private:
  QTemporaryDir settings_dir_;
};

QTEST_GUILESS_MAIN(DatabaseLocationTest)
#include "tst_database_location.moc"
