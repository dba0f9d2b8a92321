// The windows of turn queues, the night list, leave and the uninsured list, as the rest of the
// program reaches them.
//
// Registered names: "TForm22" (both queues), "TForm53" (the out-of-city queue alone), "TForm13"
// (night list), "TForm30" (leave), "TForm38" (uninsured drivers). The queue button opens
// QueueWindowName(state.queue_layout); for any other layout value there is no queue window.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "drivers/queue_picker.h"
#include "drivers/turn_queues.h"
#include "drivers/uninsured.h"

class QWidget;

namespace cabdesk {
struct AppContext;

// Why the driver list is opened as a picker from these windows.
enum class DriverPickPurpose {
  kPickForQueues,      // every driver
  kPickForNightQueue,  // absent drivers
  kPickForLeave,       // ready drivers
};
struct PickedDriver {
  QString code;
  QString name;  // Name + " " + Family
};
// The opener's check of a driver chosen with Enter, run while the list is still open: true takes
// him and closes the list, false keeps the list open (the check has shown its message) so the
// operator can pick another.
using PickAccept = std::function<bool(const PickedDriver& driver)>;
// The driver list used as a picker: the chosen and accepted driver, or std::nullopt when closed
// without one.
using DriverPicker =
    std::function<std::optional<PickedDriver>(QWidget* parent, DriverPickPurpose purpose, const PickAccept& accept)>;
// Prints the uninsured list (never called with an empty list).
using UninsuredPrintHook = std::function<void(QWidget* parent, const std::vector<UninsuredDriver>& rows)>;

struct QueueWindowHooks {
  DriverPicker pick_driver;
  UninsuredPrintHook print_uninsured;
};

void RegisterQueueWindows(AppContext& ctx, QueueWindowHooks hooks = {});

// "TForm22" for the two-part layout (0), "TForm53" for the one-part layout (1), empty otherwise.
inline QString QueueWindowName(int queue_layout) {
  if (queue_layout == 0) return QStringLiteral("TForm22");
  if (queue_layout == 1) return QStringLiteral("TForm53");
  return QString();
}

// The queue picker of service registration (TForm23): the chosen waiting driver with his car
// details, or std::nullopt when closed. A driver in debt is refused inside the picker.
std::optional<QueuePick> PickDriverFromQueue(AppContext& ctx, QueueKind kind, QWidget* parent);

}  // namespace cabdesk
