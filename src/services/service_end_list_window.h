// The list of drivers on service, from which a service is ended.
#pragma once

#include <QDialog>
#include <functional>

#include "services/end_links.h"
#include "services/service_end_window.h"
#include "ui/app_context.h"

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class DriversOnServiceWindow : public QDialog {
 public:
  DriversOnServiceWindow(AppContext& ctx, EndLinks links, QWidget* parent = nullptr);

  // Clears the searches and lists every driver on service.
  void ShowList();
  void Search();
  // "اتمام سرويس(Enter)" on the current row.
  void EndClicked();

  // Opens the end-of-service window for the driver; returns whether his service was ended and
  // whether his debt reached the threshold. Tests replace it.
  struct EndOutcome {
    bool ended = false;
    bool commissions_due = false;
  };
  std::function<EndOutcome(const EndingDriver&)> open_end_window;

 private:
  // Another desk committed: the list read again under the typed names, on the same driver.
  void FollowOtherDesks();

  AppContext& ctx_;
  EndLinks links_;
  QLineEdit* name_ = nullptr;    // Edit1
  QLineEdit* family_ = nullptr;  // Edit2
  QTableView* grid_ = nullptr;
  QSqlQueryModel* model_ = nullptr;
  QPushButton* end_ = nullptr;     // BitBtn1
  QPushButton* cancel_ = nullptr;  // BitBtn2
};

}  // namespace cabdesk
