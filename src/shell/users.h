// Users of the program (table System): stored fields, sign-in check, create/edit/delete.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace cabdesk {
class Database;

// Reversible field encoding of Type and MG: every character becomes a pair (carrier with a
// random offset, character plus offset), so equal texts are stored differently each time.
QString EncodeField(const QString& text);
QString DecodeField(const QString& stored);

// Passwords are stored as salted Argon2id hashes (libsodium crypto_pwhash_str).
QString HashPassword(const QString& password);
// Case-sensitive check of a typed password against the stored value.
bool VerifyPassword(const QString& stored, const QString& typed);

struct UserRow {
  int r = 0;
  QString user_name;
  int type = -1;           // decoded Type: 0 ordinary, 1 administrator
  QString permissions;     // decoded MG, twelve "1"/"2" characters
  QString stored_password;
};

inline const QString kUniversalUserName = QString::fromUtf8("جهاني");

// The row whose UserName equals `name` (as typed; names compare without regard to case).
std::optional<UserRow> FindUser(Database& db, const QString& name);
// The users the signed-in user may see, ordered by R (ShowUsers).
std::vector<UserRow> ListUsers(Database& db, const QString& current_user_name, bool is_administrator);
// The sign-in check: the user row when the name exists and the password matches exactly.
std::optional<UserRow> CheckCredentials(Database& db, const QString& name, const QString& password);

QString PermissionString(const std::array<bool, 12>& boxes);

enum class UserSaveResult { kSaved, kInvalid, kDuplicateName, kFailed };

// Creates a user with R = highest R + 1. `type_text` is "عادي" or "مدير سيستم"; anything else,
// an empty name or password, or differing passwords give kInvalid.
UserSaveResult CreateUser(Database& db, const QString& type_text, const QString& user_name,
                          const QString& password, const QString& repeat, const QString& permissions);
// New password and permission string for the user of row `r`; the type never changes.
UserSaveResult UpdateUser(Database& db, int r, const QString& user_name, const QString& password,
                          const QString& repeat, const QString& permissions);
bool DeleteUser(Database& db, int r);

}  // namespace cabdesk
