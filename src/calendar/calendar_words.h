// Persian words of the calendar, exactly as the program stores and shows them.
#pragma once

namespace cabdesk::words {

inline constexpr char kMorning[] = "صبح";
inline constexpr char kAfternoon[] = "عصر";
inline constexpr const char* kMonthNames[12] = {"فروردين", "ارديبهشت", "خرداد", "تير",   "مرداد", "شهريور",
                                                "مهر",     "آبان",     "آذر",   "دي",    "بهمن",  "اسفند"};

}  // namespace cabdesk::words
