// What an operator typed into a date box of the accounts and reports windows ('yyyy/mm/dd', with
// Persian or ASCII digits).
#pragma once

#include <QString>

namespace cabdesk {

// What a date box holds: fewer than ten characters (half typed), a date that cannot exist, or a
// valid Jalali date, returned with ASCII digits.
struct DateBoxText {
  enum class State { kIncomplete, kImpossible, kValid } state = State::kIncomplete;
  QString date;
};
DateBoxText ReadDateBox(const QString& typed);

}  // namespace cabdesk
