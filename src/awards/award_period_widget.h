// The year box and month list every awards window shares: a spin from 1380 to 1430 set to the
// working year, and the twelve month names, chosen from the list only.
//   Enter in the year box: below 1380 (or above 1430) "لطفا سال را درست مشخص نماييد", else the
//   month list. Enter in the month list: not one of the names "لطفا ماه را درست مشخص نماييد",
//   else the window's month action. Ctrl in the month list: back to the year box. The year box
//   takes FocusColor while it has the focus.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "ui/app_context.h"

class QComboBox;
class QSpinBox;
class QWidget;

namespace cabdesk {
class FormKeys;

class AwardPeriod : public QObject {
 public:
  AwardPeriod(QWidget* form, AppContext& ctx);

  QSpinBox* YearBox() const { return year_; }    // SpinEdit1
  QComboBox* MonthList() const { return month_; }  // ComboBox1

  // Working year, no month.
  void Reset();
  int Year() const;
  QString Month() const;  // the chosen name, empty when none
  bool YearValid() const;
  bool MonthValid() const;

  // Enter and Ctrl of the two boxes. `on_month` runs after Enter on a valid month.
  void Install(FormKeys& keys, std::function<void()> on_month);

 private:
  AppContext& ctx_;
  QSpinBox* year_ = nullptr;
  QComboBox* month_ = nullptr;
};

}  // namespace cabdesk
