/*
 * Finds the password file libpq reads (the one PGPASSFILE names, else pgpass.conf under APPDATA on
 * Windows or ~/.pgpass elsewhere) and turns a group- or world-accessible one into the operator's
 * message.
 */
#include "data/server_credentials.h"

#include <QDir>
#include <QFileInfo>

#include "data/platform_files.h"

namespace cabdesk {

QString PasswordFilePath() {
  const QString named = qEnvironmentVariable("PGPASSFILE");
  if (!named.isEmpty()) return named;
#ifdef Q_OS_WIN
  return qEnvironmentVariable("APPDATA") + QStringLiteral("/postgresql/pgpass.conf");
#else
  return QDir::homePath() + QStringLiteral("/.pgpass");
#endif
}

QString LoosePasswordFileProblem() {
  const QString path = PasswordFilePath();
  if (!QFileInfo(path).isFile()) return QString();
  const int mode = FileMode(path);
  // A negative mode, like one with no group or other bits, gives no message; mode 0644 is shown as
  // "0644".
  if (mode < 0 || (mode & 077) == 0) return QString();
  return QString::fromUtf8("فايل کلمه عبور سرور (%1) با دسترسي %2 براي ديگران خواندني است و به همين دليل ناديده گرفته شد. "
                           "دسترسي آن را فقط براي صاحب فايل بگذاريد (chmod 600 %1)")
      .arg(QStringLiteral("\u2066") + QDir::toNativeSeparators(path) + QStringLiteral("\u2069"),
           QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0')));
}

}  // namespace cabdesk
