// TForm20, "تنظيمات اوليه": the settings record, the only window that writes it.
#pragma once

#include <QDialog>
#include <QString>
#include <map>

#include "ui/app_context.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cabdesk {
class ColorListBox;
class FormKeys;

class SettingsWindow : public QDialog {
 public:
  explicit SettingsWindow(AppContext& ctx, QWidget* parent = nullptr);
  // Cancel, Esc or closing the window: the focus colour goes back to what it was at opening.
  void reject() override;

 private:
  void Fill();
  void Save();
  bool CheckList(QComboBox* list, const QStringList& entries);

  AppContext& ctx_;
  QString focus_color_at_open_;
  std::map<QString, QLineEdit*> digit_boxes_;  // by field name
  QLineEdit* name_box_ = nullptr;              // Edit1
  QLineEdit* tel_box_ = nullptr;               // Edit2
  QLineEdit* address_box_ = nullptr;           // Edit3
  QComboBox* printout_list_ = nullptr;         // ComboBox1, "17"
  QComboBox* call_list_option_ = nullptr;      // ComboBox2, "19"
  QComboBox* queue_layout_list_ = nullptr;     // ComboBox3, "20"
  ColorListBox* form_color_list_ = nullptr;    // ColorBox1, "18"
  ColorListBox* focus_color_list_ = nullptr;   // ColorBox2, "CC"
  QPushButton* save_button_ = nullptr;         // BitBtn1
  QPushButton* cancel_button_ = nullptr;       // BitBtn2
  QPushButton* users_button_ = nullptr;        // SpeedButton1
  FormKeys* keys_ = nullptr;
};

// Opens the settings window modally.
void OpenSettingsWindow(AppContext& ctx, QWidget* parent);

}  // namespace cabdesk
