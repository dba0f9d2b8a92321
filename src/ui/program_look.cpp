/*
 * Sets the style, palette and font for the whole program. The palette starts from the style's
 * standard palette, so it has to be built after the style is set. It then gets one dark text
 * colour and a blue highlight in the active and inactive groups, and a dimmed grey for disabled
 * texts.
 */
#include "ui/program_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace cabdesk {

void SetUpProgramLook(QApplication& app) {
  // One style on every desktop, so what the tests measure is what the operator sees.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  QPalette p = app.style()->standardPalette();
  const QColor text(0x1a, 0x1a, 0x1a);
  const QColor dimmed(0x55, 0x55, 0x55);  // disabled: plainly dimmer, still 6:1 on the light faces
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::Highlight, QColor(0x1f, 0x5a, 0x96));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::PlaceholderText, dimmed);
    p.setColor(g, QPalette::ToolTipText, text);
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
  p.setColor(QPalette::Disabled, QPalette::Text, dimmed);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
  // A disabled field keeps the active background, so only its text dims.
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Base));
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x5a, 0x5a, 0x5a));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, Qt::white);
  app.setPalette(p);
  // The font is set only when it is installed. Otherwise the default font stays.
  if (QFontDatabase::families().contains(QStringLiteral("Noto Sans Arabic UI"))) {
    app.setFont(QFont(QStringLiteral("Noto Sans Arabic UI"), 10));
  }
}

}  // namespace cabdesk
