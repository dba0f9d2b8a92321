// The driver account window "TForm25": the chosen driver's open services with a fare, the four
// totals and the net with its red label; settling, the printed bill and the paid commissions.
#pragma once

#include <QDialog>

#include "accounts/account_windows.h"
#include "accounts/driver_settlement.h"
#include "ui/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cabdesk {
class RowTableModel;

class DriverAccountWindow : public QDialog {
 public:
  DriverAccountWindow(AppContext& ctx, AccountLinks links, QWidget* parent = nullptr);

  // Ins: the driver picker, then ShowDriverAccount.
  void ChooseDriver();
  // Shows the account of the driver in the code box (nothing with an empty box).
  void ShowDriverAccount();
  // Ctrl+Del: asks, then settles in one transaction.
  void Settle();
  // F9: the bill of the open services, previewed at 0.9.
  void Print();
  // Enter: the paid commissions window of the driver.
  void OpenPaidCommissions();
  // Fills the code and name boxes as the picker does (used by the picker and by tests).
  void SetDriver(const QString& code, const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Clear();
  void SetNetLabel(bool pay_to_driver);

  AppContext& ctx_;
  AccountLinks links_;
  bool pay_to_driver_ = false;
  std::optional<DriverAccount> shown_account_;  // the totals shown, settled only while unchanged
  QLineEdit* code_ = nullptr;        // Edit1
  QLineEdit* name_ = nullptr;        // Edit2
  QLineEdit* count_ = nullptr;       // Edit3
  QLineEdit* commission_ = nullptr;  // Edit4
  QLineEdit* fares_ = nullptr;       // Edit5
  QLineEdit* net_ = nullptr;         // Edit6, the only editable box
  QLabel* net_label_ = nullptr;      // Label6, red
  QTableView* grid_ = nullptr;       // DBGrid1
  RowTableModel* model_ = nullptr;
  QPushButton* pick_ = nullptr;      // BitBtn1
  QPushButton* settle_ = nullptr;    // BitBtn2
  QPushButton* paid_ = nullptr;      // BitBtn3
  QPushButton* cancel_ = nullptr;    // BitBtn4
};

}  // namespace cabdesk
