// Ending a service: what the save writes, where the driver goes back, his balance and the
// commissions-due signal, and what is refused or rolled back.
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "accounts/driver_balance_words.h"
#include "services/ending_words.h"
#include "services/service_end.h"
#include "services/ending_fixture.h"

using namespace cabdesk;
using namespace cabdesk::testing;

namespace {

// This is the settlement under which the customer paid and the driver owes the commission (see the
// balance checks after a default end).
const QString kPaid = QStringLiteral("شده");
// This is the settlement under which the agency owes the driver, so no commissions-due signal is
// raised even at the threshold.
const QString kUnpaid = QStringLiteral("نشده");

// Builds input that EndService accepts for driver 7. The price is also used as the total because
// the waiting and return amounts are zero, and the 10 percent of 100000 gives the 10000
// commission.
EndInput InputFor(qint64 rr, const QString& price = QStringLiteral("100000")) {
  EndInput in;
  in.driver_code = QStringLiteral("7");
  in.service_rr = rr;
  in.return_time = QStringLiteral("12:30");  // typed: has no say in the working time
  in.half_day = QStringLiteral("عصر");
  in.return_date = QStringLiteral("1405/09/22");
  // The padding checks that the origin is trimmed before it is stored: Address2 reads back as
  // "Home".
  in.origin = QStringLiteral(" Home ");
  in.destination = QStringLiteral("Airport");
  in.destination_price = price;
  in.total = price;
  in.commission_percent = QStringLiteral("10");
  in.commission_amount = QStringLiteral("10000");
  in.waiting_time = QStringLiteral("0");
  in.waiting_price = QStringLiteral("0");
  in.return_amount = QStringLiteral("0");
  // The paid settlement is what puts the commission on the driver's balance in the default end.
  in.settlement = kPaid;
  return in;
}

}  // namespace

