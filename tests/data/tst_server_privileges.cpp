// What a desk can do on the server is what the signed-in user may do: each user is a role of his
// own, signing in with his own password, and neither an operator's nor an administrator's role
// reads a password, changes System by hand, raises rights, makes or drops a database, or reaches
// another year's database. Runs on the throwaway cluster (pg_tst_server_privileges); on the file
// backend there is no server to ask.
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/database_server.h"
#include "data/platform_files.h"
#include "data/server_roles.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "shell/users.h"

using namespace cabdesk;

namespace {

const QString kAdmin = QStringLiteral("Boss");
// Holds a colon, a space and a single quote, all of which the sign-in path must carry to the
// server unchanged for the administrator tests to pass.
const QString kAdminPassword = QStringLiteral("boss: pass'word");
const QString kOperator = QStringLiteral("ali");
const QString kOperatorPassword = QStringLiteral("ali-secret");
// Twelve characters, one per permission, stored encoded in System.MG. deskRolesAreRefused checks
// that they decode back to this string after every refused statement.
const QString kOperatorRights = QStringLiteral("121212121212");

// A connection of its own, as `role` with `password`, to `database`.
class RoleConnection {
 public:
  // Registers a separate QPSQL connection under a unique name, so several can live side by side
  // without touching the owner's connection. Whether it opened, and the driver's error text, are
  // recorded once here.
  RoleConnection(const QString& role, const QString& password, const QString& database) {
    // Static and only ever incremented, so a name is never reused within the process, even after
    // an earlier connection was removed.
    static int n = 0;
    name_ = QStringLiteral("role_connection_%1").arg(++n);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setUserName(role);
    db.setPassword(password);
    db.setDatabaseName(database);
    opened_ = db.open();
    error_ = db.lastError().text();
  }
  // The inner block ends the QSqlDatabase handle before removeDatabase. Qt warns that the
  // connection is still in use if a handle outlives the removal.
  ~RoleConnection() {
    {
      // false: fetch the handle without reopening a connection that failed or closed.
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  bool Opened() const { return opened_; }
  const QString& Error() const { return error_; }
  // The statement's SQLSTATE, empty when it ran.
  QString Refusal(const QString& sql) const {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (q.exec(sql)) return QString();
    // "?" stands in when the statement failed without a native code, so a failure is never
    // mistaken for the empty string that means it ran.
    return q.lastError().nativeErrorCode().isEmpty() ? QStringLiteral("?") : q.lastError().nativeErrorCode();
  }

 private:
  QString name_;
  bool opened_ = false;
  QString error_;
};

}  // namespace

class ServerPrivilegesTest : public QObject {
  Q_OBJECT
 private:
  // Holds the year's file. other_dir_ holds a second year made by another user.
  QTemporaryDir dir_;
  QTemporaryDir other_dir_;
  QString year_file_;
  // Server database names derived from the two year files. The refusal rows and the cross-year
  // test connect to them.
  QString year_db_;
  QString other_db_;
  // The connection that created the year. It stays open all through the tests and is used to check
  // that refused statements changed nothing.
  Database owner_{QStringLiteral("privileges_owner")};
  ProgramState state_;

  // Default server with sign_in_as_user set, so a Database opened through SignIn works as the
  // user's own role.
  DatabaseServer AsUsers() const {
    DatabaseServer server = DefaultDatabaseServer();
    server.sign_in_as_user = true;
    return server;
  }
  // The role name for a user under the default server, used to connect as that user directly.
  QString Role(const QString& user) const { return RoleNameForUser(DefaultDatabaseServer(), user); }

