// The keyboard focus made plain on every kind of control: while a control of the window has the
// focus it takes FocusColor (line edits, spin boxes, multi-line boxes and grids as their field,
// buttons and drop-down lists as their face, check boxes and radio buttons as their background),
// its text in black or white, whichever reads better; it takes its own colours back when the
// focus leaves. PrepareDialog installs one on every window.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace cabdesk {

class FocusPainter : public QObject {
  Q_OBJECT
 public:
  // Paints the controls inside `scope` (its own window only); `focus_color` is read at each move.
  FocusPainter(QWidget* scope, std::function<QString()> focus_color);
  ~FocusPainter() override;

  static void PaintFocus(QWidget* control, const QColor& color);
  static void UnpaintFocus(QWidget* control);

 private:
  void FocusChanged(QWidget* old_widget, QWidget* new_widget);
  QWidget* FocusOwner(QWidget* w) const;

  QWidget* scope_;
  std::function<QString()> focus_color_;
  QPointer<QWidget> painted_;
};

}  // namespace cabdesk
