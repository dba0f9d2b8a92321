// What every window receives: the database, the program state, the prompter, the clock and the
// registry through which it opens other windows.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "calendar/jalali.h"

class QDialog;
class QWidget;

namespace cabdesk {
class Database;
class Prompter;
struct ProgramState;

// Windows by their names ("TForm39", ...). Each subsystem registers the windows it builds;
// the main window enables a button only when its window is registered.
class WindowRegistry {
 public:
  using Opener = std::function<void(QWidget* parent)>;
  void Register(const QString& name, Opener opener) { openers_[name] = std::move(opener); }
  bool Has(const QString& name) const { return openers_.count(name) > 0; }
  // Opens the window modally; false when nothing is registered under the name.
  bool Open(const QString& name, QWidget* parent) const {
    auto it = openers_.find(name);
    if (it == openers_.end()) return false;
    it->second(parent);
    return true;
  }

 private:
  std::map<QString, Opener> openers_;
};

struct AppContext {
  Database& db;
  ProgramState& state;
  Prompter& prompter;
  Clock clock;
  WindowRegistry& windows;
};

// Common preparation of a dialog: object name, right to left, modal, background from FormColor
// when `use_form_color` is set.
void PrepareDialog(QDialog* dialog, const QString& object_name, const AppContext& ctx, bool use_form_color = true);
// FocusColor of the state, for FormKeys.
std::function<QString()> FocusColorOf(const AppContext& ctx);

}  // namespace cabdesk
