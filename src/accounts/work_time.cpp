#include "accounts/work_time.h"

#include <QCalendar>
#include <QDate>

#include "calendar/calendar_words.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace {

constexpr int kDayMinutes = 24 * 60;

// The value of a digit in ASCII, Persian (U+06F0..) or Arabic-Indic (U+0660..) form; -1 otherwise.
int DigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= 0x06F0 && u <= 0x06F9) return u - 0x06F0;
  if (u >= 0x0660 && u <= 0x0669) return u - 0x0660;
  return -1;
}

// The digits of `t` from `at` on, at most two, as a number; `at` moves past them.
std::optional<int> TwoDigits(QStringView t, qsizetype& at) {
  int value = 0;
  int digits = 0;
  while (at < t.size() && digits < 2) {
    const int d = DigitValue(t[at]);
    if (d < 0) break;
    value = value * 10 + d;
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// JalaliDayNumber of the same text as the last time: a report's rows come by date, so most rows
// ask for the date of the row before.
std::optional<qint64> CachedDayNumber(const QString& text, QString& last_text, std::optional<qint64>& last_day) {
  if (text != last_text || last_text.isNull()) {
    last_text = text.isNull() ? QString(QLatin1String("")) : text;
    last_day = JalaliDayNumber(text);
  }
  return last_day;
}

}  // namespace

std::optional<int> StoredTimeOfDay(const QString& text) {
  // Read in place: a report or a chart reads the times of every service of a month or a year.
  const QStringView t = QStringView(text).trimmed();
  qsizetype at = 0;
  const std::optional<int> hour = TwoDigits(t, at);
  if (!hour || at >= t.size() || t[at] != QLatin1Char(':')) return std::nullopt;
  ++at;
  const qsizetype minute_start = at;
  const std::optional<int> minute = TwoDigits(t, at);
  if (!minute || at - minute_start != 2) return std::nullopt;
  const QStringView word = t.mid(at).trimmed();
  if (*hour > 23 || *minute > 59) return std::nullopt;
  static const QString kMorningWord = QString::fromUtf8(words::kMorning);
  static const QString kAfternoonWord = QString::fromUtf8(words::kAfternoon);
  const bool morning = word == kMorningWord;
  const bool afternoon = word == kAfternoonWord;
  if (!word.isEmpty() && !morning && !afternoon) return std::nullopt;
  int h = *hour;
  if (h >= 1 && h <= 12) {
    if (afternoon && h < 12) h += 12;
    if (morning && h == 12) h = 0;
  }
  return h * 60 + *minute;
}

std::optional<qint64> JalaliDayNumber(const QString& text) {
  const QString t = ToAsciiDigits(text.trimmed());
  if (t.size() != 10 || t[4] != QLatin1Char('/') || t[7] != QLatin1Char('/')) return std::nullopt;
  const QString y = t.left(4), m = t.mid(5, 2), d = t.mid(8, 2);
  if (!IsAllDigits(y) || !IsAllDigits(m) || !IsAllDigits(d)) return std::nullopt;
  static const QCalendar jalali(QCalendar::System::Jalali);
  const QDate date(y.toInt(), m.toInt(), d.toInt(), jalali);
  if (!date.isValid()) return std::nullopt;
  return date.toJulianDay();
}

ServiceWorkTime ServiceWorkMinutes(const QString& out_date, const QString& out_time, const QString& in_date,
                                   const QString& in_time) {
  ServiceWorkTime r;
  const QString back = in_time.trimmed();
  if (back.isEmpty() || back == QLatin1String("0")) return r;
  const std::optional<int> out = StoredTimeOfDay(out_time);
  if (!out) {
    r.state = ServiceWorkTime::State::kUnreadable;
    r.field = QStringLiteral("Timeo");
    return r;
  }
  const std::optional<int> in = StoredTimeOfDay(back);
  if (!in) {
    r.state = ServiceWorkTime::State::kUnreadable;
    r.field = QStringLiteral("TimeI");
    return r;
  }
  qint64 days = 0;
  thread_local QString last_out, last_in;
  thread_local std::optional<qint64> last_out_day, last_in_day;
  const std::optional<qint64> from = CachedDayNumber(out_date, last_out, last_out_day);
  const std::optional<qint64> to = CachedDayNumber(in_date, last_in, last_in_day);
  if (from && to && *to > *from) days = *to - *from;
  qint64 minutes = days * kDayMinutes + *in - *out;
  if (minutes < 0) minutes += kDayMinutes;
  r.state = ServiceWorkTime::State::kMinutes;
  r.minutes = minutes;
  return r;
}

}  // namespace cabdesk
