/*
 * Registers the services windows by name. Each opener keeps a pointer to the context, so the
 * context must outlive the registered openers.
 */
#include "services/service_windows.h"

#include "services/destination_list_window.h"
#include "services/settings_window.h"
#include "ui/app_context.h"

namespace cabdesk {

void RegisterServiceWindows(AppContext& ctx) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm20"), [c](QWidget* parent) { OpenSettingsWindow(*c, parent); });
  ctx.windows.Register(QStringLiteral("TForm6"), [c](QWidget* parent) {
    PickDestination(*c, parent, DestinationWindowPurpose::kManageDestinations);
  });
}

}  // namespace cabdesk
