/*
 * Registers the driver and customer account windows by name; each opener builds its window on the
 * given parent with the shared links and runs it modally, so the context must outlive the
 * registry.
 */
#include "accounts/account_windows.h"

#include "accounts/customer_account_window.h"
#include "accounts/driver_account_window.h"
#include "ui/app_context.h"

namespace cabdesk {

void RegisterAccountWindows(AppContext& ctx, AccountLinks links) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm25"), [c, links](QWidget* parent) {
    DriverAccountWindow w(*c, links, parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm24"), [c, links](QWidget* parent) {
    CustomerAccountWindow w(*c, links, parent);
    w.exec();
  });
}

}  // namespace cabdesk
