/*
 * Builds the dialog that adds one driver or edits one. It is a grid of labelled boxes, each
 * limited to its kind of input, filled either from the given row or with a proposed code and the
 * work date. FormKeys is given the tab order, the save and cancel buttons, and a check for each
 * box that has one. Save collects the boxes into a DriverForm and passes it to EditDriver when
 * former_ is set, otherwise to AddDriver. Each refusal becomes a message, with the cursor moved to
 * the box at fault.
 */
#include "drivers/driver_editor_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/database.h"
#include "data/text_forms.h"
#include "drivers/driver_words.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace w = drivers::words;

namespace {

// ASCII, Persian and Arabic-Indic digits, so a validator built from this class accepts digits from
// any keyboard layout.
const QString kDigit = QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]");

void DigitsOnly(QLineEdit* e, int length) {
  // Every digit form is one UTF-16 unit, so the limit counts digits whichever form is typed.
  e->setMaxLength(length);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(kDigit + QStringLiteral("*")), e));
}

// A date field in the form yyyy/mm/dd: digits of any form are typed, the separators are put in
// their places as the digits come.
void DateField(QLineEdit* e) {
  e->setMaxLength(10);
  e->setPlaceholderText(QStringLiteral("____/__/__"));
  // textEdited fires only for user edits, so the setText below does not run this handler again.
  // For example, typing 14020315 gives 1402/03/15, and six digits such as 140203 give 1402/03.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& typed) {
    QString digits;
    for (const QChar c : ToAsciiDigits(typed)) {
      // isDigit also accepts other scripts' digits, so the check below 128 keeps only ASCII digits
      // after conversion. That drops any typed slashes and letters before the separators are put
      // back.
      if (c.isDigit() && c.unicode() < 128) digits += c;
    }
    digits.truncate(8);
    QString text = digits.left(4);
    if (digits.size() > 4) text += QLatin1Char('/') + digits.mid(4, 2);
    if (digits.size() > 6) text += QLatin1Char('/') + digits.mid(6);
    // The text is set only when it changed, so an edit that already fits the form is left as
    // typed.
    if (text != typed) e->setText(text);
  });
}

QString PlainText(const QPlainTextEdit* e) { return e->toPlainText(); }

}  // namespace

QLineEdit* DriverEditorWindow::Line(const QString& name, const QString& label, int row) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  // The grid is found by its object name. The constructor must name it and add it under this
  // window's layout before the first call.
  auto* grid = static_cast<QGridLayout*>(findChild<QGridLayout*>(QStringLiteral("Fields")));
  grid->addWidget(new QLabel(label, this), row, 0);
  grid->addWidget(e, row, 1);
  return e;
}