 private Q_SLOTS:
  void initTestCase() {
    // Skips every test unless the default backend is PostgreSQL.
    if (DefaultDatabaseServer().backend != Backend::kPostgres) QSKIP("server rights: run as pg_tst_server_privileges");
    InitProgramState(state_, QDateTime::currentDateTime(), dir_.path(), dir_.path());
    year_file_ = state_.database_base_path + QStringLiteral(".sqlite");
    QString detail;
    // Creates the year with the administrator as its first user, then the operator through the
    // owner's connection. System then holds exactly two rows, which later tests count on.
    QVERIFY2(CreateFirstDatabase(owner_, year_file_, kAdmin, kAdminPassword, &detail), qPrintable(detail));
    QCOMPARE(CreateUser(owner_, QString::fromUtf8("عادي"), kOperator, kOperatorPassword, kOperatorPassword, kOperatorRights),
             UserSaveResult::kSaved);
    // Computed after creation so it names the database that was actually made for year_file_.
    year_db_ = DatabaseNameForFile(DefaultDatabaseServer(), year_file_);
    // Another year (of the same agency) whose only user is someone else.
    Database other(QStringLiteral("privileges_other"));
    // A different file name gives a different database name on the same server.
    const QString other_file = other_dir_.filePath(QStringLiteral("1399.sqlite"));
    QVERIFY2(CreateFirstDatabase(other, other_file, QStringLiteral("someone"), QStringLiteral("x"), &detail), qPrintable(detail));
    // Only its database name is needed from here on.
    other.Close();
    other_db_ = DatabaseNameForFile(DefaultDatabaseServer(), other_file);
  }

  void noHashStoredOnTheServer() {
    QCOMPARE(owner_.Scalar(QStringLiteral("SELECT COUNT(*) FROM System")).toInt(), 2);
    // Neither of the two users has a password hash left in System's PassWord column.
    QCOMPARE(owner_.Scalar(QStringLiteral("SELECT COUNT(*) FROM System WHERE COALESCE(PassWord,'')<>''")).toInt(), 0);
  }

  void deskRolesAreRefused_data() {
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("on_maintenance_database");
    QTest::addColumn<QString>("sql");
    // The placeholders %YEAR%, %ADMIN%, %ROLE% and %ALL% are filled in by deskRolesAreRefused.
    // %YEAR% is wrapped in double quotes so the database name is used as a quoted identifier.
    const QString year = QLatin1Char('"') + QStringLiteral("%YEAR%") + QLatin1Char('"');
    // Every statement in the loop becomes two rows, one run as the operator and one as the
    // administrator, with the row name prefixed by who runs it.
    for (const bool admin : {false, true}) {
      const char* who = admin ? "administrator: " : "operator: ";
      // Starts a row with its prefixed name and the administrator flag, so each call below adds
      // only the database choice and the statement.
      auto row = [&](const char* what) -> QTestData& { return QTest::newRow((QByteArray(who) + what).constData()) << admin; };
      row("role passwords") << false << QStringLiteral("SELECT rolpassword FROM pg_authid");
      row("shadow passwords") << false << QStringLiteral("SELECT passwd FROM pg_shadow");
      row("update rights in System") << false << QStringLiteral("UPDATE System SET MG=MG");
      row("user written into System") << false
                                      << QStringLiteral("INSERT INTO System (R, UserName, PassWord, Type, MG) VALUES (9, 'x', '', '', '')");
      row("user removed from System") << false << QStringLiteral("DELETE FROM System");
      // CREATE and DROP DATABASE run from the maintenance database "postgres". PostgreSQL will not
      // drop a database that the dropping session is itself connected to.
      row("create database") << true << QStringLiteral("CREATE DATABASE made_by_a_desk");
      row("drop the year's database") << true << QStringLiteral("DROP DATABASE %1").arg(year);
      row("create role") << false << QStringLiteral("CREATE ROLE made_by_a_desk LOGIN");
      row("own rights raised") << false << QStringLiteral("ALTER ROLE CURRENT_USER CREATEDB CREATEROLE");
      row("administrators' group joined") << false << QStringLiteral("GRANT \"%ADMIN%\" TO CURRENT_USER");
      row("schema version changed") << false << QStringLiteral("UPDATE cabdesk_schema SET version=version");
      row("table made in the year's schema") << false << QStringLiteral("CREATE TABLE public.made_by_a_desk (x int)");
      row("owner's role helper called") << false << QStringLiteral("SELECT cabdesk_user_role('%ROLE%', NULL, true)");
    }
    // What only an administrator may do, refused to an operator.
    QTest::newRow("operator: user added") << false << false
                                          << QStringLiteral("SELECT cabdesk_user_add(9, 'mallory', 'SCRAM-SHA-256$4096:x', true, '', '')");
    QTest::newRow("operator: user removed") << false << false << QStringLiteral("SELECT cabdesk_user_remove(1)");
    QTest::newRow("operator: rights raised by the function")
        << false << false << QStringLiteral("SELECT cabdesk_user_change(2, NULL, '%ALL%')");
    // whatADeskNeedsIsAllowed reads System's other columns as the operator, so this refusal is
    // tied to the PassWord column alone.
    QTest::newRow("operator: read the password column") << false << false << QStringLiteral("SELECT PassWord FROM System");
  }
  void deskRolesAreRefused() {
    QFETCH(bool, administrator);
    QFETCH(bool, on_maintenance_database);
    QFETCH(QString, sql);
    const QString user = administrator ? kAdmin : kOperator;
    // Rows without a placeholder pass through unchanged. %ALL% becomes the all-ones rights string
    // in the encoded form that MG stores.
    sql.replace(QStringLiteral("%YEAR%"), year_db_)
        .replace(QStringLiteral("%ADMIN%"), AdminGroupRole(year_db_))
        .replace(QStringLiteral("%ROLE%"), Role(user))
        .replace(QStringLiteral("%ALL%"), EncodeField(QStringLiteral("111111111111")));
    RoleConnection c(Role(user), administrator ? kAdminPassword : kOperatorPassword,
                     on_maintenance_database ? QStringLiteral("postgres") : year_db_);
    QVERIFY2(c.Opened(), qPrintable(c.Error()));
    // The refusal must be exactly 42501. Any other failure, such as a syntax error or a missing
    // object, fails the row, so every row has to be a valid statement the server would run if
    // allowed.
    QCOMPARE(c.Refusal(sql), QStringLiteral("42501"));  // insufficient_privilege
    // Nothing changed on the way.
    QCOMPARE(owner_.Scalar(QStringLiteral("SELECT COUNT(*) FROM System")).toInt(), 2);
    // The operator is still row R=2 under the same name, and its rights still decode to the string
    // it was created with.
    QVERIFY(owner_.Exists(QStringLiteral("SELECT 1 FROM System WHERE UserName='ali' AND R=2")));
    QCOMPARE(DecodeField(owner_.Scalar(QStringLiteral("SELECT MG FROM System WHERE R=2")).toString()), kOperatorRights);
  }

