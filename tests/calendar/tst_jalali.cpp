/*
 * Tests the Jalali calendar helpers. GregorianToJalali is checked against a table-driven reference
 * on every day from 1994 to 2028, and against fixed examples that TodayJalali must also match.
 * Long time texts must round-trip through LongTimeText and ParseLongTimeText, and malformed ones
 * must be rejected. Minute counts and the minutes between two date-time texts are checked for
 * formatting and sign.
 */
#include <QtTest>

#include "calendar/jalali.h"

using namespace cabdesk;

namespace {

// The month-overlap table method the agencies used for years, kept here as the reference the
// calendar library must agree with inside its known-good span.
JalaliDate TableMethod(int y, int m, int d) {
  // g is set for years divisible by four within 1596..2396; over the tested 1994–2028 span that is
  // exactly the Gregorian leap years.
  const int g = (y % 4 == 0 && y >= 1596 && y <= 2396) ? 1 : 0;
  int a = y - 1997;
  if (m < 3 || (m == 3 && d < 20 + g)) --a;
  int jy = 0;
  int l = 0;
  if (y % 2 == 1 && (m > 4 || (m == 3 && d > 20 - g))) {
    jy = 1376 + a;
    l = 0;
  } else {
    jy = y - 622;
    // l flags Jalali years 975..1775 whose distance from 975 is a multiple of four; it moves the
    // boundary in late March by a day.
    l = (jy >= 975 && jy <= 1775 && (jy - 975) % 4 == 0) ? 1 : 0;
    if (m > 3 || (m == 3 && d > 20 - g + l)) ++jy;
  }
  if (g == 1) l = 0;
  struct Row { int limit; int then_m; int then_add; int else_m; int else_add; };
  // One row per Gregorian month: a day below limit maps to then_m with then_add added, otherwise
  // to else_m with else_add. For 2019-03-20, g=0, jy=1397 and l=0 (422 % 4 = 2). Row 3 gives 20 <
  // 21, so month 12, day 20+9 = 29, which is 1397/12/29.
  const Row rows[12] = {
      {21 - l, 10, 10 + l, 11, -20 + l}, {20 - l, 11, 11 + l, 12, -19 + l}, {21 - g, 12, 9 + g + l, 1, -20 + g},
      {21 - g, 1, 11 + g, 2, -20 + g},   {22 - g, 2, 10 + g, 3, -21 + g},   {22 - g, 3, 10 + g, 4, -21 + g},
      {23 - g, 4, 9 + g, 5, -22 + g},    {23 - g, 5, 9 + g, 6, -22 + g},    {23 - g, 6, 9 + g, 7, -22 + g},
      {23 - g, 7, 8 + g, 8, -22 + g},    {22 - g, 8, 9 + g, 9, -21 + g},    {22 - g, 9, 9 + g, 10, -21 + g},
  };
  const Row& r = rows[m - 1];
  return d < r.limit ? JalaliDate{jy, r.then_m, d + r.then_add} : JalaliDate{jy, r.else_m, d + r.else_add};
}

}  // namespace

class JalaliTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void agreesWithTableMethodOnEveryDay() {
    int days = 0;
    for (QDate d(1994, 1, 1); d <= QDate(2028, 12, 31); d = d.addDays(1), ++days) {
      const JalaliDate lib = GregorianToJalali(d);
      const JalaliDate ref = TableMethod(d.year(), d.month(), d.day());
      // Fails on the first day that differs, showing the ISO date and both Jalali texts.
      if (lib.year != ref.year || lib.month != ref.month || lib.day != ref.day) {
        QFAIL(qPrintable(QStringLiteral("%1: %2 vs %3").arg(d.toString(Qt::ISODate), JalaliText(lib), JalaliText(ref))));
      }
    }
    // 35 years of 365 days plus nine leap days (1996 to 2028) is 12784, so the loop skipped no
    // day.
    QCOMPARE(days, 12784);
  }

  void examples_data() {
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<QString>("jalali");
    QTest::newRow("last day of 1397") << QDate(2019, 3, 20) << "1397/12/29";
    QTest::newRow("new year 1398") << QDate(2019, 3, 21) << "1398/01/01";
    QTest::newRow("new year 1399") << QDate(2020, 3, 20) << "1399/01/01";
    QTest::newRow("bahman 1399") << QDate(2021, 1, 20) << "1399/11/01";
    QTest::newRow("leap day 1399") << QDate(2021, 3, 20) << "1399/12/30";
    QTest::newRow("new year 1400") << QDate(2021, 3, 21) << "1400/01/01";
    QTest::newRow("dey 1403") << QDate(2024, 12, 31) << "1403/10/11";
    QTest::newRow("leap day 1403") << QDate(2025, 3, 20) << "1403/12/30";
    // Beyond 2028, so this is not covered by the table comparison above.
    QTest::newRow("outside table span") << QDate(2035, 3, 21) << "1414/01/01";
  }
  void examples() {
    QFETCH(QDate, gregorian);
    QFETCH(QString, jalali);
    QCOMPARE(JalaliText(GregorianToJalali(gregorian)), jalali);
    // Midnight of the same date must give the same text through TodayJalali.
    QCOMPARE(TodayJalali(QDateTime(gregorian, QTime(0, 0))), jalali);
  }

  void timeTexts_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // A 12-hour clock: hour 0 shows as 12 with the first suffix, and hour 12 as 12 with the
    // second.
    QTest::newRow("midnight") << QTime(0, 0, 0) << QString::fromUtf8("12:00:00 صبح");
    QTest::newRow("morning") << QTime(10, 23, 45) << QString::fromUtf8("10:23:45 صبح");
    QTest::newRow("noon") << QTime(12, 0, 0) << QString::fromUtf8("12:00:00 عصر");
    QTest::newRow("evening") << QTime(23, 59, 59) << QString::fromUtf8("11:59:59 عصر");
  }
  void timeTexts() {
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(LongTimeText(time), text);
    // Read back to the same moment (the call log compares calls' times so).
    QCOMPARE(ParseLongTimeText(text), time);
  }

  void unreadableTimeTexts() {
    // Rejected texts include a missing seconds field, an hour over 12 or of 00 with a suffix, an
    // unknown suffix, and non-digits.
    for (const char* text : {"", "10:23", "13:00:00 صبح", "00:10:00 عصر", "10:23:45 x", "ab:cd:ef"}) {
      QVERIFY2(!ParseLongTimeText(QString::fromUtf8(text)).isValid(), text);
    }
    // A suffix-less 24-hour text is still accepted.
    QCOMPARE(ParseLongTimeText(QStringLiteral("14:05:09")), QTime(14, 5, 9));
  }

  void minuteHelpers() {
    QCOMPARE(MinutesToHHMM(QStringLiteral("0")), QStringLiteral("00:00"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("59")), QStringLiteral("00:59"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("60")), QStringLiteral("01:00"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("105")), QStringLiteral("01:45"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("7500")), QStringLiteral("125:00"));
    // Non-numeric text formats as zero, and a negative count gives the same text as its magnitude.
    QCOMPARE(MinutesToHHMM(QStringLiteral("abc")), QStringLiteral("00:00"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("-105")), QStringLiteral("01:45"));
    // The extremes of a stored minute count: no overflow, the same magnitude either sign.
    QCOMPARE(MinutesToHHMM(QStringLiteral("-9223372036854775808")), QStringLiteral("153722867280912930:08"));
    QCOMPARE(MinutesToHHMM(QStringLiteral("9223372036854775807")), QStringLiteral("153722867280912930:07"));
    const QString a = QStringLiteral("2019/07/29 10:00:00");
    const QString b = QStringLiteral("2019/07/29 10:30:54");
    // Seconds are truncated (30:54 gives 30), and the argument order does not change the result.
    QCOMPARE(MinutesBetweenText(a, b), QStringLiteral("30"));
    QCOMPARE(MinutesBetweenText(b, a), QStringLiteral("30"));
    QCOMPARE(ElapsedHHMM(b, a), QStringLiteral("00:30"));
    // Crossing midnight into the next date counts 20 minutes; texts without seconds are read too.
    QCOMPARE(MinutesBetweenText(QStringLiteral("2019/07/29 23:50"), QStringLiteral("2019/07/30 00:10")), QStringLiteral("20"));
    bool ok = true;
    // ok starts true, so the check proves the call cleared it.
    MinutesBetween(QStringLiteral("nonsense"), a, &ok);
    QVERIFY(!ok);
  }
};

QTEST_APPLESS_MAIN(JalaliTest)
#include "tst_jalali.moc"
