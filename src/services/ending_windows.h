// The windows of the end of service, the daily service list and the drivers' commissions, by name.
#pragma once

#include "services/end_links.h"

namespace cabdesk {
struct AppContext;

// The links these windows use, filled with the program's turn-queue operations, destination
// picker, registration window and commissions-due path. This is the one place that wires them.
// `open_registration` opens the registration window for the daily list (empty: not available).
using OpenRegistration = std::function<void(QWidget* parent, const EndRegistrationRequest&)>;
EndLinks EndingLinks(AppContext& ctx, OpenRegistration open_registration = {});

// Registers "TForm18" (drivers on service, from which "TForm19" ends a service), "TForm16" (daily
// services) and "TForm14" (drivers' commissions).
void RegisterEndingWindows(AppContext& ctx, OpenRegistration open_registration = {});

}  // namespace cabdesk
