/*
 * Lets the operator pick customers or drivers and a month, builds that month's draw tickets in the
 * database while the gauge follows, lists them in a paged grid and hands them to a modal winner
 * window. The tickets_ value records that a built list exists. Building sets it. Choosing a kind,
 * changing the year or month, drawing and closing each drop it. A period change, and closing while
 * a list is held, also clear the stored tickets through ClearDrawTickets. The draw button is
 * enabled only right after a build that produced at least one ticket.
 */
#include "awards/draw_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "data/failure_cause.h"
#include "awards/award_period_widget.h"
#include "awards/award_words.h"
#include "awards/ticket_pages.h"
#include "awards/winner_window.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace aw = award_words;

// winner_animation_ms is not used here; it is passed unchanged to each WinnerWindow this dialog
// opens.
DrawWindow::DrawWindow(AppContext& ctx, TicketGenerator& generator, QWidget* parent, int winner_animation_ms)
    : QDialog(parent), ctx_(ctx), generator_(generator), winner_animation_ms_(winner_animation_ms) {
  PrepareDialog(this, QStringLiteral("TForm46"), ctx);
  setWindowTitle(aw::kDrawCaption);
  resize(560, 600);
  customers_ = new QRadioButton(aw::kCustomers, this);
  customers_->setObjectName(QStringLiteral("RadioButton1"));
  drivers_ = new QRadioButton(aw::kDrivers, this);
  drivers_->setObjectName(QStringLiteral("RadioButton2"));
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(customers_);
  kinds->addButton(drivers_);
  period_ = new AwardPeriod(this, ctx);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("Gauge1"));
  // The 0..100 range matches the percent that the build callback reports.
  gauge_->setRange(0, 100);
  // The model reads from the same database as the build and stays empty until ShowTickets gives it
  // a count.
  model_ = new TicketPagesModel(ctx.db, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  // Each row is one font height plus 6 pixels of padding.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // no row is measured
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  // The ticket-number column is fixed at 90 pixels; the holder column takes the rest of the width.
  grid_->horizontalHeader()->resizeSection(0, 90);
  grid_->horizontalHeader()->setStretchLastSection(true);
  draw_ = new QPushButton(aw::kDrawButton, this);
  draw_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(aw::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));

  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(customers_);
  kind_row->addWidget(drivers_);
  kind_row->addStretch();
  auto* form = new QFormLayout;
  form->addRow(aw::kYearLabel, period_->YearBox());
  form->addRow(aw::kMonthLabel, period_->MonthList());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(draw_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(kind_row);
  root->addLayout(form);
  root->addWidget(gauge_);
  root->addWidget(grid_, 1);
  root->addLayout(buttons);

  // The clicked signal fires even when the operator clicks the button that is already checked, so
  // any click drops the built list.
  connect(customers_, &QRadioButton::clicked, this, &DrawWindow::ResetForKind);
  connect(drivers_, &QRadioButton::clicked, this, &DrawWindow::ResetForKind);
  connect(draw_, &QPushButton::clicked, this, &DrawWindow::StartDraw);
  // reject ends in the overridden done, so cancelling also clears a built list.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Tickets built for one month are not drawn under another: changing the year or the month
  // after building takes the draw button away until the month is built again.
  auto stale = [this] {
    // This only acts when a list is held. For example, tickets built for month 3 followed by a
    // switch to month 4 disable drawing, clear the stored tickets and empty the grid.
    if (tickets_ && (tickets_->year != period_->Year() || tickets_->month != period_->Month())) {
      draw_->setEnabled(false);
      ClearDrawTickets(ctx_.db);
      tickets_.reset();
      model_->ShowTickets(0);
    }
  };
  // Both the year box and the month list run the same check.
  connect(period_->YearBox(), &QSpinBox::valueChanged, this, stale);
  connect(period_->MonthList(), &QComboBox::currentIndexChanged, this, stale);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  for (QRadioButton* r : {customers_, drivers_}) {
    // Enter on an unchecked button checks it and resets as a click would; on a checked one it only
    // moves on to the year box.
    keys->OnEnter(r, [this, r] {
      if (!r->isChecked()) {
        r->setChecked(true);
        ResetForKind();
      }
      FormKeys::FocusAndSelect(period_->YearBox());
    });
  }
  // Ctrl in the year box returns focus to the checked kind, or to customers when neither is
  // checked.
  keys->OnCtrl(period_->YearBox(), [this] {
    if (drivers_->isChecked()) return drivers_->setFocus();
    customers_->setFocus();
  });
  // BuildTickets is the action that the period's key handling calls.
  period_->Install(*keys, [this] { BuildTickets(); });
  keys->OnCtrl(draw_, [this] { period_->MonthList()->setFocus(); });
  keys->OnCtrl(cancel_, [this] { draw_->setFocus(); });
  keys->Install();
  // Starts with an empty grid, a zeroed gauge and the draw button disabled.
  ResetForKind();
  customers_->setFocus();
}