DriverEditorWindow::DriverEditorWindow(AppContext& ctx, const std::optional<DriverRow>& row, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm11"), ctx);
  auto* fields = new QGridLayout;
  fields->setObjectName(QStringLiteral("Fields"));
  auto* outer = new QVBoxLayout(this);
  // This line must come before any Line call: only after it does the grid become a descendant of
  // this window that findChild can see.
  outer->addLayout(fields);

  code_ = Line(QStringLiteral("MaskEdit1"), w::kEditorCodeLabel, 0);
  DigitsOnly(code_, kDriverCodeDigits);
  name_ = Line(QStringLiteral("Edit1"), w::kEditorNameLabel, 1);
  family_ = Line(QStringLiteral("Edit2"), w::kEditorFamilyLabel, 2);
  sh_sh_ = Line(QStringLiteral("MaskEdit2"), w::kEditorBirthLabel, 3);
  DigitsOnly(sh_sh_, kBirthCertificateDigits);
  np_ = Line(QStringLiteral("Edit3"), w::kEditorFatherLabel, 4);
  type_ = Line(QStringLiteral("Edit4"), w::kEditorCarTypeLabel, 5);
  num_b_ = Line(QStringLiteral("Edit5"), w::kEditorInsuranceLabel, 6);
  // The insurance number accepts digits of any form and dots, with no length limit.
  num_b_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(%1|\\.)*").arg(kDigit)), num_b_));
  color_ = Line(QStringLiteral("Edit6"), w::kEditorColorLabel, 7);
  number_g_ = Line(QStringLiteral("MaskEdit3"), w::kEditorLicenceLabel, 8);
  DigitsOnly(number_g_, kLicenceDigits);
  tp_b_ = Line(QStringLiteral("MaskEdit4"), w::kEditorInsuranceEndLabel, 9);
  DateField(tp_b_);
  tel_ = Line(QStringLiteral("MaskEdit5"), w::kEditorTelLabel, 10);
  DigitsOnly(tel_, kTelDigits);
  tel2_ = Line(QStringLiteral("MaskEdit6"), w::kEditorMobileLabel, 11);
  DigitsOnly(tel2_, kTelDigits);
  tarekh_h_ = Line(QStringLiteral("MaskEdit7"), w::kEditorStartLabel, 12);
  DateField(tarekh_h_);
  number_m_ = new QPlainTextEdit(this);
  number_m_->setObjectName(QStringLiteral("Memo1"));
  number_m_->setMaximumHeight(60);
  fields->addWidget(new QLabel(w::kEditorPlateLabel, this), 13, 0);
  fields->addWidget(number_m_, 13, 1);
  address_ = new QPlainTextEdit(this);
  address_->setObjectName(QStringLiteral("Memo2"));
  address_->setMaximumHeight(60);
  fields->addWidget(new QLabel(w::kEditorAddressLabel, this), 14, 0);
  fields->addWidget(address_, 14, 1);

  // The same caption titles both the window and the save button, so each shows whether this is an
  // edit or an add.
  const QString caption = row ? w::kEditorEditCaption : w::kEditorAddCaption;
  setWindowTitle(caption);
  save_ = new QPushButton(caption, this);
  save_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(w::kButtonCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  outer->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, &DriverEditorWindow::Save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  if (row) {
    // Holds the row's key fields as they were loaded. They are passed to CheckDriverCode and
    // EditDriver next to the new values, and their presence chooses editing over adding.
    former_ = FormerDriver{row->code, row->name, row->family, row->sh_sh};
    code_->setText(row->code);
    name_->setText(row->name);
    family_->setText(row->family);
    sh_sh_->setText(row->sh_sh);
    np_->setText(row->np);
    type_->setText(row->type);
    num_b_->setText(row->num_b);
    color_->setText(row->color);
    number_g_->setText(row->number_g);
    tp_b_->setText(row->tp_b);
    tel_->setText(row->tel);
    tel2_->setText(row->tel2);
    tarekh_h_->setText(row->tarekh_h);
    number_m_->setPlainText(row->number_m);
    address_->setPlainText(row->address);
  } else {
    // If the lookup fails, the proposal stays 1 and the dialog still opens. The code box's own
    // check still runs against the database.
    qint64 proposed = 1;
    try {
      proposed = ProposedDriverCode(ctx.db);
    } catch (const DbError&) {
    }
    code_->setText(QString::number(proposed));
    tarekh_h_->setText(ctx.state.work_date);
  }

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetOrder({code_, name_, family_, sh_sh_, np_, type_, num_b_, color_, number_g_, tp_b_, tel_, tel2_, tarekh_h_,
                   number_m_, address_, save_});
  keys_->SetMainButton(save_);
  keys_->SetCancelButton(cancel_);
  // The code is checked against the database. The other checked fields go through
  // CheckDriverField. The insurance number, colour, phones and address have no check.
  keys_->SetCheck(code_, [this] { return CheckCode(); });
  const std::pair<DriverField, QWidget*> checked[] = {
      {DriverField::kName, name_},          {DriverField::kFamily, family_},   {DriverField::kBirthCertificate, sh_sh_},
      {DriverField::kFather, np_},          {DriverField::kCarType, type_},    {DriverField::kLicence, number_g_},
      {DriverField::kInsuranceEnd, tp_b_}, {DriverField::kStartOfWork, tarekh_h_}, {DriverField::kPlate, number_m_}};
  for (const auto& [field, widget] : checked) {
    // Each binding is copied into its own capture because structured bindings cannot be captured
    // directly in C++17.
    keys_->SetCheck(widget, [this, field = field, widget = widget] { return CheckField(field, widget); });
  }
  keys_->SetAskBeforeDiscard(true);
  keys_->Install();
}

void DriverEditorWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is set after the base showEvent, once the box is shown.
  FormKeys::FocusAndSelect(code_);
}

