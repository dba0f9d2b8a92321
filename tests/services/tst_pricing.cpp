// Service price and commission: the delay list, the price parts and the full recomputation.
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "services/pricing.h"

using namespace cabdesk;

// Registers the four enums as metatypes so QTest::addColumn and QFETCH below can carry them as
// table columns.
Q_DECLARE_METATYPE(cabdesk::PercentSource)
Q_DECLARE_METATYPE(cabdesk::RecomputeStatus)
Q_DECLARE_METATYPE(cabdesk::DelayType)
Q_DECLARE_METATYPE(cabdesk::ReturnTrip)

namespace {

// "-" in a table means "this box keeps its text".
const QString kKeeps = QStringLiteral("-");

// Turns an optional result into text so one table column can hold both outcomes: a value is shown
// as it is, and no value, meaning the box keeps its old text, is shown as kKeeps.
QString Shown(const std::optional<QString>& v) { return v ? *v : kKeeps; }

// Settings for the table tests that use no database; the fixed percent 5, threshold 800, in-city
// rate 200 and in-city return percent 40 equal what the worked example writes into its settings
// row, so both paths give the same results.
PricingSettings Rates() {
  PricingSettings s;
  s.fixed_commission_percent = QStringLiteral("5");
  s.hourly_rate_in_city = QStringLiteral("200");
  s.hourly_rate_out_of_city = QStringLiteral("300");
  s.return_percent_in_city = QStringLiteral("40");
  s.return_percent_out_of_city = QStringLiteral("25");
  s.flower_charge = QStringLiteral("5000");
  s.hourly_rate_bridal_car = QStringLiteral("900");
  s.hourly_rate_bridal_convoy = QStringLiteral("1000");
  s.hourly_rate_filming_car = QStringLiteral("1100");
  s.ten_percent_threshold = QStringLiteral("800");
  return s;
}

}  // namespace

