// The uninsured drivers window "TForm38": DBGrid1 (drivers whose insurance ended before the
// working date), BitBtn1 print (F9) and BitBtn2 cancel (Esc).
#pragma once

#include <QDialog>

#include "drivers/queue_windows.h"

class QTableView;

namespace cabdesk {

class UninsuredWindow : public QDialog {
 public:
  UninsuredWindow(AppContext& ctx, UninsuredPrintHook print, QWidget* parent = nullptr);

  void Reload();
  // Hands the listed drivers to the print hook; nothing on an empty list.
  void Print();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& ctx_;
  UninsuredPrintHook print_;
  QTableView* grid_ = nullptr;
};

}  // namespace cabdesk
