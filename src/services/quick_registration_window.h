// The quick registration window `TForm54`: proposes the next waiting driver of the call's queue,
// steps through the waiting drivers with PageDown/PageUp and registers the service on Enter.
#pragma once

#include <QDialog>
#include <vector>

#include "services/quick_registration.h"
#include "services/service_links.h"
#include "shell/program_state.h"
#include "ui/app_context.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cabdesk {

class QuickRegistrationWindow : public QDialog {
 public:
  QuickRegistrationWindow(AppContext& ctx, ServiceLinks links, QuickCall call, QWidget* parent = nullptr);

  void SaveClicked();
  void NextDriver();
  void PreviousDriver();
  qint64 SavedRowNumber() const { return saved_row_; }

 private:
  void ShowDriver();
  // A refused save: the message, then the driver box's label.
  void RefuseDriver(const QString& message);

  AppContext& ctx_;
  // The change of day waits while this window is open.
  DayChangeHold day_change_hold_{ctx_.state};
  ServiceLinks links_;
  QuickCall call_;
  std::vector<WaitingDriver> waiting_;
  int current_ = -1;
  qint64 saved_row_ = 0;
  bool saving_ = false;

  QLineEdit* subscription_ = nullptr;  // Edit1
  QLineEdit* line_ = nullptr;          // Edit2
  QLineEdit* destination_ = nullptr;   // Edit3
  QLineEdit* caller_ = nullptr;        // Edit4
  QLineEdit* telephone_ = nullptr;     // Edit5
  QPlainTextEdit* address_ = nullptr;  // Memo1
  QLineEdit* turn_ = nullptr;          // Edit6
  QLineEdit* driver_ = nullptr;        // Edit7
  QPushButton* save_ = nullptr;        // BitBtn1
  QPushButton* next_ = nullptr;        // BitBtn2
  QPushButton* previous_ = nullptr;    // BitBtn3
  QPushButton* cancel_ = nullptr;      // BitBtn4
};

// Opens the window modally for the call; returns the `RR` of the saved service, 0 when nothing
// was saved. The call list decides the queue kind (QuickQueueKind) and the service number.
qint64 OpenQuickRegistration(AppContext& ctx, const ServiceLinks& links, QWidget* parent, const QuickCall& call);

}  // namespace cabdesk