  void whatADeskNeedsIsAllowed() {
    RoleConnection c(Role(kOperator), kOperatorPassword, year_db_);
    QVERIFY2(c.Opened(), qPrintable(c.Error()));
    // As the operator, reading System without PassWord and updating Service must both succeed,
    // with an empty SQLSTATE.
    QCOMPARE(c.Refusal(QStringLiteral("SELECT R, UserName, Type, MG FROM System")), QString());
    QCOMPARE(c.Refusal(QStringLiteral("UPDATE Service SET CompanyName=CompanyName")), QString());
  }

  void anotherYearIsOutOfReach() {
    for (const bool admin : {false, true}) {
      // Both the operator and the administrator are refused at connect time on the year they have
      // no user in.
      RoleConnection c(Role(admin ? kAdmin : kOperator), admin ? kAdminPassword : kOperatorPassword, other_db_);
      QVERIFY(!c.Opened());
      QVERIFY2(c.Error().contains(QLatin1String("permission denied for database")), qPrintable(c.Error()));
    }
  }

  void wrongPasswordIsRefusedByTheServer() {
    // The operator's role with the administrator's password must be refused by the server itself.
    RoleConnection wrong(Role(kOperator), kAdminPassword, year_db_);
    QVERIFY(!wrong.Opened());
    QVERIFY2(wrong.Error().contains(QLatin1String("password authentication failed")), qPrintable(wrong.Error()));
    Database desk(QStringLiteral("privileges_wrong"));
    desk.UseServer(AsUsers());
    ProgramState state = state_;
    // A wrong password gives kWrongUser and leaves the desk closed.
    QCOMPARE(SignIn(desk, state, state.work_date, kOperator, QStringLiteral("guess")), SignInResult::kWrongUser);
    QVERIFY(!desk.IsOpen());
    // Another user's name with this user's password is refused as well.
    QCOMPARE(SignIn(desk, state, state.work_date, kAdmin, kOperatorPassword), SignInResult::kWrongUser);
  }

