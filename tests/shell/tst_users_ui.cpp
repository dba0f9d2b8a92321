// Users core operations on a real yearly file (links the test support for its fixture).
#include <QtTest>

#include "shell/session.h"
#include "shell/users.h"
#include "support/test_support.h"

using namespace cabdesk;

class UsersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // EncodeField doubles the length (12 characters become 24) and DecodeField restores the text.
  // Encoding the same text is not always alike, so up to 20 further encodings must give at least
  // one that differs from the first.
  void encodeRoundTripAndVaries() {
    const QString text = QStringLiteral("121212121212");
    const QString a = EncodeField(text);
    QCOMPARE(a.size(), text.size() * 2);
    QCOMPARE(DecodeField(a), text);
    bool differed = false;
    for (int i = 0; i < 20 && !differed; ++i) differed = EncodeField(text) != a;
    QVERIFY(differed);
  }

  // The stored form must not contain the plain password, and checking is case-sensitive. Two
  // hashes of the same password differ, so they cannot be compared directly; only VerifyPassword
  // can judge one.
  void passwordIsHashedAndCaseSensitive() {
    const QString stored = HashPassword(QStringLiteral("abc"));
    QVERIFY(!stored.contains(QStringLiteral("abc")));
    QVERIFY(VerifyPassword(stored, QStringLiteral("abc")));
    QVERIFY(!VerifyPassword(stored, QStringLiteral("ABC")));
    QVERIFY(HashPassword(QStringLiteral("abc")) != stored);
  }

  // The fixture signs in as the first administrator, of type 1.
  void firstAdministratorSignsIn() {
    testing::TestApp app;
    QCOMPARE(app.state.current_user_name, QStringLiteral("admin"));
    QCOMPARE(app.state.current_user_type, 1);
    QVERIFY(app.state.is_administrator);
    // Permissions 1 through 12 are checked. Get returns an optional, so comparing with
    // optional(true) also fails for a permission that was never set, not only for false.
    for (int i = 1; i <= 12; ++i) QCOMPARE(app.state.permissions.Get(static_cast<Permission>(i)), std::optional<bool>(true));
  }

  // Case is ignored in the user name but not in the password, and a trailing blank makes the name
  // unknown. The month and day are not checked, so 1405/13/45 signs in. Only a different year
  // gives kOtherYear.
  void signInChecks_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    const int ok = static_cast<int>(SignInResult::kSignedIn);
    const int wrong = static_cast<int>(SignInResult::kWrongUser);
    QTest::newRow("exact") << "1405/09/22" << "admin" << "secret" << ok;
    QTest::newRow("name in capitals") << "1405/09/22" << "ADMIN" << "secret" << ok;
    QTest::newRow("odd day of same year") << "1405/13/45" << "admin" << "secret" << ok;
    QTest::newRow("trailing blank in name") << "1405/09/22" << "admin " << "secret" << wrong;
    QTest::newRow("password in capitals") << "1405/09/22" << "admin" << "SECRET" << wrong;
    QTest::newRow("unknown user") << "1405/09/22" << "nobody" << "secret" << wrong;
    QTest::newRow("other year") << "1404/09/22" << "admin" << "secret" << static_cast<int>(SignInResult::kOtherYear);
  }
  void signInChecks() {
    QFETCH(QString, date);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    testing::TestApp app;
    QCOMPARE(static_cast<int>(SignIn(app.db, app.state, date, user, password)), result);
    // The typed date becomes the working date even when the sign-in is refused.
    QCOMPARE(app.state.work_date, date);
  }

  // A name that differs only in case counts as a duplicate of "ali". An unknown role word, or a
  // confirmation that differs from the password ("x" against "y"), is refused as kInvalid.
  void createEditDelete() {
    testing::TestApp app;
    const QString perms = QStringLiteral("121212121212");
    QCOMPARE(CreateUser(app.db, QString::fromUtf8("عادي"), QStringLiteral("ali"), QStringLiteral("x"),
                        QStringLiteral("x"), perms),
             UserSaveResult::kSaved);
    QCOMPARE(CreateUser(app.db, QString::fromUtf8("عادي"), QStringLiteral("ALI"), QStringLiteral("x"),
                        QStringLiteral("x"), perms),
             UserSaveResult::kDuplicateName);
    QCOMPARE(CreateUser(app.db, QStringLiteral("other"), QStringLiteral("reza"), QStringLiteral("x"),
                        QStringLiteral("x"), perms),
             UserSaveResult::kInvalid);
    QCOMPARE(CreateUser(app.db, QString::fromUtf8("مدير سيستم"), QStringLiteral("reza"), QStringLiteral("x"),
                        QStringLiteral("y"), perms),
             UserSaveResult::kInvalid);
    auto ali = FindUser(app.db, QStringLiteral("ali"));
    QVERIFY(ali);
    // After the administrator, the first created user gets R 2; the ordinary role is stored as
    // type 0.
    QCOMPARE(ali->r, 2);
    QCOMPARE(ali->type, 0);
    QCOMPARE(ali->permissions, perms);
    const QString before = ali->stored_password;
    // The password is unchanged, yet the stored form changes, because each hash of it differs.
    QCOMPARE(UpdateUser(app.db, ali->r, ali->user_name, QStringLiteral("x"), QStringLiteral("x"),
                        QStringLiteral("111111111111")),
             UserSaveResult::kSaved);
    ali = FindUser(app.db, QStringLiteral("ali"));
    QVERIFY(ali->stored_password != before);
    QCOMPARE(ali->permissions, QStringLiteral("111111111111"));
    QCOMPARE(ali->type, 0);
    QVERIFY(DeleteUser(app.db, ali->r));
    QVERIFY(!FindUser(app.db, QStringLiteral("ali")));
  }

  // A user who is not an administrator lists only himself. The administrator "admin" lists
  // everyone but the universal user, who sees all three in the order shown.
  void listShowsWhatTheRoleAllows() {
    testing::TestApp app;
    const QString universal = kUniversalUserName;
    const QString all = QString(12, QLatin1Char('1'));
    QCOMPARE(CreateUser(app.db, QString::fromUtf8("مدير سيستم"), universal, QStringLiteral("u"), QStringLiteral("u"), all),
             UserSaveResult::kSaved);
    QCOMPARE(CreateUser(app.db, QString::fromUtf8("عادي"), QStringLiteral("ali"), QStringLiteral("a"), QStringLiteral("a"), all),
             UserSaveResult::kSaved);
    auto names = [&](const QString& who, bool admin) {
      QStringList out;
      for (const UserRow& r : ListUsers(app.db, who, admin)) out << r.user_name;
      return out;
    };
    QCOMPARE(names(QStringLiteral("ali"), false), QStringList{QStringLiteral("ali")});
    QCOMPARE(names(QStringLiteral("admin"), true), (QStringList{QStringLiteral("admin"), QStringLiteral("ali")}));
    QCOMPARE(names(universal, true), (QStringList{QStringLiteral("admin"), universal, QStringLiteral("ali")}));
  }
};

// QTEST_MAIN creates a full QApplication, unlike the GUI-less main of the midnight test.
QTEST_MAIN(UsersTest)
#include "tst_users_ui.moc"
