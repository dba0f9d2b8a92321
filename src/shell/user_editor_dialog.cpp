/*
 * Builds the modal dialog that creates a user or, when given an existing UserRow, changes that
 * user's password and permission boxes, then passes the fields to CreateUser or UpdateUser.
 * Nothing is saved until CheckOldPassword has matched the old-password box against the stored hash
 * of the edited user (edit mode) or the signed-in user (create mode). That check sets
 * old_password_confirmed_ and enables the save button. FormKeys receives checks for the type,
 * old-password and new-password boxes and an Enter handler for the repeat box. After a successful
 * edit of the operator's own record, Save also copies the new rights into the signed-in state.
 */
#include "shell/user_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/data_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "shell/shell_words.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

UserEditorDialog::UserEditorDialog(AppContext& ctx, std::optional<UserRow> edited, QWidget* parent)
    : QDialog(parent), ctx_(ctx), edited_(std::move(edited)) {
  PrepareDialog(this, QStringLiteral("TForm4"), ctx);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("ComboBox1"));
  FormKeys::RestrictToList(type_);
  old_password_ = new QLineEdit(this);
  old_password_->setObjectName(QStringLiteral("Edit1"));
  old_password_->setEchoMode(QLineEdit::Password);
  user_name_ = new QLineEdit(this);
  user_name_->setObjectName(QStringLiteral("Edit2"));
  new_password_ = new QLineEdit(this);
  new_password_->setObjectName(QStringLiteral("Edit3"));
  new_password_->setEchoMode(QLineEdit::Password);
  new_password_->setToolTip(words::kEditorPasswordTip);
  repeat_ = new QLineEdit(this);
  repeat_->setObjectName(QStringLiteral("Edit4"));
  repeat_->setEchoMode(QLineEdit::Password);
  repeat_->setToolTip(words::kEditorPasswordTip);

  auto* form = new QFormLayout;
  form->addRow(words::kEditorTypeLabel, type_);
  form->addRow(words::kEditorOldPasswordLabel, old_password_);
  form->addRow(words::kEditorUserNameLabel, user_name_);
  form->addRow(words::kEditorNewPasswordLabel, new_password_);
  form->addRow(words::kEditorRepeatLabel, repeat_);

  frame_ = new QGroupBox(words::kEditorFrame, this);
  frame_->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(frame_);
  // Two boxes per grid row: index i goes to row i/2, column i%2. Index 4 therefore sits at row 2,
  // column 0, and the twelve boxes fill six rows; object names run CheckBox1 to CheckBox12.
  for (int i = 0; i < 12; ++i) {
    boxes_[i] = new QCheckBox(words::kPermissionCaptions[i], frame_);
    boxes_[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    grid->addWidget(boxes_[i], i / 2, i % 2);
  }
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(words::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(frame_);
  root->addLayout(buttons);

  // Prepare the mode.
  const bool create = !edited_.has_value();
  const QString caption = create ? words::kEditorCreateCaption : words::kEditorEditCaption;
  setWindowTitle(caption);
  save_->setText(caption);
  // Save starts disabled; only a confirmed old password (CheckOldPassword or RepeatEntered)
  // enables it.
  save_->setEnabled(false);
  if (create) {
    type_->addItems({words::kUserTypeOrdinary, words::kUserTypeAdministrator});
    // Index -1 leaves no type chosen, so CheckType and CreateUser refuse the form until the
    // operator picks one of the two entries.
    type_->setCurrentIndex(-1);
    frame_->setEnabled(true);
  } else {
    // Type 1 shows the administrator text, and every other value, including the -1 of an
    // undecodable Type, shows kUserTypeOrdinaryShown. The box is then locked, so the type cannot
    // change in edit mode.
    type_->addItem(edited_->type == 1 ? words::kUserTypeAdministrator : words::kUserTypeOrdinaryShown);
    type_->setEnabled(false);
    user_name_->setText(edited_->user_name);
    user_name_->setEnabled(false);
    // Character i of the decoded MG string checks box i only when it is "1". A "2", or a string
    // shorter than twelve where mid returns an empty string, leaves the box unchecked.
    for (int i = 0; i < 12; ++i) boxes_[i]->setChecked(edited_->permissions.mid(i, 1) == QLatin1String("1"));
    // For an ordinary user the boxes are shown but locked; Save still writes their current states
    // back through BoxesString.
    frame_->setEnabled(edited_->type == 1);
  }

  connect(save_, &QPushButton::clicked, this, &UserEditorDialog::Save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  keys_ = new FormKeys(this, FocusColorOf(ctx));
  // Tab order: the five fields, then the twelve boxes in index order, then save.
  std::vector<QWidget*> order = {type_, old_password_, user_name_, new_password_, repeat_};
  for (QCheckBox* b : boxes_) order.push_back(b);
  order.push_back(save_);
  keys_->SetOrder(order);
  keys_->SetMainButton(save_);
  keys_->SetCancelButton(cancel_);
  keys_->SetCheck(type_, [this] { return CheckType(); });
  keys_->SetCheck(old_password_, [this] { return CheckOldPassword(); });
  keys_->SetCheck(new_password_, [this] { return CheckNewPassword(); });
  keys_->OnEnter(repeat_, [this] { RepeatEntered(); });
  keys_->OnCtrl(boxes_[0], [this] { FormKeys::FocusAndSelect(repeat_); });
  keys_->SetAskBeforeDiscard(true);
  keys_->Install();
}

void UserEditorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // In edit mode the name and type are locked, so the first thing to enter is the old password.
  if (edited_) FormKeys::FocusAndSelect(old_password_);
  else type_->setFocus();
}

bool UserEditorDialog::CheckTypeText(const QString& t) {
  return t == words::kUserTypeOrdinary || t == words::kUserTypeAdministrator;
}

bool UserEditorDialog::CheckType() { return CheckTypeText(type_->currentText()); }

bool UserEditorDialog::CheckOldPassword() {
  // Create mode confirms the signed-in operator's own password; edit mode confirms the edited
  // user's password.
  const QString owner = edited_ ? edited_->user_name : ctx_.state.current_user_name;
  bool ok = false;
  try {
    const auto row = FindUser(ctx_.db, owner);
    // A missing row or a DbError counts the same as a wrong password.
    ok = row && VerifyPassword(row->stored_password, old_password_->text());
  } catch (const DbError&) {
    ok = false;
  }
  // A failure also revokes an earlier confirmation, so a correct entry followed by a wrong one
  // disables save again.
  if (!ok) {
    ctx_.prompter.Inform(words::kMsgWrongOldPassword, PromptIcon::kWarning);
    old_password_->clear();
    old_password_confirmed_ = false;
    save_->setEnabled(false);
    old_password_->setFocus();
    return false;
  }
  old_password_confirmed_ = true;
  save_->setEnabled(true);
  return true;
}

bool UserEditorDialog::CheckNewPassword() {
  if (new_password_->text().isEmpty()) {
    ctx_.prompter.Inform(words::kMsgEnterPassword, PromptIcon::kWarning);
    return false;
  }
  return true;
}

void UserEditorDialog::RepeatEntered() {
  const QString a = new_password_->text();
  // All three conditions are needed. For example, a matching pair typed before the old password is
  // confirmed still shows kMsgWrong and returns focus to the new-password box.
  if (!a.isEmpty() && a == repeat_->text() && old_password_confirmed_) {
    save_->setEnabled(true);
    // An ordinary edited user's boxes are locked, so focus goes straight to save. Otherwise it
    // goes to the first box when enabled, or to save.
    if (edited_ && edited_->type == 0) save_->setFocus();
    else FormKeys::FocusAndSelect(boxes_[0]->isEnabled() ? static_cast<QWidget*>(boxes_[0]) : save_);
    return;
  }
  ctx_.prompter.Inform(words::kMsgWrong, PromptIcon::kWarning);
  FormKeys::FocusAndSelect(new_password_);
}

QString UserEditorDialog::BoxesString() const {
  // Box states in index order. With only boxes 0 and 2 checked, PermissionString gives
  // "121222222222".
  std::array<bool, 12> checked{};
  for (int i = 0; i < 12; ++i) checked[i] = boxes_[i]->isChecked();
  return PermissionString(checked);
}

QWidget* UserEditorDialog::InvalidBox() const {
  // The boxes CreateUser and UpdateUser check, in the window's order.
  if (!edited_ && !CheckTypeText(type_->currentText())) return type_;
  if (user_name_->text().isEmpty()) return user_name_;
  if (new_password_->text().isEmpty()) return new_password_;
  return repeat_;  // empty, or not the same as the new password
}

void UserEditorDialog::Save() {
  // Save is also reachable as the FormKeys main button, so the confirmation is checked here as
  // well as through the button's enabled state.
  if (!old_password_confirmed_) return;
  if (!edited_) {
    switch (CreateUser(ctx_.db, type_->currentText(), user_name_->text(), new_password_->text(), repeat_->text(),
                       BoxesString())) {
      case UserSaveResult::kInvalid:
        RefuseField(ctx_.prompter, InvalidBox(), words::kMsgEnterExactly);
        return;
      case UserSaveResult::kDuplicateName:
        RefuseField(ctx_.prompter, user_name_, words::kMsgDuplicateUser);
        return;
      case UserSaveResult::kFailed:
        // The database's last failure cause is appended to the message, and the dialog stays open
        // for another attempt.
        ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
        return;
      case UserSaveResult::kSaved:
        accept();
        return;
    }
    return;
  }
  switch (UpdateUser(ctx_.db, edited_->r, user_name_->text(), new_password_->text(), repeat_->text(), BoxesString())) {
    case UserSaveResult::kInvalid:
      RefuseField(ctx_.prompter, InvalidBox(), words::kMsgEnterExactly);
      return;
    case UserSaveResult::kDuplicateName:
      return;
    case UserSaveResult::kFailed:
      ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
      return;
    case UserSaveResult::kSaved:
      break;
  }
  // The edited rights become the signed-in user's rights only when he edited his own record.
  if (edited_->user_name.compare(ctx_.state.current_user_name, Qt::CaseInsensitive) == 0) {
    // Copied from the edited row; UpdateUser never changes the type.
    ctx_.state.current_user_type = edited_->type;
    ApplyPermissions(ctx_.state, BoxesString());
  }
  accept();
}

}  // namespace cabdesk
