// A list of colours as the settings store them (colour numbers 0x00BBGGRR, system colours
// 0xFF0000xx, none, default): the standard, extended and system colours, "none", "default" and a
// custom colour chosen in a colour dialog.
#pragma once

#include <QComboBox>

namespace cabdesk {

class ColorListBox : public QComboBox {
 public:
  explicit ColorListBox(QWidget* parent = nullptr);
  // Selects the entry of this colour number; a number not in the list becomes the custom entry.
  void SetColor(long long value);
  long long Color() const;

 private:
  void SetCustom(long long value);
  void ChooseCustom();
  int previous_index_ = 0;
};

}  // namespace cabdesk
