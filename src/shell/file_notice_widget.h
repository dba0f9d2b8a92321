// A strip across the top of a window saying that the year's file is not in its place (its folder
// or volume gone) and that nothing is stored until it is back. Laid over the window's own
// contents, hidden while there is nothing to say.
#pragma once

#include <QLabel>

namespace cabdesk {

class FileNoticeWidget : public QLabel {
 public:
  explicit FileNoticeWidget(QWidget* over);
  // Shows `text` (empty hides the strip).
  void ShowProblem(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
};

}  // namespace cabdesk
