// The leave window "TForm30": DBGrid1 (open leaves and those begun or ended on the working
// date), the search boxes Edit1 (name, F1) and Edit2 (family) in GroupBox1, BitBtn1 send on
// leave (Ins), BitBtn2 back at the agency (Enter), BitBtn3 delete (Del, system manager only),
// BitBtn4 cancel (Esc). Times come from the context's clock.
#pragma once

#include <QDialog>

#include "drivers/queue_windows.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cabdesk {

class LeaveWindow : public QDialog {
 public:
  LeaveWindow(AppContext& ctx, DriverPicker pick_driver, QWidget* parent = nullptr);

  // Reloads the list and clears both search boxes.
  void Reload();
  void SendDriverOnLeave();
  void ReturnSelected();
  void DeleteSelected();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Search();
  // Another desk changed leaves or drivers: the list is read again under the search typed, on
  // the same leave wherever it now is (on the same row number when that leave is gone).
  void FollowOtherDesks();

  AppContext& ctx_;
  DriverPicker pick_driver_;
  QTableView* grid_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* family_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace cabdesk
