// The windows of the services subsystem, registered by their names.
#pragma once

namespace cabdesk {
struct AppContext;

// "TForm20" the settings window, "TForm6" the destination list (maintaining the tariff).
void RegisterServiceWindows(AppContext& ctx);

}  // namespace cabdesk
