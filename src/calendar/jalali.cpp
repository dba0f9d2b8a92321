/*
 * Converts Gregorian dates to Jalali through Qt's Jalali calendar, and writes and reads the date
 * and time texts the program stores. LongTimeText and ParseLongTimeText are a pair: the reader
 * accepts what the writer produces, and also a plain 24-hour clock. MinutesBetween reads two
 * date-time texts with ParseDateTimeText and gives their absolute gap in whole minutes.
 * MinutesToHHMM turns such a count into the 'hh:mm' text that ElapsedHHMM returns.
 */
#include "calendar/jalali.h"

#include <QCalendar>
#include <QStringList>
#include <cstdlib>

#include "calendar/calendar_words.h"

namespace cabdesk {

Clock SystemClock() {
  return [] { return QDateTime::currentDateTime(); };
}

JalaliDate GregorianToJalali(int year, int month, int day) {
  return GregorianToJalali(QDate(year, month, day));
}

JalaliDate GregorianToJalali(const QDate& date) {
  // The calendar is built once and shared by every call. An invalid QDate, such as 2024/02/30,
  // gives invalid parts, so the result is the zero date and JalaliText writes "0000/00/00".
  static const QCalendar jalali(QCalendar::System::Jalali);
  const QCalendar::YearMonthDay ymd = jalali.partsFromDate(date);
  if (!ymd.isValid()) return {};
  return {ymd.year, ymd.month, ymd.day};
}

QString JalaliText(const JalaliDate& date) {
  return QStringLiteral("%1/%2/%3")
      .arg(date.year, 4, 10, QLatin1Char('0'))
      .arg(date.month, 2, 10, QLatin1Char('0'))
      .arg(date.day, 2, 10, QLatin1Char('0'));
}

QString TodayJalali(const QDateTime& now) { return JalaliText(GregorianToJalali(now.date())); }

QString TodayJalali() { return TodayJalali(QDateTime::currentDateTime()); }

int YearOfDateText(const QString& jalali_text) {
  bool ok = false;
  // "1402/05/01" gives 1402, while "14x2/05/01" gives 0.
  const int year = jalali_text.left(4).toInt(&ok);
  return ok ? year : 0;
}

QString JalaliMonthName(int month) {
  if (month < 1 || month > 12) return {};
  return QString::fromUtf8(words::kMonthNames[month - 1]);
}

QString HalfDayWord(const QTime& time) {
  return time.hour() < 12 ? QString::fromUtf8(words::kMorning) : QString::fromUtf8(words::kAfternoon);
}

QString LongTimeText(const QTime& time) {
  // Converts to the 12-hour clock: 00:30:00 becomes "12:30:00 صبح" and 13:05:09 becomes "01:05:09
  // عصر".
  int hour = time.hour() % 12;
  if (hour == 0) hour = 12;
  return QStringLiteral("%1:%2:%3 %4")
      .arg(hour, 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.second(), 2, 10, QLatin1Char('0'))
      .arg(HalfDayWord(time));
}

QTime ParseLongTimeText(const QString& text) {
  const QString t = text.trimmed();
  const QString clock = t.section(QLatin1Char(' '), 0, 0);
  const QString word = t.section(QLatin1Char(' '), 1).trimmed();
  const QStringList parts = clock.split(QLatin1Char(':'));
  if (parts.size() != 3) return QTime();
  bool ok_h = false, ok_m = false, ok_s = false;
  int hour = parts[0].toInt(&ok_h);
  const int minute = parts[1].toInt(&ok_m);
  const int second = parts[2].toInt(&ok_s);
  if (!ok_h || !ok_m || !ok_s) return QTime();
  // With no half-day word the hour is read as 24-hour; an out-of-range hour or minute then makes
  // QTime's constructor give an invalid time.
  if (!word.isEmpty()) {
    if (hour < 1 || hour > 12) return QTime();
    if (word == QString::fromUtf8(words::kMorning)) {
      // "12 ... صبح" is midnight (hour 0), and "01 ... عصر" becomes 13; "12 ... عصر" stays 12.
      hour %= 12;
    } else if (word == QString::fromUtf8(words::kAfternoon)) {
      hour = hour % 12 + 12;
    } else {
      return QTime();
    }
  }
  return QTime(hour, minute, second);
}

QString ShortTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

QString MinutesToHHMM(long long minutes) {
  // The magnitude in unsigned arithmetic: the most negative long long has no positive twin.
  const qulonglong m = minutes < 0 ? 0ULL - static_cast<qulonglong>(minutes) : static_cast<qulonglong>(minutes);
  // Hours are not wrapped at 24, so 1500 gives "25:00". The sign is dropped, so -90 gives "01:30".
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString MinutesToHHMM(const QString& minutes_text) {
  bool ok = false;
  const long long n = minutes_text.trimmed().toLongLong(&ok);
  // Unreadable text counts as 0 and gives "00:00".
  return MinutesToHHMM(ok ? n : 0LL);
}

QString GregorianDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

QDateTime ParseDateTimeText(const QString& text) {
  const QString t = text.simplified();
  // The forms are tried in order and the first valid parse wins; "yyyy/M/d H:mm" accepts unpadded
  // texts such as "2024/3/5 9:07", and a bare date reads as midnight.
  static const char* const kForms[] = {"yyyy/MM/dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm",
                                       "yyyy/MM/dd H:mm", "yyyy/M/d H:mm", "yyyy/MM/dd"};
  for (const char* form : kForms) {
    const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
    if (dt.isValid()) return dt;
  }
  return {};
}

long long MinutesBetween(const QString& a, const QString& b, bool* ok) {
  const QDateTime da = ParseDateTimeText(a);
  const QDateTime db = ParseDateTimeText(b);
  // ok is set before the early return, so a caller can tell a failed read (result 0) from a real
  // gap of zero.
  if (ok) *ok = da.isValid() && db.isValid();
  if (!da.isValid() || !db.isValid()) return 0;
  // Compare as wall-clock times: the texts carry no zone.
  const qint64 ms = std::llabs(da.toMSecsSinceEpoch() - db.toMSecsSinceEpoch());
  // Integer division truncates, so a gap of 119 seconds counts as 1 minute.
  return ms / 60000;
}

QString MinutesBetweenText(const QString& a, const QString& b, bool* ok) {
  return QString::number(MinutesBetween(a, b, ok));
}

QString ElapsedHHMM(const QString& a, const QString& b, bool* ok) { return MinutesToHHMM(MinutesBetween(a, b, ok)); }

}  // namespace cabdesk
