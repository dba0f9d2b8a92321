// The links between the service windows and the rest of the program: queues, pickers, the
// call list and the slip printer.
#pragma once

#include <memory>

#include "services/service_links.h"

namespace cabdesk {
struct AppContext;
class ServiceWindows;

ServiceLinks MakeServiceLinks(AppContext& ctx);
// What the call list uses to open the registration windows.
std::unique_ptr<ServiceWindows> MakeCallServiceWindows(AppContext& ctx, ServiceLinks links);

}  // namespace cabdesk