// The button group has no default choice, so nullopt is returned until one is clicked.
std::optional<DrawKind> DrawWindow::Kind() const {
  if (customers_->isChecked()) return DrawKind::kCustomers;
  if (drivers_->isChecked()) return DrawKind::kDrivers;
  return std::nullopt;
}

void DrawWindow::ResetForKind() {
  period_->Reset();
  gauge_->setValue(0);
  draw_->setEnabled(false);
  tickets_.reset();
  model_->ShowTickets(0);
}

void DrawWindow::BuildTickets() {
  const std::optional<DrawKind> kind = Kind();
  // Without a kind, nothing is built and focus goes to the customers button.
  if (!kind) return customers_->setFocus();
  // The previous list is dropped before building, so a failed build leaves drawing disabled and
  // the grid empty.
  draw_->setEnabled(false);
  tickets_.reset();
  model_->ShowTickets(0);
  // The wait caption stays up during the build. Each early return restores the normal caption, and
  // a successful build shows the after-build caption.
  setWindowTitle(aw::kPleaseWait);
  gauge_->setValue(0);
  // The gauge is repainted as the tickets are written; no other event runs inside the
  // transaction.
  const BuildResult built = BuildDrawTickets(ctx_.db, *kind, period_->Year(), period_->Month(), [this](int percent) {
    gauge_->setValue(percent);
    gauge_->repaint();
  });
  // The gauge goes back to zero whatever the outcome.
  gauge_->setValue(0);
  // Each non-built status restores the caption and shows its own message; only kFailed shows an
  // error, with the database cause appended.
  switch (built.status) {
    case BuildStatus::kBuilt:
      break;
    case BuildStatus::kNoPrize:
      setWindowTitle(aw::kDrawCaption);
      return ctx_.prompter.Inform(aw::kMsgNoPrize, PromptIcon::kWarning);
    case BuildStatus::kNoPointSize:
      setWindowTitle(aw::kDrawCaption);
      return ctx_.prompter.Inform(aw::kMsgNoPointSize, PromptIcon::kWarning);
    case BuildStatus::kTooMany:
      setWindowTitle(aw::kDrawCaption);
      return ctx_.prompter.Inform(aw::kMsgTooManyTickets, PromptIcon::kWarning);
    case BuildStatus::kFailed:
      setWindowTitle(aw::kDrawCaption);
      return ctx_.prompter.Inform(WithFailureCause(aw::kMsgBuildFailed, built.cause), PromptIcon::kError);
  }
  if (built.tickets.count <= 0) {
    // Nobody reached a point this month: nothing to draw, and the operator is told so.
    setWindowTitle(aw::kDrawCaption);
    return ctx_.prompter.Inform(aw::kMsgNoTickets, PromptIcon::kInformation);
  }
  // Only a non-empty list is kept, so tickets_, the grid's row count and the enabled draw button
  // agree.
  tickets_ = built.tickets;
  model_->ShowTickets(tickets_->count);
  draw_->setEnabled(true);
  draw_->setFocus();
  setWindowTitle(aw::kDrawCaptionAfterBuild);
}

void DrawWindow::StartDraw() {
  // The method is public, so it also guards against a direct call with no list.
  if (!tickets_ || tickets_->count <= 0) return;
  // WinnerWindow keeps a reference to *tickets_, so tickets_ is reset only after exec returns.
  WinnerWindow winner(ctx_, *tickets_, generator_, this, winner_animation_ms_);
  winner.exec();
  // The winner window emptied the ticket list; this window closes with it.
  tickets_.reset();
  model_->ShowTickets(0);
  gauge_->setValue(0);
  // tickets_ is already empty here, so done does not clear the database a second time.
  accept();
}

// accept, reject and closing the window all pass through done, so any exit with a held list clears
// the stored tickets.
void DrawWindow::done(int result) {
  if (tickets_) {
    // Tickets built but not drawn: the list is emptied, as after a draw.
    model_->ShowTickets(0);
    ClearDrawTickets(ctx_.db);
    tickets_.reset();
  }
  QDialog::done(result);
}

// Opens the dialog modally with the default 2000 ms winner animation.
void OpenDrawWindow(AppContext& ctx, QWidget* parent, TicketGenerator& generator) {
  DrawWindow window(ctx, generator, parent);
  window.exec();
}

}  // namespace cabdesk
