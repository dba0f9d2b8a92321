#include "ui/theme_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace cabdesk {

QStringList IconThemeFolders() {
  QStringList folders = QIcon::themeSearchPaths();
  folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory);
  folders.removeDuplicates();
  return folders;
}

namespace {

// The fallback drawn at the same size as the theme's pictures: its best picture up to `size`,
// scaled to it.
QIcon AtSize(const QIcon& icon, int size) {
  QPixmap picture = icon.pixmap(size, size);
  if (picture.isNull() || (picture.width() == size && picture.height() == size)) return icon;
  picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // A picture that is not square is centred on a clear square of the size.
  QPixmap square(size, size);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.drawPixmap((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
  painter.end();
  return QIcon(square);
}

}  // namespace

QIcon ThemeIcon(const QString& name, const QIcon& fallback, int size, const QStringList& folders) {
  static const char* const kCategories[] = {"actions", "status",   "places",  "apps",  "devices",
                                            "mimetypes", "emblems", "applets", "emotes"};
  for (const QString& folder : folders) {
    const QDir theme(folder + QLatin1Char('/') + QLatin1String(kIconTheme));
    if (!theme.exists()) continue;
    for (const char* category : kCategories) {
      for (const char* extension : {".svg", ".png"}) {
        const QString path = theme.filePath(QStringLiteral("%1/%2/%3%4")
                                                .arg(QLatin1String(category))
                                                .arg(kIconDesignSize)
                                                .arg(name, QLatin1String(extension)));
        if (!QFileInfo::exists(path)) continue;
        QIcon icon(path);
        // Without SVG support the file is found but cannot be drawn.
        if (!icon.pixmap(size, size).isNull()) return icon;
      }
    }
  }
  return AtSize(fallback, size);
}

}  // namespace cabdesk
