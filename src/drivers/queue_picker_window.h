// The queue picker "TForm23": the waiting drivers of one queue in turn order, a name search
// (Edit1, F1) and Enter on a row to choose. A driver who owes the agency DebtThreshold or more
// is refused and the picker stays open. Controls: GroupBox1, Label1, Edit1, DBGrid1 and a hidden
// BitBtn1 behind Esc.
#pragma once

#include <QDialog>
#include <optional>

#include "drivers/queue_picker.h"

class QLineEdit;
class QTableView;

namespace cabdesk {
struct AppContext;
class FormKeys;

class QueuePickerWindow : public QDialog {
 public:
  QueuePickerWindow(AppContext& ctx, QueueKind kind, QWidget* parent = nullptr);

  void Reload();
  void ChooseCurrent();
  const std::optional<QueuePick>& Picked() const { return picked_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& ctx_;
  QueueKind kind_;
  QLineEdit* search_ = nullptr;
  QTableView* grid_ = nullptr;
  std::optional<QueuePick> picked_;
};

}  // namespace cabdesk
