// The date and time texts the program reads back: Jalali date boxes, the year of a date text, the
// service windows' date-time texts and the minutes between them, minutes as 'hh:mm'.
#include <QRegularExpression>

#include "accounts/date_box.h"
#include "accounts/work_reports.h"
#include "calendar/jalali.h"
#include "fuzz_support.h"

using namespace cabdesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartQt();
  const QStringList f = fuzz::Fields(data, size, 2);
  static const QRegularExpression kHHMM(QStringLiteral("^[0-9]{2,}:[0-5][0-9]$"));
  for (const QString& text : f) {
    const DateBoxText box = ReadDateBox(text);
    if (box.state == DateBoxText::State::kValid) {
      FUZZ_CHECK(box.date.size() == 10 && YearOfDateText(box.date) > 0, "a valid date box without its year");
    }
    YearOfDateText(text);
    ReadReportYear(text);
    ParseDateTimeText(text);
    FUZZ_CHECK(kHHMM.match(MinutesToHHMM(text)).hasMatch(), "minutes not as hh:mm");
  }
  bool ok = false;
  const long long minutes = MinutesBetween(f[0], f[1], &ok);
  FUZZ_CHECK(minutes >= 0, "negative minutes between");
  FUZZ_CHECK(kHHMM.match(ElapsedHHMM(f[0], f[1], &ok)).hasMatch(), "elapsed time not as hh:mm");
  return 0;
}
