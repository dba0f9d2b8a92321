// TForm44 "تعيين جايزه ويژه": the two prize texts of a month.
#pragma once

#include <QDialog>

#include "ui/app_context.h"

class QLineEdit;

namespace cabdesk {
class AwardPeriod;

class PrizesWindow : public QDialog {
 public:
  explicit PrizesWindow(AppContext& ctx, QWidget* parent = nullptr);

  // The month was chosen: its prizes go into the boxes.
  void LoadMonth();
  // Enter in the driver prize box: saves and closes; on failure the operator is told.
  void Save();

 private:
  AppContext& ctx_;
  AwardPeriod* period_ = nullptr;
  QLineEdit* customer_ = nullptr;  // Edit1
  QLineEdit* driver_ = nullptr;    // Edit2
};

void OpenPrizesWindow(AppContext& ctx, QWidget* parent);

}  // namespace cabdesk
