// The driver windows as other subsystems reach them: the register's window by name, and the
// driver list as a picker.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "drivers/driver_register.h"

class QWidget;

namespace cabdesk {
struct AppContext;

// Registers "TForm10" (the driver list for Manage, opened through the wait window).
void RegisterDriverWindows(AppContext& ctx);

// What the opener does with the driver chosen by Enter. True closes the list and hands the row
// back; false keeps the list open (the callback has shown its own message), for example a driver
// already on the night queue.
using DriverAccept = std::function<bool(const DriverRow& row)>;

// Opens the driver list for `purpose` through the wait window. Returns the row chosen with Enter
// (and accepted), or nothing when the list was closed without a choice. Manage returns nothing.
std::optional<DriverRow> PickDriver(AppContext& ctx, QWidget* parent, DriverWindowPurpose purpose,
                                    DriverAccept accept = {});

// The driver list's state that lives as long as the program: status filter and position rule.
DriverBoardState& DriverBoardOf(AppContext& ctx);

}  // namespace cabdesk
