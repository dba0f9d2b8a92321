/*
 * Stores and checks the program's users in table System, on either a local database file or a
 * PostgreSQL server, chosen by db.IsPostgres. Type and MG are written through EncodeField and read
 * back through DecodeField in RowFromQuery. Locally, PassWord holds a libsodium crypto_pwhash_str
 * string; on a server the password belongs to the user's own role, and ServerAddUser,
 * ServerChangeUser and ServerRemoveUser do the writing. CreateUser, UpdateUser and DeleteUser turn
 * a DbError into kFailed or false, while FindUser and ListUsers let it reach their caller.
 */
#include "shell/users.h"

#include <sodium.h>

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/database.h"
#include "data/server_roles.h"
#include "shell/shell_words.h"

namespace cabdesk {
namespace {

// Encoding constants. Files written with other values cannot be read back; never change them.
constexpr int kCarrierBase = 60;
// The offset is drawn from 1 to 9 without 5, so carrier characters are code points 61 to 64 and 66
// to 69.
constexpr int kOffsetMin = 1;
constexpr int kOffsetMax = 9;
constexpr int kOffsetExcluded = 5;

bool SodiumReady() {
  // sodium_init runs once for the whole process; it returns 0, or 1 when already initialised, and
  // -1 on failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

UserRow RowFromQuery(const QSqlQuery& q) {
  UserRow row;
  row.r = q.value(QStringLiteral("R")).toInt();
  row.user_name = q.value(QStringLiteral("UserName")).toString();
  bool ok = false;
  // A Type that does not decode to an integer leaves type at -1.
  row.type = DecodeField(q.value(QStringLiteral("Type")).toString()).toInt(&ok);
  if (!ok) row.type = -1;
  row.permissions = DecodeField(q.value(QStringLiteral("MG")).toString());
  // PassWord exists only in the local query, which selects *; on a server stored_password stays
  // empty.
  if (q.record().indexOf(QStringLiteral("PassWord")) >= 0) row.stored_password = q.value(QStringLiteral("PassWord")).toString();
  return row;
}

// On a server System keeps no password (the server checks it) and a desk may not read its
// PassWord column at all.
QString UserColumns(const Database& db) {
  return db.IsPostgres() ? QStringLiteral("R, UserName, Type, MG") : QStringLiteral("*");
}

}  // namespace

QString EncodeField(const QString& text) {
  QString out;
  // At most 127 characters are kept, so the stored text is at most 254 characters.
  const QString limited = text.left(127);
  out.reserve(limited.size() * 2);
  for (QChar c : limited) {
    int r = kOffsetExcluded;
    while (r == kOffsetExcluded) r = QRandomGenerator::global()->bounded(kOffsetMin, kOffsetMax + 1);
    out.append(QChar(static_cast<char16_t>(kCarrierBase + r)));
    // Example: 'A' (65) with r = 3 is stored as the pair 63, 68. The mask wraps a sum above
    // 0xFFFF.
    out.append(QChar(static_cast<char16_t>((c.unicode() + r) & 0xFFFF)));
  }
  return out;
}

QString DecodeField(const QString& stored) {
  QString out;
  // Reads whole pairs only, and a trailing odd character is dropped. For the pair 63, 68, r = 63 -
  // 60 = 3, giving 68 - 3 = 65, which is 'A'.
  for (int i = 0; i + 1 < stored.size(); i += 2) {
    const int r = stored.at(i).unicode() - kCarrierBase;
    out.append(QChar(static_cast<char16_t>((stored.at(i + 1).unicode() - r) & 0xFFFF)));
  }
  return out;
}

QString HashPassword(const QString& password) {
  if (!SodiumReady()) throw DbError(QStringLiteral("libsodium could not start"));
  const QByteArray utf8 = password.toUtf8();
  // The result is a NUL-terminated ASCII string of at most crypto_pwhash_STRBYTES bytes, so
  // Latin-1 round-trips it exactly.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw DbError(QStringLiteral("password hashing ran out of memory"));
  }
  return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& stored, const QString& typed) {
  // If libsodium cannot start, every password is rejected.
  if (!SodiumReady()) return false;
  const QByteArray hash = stored.toLatin1();
  const QByteArray utf8 = typed.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                  static_cast<unsigned long long>(utf8.size())) == 0;
}

std::optional<UserRow> FindUser(Database& db, const QString& name) {
  // When several rows match, ORDER BY R makes the lowest R win.
  QSqlQuery q = db.Run(QStringLiteral("Select %1 From System where UserName=:P1 ORDER BY R").arg(UserColumns(db)),
                       {{QStringLiteral(":P1"), name}});
  if (!q.next()) return std::nullopt;
  return RowFromQuery(q);
}

