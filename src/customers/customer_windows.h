// The customer windows as other parts of the program reach them: the list "TForm8" (management
// from the main window) and the list as a picker for service registration, customer settlement
// and the customer report.
#pragma once

#include <functional>
#include <optional>

#include "customers/customers.h"
#include "ui/app_context.h"

class QWidget;

namespace cabdesk {

// Registers "TForm8", the customer list in management mode.
void RegisterCustomerWindows(AppContext& ctx);

// Opens the customer list for `purpose` and returns the customer the operator chose (Enter on a
// row), or std::nullopt when the list was closed without a choice. The opener fills its own boxes.
std::optional<CustomerRow> PickCustomer(AppContext& ctx, QWidget* parent, CustomerPickPurpose purpose);

// Hides and closes the customer list if it is open (at midnight and before the database changes
// under it). Nothing is reported when no list is open.
void CloseCustomerList();

// Printing the list as shown: the report engine sets this once at start-up. It receives the
// statement and binds of the list on screen (the current search) and the window to preview over.
using CustomerListPrinter = std::function<void(const CustomerQuery& shown, QWidget* parent)>;
void SetCustomerListPrinter(CustomerListPrinter printer);

}  // namespace cabdesk
