/*
 * Builds the callbacks that the service windows use to reach the rest of the program, and an
 * adapter that lets the call list open the registration windows. MakeServiceLinks fills a
 * ServiceLinks with lambdas that hold a pointer to the AppContext, so the context must outlive
 * every copy of the links. Each data callback works on the Database it is given rather than one it
 * holds. CallServiceWindows keeps the context and its own copy of the links. It turns a call
 * list's CallHandOver into a RegistrationOpening or a QuickCall and passes that on together with
 * the links.
 */
#include "app/service_wiring.h"

#include <QApplication>
#include <QWidget>

#include "reports/report_preview_window.h"
#include "reports/report_rows.h"
#include "calls/call_intake_window.h"
#include "calls/call_list.h"
#include "calls/call_list_window.h"
#include "customers/customer_windows.h"
#include "drivers/queue_picker.h"
#include "drivers/queue_windows.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/destination_list_window.h"
#include "services/quick_registration_window.h"
#include "services/service_registration_window.h"
#include "services/service_slip_report.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace {

class CallServiceWindows : public ServiceWindows {
 public:
  CallServiceWindows(AppContext& ctx, ServiceLinks links) : ctx_(ctx), links_(std::move(links)) {}

  // Scans every top-level widget for a visible one named "TForm15". A hidden instance counts as
  // not on screen.
  bool RegistrationOnScreen() const override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String("TForm15") && w->isVisible()) return true;
    }
    return false;
  }

  // Copies only source, target and price from the destination row. A cancelled pick gives nullopt.
  std::optional<PickedDestination> PickDestinationForCall(QWidget* parent) override {
    const auto row = PickDestination(ctx_, parent, DestinationWindowPurpose::kPickDestinationForCall);
    if (!row) return std::nullopt;
    return PickedDestination{row->source, row->target, row->price};
  }

  // Full registration takes the numeric customer code and the name, family, telephone and address
  // boxes of the hand-over. The quick path below takes the code as text, and the caller's own name
  // and family instead.
  void OpenRegistrationFromCall(QWidget* parent, const CallHandOver& h) override {
    RegistrationOpening opening;
    opening.mode = RegistrationMode::kServiceFromCall;
    opening.next_service_number = h.next_service_number;
    HandledCall call;
    call.customer_code = h.current_customer_code;
    call.call_number = h.handled_call_number;
    call.line = h.handled_call_line;
    call.name = h.name_box;
    call.family = h.family_box;
    call.telephone = h.tel_box;
    call.address = h.address_box;
    opening.call = call;
    OpenServiceRegistration(ctx_, links_, parent, opening);
  }

  void OpenQuickRegistration(QWidget* parent, const CallHandOver& h) override {
    QuickCall call;
    call.customer_code = h.current_customer_code_text;
    call.call_number = h.handled_call_number;
    call.line = h.handled_call_line;
    call.caller_name = h.caller_name;
    call.caller_family = h.caller_family;
    call.telephone = h.tel_box;
    call.address = h.address_box;
    call.next_service_number = h.next_service_number;
    // Only 2 selects the out-of-city queue; every other value, 0 included, opens the in-city
    // queue.
    call.queue_kind = h.service_queue_kind == 2 ? QueueKind::kOutOfCity : QueueKind::kInCity;
    call.picked_source = h.picked.source;
    call.picked_target = h.picked.target;
    call.picked_price = h.picked.price;
    // The namespace qualifier reaches the free function, because inside the class the unqualified
    // name would find this member.
    cabdesk::OpenQuickRegistration(ctx_, links_, parent, call);
  }

 private:
  AppContext& ctx_;
  ServiceLinks links_;
};

}  // namespace

