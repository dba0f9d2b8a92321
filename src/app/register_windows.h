// Every subsystem's windows, registered by name so the main window can open them.
#pragma once

namespace cabdesk {
struct AppContext;
void RegisterAllWindows(AppContext& ctx);
}  // namespace cabdesk
