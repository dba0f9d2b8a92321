// The end-of-service window: the return moment, the confirmed destination and charges and the
// customer's payment of one driver's open service; saving ends it.
#pragma once

#include <QDialog>
#include <optional>

#include "services/end_links.h"
#include "services/pricing.h"
#include "services/service_end.h"
#include "shell/program_state.h"
#include "ui/app_context.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cabdesk {

// The driver chosen in the list of drivers on service.
struct EndingDriver {
  QString code;
  QString name;    // Name + " " + Family
  QString t1;      // departure time of his service
  QString t2;      // passenger
};

class EndOfServiceWindow : public QDialog {
 public:
  EndOfServiceWindow(AppContext& ctx, EndLinks links, QWidget* parent = nullptr);

  // Fills the boxes from the driver's open service; false (and nothing shown) when he has none.
  bool Load(const EndingDriver& driver);
  // "اتمام سرويس": ends the service; the window closes (accepted) only when it was written.
  void SaveClicked();
  // Set after a successful save: the driver's debt reached DebtThreshold.
  bool commissions_due() const { return commissions_due_; }

 private:
  void EnterDestination();
  void EnterDestinationPrice();
  void EnterDelayType();
  void SelectDelayType(int index);
  void EnterWaitingTime();
  void EnterWaitingPrice();
  void EnterReturnTrip();
  void EnterReturnAmount();
  void EnterCommissionPercent();
  void EnterSettlement();
  void SetReturnBoxesEnabled(bool enabled);
  void EnableSave();
  PriceBoxes Boxes() const;
  void SetBoxes(const PriceBoxes& boxes);
  void Recompute(PercentSource source);

  AppContext& ctx_;
  // The change of day waits while this window is open.
  DayChangeHold day_change_hold_{ctx_.state};
  EndLinks links_;
  EndingDriver driver_;
  qint64 service_rr_ = 0;
  QString hourly_rate_;
  bool commissions_due_ = false;

  QLineEdit* return_time_ = nullptr;     // MaskEdit2
  QComboBox* half_day_ = nullptr;        // ComboBox4
  QLineEdit* return_date_ = nullptr;     // MaskEdit6
  QLineEdit* departure_time_ = nullptr;  // Edit2
  QLineEdit* departure_date_ = nullptr;  // Edit4
  QLineEdit* driver_name_ = nullptr;     // Edit3
  QLineEdit* passenger_ = nullptr;       // Edit7
  QLineEdit* destination_ = nullptr;     // Edit5
  QLineEdit* origin_ = nullptr;          // Edit1
  QLineEdit* destination_price_ = nullptr;  // Edit6
  QComboBox* delay_type_ = nullptr;      // ComboBox3
  QLineEdit* waiting_time_ = nullptr;    // MaskEdit7
  QLineEdit* waiting_price_ = nullptr;   // Edit15
  QLineEdit* flower_charge_ = nullptr;   // MaskEdit8
  QComboBox* return_trip_ = nullptr;     // ComboBox1
  QLineEdit* return_amount_ = nullptr;   // Edit16
  QLineEdit* percent_ = nullptr;         // Edit8
  QLineEdit* commission_ = nullptr;      // Edit9
  QComboBox* settlement_ = nullptr;      // ComboBox2
  QLineEdit* total_ = nullptr;           // Edit11
  QPushButton* save_ = nullptr;          // BitBtn2
  QPushButton* cancel_ = nullptr;        // BitBtn5
};

}  // namespace cabdesk
