#include "data/database_server.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

namespace cabdesk {
namespace {

const QString kGroup = QStringLiteral("Database");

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
  static DatabaseServer server = FromEnvironment();
  return server;
}

}  // namespace

DatabaseServer ReadDatabaseServer(QSettings& settings) {
  DatabaseServer server;
  settings.beginGroup(kGroup);
  const QString backend = settings.value(QStringLiteral("Backend")).toString().trimmed().toLower();
  if (backend == QLatin1String("postgresql") || backend == QLatin1String("postgres")) server.backend = Backend::kPostgres;
  server.host = settings.value(QStringLiteral("Host")).toString().trimmed();
  server.port = settings.value(QStringLiteral("Port")).toInt();
  server.user = settings.value(QStringLiteral("User")).toString().trimmed();
  const QString prefix = settings.value(QStringLiteral("NamePrefix")).toString().trimmed();
  if (!prefix.isEmpty()) server.name_prefix = Sanitized(prefix);
  settings.endGroup();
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

const DatabaseServer& DefaultDatabaseServer() { return Current(); }

void SetDefaultDatabaseServer(const DatabaseServer& server) { Current() = server; }

}  // namespace cabdesk
