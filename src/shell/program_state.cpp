/*
 * Applies a user's permission string and type to the program state; backup_on_exit follows
 * position 9 only when it holds a value.
 */
#include "shell/program_state.h"

namespace cabdesk {

void ApplyPermissions(ProgramState& state, const QString& permission_string) {
  for (int i = 0; i < 12; ++i) {
    if (i >= permission_string.size()) continue;
    const QChar c = permission_string.at(i);
    if (c == QLatin1Char('1')) state.permissions.allowed[i] = true;
    else if (c == QLatin1Char('2')) state.permissions.allowed[i] = false;
  }
  if (auto backup = state.permissions.Get(Permission::kBackup)) state.backup_on_exit = *backup;
  // A type other than 0 or 1 leaves is_administrator unchanged.
  if (state.current_user_type == 0) state.is_administrator = false;
  else if (state.current_user_type == 1) state.is_administrator = true;
}

}  // namespace cabdesk
