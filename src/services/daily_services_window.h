// The daily service list: the working day's services, their searches, and the doors to a new
// service, a correction and the deletion of an open service.
#pragma once

#include <QDialog>

#include "services/end_links.h"
#include "ui/app_context.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cabdesk {
class RowTableModel;

class DailyServicesWindow : public QDialog {
 public:
  DailyServicesWindow(AppContext& ctx, EndLinks links, QWidget* parent = nullptr);

  // The whole day, searches cleared, on `row` (clamped to the list).
  void ShowDay(int row = 0);
  void SearchCustomer();
  void SearchDriver();
  void NewClicked();     // "سرويس جديد (Ins)"
  void EditClicked();    // "اصلاح (Enter)"
  void DeleteClicked();  // "حذف (Del)"
  int CurrentRow() const;
  // Reads the shown list again (another desk changed it), on the same service.
  void RefreshShown();

 private:
  void Fill(const EndGridQuery& query);
  void ClearSearches();

  AppContext& ctx_;
  EndLinks links_;
  QLineEdit* customer_ = nullptr;  // Edit1
  QLineEdit* family_ = nullptr;    // Edit2
  QLineEdit* driver_ = nullptr;    // Edit3
  QTableView* grid_ = nullptr;
  RowTableModel* model_ = nullptr;
  EndGridQuery shown_;  // the statement behind the rows on show
  QPushButton* new_ = nullptr;     // BitBtn1
  QPushButton* edit_ = nullptr;    // BitBtn2
  QPushButton* delete_ = nullptr;  // BitBtn3
  QPushButton* cancel_ = nullptr;  // BitBtn4
};

}  // namespace cabdesk