ServiceLinks MakeServiceLinks(AppContext& ctx) {
  AppContext* c = &ctx;
  ServiceLinks links;
  links.mark_queue_rows = [](Database& db, const QString& code, const QString& word) { MarkQueueRows(db, code, word); };
  // Keeps the queue's own row order but only the rows whose state word is the waiting one, each
  // with its code and nf.
  links.waiting_drivers = [](Database& db, QueueKind kind) {
    std::vector<WaitingDriver> waiting;
    for (const QueueRow& row : QueueRows(db, kind)) {
      if (row.vazeat == queue_words::kRowWaiting) waiting.push_back({row.code, row.nf});
    }
    return waiting;
  };
  links.pick_driver_from_queue = [c](QWidget* parent, QueueKind kind) -> std::optional<QueueDriverPick> {
    const auto pick = PickDriverFromQueue(*c, kind, parent);
    if (!pick) return std::nullopt;
    return QueueDriverPick{pick->code, pick->nf, pick->tel, pick->car_type, pick->color, pick->plate};
  };
  links.pick_customer = [c](QWidget* parent) -> std::optional<CustomerPick> {
    const auto row = PickCustomer(*c, parent, CustomerPickPurpose::kPickCustomerForService);
    if (!row) return std::nullopt;
    // The code text is trimmed and read as a number; text that does not read as a number gives 0.
    return CustomerPick{row->code.trimmed().toLongLong(), row->name, row->family, row->tel, row->address};
  };
  links.pick_destination = [c](QWidget* parent) -> std::optional<DestinationPick> {
    const auto row = PickDestination(*c, parent, DestinationWindowPurpose::kPickDestinationForService);
    if (!row) return std::nullopt;
    return DestinationPick{row->source, row->target, row->price};
  };
  links.open_side_window = [c](QWidget* parent, SideWindow which) {
    switch (which) {
      case SideWindow::kCustomerList: c->windows.Open(QStringLiteral("TForm8"), parent); break;
      case SideWindow::kDestinations: c->windows.Open(QStringLiteral("TForm6"), parent); break;
      // The turn-queue window's name depends on the current queue layout, so the same request
      // opens whichever layout is in use.
      case SideWindow::kTurnQueues: c->windows.Open(QueueWindowName(c->state.queue_layout), parent); break;
      case SideWindow::kDriverList: c->windows.Open(QStringLiteral("TForm10"), parent); break;
    }
  };
  // Rebuilds the hand-over that RemoveHandledCall expects from the stored call. The code is
  // narrowed to int for the numeric field and is also kept as text.
  links.remove_handled_call = [c](Database& db, const HandledCall& call) {
    CallHandOver h;
    h.current_customer_code = static_cast<int>(call.customer_code);
    h.current_customer_code_text = QString::number(call.customer_code);
    h.handled_call_number = call.call_number;
    h.handled_call_line = call.line;
    RemoveHandledCall(db, c->state, h, NewCustomerBoxes{call.name, call.family, call.telephone, call.address});
  };
  // Calls are looked up by their number and line under the state's working date.
  links.delete_call = [c](Database& db, int number, int line) { DeleteCall(db, c->state.work_date, number, line); };
  links.show_today_calls = [] {
    // The refresh happens only when a call list is on screen; otherwise nothing is done.
    if (CallListWindow* list = CallListOnScreen()) list->ShowTodayCalls();
  };
  links.print_slip = [c](QWidget* parent, const ServiceSlip& slip, SlipOutput output) {
    const ReportJob job = ServiceSlipReport(slip);
    VectorRows rows({}, {});
    // Any output value other than preview or print produces nothing.
    if (output == SlipOutput::kPreview) {
      PreviewReport(*c, parent, job, rows);
    } else if (output == SlipOutput::kPrint) {
      const RenderResult result = PrintReportDirect(*c, job.layout, rows, job.assignments);
      (void)result;  // the printer path reports its own failures through the prompter
    }
  };
  return links;
}

std::unique_ptr<ServiceWindows> MakeCallServiceWindows(AppContext& ctx, ServiceLinks links) {
  return std::make_unique<CallServiceWindows>(ctx, std::move(links));
}

}  // namespace cabdesk
