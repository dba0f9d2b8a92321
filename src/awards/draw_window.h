// TForm46 "قرعه كشي": choose customers or drivers and a month, build the month's tickets with the
// gauge moving, see them in the grid (read by pages as it scrolls) and start the draw, which
// opens the winner window. Closing the winner window closes this one.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "awards/draw.h"
#include "ui/app_context.h"

class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace cabdesk {
class AwardPeriod;
class TicketPagesModel;

class DrawWindow : public QDialog {
 public:
  // `winner_animation_ms`: how long the winner window's gauge runs before the winner shows.
  DrawWindow(AppContext& ctx, TicketGenerator& generator, QWidget* parent = nullptr, int winner_animation_ms = 2000);

  // Radio button chosen: everything back to the start.
  void ResetForKind();
  // Enter on a valid month: the checks, then BuildDrawTickets.
  void BuildTickets();
  // "قرعه كشي": opens the winner window when there are tickets.
  void StartDraw();

  const std::optional<DrawTickets>& Tickets() const { return tickets_; }
  TicketPagesModel* TicketModel() const { return model_; }

 protected:
  void done(int result) override;

 private:
  std::optional<DrawKind> Kind() const;

  AppContext& ctx_;
  TicketGenerator& generator_;
  int winner_animation_ms_;
  QRadioButton* customers_ = nullptr;  // RadioButton1
  QRadioButton* drivers_ = nullptr;    // RadioButton2
  AwardPeriod* period_ = nullptr;
  QProgressBar* gauge_ = nullptr;      // Gauge1
  QTableView* grid_ = nullptr;         // DBGrid1
  TicketPagesModel* model_ = nullptr;
  QPushButton* draw_ = nullptr;        // BitBtn1
  QPushButton* cancel_ = nullptr;      // BitBtn2
  std::optional<DrawTickets> tickets_;
};

void OpenDrawWindow(AppContext& ctx, QWidget* parent, TicketGenerator& generator);

}  // namespace cabdesk