std::vector<UserRow> ListUsers(Database& db, const QString& current_user_name, bool is_administrator) {
  QSqlQuery q;
  // An ordinary user sees only his own row; an administrator sees everyone but kUniversalUserName;
  // the universal user sees every row.
  if (!is_administrator) {
    q = db.Run(QStringLiteral("Select %1 From System Where UserName=:P1 ORDER BY R").arg(UserColumns(db)),
               {{QStringLiteral(":P1"), current_user_name}});
  } else if (current_user_name != kUniversalUserName) {
    q = db.Run(QStringLiteral("Select %1 From System Where UserName<>:P1 ORDER BY R").arg(UserColumns(db)),
               {{QStringLiteral(":P1"), kUniversalUserName}});
  } else {
    q = db.Run(QStringLiteral("Select %1 From System ORDER BY R").arg(UserColumns(db)));
  }
  std::vector<UserRow> rows;
  while (q.next()) rows.push_back(RowFromQuery(q));
  return rows;
}

std::optional<UserRow> CheckCredentials(Database& db, const QString& name, const QString& password) {
  auto row = FindUser(db, name);
  // A row with an empty name never signs in.
  if (!row || row->user_name.isEmpty()) return std::nullopt;
  if (db.IsPostgres()) {
    // The server checks the password of the user's own role.
    if (!db.ServerAcceptsPassword(db.FilePath(), row->user_name, password)) return std::nullopt;
    return row;
  }
  if (!VerifyPassword(row->stored_password, password)) return std::nullopt;
  return row;
}

QString PermissionString(const std::array<bool, 12>& boxes) {
  QString s;
  // '1' for a checked box and '2' for an unchecked one, in box order.
  for (bool b : boxes) s.append(b ? QLatin1Char('1') : QLatin1Char('2'));
  return s;
}

UserSaveResult CreateUser(Database& db, const QString& type_text, const QString& user_name,
                          const QString& password, const QString& repeat, const QString& permissions) {
  QString type_code;
  if (type_text == words::kUserTypeOrdinary) type_code = QStringLiteral("0");
  else if (type_text == words::kUserTypeAdministrator) type_code = QStringLiteral("1");
  if (type_code.isEmpty() || user_name.isEmpty() || password.isEmpty() || repeat.isEmpty() ||
      password != repeat) {
    return UserSaveResult::kInvalid;
  }
  try {
    // The duplicate test uses the database's own UserName comparison, the same lookup FindUser
    // does.
    if (FindUser(db, user_name)) return UserSaveResult::kDuplicateName;
    if (db.IsPostgres()) {
      // The user's own role with his password, made by the owner's function for an administrator.
      Transaction t(db);
      // R is computed inside the transaction; an empty table gives COALESCE 0, so the first user
      // gets R = 1.
      const int r = db.Scalar(QStringLiteral("Select COALESCE(MAX(R), 0) From System")).toInt() + 1;
      ServerAddUser(db, r, user_name, password, type_code == QLatin1String("1"), EncodeField(type_code), EncodeField(permissions));
      t.Commit();
      return UserSaveResult::kSaved;
    }
    // The hash is computed before the transaction opens, so a hashing DbError is raised with no
    // transaction started.
    const QString hash = HashPassword(password);
    Transaction t(db);
    const int r = db.Scalar(QStringLiteral("Select COALESCE(MAX(R), 0) From System")).toInt() + 1;
    db.Run(QStringLiteral("Insert Into System (R, UserName, PassWord, Type, MG) Values (:P1, :P2, :P3, :P4, :P5)"),
           {{QStringLiteral(":P1"), r},
            {QStringLiteral(":P2"), user_name},
            {QStringLiteral(":P3"), hash},
            {QStringLiteral(":P4"), EncodeField(type_code)},
            {QStringLiteral(":P5"), EncodeField(permissions)}});
    t.Commit();
    return UserSaveResult::kSaved;
  } catch (const DbError&) {
    return UserSaveResult::kFailed;
  }
}

UserSaveResult UpdateUser(Database& db, int r, const QString& user_name, const QString& password,
                          const QString& repeat, const QString& permissions) {
  if (user_name.isEmpty() || password.isEmpty() || repeat.isEmpty() || password != repeat) {
    return UserSaveResult::kInvalid;
  }
  try {
    if (db.IsPostgres()) {
      Transaction t(db);
      ServerChangeUser(db, r, password, EncodeField(permissions));
      t.Commit();
      return UserSaveResult::kSaved;
    }
    const QString hash = HashPassword(password);
    Transaction t(db);
    QSqlQuery q = db.Run(QStringLiteral("Update System Set PassWord=:P1, MG=:P2 Where R=:P3"),
                         {{QStringLiteral(":P1"), hash},
                          {QStringLiteral(":P2"), EncodeField(permissions)},
                          {QStringLiteral(":P3"), r}});
    // Zero rows (R no longer present) gives kFailed, returning before Commit.
    if (q.numRowsAffected() != 1) return UserSaveResult::kFailed;
    // finish releases the update query before the transaction is committed.
    q.finish();
    t.Commit();
    return UserSaveResult::kSaved;
  } catch (const DbError&) {
    return UserSaveResult::kFailed;
  }
}

bool DeleteUser(Database& db, int r) {
  try {
    Transaction t(db);
    if (db.IsPostgres()) {
      // On a server the role is removed by ServerRemoveUser instead of a plain row delete.
      ServerRemoveUser(db, r);
    } else {
      db.Run(QStringLiteral("delete from System where R=:P1"), {{QStringLiteral(":P1"), r}}).finish();
    }
    t.Commit();
    return true;
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace cabdesk
