#include "ui/app_context.h"

#include <QDialog>

#include "shell/program_state.h"
#include "ui/colors.h"

namespace cabdesk {

void PrepareDialog(QDialog* dialog, const QString& object_name, const AppContext& ctx, bool use_form_color) {
  dialog->setObjectName(object_name);
  dialog->setLayoutDirection(Qt::RightToLeft);
  dialog->setModal(true);
  if (use_form_color) ApplyFormColor(dialog, ctx.state.form_color);
}

std::function<QString()> FocusColorOf(const AppContext& ctx) {
  const ProgramState* state = &ctx.state;
  return [state] { return state->focus_color; };
}

}  // namespace cabdesk
