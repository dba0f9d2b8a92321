/*
 * Routes every key of a form through one event filter that carries out Enter, Ctrl-alone and Esc
 * over a declared field order. Resolve maps the widget that got the key to the registered field it
 * belongs to, and the per-widget actions in keys_, enter_, ctrl_ and checks_ take precedence over
 * the defaults. Install must run after the children exist, because only the widgets present then
 * are filtered. The static label lookup serves RefuseField.
 */
#include "ui/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QWidget>

#include "ui/app_context.h"
#include "ui/colors.h"
#include "ui/focus_painter.h"
#include "ui/prompter.h"
#include "ui/ui_words.h"

namespace cabdesk {
namespace {

const char* const kRestrictedProperty = "cabdeskRestrictedCombo";

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A field the operator types into (not a read-only one).
bool TakesTyping(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) return !e->isReadOnly();
  return false;
}

// Backspace and Delete count as edits; shortcuts with Ctrl, Alt or Meta, and keys that produce no
// printable text, such as the arrows, do not.
bool ChangesText(const QKeyEvent* k) {
  if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return true;
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  return !k->text().isEmpty() && k->text().at(0).isPrint();
}

// Strips trailing colons and the other trailing mark the loop tests, along with every '&' mnemonic
// marker: "&Name: " becomes "Name".
QString WithoutColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0x061B))) text.chop(1);
  text.remove(QLatin1Char('&'));
  return text.trimmed();
}

QString LabelInLayout(QLayout* layout, QWidget* field) {
  if (!layout) return {};
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) return label->text();
    // A box inside a row's own layout (a box with its unit beside it): the row's label.
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
      if (item && item->layout() && item->layout()->indexOf(field) >= 0) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(item->layout()))) return label->text();
      }
    }
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    const int index = grid->indexOf(field);
    if (index >= 0) {
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(index, &row, &column, &rows, &columns);
      // Looks on both sides of the field: a field at column 2 spanning one column checks columns 1
      // and 3, and negative columns are skipped.
      for (int c : {column - 1, column + columns}) {
        if (c < 0) continue;
        if (QLayoutItem* item = grid->itemAtPosition(row, c)) {
          if (auto* label = qobject_cast<QLabel*>(item->widget())) return label->text();
        }
      }
    }
  }
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* inner = layout->itemAt(i)->layout()) {
      const QString found = LabelInLayout(inner, field);
      if (!found.isEmpty()) return found;
    }
  }
  return {};
}

}  // namespace

FormKeys::FormKeys(QWidget* form, std::function<QString()> focus_color)
    : QObject(form), form_(form), focus_color_(std::move(focus_color)) {
  // The window's own painter (PrepareDialog's) shows the focus; a form without one gets its own.
  if (!form->window()->findChild<FocusPainter*>(QString(), Qt::FindDirectChildrenOnly)) {
    new FocusPainter(form, focus_color_);
  }
}

QString FormKeys::LabelOf(QWidget* field) {
  if (!field) return {};
  for (QLabel* label : field->window()->findChildren<QLabel*>()) {
    if (label->buddy() == field) return WithoutColon(label->text());
  }
  // With no buddy label, each ancestor's parent layout is searched in turn up to the window, so a
  // field nested inside sub-widgets still finds its row's label.
  for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
    const QString found = WithoutColon(LabelInLayout(w->parentWidget() ? w->parentWidget()->layout() : nullptr, w));
    if (!found.isEmpty()) return found;
  }
  return {};
}

void FormKeys::ShowOnly(QWidget* container) {
  // The focus policy is cleared on every child, labels and buttons included, not only on the boxes
  // made read-only.
  for (QWidget* w : container->findChildren<QWidget*>()) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(true);
    if (auto* e = qobject_cast<QTextEdit*>(w)) e->setReadOnly(true);
    if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) e->setReadOnly(true);
    w->setFocusPolicy(Qt::NoFocus);
  }
}

void RefuseField(Prompter& prompter, QWidget* field, const QString& message) {
  const QString label = FormKeys::LabelOf(field);
  // The label is added on its own line only when one is found; the cursor then goes back to the
  // field.
  prompter.Inform(label.isEmpty() ? message : message + QLatin1Char('\n') + label, PromptIcon::kWarning);
  FormKeys::FocusAndSelect(field);
}


void FormKeys::OnKey(QWidget* w, int key, std::function<void()> action, Qt::KeyboardModifiers mods) {
  keys_[w].push_back({key, mods, std::move(action)});
}

