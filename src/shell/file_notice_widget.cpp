/*
 * Shows a red warning strip across the top of its parent: ShowProblem sets or clears the text,
 * Place stretches it to the parent's width, and a filter on the parent re-places it after each
 * resize while it is visible.
 */
#include "shell/file_notice_widget.h"

#include <QEvent>

namespace cabdesk {

FileNoticeWidget::FileNoticeWidget(QWidget* over) : QLabel(over) {
  setObjectName(QStringLiteral("FileNotice"));
  setWordWrap(true);
  setAlignment(Qt::AlignCenter);
  setMargin(6);
  // Dark text on a light red: readable, and unlike anything else on the window.
  setStyleSheet(QStringLiteral("QLabel{background:#ffd7d7;color:#5a0000;border:2px solid #b00000;font-weight:bold;}"));
  over->installEventFilter(this);
  hide();
}

void FileNoticeWidget::ShowProblem(const QString& text) {
  setText(text);
  setVisible(!text.isEmpty());
  if (!text.isEmpty()) {
    Place();
    raise();
  }
}

void FileNoticeWidget::Place() {
  if (QWidget* p = parentWidget()) {
    const int width = p->width();
    setFixedWidth(width);
    // With word wrap on, heightForWidth gives the wrapped text's height; a non-positive answer
    // falls back to the size hint.
    setGeometry(0, 0, width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
  }
}

bool FileNoticeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) Place();
  return QLabel::eventFilter(watched, event);
}

}  // namespace cabdesk
