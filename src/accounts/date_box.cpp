/*
 * Classifies a typed date box: the text is trimmed and given ASCII digits, then checked for a
 * length of ten, slashes at positions 4 and 7, digit-only fields and a date that exists in the
 * Jalali calendar.
 */
#include "accounts/date_box.h"

#include <QCalendar>

#include "data/text_forms.h"

namespace cabdesk {

DateBoxText ReadDateBox(const QString& typed) {
  DateBoxText r;
  const QString text = ToAsciiDigits(typed.trimmed());
  if (text.size() != 10) return r;
  r.state = DateBoxText::State::kImpossible;
  if (text[4] != QLatin1Char('/') || text[7] != QLatin1Char('/')) return r;
  const QString y = text.left(4), m = text.mid(5, 2), d = text.mid(8, 2);
  if (!IsAllDigits(y) || !IsAllDigits(m) || !IsAllDigits(d)) return r;
  static const QCalendar jalali(QCalendar::System::Jalali);
  if (!jalali.isDateValid(y.toInt(), m.toInt(), d.toInt())) return r;
  r.state = DateBoxText::State::kValid;
  r.date = text;
  return r;
}

}  // namespace cabdesk