DriverForm DriverEditorWindow::Form() const {
  DriverForm f;
  f.code = code_->text();
  f.name = name_->text();
  f.family = family_->text();
  f.sh_sh = sh_sh_->text();
  f.np = np_->text();
  f.type = type_->text();
  f.num_b = num_b_->text();
  f.color = color_->text();
  f.number_g = number_g_->text();
  f.tp_b = tp_b_->text();
  f.tel = tel_->text();
  f.tel2 = tel2_->text();
  f.tarekh_h = tarekh_h_->text();
  f.number_m = PlainText(number_m_);
  f.address = PlainText(address_);
  return f;
}

bool DriverEditorWindow::CheckField(DriverField field, QWidget* widget) {
  // Among the checked boxes, only the plate is a QPlainTextEdit. Every other checked widget is a
  // QLineEdit, so the cast holds.
  const QString text = widget == number_m_ ? PlainText(number_m_) : static_cast<QLineEdit*>(widget)->text();
  const QString message = CheckDriverField(field, text);
  if (message.isEmpty()) return true;
  ctx_.prompter.Inform(message);
  return false;
}

void DriverEditorWindow::RefuseCode() {
  ctx_.prompter.Inform(w::kMsgDuplicateCode);
  // The code box is cleared so that the refused code is not left in it.
  code_->clear();
  FormKeys::FocusAndSelect(code_);
}

bool DriverEditorWindow::CheckCode() {
  DriverCodeCheck check = DriverCodeCheck::kBlank;
  try {
    check = CheckDriverCode(ctx_.db, code_->text(), former_ ? former_->code : QString());
  } catch (const DbError&) {
    return false;
  }
  switch (check) {
    case DriverCodeCheck::kBlank: ctx_.prompter.Inform(w::kMsgEnterCode); return false;
    case DriverCodeCheck::kTaken: RefuseCode(); return false;
    case DriverCodeCheck::kAccepted: return true;
  }
  // Reached only by a value outside the listed cases, which is then refused.
  return false;
}

// Maps a field to its box, so a refusal from saving can put the cursor on the box it names. An
// unknown field falls back to the code box.
QWidget* DriverEditorWindow::FieldBox(DriverField field) const {
  switch (field) {
    case DriverField::kCode: return code_;
    case DriverField::kName: return name_;
    case DriverField::kFamily: return family_;
    case DriverField::kBirthCertificate: return sh_sh_;
    case DriverField::kFather: return np_;
    case DriverField::kCarType: return type_;
    case DriverField::kInsuranceNumber: return num_b_;
    case DriverField::kCarColor: return color_;
    case DriverField::kLicence: return number_g_;
    case DriverField::kInsuranceEnd: return tp_b_;
    case DriverField::kTel: return tel_;
    case DriverField::kMobile: return tel2_;
    case DriverField::kStartOfWork: return tarekh_h_;
    case DriverField::kPlate: return number_m_;
    case DriverField::kAddress: return address_;
  }
  return code_;
}

void DriverEditorWindow::Save() {
  const DriverForm form = Form();
  const SaveDriverResult result = former_ ? EditDriver(ctx_.db, form, *former_) : AddDriver(ctx_.db, form);
  switch (result) {
    case SaveDriverResult::kSaved: accept(); return;
    case SaveDriverResult::kIncomplete:
      // The message names the field that is missing, and the cursor goes to it.
      RefuseField(ctx_.prompter, FieldBox(IncompleteDriverField(form).value_or(DriverField::kCode)),
                  SaveDriverMessage(result, Editing()));
      return;
    case SaveDriverResult::kDuplicateCode:
      // The box is cleared so that the taken code has to be typed again.
      code_->clear();
      RefuseField(ctx_.prompter, code_, w::kMsgDuplicateCode);
      return;
    case SaveDriverResult::kDuplicatePerson:
      // A duplicate person is reported on the name box.
      RefuseField(ctx_.prompter, name_, SaveDriverMessage(result, Editing()));
      return;
    // The message carries the database's last failure cause.
    case SaveDriverResult::kFailed: ctx_.prompter.Inform(WithFailureCause(w::kMsgSaveFailed, LastFailureCause(ctx_.db))); return;
    // Nothing is shown here, and the dialog stays open.
    case SaveDriverResult::kNotFound: return;
    // Any other result only shows its message, and the dialog stays open.
    default: ctx_.prompter.Inform(SaveDriverMessage(result, Editing())); return;
  }
}

}  // namespace cabdesk
