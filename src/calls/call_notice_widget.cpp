#include "calls/call_notice_widget.h"

#include <QGuiApplication>
#include <QScreen>

namespace cabdesk {

CallNoticeWidget::CallNoticeWidget(QWidget* parent)
    // A window of the tip kind: above the others, never made the active window by the system.
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("CallNotice"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMargin(12);
  // Dark text on a pale yellow panel: well above 4.5:1.
  setStyleSheet(QStringLiteral("QLabel#CallNotice { background: #fff4c2; color: #1a1a1a; border: 1px solid #8a6d00; }"));
  hide_.setSingleShot(true);
  connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
}

void CallNoticeWidget::ShowNotice(const QString& text, int ms) {
  setText(text);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The corner on the reading side's end (left in a right-to-left program), at the bottom.
    move(area.left() + 16, area.bottom() - height() - 16);
  }
  show();
  raise();
  hide_.start(ms);
}

}  // namespace cabdesk
