/*
 * Resolves where the yearly databases live and what they and the users' roles are called on a
 * PostgreSQL server. The server settings come from the configuration's [Database] group, or, in
 * tests, from the environment. Both database and role names are built from a prefix that passes
 * through Sanitized, then limited to 63 characters. One process-wide DatabaseServer is built
 * lazily on first use and can be replaced.
 */
#include "data/database_server.h"

#include "data/config_values.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

namespace cabdesk {
namespace {

const QString kGroup = QStringLiteral("Database");

// Lower-cases, then turns any character outside a-z, 0-9 and '_' into '_'. For example "My-Desk 1"
// becomes "my_desk_1".
QString Sanitized(const QString& text) {
  QString out;
  for (const QChar c : text.toLower()) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                    c == QLatin1Char('_');
    out += ok ? c : QLatin1Char('_');
  }
  return out;
}

DatabaseServer FromEnvironment() {
  DatabaseServer server;
  if (qEnvironmentVariable("CABDESK_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
    server.backend = Backend::kPostgres;
    server.name_by_folder = true;
    server.name_prefix = QStringLiteral("t_");
    // Each test program gets a prefix of its own, so its databases can be dropped when it ends.
    const QString prefix = Sanitized(qEnvironmentVariable("CABDESK_TEST_DB_PREFIX"));
    if (!prefix.isEmpty()) server.name_prefix = prefix;
  }
  return server;
}

DatabaseServer& Current() {
  // Built once, on the first call, from the environment; SetDefaultDatabaseServer later overwrites
  // this same object.
  static DatabaseServer server = FromEnvironment();
  return server;
}

}  // namespace

DatabaseServer ReadDatabaseServer(QSettings& settings, QString* problem) {
  DatabaseServer server;
  ConfigReader read(settings, kGroup);
  const QString backend = read.Choice(QStringLiteral("Backend"),
                                      {QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("postgres")},
                                      QStringLiteral("sqlite"));
  // Both "postgresql" and "postgres" select the server.
  if (backend != QLatin1String("sqlite")) server.backend = Backend::kPostgres;
  server.host = read.Text(QStringLiteral("Host"));
  server.port = read.Number(QStringLiteral("Port"), 1, 65535, 0);
  server.user = read.Text(QStringLiteral("User"));
  const QString prefix = read.Name(QStringLiteral("NamePrefix"), QString());
  // An empty NamePrefix keeps the default prefix rather than giving names with no prefix at all.
  if (!prefix.isEmpty()) server.name_prefix = Sanitized(prefix);
  // A desk signs in with the user's own role; the configured User is only shown.
  server.sign_in_as_user = server.backend == Backend::kPostgres;
  if (problem) *problem = read.Problem();
  return server;
}

void WriteDatabaseServerDefaults(QSettings& settings) {
  settings.beginGroup(kGroup);
  if (!settings.contains(QStringLiteral("Backend"))) settings.setValue(QStringLiteral("Backend"), QStringLiteral("sqlite"));
  settings.endGroup();
}

QString ServerDisplayName(const DatabaseServer& server) {
  QString text = server.host.isEmpty() ? QStringLiteral("localhost") : server.host;
  if (server.port > 0) text += QLatin1Char(':') + QString::number(server.port);
  if (!server.user.isEmpty()) text = server.user + QLatin1Char('@') + text;
  return text;
}

// With name_by_folder, the first 10 hex digits of the SHA-1 of the folder's absolute path keep two
// folders' "1405.sqlite" apart. completeBaseName drops only the last suffix, so "1405.old.sqlite"
// gives "cabdesk_1405_old".
QString DatabaseNameForFile(const DatabaseServer& server, const QString& file_path) {
  const QFileInfo info(file_path);
  QString name = server.name_prefix;
  if (server.name_by_folder) {
    const QByteArray key = QCryptographicHash::hash(info.absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    name += QString::fromLatin1(key.left(10)) + QLatin1Char('_');
  }
  name += Sanitized(info.completeBaseName());
  return name.left(63);
}

// Only A-Z are lowered; other characters are kept as they are. With the default prefix, "Ali"
// gives "cabdesk_ali". Unlike a database name, a role name that would pass 63 UTF-8 bytes is
// refused (an empty result) rather than cut.
QString RoleNameForUser(const DatabaseServer& server, const QString& user_name) {
  QString name = server.name_prefix;
  for (const QChar c : user_name) name += (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? c.toLower() : c;
  if (user_name.isEmpty() || name.toUtf8().size() > 63) return QString();
  return name;
}

const DatabaseServer& DefaultDatabaseServer() { return Current(); }

void SetDefaultDatabaseServer(const DatabaseServer& server) { Current() = server; }

}  // namespace cabdesk
