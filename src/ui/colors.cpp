/*
 * Converts stored colour numbers to and from QColor and picks readable text for a background. A
 * number is decimal or '$'-prefixed hexadecimal, with red in the low byte; some top-byte patterns
 * select a palette colour instead. ApplyFormColor and ReadableTextOn both rest on the contrast
 * ratio computed here.
 */
#include "ui/colors.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QPalette>
#include <QWidget>

namespace cabdesk {
namespace {

// System colour indexes (the low byte of a negative colour number) we map to palette roles.
QColor SystemColor(int index) {
  const QPalette p = QApplication::palette();
  switch (index) {
    case 5: return p.color(QPalette::Base);         // window background
    case 15: return p.color(QPalette::Button);      // button face
    case 24: return p.color(QPalette::ToolTipBase); // tooltip background
    case 13: return p.color(QPalette::Highlight);
    default: return p.color(QPalette::Window);
  }
}

}  // namespace

QColor ColorFromText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  bool ok = false;
  // Example: "$0000FF" parses as 255, which gives red 255, green 0 and blue 0; text that is not a
  // whole number gives an invalid colour.
  qlonglong value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok) return {};
  const quint32 bits = static_cast<quint32>(value);
  // A palette colour is chosen by the top byte alone; its low byte goes to SystemColor as the
  // index, and an index it does not match falls back to the window colour.
  if (value < 0 || (bits & 0xFF000000u) == 0x80000000u) {
    if ((bits & 0xFF000000u) == 0x80000000u || (bits & 0xFF000000u) == 0xFF000000u) return SystemColor(bits & 0xFF);
  }
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF), static_cast<int>((bits >> 16) & 0xFF));
}

// Alpha is dropped; pure blue (0, 0, 255) is written as 16711680.
QString ColorToText(const QColor& color) {
  const quint32 v = static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
                    (static_cast<quint32>(color.blue()) << 16);
  return QString::number(v);
}

void ApplyFormColor(QWidget* window, const QString& form_color) {
  const QColor c = ColorFromText(form_color);
  if (!window || !c.isValid()) return;
  QPalette p = window->palette();
  p.setColor(QPalette::Window, c);
  const QColor text = ReadableTextOn(c);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, QPalette::WindowText, text);
  window->setPalette(p);
  window->setAutoFillBackground(true);
}

namespace {
double Luminance(const QColor& c) {
  // Each channel is linearised before weighting, so black gives 0.0 and white gives 1.0.
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const QColor rgb = c.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}
}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The 0.05 offset keeps the ratio finite: white against black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background) {
  const QColor dark(0x1a, 0x1a, 0x1a);
  const QColor light(Qt::white);
  return ContrastRatio(dark, background) >= ContrastRatio(light, background) ? dark : light;
}

}  // namespace cabdesk
