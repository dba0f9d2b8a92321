// Persian (Jalali) dates and the time texts the program stores and shows.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

namespace cabdesk {

// Where the program asks for "now". Tests give a fixed or moving clock.
using Clock = std::function<QDateTime()>;
Clock SystemClock();

struct JalaliDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Gregorian y/m/d to Jalali y/m/d.
JalaliDate GregorianToJalali(int year, int month, int day);
JalaliDate GregorianToJalali(const QDate& date);

// 'yyyy/mm/dd' with zero padding.
QString JalaliText(const JalaliDate& date);
// Today's Jalali date text of the given moment.
QString TodayJalali(const QDateTime& now);
QString TodayJalali();

// Jalali year of a date text: its first four characters as a number (0 if not a number).
int YearOfDateText(const QString& jalali_text);

// Jalali month names, 1-based: "فروردين" ... "اسفند".
QString JalaliMonthName(int month);

// The long time text: 12-hour hh:mm:ss, a blank, then "صبح" (before noon) or "عصر".
QString LongTimeText(const QTime& time);
// Reads a long time text back (also a 24-hour "hh:mm:ss" without the half-day word); an invalid
// QTime when it is not one.
QTime ParseLongTimeText(const QString& text);
// The short time text 'hh:mm', 24-hour.
QString ShortTimeText(const QTime& time);
// The half-day word of a time: "صبح" before noon, "عصر" from noon on.
QString HalfDayWord(const QTime& time);

// Whole minutes as 'hh:mm' (hours not limited to 24): 105 -> "01:45", "abc" -> "00:00".
QString MinutesToHHMM(const QString& minutes_text);
QString MinutesToHHMM(long long minutes);

// Date-time texts as the service windows write them: 'yyyy/MM/dd hh:mm' (Gregorian) with
// optional seconds. The result is the absolute difference in whole minutes; unreadable text
// gives std::nullopt-like -1 through ok=false.
long long MinutesBetween(const QString& a, const QString& b, bool* ok = nullptr);
QString MinutesBetweenText(const QString& a, const QString& b, bool* ok = nullptr);
QString ElapsedHHMM(const QString& a, const QString& b, bool* ok = nullptr);

// Gregorian date text 'yyyy/MM/dd' and a reader for the date-time texts above.
QString GregorianDateText(const QDate& date);
QDateTime ParseDateTimeText(const QString& text);

}  // namespace cabdesk
