/*
 * Implements the leave window (TForm30). Name and family boxes re-run the search on every
 * keystroke and feed LeaveListQuery, which fills the grid. Buttons, mirrored as menu items and
 * keys, send a driver on leave through the injected picker, return the selected leave, or delete
 * it (administrators only), each by calling the leave functions. Each action then reports its
 * outcome through the prompter, and Reload clears both boxes and reloads the grid. A LiveRefresh
 * calls FollowOtherDesks when the database changes, which reloads with the typed search kept and
 * the current leave reselected by its key.
 */
#include "drivers/leave_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "drivers/driver_words.h"
#include "drivers/leave.h"
#include "drivers/queue_grid_widget.h"
#include "drivers/queue_words.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"

namespace cabdesk {
namespace qw = queue_words;

LeaveWindow::LeaveWindow(AppContext& ctx, DriverPicker pick_driver, QWidget* parent)
    : QDialog(parent), ctx_(ctx), pick_driver_(std::move(pick_driver)) {
  PrepareDialog(this, QStringLiteral("TForm30"), ctx);
  setWindowTitle(qw::kLeaveCaption);

  auto* box = new QGroupBox(qw::kLeaveSearchGroup, this);
  box->setObjectName(QStringLiteral("GroupBox1"));
  auto* name_label = new QLabel(qw::kLeaveNameLabel, box);
  name_label->setObjectName(QStringLiteral("Label1"));
  name_ = new QLineEdit(box);
  name_->setObjectName(QStringLiteral("Edit1"));
  auto* family_label = new QLabel(qw::kLeaveFamilyLabel, box);
  family_label->setObjectName(QStringLiteral("Label2"));
  family_ = new QLineEdit(box);
  family_->setObjectName(QStringLiteral("Edit2"));
  auto* search_row = new QHBoxLayout(box);
  search_row->addWidget(name_label);
  search_row->addWidget(name_);
  search_row->addWidget(family_label);
  search_row->addWidget(family_);

  grid_ = queue_ui::MakeGrid(this, QStringLiteral("DBGrid1"));
  auto* send = queue_ui::MakeButton(this, QStringLiteral("BitBtn1"), qw::kButtonSendOnLeave);
  auto* back = queue_ui::MakeButton(this, QStringLiteral("BitBtn2"), qw::kButtonReturn);
  delete_ = queue_ui::MakeButton(this, QStringLiteral("BitBtn3"), qw::kButtonDelete);
  auto* cancel = queue_ui::MakeButton(this, QStringLiteral("BitBtn4"), qw::kButtonCancel);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {send, back, delete_, cancel}) buttons->addWidget(b);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  main->addWidget(grid_);
  main->addLayout(buttons);

  connect(send, &QPushButton::clicked, this, [this] { SendDriverOnLeave(); });
  connect(back, &QPushButton::clicked, this, [this] { ReturnSelected(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(name_, &QLineEdit::textChanged, this, [this] { Search(); });
  connect(family_, &QLineEdit::textChanged, this, [this] { Search(); });
  // The blocker keeps each clear from firing textChanged and searching twice; one Search then runs
  // on the empty boxes.
  auto search_again = [this] {
    {
      const QSignalBlocker a(name_), b(family_);
      name_->clear();
      family_->clear();
    }
    Search();
    name_->setFocus();
  };
  queue_ui::AddMenuItem(this, qw::kMenuSendOnLeave, send);
  queue_ui::AddMenuItem(this, qw::kMenuReturn, back);
  queue_ui::AddMenuItem(this, qw::kMenuDelete, delete_);
  queue_ui::AddMenuItem(this, qw::kMenuCancel, cancel);
  queue_ui::AddMenuItem(this, qw::kMenuSearchNameFamily, search_again);

  // Enter walks from the name box to the family box, then to the grid, and in the grid it presses
  // the return button.
  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel);
  keys->OnEnter(name_, [this] { FormKeys::FocusAndSelect(family_); });
  keys->OnEnter(family_, [this] { grid_->setFocus(); });
  keys->OnEnter(grid_, [back] { back->click(); });
  queue_ui::BindKey(*keys, this, Qt::Key_Insert, [send] { send->click(); });
  // The Del key checks the button first, so for a non-administrator it does nothing.
  queue_ui::BindKey(*keys, this, Qt::Key_Delete, [this] {
    if (delete_->isEnabled()) delete_->click();
  });
  queue_ui::BindKey(*keys, this, Qt::Key_F1, search_again, true);
  keys->Install();
  // Several desks: leaves recorded, ended or deleted and drivers' states changed at another desk
  // show at once; the search typed and the current leave stay.
  new LiveRefresh(this, ctx.db, [this] { FollowOtherDesks(); });
}

// Code, DO and TO of the current row are captured before Search replaces the model. Afterwards the
// row with all three equal is found again.
void LeaveWindow::FollowOtherDesks() {
  const QStringList key_fields{QStringLiteral("Code"), QStringLiteral("DO"), QStringLiteral("TO")};
  QVariantList kept;
  for (const QString& field : key_fields) kept << queue_ui::CurrentValue(grid_, field);
  Search();
  // With no current row, or when that leave is no longer listed, the grid stays where Search left
  // it.
  if (!kept.first().isValid()) return;
  auto* model = qobject_cast<QSqlQueryModel*>(grid_->model());
  if (!model) return;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QSqlRecord record = model->record(row);
    bool same = true;
    for (int i = 0; i < key_fields.size() && same; ++i) same = record.value(key_fields[i]) == kept[i];
    if (same) {
      queue_ui::GoToRow(grid_, row);
      return;
    }
  }
}

// The delete button is re-enabled on each showing from the administrator flag. Reload also clears
// any search left from the last showing.
void LeaveWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  delete_->setEnabled(ctx_.state.is_administrator);
  Reload();
  grid_->setFocus();
}

