#include "services/settings_color_box_widget.h"

#include <QColorDialog>
#include <QPixmap>

#include "ui/colors.h"

namespace cabdesk {
namespace {

struct NamedColor {
  const char* name;
  long long value;
};

constexpr long long kSystem = static_cast<long long>(static_cast<qint32>(0xFF000000u));

const NamedColor kColors[] = {
    // standard
    {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000}, {"Purple", 0x800080}, {"Teal", 0x808000}, {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF}, {"Lime", 0x00FF00}, {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000}, {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
    // extended
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"Med Gray", 0xA4A0A0},
    // system
    {"Scroll Bar", kSystem + 0}, {"Background", kSystem + 1}, {"Active Caption", kSystem + 2},
    {"Inactive Caption", kSystem + 3}, {"Menu", kSystem + 4}, {"Window", kSystem + 5},
    {"Window Frame", kSystem + 6}, {"Menu Text", kSystem + 7}, {"Window Text", kSystem + 8},
    {"Caption Text", kSystem + 9}, {"Active Border", kSystem + 10}, {"Inactive Border", kSystem + 11},
    {"Application Workspace", kSystem + 12}, {"Highlight", kSystem + 13}, {"Highlight Text", kSystem + 14},
    {"Button Face", kSystem + 15}, {"Button Shadow", kSystem + 16}, {"Gray Text", kSystem + 17},
    {"Button Text", kSystem + 18}, {"Inactive Caption Text", kSystem + 19}, {"Button Highlight", kSystem + 20},
    {"3D Dark Shadow", kSystem + 21}, {"3D Light", kSystem + 22}, {"Info Text", kSystem + 23},
    {"Info Background", kSystem + 24},
    // special
    {"None", 0x1FFFFFFF}, {"Default", 0x20000000},
};

QIcon Swatch(long long value) {
  QPixmap pixmap(16, 12);
  const QColor c = ColorFromText(QString::number(value));
  pixmap.fill(c.isValid() ? c : QColor(Qt::white));
  return QIcon(pixmap);
}

QString CustomText(long long value) {
  return QStringLiteral("Custom ($%1)")
      .arg(QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

}  // namespace

ColorListBox::ColorListBox(QWidget* parent) : QComboBox(parent) {
  addItem(QStringLiteral("Custom..."));  // index 0: the custom colour, empty until chosen
  for (const NamedColor& c : kColors) addItem(Swatch(c.value), QString::fromLatin1(c.name), QVariant(c.value));
  SetColor(-16777192);  // Info Background
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index == 0) ChooseCustom();
  });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && itemData(index).isValid()) previous_index_ = index;
  });
}

void ColorListBox::SetColor(long long value) {
  for (int i = 1; i < count(); ++i) {
    if (itemData(i).toLongLong() == value) {
      setCurrentIndex(i);
      return;
    }
  }
  SetCustom(value);
  setCurrentIndex(0);
  previous_index_ = 0;
}

long long ColorListBox::Color() const {
  const int i = itemData(currentIndex()).isValid() ? currentIndex() : previous_index_;
  return itemData(i).toLongLong();
}

void ColorListBox::SetCustom(long long value) {
  setItemData(0, QVariant(value));
  setItemText(0, CustomText(value));
  setItemIcon(0, Swatch(value));
}

void ColorListBox::ChooseCustom() {
  const QColor start = ColorFromText(QString::number(Color()));
  const QColor chosen = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), this);
  if (!chosen.isValid()) {
    setCurrentIndex(previous_index_);
    return;
  }
  SetCustom(ColorToText(chosen).toLongLong());
  setCurrentIndex(0);
  previous_index_ = 0;
  Q_EMIT currentIndexChanged(0);
}

}  // namespace cabdesk
