// Reading single fields of the settings row (table Service). Every reader opens the row when it
// needs a value; only the program-wide copies in ProgramState are cached.
#pragma once

#include <QString>
#include <optional>

namespace cabdesk {
class Database;

// Text of a field of the first settings row; empty when there is no row or the field is NULL.
QString ReadSettingText(const Database& db, const QString& field);
// The field as a whole number; std::nullopt when empty or not a whole number.
std::optional<long long> ReadSettingInt(const Database& db, const QString& field);
// The field as a whole number, `fallback` when it does not read as one.
long long ReadSettingInt(const Database& db, const QString& field, long long fallback);

}  // namespace cabdesk
