// The work report windows: "TForm26" (a customer's services), "TForm27" (a driver's) and
// "TForm28" (the agency's). The operator chooses the subject (customer or driver) or the scope
// (agency), the period and the settlement, sees the services with their count and totals, and
// prints them.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "accounts/work_reports.h"
#include "reports/report_layout.h"
#include "reports/report_rows.h"
#include "ui/app_context.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cabdesk {
class FormKeys;

// A customer or driver chosen in a picker: code and Name + " " + Family.
struct ReportSubject {
  QString code;
  QString name;
};

// What the windows reach outside themselves; the program wires the real pickers and preview,
// tests give their own.
struct WorkReportHooks {
  std::function<std::optional<ReportSubject>(QWidget* parent)> pick_customer;
  std::function<std::optional<ReportSubject>(QWidget* parent)> pick_driver;
  // Shows the printout of the rows the window shows (preview with print and PDF).
  std::function<void(QWidget* parent, const ReportJob& job, ReportRows& rows)> print;
};

class WorkReportWindow : public QDialog {
 public:
  WorkReportWindow(AppContext& ctx, WorkReportKind kind, WorkReportHooks hooks, QWidget* parent = nullptr);

  bool MoneyMode() const;
  // What the window would run now.
  WorkReportRequest Request() const;
  const std::optional<WorkReportTotals>& Totals() const { return totals_; }

  // The buttons' actions.
  void PickSubject();  // Ins
  void Print();        // F9

 private:
  void BuildControls();
  void WireKeys();
  void Reset();
  void DisableInputs();
  void ResetPeriodInputs();
  void ApplyScope(AgencyScope scope, bool by_enter);
  void EnterPeriod(ReportPeriod period);
  void DateEntered();
  void MonthEntered();
  void YearEntered();
  void GoOn();
  void RunQuery();
  void SetUpGrid();
  ReportPeriod SelectedPeriod() const;
  SettlementChoice SelectedSettlement() const;
  QRadioButton* SelectedSettlementButton() const;
  QWidget* SelectedPeriodInput() const;
  QRadioButton* SelectedScopeButton() const;

  AppContext& ctx_;
  WorkReportKind kind_;
  WorkReportHooks hooks_;
  AgencyScope scope_ = AgencyScope::kAll;
  // The period whose input was last accepted with Enter; a query runs only for it.
  std::optional<ReportPeriod> entered_period_;
  int month_ = 0;
  int year_ = 0;
  QString date_text_;
  std::optional<WorkReportTotals> totals_;
  // The request whose rows the grid shows; the printout prints those rows with their total.
  std::optional<WorkReportRequest> shown_request_;
  FormKeys* keys_ = nullptr;

  QTableView* grid_ = nullptr;  // DBGrid1
  WorkReportModel* model_ = nullptr;
  QGroupBox* period_group_ = nullptr;      // GroupBox1
  QRadioButton* day_ = nullptr;            // RadioButton1
  QRadioButton* month_button_ = nullptr;   // RadioButton2
  QRadioButton* year_button_ = nullptr;    // RadioButton3
  QLineEdit* date_ = nullptr;              // MaskEdit1
  QComboBox* month_list_ = nullptr;        // ComboBox1
  QSpinBox* year_box_ = nullptr;           // SpinEdit1
  QGroupBox* settlement_group_ = nullptr;  // GroupBox2
  QRadioButton* settled_ = nullptr;        // RadioButton4
  QRadioButton* both_ = nullptr;           // RadioButton5
  QRadioButton* unsettled_ = nullptr;      // RadioButton6
  QGroupBox* scope_group_ = nullptr;       // GroupBox3 (agency)
  QRadioButton* customers_ = nullptr;      // RadioButton7
  QRadioButton* all_ = nullptr;            // RadioButton8
  QRadioButton* drivers_ = nullptr;        // RadioButton9
  QLineEdit* code_ = nullptr;              // Edit1
  QLineEdit* name_ = nullptr;              // Edit2
  QLineEdit* count_ = nullptr;             // Edit3
  QLineEdit* total_ = nullptr;             // Edit4
  QLabel* total_label_ = nullptr;
  QLineEdit* commission_ = nullptr;        // Edit5
  QPushButton* pick_ = nullptr;            // BitBtn1
  QPushButton* print_ = nullptr;           // BitBtn2
  QPushButton* cancel_ = nullptr;          // BitBtn3
};

// Registers "TForm26", "TForm27" and "TForm28".
void RegisterWorkReportWindows(AppContext& ctx, WorkReportHooks hooks);

}  // namespace cabdesk
