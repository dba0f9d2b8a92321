#include "app/register_windows.h"

#include <QApplication>

#include "accounts/report_preview_window.h"
#include "calls/call_intake_window.h"
#include "customers/customer_windows.h"
#include "drivers/driver_windows.h"
#include "services/service_windows.h"
#include "shell/users_window.h"
#include "ui/app_context.h"

namespace cabdesk {

void RegisterAllWindows(AppContext& ctx) {
  RegisterShellWindows(ctx);
  RegisterServiceWindows(ctx);
  RegisterCustomerWindows(ctx);
  RegisterDriverWindows(ctx);
  AppContext* c = &ctx;
  SetCustomerListPrinter([c](const CustomerQuery& shown, QWidget* parent) {
    PrintCustomerList(*c, parent, shown.sql, shown.binds);
  });
  RegisterCallWindows(ctx, nullptr, [c](const ArchiveQuery& shown) {
    PrintCallArchive(*c, QApplication::activeModalWidget(), shown.sql, shown.binds);
  });
}

}  // namespace cabdesk
