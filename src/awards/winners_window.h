// TForm_viewb "مشاهده برندگان": two buttons, each opening the winner details (TForm45) of the
// kind it names. TForm45 "مشاهده اطلاعات برنده": a month's winner of one kind, and his deletion;
// below, every draw of the month as kept (registered or not), and the reprint of its record (F9).
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "awards/awards.h"
#include "awards/draw_log.h"
#include "reports/report_layout.h"
#include "reports/report_rows.h"
#include "ui/app_context.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cabdesk {
class AwardPeriod;

class WinnerDetailsWindow : public QDialog {
 public:
  WinnerDetailsWindow(AppContext& ctx, DrawKind kind, QWidget* parent = nullptr);

  // Enter on a valid month: the month's row into the boxes.
  void ShowMonth();
  // "حذف برنده(F1)".
  void DeleteClicked();
  // F9: the record of the draw chosen in the list, as it was printed at the draw.
  void ReprintClicked();
  // The record ReprintClicked previews (and its holder rows into `rows`); nullopt when no draw is
  // chosen.
  std::optional<ReportJob> SelectedDrawRecord(VectorRows* rows) const;

 private:
  void ClearWinnerBoxes();
  void ShowDraws();

  AppContext& ctx_;
  DrawKind kind_;
  AwardPeriod* period_ = nullptr;
  QGroupBox* group_ = nullptr;     // GroupBox1
  QLineEdit* name_ = nullptr;      // Edit1 "نام:"
  QLineEdit* code_ = nullptr;      // Edit2 "كد اشتراك:"
  QLineEdit* points_ = nullptr;    // Edit3 "تعدادامتياز:"
  QLineEdit* services_ = nullptr;  // Edit4 "تعداد سرويس:"
  QLineEdit* total_ = nullptr;     // Edit5 "مبلغ كاركرد:"
  QLineEdit* prize_ = nullptr;     // Edit6 "نوع جايزه:"
  QPushButton* delete_ = nullptr;  // BitBtn1
  QPushButton* cancel_ = nullptr;  // BitBtn2
  QTableWidget* draws_ = nullptr;  // DrawsGrid
  QPushButton* reprint_ = nullptr;  // BitBtn3
  std::vector<DrawLogEntry> kept_;
};

class WinnersWindow : public QDialog {
 public:
  // `open_details` opens the details window of a kind (tests give their own).
  WinnersWindow(AppContext& ctx, std::function<void(QWidget*, DrawKind)> open_details, QWidget* parent = nullptr);

 private:
  QPushButton* drivers_ = nullptr;    // BitBtn1 "مشاهده راننده برنده"
  QPushButton* customers_ = nullptr;  // BitBtn2 "مشاهده مشتري برنده"
};

void OpenWinnerDetails(AppContext& ctx, QWidget* parent, DrawKind kind);
void OpenWinnersWindow(AppContext& ctx, QWidget* parent);

}  // namespace cabdesk
