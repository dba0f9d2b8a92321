// Night list, leave and the uninsured list, on a fresh yearly file.
#include <QtTest>

#include "calendar/jalali.h"
#include "data/schema.h"
#include "data/yearly_files.h"
#include "drivers/leave.h"
#include "drivers/night_queue.h"
#include "drivers/queue_fixture.h"
#include "drivers/turn_queues.h"
#include "drivers/uninsured.h"
#include "support/fault_trigger.h"
#include "support/state_invariants.h"

using namespace cabdesk;
using testing::QueueFixture;
namespace qw = cabdesk::queue_words;

namespace {

// Jalali 1391/05/10 is the Gregorian day 2012-07-31 that At builds on, and its digits make the DOI
// and DII value 13910510.
const QString kWorkDate = QStringLiteral("1391/05/10");

QString NightState(const Database& db) {
  QStringList items;
  for (const NightRow& r : NightQueueRows(db)) {
    // Each row is printed as "R:code". "/nobat" is added only when Nobat differs from R's text, so
    // "4:1" means driver 1 holds R 4.
    items << QStringLiteral("%1%2:%3").arg(r.r).arg(r.nobat == QString::number(r.r) ? QString() : QStringLiteral("/") + r.nobat, r.code);
  }
  return items.join(QLatin1Char(' '));
}

// All times fall on the Gregorian day of kWorkDate.
QDateTime At(int h, int m, int s = 0) { return QDateTime(QDate(2012, 7, 31), QTime(h, m, s)); }

QString LeaveField(const Database& db, const QString& field) {
  // The field name is quoted because columns such as DO and TO collide with SQL words. The query
  // reads a single value, so it is used where Morakhasi holds one record.
  return db.Scalar(QStringLiteral("Select \"%1\" From Morakhasi").arg(field)).toString();
}

}  // namespace

class NightLeaveTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void nightList() {
    QueueFixture f;
    // The seed lists in-queue and out-queue rows as position:code:mark, and drivers as
    // code:status. Drivers 1 to 3 are absent, 4 ready and 5 on a service.
    f.Seed(QStringLiteral("in[1:4:W] out[1:4:W] drv[1:A 2:A 3:A 4:R 5:S]"));
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("1"), QStringLiteral("N1 F1")), NightAddResult::kAdded);
    QCOMPARE(NightState(f.db), QStringLiteral("1:1"));
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("2"), QStringLiteral("N2 F2")), NightAddResult::kAdded);
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("3"), QStringLiteral("N3 F3")), NightAddResult::kAdded);
    // Adding a driver already listed is reported and changes nothing.
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("2"), QStringLiteral("N2 F2")), NightAddResult::kAlreadyListed);
    // Only absent drivers can join the night list; ready driver 4 and service driver 5 are
    // refused.
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("4"), QStringLiteral("N4 F4")), NightAddResult::kNotAbsent);
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("5"), QStringLiteral("N5 F5")), NightAddResult::kNotAbsent);
    QCOMPARE(NightState(f.db), QStringLiteral("1:1 2:2 3:3"));
    // Driver 1 goes to R 4, one past the highest, and the rest keep their numbers.
    MoveToNightQueueEnd(f.db, QStringLiteral("1"));
    QCOMPARE(NightState(f.db), QStringLiteral("2:2 3:3 4:1"));
    // Removal leaves a gap, since R 3 is not reused by the others.
    RemoveFromNightQueue(f.db, QStringLiteral("3"));
    QCOMPARE(NightState(f.db), QStringLiteral("2:2 4:1"));
    // Re-adding driver 3 gives him R 5, one past the highest.
    QCOMPARE(AddToNightQueue(f.db, QStringLiteral("3"), QStringLiteral("N3 F3")), NightAddResult::kAdded);
    QCOMPARE(NightState(f.db), QStringLiteral("2:2 4:1 5:3"));
    // Neither the day queues nor any status changed.
    QCOMPARE(f.State(), QStringLiteral("in[1:4:W] out[1:4:W] drv[1:A 2:A 3:A 4:R 5:S]"));
    // An unlisted code is ignored by both calls.
    MoveToNightQueueEnd(f.db, QStringLiteral("9"));
    RemoveFromNightQueue(f.db, QStringLiteral("9"));
    QCOMPARE(NightState(f.db), QStringLiteral("2:2 4:1 5:3"));
  }

  void leaveMinutes_data() {
    QTest::addColumn<QString>("start_date");
    QTest::addColumn<QString>("start_time");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<long long>("minutes");
    // The start time is 12-hour text followed by the Persian morning or afternoon word.
    const QString am = QString::fromUtf8("صبح");
    const QString pm = QString::fromUtf8("عصر");
    // Only the minute fields count: 10:15:20 to 10:45:59 is 45 − 15 = 30, and 10:46:00 makes it
    // 31.
    QTest::newRow("30 minutes, seconds ignored") << kWorkDate << "10:15:20 " + am << QTime(10, 45, 59) << 30LL;
    QTest::newRow("31 minutes") << kWorkDate << "10:15:20 " + am << QTime(10, 46, 0) << 31LL;
    QTest::newRow("across noon") << kWorkDate << "11:50:00 " + am << QTime(12, 10, 0) << 20LL;
    QTest::newRow("afternoon start") << kWorkDate << "01:05:00 " + pm << QTime(14, 0, 0) << 55LL;
    // Twelve in the afternoon stays hour 12, while twelve in the morning counts as hour 0, so
    // 12:05 to 0:35 is 30 minutes.
    QTest::newRow("noon start stays 12") << kWorkDate << "12:30:00 " + pm << QTime(13, 0, 0) << 30LL;
    QTest::newRow("just after midnight counts hour 0") << kWorkDate << "12:05:00 " + am << QTime(0, 35, 0) << 30LL;
    // A leave begun on another date gives 0 minutes.
    QTest::newRow("began the day before") << "1391/05/09" << "11:00:00 " + pm << QTime(0, 10, 0) << 0LL;
  }
  void leaveMinutes() {
    QFETCH(QString, start_date);
    QFETCH(QString, start_time);
    QFETCH(QTime, now);
    QFETCH(long long, minutes);
    QCOMPARE(LeaveMinutes(start_date, start_time, kWorkDate, now), minutes);
  }

  void sendOnLeaveOnlyReadyDrivers() {
    QueueFixture f;
    f.Seed(QStringLiteral("in[1:7:W 2:8:X] out[1:7:W 2:7:W 3:8:X] drv[7:R 8:S]"));
    // A driver on a service cannot go on leave, and no record is written.
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("8"), kWorkDate, At(9, 0)), SendOnLeaveResult::kNotReady);
    QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From Morakhasi")).toInt(), 0);
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("7"), kWorkDate, At(14, 5, 9)), SendOnLeaveResult::kSent);
    // Every turn row of driver 7 is marked on leave and his status becomes leave; driver 8's rows
    // are untouched.
    QCOMPARE(f.State(), QStringLiteral("in[1:7:L 2:8:X] out[1:7:L 2:7:L 3:8:X] drv[7:L 8:S]"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("Code")), QStringLiteral("7"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("Name")), QStringLiteral("N7"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("Family")), QStringLiteral("F7"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("DO")), kWorkDate);
    // DOI is the start date's digits without slashes. TO is the start in 12-hour form, so 14:05:09
    // becomes 02:05:09 with the afternoon word.
    QCOMPARE(LeaveField(f.db, QStringLiteral("DOI")), QStringLiteral("13910510"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("TO")), QStringLiteral("02:05:09 ") + QString::fromUtf8("عصر"));
    // DII stays 0 until the driver returns.
    QCOMPARE(LeaveField(f.db, QStringLiteral("DII")), QStringLiteral("0"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("VZ")), qw::kLeaveOpen);
  }

  void returnFromLeave_data() {
    QTest::addColumn<QString>("start_date");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("back");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("time_k");
    QTest::addColumn<QString>("vz");
    QTest::addColumn<QString>("state");
    // A kept leave puts driver 7's turns back in their places. A cancelled one removes his rows
    // and leaves him absent.
    const QString kept = QStringLiteral("in[1:7:W 2:8:W] out[1:8:W 2:7:W] drv[7:R 8:R]");
    const QString cancelled = QStringLiteral("in[2:8:W] out[1:8:W] drv[7:A 8:R]");
    // With setting "21" at 30, these rows show 30 minutes kept and 31 too long.
    QTest::newRow("in time") << kWorkDate << QTime(10, 15, 20) << QTime(10, 45, 59)
                             << int(ReturnOutcome::kKept) << "30" << qw::kLeaveKept << kept;
    QTest::newRow("one minute late") << kWorkDate << QTime(10, 15, 20) << QTime(10, 46, 0)
                                     << int(ReturnOutcome::kTooLong) << "31" << qw::kLeaveCancelled << cancelled;
    QTest::newRow("across noon") << kWorkDate << QTime(11, 50, 0) << QTime(12, 10, 0)
                                 << int(ReturnOutcome::kKept) << "20" << qw::kLeaveKept << kept;
    // A start on the day before ends as kOtherDay with TimeK 0 and is cancelled.
    QTest::newRow("began the day before") << "1391/05/09" << QTime(23, 50, 0) << QTime(0, 5, 0)
                                          << int(ReturnOutcome::kOtherDay) << "0" << qw::kLeaveCancelled << cancelled;
  }
  void returnFromLeave() {
    QFETCH(QString, start_date);
    QFETCH(QTime, start);
    QFETCH(QTime, back);
    QFETCH(int, outcome);
    QFETCH(QString, time_k);
    QFETCH(QString, vz);
    QFETCH(QString, state);
    QueueFixture f;
    f.Setting(QStringLiteral("21"), 30);
    f.Seed(QStringLiteral("in[1:7:W 2:8:W] out[1:8:W 2:7:W] drv[7:R 8:R]"));
    // The stored start date comes from start_date; the QDateTime supplies the start time.
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("7"), start_date, QDateTime(QDate(2012, 7, 30), start)), SendOnLeaveResult::kSent);
    // A leave record is found by code, start date text and the long time text of the start.
    const LeaveKey key{QStringLiteral("7"), start_date, LongTimeText(start)};
    const ReturnResult r = ReturnFromLeave(f.db, key, kWorkDate, QDateTime(QDate(2012, 7, 31), back));
    QCOMPARE(int(r.outcome), outcome);
    // TimeK holds the minutes counted. DI, DII and TI record the return day and time whatever the
    // outcome.
    QCOMPARE(LeaveField(f.db, QStringLiteral("TimeK")), time_k);
    QCOMPARE(LeaveField(f.db, QStringLiteral("VZ")), vz);
    QCOMPARE(LeaveField(f.db, QStringLiteral("DI")), kWorkDate);
    QCOMPARE(LeaveField(f.db, QStringLiteral("DII")), QStringLiteral("13910510"));
    QCOMPARE(LeaveField(f.db, QStringLiteral("TI")), LongTimeText(back));
    QCOMPARE(f.State(), state);
    // A second return on the closed record changes nothing.
    QCOMPARE(ReturnFromLeave(f.db, key, kWorkDate, At(23, 0)).outcome, ReturnOutcome::kNothing);
    QCOMPARE(LeaveField(f.db, QStringLiteral("TI")), LongTimeText(back));
    QCOMPARE(f.State(), state);
  }

  void deleteLeave() {
    QueueFixture f;
    f.Setting(QStringLiteral("21"), 30);
    f.Seed(QStringLiteral("in[1:7:W 2:8:W] out[1:7:W 2:8:W] drv[7:R 8:R]"));
    SendOnLeave(f.db, QStringLiteral("7"), kWorkDate, At(9, 0));
    SendOnLeave(f.db, QStringLiteral("8"), kWorkDate, At(9, 5));
    // Driver 8 came back in time and went out on a service since.
    ReturnFromLeave(f.db, {QStringLiteral("8"), kWorkDate, LongTimeText(QTime(9, 5))}, kWorkDate, At(9, 10));
    MarkQueueRows(f.db, QStringLiteral("8"), qw::kRowOut);
    f.db.Run(QStringLiteral("Update R_AS Set Vazeat=:P1 Where Code='8'"), {{QStringLiteral(":P1"), qw::kDriverOnService}});
    QCOMPARE(f.State(), QStringLiteral("in[1:7:L 2:8:X] out[1:7:L 2:8:X] drv[7:L 8:S]"));

    // Deleting driver 7's open record gives back his turns and his ready status.
    QVERIFY(DeleteLeave(f.db, {QStringLiteral("7"), kWorkDate, LongTimeText(QTime(9, 0))}));
    // Deleting driver 8's closed record leaves his service rows and status as they are.
    QVERIFY(DeleteLeave(f.db, {QStringLiteral("8"), kWorkDate, LongTimeText(QTime(9, 5))}));
    // The record is already gone, so a second deletion returns false.
    QVERIFY(!DeleteLeave(f.db, {QStringLiteral("8"), kWorkDate, LongTimeText(QTime(9, 5))}));
    QCOMPARE(f.State(), QStringLiteral("in[1:7:W 2:8:X] out[1:7:W 2:8:X] drv[7:R 8:S]"));
    QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From Morakhasi")).toInt(), 0);
  }

  // An open record of a driver who is no longer on leave (an older file, or a status changed
  // elsewhere): a return must not strand the service he is out on, nor touch a ready driver.
  void returnActsOnlyOnDriverOnLeave_data() {
    QTest::addColumn<QString>("seed");
    QTest::newRow("out on a service") << "in[1:7:X] out[1:7:X] drv[7:S]";
    QTest::newRow("ready") << "in[1:7:W] out[1:7:W] drv[7:R]";
    QTest::newRow("absent") << "in[] out[] drv[7:A]";
  }
  void returnActsOnlyOnDriverOnLeave() {
    QFETCH(QString, seed);
    QueueFixture f;
    f.Setting(QStringLiteral("21"), 30);
    f.Seed(seed);
    // The open record is dated the day before, with the fields SendOnLeave would write.
    f.db.Run(QStringLiteral("Insert Into Morakhasi (Code, Name, Family, \"DO\", DOI, \"TO\", DII, VZ) "
                            "Values (7, 'N7', 'F7', :P1, 13910509, :P2, 0, :P3)"),
             {{QStringLiteral(":P1"), QStringLiteral("1391/05/09")}, {QStringLiteral(":P2"), LongTimeText(QTime(9, 0))},
              {QStringLiteral(":P3"), qw::kLeaveOpen}});
    const LeaveKey key{QStringLiteral("7"), QStringLiteral("1391/05/09"), LongTimeText(QTime(9, 0))};
    // The driver is not on leave, so the return is refused as kNotOnLeave, the queues and status
    // stay as seeded, and the record stays open.
    QCOMPARE(ReturnFromLeave(f.db, key, kWorkDate, At(9, 10)).outcome, ReturnOutcome::kNotOnLeave);
    QCOMPARE(f.State(), seed);
    QCOMPARE(LeaveField(f.db, QStringLiteral("VZ")), qw::kLeaveOpen);
  }

  // Deleting an old, closed record of a driver who is on a newer leave leaves him away; deleting
  // the open one brings his turns back.
  void deleteClosedRecordKeepsNewerLeave() {
    QueueFixture f;
    f.Setting(QStringLiteral("21"), 30);
    f.Seed(QStringLiteral("in[1:7:W] out[1:7:W] drv[7:R]"));
    // The first leave, at 9:00, is closed as kept at 9:10. The second, at 10:00, stays open.
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("7"), kWorkDate, At(9, 0)), SendOnLeaveResult::kSent);
    QCOMPARE(ReturnFromLeave(f.db, {QStringLiteral("7"), kWorkDate, LongTimeText(QTime(9, 0))}, kWorkDate, At(9, 10)).outcome,
             ReturnOutcome::kKept);
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("7"), kWorkDate, At(10, 0)), SendOnLeaveResult::kSent);
    // Removing the closed 9:00 record leaves the driver on leave for the open one.
    QVERIFY(DeleteLeave(f.db, {QStringLiteral("7"), kWorkDate, LongTimeText(QTime(9, 0))}));
    QCOMPARE(f.State(), QStringLiteral("in[1:7:L] out[1:7:L] drv[7:L]"));
    // Removing the open 10:00 record gives back his turns and his ready status.
    QVERIFY(DeleteLeave(f.db, {QStringLiteral("7"), kWorkDate, LongTimeText(QTime(10, 0))}));
    QCOMPARE(f.State(), QStringLiteral("in[1:7:W] out[1:7:W] drv[7:R]"));
  }

  // A driver on leave when the year ends is still on leave in the new year's file, his leave open
  // as it began and his turn rows marked on leave, so that his return (or the deletion of the
  // record) is recorded when it happens, as on any other day. An open leave whose driver is not on
  // leave is closed by the year change, saying so. The state agrees before and after.
  void leaveOpenAtNewYear_data() {
    QTest::addColumn<bool>("returns");
    QTest::addColumn<QString>("after");
    // Back on another day than he left: his turns are cancelled and he is absent.
    QTest::newRow("return recorded in the new year") << true << "in[] out[] drv[7:A 8:A 9:A 10:A]";
    // Deleting the record gives his turns back, as it does on any day.
    QTest::newRow("record deleted in the new year") << false << "in[1:7:W] out[2:7:W] drv[7:R 8:A 9:A 10:A]";
  }
  void leaveOpenAtNewYear() {
    QFETCH(bool, returns);
    QFETCH(QString, after);
    QueueFixture f;
    f.Setting(QStringLiteral("21"), 30);
    f.Seed(QStringLiteral("in[1:7:W 2:8:W 3:9:W] out[1:8:W 2:7:W 3:9:W] drv[7:R 8:R 9:R 10:A]"));
    // The last day of Jalali 1405. The evening is that day in Gregorian terms, so driver 7 leaves
    // at 21:00.
    const QString last_day = QStringLiteral("1405/12/29");
    const QDateTime evening(QDate(2027, 3, 20), QTime(21, 0));
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("7"), last_day, evening), SendOnLeaveResult::kSent);
    // Driver 9 leaves an hour earlier, at 20:00. The return 3000 seconds before the evening is
    // 20:10, kept with 10 minutes.
    QCOMPARE(SendOnLeave(f.db, QStringLiteral("9"), last_day, evening.addSecs(-3600)), SendOnLeaveResult::kSent);
    QCOMPARE(ReturnFromLeave(f.db, {QStringLiteral("9"), last_day, LongTimeText(QTime(20, 0))}, last_day,
                             evening.addSecs(-3000))
                 .outcome,
             ReturnOutcome::kKept);
    // An open record of an absent driver, as an older file may hold.
    f.db.Run(QStringLiteral("Insert Into Morakhasi (Code, Name, Family, \"DO\", DOI, \"TO\", DII, VZ) "
                            "Values (10, 'N10', 'F10', '1405/12/20', 14051220, :P1, 0, :P2)"),
             {{QStringLiteral(":P1"), LongTimeText(QTime(9, 0))}, {QStringLiteral(":P2"), qw::kLeaveOpen}});
    QCOMPARE(f.State(), QStringLiteral("in[1:7:L 2:8:W 3:9:W] out[1:8:W 2:7:L 3:9:W] drv[7:L 8:R 9:R 10:A]"));

    const QString folder = f.dir.path() + QLatin1Char('/');
    QString detail;
    // detail carries the reason for a failure into the failure message.
    QVERIFY2(CreateNewYearFile(f.db, folder, 1406, &detail) == NewYearResult::kCreated, qPrintable(detail));
    QCOMPARE(f.db.Open(YearFilePath(folder, 1406)), OpenResult::kOk);
    // In the new file only driver 7, still on leave, keeps turn rows, at his old positions 1 in
    // and 2 out. Ready drivers 8 and 9 become absent.
    QCOMPARE(f.State(), QStringLiteral("in[1:7:L] out[2:7:L] drv[7:L 8:A 9:A 10:A]"));
    // An empty result means no invariant is broken.
    QCOMPARE(testing::CheckStateInvariants(f.db, QueueLayout::kTwoPart), QString());
    auto leave = [&f](int code) {
      // COALESCE turns null fields into empty text, so a field never set shows as nothing between
      // the bars.
      return f.db
          .Scalar(QStringLiteral("Select \"DO\" || '|' || COALESCE(DI, '') || '|' || DII || '|' || COALESCE(TI, '') || '|' || "
                                 "COALESCE(TimeK, '') || '|' || VZ From Morakhasi where Code=%1")
                      .arg(code))
          .toString();
    };
    // Driver 7's record is carried over as it began: no return date or time, DII 0, still open.
    QCOMPARE(leave(7), QStringLiteral("1405/12/29||0|||") + qw::kLeaveOpen);
    QCOMPARE(leave(9), QStringLiteral("1405/12/29|1405/12/29|14051229|%1|10|").arg(LongTimeText(QTime(20, 10))) + qw::kLeaveKept);
    // Driver 10's open record is closed with the new year's first day, DII 14060101, TimeK 0 and
    // the schema's closing text.
    QCOMPARE(leave(10), QStringLiteral("1405/12/20|1406/01/01|14060101||0|") + QString::fromUtf8(schema::kLeaveClosedByNewYear));

    const QString new_day = QStringLiteral("1406/01/01");
    const LeaveKey key{QStringLiteral("7"), last_day, LongTimeText(QTime(21, 0))};
    if (returns) {
      // The return falls on another day than the leave began, so his turns are cancelled.
      QCOMPARE(ReturnFromLeave(f.db, key, new_day, QDateTime(QDate(2027, 3, 21), QTime(8, 30))).outcome,
               ReturnOutcome::kOtherDay);
      QCOMPARE(leave(7), QStringLiteral("1405/12/29|1406/01/01|14060101|%1|0|").arg(LongTimeText(QTime(8, 30))) +
                             qw::kLeaveCancelled);
    } else {
      // Deleting the carried record removes it from the new file.
      QVERIFY(DeleteLeave(f.db, key));
      QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From Morakhasi where Code=7")).toInt(), 0);
    }
    QCOMPARE(f.State(), after);
    QCOMPARE(testing::CheckStateInvariants(f.db, QueueLayout::kTwoPart), QString());

    // Last year's file is as the year ended.
    Database last(QStringLiteral("last_year"));
    QCOMPARE(last.Open(YearFilePath(folder, 1405)), OpenResult::kOk);
    QCOMPARE(testing::State(last), QStringLiteral("in[1:7:L 2:8:W 3:9:W] out[1:8:W 2:7:L 3:9:W] drv[7:L 8:R 9:R 10:A]"));
    QCOMPARE(last.Scalar(QStringLiteral("Select VZ From Morakhasi where Code=7")).toString(), qw::kLeaveOpen);
  }

  void leaveErrorRollsBack() {
    QueueFixture f;
    f.Seed(QStringLiteral("in[1:7:W] out[1:7:W] drv[7:R]"));
    // The trigger makes any update of R_AS fail, so SendOnLeave throws partway through.
    cabdesk::testing::AddFaultTrigger(f.db, QStringLiteral("fail"), QStringLiteral("BEFORE UPDATE ON R_AS"), QStringLiteral("fault"));
    QVERIFY_THROWS_EXCEPTION(DbError, SendOnLeave(f.db, QStringLiteral("7"), kWorkDate, At(9, 0)));
    // Neither the turn rows nor the status changed, and no leave record remains, so the whole send
    // was undone.
    QCOMPARE(f.State(), QStringLiteral("in[1:7:W] out[1:7:W] drv[7:R]"));
    QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From Morakhasi")).toInt(), 0);
  }

  void leaveList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("codes");
    // Driver 1 (begun earlier, still open), 2 (begun and ended on the date), 3 (ended on the date)
    // and 5 (open) are listed. Driver 4, begun and closed the day before, is not.
    QTest::newRow("open, begun or ended on the working date") << "" << "" << "1 2 3 5";
    // The Persian kaf typed here matches "كريم", which is stored with the Arabic kaf.
    QTest::newRow("name prefix, Persian kaf typed") << QString::fromUtf8("کر") << "" << "2";
    // A quote in the typed name is matched as text.
    QTest::newRow("name with a quote") << "O'" << "" << "5";
    // A typed percent sign matches nothing, so it is not taken as a wildcard.
    QTest::newRow("wildcard typed") << "%" << "" << "";
    // Both "كريم" and "كامران" begin with the kaf, but only driver 2's family is Z.
    QTest::newRow("name and family") << QString::fromUtf8("ك") << "Z" << "2";
  }
  void leaveList() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, codes);
    QueueFixture f;
    const struct {
      int code;
      const char* name;
      const char* family;
      const char* d_o;
      const char* di;
      int dii;
    } rows[] = {{1, "علي", "A", "1391/05/08", "", 0},
                {2, "كريم", "Z", "1391/05/10", "1391/05/10", 13910510},
                {3, "كامران", "B", "1391/05/09", "1391/05/10", 13910510},
                {4, "رضا", "C", "1391/05/09", "1391/05/09", 13910509},
                {5, "O'Hara", "D", "1391/05/10", "", 0}};
    for (const auto& r : rows) {
      f.db.Run(QStringLiteral("Insert Into Morakhasi (Code, Name, Family, \"DO\", DI, DII) Values (:P1, :P2, :P3, :P4, :P5, :P6)"),
               {{QStringLiteral(":P1"), r.code}, {QStringLiteral(":P2"), QString::fromUtf8(r.name)},
                {QStringLiteral(":P3"), QString::fromUtf8(r.family)}, {QStringLiteral(":P4"), QString::fromUtf8(r.d_o)},
                {QStringLiteral(":P5"), QString::fromUtf8(r.di)}, {QStringLiteral(":P6"), r.dii}});
    }
    // The query and its bind values are run exactly as built.
    const auto [sql, binds] = LeaveListQuery(kWorkDate, name, family);
    QStringList found;
    QSqlQuery q = f.db.Run(sql, binds);
    while (q.next()) found << q.value(QStringLiteral("Code")).toString();
    QCOMPARE(found.join(QLatin1Char(' ')), codes);
  }

  void uninsuredDrivers() {
    QueueFixture f;
    // The last argument is the insurance end date.
    f.AddDriver(QStringLiteral("1"), qw::kDriverReady, {}, 0, QStringLiteral("1391/05/09"));
    f.AddDriver(QStringLiteral("2"), qw::kDriverReady, {}, 0, kWorkDate);
    f.AddDriver(QStringLiteral("3"), qw::kDriverReady, {}, 0, QStringLiteral("//"));
    f.AddDriver(QStringLiteral("4"), qw::kDriverReady, {}, 0, QVariant());
    f.AddDriver(QStringLiteral("5"), qw::kDriverReady, {}, 0, QStringLiteral("1392/01/01"));
    f.AddDriver(QStringLiteral("6"), qw::kDriverReady, {}, 0, QStringLiteral("1390/12/29"));
    QStringList codes;
    for (const UninsuredDriver& d : UninsuredDrivers(f.db, kWorkDate)) codes << d.code;
    // Drivers 1 and 6 (ended before the working date), 3 ("//") and 4 (null) are listed. Driver 2,
    // whose insurance ends on the working date, and driver 5, ending later, are not.
    QCOMPARE(codes.join(QLatin1Char(' ')), QStringLiteral("1 3 4 6"));
    // The list's first entry carries the fixture's name, family and insurance end for driver 1.
    const UninsuredDriver first = UninsuredDrivers(f.db, kWorkDate).front();
    QCOMPARE(first.name, QStringLiteral("N1"));
    QCOMPARE(first.family, QStringLiteral("F1"));
    QCOMPARE(first.insurance_end, QStringLiteral("1391/05/09"));
  }
};

// QTEST_GUILESS_MAIN needs no widgets, since these tests work on the database alone.
QTEST_GUILESS_MAIN(NightLeaveTest)
#include "tst_night_leave.moc"