void FormKeys::Install() {
  form_->installEventFilter(this);
  if (!prompter_) prompter_ = PrompterOf(form_);
  // Any click of the main button, whether by mouse or by Enter on the last field, counts as saving
  // the typed input.
  if (main_button_) connect(main_button_, &QAbstractButton::clicked, this, [this] { typed_ = false; });
  // Only children that exist now are filtered; widgets added later get no Enter, Ctrl or Esc
  // handling.
  for (QWidget* w : form_->findChildren<QWidget*>()) {
    w->installEventFilter(this);
    // Multi-line boxes read from the right like every other field.
    QTextDocument* document = nullptr;
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) document = e->document();
    if (auto* e = qobject_cast<QTextEdit*>(w)) document = e->document();
    if (document) {
      QTextOption option = document->defaultTextOption();
      option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
      option.setTextDirection(Qt::RightToLeft);
      document->setDefaultTextOption(option);
    }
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

QWidget* FormKeys::Resolve(QWidget* w) const {
  // The inner editor of a combo or spin box stands for its owner.
  for (QWidget* p = w; p && p != form_; p = p->parentWidget()) {
    // Stops at the first ancestor that has an order position or any registered action; a widget
    // with neither resolves to itself.
    if (IndexOf(p) >= 0 || enter_.count(p) || ctrl_.count(p) || checks_.count(p) || keys_.count(p)) return p;
  }
  return w;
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
    // Disabled or hidden fields are skipped; when none remains after w, the main button is clicked
    // if it is enabled.
    if (order_[j]->isEnabled() && order_[j]->isVisible()) {
      FocusAndSelect(order_[j]);
      return;
    }
  }
  if (main_button_ && main_button_->isEnabled()) main_button_->click();
}

void FormKeys::FocusPrevious(QWidget* w) {
  const int i = IndexOf(w);
  // From the main button, Ctrl goes to the last enabled field; from the cancel button, it goes to
  // the main button. On the first field, nothing moves.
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
    // A passing check falls through to the default move, so a field that has a check still
    // advances.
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
      // An open drop-down list owns its keys: Esc closes the list, Enter picks its entry; neither
      // may close or walk the window behind it.
      if (w->window()->windowType() == Qt::Popup || QApplication::activePopupWidget()) return false;
      // Keys reach the focused widget first and then its parents; act once, on the first.
      if (k->key() == Qt::Key_Control) {
        // A field that ignores the press passes it on to its parents: keep the field.
        auto* pending = qobject_cast<QWidget*>(ctrl_pending_.data());
        if (!pending || !w->isAncestorOf(pending)) ctrl_pending_ = watched;
        return false;
      }
      // Any other key between the Ctrl press and its release clears the pending Ctrl, so Ctrl+C or
      // Ctrl+V never moves the focus.
      ctrl_pending_ = nullptr;
      // typed_ is judged on the widget that received the key, before Resolve replaces it with its
      // owner.
      if (TakesTyping(w) && ChangesText(k)) typed_ = true;
      w = Resolve(w);
      if (auto it = keys_.find(w); it != keys_.end()) {
        for (const KeyAction& a : it->second) {
          // The keypad flag is masked out, so a key on the keypad matches the same binding as the
          // one on the main keyboard.
          if (a.key == k->key() && (k->modifiers() & ~Qt::KeypadModifier) == a.mods) {
            a.action();
            return true;
          }
        }
      }
      if (k->key() == Qt::Key_Escape) {
        if (cancel_button_ && cancel_button_->isEnabled()) {
          // Declining the question consumes Esc and keeps the window open; with no typing, no main
          // button, no prompter, or asking switched off, cancel is clicked at once.
          if (typed_ && main_button_ && ask_before_discard_ && prompter_ &&
              !prompter_->Ask(ui_words::kAskDiscardInput, PromptIcon::kQuestion)) {
            return true;
          }
          cancel_button_->click();
        }
        return true;
      }
      if (IsEnter(k->key()) && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
          // A multi-line box keeps Enter for new lines unless it is in the order or has its own
          // Enter action.
          if (enter_.count(w) == 0 && IndexOf(w) < 0) return false;
        }
        if (w == form_) return true;
        HandleEnter(w);
        return true;
      }
      // Blocks every key that produces text except Backspace and '.'; Enter never reaches this
      // test because it was handled above.
      if (w->property(kRestrictedProperty).toBool() && !k->text().isEmpty() && k->key() != Qt::Key_Backspace &&
          k->text() != QStringLiteral(".")) {
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      // Ctrl counts only when it is released on the widget that recorded the press, with no other
      // key in between; the release is consumed.
      if (k->key() == Qt::Key_Control && ctrl_pending_ == watched) {
        ctrl_pending_ = nullptr;
        // Ctrl pressed on the form itself does nothing.
        if (w != form_) HandleCtrl(Resolve(w));
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace cabdesk
