// A small notice of a call another desk logged, for a desk without a caller-ID source of its
// own: shown above the other windows at the corner of the screen, it takes neither the keyboard
// nor the focus (the operator goes on typing where he was) and goes by itself after a while.
#pragma once

#include <QLabel>
#include <QTimer>

namespace cabdesk {

class CallNoticeWidget : public QLabel {
 public:
  explicit CallNoticeWidget(QWidget* parent = nullptr);
  // Shows `text` (a new text replaces the one shown) for `ms` milliseconds.
  void ShowNotice(const QString& text, int ms = 8000);

 private:
  QTimer hide_;
};

}  // namespace cabdesk
