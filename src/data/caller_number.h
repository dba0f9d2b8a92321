// Telephone numbers compared by their national digits, however they were typed or delivered:
// blanks and separators dropped, then a leading "+98", "0098" or the trunk "0". Numbers of ten
// national digits or more compare by their last 10 digits; a stored local number (8 digits or
// fewer) matches a delivered number that ends with it (7 or 8 digits), shorter ones only whole.
//
// The same key is written once in C++ (for a delivered number) and once in SQL (for the stored
// telephone columns, each with an expression index), and the two must agree.
#pragma once

#include <QString>
#include <QStringList>

namespace cabdesk {

// The national digits of a number: only its digits (Persian and Arabic-Indic digits read as
// ASCII), with "+98", "0098" or a single trunk "0" removed from the front.
QString NationalDigits(const QString& number);
// The key a stored number is indexed by: the last 10 national digits, or all of them when fewer
// (digits are stored ASCII; a character that is neither a digit nor a separator stays in it).
QString StoredNumberKey(const QString& number);
// The stored keys a delivered number matches (none for a number without digits).
QStringList DeliveredNumberKeys(const QString& number);

// StoredNumberKey written in SQL over `column` (ASCII digits and the usual separators).
QString StoredNumberKeySql(const QString& column);
// The expression indexes over Customer's five telephone columns.
QStringList CallerNumberIndexes();

}  // namespace cabdesk
