// The driver editor (TForm11): registers a new driver or corrects an absent one.
#pragma once

#include <QDialog>
#include <optional>

#include "drivers/driver_entry.h"
#include "drivers/driver_register.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cabdesk {
struct AppContext;
class FormKeys;

class DriverEditorWindow : public QDialog {
 public:
  // Without a row the editor adds a driver; with one it corrects that driver.
  DriverEditorWindow(AppContext& ctx, const std::optional<DriverRow>& row, QWidget* parent = nullptr);

  bool Editing() const { return former_.has_value(); }
  DriverForm Form() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* Line(const QString& name, const QString& label, int row);
  bool CheckCode();
  bool CheckField(DriverField field, QWidget* w);
  void Save();
  void RefuseCode();
  QWidget* FieldBox(DriverField field) const;

  AppContext& ctx_;
  std::optional<FormerDriver> former_;
  QLineEdit *code_, *name_, *family_, *sh_sh_, *np_, *type_, *num_b_, *color_, *number_g_, *tp_b_, *tel_, *tel2_,
      *tarekh_h_;
  QPlainTextEdit *number_m_, *address_;
  QPushButton *save_, *cancel_;
  FormKeys* keys_;
};

}  // namespace cabdesk
