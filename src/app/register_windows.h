// Every subsystem's windows, registered by name so the main window can open them.
#pragma once

#include <memory>

namespace cabdesk {
struct AppContext;
class ServiceWindows;

// What the registered windows keep for as long as the program runs.
struct RegisteredWindows {
  std::unique_ptr<ServiceWindows> call_services;
};
RegisteredWindows RegisterAllWindows(AppContext& ctx);
// The work reports ("TForm26", "TForm27", "TForm28") and the charts ("TForm35", "TForm48").
void RegisterReportAndChartWindows(AppContext& ctx);
}  // namespace cabdesk
