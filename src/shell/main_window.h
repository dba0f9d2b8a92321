// The operator's dashboard: twenty-four buttons in four groups, the signed-in user, the status
// line with the working date and running clock, the caller-ID poll timer and the change of day.
#pragma once

#include <QDate>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/app_context.h"

class QLabel;
class QToolButton;

namespace cabdesk {

class MainWindow : public QWidget {
 public:
  explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);

  // The user indicator at the top ("0" before anyone signs in).
  void SetUserIndicator(const QString& text);
  // The caller-ID source's state, shown beside the user indicator.
  void SetCallerIdIndicator(const QString& text);
  QString CallerIdIndicatorText() const;
  // The banner above the status line saying why calls are held unsaved; empty hides it.
  void SetCallBanner(const QString& text);
  QString CallBannerText() const;
  // Enables each button from the registered windows and the signed-in user's permissions.
  void RefreshButtons();
  // Called every 100 ms once the clock has ticked (the caller-ID poll).
  void SetPollHandler(std::function<void()> handler) { poll_ = std::move(handler); }
  // Called after the working date changed at midnight (for example to update the login window).
  void SetNewDayHandler(std::function<void()> handler) { new_day_ = std::move(handler); }
  // Called when the program must end (exit confirmed, restart after a new year, failed day change).
  void SetQuitHandler(std::function<void(int)> handler) { quit_ = std::move(handler); }

  // One clock tick; public so tests drive it with their clock.
  void Tick();
  // The exit button's action.
  void AskExit();
  QString StatusText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ButtonDef {
    const char* object_name;
    const char* caption;
    const char* window;  // empty: special handling
    int permission;      // 0: not switched by permissions
  };
  void BuildLayout();
  void OpenFor(const ButtonDef& def);
  QString WindowFor(const ButtonDef& def) const;
  void Quit(int code);

  AppContext& ctx_;
  QLabel* user_indicator_ = nullptr;
  QLabel* status_line_ = nullptr;
  QLabel* caller_id_indicator_ = nullptr;
  QLabel* call_banner_ = nullptr;  // made on first use, above the status line
  QTimer timer1_;
  QTimer timer2_;
  QDate last_day_;
  std::vector<std::pair<ButtonDef, QToolButton*>> buttons_;
  std::function<void()> poll_;
  std::function<void()> new_day_;
  std::function<void(int)> quit_;
};

}  // namespace cabdesk
