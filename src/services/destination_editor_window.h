// TForm7: adds a tariff row ("ثبت اطلاعات") or corrects one ("اصلاح اطلاعات").
#pragma once

#include <QDialog>
#include <optional>

#include "services/destinations.h"
#include "ui/app_context.h"

class QLineEdit;
class QPushButton;

namespace cabdesk {

class DestinationEditorWindow : public QDialog {
 public:
  // Add mode without `editing`; edit mode with the row as it is now.
  DestinationEditorWindow(AppContext& ctx, const std::optional<DestinationRow>& editing, QWidget* parent = nullptr);

 private:
  bool CheckCode();
  void Save();
  void ClearAndSelectCode();

  AppContext& ctx_;
  std::optional<RememberedDestination> remembered_;
  QLineEdit* code_box_ = nullptr;    // MaskEdit1
  QLineEdit* source_box_ = nullptr;  // Edit1
  QLineEdit* target_box_ = nullptr;  // Edit2
  QLineEdit* price_box_ = nullptr;   // MaskEdit2
  QPushButton* save_button_ = nullptr;    // BitBtn1
  QPushButton* cancel_button_ = nullptr;  // BitBtn2
};

}  // namespace cabdesk