// Checks the pricing functions both against a settings row in a database and against a
// PricingSettings value built in memory, mostly through data tables whose row names say the case
// each covers.
class PricingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The worked example, with the rates read from the settings row of a fresh database.
  void WorkedExample() {
    // The database file lives in a temporary directory that is removed when the test ends, so each
    // run starts from a newly created file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Database db(QStringLiteral("pricing_test"));
    // The settings row can only be inserted into a database that was created; the test stops here
    // otherwise.
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1403.db"))), OpenResult::kOk);
    // Writes one settings row; the checks below bear out that column "16" is the 10% threshold
    // (800), "2" the fixed percent (5), "4" the in-city hourly rate (200) and "6" the in-city
    // return percent (40).
    db.Run(QStringLiteral(R"(INSERT INTO Service ("16", "2", "4", "6") VALUES (:P1, :P2, :P3, :P4))"),
           {{QStringLiteral(":P1"), QStringLiteral("800")},
            {QStringLiteral(":P2"), QStringLiteral("5")},
            {QStringLiteral(":P3"), QStringLiteral("200")},
            {QStringLiteral(":P4"), QStringLiteral("40")}});

    // Confirming the in-city delay type reads its hourly rate from that row, and the rate feeds
    // the waiting price: 1.5 hours × 200 = 300.
    const DelayTypeEffect delay = ConfirmDelayType(db, DelayType::kInCity);
    QCOMPARE(delay.hourly_rate, QStringLiteral("200"));
    QCOMPARE(Shown(WaitingPrice(QStringLiteral("1.5"), delay.hourly_rate)), QStringLiteral("300"));
    // The return amount is the destination price times the in-city return percent read from the
    // same row: 400 × 40 / 100 = 160.
    QCOMPARE(Shown(ReturnAmount(ReturnTrip::kInCity, QStringLiteral("400"), ReadPricingSettings(db))),
             QStringLiteral("160"));

    // Box order is destination, waiting, return, flower, total, commission percent, commission
    // amount; the last three start at "0" and are filled by the recomputation.
    PriceBoxes boxes{QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("160"), QStringLiteral("0"),
                     QStringLiteral("0"),   QStringLiteral("0"),   QStringLiteral("0")};
    // Total 400 + 300 + 160 + 0 = 860 reaches the 800 threshold, so the percent is 10 and the
    // amount 86.
    RecomputeResult r = RecomputePrice(db, boxes, PercentSource::kUngated, 1);
    QCOMPARE(r.status, RecomputeStatus::kDone);
    QCOMPARE(r.boxes.total, QStringLiteral("860"));
    QCOMPARE(r.boxes.commission_percent, QStringLiteral("10"));
    QCOMPARE(r.boxes.commission_amount, QStringLiteral("86"));

    // A total of 500 is below 800, so the fixed percent 5 from column "2" applies: 500 × 5 / 100 =
    // 25.
    boxes = PriceBoxes{QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("0"),   QStringLiteral("0"), QStringLiteral("0")};
    r = RecomputePrice(db, boxes, PercentSource::kUngated, 1);
    QCOMPARE(r.status, RecomputeStatus::kDone);
    QCOMPARE(r.boxes.total, QStringLiteral("500"));
    QCOMPARE(r.boxes.commission_percent, QStringLiteral("5"));
    QCOMPARE(r.boxes.commission_amount, QStringLiteral("25"));
  }

  // Each row gives the four price boxes, the percent as typed, the threshold, the percent source
  // and the value passed as setting2, then the expected total, percent, amount and status.
  void Recompute_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("return_amount");
    QTest::addColumn<QString>("flower");
    QTest::addColumn<QString>("typed_percent");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<PercentSource>("source");
    QTest::addColumn<int>("setting2");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<RecomputeStatus>("status");

    // As the rows show, kU ignores setting2, kG gives 0% when setting2 is 0 and follows the kU
    // rule otherwise, and kT takes the typed percent.
    const auto kU = PercentSource::kUngated;
    const auto kG = PercentSource::kGated;
    const auto kT = PercentSource::kTyped;
    const auto kDone = RecomputeStatus::kDone;
    // Boxes before the recomputation: total "old", percent as typed, amount "old".
    QTest::newRow("total equal to the threshold gets 10%")
        << "800" << "0" << "0" << "0" << "x" << "800" << kU << 1 << "800" << "10" << "80" << kDone;
    // The threshold is inclusive: 800 gets 10%, while 799 gets the fixed 5%, 799 × 5 / 100 =
    // 39.95.
    QTest::newRow("one rial below gets the fixed percent")
        << "799" << "0" << "0" << "0" << "x" << "800" << kU << 1 << "799" << "5" << "39.95" << kDone;
    // 2000 + 300 + 160 + 9 = 2469 is above 800, so 10% gives 246.9; the commission amount keeps
    // its fraction, unlike the waiting and return prices, which are rounded to a rial.
    QTest::newRow("commission keeps its fraction")
        << "2000" << "300" << "160" << "9" << "x" << "800" << kU << 1 << "2469" << "10" << "246.9" << kDone;
    QTest::newRow("flower charge is part of the total")
        << "1000" << "900" << "0" << "5000" << "x" << "800" << kU << 1 << "6900" << "10" << "690" << kDone;
    // An empty threshold reads as 0, so every total is at or above it and takes 10%: 100 gives 10.
    QTest::newRow("empty threshold reads as 0: everything 10%")
        << "100" << "0" << "0" << "0" << "x" << "" << kU << 1 << "100" << "10" << "10" << kDone;
    // kGated with setting2 0 gives 0% even far above the threshold; with setting2 5 gating changes
    // nothing, and kUngated still gives 5% of 500 when setting2 is 0.
    QTest::newRow("gated with commission off gives 0%")
        << "5000" << "0" << "0" << "0" << "x" << "800" << kG << 0 << "5000" << "0" << "0" << kDone;
    QTest::newRow("gated with commission on is the ungated rule")
        << "500" << "0" << "0" << "0" << "x" << "800" << kG << 5 << "500" << "5" << "25" << kDone;
    QTest::newRow("ungated ignores commission off")
        << "500" << "0" << "0" << "0" << "x" << "800" << kU << 0 << "500" << "5" << "25" << kDone;
    QTest::newRow("typed percent is used as it is")
        << "1000" << "0" << "0" << "0" << "7" << "800" << kT << 1 << "1000" << "7" << "70" << kDone;
    // Surrounding blanks are dropped and Persian digits read like Latin ones, so the destination
    // here counts as 500 and "0 " as 0.
    QTest::newRow("blanks and Persian digits are read")
        << " ۵۰۰ " << "0" << "0 " << "0" << "x" << "800" << kU << 1 << "500" << "5" << "25" << kDone;
    // A price box that is not a whole number (letters, empty, a fraction or too many digits) stops
    // the recomputation before the total, so total, percent and amount keep "old", "x" and "old".
    QTest::newRow("letters in a price box stop before the total")
        << "4OO" << "0" << "0" << "0" << "x" << "800" << kU << 1 << "old" << "x" << "old"
        << RecomputeStatus::kStoppedAtTotal;
    QTest::newRow("an empty price box stops before the total")
        << "500" << "" << "0" << "0" << "x" << "800" << kU << 1 << "old" << "x" << "old"
        << RecomputeStatus::kStoppedAtTotal;
    QTest::newRow("a fraction in a price box stops before the total")
        << "500" << "12.5" << "0" << "0" << "x" << "800" << kU << 1 << "old" << "x" << "old"
        << RecomputeStatus::kStoppedAtTotal;
    QTest::newRow("a number too long to hold stops before the total")
        << "99999999999999999999" << "0" << "0" << "0" << "x" << "800" << kU << 1 << "old" << "x" << "old"
        << RecomputeStatus::kStoppedAtTotal;
    // 999999999999 + 1 gives a 13-digit total, one digit more than the largest total the last row
    // still accepts, so the boxes keep their texts.
    QTest::newRow("a total longer than its box stops")
        << "999999999999" << "1" << "0" << "0" << "x" << "800" << kU << 1 << "old" << "x" << "old"
        << RecomputeStatus::kStoppedAtTotal;
    // With kTyped, a percent that cannot be read stops after the total: the new total is written,
    // the percent box keeps what was typed and the amount keeps "old".
    QTest::newRow("a typed percent in letters stops after the total")
        << "1000" << "0" << "0" << "0" << "x" << "800" << kT << 1 << "1000" << "x" << "old"
        << RecomputeStatus::kStoppedAtAmount;
    QTest::newRow("an overlong typed percent stops after the total")
        << "999999999999" << "0" << "0" << "0" << "9999999999999999999" << "800" << kT << 1 << "999999999999"
        << "9999999999999999999" << "old" << RecomputeStatus::kStoppedAtAmount;
    // 999999999999 × 999999 / 100 = 9999989999990000.01, which the amount still holds exactly,
    // down to its fraction.
    QTest::newRow("the largest total and percent still fit")
        << "999999999999" << "0" << "0" << "0" << "999999" << "800" << kT << 1 << "999999999999" << "999999"
        << "9999989999990000.01" << kDone;
  }

  // Each row starts from total and amount boxes reading "old", so any box a stopped recomputation
  // leaves alone shows up as "old" in the result.
  void Recompute() {
    QFETCH(QString, destination);
    QFETCH(QString, waiting);
    QFETCH(QString, return_amount);
    QFETCH(QString, flower);
    QFETCH(QString, typed_percent);
    QFETCH(QString, threshold);
    QFETCH(PercentSource, source);
    QFETCH(int, setting2);
    // The in-memory settings differ from Rates only in the threshold, so rows can try an empty or
    // other threshold without a database.
    PricingSettings s = Rates();
    s.ten_percent_threshold = threshold;
    const PriceBoxes before{destination, waiting, return_amount, flower, QStringLiteral("old"), typed_percent,
                            QStringLiteral("old")};

    const RecomputeResult r = RecomputePrice(before, s, source, setting2);

    QTEST(r.status, "status");
    QTEST(r.boxes.total, "total");
    QTEST(r.boxes.commission_percent, "percent");
    QTEST(r.boxes.commission_amount, "amount");
    // Whatever the status, the recomputation hands back the destination and return boxes as they
    // came in.
    QCOMPARE(r.boxes.destination_price, destination);
    QCOMPARE(r.boxes.return_amount, return_amount);
  }

  // The percent and commission saved from the total as it is at the save: the rule's percent
  // (fixed 5, 10 from 800 up) unless the box holds a percent of the operator's own.
  void CommissionAtSave_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("percent_box");
    QTest::addColumn<PercentSource>("source");
    QTest::addColumn<int>("setting2");
    QTest::addColumn<QString>("saved");  // "percent/amount", or "-" when the boxes keep their texts
    // A percent box holding 5 or 10 is replaced by the rule's percent for the total now saved:
    // 1500 gives 10 and 150, 600 gives 5 and 30, and an empty box is treated the same; a 7, in
    // either digit set, is kept and gives 105.
    QTest::newRow("the fixed percent of a picked price above the threshold") << "1500" << "5" << PercentSource::kUngated << 5 << "10/150";
    QTest::newRow("ten of a price lowered below the threshold") << "600" << "10" << PercentSource::kUngated << 5 << "5/30";
    QTest::newRow("an empty percent box") << "1500" << "" << PercentSource::kUngated << 5 << "10/150";
    QTest::newRow("a percent of his own stays") << "1500" << "7" << PercentSource::kUngated << 5 << "7/105";
    QTest::newRow("his own in Persian digits") << "1500" << QString::fromUtf8("۷") << PercentSource::kUngated << 5 << "7/105";
    // Gated with setting2 0 saves 0 and 0 whatever the box holds; an unreadable total gives no
    // result, so both boxes keep their texts.
    QTest::newRow("commissions off") << "1500" << "0" << PercentSource::kGated << 0 << "0/0";
    QTest::newRow("an unreadable total") << "15x" << "5" << PercentSource::kUngated << 5 << "-";
  }
  void CommissionAtSave() {
    QFETCH(QString, total);
    QFETCH(QString, percent_box);
    QFETCH(PercentSource, source);
    QFETCH(int, setting2);
    // Named in full because this test slot has the same name as the function it calls, and the
    // member would be found first.
    const std::optional<SavedCommission> c = cabdesk::CommissionAtSave(total, percent_box, Rates(), source, setting2);
    // Joins percent and amount with a slash so one table column checks both.
    QTEST(c ? c->percent + QLatin1Char('/') + c->amount : kKeeps, "saved");
  }

  void Waiting_data() {
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("price");
    // Hours × rate rounded to the nearest rial, halves upward: 1.25 × 333 = 416.25 gives 416, and
    // 0.5 × 333 = 166.5 gives 167.
    QTest::newRow("whole result") << "1.5" << "200" << "300";
    QTest::newRow("fraction rounded down") << "1.25" << "333" << "416";  // 416.25
    QTest::newRow("half rounded up") << "0.5" << "333" << "167";         // 166.5
    QTest::newRow("leading point") << ".5" << "200" << "100";
    QTest::newRow("Persian digits") << "۲" << "200" << "400";
    // Hours or a rate that cannot be read give "0", not an empty result.
    QTest::newRow("no rate (no delay)") << "2" << "" << "0";
    QTest::newRow("rate in letters") << "2" << "abc" << "0";
    QTest::newRow("empty hours") << "" << "200" << "0";
    QTest::newRow("two points") << "1.2.3" << "200" << "0";
    QTest::newRow("a lone point") << "." << "200" << "0";
    // 10000 × 999999999999 needs more digits than the box holds; this is the only row that gives
    // no result, so the box keeps its text.
    QTest::newRow("too long for its box") << "10000" << "999999999999" << kKeeps;
  }

  void Waiting() {
    QFETCH(QString, hours);
    QFETCH(QString, rate);
    QTEST(Shown(WaitingPrice(hours, rate)), "price");
  }

  void Return_data() {
    QTest::addColumn<ReturnTrip>("trip");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("in_city_percent");
    QTest::addColumn<QString>("amount");
    // With no return trip the amount is "0" without the price being read; out of town uses the
    // out-of-city percent from Rates: 400 × 25 / 100 = 100.
    QTest::newRow("no return trip, whatever the price") << ReturnTrip::kNone << "abc" << "40" << "0";
    QTest::newRow("in town") << ReturnTrip::kInCity << "400" << "40" << "160";
    QTest::newRow("out of town uses field 7") << ReturnTrip::kOutOfCity << "400" << "40" << "100";
    // 1234 × 40 / 100 = 493.6, rounded to 494.
    QTest::newRow("fraction rounded to a rial") << ReturnTrip::kInCity << "1234" << "40" << "494";  // 493.6
    // Unlike the waiting price, an empty price or percent gives no result, so the return box keeps
    // its text.
    QTest::newRow("empty price stops") << ReturnTrip::kInCity << "" << "40" << kKeeps;
    QTest::newRow("empty percent stops") << ReturnTrip::kInCity << "400" << "" << kKeeps;
  }

  void Return() {
    QFETCH(ReturnTrip, trip);
    QFETCH(QString, destination);
    QFETCH(QString, in_city_percent);
    // Only the in-city percent varies per row; the out-of-city 25 comes from Rates.
    PricingSettings s = Rates();
    s.return_percent_in_city = in_city_percent;
    QTEST(Shown(ReturnAmount(trip, destination, s)), "amount");
  }

  void Delay_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<DelayType>("type");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("return_enabled");
    QTest::addColumn<bool>("return_to_none");
    QTest::addColumn<QString>("return_amount");
    QTest::addColumn<QString>("flower");
    QTest::addColumn<QString>("waiting_time");
    QTest::addColumn<QString>("waiting_price");
    // Selecting a type sets the rate and the return controls, and for the bridal car the flower
    // charge; confirming also zeroes the waiting time and price, sets the flower charge ("0" or
    // 5000), and zeroes the return amount where the return boxes are disabled.
    const QString k = kKeeps;
    // No delay type has an empty rate; the in-city and out-of-town types keep the return boxes
    // enabled and leave the return trip as chosen.
    QTest::newRow("select none") << false << DelayType::kNone << "" << true << false << k << k << k << k;
    QTest::newRow("select out of town") << false << DelayType::kOutOfCity << "300" << true << false << k << k << k
                                        << k;
    // The bridal car, convoy and filming car types disable the return boxes and set the return
    // trip to none.
    QTest::newRow("select bridal car fills the flower charge")
        << false << DelayType::kBridalCar << "900" << false << true << k << "5000" << k << k;
    QTest::newRow("select convoy keeps the return amount")
        << false << DelayType::kBridalConvoy << "1000" << false << true << k << k << k << k;
    QTest::newRow("confirm none") << true << DelayType::kNone << "" << true << false << k << "0" << "0" << "0";
    QTest::newRow("confirm in town") << true << DelayType::kInCity << "200" << true << false << k << "0" << "0"
                                     << "0";
    QTest::newRow("confirm bridal car") << true << DelayType::kBridalCar << "900" << false << true << "0" << "5000"
                                        << "0" << "0";
    QTest::newRow("confirm convoy resets the return amount")
        << true << DelayType::kBridalConvoy << "1000" << false << true << "0" << "0" << "0" << "0";
    QTest::newRow("confirm filming car resets the return amount")
        << true << DelayType::kFilmingCar << "1100" << false << true << "0" << "0" << "0" << "0";
  }

  void Delay() {
    QFETCH(bool, confirm);
    QFETCH(DelayType, type);
    // SelectDelayType and ConfirmDelayType take the same arguments, so one flag per row chooses
    // which one is checked.
    const DelayTypeEffect e = confirm ? ConfirmDelayType(type, Rates()) : SelectDelayType(type, Rates());
    QTEST(e.hourly_rate, "rate");
    QTEST(e.return_boxes_enabled, "return_enabled");
    QTEST(e.return_trip_to_none, "return_to_none");
    QTEST(Shown(e.return_amount), "return_amount");
    QTEST(Shown(e.flower_charge), "flower");
    QTEST(Shown(e.waiting_time), "waiting_time");
    QTEST(Shown(e.waiting_price), "waiting_price");
  }

  // The rates are read anew from the settings row each time.
  void DelayRatesFollowTheSettings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Database db(QStringLiteral("pricing_test"));
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1403.db"))), OpenResult::kOk);
    // A fresh database has no settings row, so the rate comes back empty.
    QCOMPARE(SelectDelayType(db, DelayType::kFilmingCar).hourly_rate, QString());  // no settings row yet
    // Columns "11" and "8" hold the filming-car rate and the flower charge, as the reads below
    // bear out.
    db.Run(QStringLiteral(R"(INSERT INTO Service ("11", "8") VALUES ('1100', '5000'))"));
    QCOMPARE(SelectDelayType(db, DelayType::kFilmingCar).hourly_rate, QStringLiteral("1100"));
    // The next calls see the update, so rates are read from the row on each call rather than kept
    // between calls.
    db.Run(QStringLiteral(R"(UPDATE Service SET "11"='1250', "8"='7000')"));
    QCOMPARE(SelectDelayType(db, DelayType::kFilmingCar).hourly_rate, QStringLiteral("1250"));
    QCOMPARE(Shown(ConfirmDelayType(db, DelayType::kBridalCar).flower_charge), QStringLiteral("7000"));
  }
};

// Runs without a GUI application, since these tests create no widgets.
QTEST_GUILESS_MAIN(PricingTest)
#include "tst_pricing.moc"