// Runs EndService and its helpers against a real database file in a temporary directory, with the
// queue and mark links replaced by a recorder.
class ServiceEndTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // A fresh database is created in init for every test and every data row, and cleanup releases
  // it.
  std::unique_ptr<Database> db_;
  // The clock is fixed. 11:45:30 minus the 10:00 registration gives 105 whole minutes, the seconds
  // are dropped, and TMI is stored as 11:45.
  const QDateTime now_{QDate(2026, 12, 13), QTime(11, 45, 30)};

  // Driver "7" on service RR 3, registered at 10:00; driver "8" waiting.
  void Seed() {
    // The trailing 3 is the service RR. It is read back as the driver's Temp column, which stays
    // "3" after a failed end and becomes "0" after a successful one.
    AddDriver(*db_, QStringLiteral("7"), QStringLiteral("Hasan"), QStringLiteral("Karimi"), words::ending::kOnServiceWord, 3);
    AddDriver(*db_, QStringLiteral("8"), QStringLiteral("Reza"), QStringLiteral("Amini"), words::ending::kReadyWord);
    // Adds queue rows for driver 7 in both InputC and OutPutC. Their Vazeat word is what QueueWord
    // reads before and after an end.
    AddQueueRows(*db_, QStringLiteral("7"));
    ServiceSeed s;
    s.rr = 3;
    AddService(*db_, s);
  }
  // The column name is formatted into the SQL text and only string literals are passed to it; the
  // RR is bound.
  QString Cell(const QString& column, qint64 rr = 3) {
    return Value(*db_, QStringLiteral("SELECT %1 FROM KarRozA WHERE RR=:P1").arg(column), {{QStringLiteral(":P1"), rr}}).toString();
  }
  QString Driver(const QString& column, const QString& code = QStringLiteral("7")) {
    return Value(*db_, QStringLiteral("SELECT %1 FROM R_AS WHERE Code=:P1").arg(column), {{QStringLiteral(":P1"), code}})
        .toString();
  }
  // Both queue tables are concatenated with a comma. The expected strings repeat one word, so the
  // order of the rows does not matter.
  QString QueueWord() {
    return Value(*db_, QStringLiteral("SELECT group_concat(Vazeat) FROM (SELECT Vazeat FROM InputC UNION ALL "
                                      "SELECT Vazeat FROM OutPutC) AS q"))
        .toString();
  }

 private Q_SLOTS:
  // The database file name carries the test function and a hash of the data tag, so no two rows of
  // a data table share a file.
  void init() {
    QVERIFY(dir_.isValid());
    db_ = std::make_unique<Database>(QStringLiteral("end_test"));
    // One database for each row of a table: the row's tag goes into the name before its
    // extension (the server names a database after the file's name without it), shortened, as a
    // server's database name has at most 63 characters.
    const QByteArray tag = QCryptographicHash::hash(QByteArray(QTest::currentDataTag()), QCryptographicHash::Md5).toHex().left(8);
    QCOMPARE(db_->Create(dir_.filePath(QStringLiteral("%1_%2.db").arg(QLatin1String(QTest::currentTestFunction()),
                                                                      QLatin1String(tag)))),
             OpenResult::kOk);
    // These are the out-of-city price threshold (150000) and the commissions-due threshold (50000)
    // that the data rows below test at their edges.
    SetSettings(*db_, QStringLiteral("150000"), QStringLiteral("50000"));
    Seed();
  }
  void cleanup() { db_.reset(); }

  // Each test starts from the data that init seeds: driver 7 is on service with RR 3 and
  // registered at 10:00, driver 8 is ready, and the settings give an out-of-city threshold of
  // 150000 and a commissions-due threshold of 50000.
  void EndsTheServiceAndReleasesTheDriver() {
    RecordingLinks rec;
    const EndResult r = EndService(*db_, InputFor(3), rec.Links(), now_);
    QCOMPARE(r.status, EndStatus::kEnded);
    // Working time from the registration moment 10:00, not from the typed return time.
    QCOMPARE(Cell("TKM"), QStringLiteral("105"));
    // TKS is the same 105 minutes written as hours and minutes.
    QCOMPARE(Cell("TKS"), QStringLiteral("01:45"));
    QCOMPARE(Cell("DTI"), QStringLiteral("2026/12/13"));
    QCOMPARE(Cell("TMI"), QStringLiteral("11:45"));
    // TimeI joins the typed return time and the half-day word with a single space.
    QCOMPARE(Cell("TimeI"), QStringLiteral("12:30 عصر"));
    QCOMPARE(Cell("TarekhI"), QStringLiteral("1405/09/22"));
    QCOMPARE(Cell("Address2"), QStringLiteral("Home"));
    QCOMPARE(Cell("Pardakht"), kPaid);
    QCOMPARE(Driver("Vazeat"), words::ending::kReadyWord);
    QCOMPARE(Driver("Temp"), QStringLiteral("0"));
    // The requeue comes before the mark. Kind 1 is the in-city requeue because 100000 is below the
    // 150000 threshold.
    QCOMPARE(rec.calls, QStringList({QStringLiteral("requeue 7 1"), QStringLiteral("mark 7 ورود")}));
    QCOMPARE(QueueWord(), QStringLiteral("ورود,ورود"));
    // Paid by the customer: the driver owes the commission.
    QCOMPARE(Driver("Komo"), QStringLiteral("10000"));
    QCOMPARE(Driver("Malek"), words::kMalekDriverOwes);
    QVERIFY(!r.commissions_due);
    // The driver is no longer listed as on service.
    QSqlQuery q = db_->Run(DriversOnServiceQuery().sql, DriversOnServiceQuery().binds);
    QVERIFY(!q.next());
  }

  // The threshold is inclusive: 150000 already counts as out of city. Layout 1 sends even a 1000
  // fare out of city.
  void RequeueKindByPrice_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("kind");
    QTest::newRow("below the threshold") << "149999" << 0 << int(RequeueKind::kInCity);
    QTest::newRow("at the threshold") << "150000" << 0 << int(RequeueKind::kOutOfCity);
    QTest::newRow("above") << "900000" << 0 << int(RequeueKind::kOutOfCity);
    QTest::newRow("one-part layout") << "1000" << 1 << int(RequeueKind::kOutOfCity);
  }
  void RequeueKindByPrice() {
    QFETCH(QString, price);
    QFETCH(int, layout);
    QFETCH(int, kind);
    RecordingLinks rec;
    EndInput in = InputFor(3, price);
    in.queue_layout = layout;
    const EndResult r = EndService(*db_, in, rec.Links(), now_);
    QCOMPARE(r.status, EndStatus::kEnded);
    // Only the first recorded call, the requeue, carries the kind.
    QCOMPARE(rec.calls.value(0), QStringLiteral("requeue 7 %1").arg(kind));
  }

  // 49999.5 rounds up to 50000 and so reaches the threshold. The unpaid settlement never signals,
  // even at exactly 50000.
  void CommissionsDueAtTheThreshold_data() {
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<bool>("due");
    QTest::newRow("exactly the threshold") << kPaid << "50000" << true;
    QTest::newRow("one rial below") << kPaid << "49999" << false;
    QTest::newRow("fraction rounds up to it") << kPaid << "49999.5" << true;
    QTest::newRow("agency owes the driver") << kUnpaid << "50000" << false;
  }
  void CommissionsDueAtTheThreshold() {
    QFETCH(QString, settlement);
    QFETCH(QString, commission);
    QFETCH(bool, due);
    RecordingLinks rec;
    EndInput in = InputFor(3);
    in.settlement = settlement;
    in.commission_amount = commission;
    const EndResult r = EndService(*db_, in, rec.Links(), now_);
    QCOMPARE(r.status, EndStatus::kEnded);
    QCOMPARE(r.commissions_due, due);
  }

  // Each row spoils one field of otherwise valid input. Only a settlement that is not a known word
  // gets its own status. The rows fix the accepted forms: the percent must be a whole number from
  // 0 to 100, and the commission may have at most two decimals, may not be negative, and must fit
  // the balance.
  void RefusedInputChangesNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    const int bad = int(EndStatus::kBadInput);
    QTest::newRow("settlement empty") << "settlement" << "" << int(EndStatus::kBadSettlement);
    QTest::newRow("settlement other") << "settlement" << "xyz" << int(EndStatus::kBadSettlement);
    QTest::newRow("price letters") << "price" << "12ab" << bad;
    QTest::newRow("price empty") << "price" << "" << bad;
    QTest::newRow("price overlong") << "price" << "1234567890123456789012" << bad;
    QTest::newRow("total letters") << "total" << "abc" << bad;
    QTest::newRow("commission three decimals") << "commission" << "10.123" << bad;
    QTest::newRow("commission empty") << "commission" << "" << bad;
    QTest::newRow("commission beyond the balance") << "commission" << "99999999999999999" << bad;
    QTest::newRow("commission negative") << "commission" << "-10" << bad;
    QTest::newRow("percent with a fraction") << "percent" << "7.5" << bad;
    QTest::newRow("percent letters") << "percent" << "12a" << bad;
    QTest::newRow("percent above 100") << "percent" << "1000" << bad;
    QTest::newRow("percent empty") << "percent" << "" << bad;
  }
  // A refusal has to come before any write. No link is called, TimeI keeps its seeded "0", and the
  // driver stays on service.
  void RefusedInputChangesNothing() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, status);
    EndInput in = InputFor(3);
    if (field == "settlement") in.settlement = text;
    if (field == "price") in.destination_price = text;
    if (field == "total") in.total = text;
    if (field == "commission") in.commission_amount = text;
    if (field == "percent") in.commission_percent = text;
    RecordingLinks rec;
    QCOMPARE(int(EndService(*db_, in, rec.Links(), now_).status), status);
    QVERIFY(rec.calls.isEmpty());
    QCOMPARE(Cell("TimeI"), QStringLiteral("0"));
    QCOMPARE(Driver("Vazeat"), words::ending::kOnServiceWord);
  }

  // Return times and dates typed with Persian digits are stored with ASCII digits.
  void ReturnMomentIsStoredWithAsciiDigits() {
    EndInput in = InputFor(3);
    in.return_time = QString::fromUtf8("۱۲:۳۰");
    in.return_date = QString::fromUtf8("۱۴۰۵/۰۹/۲۲");
    // Persian digits in the percent are converted as well and stored in DKomo as "10".
    in.commission_percent = QString::fromUtf8("۱۰");
    RecordingLinks rec;
    QCOMPARE(EndService(*db_, in, rec.Links(), now_).status, EndStatus::kEnded);
    QCOMPARE(Cell("TimeI"), QStringLiteral("12:30 عصر"));
    QCOMPARE(Cell("TarekhI"), QStringLiteral("1405/09/22"));
    QCOMPARE(Cell("DKomo"), QStringLiteral("10"));
  }

  // The first end releases the driver. A second save ten minutes later, with another return time,
  // is then refused as not on service, and the row keeps the first save's values.
  void SavingTwiceEndsOnce() {
    RecordingLinks rec;
    QCOMPARE(EndService(*db_, InputFor(3), rec.Links(), now_).status, EndStatus::kEnded);
    EndInput again = InputFor(3);
    again.return_time = QStringLiteral("01:00");
    QCOMPARE(EndService(*db_, again, rec.Links(), now_.addSecs(600)).status, EndStatus::kNotOnService);
    // The two calls are both from the first save; the refused one added none.
    QCOMPARE(rec.calls.size(), 2);  // one requeue, one mark
    QCOMPARE(Cell("TimeI"), QStringLiteral("12:30 عصر"));
    QCOMPARE(Cell("TKM"), QStringLiteral("105"));
  }

  // The list the operator saw is stale. Either the service number is not the driver's recorded RR
  // 3, or the driver was made ready in the meantime.
  void StaleListIsRefused_data() {
    QTest::addColumn<qint64>("rr");
    QTest::addColumn<QString>("driver_state");
    QTest::newRow("another service number") << qint64(4) << words::ending::kOnServiceWord;
    QTest::newRow("driver made ready meanwhile") << qint64(3) << words::ending::kReadyWord;
  }
  void StaleListIsRefused() {
    QFETCH(qint64, rr);
    QFETCH(QString, driver_state);
    // In the first row the driver stays on service, so only the RR mismatch can cause the refusal.
    db_->Run(QStringLiteral("UPDATE R_AS SET Vazeat=:P1 WHERE Code='7'"), {{QStringLiteral(":P1"), driver_state}});
    RecordingLinks rec;
    QCOMPARE(EndService(*db_, InputFor(rr), rec.Links(), now_).status, EndStatus::kNotOnService);
    QVERIFY(rec.calls.isEmpty());
    QCOMPARE(Cell("TimeI"), QStringLiteral("0"));
  }

  // A failure after the queues and the driver were written takes them back with the service.
  void FailureRollsEverythingBack_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("unreadable registration moment") << "dto";
    QTest::newRow("balance cannot be computed") << "balance";
    QTest::newRow("queue operation fails") << "requeue";
  }
  // Each row injects one fault at a different step. "dto" makes the registration moment
  // unreadable. "balance" adds service 9 with a commission no balance accepts. "requeue" makes the
  // queue link fail.
  void FailureRollsEverythingBack() {
    QFETCH(QString, fault);
    RecordingLinks rec;
    if (fault == "dto") db_->Run(QStringLiteral("UPDATE KarRozA SET DTO='garbage' WHERE RR=3"));
    if (fault == "requeue") rec.fail_requeue = true;
    if (fault == "balance") {
      ServiceSeed other;
      other.rr = 9;
      // An amount no balance can hold (beyond 10^15 rials): a number both backends store, and
      // the balance refuses.
      other.komo = QStringLiteral("100000000000000000000");
      other.time_i = QStringLiteral("09:00 صبح");
      // Driver 7 now has a second service row whose commission enters his balance computation.
      AddService(*db_, other);
    }
    const EndResult r = EndService(*db_, InputFor(3), rec.Links(), now_);
    QCOMPARE(r.status, EndStatus::kFailed);
    QVERIFY(!r.detail.isEmpty());
    // No transaction may be left open after the failure; the depth is back to zero.
    QCOMPARE(db_->TransactionDepth(), 0);
    QCOMPARE(Cell("TimeI"), QStringLiteral("0"));
    // Never written (NULL; the server hands a NULL integer over as a null 0).
    QVERIFY(Value(*db_, QStringLiteral("SELECT TKM FROM KarRozA WHERE RR=3")).isNull());
    QCOMPARE(Driver("Vazeat"), words::ending::kOnServiceWord);
    // Temp still holds the service RR 3, so the driver write was undone together with the service
    // row.
    QCOMPARE(Driver("Temp"), QStringLiteral("3"));
    // The queues show their seeded word again, so the change to the other word was rolled back as
    // well.
    QCOMPARE(QueueWord(), QStringLiteral("خروج,خروج"));
  }

  // "-" stands for a box left as it was.
  void DelayTypeConfirmedAtEnd_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("returns");
    QTest::addColumn<QString>("waiting_time");
    QTest::addColumn<QString>("waiting_price");
    QTest::addColumn<QString>("flower");
    QTest::addColumn<QString>("rate");
    // Types 0 to 2 keep the return boxes. Type 0 resets waiting to "0" and leaves no hourly rate,
    // while 1 and 2 empty the waiting boxes and take the in-city or out-of-city rate. Types 3 to 5
    // disable the return boxes and leave the waiting time alone; only the bridal car gets the
    // flower charge.
    QTest::newRow("none") << 0 << true << "0" << "0" << "0" << "";
    QTest::newRow("in city") << 1 << true << "" << "" << "0" << "400";
    QTest::newRow("out of city") << 2 << true << "" << "" << "0" << "500";
    QTest::newRow("bridal car") << 3 << false << "-" << "" << "7000" << "900";
    QTest::newRow("bridal convoy") << 4 << false << "-" << "" << "0" << "1000";
    QTest::newRow("filming car") << 5 << false << "-" << "" << "0" << "1100";
  }
  void DelayTypeConfirmedAtEnd() {
    QFETCH(int, type);
    QFETCH(bool, returns);
    QFETCH(QString, waiting_time);
    QFETCH(QString, waiting_price);
    QFETCH(QString, flower);
    QFETCH(QString, rate);
    PricingSettings settings;
    settings.hourly_rate_in_city = QStringLiteral("400");
    settings.hourly_rate_out_of_city = QStringLiteral("500");
    settings.flower_charge = QStringLiteral("7000");
    settings.hourly_rate_bridal_car = QStringLiteral("900");
    settings.hourly_rate_bridal_convoy = QStringLiteral("1000");
    settings.hourly_rate_filming_car = QStringLiteral("1100");
    // This is a pure function of the delay type and the settings; it needs no database.
    const DelayTypeEffect e = ConfirmDelayTypeAtEnd(static_cast<DelayType>(type), settings);
    QCOMPARE(e.return_boxes_enabled, returns);
    QCOMPARE(e.hourly_rate, rate);
    // The return list and amount are never touched here.
    QVERIFY(!e.return_trip_to_none);
    QVERIFY(!e.return_amount);
    // value_or turns an optional that the function left unset into the "-" of the data table.
    QCOMPARE(e.waiting_time.value_or(QStringLiteral("-")), waiting_time);
    QCOMPARE(e.waiting_price.value_or(QStringLiteral("-")), waiting_price);
    QCOMPARE(e.flower_charge.value_or(QStringLiteral("-")), flower);
  }

  // The driver code is trimmed. Driver 8 has no open service, so nothing is loaded for him.
  void LoadsTheOpenService() {
    const std::optional<OpenService> s = LoadOpenService(*db_, QStringLiteral(" 7 "));
    QVERIFY(s);
    QCOMPARE(s->rr, qint64(3));
    QCOMPARE(s->dto, QStringLiteral("2026/12/13"));
    QCOMPARE(s->tmo, QStringLiteral("10:00"));
    QCOMPARE(s->total, QStringLiteral("100000"));
    QVERIFY(!LoadOpenService(*db_, QStringLiteral("8")));
  }

  void DriverSearch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("codes");
    // The codes compare as strings, so "7" sorts after "12". Driver 14 matches "Has" but is ready,
    // so he is never listed.
    QTest::newRow("all") << "" << "" << QStringList{"10", "11", "12", "7"};
    QTest::newRow("name prefix") << "Has" << "" << QStringList{"7"};
    QTest::newRow("with family") << "" << "Kar" << QStringList{"7"};
    QTest::newRow("quote is a character") << "O'" << "" << QStringList{"10"};
    QTest::newRow("percent is a character") << "%" << "" << QStringList{"11"};
    // The underscore must be taken literally, so "a_" finds nobody, not even driver 13 ("ab").
    QTest::newRow("underscore is a character") << "a_" << "" << QStringList{};
    // The search word and the stored name differ only in the form of one letter, and they must
    // still match.
    QTest::newRow("Persian forms find Arabic forms") << "علی" << "" << QStringList{"12"};
  }
  void DriverSearch() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QStringList, codes);
    const QString on = words::ending::kOnServiceWord;
    AddDriver(*db_, QStringLiteral("10"), QStringLiteral("O'Brien"), QStringLiteral("X"), on);
    AddDriver(*db_, QStringLiteral("11"), QStringLiteral("%Percent"), QStringLiteral("Y"), on);
    AddDriver(*db_, QStringLiteral("12"), QStringLiteral("علي"), QStringLiteral("Z"), on);
    AddDriver(*db_, QStringLiteral("13"), QStringLiteral("ab"), QStringLiteral("W"), on);  // "a_" must not match "ab"
    AddDriver(*db_, QStringLiteral("14"), QStringLiteral("Hasan"), QStringLiteral("Karimi"), words::ending::kReadyWord);
    const EndGridQuery query = DriversOnServiceQuery(name, family);
    QSqlQuery q = db_->Run(query.sql, query.binds);
    QStringList found;
    while (q.next()) found << q.value(3).toString();
    // Driver 13 is added to the expected codes only for the unfiltered row, since no filter in the
    // table matches him.
    if (name.isEmpty() && family.isEmpty()) codes << QStringLiteral("13");
    // Sorting both lists makes the comparison independent of the query's row order.
    std::sort(found.begin(), found.end());
    std::sort(codes.begin(), codes.end());
    QCOMPARE(found, codes);
  }
};

QTEST_GUILESS_MAIN(ServiceEndTest)
#include "tst_service_end.moc"
