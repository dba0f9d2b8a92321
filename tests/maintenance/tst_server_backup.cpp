// Backup and restore of a year's database on the server: pg_dump's archive to a volume, restored
// into a new database that is checked before it takes the year's place. Runs against the
// throwaway cluster (ctest -L postgresql); skipped on the SQLite file.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/desk_registry.h"
#include "data/platform_files.h"
#include "data/yearly_files.h"
#include "maintenance/server_backup.h"

using namespace cabdesk;

namespace {

QStringList Customers(const Database& db) {
  QStringList names;
  QSqlQuery q = db.Run(QStringLiteral("SELECT Name FROM Customer ORDER BY R"));
  while (q.next()) names << q.value(0).toString();
  return names;
}

void AddCustomer(const Database& db, int r, const QString& name) {
  db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name) VALUES (:P1, :P2, :P3)"),
         {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), QString::number(r)}, {QStringLiteral(":P3"), name}});
}

// A new year's database in a folder of its own, open.
struct Year {
  Year() {
    if (db.Create(file) != OpenResult::kOk) qFatal("no database");
  }
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("1405.sqlite"));
  QString data_folder = dir.filePath(QStringLiteral("data"));
  Database db{QStringLiteral("year")};
};

}  // namespace

class ServerBackupTest : public QObject {
  Q_OBJECT
 private:
  // The year's backup on `volume`, made with the program's own operation.
  static QString Backup(Year& app, const QString& volume) {
    BackupRequest request{app.file, ServerWorkingBackupPath(app.data_folder, 1405),
                          ServerBackupFileOnVolume(volume, 1405)};
    QString detail;
    const BackupOutcome outcome = MakeServerBackup(app.db.Server(), request, nullptr, &detail);
    if (outcome != BackupOutcome::kDone) qWarning("backup failed: %s", qPrintable(detail));
    return outcome == BackupOutcome::kDone ? request.target : QString();
  }

 private Q_SLOTS:
  void init() {
    if (DefaultDatabaseServer().backend != Backend::kPostgres) {
      QSKIP("needs the PostgreSQL test cluster (CABDESK_TEST_BACKEND=postgresql)");
    }
  }

  void backupThenRestoreBringsBackTheYear() {
    Year app;
    QTemporaryDir volume;
    const QString& year_file = app.file;
    AddCustomer(app.db, 1, QStringLiteral("kept"));
    const QString year_name = DatabaseNameForFile(app.db.Server(), year_file);

    std::vector<int> steps;
    BackupRequest request{year_file, ServerWorkingBackupPath(app.data_folder, 1405),
                          ServerBackupFileOnVolume(volume.path(), 1405)};
    QString detail;
    // Other desks go on working during a backup: this desk's connection stays open.
    QCOMPARE(MakeServerBackup(app.db.Server(), request, [&steps](int p) { steps.push_back(p); }, &detail),
             BackupOutcome::kDone);
    QCOMPARE(QFileInfo(request.target).fileName(), QStringLiteral("BackupCabDesk_1405.dump"));
    QVERIFY(QFileInfo(request.target).size() > 0);
    QVERIFY(!QFile::exists(request.working_copy + QStringLiteral(".part")));
    // Every customer's data: readable by the owner alone, whatever the umask.
    QCOMPARE(FileMode(request.working_copy), 0600);
    QCOMPARE(FileMode(request.target), 0600);
    QVERIFY(!steps.empty());
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QCOMPARE(steps.back(), 100);
    QVERIFY2(std::any_of(steps.begin(), steps.end(), [](int p) { return p > 0 && p < 80; }), "no progress while dumping");

    // Changed after the backup: the restore brings back the backup's state.
    app.db.Run(QStringLiteral("UPDATE Customer SET Name='changed'"));
    AddCustomer(app.db, 2, QStringLiteral("later"));
    app.db.Close();
    steps.clear();
    QStringList sessions;
    QCOMPARE(RestoreServerBackup(app.db.Server(), request.target, year_file, [&steps](int p) { steps.push_back(p); },
                                 &detail, &sessions),
             RestoreOutcome::kDone);
    QVERIFY(sessions.isEmpty());
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QCOMPARE(steps.back(), 100);
    QCOMPARE(app.db.Open(year_file, &detail), OpenResult::kOk);
    OpenDatabaseTables(app.db);
    QCOMPARE(Customers(app.db), QStringList{QStringLiteral("kept")});
    // The restore's own database and the replaced year are gone.
    const QStringList databases = app.db.ServerDatabases();
    QVERIFY(databases.contains(year_name));
    QVERIFY(!databases.contains(DatabaseNameForFile(app.db.Server(), ServerRestoreFile(year_file))));
    QVERIFY(!databases.contains(year_name.left(55) + QStringLiteral("_old")));
    // The restored year works: a new row gets a row id and the schema version is the program's.
    AddCustomer(app.db, 3, QStringLiteral("after"));
    QCOMPARE(Customers(app.db), (QStringList{QStringLiteral("kept"), QStringLiteral("after")}));
  }

  void damagedOrForeignArchiveIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not an archive") << "text";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("another database's archive") << "foreign";
    QTest::newRow("the file backup of the SQLite year") << "zip";
  }
  void damagedOrForeignArchiveIsRefused() {
    QFETCH(QString, kind);
    Year app;
    QTemporaryDir volume;
    const QString& year_file = app.file;
    AddCustomer(app.db, 1, QStringLiteral("untouched"));
    const QString target = ServerBackupFileOnVolume(volume.path(), 1405);
    if (kind == QLatin1String("text") || kind == QLatin1String("zip")) {
      QFile f(target);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // A zlib stream's first bytes, as the file backup starts, or plain text.
      f.write(kind == QLatin1String("zip") ? QByteArray::fromHex("7801ed5d") + QByteArray(4000, 'x')
                                           : QByteArray("PGDMP? no, a letter\n"));
    } else if (kind == QLatin1String("truncated")) {
      QCOMPARE(Backup(app, volume.path()), target);
      QFile f(target);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.resize(f.size() * 2 / 3));
    } else {
      // A database of someone else's: one table of its own, none of the program's.
      const QString foreign = QFileInfo(year_file).dir().filePath(QStringLiteral("other.sqlite"));
      QVERIFY(app.db.CreateEmptyYear(foreign));
      {
        Database other(QStringLiteral("foreign"));
        QVERIFY(other.CreateEmptyYear(foreign) == false);  // it exists already
      }
      {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("foreign_raw"));
        raw.setDatabaseName(DatabaseNameForFile(app.db.Server(), foreign));
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE invoices (id int, amount numeric)")));
        raw.close();
      }
      QSqlDatabase::removeDatabase(QStringLiteral("foreign_raw"));
      BackupRequest request{foreign, ServerWorkingBackupPath(app.data_folder, 1), target};
      QCOMPARE(MakeServerBackup(app.db.Server(), request, nullptr), BackupOutcome::kDone);
      QVERIFY(app.db.Remove(foreign));
    }
    app.db.Close();
    QString detail;
    QCOMPARE(RestoreServerBackup(app.db.Server(), target, year_file, nullptr, &detail), RestoreOutcome::kRefused);
    QVERIFY(!detail.isEmpty());
    QCOMPARE(app.db.Open(year_file), OpenResult::kOk);
    QCOMPARE(Customers(app.db), QStringList{QStringLiteral("untouched")});
    QVERIFY(!app.db.YearExists(ServerRestoreFile(year_file)));
  }

  void restoreWaitsForTheOtherDesks() {
    Year app;
    QTemporaryDir volume;
    const QString& year_file = app.file;
    AddCustomer(app.db, 1, QStringLiteral("backed up"));
    // A desk at work when the backup was made, gone since.
    QVERIFY(MarkDeskSeen(app.db, {QStringLiteral("id-old"), QStringLiteral("Old"), QStringLiteral("pc-9")}));
    const QString target = Backup(app, volume.path());
    QVERIFY(!target.isEmpty());
    app.db.Run(QStringLiteral("update Desks set Seen=Seen-:P1"), {{QStringLiteral(":P1"), kDeskSeenSeconds + 1}});
    AddCustomer(app.db, 2, QStringLiteral("newer"));
    app.db.Close();
    {
      // Another desk still works on the year: the restore is refused and names it.
      Database desk(QStringLiteral("other_desk"));
      QCOMPARE(desk.Open(year_file), OpenResult::kOk);
      QStringList sessions;
      QCOMPARE(RestoreServerBackup(app.db.Server(), target, year_file, nullptr, nullptr, &sessions), RestoreOutcome::kInUse);
      QCOMPARE(sessions.size(), 1);
      QVERIFY2(sessions.front().startsWith(QLatin1String("CabDesk")), qPrintable(sessions.front()));
      QCOMPARE(Customers(desk).size(), 2);
      QVERIFY(!desk.YearExists(ServerRestoreFile(year_file)));
      // A desk that keeps its row is named by its name and computer.
      QVERIFY(MarkDeskSeen(desk, {QStringLiteral("id-reception"), QStringLiteral("Reception"), QStringLiteral("pc-12")}));
      QCOMPARE(RestoreServerBackup(app.db.Server(), target, year_file, nullptr, nullptr, &sessions), RestoreOutcome::kInUse);
      QCOMPARE(sessions, QStringList{QStringLiteral("Reception (pc-12)")});
    }
    {
      // Its connection gone (a server restart, a cable pulled), a desk seen within the last
      // minute is still working: refused, named.
      QStringList sessions;
      QCOMPARE(RestoreServerBackup(app.db.Server(), target, year_file, nullptr, nullptr, &sessions), RestoreOutcome::kInUse);
      QCOMPARE(sessions, QStringList{QStringLiteral("Reception (pc-12)")});
      QCOMPARE(app.db.Open(year_file), OpenResult::kOk);
      app.db.Run(QStringLiteral("update Desks set Seen=Seen-:P1"), {{QStringLiteral(":P1"), kDeskSeenSeconds + 1}});
      app.db.Close();
    }
    // Once it has closed the program, the restore goes through.
    QCOMPARE(RestoreServerBackup(app.db.Server(), target, year_file, nullptr), RestoreOutcome::kDone);
    QCOMPARE(app.db.Open(year_file), OpenResult::kOk);
    QCOMPARE(Customers(app.db), QStringList{QStringLiteral("backed up")});
    // The desks of the backup's day are not carried into the restored year.
    QCOMPARE(app.db.Scalar(QStringLiteral("select count(*) from Desks")).toInt(), 0);
  }

  void missingBackupIsSaidSo() {
    Year app;
    QTemporaryDir volume;
    app.db.Close();
    QCOMPARE(RestoreServerBackup(app.db.Server(), ServerBackupFileOnVolume(volume.path(), 1405),
                                 app.file, nullptr),
             RestoreOutcome::kMissing);
  }
};

QTEST_GUILESS_MAIN(ServerBackupTest)
#include "tst_server_backup.moc"
