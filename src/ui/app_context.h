// What every window receives: the database, the program state, the prompter, the clock and the
// registry through which it opens other windows.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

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
  // Every registered name, in order.
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (const auto& entry : openers_) names.push_back(entry.first);
    return names;
  }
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
// when `use_form_color` is set, and what every window does on a real screen (see WindowFit):
// it opens at the size it had when last closed, fits the screen's free area, sizes its grids'
// columns to their content and is wide enough for its title. Its FormKeys find the prompter here.
void PrepareDialog(QDialog* dialog, const QString& object_name, const AppContext& ctx, bool use_form_color = true);
// The prompter PrepareDialog left on `widget`'s window (nullptr when none).
Prompter* PrompterOf(QWidget* widget);
// The fitting PrepareDialog installs, for windows made without it (the main window).
void KeepWindowFitted(QWidget* window);
// FocusColor of the state, for FormKeys.
std::function<QString()> FocusColorOf(const AppContext& ctx);

}  // namespace cabdesk
