// The paid commissions window "TForm40": one driver's settlements, searched by settlement, start
// or end date, and printed with their totals. Opened from the driver account window.
#pragma once

#include <QDialog>

#include "accounts/driver_settlement.h"
#include "ui/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class PaidCommissionsWindow : public QDialog {
 public:
  PaidCommissionsWindow(AppContext& ctx, const QString& driver_code, const QString& driver_name,
                        QWidget* parent = nullptr);

  // F1 / F2 / F3: the whole history again, the date boxes emptied, the chosen box focused.
  void SearchBy(HistoryDate which);
  // Enter in a date box.
  void DateEntered(HistoryDate which);
  // F9: the history as shown, previewed at 1.25.
  void Print();
  int RowCount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const GridQuery& query);
  QLineEdit* DateBox(HistoryDate which) const;

  AppContext& ctx_;
  GridQuery shown_;
  QLineEdit* code_ = nullptr;        // Edit1
  QLineEdit* name_ = nullptr;        // Edit2
  QLineEdit* settled_on_ = nullptr;  // MaskEdit1, Date3
  QLineEdit* started_on_ = nullptr;  // MaskEdit2, Date1
  QLineEdit* ended_on_ = nullptr;    // MaskEdit3, Date2
  QLabel* old_names_ = nullptr;      // Label6: where earlier history is kept after a rename
  QTableView* grid_ = nullptr;       // DBGrid1
  QSqlQueryModel* model_ = nullptr;
  QPushButton* print_ = nullptr;     // BitBtn1
  QPushButton* cancel_ = nullptr;    // BitBtn2
};

}  // namespace cabdesk