  void administratorAddsAUserWhoSignsInWithHisRights() {
    Database admin_desk(QStringLiteral("privileges_admin_desk"));
    admin_desk.UseServer(AsUsers());
    ProgramState admin_state = state_;
    // Signs in through the user-role path. Type 1 is the administrator, and the desk's ToolServer
    // works as the administrator's own role.
    QCOMPARE(SignIn(admin_desk, admin_state, admin_state.work_date, kAdmin, kAdminPassword), SignInResult::kSignedIn);
    QCOMPARE(admin_state.current_user_type, 1);
    QCOMPARE(admin_desk.ToolServer().user, Role(kAdmin));
    const QString rights = QStringLiteral("112211221122");
    // Added through the administrator's desk, not the owner's. The name is capitalised here but
    // signed in below in lower case, which the sign-in must still match.
    QCOMPARE(CreateUser(admin_desk, QString::fromUtf8("عادي"), QStringLiteral("Sara"), QStringLiteral("s1"), QStringLiteral("s1"), rights),
             UserSaveResult::kSaved);

    Database sara_desk(QStringLiteral("privileges_sara_desk"));
    sara_desk.UseServer(AsUsers());
    ProgramState sara = state_;
    QCOMPARE(SignIn(sara_desk, sara, sara.work_date, QStringLiteral("sara"), QStringLiteral("s1")), SignInResult::kSignedIn);
    QCOMPARE(sara.current_user_type, 0);
    // Character i of the rights string is read as Permission i+1. '1' is expected as true and any
    // other character as false.
    for (int i = 0; i < 12; ++i) {
      QCOMPARE(sara.permissions.Get(static_cast<Permission>(i + 1)), std::optional<bool>(rights.at(i) == QLatin1Char('1')));
    }
    // Her role is an ordinary one: she cannot add a user or give herself more rights.
    QCOMPARE(CreateUser(sara_desk, QString::fromUtf8("مدير سيستم"), QStringLiteral("eve"), QStringLiteral("e"), QStringLiteral("e"),
                        QStringLiteral("111111111111")),
             UserSaveResult::kFailed);
    const auto row = FindUser(sara_desk, QStringLiteral("sara"));
    QVERIFY(row);
    // Raising her own rights to all ones is refused, even together with a password change.
    QCOMPARE(UpdateUser(sara_desk, row->r, row->user_name, QStringLiteral("s2"), QStringLiteral("s2"), QStringLiteral("111111111111")),
             UserSaveResult::kFailed);
    // Her own password she may change, her rights staying as they are.
    QCOMPARE(UpdateUser(sara_desk, row->r, row->user_name, QStringLiteral("s2"), QStringLiteral("s2"), rights),
             UserSaveResult::kSaved);
    sara_desk.Close();
    // The desk is closed and its sign-in cleared before the old and the new password are tried.
    sara_desk.ClearSignIn();
    // The old password no longer opens the year. The new one does.
    QCOMPARE(SignIn(sara_desk, sara, sara.work_date, QStringLiteral("sara"), QStringLiteral("s1")), SignInResult::kWrongUser);
    QCOMPARE(SignIn(sara_desk, sara, sara.work_date, QStringLiteral("sara"), QStringLiteral("s2")), SignInResult::kSignedIn);
    sara_desk.Close();

    // Removed by the administrator, she no longer reaches the year.
    QVERIFY(DeleteUser(admin_desk, row->r));
    // Once deleted, the user gets kCannotOpen here rather than kWrongUser.
    QCOMPARE(SignIn(sara_desk, sara, sara.work_date, QStringLiteral("sara"), QStringLiteral("s2")), SignInResult::kCannotOpen);
  }

