// TForm47, the winner: on opening the gauge runs for about two seconds while DrawWinner draws,
// then the winner's name, code, total, services and points show. "ثبت برنده" registers him;
// the draw record can be printed. Every draw is kept (GMR_Log) as it is drawn, registered or not.
// Closing empties the ticket list.
#pragma once

#include <QDialog>
#include <optional>

#include "awards/draw.h"
#include "awards/draw_log.h"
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
  std::optional<qint64> draw_number_;  // the draw as kept (GMR_Log.R)
  DrawMoment kept_;
  bool registered_ = false;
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
