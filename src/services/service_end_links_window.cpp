/*
 * Wires the end-of-service windows to the rest of the program. EndingLinks fills an EndLinks with
 * lambdas over the turn queues, the destination picker, the commissions window and the given
 * registration opener. RegisterEndingWindows registers three window names, and each of them builds
 * its dialog and runs it modally.
 */
#include "accounts/commissions_window.h"
#include "drivers/turn_queues.h"
#include "drivers/wait_window.h"
#include "services/destination_list_window.h"
#include "services/daily_services_window.h"
#include "services/ending_windows.h"
#include "services/service_end_list_window.h"
#include "ui/app_context.h"

namespace cabdesk {


EndLinks EndingLinks(AppContext& ctx, OpenRegistration open_registration) {
  EndLinks links;
  // The lambdas capture this pointer, so ctx must outlive the links and the registered windows.
  AppContext* c = &ctx;
  links.requeue_after_service = [](Database& db, const QString& code, RequeueKind kind) {
    // The end's in-city kind maps to the in-city queue; out of city maps to the out-of-city queue.
    RequeueAfterService(db, code, kind == RequeueKind::kInCity ? QueueKind::kInCity : QueueKind::kOutOfCity);
  };
  links.mark_queue_rows = [](Database& db, const QString& code, const QString& word) { MarkQueueRows(db, code, word); };
  links.pick_destination = [c](QWidget* parent) -> std::optional<EndPickedDestination> {
    const auto row = PickDestination(*c, parent, DestinationWindowPurpose::kPickDestinationForEndOfService);
    // A cancelled pick gives nullopt, so the end window keeps its destination.
    if (!row) return std::nullopt;
    return EndPickedDestination{row->target, row->price};
  };
  links.open_commissions_due = [c](QWidget* parent) {
    ShowThroughWaitWindow(*c, parent, [c](QWidget* p) { c->windows.Open(QStringLiteral("TForm14"), p); });
  };
  links.open_registration = std::move(open_registration);
  return links;
}

void RegisterEndingWindows(AppContext& ctx, OpenRegistration open_registration) {
  AppContext* c = &ctx;
  // The opener is copied into each lambda, and fresh links are built every time a window opens.
  ctx.windows.Register(QStringLiteral("TForm18"), [c, open_registration](QWidget* parent) {
    DriversOnServiceWindow w(*c, EndingLinks(*c, open_registration), parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm16"), [c, open_registration](QWidget* parent) {
    DailyServicesWindow w(*c, EndingLinks(*c, open_registration), parent);
    w.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm14"), [c](QWidget* parent) {
    CommissionsWindow w(*c, parent);
    w.exec();
  });
}

}  // namespace cabdesk
