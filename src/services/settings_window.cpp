/*
 * The settings dialog. It lays out the agency texts, fourteen digit rows, two colour lists, three
 * option lists and the leave-minutes box in a two-half grid. Fill loads these from the settings
 * row, and Save writes them back through SaveSettingsForm. FormKeys handles the Enter order, the
 * checks on each box, the save and cancel buttons and a question before discarding. Colour choices
 * preview at once: the window colour repaints this dialog and the focus colour changes
 * ctx.state.focus_color, so Fill and reject both put back the focus colour recorded when the
 * window opened.
 */
#include "services/settings_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "data/data_words.h"
#include "data/database.h"
#include "services/service_words.h"
#include "services/settings_color_box_widget.h"
#include "services/settings_masks_widget.h"
#include "services/settings_store.h"
#include "shell/program_state.h"
#include "ui/colors.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace w = service_words;

namespace {

// A digit row of the window: field, box name, mask length, caption before and after the box.
struct DigitRow {
  // field is the Service column the box edits and box is its object name. before and after point
  // to the shared words rather than copies.
  const char* field;
  const char* box;
  int length;
  const QString* before;
  const QString* after;
};

// In the window's Enter order.
const DigitRow kDigitRows[] = {
    {"4", "MaskEdit4", 12, &w::kRowWaitInCity, &w::kUnitRial},
    {"5", "MaskEdit5", 12, &w::kRowWaitOutOfCity, &w::kUnitRial},
    {"6", "MaskEdit6", 2, &w::kRowReturnInCity, &w::kUnitPercentOfFare},
    {"7", "MaskEdit7", 2, &w::kRowReturnOutOfCity, &w::kUnitPercentOfFare},
    {"8", "MaskEdit8", 12, &w::kRowFlowers, &w::kUnitRial},
    {"9", "MaskEdit9", 12, &w::kRowBridalWait, &w::kUnitRial},
    {"10", "MaskEdit10", 12, &w::kRowBridalConvoy, &w::kUnitRial},
    {"11", "MaskEdit11", 12, &w::kRowFilmingWait, &w::kUnitRial},
    {"3", "MaskEdit1", 9, &w::kRowOutOfCity, &w::kUnitRial},
    {"15", "MaskEdit15", 9, &w::kRowDebtThreshold, &w::kUnitRial},
    {"1", "MaskEdit3", 9, &w::kRowDriverPoints, &w::kUnitRialIs},
    {"14", "MaskEdit14", 9, &w::kRowCustomerPoints, &w::kUnitRialIs},
    {"16", "MaskEdit16", 9, &w::kRowTenPercentBefore, &w::kRowTenPercentAfter},
    {"2", "MaskEdit2", 2, &w::kRowFixedCommission, &w::kUnitPercent},
};

// The entry order is the stored value, since Save stores currentIndex.
QComboBox* MakeList(const QString& name, const QStringList& entries, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(entries);
  FormKeys::RestrictToList(list);
  return list;
}

}  // namespace

