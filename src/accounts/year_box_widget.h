// The year box of the report and chart windows: a spin box from 1380 to 1430 that also takes
// Persian digits. Any number of up to four digits may be typed; Enter checks it.
#pragma once

#include <QSpinBox>

#include "accounts/work_reports.h"
#include "data/text_forms.h"

namespace cabdesk {

class YearBox : public QSpinBox {
 public:
  explicit YearBox(QWidget* parent = nullptr) : QSpinBox(parent) { setRange(kFirstReportYear, kLastReportYear); }

 protected:
  QValidator::State validate(QString& input, int&) const override {
    const QString ascii = ToAsciiDigits(input);
    if (ascii.isEmpty()) return QValidator::Intermediate;
    if (ascii.size() > 4 || !IsAllDigits(ascii)) return QValidator::Invalid;
    const int v = ascii.toInt();
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  int valueFromText(const QString& text) const override { return ToAsciiDigits(text).toInt(); }
};

}  // namespace cabdesk
