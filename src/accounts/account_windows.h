// The account windows as the program reaches them: the driver account "TForm25" (which opens the
// paid commissions "TForm40") and the customer account "TForm24". Choosing the driver or the
// customer goes through the links, which the program fills with the driver and customer pickers.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace cabdesk {
struct AppContext;

// A driver or customer chosen in a picker: `Code`, and Name + " " + Family.
struct PickedAccount {
  QString code;
  QString name;
};

struct AccountLinks {
  // The driver list with the purpose PickForSettlement; nothing when closed without a choice.
  std::function<std::optional<PickedAccount>(QWidget* parent)> pick_driver;
  // The customer list with the purpose PickCustomerForSettlement.
  std::function<std::optional<PickedAccount>(QWidget* parent)> pick_customer;
};

// Registers "TForm25" and "TForm24".
void RegisterAccountWindows(AppContext& ctx, AccountLinks links);

}  // namespace cabdesk
