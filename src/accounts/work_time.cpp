#include "accounts/work_time.h"

#include <QCalendar>
#include <QDate>

#include "calendar/calendar_words.h"
#include "data/text_forms.h"

namespace cabdesk {

namespace {

constexpr int kDayMinutes = 24 * 60;

// The digits of `t` from `at` on, at most two, as a number; `at` moves past them.
std::optional<int> TwoDigits(const QString& t, int& at) {
  int value = 0;
  int digits = 0;
  while (at < t.size() && digits < 2 && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9')) {
    value = value * 10 + (t[at].unicode() - '0');
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> StoredTimeOfDay(const QString& text) {
  const QString t = ToAsciiDigits(text).simplified();
  int at = 0;
  const std::optional<int> hour = TwoDigits(t, at);
  if (!hour || at >= t.size() || t[at] != QLatin1Char(':')) return std::nullopt;
  ++at;
  const int minute_start = at;
  const std::optional<int> minute = TwoDigits(t, at);
  if (!minute || at - minute_start != 2) return std::nullopt;
  const QString word = t.mid(at).trimmed();
  if (*hour > 23 || *minute > 59) return std::nullopt;
  const bool morning = word == QString::fromUtf8(words::kMorning);
  const bool afternoon = word == QString::fromUtf8(words::kAfternoon);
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
  const std::optional<qint64> from = JalaliDayNumber(out_date);
  const std::optional<qint64> to = JalaliDayNumber(in_date);
  if (from && to && *to > *from) days = *to - *from;
  qint64 minutes = days * kDayMinutes + *in - *out;
  if (minutes < 0) minutes += kDayMinutes;
  r.state = ServiceWorkTime::State::kMinutes;
  r.minutes = minutes;
  return r;
}

}  // namespace cabdesk
