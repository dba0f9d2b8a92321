/*
 * A combo box of colour numbers in their stored form. Entry 0 is a custom colour; the others come
 * from a fixed table of named colours and special values, each with a swatch. SetColor selects the
 * matching entry or loads an unknown number into entry 0, and Color reads the current entry's
 * number back. previous_index_ remembers the last entry that holds a number, so a cancelled dialog
 * or an entry without data falls back to it.
 */
#include "services/settings_color_box_widget.h"

#include <QColorDialog>
#include <QPixmap>

#include "ui/colors.h"

namespace cabdesk {
namespace {

struct NamedColor {
  const char* name;  // Persian, as the operator reads it
  long long value;
};

// Read as signed 32 bits, 0xFF000000 is -16777216, so system colours are negative. For example,
// kSystem + 24 is -16777192.
constexpr long long kSystem = static_cast<long long>(static_cast<qint32>(0xFF000000u));

// Table order fixes combo indexes 1 onward, since index 0 is the custom entry. SetColor matches by
// value, so the first of any equal values wins.
const NamedColor kColors[] = {
    // standard
    {"سیاه", 0x000000}, {"زرشکی", 0x000080}, {"سبز", 0x008000}, {"زیتونی", 0x008080},
    {"سرمه‌ای", 0x800000}, {"بنفش", 0x800080}, {"سبزآبی", 0x808000}, {"خاکستری", 0x808080},
    {"نقره‌ای", 0xC0C0C0}, {"قرمز", 0x0000FF}, {"سبز روشن", 0x00FF00}, {"زرد", 0x00FFFF},
    {"آبی", 0xFF0000}, {"سرخابی", 0xFF00FF}, {"فیروزه‌ای", 0xFFFF00}, {"سفید", 0xFFFFFF},
    // extended
    {"سبز پسته‌ای", 0xC0DCC0}, {"آبی آسمانی", 0xF0CAA6}, {"کرم", 0xF0FBFF}, {"خاکستری میانه", 0xA4A0A0},
    // system
    {"نوار پیمایش", kSystem + 0}, {"پس‌زمینه میز کار", kSystem + 1}, {"عنوان پنجره فعال", kSystem + 2},
    {"عنوان پنجره غیرفعال", kSystem + 3}, {"منو", kSystem + 4}, {"زمینه پنجره", kSystem + 5},
    {"قاب پنجره", kSystem + 6}, {"متن منو", kSystem + 7}, {"متن پنجره", kSystem + 8},
    {"متن عنوان", kSystem + 9}, {"حاشیه فعال", kSystem + 10}, {"حاشیه غیرفعال", kSystem + 11},
    {"زمینه برنامه", kSystem + 12}, {"زمینه انتخاب", kSystem + 13}, {"متن انتخاب", kSystem + 14},
    {"رویه دکمه", kSystem + 15}, {"سایه دکمه", kSystem + 16}, {"متن خاکستری", kSystem + 17},
    {"متن دکمه", kSystem + 18}, {"متن عنوان غیرفعال", kSystem + 19}, {"روشنای دکمه", kSystem + 20},
    {"سایه تیره", kSystem + 21}, {"روشنای برجسته", kSystem + 22}, {"متن راهنما", kSystem + 23},
    {"زمینه راهنما", kSystem + 24},
    // special
    {"هیچ", 0x1FFFFFFF}, {"پیش‌فرض", 0x20000000},
};

// A number that ColorFromText cannot turn into a valid colour gets a white swatch.
QIcon Swatch(long long value) {
  QPixmap pixmap(16, 12);
  const QColor c = ColorFromText(QString::number(value));
  pixmap.fill(c.isValid() ? c : QColor(Qt::white));
  return QIcon(pixmap);
}

// Shows the number as eight upper-case hex digits of its unsigned 32-bit form, for example
// -16777192 as FF000018.
QString CustomText(long long value) {
  return QString::fromUtf8("رنگ دلخواه ($%1)")
      .arg(QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

}  // namespace

ColorListBox::ColorListBox(QWidget* parent) : QComboBox(parent) {
  addItem(QString::fromUtf8("رنگ دلخواه..."));  // index 0: the custom colour, empty until chosen
  for (const NamedColor& c : kColors) addItem(Swatch(c.value), QString::fromUtf8(c.name), QVariant(c.value));
  // -16777192 is kSystem + 24, the last system entry. A new box therefore starts on a listed
  // entry, and entry 0 stays without data.
  SetColor(-16777192);  // Info Background
  // activated fires on any choice by the user, even of the current entry, so picking entry 0
  // always opens the dialog.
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
  // An entry with no data, such as entry 0 before any custom choice, yields the number of the
  // remembered entry instead.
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
    // Going back keeps the box off an entry 0 that has no data.
    setCurrentIndex(previous_index_);
    return;
  }
  SetCustom(ColorToText(chosen).toLongLong());
  setCurrentIndex(0);
  previous_index_ = 0;
  // Emitted by hand because setCurrentIndex(0) signals nothing when entry 0 was already current,
  // and the live preview must still see the new colour.
  Q_EMIT currentIndexChanged(0);
}

}  // namespace cabdesk
