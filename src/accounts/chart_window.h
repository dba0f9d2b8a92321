// The chart windows: "TForm35" (a year's work, one bar per month) and "TForm48" (a month's work,
// one bar per day). "مشاهده" gathers the figures and previews the chart, "چاپ" prints it
// straight away; a period without any figure says so and shows nothing.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "accounts/charts.h"
#include "ui/app_context.h"

class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace cabdesk {
class FormKeys;

struct ChartHooks {
  // Shows the chart's preview (`direct` false) or prints it (`direct` true); true when the
  // chart was shown or printed.
  std::function<bool(QWidget* parent, const ChartData& data, bool direct)> show;
};

class ChartWindow : public QDialog {
 public:
  ChartWindow(AppContext& ctx, ChartKind kind, ChartHooks hooks, QWidget* parent = nullptr);

  // "مشاهده" (direct false) and "چاپ" (direct true).
  void Draw(bool direct);
  // The figures of the last drawing.
  const std::optional<ChartData>& LastChart() const { return last_; }

 private:
  void YearEntered();
  void MonthEntered();

  AppContext& ctx_;
  ChartKind kind_;
  ChartHooks hooks_;
  int year_ = 0;
  std::optional<ChartData> last_;
  FormKeys* keys_ = nullptr;
  QSpinBox* year_box_ = nullptr;      // SpinEdit1
  QComboBox* month_list_ = nullptr;   // ComboBox1 (monthly)
  QGroupBox* progress_group_ = nullptr;  // GroupBox2
  QProgressBar* progress_ = nullptr;  // ProgressBar1
  QPushButton* view_ = nullptr;       // BitBtn1 "مشاهده"
  QPushButton* print_ = nullptr;      // BitBtn2 "چاپ"
  QPushButton* cancel_ = nullptr;     // BitBtn3 "انصراف"
};

// Registers "TForm35" and "TForm48".
void RegisterChartWindows(AppContext& ctx, ChartHooks hooks);
// The program's own way to show a chart: the report preview, or the default printer.
bool ShowChartPrintout(AppContext& ctx, QWidget* parent, const ChartData& data, bool direct);

}  // namespace cabdesk
