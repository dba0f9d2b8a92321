// The keyboard behaviour every window shares. A window declares its field order, per-field
// checks and special keys; FormKeys does the rest:
//   Enter        runs the field's check (if any); when it passes, focus moves to the next field of
//                the order, and on the last field the main button is pressed. On a button, Enter
//                presses it.
//   Ctrl alone   (pressed and released with no other key) moves one field back and selects its
//                text; a field may declare its own Ctrl action instead.
//   Esc          presses the cancel button; in a window that records input (it asks for
//                AskBeforeDiscard) where the operator typed into a field since it opened (or since
//                the main button was last pressed), a question asks before the typed input is
//                discarded.
//   focus        every control of the window (boxes, lists, buttons, check boxes, grids and
//                multi-line boxes) takes FocusColor while it has the focus, with its text in black
//                or white, whichever reads better; multi-line boxes are right-aligned.
// Combo boxes made with RestrictToList() take only Backspace, '.' and Enter as typed keys, so
// their value is chosen from the list.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include <QAbstractButton>
class QComboBox;
class QWidget;

namespace cabdesk {

class Prompter;

class FormKeys : public QObject {
  Q_OBJECT

 public:
  // `focus_color` is read each time a field gains the focus (the settings may change it).
  FormKeys(QWidget* form, std::function<QString()> focus_color);

  // The prompter that asks before typed input is discarded (none: Esc never asks).
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }
  // On for a window that records what is typed (editors); lists and pickers, whose typing only
  // searches, and windows whose cancel asks its own question leave it off.
  void SetAskBeforeDiscard(bool ask) { ask_before_discard_ = ask; }
  // The typed input counts as saved (Esc no longer asks until something new is typed).
  void MarkSaved() { typed_ = false; }
  bool HasUnsavedInput() const { return typed_; }

  void SetOrder(std::vector<QWidget*> order) { order_ = std::move(order); }
  const std::vector<QWidget*>& Order() const { return order_; }
  QAbstractButton* MainButton() const { return main_button_; }
  void SetMainButton(QAbstractButton* button) { main_button_ = button; }
  void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }
  // Enter on `field`: `check` decides whether the focus moves on (it shows its own message).
  void SetCheck(QWidget* field, std::function<bool()> check) { checks_[field] = std::move(check); }
  // Replaces the default Enter / Ctrl behaviour of one widget.
  void OnEnter(QWidget* w, std::function<void()> action) { enter_[w] = std::move(action); }
  void OnCtrl(QWidget* w, std::function<void()> action) { ctrl_[w] = std::move(action); }
  // Any other key on a widget (Ins, Del, F1 ...); the key is consumed.
  void OnKey(QWidget* w, int key, std::function<void()> action, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // Installs the behaviour on the form and every child present now. Call at the end of the
  // window's construction.
  void Install();

  // Moves to the field after / before `w` in the order, selecting its text.
  void FocusNext(QWidget* w);
  void FocusPrevious(QWidget* w);
  static void FocusAndSelect(QWidget* w);
  static void RestrictToList(QComboBox* combo);
  // The caption the operator reads beside `field` (a label whose buddy it is, or the label next to
  // it in its grid or form layout), without a closing colon; empty when there is none.
  static QString LabelOf(QWidget* field);
  // Fields that only show values: every box inside `container` read-only and out of the keyboard
  // order, still drawn as live fields (not greyed as disabled).
  static void ShowOnly(QWidget* container);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HandleEnter(QWidget* w);
  void HandleCtrl(QWidget* w);
  int IndexOf(QWidget* w) const;
  QWidget* Resolve(QWidget* w) const;

  QWidget* form_;
  std::function<QString()> focus_color_;
  std::vector<QWidget*> order_;
  QPointer<QAbstractButton> main_button_;
  QPointer<QAbstractButton> cancel_button_;
  std::map<QWidget*, std::function<bool()>> checks_;
  std::map<QWidget*, std::function<void()>> enter_;
  std::map<QWidget*, std::function<void()>> ctrl_;
  struct KeyAction {
    int key;
    Qt::KeyboardModifiers mods;
    std::function<void()> action;
  };
  std::map<QWidget*, std::vector<KeyAction>> keys_;
  QPointer<QObject> ctrl_pending_;
  Prompter* prompter_ = nullptr;
  bool ask_before_discard_ = false;
  bool typed_ = false;
};

// A refused save: the message, then the label of the field at fault on its own line; the cursor
// goes to that field.
void RefuseField(Prompter& prompter, QWidget* field, const QString& message);

}  // namespace cabdesk
