// The night list window "TForm13": DBGrid1 (driver code and name), BitBtn1 add (Ins), BitBtn2
// move to the end (Enter), BitBtn3 remove (Del), BitBtn4 cancel (Esc). A system manager may add,
// move and remove; a normal user may only add.
#pragma once

#include <QDialog>

#include "drivers/queue_windows.h"

class QPushButton;
class QTableView;

namespace cabdesk {

class NightQueueWindow : public QDialog {
 public:
  NightQueueWindow(AppContext& ctx, DriverPicker pick_driver, QWidget* parent = nullptr);

  void Reload();
  void Add();
  void MoveToEnd();
  void Remove();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& ctx_;
  DriverPicker pick_driver_;
  QTableView* grid_ = nullptr;
  QPushButton* move_ = nullptr;
  QPushButton* remove_ = nullptr;
};

}  // namespace cabdesk