void LeaveWindow::Reload() {
  {
    const QSignalBlocker a(name_), b(family_);
    name_->clear();
    family_->clear();
  }
  Search();
}

// Uses whatever the boxes hold, so the typed search survives a live refresh; each pair maps a
// Morakhasi column to its grid heading.
void LeaveWindow::Search() {
  queue_ui::LoadGrid(grid_, ctx_.db, LeaveListQuery(ctx_.state.work_date, name_->text(), family_->text()),
                     {{QStringLiteral("Name"), qw::kColumnDriverName},
                      {QStringLiteral("Family"), qw::kColumnFamily},
                      {QStringLiteral("DO"), qw::kColumnLeaveDate},
                      {QStringLiteral("TO"), qw::kColumnLeaveTime},
                      {QStringLiteral("DI"), qw::kColumnReturnDate},
                      {QStringLiteral("TI"), qw::kColumnReturnTime},
                      {QStringLiteral("TimeK"), qw::kColumnLeaveMinutes},
                      {QStringLiteral("VZ"), qw::kColumnTurn}});
}

// The callback returns false only for kNotReady, which keeps the picker open. After a DbError it
// reports the error and returns true, so the picker closes with `sent` still empty.
void LeaveWindow::SendDriverOnLeave() {
  if (!pick_driver_) return;
  QString sent;
  const PickAccept send = [this, &sent](const PickedDriver& driver) {
    try {
      if (SendOnLeave(ctx_.db, driver.code, ctx_.state.work_date, ctx_.clock()) == SendOnLeaveResult::kNotReady) {
        ctx_.prompter.Inform(qw::kMsgNotReady);
        return false;
      }
      sent = driver.code;
    } catch (const DbError& e) {
      ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
    }
    return true;
  };
  // A picker closed without a choice returns false, and then the grid is neither reloaded nor
  // moved.
  if (!pick_driver_(this, DriverPickPurpose::kPickForLeave, send)) return;
  Reload();
  // The leave just recorded (the driver's open one), so the next key acts on it.
  if (auto* model = qobject_cast<QSqlQueryModel*>(grid_->model()); model && !sent.isEmpty()) {
    for (int row = 0; row < model->rowCount(); ++row) {
      const QSqlRecord record = model->record(row);
      if (record.value(QStringLiteral("Code")).toString() == sent &&
          record.value(QStringLiteral("DI")).toString().isEmpty()) {
        queue_ui::GoToRow(grid_, row);
        break;
      }
    }
  }
  grid_->setFocus();
}

void LeaveWindow::ReturnSelected() {
  const QString code = queue_ui::CurrentValue(grid_, QStringLiteral("Code")).toString();
  // Acts only on a row that has a code and an empty DI, so an already returned leave is ignored.
  if (code.isEmpty() || !queue_ui::CurrentValue(grid_, QStringLiteral("DI")).toString().isEmpty()) return;
  if (!ctx_.prompter.Ask(qw::kAskReturned, PromptIcon::kWarning)) return;
  const LeaveKey key{code, queue_ui::CurrentValue(grid_, QStringLiteral("DO")).toString(),
                     queue_ui::CurrentValue(grid_, QStringLiteral("TO")).toString()};
  ReturnResult result;
  try {
    result = ReturnFromLeave(ctx_.db, key, ctx_.state.work_date, ctx_.clock());
  } catch (const DbError& e) {
    ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
  }
  // After a DbError the result keeps its default kNothing, so only the error message is shown.
  switch (result.outcome) {
    case ReturnOutcome::kOtherDay: ctx_.prompter.Inform(qw::kMsgOtherDay); break;
    case ReturnOutcome::kTooLong: ctx_.prompter.Inform(qw::kMsgTooLong); break;
    case ReturnOutcome::kKept: ctx_.prompter.Inform(qw::kMsgTurnKept); break;
    case ReturnOutcome::kNotOnLeave: ctx_.prompter.Inform(qw::kMsgNotOnLeave); break;
    case ReturnOutcome::kNothing: break;
  }
  Reload();
  grid_->setFocus();
}

void LeaveWindow::DeleteSelected() {
  // Checked again here so the delete never runs for a non-administrator, whatever path calls it.
  if (!ctx_.state.is_administrator) return;
  const QString code = queue_ui::CurrentValue(grid_, QStringLiteral("Code")).toString();
  if (code.isEmpty()) return;
  // The question names the driver and the leave, so Del never removes one the operator did not mean.
  const QString what = QStringLiteral("%1 %2 (%3 %4)")
                           .arg(queue_ui::CurrentValue(grid_, QStringLiteral("Name")).toString(),
                                queue_ui::CurrentValue(grid_, QStringLiteral("Family")).toString(),
                                queue_ui::CurrentValue(grid_, QStringLiteral("DO")).toString(),
                                queue_ui::CurrentValue(grid_, QStringLiteral("TO")).toString());
  if (!ctx_.prompter.Ask(AboutRecord(qw::kAskDeleteLeave, what), PromptIcon::kError)) return;
  try {
    // DeleteLeave returning false for a vanished record shows no message; the reload that follows
    // just shows the grid without it.
    DeleteLeave(ctx_.db, {code, queue_ui::CurrentValue(grid_, QStringLiteral("DO")).toString(),
                          queue_ui::CurrentValue(grid_, QStringLiteral("TO")).toString()});
  } catch (const DbError& e) {
    ctx_.prompter.Inform(WithFailureCause(drivers::words::kMsgSaveFailed, e), PromptIcon::kError);
  }
  Reload();
  grid_->setFocus();
}

}  // namespace cabdesk
