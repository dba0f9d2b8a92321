#include "accounts/commissions_window.h"
#include "services/daily_services_window.h"
#include "services/ending_windows.h"
#include "services/service_end_list_window.h"
#include "ui/app_context.h"

namespace cabdesk {

EndLinks EndingLinks(AppContext& ctx) {
  EndLinks links;
  AppContext* c = &ctx;
  // Until the wait window is wired here, the commissions window opens directly with its due list.
  links.open_commissions_due = [c](QWidget* parent) { c->windows.Open(QStringLiteral("TForm14"), parent); };
  // requeue_after_service, mark_queue_rows, pick_destination and open_registration are filled
  // with the turn queues, the destination list and the registration window.
  return links;
}

void RegisterEndingWindows(AppContext& ctx) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm18"), [c](QWidget* parent) {
    DriversOnServiceWindow w(*c, EndingLinks(*c), parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm16"), [c](QWidget* parent) {
    DailyServicesWindow w(*c, EndingLinks(*c), parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm14"), [c](QWidget* parent) {
    CommissionsWindow w(*c, parent);
    w.exec();
  });
}

}  // namespace cabdesk
