/*
 * Sets up each dialog from the shared context: the prompter's address is kept as a window property
 * for PrompterOf, and a fitting helper and a focus painter are attached once, as direct children.
 */
#include "ui/app_context.h"

#include <QDialog>

#include "shell/program_state.h"
#include "ui/colors.h"
#include "ui/focus_painter.h"
#include "ui/window_fit.h"

namespace cabdesk {
namespace {
const char* const kPrompterProperty = "cabdeskPrompter";
}  // namespace

void PrepareDialog(QDialog* dialog, const QString& object_name, const AppContext& ctx, bool use_form_color) {
  dialog->setObjectName(object_name);
  dialog->setLayoutDirection(Qt::RightToLeft);
  dialog->setModal(true);
  // Only a raw pointer is stored, so the prompter must outlive the dialog; PrompterOf reads it
  // back through any widget's window().
  dialog->setProperty(kPrompterProperty, QVariant::fromValue(static_cast<void*>(&ctx.prompter)));
  if (use_form_color) ApplyFormColor(dialog, ctx.state.form_color);
  KeepWindowFitted(dialog);
  if (!dialog->findChild<FocusPainter*>(QString(), Qt::FindDirectChildrenOnly)) new FocusPainter(dialog, FocusColorOf(ctx));
}

Prompter* PrompterOf(QWidget* widget) {
  if (!widget) return nullptr;
  return static_cast<Prompter*>(widget->window()->property(kPrompterProperty).value<void*>());
}

void KeepWindowFitted(QWidget* window) {
  if (!window->findChild<WindowFit*>(QString(), Qt::FindDirectChildrenOnly)) new WindowFit(window);
}

std::function<QString()> FocusColorOf(const AppContext& ctx) {
  const ProgramState* state = &ctx.state;
  // The lambda keeps a pointer to the state, so each call returns the current colour, and the
  // state must outlive it.
  return [state] { return state->focus_color; };
}

}  // namespace cabdesk