  // libpq passes over a password file others may read and says only "no password supplied":
  // the program names the file and its mode.
  void loosePasswordFileIsNamed_data() {
    // Permission bits for the password file, and whether the open failure is expected to name the
    // file.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("named");
    // Group-readable or world-readable files are named. An owner-only 0600 file is not.
    QTest::newRow("0644") << 0644 << true;
    QTest::newRow("0640") << 0640 << true;
    QTest::newRow("0600") << 0600 << false;
  }
  void loosePasswordFileIsNamed() {
    QFETCH(int, mode);
    QFETCH(bool, named);
    QTemporaryDir home;
    const QString pgpass = home.filePath(QStringLiteral("pgpass"));
    {
      QFile f(pgpass);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("*:*:*:nobody_here:secret\n");
    }
    // The four mode bits the rows use are mapped one by one to Qt permissions. Any other bit in a
    // row's mode would be dropped.
    QVERIFY(QFile::setPermissions(pgpass, QFileDevice::Permissions(
                                              (mode & 0400 ? QFileDevice::ReadOwner : QFileDevice::Permissions()) |
                                              (mode & 0200 ? QFileDevice::WriteOwner : QFileDevice::Permissions()) |
                                              (mode & 0040 ? QFileDevice::ReadGroup : QFileDevice::Permissions()) |
                                              (mode & 0004 ? QFileDevice::ReadOther : QFileDevice::Permissions()))));
    // Reading the mode back confirms the bits landed as intended before the open is tried.
    QCOMPARE(FileMode(pgpass), mode);
    // The earlier value is restored right after Open, before any QCOMPARE can return early, so a
    // failing row never leaves PGPASSFILE pointing at a deleted temporary file.
    const QByteArray earlier = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", pgpass.toLocal8Bit());
    // A role the server asks a password of, and none given.
    DatabaseServer server = DefaultDatabaseServer();
    // Opens as a role the password file lists, through the plain server path rather than AsUsers.
    server.user = QStringLiteral("nobody_here");
    Database desk(QStringLiteral("privileges_pgpass"));
    desk.UseServer(server);
    QString detail;
    const OpenResult opened = desk.Open(year_file_, &detail);
    if (earlier.isEmpty()) qunsetenv("PGPASSFILE");
    else qputenv("PGPASSFILE", earlier);
    // Every mode, 0600 included, ends in kNoServer.
    QCOMPARE(opened, OpenResult::kNoServer);
    // Only the named rows must carry the driver's "no password supplied". At 0600 the failure text
    // is left unchecked.
    QVERIFY2(detail.contains(QLatin1String("no password supplied")) || !named, qPrintable(detail));
    // The message gives the chmod 600 command with the path after a Unicode left-to-right isolate
    // mark (U+2066).
    QCOMPARE(detail.contains(QStringLiteral("chmod 600 \u2066") + pgpass), named);
    // arg(mode, 0, 8) formats the mode in octal, so 0644 becomes "0644". The message must show it
    // only when the file is named.
    QCOMPARE(detail.contains(QStringLiteral("0%1").arg(mode, 0, 8)), named);
  }

  void missingYearIsNamedNotOffered() {
    // A wrong NamePrefix: the year's database is not there under that name.
    DatabaseServer server = AsUsers();
    // The role name depends on the prefix as well, so under a wrong prefix no such role exists and
    // the server refuses the sign-in.
    server.name_prefix = QStringLiteral("wrong_prefix_");
    Database desk(QStringLiteral("privileges_prefix"));
    desk.UseServer(server);
    ProgramState state = state_;
    QString message;
    // The role of the wrong prefix does not exist either: the server refuses the sign-in.
    QCOMPARE(SignIn(desk, state, state.work_date, kAdmin, kAdminPassword, &message), SignInResult::kWrongUser);
    // A user whose role exists under that prefix is told the database's name.
    server.name_prefix = DefaultDatabaseServer().name_prefix;
    // The prefix is correct again, so the role exists, but the name is no longer derived by
    // folder. The database looked for is then absent.
    server.name_by_folder = false;
    desk.UseServer(server);
    // The sign-in itself succeeds but the year cannot be opened, and the message names the
    // database that was looked for.
    QCOMPARE(SignIn(desk, state, state.work_date, kAdmin, kAdminPassword, &message), SignInResult::kCannotOpen);
    QVERIFY2(message.contains(DatabaseNameForFile(server, year_file_)), qPrintable(message));
    // The missing year is not reported as existing, so it is not offered for opening.
    QVERIFY(!desk.YearExists(year_file_));
  }
};

// Builds main() around a QCoreApplication.
QTEST_GUILESS_MAIN(ServerPrivilegesTest)
#include "tst_server_privileges.moc"
