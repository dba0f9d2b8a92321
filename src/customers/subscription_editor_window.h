// The subscription editor "TForm9": one subscriber row of Customer, created ("ايجاد اشتراك") or
// corrected ("اصلاح اشتراك"). Opened by the customer list only.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "customers/customers.h"
#include "ui/app_context.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cabdesk {
class FormKeys;

class SubscriptionEditorWindow : public QDialog {
 public:
  // Add mode when `row` is empty (the code field holds `proposed_code`), edit mode otherwise.
  // `show_in_list` shows a statement in the customer list behind (after a refused duplicate).
  SubscriptionEditorWindow(AppContext& ctx, const std::optional<CustomerRow>& row, long long proposed_code,
                           std::function<void(const CustomerQuery&)> show_in_list, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool IsAddMode() const { return !origin_; }
  SubscriptionForm Gather() const;
  bool CheckCode();
  bool CheckFamily();
  bool CheckDate();
  void AddressEnter();
  void Save();
  void RefuseCode(const QString& message);

  AppContext& ctx_;
  std::optional<SubscriptionOrigin> origin_;
  std::function<void(const CustomerQuery&)> show_in_list_;
  QLineEdit* code_;
  QLineEdit* name_;
  QLineEdit* family_;
  QLineEdit* tel_[5];
  QLineEdit* date_;
  QPlainTextEdit* address_;
  QPushButton* save_;
  QPushButton* cancel_;
  FormKeys* keys_;
};

}  // namespace cabdesk
