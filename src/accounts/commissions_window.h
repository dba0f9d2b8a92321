// The drivers' commissions window: the drivers due to pay their commission, or all drivers with
// their balances. Read-only.
#pragma once

#include <QDialog>

#include "ui/app_context.h"

class QGroupBox;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class CommissionsWindow : public QDialog {
 public:
  explicit CommissionsWindow(AppContext& ctx, QWidget* parent = nullptr);

  void ShowDue();  // F1
  void ShowAll();  // F2

 private:
  void Show(bool due);

  AppContext& ctx_;
  QGroupBox* group_ = nullptr;  // GroupBox1
  QTableView* grid_ = nullptr;
  QSqlQueryModel* model_ = nullptr;
  QPushButton* due_ = nullptr;     // BitBtn1
  QPushButton* all_ = nullptr;     // BitBtn2
  QPushButton* cancel_ = nullptr;  // BitBtn3
};

}  // namespace cabdesk
