// Pictures from one packaged icon theme (Breeze Dark, drawn for dark panels like the main window's;
// Debian package breeze-icon-theme), all of one design size and drawn at one size, with the
// program's own pictures as the fallback where the theme (or the SVG support that draws it) is not
// installed.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace cabdesk {

inline constexpr char kIconTheme[] = "breeze-dark";
inline constexpr int kIconDesignSize = 22;  // every picture from the theme's 22-pixel set

// The folders holding icon themes on this computer (QIcon's search path and the system's data
// folders, each ending in "icons").
QStringList IconThemeFolders();

// The theme's picture `name` (looked up in the 22-pixel set of every category, .svg or .png),
// when it can be drawn at `size` pixels; otherwise `fallback`, scaled to `size` pixels.
QIcon ThemeIcon(const QString& name, const QIcon& fallback, int size,
                const QStringList& folders = IconThemeFolders());

}  // namespace cabdesk
