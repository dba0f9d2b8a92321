/*
 * Builds the subscription editor: a code, name, family name, five telephones, a date and an
 * address, filled from an existing row in edit mode or with the proposed code and the work date in
 * add mode. Whether the dialog is in add or edit mode depends only on whether the constructor set
 * origin_. FormKeys runs the checks on the code, family and date boxes. The save button gathers
 * every box into a SubscriptionForm and passes it to SaveNewSubscription or
 * SaveSubscriptionChanges. On success the dialog closes with accept; otherwise a message is shown
 * and, for most results, the cursor goes back to the box at fault.
 */
#include "customers/subscription_editor_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "customers/customer_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace cw = customer_words;

namespace {

// Digit boxes take ASCII, Persian and Arabic-Indic digits (converted when saved), up to `length`.
QLineEdit* DigitBox(const QString& name, int length, QWidget* parent) {
  // The box is laid out left to right so digits typed in a right-to-left window keep their order.
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(length);
  e->setLayoutDirection(Qt::LeftToRight);
  // The pattern allows from zero to `length` digits, so a partly typed number is accepted while
  // typing. For example, length 9 gives {0,9}. The validator is parented to the box, so it is
  // deleted with it.
  e->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]{0,%1}").arg(length)), e));
  return e;
}

// Free text with no validator; trimming and emptiness are judged by the checks and the save
// functions.
QLineEdit* TextBox(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

// origin_ must be set before IsAddMode is first called (caption), and every box must exist before
// keys_ is given the order and checks.
SubscriptionEditorWindow::SubscriptionEditorWindow(AppContext& ctx, const std::optional<CustomerRow>& row,
                                                   long long proposed_code,
                                                   std::function<void(const CustomerQuery&)> show_in_list,
                                                   QWidget* parent)
    : QDialog(parent), ctx_(ctx), show_in_list_(std::move(show_in_list)) {
  PrepareDialog(this, QStringLiteral("TForm9"), ctx);
  code_ = DigitBox(QStringLiteral("MaskEdit1"), 9, this);
  name_ = TextBox(QStringLiteral("Edit1"), this);
  family_ = TextBox(QStringLiteral("Edit2"), this);
  // The telephone boxes are named MaskEdit2 to MaskEdit6 and take up to 12 digits each.
  for (int i = 0; i < 5; ++i) tel_[i] = DigitBox(QStringLiteral("MaskEdit%1").arg(i + 2), 12, this);
  // Four digits of year required, month and day digits optional; the mask's digit positions take
  // Persian digits too (converted when saved).
  date_ = new QLineEdit(this);
  date_->setObjectName(QStringLiteral("MaskEdit7"));
  date_->setLayoutDirection(Qt::LeftToRight);
  date_->setInputMask(QStringLiteral("9999/00/00;_"));
  address_ = new QPlainTextEdit(this);
  address_->setObjectName(QStringLiteral("Memo1"));
  // Tab leaves the memo instead of being typed into it.
  address_->setTabChangesFocus(true);
  address_->setFixedHeight(60);
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(cw::kButtonCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));

  auto* form = new QFormLayout;
  // labels and fields are parallel arrays of 10 entries, and label i is named Label(i+1); adding a
  // box means changing both arrays and the loop count.
  const QString labels[] = {cw::kLabelCode, cw::kLabelName, cw::kLabelFamily, cw::kLabelTel1, cw::kLabelTel2,
                            cw::kLabelTel3, cw::kLabelTel4, cw::kLabelTel5, cw::kLabelDate, cw::kLabelAddress};
  QWidget* fields[] = {code_, name_, family_, tel_[0], tel_[1], tel_[2], tel_[3], tel_[4], date_, address_};
  for (int i = 0; i < 10; ++i) {
    auto* label = new QLabel(labels[i], this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    form->addRow(label, fields[i]);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  if (row) {
    // The row as it was when opened; SaveSubscriptionChanges uses it to find the row and to tell
    // whether the code changed.
    origin_ = SubscriptionOrigin{row->r, row->code, row->name, row->family, row->tel};
    code_->setText(row->code);
    name_->setText(row->name);
    family_->setText(row->family);
    const QString tels[] = {row->tel, row->tel2, row->tel3, row->tel4, row->tel5};
    for (int i = 0; i < 5; ++i) tel_[i]->setText(tels[i]);
    date_->setText(row->tarekh_e);
    address_->setPlainText(row->address);
  } else {
    code_->setText(QString::number(proposed_code));
    date_->setText(ctx.state.work_date);
  }
  // One caption serves as both the window title and the save button's text.
  const QString caption = IsAddMode() ? cw::kCreateCaption : cw::kEditCaption;
  setWindowTitle(caption);
  save_->setText(caption);

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetOrder({code_, name_, family_, tel_[0], tel_[1], tel_[2], tel_[3], tel_[4], date_, address_});
  keys_->SetMainButton(save_);
  keys_->SetCancelButton(cancel_);
  // Each check returns false to refuse its box; CheckCode clears and refocuses the box itself
  // through RefuseCode.
  keys_->SetCheck(code_, [this] { return CheckCode(); });
  keys_->SetCheck(family_, [this] { return CheckFamily(); });
  keys_->SetCheck(date_, [this] { return CheckDate(); });
  keys_->OnEnter(address_, [this] { AddressEnter(); });
  keys_->OnCtrl(date_, [this] { FormKeys::FocusAndSelect(tel_[2]); });
  keys_->OnCtrl(save_, [this] { address_->setFocus(); });
  keys_->SetAskBeforeDiscard(true);
  keys_->Install();

  connect(save_, &QPushButton::clicked, this, &SubscriptionEditorWindow::Save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The code box is focused after the base class has shown the dialog, so it is selected each time
// the dialog appears.
void SubscriptionEditorWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormKeys::FocusAndSelect(code_);
}

// Takes the text as typed, with no trimming and no digit conversion; the save functions do that.
SubscriptionForm SubscriptionEditorWindow::Gather() const {
  SubscriptionForm f;
  f.code = code_->text();
  f.name = name_->text();
  f.family = family_->text();
  for (int i = 0; i < 5; ++i) f.tel[i] = tel_[i]->text();
  f.address = address_->toPlainText();
  f.tarekh_e = date_->text();
  return f;
}

void SubscriptionEditorWindow::RefuseCode(const QString& message) {
  ctx_.prompter.Inform(message);
  code_->clear();
  FormKeys::FocusAndSelect(code_);
}

bool SubscriptionEditorWindow::CheckCode() {
  // A blank code is refused silently, with no message.
  if (code_->text().trimmed().isEmpty()) return false;  // a blank code: Enter does nothing
  const std::optional<long long> code = ParseCustomerCode(code_->text());
  if (!code) {
    RefuseCode(cw::kMsgEnterExactly);
    return false;
  }
  // The codes are compared as numbers, so an unchanged code typed with other digit forms or
  // leading zeros is not taken for another customer's. value_or(-1) makes any code count as
  // changed when the original cannot be parsed.
  const bool changed = IsAddMode() || *code != ParseCustomerCode(origin_->code).value_or(-1);
  bool taken = false;
  try {
    // Short-circuit: an unchanged code in edit mode is never queried.
    taken = changed && CustomerCodeTaken(ctx_.db, *code);
  } catch (const DbError&) {
    // The save checks again and reports a database that cannot be read.
  }
  if (taken) {
    RefuseCode(cw::kMsgDuplicateCode);
    return false;
  }
  return true;
}

bool SubscriptionEditorWindow::CheckFamily() {
  // A family name of blanks only counts as empty.
  if (!family_->text().trimmed().isEmpty()) return true;
  ctx_.prompter.Inform(cw::kMsgEnterFamily);
  return false;
}

bool SubscriptionEditorWindow::CheckDate() {
  // Text with every mask digit filled is 10 characters long, for example 1402/05/09; one with the
  // day left blank comes back shorter and is refused.
  if (date_->text().trimmed().size() == 10) return true;
  ctx_.prompter.Inform(cw::kMsgBadDate);
  return false;
}

void SubscriptionEditorWindow::AddressEnter() {
  // Enter on an empty address leaves the cursor in it.
  if (address_->toPlainText().trimmed().isEmpty()) return;
  save_->setFocus();
}

void SubscriptionEditorWindow::Save() {
  // Everything is checked again by the save functions, whatever the box checks allowed.
  const SubscriptionForm form = Gather();
  const SubscriptionSaveResult result =
      IsAddMode() ? SaveNewSubscription(ctx_.db, form) : SaveSubscriptionChanges(ctx_.db, form, *origin_);
  switch (result) {
    case SubscriptionSaveResult::kSaved:
      accept();
      return;
    case SubscriptionSaveResult::kIncomplete:
      // The message names the box that is missing, and the cursor goes to it.
      RefuseField(ctx_.prompter, form.family.trimmed().isEmpty() ? static_cast<QWidget*>(family_) : address_,
                  cw::kMsgEnterExactly);
      return;
    case SubscriptionSaveResult::kBadCode:
      code_->clear();
      RefuseField(ctx_.prompter, code_, cw::kMsgEnterExactly);
      return;
    case SubscriptionSaveResult::kDuplicateCode:
      code_->clear();
      RefuseField(ctx_.prompter, code_, cw::kMsgDuplicateCode);
      return;
    case SubscriptionSaveResult::kDuplicateSubscriber:
      // The dialog stays open, and the list behind shows the whole register so the operator can
      // see the existing subscriber: AllCustomersQuery in add mode, kSqlAllByCode without binds in
      // edit mode. Nothing is shown when no callback was given.
      if (show_in_list_) show_in_list_(IsAddMode() ? AllCustomersQuery() : CustomerQuery{cw::kSqlAllByCode, {}});
      code_->setFocus();
      ctx_.prompter.Inform(IsAddMode() ? cw::kMsgDuplicateSubscriberAdd : cw::kMsgDuplicateSubscriberEdit);
      return;
    case SubscriptionSaveResult::kMissing:
      // Nothing was written and the dialog stays open.
      ctx_.prompter.Inform(cw::kMsgCustomerGone);
      return;
    case SubscriptionSaveResult::kFailed:
      // The cause is read from the database after the save's failure and added to the message.
      ctx_.prompter.Inform(WithFailureCause(cw::kMsgSaveFailed, LastFailureCause(ctx_.db)));
      return;
  }
}

}  // namespace cabdesk
