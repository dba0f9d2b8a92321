/*
 * Edits one tariff row (code, source, target and price), either a new one or an existing row
 * passed to the constructor. Each box has a check registered with FormKeys. Save hands all four
 * texts to SaveDestination, which validates them again and returns a single result that decides
 * which box gets the cursor. remembered_ holds the edited row's original code, source and target;
 * it is passed to both the code check and the save, and it is empty in add mode.
 */
#include "services/destination_editor_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/data_words.h"
#include "services/service_words.h"
#include "services/settings_masks_widget.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace w = service_words;

DestinationEditorWindow::DestinationEditorWindow(AppContext& ctx, const std::optional<DestinationRow>& editing,
                                                 QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm7"), ctx);
  // The same caption titles the window and labels the save button.
  const QString caption = editing ? w::kEditorEditCaption : w::kEditorAddCaption;
  setWindowTitle(caption);

  auto make_box = [this](const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  code_box_ = make_box(QStringLiteral("MaskEdit1"));
  source_box_ = make_box(QStringLiteral("Edit1"));
  target_box_ = make_box(QStringLiteral("Edit2"));
  price_box_ = make_box(QStringLiteral("MaskEdit2"));
  MakeDigitMask(code_box_, 9);
  MakeDigitMask(price_box_, 9);
  save_button_ = new QPushButton(caption, this);
  save_button_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_button_ = new QPushButton(w::kCancelEsc, this);
  cancel_button_->setObjectName(QStringLiteral("BitBtn2"));

  auto* form = new QFormLayout;
  form->addRow(w::kEditorCodeLabel, code_box_);
  form->addRow(w::kEditorSourceLabel, source_box_);
  form->addRow(w::kEditorTargetLabel, target_box_);
  form->addRow(w::kEditorPriceLabel, price_box_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_button_);
  buttons->addWidget(cancel_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(save_button_, &QPushButton::clicked, this, &DestinationEditorWindow::Save);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetOrder({code_box_, source_box_, target_box_, price_box_});
  keys->SetMainButton(save_button_);
  keys->SetCancelButton(cancel_button_);
  keys->SetCheck(code_box_, [this] { return CheckCode(); });
  // Source and target only need some text, and spaces count. The price box is trimmed, so blanks
  // there count as empty.
  keys->SetCheck(source_box_, [this] {
    if (!source_box_->text().isEmpty()) return true;
    ctx_.prompter.Inform(w::kMsgSetSource);
    return false;
  });
  keys->SetCheck(target_box_, [this] {
    if (!target_box_->text().isEmpty()) return true;
    ctx_.prompter.Inform(w::kMsgSetTarget);
    return false;
  });
  keys->SetCheck(price_box_, [this] {
    if (!price_box_->text().trimmed().isEmpty()) return true;
    ctx_.prompter.Inform(w::kMsgSetPrice);
    return false;
  });
  keys->SetAskBeforeDiscard(true);
  keys->Install();

  if (editing) {
    // Kept so the checks can tell the row's own code and pair apart from another row's.
    remembered_ = RememberedDestination{editing->code, editing->source, editing->target};
    code_box_->setText(editing->code);
    source_box_->setText(editing->source);
    target_box_->setText(editing->target);
    price_box_->setText(editing->price);
  } else {
    // A database error while proposing a code falls back to 1, and the code check and the save
    // still test that code.
    long long proposed = 1;
    try {
      proposed = ProposedDestinationCode(ctx.db);
    } catch (const DbError&) {
    }
    code_box_->setText(QString::number(proposed));
  }
  FormKeys::FocusAndSelect(code_box_);
}

void DestinationEditorWindow::ClearAndSelectCode() {
  code_box_->clear();
  FormKeys::FocusAndSelect(code_box_);
}

// Converts the remembered text code to a number so that the check can accept an edited row that
// keeps its own code. A database error refuses the box without a message. An invalid code stays
// selected for retyping; a duplicate empties the box.
bool DestinationEditorWindow::CheckCode() {
  std::optional<long long> remembered;
  if (remembered_) remembered = ParseDestinationCode(remembered_->code);
  CodeCheck check = CodeCheck::kInvalid;
  try {
    check = CheckDestinationCode(ctx_.db, code_box_->text(), remembered);
  } catch (const DbError&) {
    return false;
  }
  switch (check) {
    case CodeCheck::kOk:
      return true;
    case CodeCheck::kInvalid:
      ctx_.prompter.Inform(w::kMsgSetDestinationCode);
      FormKeys::FocusAndSelect(code_box_);
      return false;
    case CodeCheck::kDuplicate:
      ctx_.prompter.Inform(w::kMsgDuplicateCode);
      ClearAndSelectCode();
      return false;
  }
  // Reached only for a value outside the enum.
  return false;
}

void DestinationEditorWindow::Save() {
  const DestinationInput input{code_box_->text(), source_box_->text(), target_box_->text(), price_box_->text()};
  // The window closes only on kSaved; every other result leaves it open with the typed values.
  switch (SaveDestination(ctx_.db, input, remembered_)) {
    case DestinationSaveResult::kSaved:
      accept();
      return;
    case DestinationSaveResult::kMissingData:
      // The message names the box that is missing, and the cursor goes to it.
      RefuseField(ctx_.prompter, input.target.trimmed().isEmpty() ? target_box_ : price_box_, w::kMsgEnterExactly);
      return;
    case DestinationSaveResult::kInvalidCode:
      RefuseField(ctx_.prompter, code_box_, w::kMsgSetDestinationCode);
      return;
    case DestinationSaveResult::kDuplicateCode:
      // A duplicate code is emptied before the message, as CheckCode does.
      code_box_->clear();
      RefuseField(ctx_.prompter, code_box_, w::kMsgDuplicateCode);
      return;
    case DestinationSaveResult::kDuplicatePair:
      RefuseField(ctx_.prompter, target_box_, w::kMsgDuplicateDestination);
      return;
    case DestinationSaveResult::kFailed:
      // Rolled back; the window stays open with what the operator typed.
      ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
      return;
  }
}

}  // namespace cabdesk
