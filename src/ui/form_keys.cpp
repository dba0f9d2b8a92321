#include "ui/form_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include "ui/colors.h"

namespace cabdesk {
namespace {

const char* const kRestrictedProperty = "cabdeskRestrictedCombo";
const char* const kSavedPaletteProperty = "cabdeskHasSavedPalette";

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

FormKeys::FormKeys(QWidget* form, std::function<QString()> focus_color)
    : QObject(form), form_(form), focus_color_(std::move(focus_color)) {}

void FormKeys::OnKey(QWidget* w, int key, std::function<void()> action, Qt::KeyboardModifiers mods) {
  keys_[w].push_back({key, mods, std::move(action)});
}

void FormKeys::Install() {
  form_->installEventFilter(this);
  for (QWidget* w : form_->findChildren<QWidget*>()) {
    w->installEventFilter(this);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // Enter is ours: no button is pressed by a dialog's default-button rule.
      if (auto* pb = qobject_cast<QPushButton*>(b)) {
        pb->setAutoDefault(false);
        pb->setDefault(false);
      }
    }
  }
}

void FormKeys::RestrictToList(QComboBox* combo) {
  combo->setEditable(false);
  combo->setProperty(kRestrictedProperty, true);
}

int FormKeys::IndexOf(QWidget* w) const {
  for (size_t i = 0; i < order_.size(); ++i) {
    if (order_[i] == w) return static_cast<int>(i);
  }
  return -1;
}

void FormKeys::FocusAndSelect(QWidget* w) {
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
}

void FormKeys::FocusNext(QWidget* w) {
  const int i = IndexOf(w);
  if (i < 0) return;
  for (size_t j = static_cast<size_t>(i) + 1; j < order_.size(); ++j) {
    if (order_[j]->isEnabled() && order_[j]->isVisible()) {
      FocusAndSelect(order_[j]);
      return;
    }
  }
  if (main_button_ && main_button_->isEnabled()) main_button_->click();
}

void FormKeys::FocusPrevious(QWidget* w) {
  const int i = IndexOf(w);
  if (i < 0 && w == main_button_ && !order_.empty()) {
    for (int j = static_cast<int>(order_.size()) - 1; j >= 0; --j) {
      if (order_[j]->isEnabled()) return FocusAndSelect(order_[j]);
    }
    return;
  }
  if (i < 0 && w == cancel_button_ && main_button_) return FocusAndSelect(main_button_);
  for (int j = i - 1; j >= 0; --j) {
    if (order_[j]->isEnabled() && order_[j]->isVisible()) return FocusAndSelect(order_[j]);
  }
}

void FormKeys::HandleEnter(QWidget* w) {
  if (auto it = enter_.find(w); it != enter_.end()) return it->second();
  if (auto it = checks_.find(w); it != checks_.end()) {
    if (!it->second()) return;
  }
  if (IndexOf(w) >= 0) return FocusNext(w);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->isEnabled()) b->click();
  }
}

void FormKeys::HandleCtrl(QWidget* w) {
  if (auto it = ctrl_.find(w); it != ctrl_.end()) return it->second();
  FocusPrevious(w);
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_Control) {
        // A widget that ignores the key passes the same press on to its parents; the Ctrl
        // belongs to the innermost widget that saw it.
        auto* pending = qobject_cast<QWidget*>(ctrl_pending_);
        if (!pending || !w->isAncestorOf(pending)) ctrl_pending_ = watched;
        return false;
      }
      ctrl_pending_ = nullptr;
      if (auto it = keys_.find(w); it != keys_.end()) {
        for (const KeyAction& a : it->second) {
          if (a.key == k->key() && (k->modifiers() & ~Qt::KeypadModifier) == a.mods) {
            a.action();
            return true;
          }
        }
      }
      if (k->key() == Qt::Key_Escape) {
        if (cancel_button_ && cancel_button_->isEnabled()) cancel_button_->click();
        return true;
      }
      if (IsEnter(k->key()) && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
          if (enter_.count(w) == 0 && IndexOf(w) < 0) return false;
        }
        if (w == form_) return true;
        HandleEnter(w);
        return true;
      }
      if (w->property(kRestrictedProperty).toBool() && !k->text().isEmpty() && k->key() != Qt::Key_Backspace &&
          k->text() != QStringLiteral(".")) {
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_Control && ctrl_pending_ == watched) {
        ctrl_pending_ = nullptr;
        if (w != form_) HandleCtrl(w);
        return true;
      }
      return false;
    }
    case QEvent::FocusIn:
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QColor c = ColorFromText(focus_color_ ? focus_color_() : QString());
        if (c.isValid()) {
          if (!e->property(kSavedPaletteProperty).toBool()) e->setProperty(kSavedPaletteProperty, true);
          QPalette p = e->palette();
          p.setColor(QPalette::Base, c);
          e->setPalette(p);
        }
      }
      return false;
    case QEvent::FocusOut:
      if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property(kSavedPaletteProperty).toBool()) {
        e->setPalette(QPalette());
        e->setProperty(kSavedPaletteProperty, false);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace cabdesk
