// First start with no database: the first administrator's name and password (typed twice).
#pragma once

#include <QDialog>

#include "ui/app_context.h"

class QLineEdit;
class QPushButton;

namespace cabdesk {

class FirstRunDialog : public QDialog {
 public:
  explicit FirstRunDialog(AppContext& ctx, QWidget* parent = nullptr);
  QString UserName() const;
  QString Password() const;
  void CreateClicked();

 private:
  AppContext& ctx_;
  QLineEdit* name_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace cabdesk
