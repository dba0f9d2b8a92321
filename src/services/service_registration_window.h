// The service registration window `TForm15`: a new service, a service from a call, or the
// correction of a registered service. It gathers the boxes, calls RegisterService or
// CorrectService and shows what they answer.
#pragma once

#include <QDialog>
#include <optional>

#include "services/pricing.h"
#include "services/service_links.h"
#include "services/service_registration.h"
#include "shell/program_state.h"
#include "ui/app_context.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace cabdesk {
class FormKeys;

// What the opener hands over.
struct RegistrationOpening {
  RegistrationMode mode = RegistrationMode::kNewService;
  // NextServiceNumber for a new service; 0 computes it from the working day's services.
  int next_service_number = 0;
  // EditService: `RR` of the service to correct (ServiceRowNumber).
  qint64 service_row_number = 0;
  // ServiceFromCall: the call, with the caller's name, family, telephone, address and the
  // customer code (the caller's, or the one reserved for a new customer).
  std::optional<HandledCall> call;
};

class ServiceRegistrationWindow : public QDialog {
 public:
  ServiceRegistrationWindow(AppContext& ctx, ServiceLinks links, RegistrationOpening opening,
                            QWidget* parent = nullptr);

  // `RR` of the service saved by this window; 0 while nothing has been saved.
  qint64 SavedRowNumber() const { return saved_row_; }
  qint64 CurrentCustomerCode() const { return customer_code_; }

  void SaveClicked();
  void CancelClicked();

 private:
  void BuildBoxes();
  void InstallKeys();
  void OpenNewService(bool clear);
  void OpenCorrection();
  void ClearBoxes();
  void ClearCustomerBoxes();

  // Enter actions that do more than move on.
  void DepartureEntered();
  void CustomerFromListEntered();
  void DestinationEntered();
  void DestinationPriceEntered();
  void DelayTypeEntered();
  void WaitingHoursEntered();
  void WaitingPriceEntered();
  void ReturnTripEntered();
  void ReturnAmountEntered();
  void CommissionPercentEntered();
  void DriverNameEntered();

  void PickCustomer();
  void PickDestination();
  void ApplyDelayEffect(const DelayTypeEffect& effect);
  PriceBoxes Prices() const;
  void ShowPrices(const PriceBoxes& boxes);
  // The full recomputation; false when a price box stopped it (nothing changed).
  bool Recompute(PercentSource source);
  void SetPercentOf(const QString& total);
  void OpenSideWindow(SideWindow window);
  ServiceInput Gather() const;

  // The box of the window that holds `box` of the input (or the one it is computed from).
  QWidget* BoxOf(ServiceBox box) const;

  AppContext& ctx_;
  // The change of day waits while this window is open.
  DayChangeHold day_change_hold_{ctx_.state};
  ServiceLinks links_;
  RegistrationOpening opening_;
  FormKeys* keys_ = nullptr;
  qint64 customer_code_ = 0;
  QString hourly_rate_;
  QString remembered_time_;
  QString remembered_driver_;
  qint64 saved_row_ = 0;
  bool saving_ = false;

  QLineEdit* departure_ = nullptr;       // MaskEdit1
  QComboBox* half_day_ = nullptr;        // ComboBox4
  QLineEdit* return_time_ = nullptr;     // MaskEdit2
  QLineEdit* return_date_ = nullptr;     // MaskEdit6
  QRadioButton* from_list_ = nullptr;    // RadioButton1
  QRadioButton* by_hand_ = nullptr;      // RadioButton2
  QLineEdit* name_ = nullptr;            // Edit2
  QToolButton* customer_button_ = nullptr;  // SpeedButton1
  QLineEdit* family_ = nullptr;          // Edit5
  QPlainTextEdit* address_ = nullptr;    // Memo1
  QLineEdit* telephone_ = nullptr;       // MaskEdit3
  QLineEdit* temporary_address_ = nullptr;  // Edit4
  QLineEdit* destination_ = nullptr;     // Edit1
  QToolButton* destination_button_ = nullptr;  // SpeedButton2
  QLineEdit* destination_price_ = nullptr;  // MaskEdit9
  QComboBox* delay_type_ = nullptr;      // ComboBox3
  QLineEdit* waiting_price_ = nullptr;   // MaskEdit10
  QLineEdit* waiting_hours_ = nullptr;   // MaskEdit7
  QLineEdit* flower_charge_ = nullptr;   // MaskEdit8
  QComboBox* return_trip_ = nullptr;     // ComboBox1
  QLineEdit* return_amount_ = nullptr;   // MaskEdit11
  QLineEdit* percent_ = nullptr;         // Edit8
  QLineEdit* commission_ = nullptr;      // Edit9
  QComboBox* settlement_ = nullptr;      // ComboBox2
  QLineEdit* total_ = nullptr;           // Edit11
  QLineEdit* driver_code_ = nullptr;     // Edit3
  QToolButton* driver_code_button_ = nullptr;  // SpeedButton4
  QLineEdit* driver_name_ = nullptr;     // Edit10
  QToolButton* driver_name_button_ = nullptr;  // SpeedButton3
  QLineEdit* temporary_driver_ = nullptr;  // Edit12
  QLineEdit* driver_telephone_ = nullptr;  // MaskEdit5
  QLineEdit* car_type_ = nullptr;        // Edit13
  QLineEdit* car_color_ = nullptr;       // Edit14
  QLineEdit* car_number_ = nullptr;      // MaskEdit4
  QPushButton* save_ = nullptr;          // BitBtn2
  QPushButton* cancel_ = nullptr;        // BitBtn5
};

// Opens the window modally in the given mode; returns the `RR` of the saved service, 0 when
// nothing was saved.
qint64 OpenServiceRegistration(AppContext& ctx, const ServiceLinks& links, QWidget* parent,
                               const RegistrationOpening& opening);

// Registers "TForm15" (a new service for the working day) and keeps `links` for it, and the name
// "TForm54": the quick registration opens only from the call list, for its chosen call, but the
// call list offers it only when the name is registered. Opened by name it shows nothing.
void RegisterRegistrationWindows(AppContext& ctx, const ServiceLinks& links);

}  // namespace cabdesk
