// Colour texts as the settings store them (TColor numbers: decimal or "$" hexadecimal,
// 0x00BBGGRR; negative values name a system colour) and applying them to windows.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace cabdesk {

// The colour a colour text names; invalid QColor when the text is not a number.
QColor ColorFromText(const QString& text);
// The stored decimal text of a colour (0x00BBGGRR).
QString ColorToText(const QColor& color);
// Window background from FormColor; the window's texts take black or white, whichever reads
// better on it.
void ApplyFormColor(QWidget* window, const QString& form_color);
// Contrast ratio of two colours (relative luminance, 1.0 .. 21.0).
double ContrastRatio(const QColor& a, const QColor& b);
// Near-black or white: the text colour with the higher contrast on `background`.
QColor ReadableTextOn(const QColor& background);

}  // namespace cabdesk
