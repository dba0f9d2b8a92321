// The user editor: creates a user, or changes a user's password and permissions. The old
// password (the signed-in user's when creating, the edited user's when editing) must be
// confirmed before anything can be saved.
#pragma once

#include <QDialog>
#include <array>

#include "shell/users.h"
#include "ui/app_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace cabdesk {
class FormKeys;

class UserEditorDialog : public QDialog {
 public:
  // Create mode when `edited` is empty.
  UserEditorDialog(AppContext& ctx, std::optional<UserRow> edited, QWidget* parent = nullptr);

  void Save();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static bool CheckTypeText(const QString& type_text);
  bool CheckType();
  // The box a refused save (UserSaveResult::kInvalid) is about.
  QWidget* InvalidBox() const;
  bool CheckOldPassword();
  bool CheckNewPassword();
  void RepeatEntered();
  QString BoxesString() const;

  AppContext& ctx_;
  std::optional<UserRow> edited_;
  bool old_password_confirmed_ = false;
  QComboBox* type_ = nullptr;
  QLineEdit* old_password_ = nullptr;
  QLineEdit* user_name_ = nullptr;
  QLineEdit* new_password_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  QGroupBox* frame_ = nullptr;
  std::array<QCheckBox*, 12> boxes_{};
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  FormKeys* keys_ = nullptr;
};

}  // namespace cabdesk
