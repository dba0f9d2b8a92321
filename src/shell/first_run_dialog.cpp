/*
 * A modal form for the first administrator, with a name, a password and its repeat. Create accepts
 * the dialog only when all three are filled and the two passwords match, and the caller reads
 * UserName and Password afterwards. FormKeys is given the field order, the main and cancel buttons
 * and a check for each field.
 */
#include "shell/first_run_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/shell_words.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

FirstRunDialog::FirstRunDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("FirstRunDialog"), ctx, false);
  setWindowTitle(words::kFirstRunCaption);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("Edit1"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("Edit2"));
  password_->setEchoMode(QLineEdit::Password);
  repeat_ = new QLineEdit(this);
  repeat_->setObjectName(QStringLiteral("Edit3"));
  repeat_->setEchoMode(QLineEdit::Password);
  create_ = new QPushButton(words::kFirstRunCreate, this);
  create_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(words::kButtonCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* form = new QFormLayout;
  form->addRow(words::kEditorUserNameLabel, name_);
  form->addRow(words::kEditorNewPasswordLabel, password_);
  form->addRow(words::kEditorRepeatLabel, repeat_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(create_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addWidget(new QLabel(words::kFirstRunIntro, this));
  root->addLayout(form);
  root->addLayout(buttons);
  connect(create_, &QPushButton::clicked, this, &FirstRunDialog::CreateClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetOrder({name_, password_, repeat_});
  keys->SetMainButton(create_);
  keys->SetCancelButton(cancel_);
  // The name check fails without any message; only the password check warns the operator.
  keys->SetCheck(name_, [this] { return !name_->text().trimmed().isEmpty(); });
  keys->SetCheck(password_, [this] {
    if (!password_->text().isEmpty()) return true;
    ctx_.prompter.Inform(words::kMsgEnterPassword, PromptIcon::kWarning);
    return false;
  });
  keys->Install();
}

QString FirstRunDialog::UserName() const { return name_->text().trimmed(); }
// Unlike the name, the password is not trimmed, so leading and trailing spaces are part of it.
QString FirstRunDialog::Password() const { return password_->text(); }

void FirstRunDialog::CreateClicked() {
  // A name of only spaces counts as empty because UserName trims it; the two password fields are
  // tested exactly as typed.
  if (UserName().isEmpty() || password_->text().isEmpty() || repeat_->text().isEmpty()) {
    ctx_.prompter.Inform(words::kMsgEnterExactly, PromptIcon::kWarning);
    return;
  }
  if (password_->text() != repeat_->text()) {
    ctx_.prompter.Inform(words::kMsgWrong, PromptIcon::kWarning);
    // On a mismatch the first password is focused and selected for retyping, while the repeat
    // keeps its text.
    FormKeys::FocusAndSelect(password_);
    return;
  }
  accept();
}

}  // namespace cabdesk
