// The working time of a service, taken from its own departure and return as the operator typed
// them on the service (`Tarekh` + `Timeo`, `TarekhI` + `TimeI`), not from the moments the
// registration and end-of-service windows happened to be saved. The work reports and the charts
// of time mode add these minutes.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace cabdesk {

// Minutes since midnight of a time as the service windows store it: 'hh:mm' (one or two digits
// of hours, Persian or ASCII digits), optionally a blank and the half-day word. The windows fill
// their boxes with a 12-hour time and the word says which half of the day: "08:12 عصر" is 20:12,
// "12:30 صبح" is 00:30, "12:30 عصر" is 12:30. An hour from 13 to 23 is read as typed, whatever the
// word; without a word the time is read as a 24-hour time. Anything else gives nothing.
std::optional<int> StoredTimeOfDay(const QString& text);

// The day number (Julian day) of a Jalali date text 'yyyy/mm/dd'; nothing when it is no date.
std::optional<qint64> JalaliDayNumber(const QString& text);

struct ServiceWorkTime {
  enum class State {
    kOpen,        // the car is not back (`TimeI` "0" or empty): no working time yet
    kMinutes,     // `minutes` holds the working time
    kUnreadable,  // `field` ("Timeo" or "TimeI") holds a text that is no time
  };
  State state = State::kOpen;
  qint64 minutes = 0;
  QString field;
};

// From the departure to the return. The days between the two dates count when both are dates and
// the return is not before the departure; a return earlier in the day than the departure on the
// same date (or with no usable return date) is the next day's: out 23:30, back 00:20 is 50 minutes.
ServiceWorkTime ServiceWorkMinutes(const QString& out_date, const QString& out_time, const QString& in_date,
                                   const QString& in_time);

}  // namespace cabdesk
