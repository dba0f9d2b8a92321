/*
 * Registers the program's windows with the context's registry, group by group, and wires the hooks
 * through which one group's windows reach another's: the driver and customer pickers serve the
 * queues, the settlements and the reports, the ending windows reopen service registration, and the
 * list and archive windows print through their printouts. RegisterAllWindows returns what must
 * outlive the registration, and RunProgram holds it until the program ends. Every hook captures
 * the context by pointer, so the context must outlive every registered window.
 */
#include "app/register_windows.h"

#include <QApplication>

#include "reports/report_preview_window.h"
#include "accounts/account_windows.h"
#include "accounts/chart_window.h"
#include "accounts/work_report_window.h"
#include "awards/award_windows.h"
#include "calls/call_intake_window.h"
#include "customers/customer_windows.h"
#include "drivers/driver_windows.h"
#include "drivers/queue_windows.h"
#include "drivers/uninsured.h"
#include "maintenance/maintenance_windows.h"
#include "shell/program_state.h"
#include "app/service_wiring.h"
#include "services/ending_windows.h"
#include "services/service_registration_window.h"
#include "services/service_windows.h"
#include "shell/users_window.h"
#include "ui/app_context.h"

namespace cabdesk {

RegisteredWindows RegisterAllWindows(AppContext& ctx) {
  RegisteredWindows kept;
  RegisterShellWindows(ctx);
  RegisterServiceWindows(ctx);
  RegisterCustomerWindows(ctx);
  RegisterDriverWindows(ctx);
  RegisterAwardWindows(ctx);
  RegisterMaintenanceWindows(ctx);
  AppContext* c = &ctx;
  SetCustomerListPrinter([c](const CustomerQuery& shown, QWidget* parent) {
    PrintCustomerList(*c, parent, shown.sql, shown.binds);
  });
  QueueWindowHooks queue_hooks;
  queue_hooks.pick_driver = [c](QWidget* parent, DriverPickPurpose purpose,
                                const PickAccept& accept) -> std::optional<PickedDriver> {
    // The queue windows' pick purposes map onto the driver window's purposes. Night queue and
    // leave keep their own purpose, and any other purpose picks for the queues.
    DriverWindowPurpose p = DriverWindowPurpose::kPickForQueues;
    if (purpose == DriverPickPurpose::kPickForNightQueue) p = DriverWindowPurpose::kPickForNightQueue;
    if (purpose == DriverPickPurpose::kPickForLeave) p = DriverWindowPurpose::kPickForLeave;
    // The accept test sees the driver as the queue windows will get it: the code, and the name and
    // family joined by a blank. With no accept test given, every row is accepted.
    const std::optional<DriverRow> row = PickDriver(*c, parent, p, [&accept](const DriverRow& r) {
      return !accept || accept(PickedDriver{r.code, r.name + QLatin1Char(' ') + r.family});
    });
    if (!row) return std::nullopt;
    return PickedDriver{row->code, row->name + QLatin1Char(' ') + row->family};
  };
  queue_hooks.print_uninsured = [c](QWidget* parent, const std::vector<UninsuredDriver>&) {
    // The printout reads its rows from UninsuredQuery of the current work date.
    const auto [sql, binds] = UninsuredQuery(c->state.work_date);
    PrintUninsuredDrivers(*c, parent, sql, binds);
  };
  RegisterQueueWindows(ctx, queue_hooks);
  const ServiceLinks links = MakeServiceLinks(ctx);
  RegisterRegistrationWindows(ctx, links);
  RegisterEndingWindows(ctx, [c, links](QWidget* parent, const EndRegistrationRequest& request) {
    RegistrationOpening opening;
    // Only an edit request opens registration in edit mode. Every other mode opens it for a new
    // service, carrying the next service number and the row number given.
    opening.mode = request.mode == EndRegistrationMode::kEditService ? RegistrationMode::kEditService
                                                                    : RegistrationMode::kNewService;
    opening.next_service_number = request.next_service_number;
    opening.service_row_number = request.service_row_number;
    OpenServiceRegistration(*c, links, parent, opening);
  });
  AccountLinks account_links;
  account_links.pick_driver = [c](QWidget* parent) -> std::optional<PickedAccount> {
    const std::optional<DriverRow> row = PickDriver(*c, parent, DriverWindowPurpose::kPickForSettlement);
    if (!row) return std::nullopt;
    return PickedAccount{row->code, row->DisplayName()};
  };
  account_links.pick_customer = [c](QWidget* parent) -> std::optional<PickedAccount> {
    const std::optional<CustomerRow> row = PickCustomer(*c, parent, CustomerPickPurpose::kPickCustomerForSettlement);
    if (!row) return std::nullopt;
    return PickedAccount{row->code, row->name + QLatin1Char(' ') + row->family};
  };
  RegisterAccountWindows(ctx, account_links);
  // The call windows receive a raw pointer to this object through get(), so it is kept in the
  // returned value for as long as they live.
  kept.call_services = MakeCallServiceWindows(ctx, links);
  RegisterCallWindows(ctx, kept.call_services.get(), [c](const ArchiveQuery& shown) {
    // The printout's parent is whichever modal window is active when the print is asked for.
    PrintCallArchive(*c, QApplication::activeModalWidget(), shown.sql, shown.binds);
  });
  RegisterReportAndChartWindows(ctx);
  return kept;
}

// Gives the work report windows their customer and driver pickers and the path to the report
// preview, then gives the chart windows their printout. A customer is shown as name and family, a
// driver by DisplayName.
void RegisterReportAndChartWindows(AppContext& ctx) {
  AppContext* c = &ctx;
  WorkReportHooks report_hooks;
  report_hooks.pick_customer = [c](QWidget* parent) -> std::optional<ReportSubject> {
    const std::optional<CustomerRow> row = PickCustomer(*c, parent, CustomerPickPurpose::kPickCustomerForReport);
    if (!row) return std::nullopt;
    return ReportSubject{row->code, row->name + QLatin1Char(' ') + row->family};
  };
  report_hooks.pick_driver = [c](QWidget* parent) -> std::optional<ReportSubject> {
    const std::optional<DriverRow> row = PickDriver(*c, parent, DriverWindowPurpose::kPickForDriverReport);
    if (!row) return std::nullopt;
    return ReportSubject{row->code, row->DisplayName()};
  };
  report_hooks.print = [c](QWidget* parent, const ReportJob& job, ReportRows& rows) {
    PreviewReport(*c, parent, job, rows);
  };
  RegisterWorkReportWindows(ctx, report_hooks);
  ChartHooks chart_hooks;
  chart_hooks.show = [c](QWidget* parent, const ChartData& data, bool direct) {
    return ShowChartPrintout(*c, parent, data, direct);
  };
  RegisterChartWindows(ctx, chart_hooks);
}

}  // namespace cabdesk
