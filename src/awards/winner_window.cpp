/*
 * Runs one draw over the given tickets as soon as the window is constructed and records it in the
 * database before anything is shown. When shown, a gauge counts from 1 to 100, one step every
 * animation_ms/100 ms, and then Reveal displays the outcome. Registering asks for confirmation and
 * stores the winner under the recorded draw number; printing previews the draw record. Every exit
 * goes through done, which stops the timer and clears the stored tickets. tickets_ is a reference,
 * so the caller's list must outlive the window.
 */
#include "awards/winner_window.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "awards/award_words.h"
#include "awards/draw_log.h"
#include "awards/draw_record.h"
#include "calendar/jalali.h"
#include "reports/report_preview_window.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace aw = award_words;

WinnerWindow::WinnerWindow(AppContext& ctx, const DrawTickets& tickets, TicketGenerator& generator, QWidget* parent,
                           int animation_ms)
    : QDialog(parent), ctx_(ctx), tickets_(tickets), step_ms_(animation_ms / 100) {
  PrepareDialog(this, QStringLiteral("TForm47"), ctx);
  setWindowTitle(aw::kWinnerWaitCaption);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("Gauge1"));
  gauge_->setRange(0, 100);
  auto box = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setMinimumWidth(280);
    return e;
  };
  name_ = box("Edit1");
  code_ = box("Edit2");
  total_ = box("Edit3");
  services_ = box("Edit4");
  points_ = box("Edit5");
  register_ = new QPushButton(aw::kRegisterWinner, this);
  register_->setObjectName(QStringLiteral("BitBtn1"));
  print_ = new QPushButton(aw::kPrintRecordF9, this);
  print_->setObjectName(QStringLiteral("BitBtn3"));
  cancel_ = new QPushButton(aw::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* form = new QFormLayout;
  form->addRow(aw::kWinnerName, name_);
  form->addRow(aw::kWinnerCode, code_);
  form->addRow(aw::kWinnerTotal, total_);
  form->addRow(aw::kWinnerServices, services_);
  form->addRow(aw::kWinnerPoints, points_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {register_, print_, cancel_}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addWidget(gauge_);
  root->addLayout(form);
  root->addLayout(buttons);
  register_->setEnabled(false);
  print_->setEnabled(false);

  // The F9 action clicks print_, which does nothing while the button is disabled before the
  // reveal.
  auto* print_action = new QAction(aw::kMenuPrintRecord, this);
  print_action->setShortcut(QKeySequence(Qt::Key_F9));
  connect(print_action, &QAction::triggered, print_, &QPushButton::click);
  addAction(print_action);
  connect(register_, &QPushButton::clicked, this, &WinnerWindow::RegisterClicked);
  connect(print_, &QPushButton::clicked, this, &WinnerWindow::PrintRecord);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  // Only the children that exist at this point get the F9 binding, and it prints only once
  // printing is enabled.
  for (QWidget* w : findChildren<QWidget*>()) {
    keys->OnKey(w, Qt::Key_F9, [this] {
      if (print_->isEnabled()) print_->click();
    });
  }
  keys->Install();

  // The draw itself takes no time; the gauge only lets everybody watch. It is kept before anyone
  // sees the winner: a draw that cannot be kept is not shown.
  outcome_ = DrawWinner(ctx.db, tickets, generator);
  // Only a drawn outcome is recorded. If recording fails, the outcome becomes kFailed, so the
  // window reports an error instead of showing an unrecorded winner.
  if (outcome_.status == DrawStatus::kDrawn) {
    // ctx.clock, when set, supplies the time stamped on the draw instead of the system clock.
    const QDateTime now = ctx.clock ? ctx.clock() : QDateTime::currentDateTime();
    kept_ = {TodayJalali(now), LongTimeText(now.time()), ctx.state.current_user_name};
    draw_number_ = RecordDraw(ctx.db, tickets, outcome_, kept_);
    if (!draw_number_) {
      outcome_.status = DrawStatus::kFailed;
      outcome_.error = QStringLiteral("the draw could not be kept");
    }
  }
  timer_ = new QTimer(this);
  // The interval is set here, but the timer starts only in showEvent.
  timer_->setInterval(step_ms_);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The gauge starts at 1 and needs 99 ticks to reach 100; the 100th tick reveals, so the wait
    // is about 100 steps.
    if (gauge_->value() >= 100) return Reveal();
    gauge_->setValue(gauge_->value() + 1);
  });
}

void WinnerWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent can fire more than once; the revealed_ flag and the isActive check keep the gauge
  // from restarting.
  if (revealed_) return;
  if (step_ms_ <= 0) {
    // Posting to the event loop lets exec start first, so the reject or accept inside Reveal ends
    // that loop.
    QTimer::singleShot(0, this, &WinnerWindow::Reveal);
  } else if (!timer_->isActive()) {
    gauge_->setValue(1);
    timer_->start();
  }
}

void WinnerWindow::Reveal() {
  // Guards against a timer tick and a direct call both revealing.
  if (revealed_) return;
  revealed_ = true;
  timer_->stop();
  gauge_->setValue(100);
  // Any outcome other than drawn closes the window; kNoTickets closes without a message.
  switch (outcome_.status) {
    case DrawStatus::kDrawn:
      break;
    case DrawStatus::kNoOtherCandidate:
      ctx_.prompter.Inform(aw::kMsgNoOtherCandidate, PromptIcon::kInformation);
      return reject();
    case DrawStatus::kNoTickets:
      return reject();
    case DrawStatus::kFailed:
      ctx_.prompter.Inform(aw::kMsgDrawFailed, PromptIcon::kError);
      return reject();
  }
  name_->setText(outcome_.name);
  code_->setText(outcome_.code);
  total_->setText(AmountText(outcome_.total_hundredths));
  services_->setText(QString::number(outcome_.services));
  points_->setText(QString::number(outcome_.points));
  setWindowTitle(QString());
  register_->setEnabled(true);
  print_->setEnabled(true);
  register_->setFocus();
}

void WinnerWindow::RegisterClicked() {
  // Does nothing before the reveal or when no winner was drawn.
  if (!revealed_ || outcome_.status != DrawStatus::kDrawn) return;
  // Declining the question still accepts the window, but without registering; registered_ is set
  // only after a successful registration.
  if (ctx_.prompter.Ask(aw::kAskRegister, PromptIcon::kWarning)) {
    // The figures are taken from the displayed boxes, so the total is the formatted amount text.
    const WinnerFigures figures{name_->text(), code_->text(), points_->text(), services_->text(), total_->text()};
    if (!draw_number_ || !RegisterDrawnWinner(ctx_.db, *draw_number_, tickets_, figures)) {
      // The draw stays on the screen: it can be registered again or printed.
      ctx_.prompter.Inform(WithFailureCause(aw::kMsgRegisterFailed, LastFailureCause(ctx_.db)), PromptIcon::kError);
      return;
    }
    registered_ = true;
  }
  accept();
}

void WinnerWindow::PrintRecord() {
  const ReportJob job = DrawRecordReport(tickets_, &outcome_, ctx_.state.agency_name,
                                         DrawKeptLine(kept_.date, kept_.time, kept_.user, registered_));
  VectorRows rows = DrawRecordRows(tickets_);
  PreviewReport(ctx_, this, job, rows);
  register_->setFocus();
}

void WinnerWindow::done(int result) {
  // Stopping the timer first means no late tick can reach Reveal after closing.
  timer_->stop();
  ClearDrawTickets(ctx_.db);
  gauge_->setValue(0);
  QDialog::done(result);
}

}  // namespace cabdesk
