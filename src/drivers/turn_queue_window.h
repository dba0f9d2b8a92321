// The queue windows: "TForm22" with both queues side by side, "TForm53" with the out-of-city
// queue alone (one-part layout). Controls: GroupBox1/DBGrid1 in-city and GroupBox2/DBGrid2
// out-of-city ("TForm53": GroupBox1/DBGrid1 over the out-of-city queue); buttons BitBtn1 add
// (Ins), BitBtn2 move out-of-city (F1), BitBtn3 move in-city (F2), BitBtn4 remove out-of-city
// (F5), BitBtn5 remove in-city (F6), BitBtn6 cancel (Esc).
#pragma once

#include <QDialog>

#include "drivers/queue_windows.h"

class QPushButton;
class QTableView;

namespace cabdesk {
class FormKeys;

class TurnQueueWindow : public QDialog {
 public:
  TurnQueueWindow(AppContext& ctx, QueueLayout layout, DriverPicker pick_driver, QWidget* parent = nullptr);

  void Reload();
  void AddTurn();
  void MoveToEnd(QueueKind kind);
  void RemoveSelectedTurn(QueueKind kind);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTableView* GridOf(QueueKind kind) const;
  void Follow(QTableView* from, QTableView* to);

  AppContext& ctx_;
  QueueLayout layout_;
  DriverPicker pick_driver_;
  QTableView* in_city_ = nullptr;   // null in the one-part window
  QTableView* out_city_ = nullptr;
  FormKeys* keys_ = nullptr;
  bool following_ = false;
};

}  // namespace cabdesk