SettingsWindow::SettingsWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm20"), ctx);
  setWindowTitle(w::kSettingsCaption);
  // Recorded before any list is filled, because SetColor in Fill fires currentIndexChanged. The
  // preview handler would otherwise overwrite ctx.state.focus_color.
  focus_color_at_open_ = ctx.state.focus_color;

  auto* grid = new QGridLayout;
  int row = 0;
  // Two halves side by side (twelve rows each, the first on the right), so the window fits a
  // laptop screen with its buttons in view.
  constexpr int kRowsPerHalf = 12;
  // Column 3 is the empty gap between the halves. Each half uses columns c, c+1 and c+2, with c =
  // 0 or 4.
  grid->setColumnMinimumWidth(3, 24);
  auto add_row = [&](const QString& before, QWidget* box, const QString& after) {
    // Example: row 12, the thirteenth row, lands at grid row 0, column 4, and starts the second
    // half.
    const int r = row % kRowsPerHalf;
    const int c = (row / kRowsPerHalf) * 4;
    grid->addWidget(new QLabel(before, this), r, c);
    grid->addWidget(box, r, c + 1);
    if (!after.isEmpty()) grid->addWidget(new QLabel(after, this), r, c + 2);
    ++row;
  };
  auto make_text = [&](const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  name_box_ = make_text(QStringLiteral("Edit1"));
  tel_box_ = make_text(QStringLiteral("Edit2"));
  address_box_ = make_text(QStringLiteral("Edit3"));
  // The agency's texts are long; the digit boxes beside them are narrow.
  for (QLineEdit* e : {name_box_, tel_box_, address_box_}) e->setMinimumWidth(260);
  add_row(w::kLabelAgencyName, name_box_, QString());
  add_row(w::kLabelAgencyTel, tel_box_, QString());
  add_row(w::kLabelAgencyAddress, address_box_, QString());

  // Collects the Enter order as boxes are built: the text boxes, then the digit rows in table
  // order, then the lists and the leave box added below.
  std::vector<QWidget*> order = {name_box_, tel_box_, address_box_};
  for (const DigitRow& d : kDigitRows) {
    QLineEdit* box = make_text(QString::fromLatin1(d.box));
    MakeDigitMask(box, d.length);
    // Fill and Save go through digit_boxes_. Its keys, including "21" for the leave box, must be
    // the fields of SettingsDigitFields.
    digit_boxes_[QString::fromLatin1(d.field)] = box;
    add_row(*d.before, box, *d.after);
    order.push_back(box);
  }

  form_color_list_ = new ColorListBox(this);
  form_color_list_->setObjectName(QStringLiteral("ColorBox1"));
  focus_color_list_ = new ColorListBox(this);
  focus_color_list_->setObjectName(QStringLiteral("ColorBox2"));
  FormKeys::RestrictToList(form_color_list_);
  FormKeys::RestrictToList(focus_color_list_);
  add_row(w::kRowFormColor, form_color_list_, QString());
  add_row(w::kRowFocusColor, focus_color_list_, QString());

  // Entry order gives the stored value: printout 0 print, 1 preview, 2 none; call list 0 yes, 1
  // no; queue 0 two-part, 1 one-part.
  printout_list_ = MakeList(QStringLiteral("ComboBox1"), {w::kPrintoutPrint, w::kPrintoutPreview, w::kPrintoutNone}, this);
  call_list_option_ = MakeList(QStringLiteral("ComboBox2"), {w::kYes, w::kNo}, this);
  queue_layout_list_ = MakeList(QStringLiteral("ComboBox3"), {w::kQueueTwoPart, w::kQueueOnePart}, this);
  add_row(w::kRowPrintoutBefore, printout_list_, w::kRowPrintoutAfter);
  add_row(w::kRowCallList, call_list_option_, QString());
  add_row(w::kRowQueueLayoutBefore, queue_layout_list_, w::kRowQueueLayoutAfter);

  QLineEdit* leave_box = make_text(QStringLiteral("MaskEdit17"));
  MakeDigitMask(leave_box, 4);
  digit_boxes_[QStringLiteral("21")] = leave_box;
  add_row(w::kRowLeaveMinutes, leave_box, w::kUnitMinute);
  order.insert(order.end(), {form_color_list_, focus_color_list_, printout_list_, call_list_option_,
                             queue_layout_list_, leave_box});

  save_button_ = new QPushButton(w::kSettingsButtonSave, this);
  save_button_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_button_ = new QPushButton(w::kCancelEsc, this);
  cancel_button_->setObjectName(QStringLiteral("BitBtn2"));
  users_button_ = new QPushButton(w::kSettingsButtonUsers, this);
  users_button_->setObjectName(QStringLiteral("SpeedButton1"));
  // Keeps the users button out of the keyboard focus path.
  users_button_->setFocusPolicy(Qt::NoFocus);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(users_button_);
  buttons->addStretch();
  buttons->addWidget(save_button_);
  buttons->addWidget(cancel_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(save_button_, &QPushButton::clicked, this, &SettingsWindow::Save);
  connect(cancel_button_, &QPushButton::clicked, this, &SettingsWindow::reject);
  // Opens the window registered as "TForm5" over this dialog.
  connect(users_button_, &QPushButton::clicked, this, [this] { ctx_.windows.Open(QStringLiteral("TForm5"), this); });
  // Live preview: the window colour repaints this window, the cursor colour is the program's
  // focus colour at once (Cancel puts the old one back).
  connect(form_color_list_, &QComboBox::currentIndexChanged, this,
          [this] { ApplyFormColor(this, QString::number(form_color_list_->Color())); });
  // The focus colour is kept in state as the number's text.
  connect(focus_color_list_, &QComboBox::currentIndexChanged, this,
          [this] { ctx_.state.focus_color = QString::number(focus_color_list_->Color()); });

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetOrder(order);
  keys_->SetMainButton(save_button_);
  keys_->SetCancelButton(cancel_button_);
  for (const DigitRow& d : kDigitRows) {
    QLineEdit* box = digit_boxes_.at(QString::fromLatin1(d.field));
    // A digit row only has to be non-empty, so "0" passes here.
    keys_->SetCheck(box, [box] { return !box->text().trimmed().isEmpty(); });
  }
  // "  0" trims to "0" and fails, while "05" passes.
  keys_->SetCheck(leave_box, [leave_box] {
    const QString t = leave_box->text().trimmed();
    return !t.isEmpty() && t != QStringLiteral("0");
  });
  // Checked by text: the shown text must be one of the fixed entries.
  keys_->SetCheck(printout_list_, [this] {
    return CheckList(printout_list_, {w::kPrintoutPrint, w::kPrintoutPreview, w::kPrintoutNone});
  });
  keys_->SetCheck(call_list_option_, [this] { return CheckList(call_list_option_, {w::kYes, w::kNo}); });
  // Checked by index, so only 0 or 1 pass, the two layouts SaveSettingsForm can carry turns
  // between.
  keys_->SetCheck(queue_layout_list_, [this] {
    const int i = queue_layout_list_->currentIndex();
    if (i == 0 || i == 1) return true;
    ctx_.prompter.Inform(w::kMsgChooseFromList);
    return false;
  });
  keys_->SetAskBeforeDiscard(true);
  keys_->Install();

  // Runs last, after the preview connections exist. Its reset of the focus and window colours then
  // undoes what filling the lists triggered.
  Fill();
}

bool SettingsWindow::CheckList(QComboBox* list, const QStringList& entries) {
  if (entries.contains(list->currentText())) return true;
  ctx_.prompter.Inform(w::kMsgChooseFromList);
  return false;
}

void SettingsWindow::Fill() {
  SettingsForm form;
  try {
    // If the load fails, the form stays default: empty digit boxes and texts, the first list
    // entries and the default colours.
    form = LoadSettingsForm(ctx_.db);
  } catch (const DbError&) {
  }
  for (auto& [field, box] : digit_boxes_) {
    auto it = form.digits.find(field);
    box->setText(it == form.digits.end() ? QString() : it->second);
  }
  printout_list_->setCurrentIndex(form.printout);
  call_list_option_->setCurrentIndex(form.call_list);
  queue_layout_list_->setCurrentIndex(form.queue_layout);
  focus_color_list_->SetColor(form.focus_color);
  form_color_list_->SetColor(form.form_color);
  name_box_->setText(form.company_name);
  tel_box_->setText(form.tel);
  address_box_->setText(form.address);
  // Filling the cursor colour list is not a choice: the program's focus colour stays as it was.
  ctx_.state.focus_color = focus_color_at_open_;
  // Repaints with the program's current window colour, replacing what SetColor's preview painted.
  ApplyFormColor(this, ctx_.state.form_color);
  name_box_->setFocus();
}

void SettingsWindow::Save() {
  SettingsForm form;
  // Passed as typed; SaveSettingsForm makes the digits ASCII and trims them.
  for (auto& [field, box] : digit_boxes_) form.digits[field] = box->text();
  form.printout = printout_list_->currentIndex();
  form.call_list = call_list_option_->currentIndex();
  form.queue_layout = queue_layout_list_->currentIndex();
  form.form_color = form_color_list_->Color();
  form.focus_color = focus_color_list_->Color();
  form.company_name = name_box_->text();
  form.tel = tel_box_->text();
  form.address = address_box_->text();
  // A refused save rolls back and leaves the window open with the operator's values.
  if (SaveSettingsForm(ctx_.db, ctx_.state, form)) {
    // The dialog closes only after the commit succeeds.
    accept();
  } else {
    // Rolled back; the window keeps what the operator set, so a retry saves it.
    ctx_.prompter.Inform(WithFailureCause(words::kMsgNotWritten, LastFailureCause(ctx_.db)), PromptIcon::kError);
  }
}

void SettingsWindow::reject() {
  // Cancel, Esc and closing all go through reject, so each puts back the focus colour. The window
  // colour preview painted only this dialog and needs no undo.
  ctx_.state.focus_color = focus_color_at_open_;
  QDialog::reject();
}

void OpenSettingsWindow(AppContext& ctx, QWidget* parent) {
  // Runs modally, and the dialog, living on the stack, is destroyed when exec returns.
  SettingsWindow window(ctx, parent);
  window.exec();
}

}  // namespace cabdesk
