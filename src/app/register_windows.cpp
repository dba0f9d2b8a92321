#include "app/register_windows.h"

#include "customers/customer_windows.h"
#include "services/service_windows.h"
#include "shell/users_window.h"
#include "ui/app_context.h"

namespace cabdesk {

void RegisterAllWindows(AppContext& ctx) {
  RegisterShellWindows(ctx);
  RegisterServiceWindows(ctx);
  RegisterCustomerWindows(ctx);
}

}  // namespace cabdesk
