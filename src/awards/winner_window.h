// TForm47, the winner: on opening the gauge runs for about two seconds while DrawWinner draws,
// then the winner's name, code, total, services and points show. "ثبت برنده" registers him;
// the draw record can be printed. Closing empties the ticket list.
#pragma once

#include <QDialog>

#include "awards/draw.h"
#include "ui/app_context.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace cabdesk {

class WinnerWindow : public QDialog {
 public:
  WinnerWindow(AppContext& ctx, const DrawTickets& tickets, TicketGenerator& generator, QWidget* parent = nullptr,
               int animation_ms = 2000);

  // Ends the gauge at once and shows the outcome (or its message, then closes).
  void Reveal();
  void RegisterClicked();  // "ثبت برنده"
  void PrintRecord();      // F9
  const DrawOutcome& Outcome() const { return outcome_; }
  bool Revealed() const { return revealed_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  AppContext& ctx_;
  const DrawTickets& tickets_;
  DrawOutcome outcome_;
  bool revealed_ = false;
  int step_ms_;
  QTimer* timer_ = nullptr;
  QProgressBar* gauge_ = nullptr;  // Gauge1
  QLineEdit* name_ = nullptr;      // Edit1
  QLineEdit* code_ = nullptr;      // Edit2
  QLineEdit* total_ = nullptr;     // Edit3
  QLineEdit* services_ = nullptr;  // Edit4
  QLineEdit* points_ = nullptr;    // Edit5
  QPushButton* register_ = nullptr;  // BitBtn1
  QPushButton* cancel_ = nullptr;    // BitBtn2
  QPushButton* print_ = nullptr;     // BitBtn3
};

}  // namespace cabdesk
