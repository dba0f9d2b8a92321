/*
 * Runs the yearly and monthly chart dialogs. The constructor builds the year box, a month list for
 * the monthly kind, a progress bar and three buttons. It wires Enter to step forward from year to
 * month to view, and Ctrl to step back from cancel to print to view to the last input. Draw
 * gathers the figures with progress updates and keeps them as the last chart. It then reports a
 * database failure, an unreadable amount or an empty period, or hands the data to the show hook,
 * closing the dialog when the hook reports success. RegisterChartWindows binds each name to a
 * modal dialog of its kind.
 */
#include "accounts/chart_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/chart_printout_widget.h"
#include "accounts/work_report_words.h"
#include "accounts/year_box_widget.h"
#include "calendar/jalali.h"
#include "reports/report_preview_window.h"
#include "shell/program_state.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace w = report_work_words;

ChartWindow::ChartWindow(AppContext& ctx, ChartKind kind, ChartHooks hooks, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind), hooks_(std::move(hooks)) {
  const bool yearly = kind == ChartKind::kYearly;
  PrepareDialog(this, yearly ? QStringLiteral("TForm35") : QStringLiteral("TForm48"), ctx);
  setWindowTitle(yearly ? w::kYearlyChartCaption : w::kMonthlyChartCaption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* inputs = new QGroupBox(this);
  inputs->setObjectName(QStringLiteral("GroupBox1"));
  auto* input_layout = new QHBoxLayout(inputs);
  year_box_ = new YearBox(inputs);
  year_box_->setObjectName(QStringLiteral("SpinEdit1"));
  // The working year is clamped to kFirstReportYear..kLastReportYear, so a work year outside that
  // range starts at the nearest end; year_ starts equal to the box.
  year_box_->setValue(std::clamp(ctx.state.WorkYear(), kFirstReportYear, kLastReportYear));
  year_ = year_box_->value();
  input_layout->addWidget(new QLabel(w::kChartYearLabel, inputs));
  input_layout->addWidget(year_box_);
  if (!yearly) {
    month_list_ = new QComboBox(inputs);
    month_list_->setObjectName(QStringLiteral("ComboBox1"));
    for (int m = 1; m <= 12; ++m) month_list_->addItem(JalaliMonthName(m));
    // No month is preselected; MonthEntered only moves on to the view button once MonthFromName
    // yields a month other than 0.
    month_list_->setCurrentIndex(-1);
    FormKeys::RestrictToList(month_list_);
    input_layout->addWidget(new QLabel(w::kChartMonthLabel, inputs));
    input_layout->addWidget(month_list_, 1);
  }
  input_layout->addStretch(1);

  progress_group_ = new QGroupBox(this);
  progress_group_->setObjectName(QStringLiteral("GroupBox2"));
  progress_ = new QProgressBar(progress_group_);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  auto* progress_layout = new QVBoxLayout(progress_group_);
  progress_layout->addWidget(progress_);

  view_ = new QPushButton(w::kChartView, this);
  view_->setObjectName(QStringLiteral("BitBtn1"));
  print_ = new QPushButton(w::kChartPrint, this);
  print_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(w::kCancelMenu, this);
  cancel_->setObjectName(QStringLiteral("BitBtn3"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {view_, print_, cancel_}) buttons->addWidget(b);

  auto* root = new QVBoxLayout(this);
  root->addWidget(inputs);
  root->addWidget(progress_group_);
  root->addLayout(buttons);
  resize(460, 220);

  connect(view_, &QPushButton::clicked, this, [this] { Draw(false); });
  connect(print_, &QPushButton::clicked, this, [this] { Draw(true); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Changing the year box takes the year.
  connect(year_box_, &QSpinBox::valueChanged, this, [this](int value) { year_ = value; });

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel_);
  keys_->OnEnter(year_box_, [this] { YearEntered(); });
  // Ctrl on the view button goes back to the last input: the month list in the monthly window, the
  // year box in the yearly one.
  QWidget* before_view = yearly ? static_cast<QWidget*>(year_box_) : static_cast<QWidget*>(month_list_);
  if (month_list_) {
    keys_->OnEnter(month_list_, [this] { MonthEntered(); });
    keys_->OnCtrl(month_list_, [this] { FormKeys::FocusAndSelect(year_box_); });
  }
  // Ctrl on the year box is bound to an empty handler, since there is no field before the first
  // one.
  keys_->OnCtrl(year_box_, [] {});
  keys_->OnCtrl(view_, [before_view] { FormKeys::FocusAndSelect(before_view); });
  keys_->OnCtrl(print_, [this] { view_->setFocus(); });
  keys_->OnCtrl(cancel_, [this] { print_->setFocus(); });
  keys_->Install();
  FormKeys::FocusAndSelect(year_box_);
}

void ChartWindow::YearEntered() {
  // The typed text is read again on Enter; an unreadable year is reported and left selected in the
  // box, and year_ keeps its previous value.
  const std::optional<int> year = ReadReportYear(year_box_->text());
  if (!year) {
    ctx_.prompter.Inform(w::kMsgBadYear);
    FormKeys::FocusAndSelect(year_box_);
    return;
  }
  year_ = *year;
  if (month_list_) {
    month_list_->setFocus();
  } else {
    view_->setFocus();
  }
}

void ChartWindow::MonthEntered() {
  if (MonthFromName(month_list_->currentText()) != 0) view_->setFocus();
}

void ChartWindow::Draw(bool direct) {
  // The progress lambda repaints at once because gathering runs on this thread, and the bar would
  // otherwise not be redrawn until the gathering ends.
  progress_group_->setTitle(w::kChartPleaseWait);
  progress_->setValue(0);
  auto progress = [this](int percent) {
    progress_->setValue(percent);
    progress_->repaint();
  };
  auto stop = [this] {
    progress_group_->setTitle(QString());
    progress_->setValue(0);
  };
  ChartData data;
  try {
    if (kind_ == ChartKind::kYearly) {
      // A nonzero setting2 selects money mode (commissions); zero selects time mode (working
      // minutes).
      data = GatherYearlyChart(ctx_.db, year_, ctx_.state.setting2 != 0, progress);
    } else {
      data = GatherMonthlyChart(ctx_.db, year_, MonthFromName(month_list_->currentText()), ctx_.state.setting2 != 0,
                                progress);
    }
  } catch (const DbError&) {
    // A failing statement resets the progress and reports the database error; last_ still holds
    // the previous drawing.
    stop();
    ctx_.prompter.Inform(w::kMsgDbError, PromptIcon::kError);
    return;
  }
  // last_ also takes data with an unreadable amount or no figures, so LastChart reflects the
  // latest gathering, not the latest drawing.
  last_ = data;
  if (data.unreadable) {
    stop();
    ctx_.prompter.Inform(UnreadableAmountMessage(*data.unreadable), PromptIcon::kError);
    return;
  }
  // With only zero bars (or none), the message comes first and the progress is reset after it;
  // focus returns to the field that chose the period.
  if (!data.HasData()) {
    ctx_.prompter.Inform(w::kMsgNoData);
    stop();
    if (month_list_) {
      month_list_->setFocus();
    } else {
      FormKeys::FocusAndSelect(year_box_);
    }
    return;
  }
  progress_->setValue(100);
  // Without a show hook, shown stays false and the window stays open.
  const bool shown = hooks_.show && hooks_.show(this, data, direct);
  stop();
  // A drawing shown or printed closes the window; a printer that failed leaves it open.
  if (shown) accept();
}

bool ShowChartPrintout(AppContext& ctx, QWidget* parent, const ChartData& data, bool direct) {
  const ReportJob job = ChartPrintout(data, ctx.state.agency_name);
  VectorRows rows({}, {});
  // Direct printing counts as shown only when the printer succeeded; the preview always counts as
  // shown. The rows are empty because the chart page has no data rows.
  if (direct) return PrintReportDirect(ctx, job.layout, rows, job.assignments).ok;
  PreviewReport(ctx, parent, job, rows);
  return true;
}

void RegisterChartWindows(AppContext& ctx, ChartHooks hooks) {
  AppContext* c = &ctx;
  // The context pointer and the hooks are captured by value; each opening builds a fresh dialog
  // and runs it modally.
  ctx.windows.Register(QStringLiteral("TForm35"), [c, hooks](QWidget* parent) {
    ChartWindow window(*c, ChartKind::kYearly, hooks, parent);
    window.exec();
  });
  ctx.windows.Register(QStringLiteral("TForm48"), [c, hooks](QWidget* parent) {
    ChartWindow window(*c, ChartKind::kMonthly, hooks, parent);
    window.exec();
  });
}

}  // namespace cabdesk
