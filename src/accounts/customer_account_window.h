// The customer account window "TForm24": the chosen customer's unpaid services, their count and
// total, the settlement and the printed bill.
#pragma once

#include <QDialog>
#include <optional>

#include "accounts/account_windows.h"
#include "accounts/customer_settlement.h"
#include "ui/app_context.h"

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class CustomerAccountWindow : public QDialog {
 public:
  CustomerAccountWindow(AppContext& ctx, AccountLinks links, QWidget* parent = nullptr);

  void ChooseCustomer();          // Ins
  void ShowCustomerAccount();     // the customer in the code box
  void Settle();                  // Ctrl+Del
  void Print();                   // F9
  void SetCustomer(const QString& code, const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Clear();

  AppContext& ctx_;
  AccountLinks links_;
  QLineEdit* code_ = nullptr;   // Edit1
  QLineEdit* name_ = nullptr;   // Edit2
  QLineEdit* count_ = nullptr;  // Edit3
  QLineEdit* total_ = nullptr;  // Edit4
  QTableView* grid_ = nullptr;  // DBGrid1
  QSqlQueryModel* model_ = nullptr;
  QPushButton* pick_ = nullptr;    // BitBtn1
  QPushButton* settle_ = nullptr;  // BitBtn2
  QPushButton* print_ = nullptr;   // BitBtn3
  QPushButton* cancel_ = nullptr;  // BitBtn4
  std::optional<CustomerAccount> shown_account_;  // the bill shown, settled only while unchanged
};

}  // namespace cabdesk
