// Values that a number column of the SQLite file keeps (any text: the program must read it or
// refuse it) but a PostgreSQL server's number column refuses when it is written. A case built on
// such a stored value cannot arise on the server; the tests that build one skip it there.
#pragma once

#include <QVariant>
#include <initializer_list>

#include "data/database_server.h"

namespace cabdesk::testing {

inline bool OnPostgresServer() { return DefaultDatabaseServer().backend == Backend::kPostgres; }

// True on the server for a value that is not NULL and not a plain number.
inline bool ServerRefusesNumber(const QVariant& value) {
  if (!OnPostgresServer() || value.isNull() || !value.isValid()) return false;
  if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) return false;
  // A null text is bound as NULL.
  if (value.toString().isNull()) return false;
  const QString text = value.toString().trimmed();
  for (const QChar c : text) {
    if (!(c.unicode() < 128 && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))) return true;
  }
  bool ok = false;
  text.toDouble(&ok);
  return !ok;
}

// True on the server for a fraction, which its whole-number columns round as they store it.
inline bool ServerRoundsWholeNumber(const QVariant& value) {
  if (!OnPostgresServer() || value.isNull() || !value.isValid()) return false;
  bool ok = false;
  const double d = value.toString().trimmed().toDouble(&ok);
  return ok && d != static_cast<double>(static_cast<long long>(d));
}

inline bool ServerRefusesAnyNumber(std::initializer_list<QVariant> values) {
  for (const QVariant& v : values) {
    if (ServerRefusesNumber(v)) return true;
  }
  return false;
}

}  // namespace cabdesk::testing

// Skips the current test row on the server when one of the values would be refused there.
#define SKIP_ON_SERVER_IF_NOT_NUMBERS(...)                                                               \
  do {                                                                                                   \
    if (cabdesk::testing::ServerRefusesAnyNumber({__VA_ARGS__}))                                         \
      QSKIP("a number column of the server holds no text; the file's tolerance of it is tested on SQLite"); \
  } while (false)
