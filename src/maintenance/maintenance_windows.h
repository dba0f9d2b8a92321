// Registers the backup window (TForm36) and the database location window (TForm57).
#pragma once

#include "ui/app_context.h"

namespace cabdesk {
void RegisterMaintenanceWindows(AppContext& ctx);
}  // namespace cabdesk
