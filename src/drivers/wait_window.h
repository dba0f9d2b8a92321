// The wait window (TForm52): a black panel saying "please wait" that, a moment after it is shown,
// opens the window it was asked for (the driver list, or another list that takes a while) and
// closes together with it.
#pragma once

#include <QDialog>
#include <functional>

class QTimer;

namespace cabdesk {
struct AppContext;

class WaitWindow : public QDialog {
 public:
  // `target` opens its window modally with the wait window as parent; it runs on the first tick
  // of a 200 ms timer after each showing.
  WaitWindow(AppContext& ctx, std::function<void(QWidget* parent)> target, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Tick();

  std::function<void(QWidget*)> target_;
  QTimer* timer_;
  int ticks_ = 0;
};

// Shows the wait window modally; it runs `target` and closes when the target's window closes.
void ShowThroughWaitWindow(AppContext& ctx, QWidget* parent, std::function<void(QWidget* parent)> target);

}  // namespace cabdesk
