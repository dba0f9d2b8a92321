/*
 * Tints whichever control inside one window has the keyboard focus, following the application-wide
 * focus signal. FocusChanged maps the new focus widget to the control that owns it, restores the
 * control painted before, then paints the new one. The control's earlier palette and auto-fill
 * flag are saved as dynamic properties on the control, so that UnpaintFocus can put them back.
 * painted_ is a guarded pointer, so a control that has been deleted is not touched.
 */
#include "ui/focus_painter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "ui/colors.h"

namespace cabdesk {
namespace {

// Saved on the control itself: whether a saved state exists, the palette it had set explicitly
// (empty when it only inherited one), and its earlier auto-fill flag.
const char* const kSavedPaletteProperty = "cabdeskHasSavedPalette";
const char* const kOwnPaletteProperty = "cabdeskOwnPalette";
const char* const kOwnFillProperty = "cabdeskOwnAutoFill";

}  // namespace

FocusPainter::FocusPainter(QWidget* scope, std::function<QString()> focus_color)
    : QObject(scope), scope_(scope), focus_color_(std::move(focus_color)) {
  connect(qApp, &QApplication::focusChanged, this, &FocusPainter::FocusChanged);
}

// Restores the control that is still painted, if any, when the painter goes away.
FocusPainter::~FocusPainter() {
  if (painted_) UnpaintFocus(painted_);
}

void FocusPainter::PaintFocus(QWidget* control, const QColor& color) {
  // A second paint without an unpaint returns here, so the saved palette is the control's own and
  // never a painted one.
  if (!control || !color.isValid() || control->property(kSavedPaletteProperty).toBool()) return;
  control->setProperty(kSavedPaletteProperty, true);
  control->setProperty(kOwnPaletteProperty,
                       control->testAttribute(Qt::WA_SetPalette) ? QVariant(control->palette()) : QVariant());
  control->setProperty(kOwnFillProperty, control->autoFillBackground());
  const QColor text = ReadableTextOn(color);
  QPalette p = control->palette();
  auto set = [&p](QPalette::ColorRole role, const QColor& c) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, role, c);
  };
  if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
    set(QPalette::Window, color);
    set(QPalette::WindowText, text);
    control->setAutoFillBackground(true);
  } else if (qobject_cast<QAbstractButton*>(control)) {
    set(QPalette::Button, color);
    set(QPalette::ButtonText, text);
  } else if (qobject_cast<QComboBox*>(control)) {
    set(QPalette::Base, color);
    set(QPalette::Button, color);
    set(QPalette::Text, text);
    set(QPalette::ButtonText, text);
  } else if (qobject_cast<QAbstractItemView*>(control)) {
    // A grid takes a lighter shade of the colour, so its selected row still stands out.
    const QColor base = p.color(QPalette::Active, QPalette::Base);
    // Mixes 45% of the focus colour with 55% of the grid's base: a red focus colour on a white
    // base gives (1.0, 0.55, 0.55).
    const QColor tint = QColor::fromRgbF(0.45 * color.redF() + 0.55 * base.redF(), 0.45 * color.greenF() + 0.55 * base.greenF(),
                                         0.45 * color.blueF() + 0.55 * base.blueF());
    set(QPalette::Base, tint);
    set(QPalette::AlternateBase, tint);
    set(QPalette::Text, ReadableTextOn(tint));
  } else if (qobject_cast<QAbstractSpinBox*>(control)) {
    // A spin box: its text and its arrow buttons.
    set(QPalette::Base, color);
    set(QPalette::Button, color);
    set(QPalette::Text, text);
    set(QPalette::ButtonText, text);
  } else if (qobject_cast<QLineEdit*>(control) ||
             qobject_cast<QAbstractScrollArea*>(control)) {
    // Line edits, spin boxes, multi-line boxes and grids.
    set(QPalette::Base, color);
    set(QPalette::AlternateBase, color);
    set(QPalette::Text, text);
  } else {
    set(QPalette::Window, color);
    set(QPalette::WindowText, text);
    control->setAutoFillBackground(true);
  }
  control->setPalette(p);
}

void FocusPainter::UnpaintFocus(QWidget* control) {
  if (!control || !control->property(kSavedPaletteProperty).toBool()) return;
  const QVariant own = control->property(kOwnPaletteProperty);
  // A control that had no palette of its own is given a default QPalette in place of the painted
  // one.
  control->setPalette(own.isValid() ? own.value<QPalette>() : QPalette());
  control->setAutoFillBackground(control->property(kOwnFillProperty).toBool());
  control->setProperty(kSavedPaletteProperty, false);
  control->setProperty(kOwnPaletteProperty, QVariant());
}

QWidget* FocusPainter::FocusOwner(QWidget* w) const {
  // Focus outside this painter's scope, or on the scope itself, yields no owner, so the painters
  // of other windows ignore it.
  if (!w || w == scope_ || !scope_->isAncestorOf(w)) return nullptr;
  // The inner editor of a combo or spin box, and a grid's viewport, stand for their owner.
  if (QWidget* p = w->parentWidget()) {
    if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport() == w) return p;
  }
  return w;
}

void FocusPainter::FocusChanged(QWidget*, QWidget* new_widget) {
  QWidget* owner = FocusOwner(new_widget);
  // Moving between a box's inner editor and the box itself keeps the same owner, so nothing is
  // repainted.
  if (owner == painted_) return;
  if (painted_) UnpaintFocus(painted_);
  painted_ = nullptr;
  if (!owner) return;
  // The colour is read at every focus move, so a changed setting takes effect at the next move; an
  // empty or invalid colour leaves the new control unpainted.
  const QColor c = ColorFromText(focus_color_ ? focus_color_() : QString());
  if (!c.isValid()) return;
  PaintFocus(owner, c);
  painted_ = owner;
}

}  // namespace cabdesk
