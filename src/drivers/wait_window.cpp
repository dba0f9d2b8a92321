/*
 * A frameless black dialog shows a red wait message and starts a 200 ms timer each time it is
 * shown. On the first tick it stops the timer, runs the target with itself as parent, and accepts
 * once the target returns. ShowThroughWaitWindow runs it modally as a local object.
 */
#include "drivers/wait_window.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "drivers/driver_words.h"
#include "ui/app_context.h"

namespace cabdesk {

WaitWindow::WaitWindow(AppContext& ctx, std::function<void(QWidget*)> target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), target_(std::move(target)), timer_(new QTimer(this)) {
  PrepareDialog(this, QStringLiteral("TForm52"), ctx, false);
  setStyleSheet(QStringLiteral("QDialog#TForm52 { background: black; }"));
  auto* label = new QLabel(drivers::words::kWaitText, this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 24, 40, 24);
  layout->addWidget(label);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, &WaitWindow::Tick);
}

void WaitWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ticks_ = 0;
  timer_->start();
}

void WaitWindow::Tick() {
  // ticks_ is reset on each showing, so the target runs once per showing, and any later tick is
  // ignored.
  if (++ticks_ != 1) return;
  timer_->stop();
  if (target_) target_(this);
  accept();
}

void ShowThroughWaitWindow(AppContext& ctx, QWidget* parent, std::function<void(QWidget*)> target) {
  WaitWindow wait(ctx, std::move(target), parent);
  wait.exec();
}

}  // namespace cabdesk
