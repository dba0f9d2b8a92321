// The monthly draw without windows: tickets per person, the draw and its exclusion of last
// month's winner, the winner's figures, prizes and winners in GMR, failures, the draw record.
#include <QSqlQuery>
#include <QtTest>
#include <map>
#include <set>

#include "support/fault_trigger.h"
#include "support/server_numbers.h"
#include "awards/award_fixture.h"
#include "awards/award_words.h"
#include "awards/draw_log.h"
#include "awards/draw_record.h"
#include "awards/ticket_pages.h"
#include "data/file_space.h"
#include "data/schema.h"
#include "reports/report_render.h"

using namespace cabdesk;
using testing::AwardFixture;
using testing::FixedGenerator;
using testing::Month;

namespace {

// One run of consecutive ticket numbers, first to last inclusive, held by one name and code.
struct Range {
  QString name;
  QString code;
  qint64 first, last;
};

// GMR_Temp as written, folded into runs of equal name and code.
std::vector<Range> StoredRuns(Database& db) {
  std::vector<Range> runs;
  QSqlQuery q = db.Run(QStringLiteral("Select * From GMR_Temp ORDER BY R"));
  qint64 expected = 1;
  while (q.next()) {
    const qint64 r = q.value(QStringLiteral("R")).toLongLong();
    if (r != expected++) qFatal("tickets not consecutive");
    const QString name = q.value(QStringLiteral("Name")).toString();
    const QString code = q.value(QStringLiteral("Code")).toString();
    // A new run starts whenever the name or code differs from the previous ticket's, so a holder
    // whose tickets were split by another would show as two runs.
    if (!runs.empty() && runs.back().name == name && runs.back().code == code) {
      runs.back().last = r;
    } else {
      runs.push_back({name, code, r, r});
    }
  }
  return runs;
}

// Every text a record prints outside its rows: the memos as assigned and the column titles.
QStringList RecordTexts(const ReportJob& job) {
  const ReportLayout l = Assigned(job.layout, job.assignments);
  QStringList out;
  // The memo name is prefixed so that the same text in two different memos still compares as
  // different.
  for (const ReportMemo& m : l.header_memos) out << m.name + QLatin1Char('=') + m.text;
  for (const ReportMemo& m : l.total_memos) out << m.name + QLatin1Char('=') + m.text;
  for (const ReportColumn& c : l.columns) out << c.title.text;
  return out;
}

// Every row's six fields are read as text, so two row sets compare equal when their shown values
// match, whatever types they are stored with.
QList<QVariantList> AllRows(VectorRows rows) {
  QList<QVariantList> out;
  rows.Start();
  while (rows.Next()) {
    QVariantList row;
    for (const char* f : {"Name", "Code", "First", "Last", "Points", "Total"}) row << rows.Value(rows.IndexOf(f)).toString();
    out << row;
  }
  return out;
}

// One holder's single service for the code-matching rows: his code, the name written on the
// service and its fare.
struct Holding {
  QString code;
  QString name;  // NF_M (customers) or NF_R (drivers)
  qint64 price;
};

}  // namespace

// Lets QList<Holding> serve as a QTest data column.
Q_DECLARE_METATYPE(Holding)

class DrawTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Tickets are whole points of a customer's paid fares summed over the month. For example, 10,000
  // + 15,000 = 25,000 is 2.5 points, which gives 2 tickets.
  void ticketsAreFullPoints_data() {
    QTest::addColumn<QVariantList>("fares");
    QTest::addColumn<int>("tickets");
    QTest::newRow("2.5 points") << QVariantList{10000, 15000} << 2;
    QTest::newRow("just below one point") << QVariantList{9999} << 0;
    QTest::newRow("exactly one point") << QVariantList{10000} << 1;
    // Text fares are read as numbers, Persian digits too: 20,000 + 10,000 = 30,000 gives 3
    // tickets.
    QTest::newRow("fares as text") << QVariantList{QStringLiteral("20000"), QStringLiteral("۱۰۰۰۰")} << 3;
  }
  void ticketsAreFullPoints() {
    QFETCH(QVariantList, fares);
    QFETCH(int, tickets);
    for (const QVariant& fare : fares) SKIP_ON_SERVER_IF_NOT_NUMBERS(fare);
    AwardFixture f;
    f.Customer(QStringLiteral("1"));
    for (const QVariant& fare : fares) f.Service(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("D"), 2, fare, true);
    // The month needs prizes, or the build stops with kNoPrize.
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.status, BuildStatus::kBuilt);
    // The count returned and the rows written to GMR_Temp have to agree.
    QCOMPARE(b.tickets.count, qint64(tickets));
    QCOMPARE(f.TicketRows(), qint64(tickets));
  }

  // 25,000 paid and 50,000 unpaid at 10,000 a point: 2 tickets; the winner's figures count all
  // his services: 75000, 2 services, 7 points.
  void customerTicketsCountPaidFaresWinnerAllFares() {
    AwardFixture f;
    f.Customer(QStringLiteral("12"));
    f.Service(QStringLiteral("12"), QStringLiteral("Ali"), QStringLiteral("9"), QStringLiteral("D"), 3, 25000, true, 1);
    f.Service(QStringLiteral("12"), QStringLiteral("Ali"), QStringLiteral("9"), QStringLiteral("D"), 3, 50000, false, 2);
    // The service in month 4 lies outside the drawn month and counts for neither the tickets nor
    // the winner's figures.
    f.Service(QStringLiteral("12"), QStringLiteral("Ali"), QStringLiteral("9"), QStringLiteral("D"), 4, 90000, true, 2);
    f.Prizes(Month(3));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(3));
    QCOMPARE(b.status, BuildStatus::kBuilt);
    QCOMPARE(b.tickets.count, qint64(2));
    const std::vector<Range> runs = StoredRuns(f.db);
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].name, QStringLiteral("Ali F"));
    QCOMPARE(runs[0].code, QStringLiteral("12"));
    // The generator's value v picks ticket v + 1, so 1 picks ticket 2, the second of Ali's two.
    FixedGenerator g({1});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    QCOMPARE(o.status, DrawStatus::kDrawn);
    QCOMPARE(o.ticket, qint64(2));
    QCOMPARE(o.name, QStringLiteral("Ali F"));
    QCOMPARE(o.code, QStringLiteral("12"));
    // The winner's figures sum all his services in the month: 25,000 + 50,000 = 75,000, 2
    // services, and 75,000 / 10,000 gives 7 points with the remainder dropped.
    QCOMPARE(AmountText(o.total_hundredths), QStringLiteral("75000"));
    QCOMPARE(o.services, 2);
    QCOMPARE(o.points, qint64(7));

    // Once the customer has settled his unpaid service with the agency, its fare is paid too.
    f.db.Run(QStringLiteral("Update KarRozA Set TasM=1 Where RR=2"));
    // With all 75,000 now paid, the same month gives 7 tickets instead of 2.
    QCOMPARE(BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(3)).tickets.count, qint64(7));
  }

  void driverTicketsCountAllServices() {
    // Customers are counted at 10,000 a point and drivers at 20,000.
    AwardFixture f(10000, 20000);
    f.Driver(QStringLiteral("5"));
    f.Driver(QStringLiteral("6"));
    // For drivers neither the paid flag nor the customer matters. Driver 5's 30,000 and 50,000
    // count together, and 80,000 / 20,000 gives 4 tickets.
    f.Service(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("Reza Old"), 6, 30000, true, 1);
    f.Service(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("5"), QStringLiteral("Reza K"), 6, 50000, false, 3);
    f.Service(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("6"), QStringLiteral("Hasan"), 6, 19999, false, 3);
    f.Prizes(Month(6));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kDrivers, 1405, Month(6));
    QCOMPARE(b.status, BuildStatus::kBuilt);
    QCOMPARE(b.tickets.count, qint64(4));  // 80,000 at 20,000 a point; Hasan below one point
    const std::vector<Range> runs = StoredRuns(f.db);
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].name, QStringLiteral("Reza K"));  // the name of his last service
    QCOMPARE(runs[0].code, QString());                 // driver tickets carry no code
    // Value 0 picks ticket 1.
    FixedGenerator g({0});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    QCOMPARE(o.code, QStringLiteral("5"));
    QCOMPARE(o.services, 2);  // both services, though his name changed between them
    QCOMPARE(AmountText(o.total_hundredths), QStringLiteral("80000"));
    QCOMPARE(o.points, qint64(4));
  }

  // Holders are numbered in the register's stored order, one run after another.
  void ticketsNumberedInRegisterOrder() {
    AwardFixture f;
    // Customer 30 is registered before customer 4, and the runs follow that order, not the order
    // of the codes. Thirty's 20,000 gives tickets 1-2 and Four's 30,000 gives tickets 3-5.
    f.Customer(QStringLiteral("30"));
    f.Customer(QStringLiteral("4"));
    f.Customer(QStringLiteral("77"));  // no service
    f.Service(QStringLiteral("4"), QStringLiteral("Four"), QStringLiteral("9"), QStringLiteral("D"), 1, 30000, true);
    f.Service(QStringLiteral("30"), QStringLiteral("Thirty"), QStringLiteral("9"), QStringLiteral("D"), 1, 20000, true);
    f.Prizes(Month(1));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(1));
    const std::vector<Range> runs = StoredRuns(f.db);
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].name, QStringLiteral("Thirty F"));
    QCOMPARE(runs[0].first, qint64(1));
    QCOMPARE(runs[0].last, qint64(2));
    QCOMPARE(runs[1].name, QStringLiteral("Four F"));
    QCOMPARE(runs[1].first, qint64(3));
    QCOMPARE(runs[1].last, qint64(5));
    // Customer 77 holds no ticket, so he has no holder entry.
    QCOMPARE(b.tickets.holders.size(), size_t(2));
    QCOMPARE(b.tickets.HolderOf(3)->name, QStringLiteral("Four F"));
    // HolderOf returns null for a ticket past the last one.
    QCOMPARE(b.tickets.HolderOf(6), nullptr);
  }

  void singleTicketAlwaysWins() {
    AwardFixture f;
    f.Customer(QStringLiteral("1"));
    f.Service(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("9"), QStringLiteral("D"), 2, 10000, true);
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.tickets.count, qint64(1));
    // With one ticket every draw has only one ticket to land on, so all 50 draws give ticket 1.
    SodiumTicketGenerator g;
    for (int i = 0; i < 50; ++i) {
      const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
      QCOMPARE(o.status, DrawStatus::kDrawn);
      QCOMPARE(o.ticket, qint64(1));
      QCOMPARE(o.name, QStringLiteral("One F"));
    }
  }

  // Tickets 1..5: each value of the source wins its own ticket, the last included, and the source
  // is asked for exactly 1..5; the real source reaches all five.
  void everyTicketCanWin() {
    AwardFixture f;
    f.Customer(QStringLiteral("1"));
    f.Customer(QStringLiteral("2"));
    f.Service(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("D"), 2, 20000, true);
    f.Service(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("9"), QStringLiteral("D"), 2, 30000, true);
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.tickets.count, qint64(5));
    // Values 0..4 from the source pick tickets 1..5 in order.
    FixedGenerator g({0, 1, 2, 3, 4});
    const QStringList expected = {"A F", "A F", "B F", "B F", "B F"};
    for (int t = 1; t <= 5; ++t) {
      const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
      QCOMPARE(o.ticket, qint64(t));
      QCOMPARE(o.name, expected[t - 1]);
    }
    // Each draw passed the source the same bound, 5, the ticket count.
    QCOMPARE(g.bounds, std::vector<quint32>(5, 5u));
    SodiumTicketGenerator real;
    std::set<qint64> seen;
    // Up to 400 real draws are made, stopping as soon as all five tickets have come up.
    for (int i = 0; i < 400 && seen.size() < 5; ++i) seen.insert(DrawWinner(f.db, b.tickets, real).ticket);
    QCOMPARE(seen, (std::set<qint64>{1, 2, 3, 4, 5}));
  }

  // Last month's customer winner holds tickets 1-2: a draw of his is drawn again. In the first
  // month of the year nobody is excluded.
  void lastMonthsWinnerIsRedrawn_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("ارديبهشت after فروردين") << 2 << true;
    QTest::newRow("فروردين") << 1 << false;
  }
  void lastMonthsWinnerIsRedrawn() {
    QFETCH(int, month);
    QFETCH(bool, excluded);
    AwardFixture f;
    f.Customer(QStringLiteral("1"));
    f.Customer(QStringLiteral("2"));
    // In the drawn month A holds tickets 1-2 and B holds 3-5.
    f.Service(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("D"), month, 20000, true);
    f.Service(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("9"), QStringLiteral("D"), month, 30000, true);
    f.Prizes(Month(month));
    // In the first month there is no earlier month of the same year to register a winner in.
    if (month > 1) {
      f.Prizes(Month(month - 1));
      QVERIFY(RegisterWinner(f.db, DrawKind::kCustomers, 1405, Month(month - 1), {"A F", "1", "2", "1", "20000"}));
    }
    // The previous year's Esfand winner does not count for Farvardin.
    QVERIFY(SavePrizes(f.db, 1404, Month(12), "x", "y"));
    QVERIFY(RegisterWinner(f.db, DrawKind::kCustomers, 1404, Month(12), {"A F", "1", "2", "1", "20000"}));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(month));
    // Values 1 and 0 pick tickets 2 and 1, both A's. With A excluded both are redrawn in that
    // order, and 3 then picks ticket 4, B's. Without the exclusion the first value already makes A
    // the winner with ticket 2.
    FixedGenerator g({1, 0, 3});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    QCOMPARE(o.status, DrawStatus::kDrawn);
    if (excluded) {
      QCOMPARE(o.excluded_name, QStringLiteral("A F"));
      QCOMPARE(o.redrawn, (std::vector<qint64>{2, 1}));
      QCOMPARE(o.ticket, qint64(4));
      QCOMPARE(o.name, QStringLiteral("B F"));
    } else {
      QVERIFY(o.excluded_name.isEmpty());
      QVERIFY(o.redrawn.empty());
      QCOMPARE(o.ticket, qint64(2));
      QCOMPARE(o.name, QStringLiteral("A F"));
    }
  }

  // Last month's winner is known by the code registered with him (KM, KR), not by his name: a
  // namesake keeps his chance, and a blank more in the name on his services changes nothing.
  void lastMonthsWinnerKnownByCode_data() {
    QTest::addColumn<bool>("customers");
    QTest::addColumn<QList<Holding>>("holdings");  // this month, 10000 rials a point
    QTest::addColumn<QStringList>("last_winner");   // name, code
    QTest::addColumn<QList<quint32>>("draws");
    QTest::addColumn<QList<qint64>>("redrawn");
    QTest::addColumn<QString>("winner_code");
    // Customer 1 ("A F") won last month; customer 2 is also "A F".
    QTest::newRow("a customer namesake keeps his chance")
        << true << QList<Holding>{{"2", "A", 20000}, {"3", "B", 30000}} << QStringList{"A F", "1"}
        << QList<quint32>{0} << QList<qint64>{} << "2";
    // Customer 1 writes "A " on his service. Value 0 picks his ticket 1, which is redrawn, and 3
    // then picks ticket 4, customer 3's.
    QTest::newRow("the winner with a blank more in his name is drawn again")
        << true << QList<Holding>{{"1", "A ", 20000}, {"3", "B", 30000}} << QStringList{"A F", "1"}
        << QList<quint32>{0, 3} << QList<qint64>{1} << "3";
    // Driver 6 holds tickets 1-2, and value 1 picks his ticket 2. The registered driver 5 holds no
    // ticket this month.
    QTest::newRow("a driver namesake keeps his chance")
        << false << QList<Holding>{{"6", "Reza", 20000}, {"7", "Ali", 30000}} << QStringList{"Reza", "5"}
        << QList<quint32>{1} << QList<qint64>{} << "6";
    // Driver 5 was registered with the code text " 5 ". Value 0 picks his ticket 1, which is still
    // redrawn, and 4 then picks ticket 5, driver 7's.
    QTest::newRow("the driver is drawn again under another code text")
        << false << QList<Holding>{{"5", "Reza R", 20000}, {"7", "Ali", 30000}} << QStringList{"Reza", " 5 "}
        << QList<quint32>{0, 4} << QList<qint64>{1} << "7";
  }
  // For customers each holder is a customer with a paid service; for drivers all services are
  // under customer 1 and unpaid, which still counts for drivers. Either way the first holder's
  // 20,000 gives tickets 1-2 and the second holder's 30,000 gives tickets 3-5. In the first row
  // customer 2, also named A F, wins ticket 1 with value 0.
  void lastMonthsWinnerKnownByCode() {
    QFETCH(bool, customers);
    QFETCH(QList<Holding>, holdings);
    QFETCH(QStringList, last_winner);
    QFETCH(QList<quint32>, draws);
    AwardFixture f;
    for (const Holding& h : holdings) {
      if (customers) {
        f.Customer(h.code);
        f.Service(h.code, h.name, QStringLiteral("9"), QStringLiteral("D"), 5, h.price, true);
      } else {
        f.Driver(h.code);
        f.Service(QStringLiteral("1"), QStringLiteral("C"), h.code, h.name, 5, h.price, false);
      }
    }
    const DrawKind kind = customers ? DrawKind::kCustomers : DrawKind::kDrivers;
    f.Prizes(Month(4));
    f.Prizes(Month(5));
    QVERIFY(RegisterWinner(f.db, kind, 1405, Month(4), {last_winner[0], last_winner[1], "2", "1", "20000"}));
    const BuildResult b = BuildDrawTickets(f.db, kind, 1405, Month(5));
    QCOMPARE(b.tickets.count, qint64(5));
    // The source hands out exactly the listed values, in order.
    FixedGenerator g(std::deque<quint32>(draws.begin(), draws.end()));
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    QCOMPARE(o.status, DrawStatus::kDrawn);
    QFETCH(QList<qint64>, redrawn);
    QCOMPARE(QList<qint64>(o.redrawn.begin(), o.redrawn.end()), redrawn);
    QTEST(o.code, "winner_code");
  }

  // Only last month's winner holds tickets: the draw ends at once, without asking the source.
  // A deleted winner (blanks) excludes nobody.
  void onlyLastMonthsWinnerHoldsTickets() {
    AwardFixture f;
    f.Driver(QStringLiteral("5"));
    // Driver 5's 50,000 at 10,000 a point gives 5 tickets, all of them his.
    f.Service(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("Reza"), 8, 50000, false);
    f.Prizes(Month(7));
    f.Prizes(Month(8));
    QVERIFY(RegisterWinner(f.db, DrawKind::kDrivers, 1405, Month(7), {"Reza", "5", "3", "2", "30000"}));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kDrivers, 1405, Month(8));
    QCOMPARE(b.tickets.count, qint64(5));
    FixedGenerator g({});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    QCOMPARE(o.status, DrawStatus::kNoOtherCandidate);
    // The source was never asked for a number.
    QVERIFY(g.bounds.empty());
    QVERIFY(DeleteWinner(f.db, DrawKind::kDrivers, 1405, Month(7)));
    // Once his registration is deleted driver 5 can win again, and value 4 picks ticket 5.
    FixedGenerator g2({4});
    const DrawOutcome again = DrawWinner(f.db, b.tickets, g2);
    QCOMPARE(again.status, DrawStatus::kDrawn);
    QCOMPARE(again.name, QStringLiteral("Reza"));
  }

  void emptyListDrawsNothing() {
    AwardFixture f;
    f.Customer(QStringLiteral("1"));
    f.Prizes(Month(2));
    // A customer with no service gives a built list of zero tickets, not a failure; only the draw
    // reports kNoTickets.
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.status, BuildStatus::kBuilt);
    QCOMPARE(b.tickets.count, qint64(0));
    FixedGenerator g({});
    QCOMPARE(DrawWinner(f.db, b.tickets, g).status, DrawStatus::kNoTickets);
  }

  void missingPrizeOrPointSize_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("customer_prize");
    QTest::addColumn<QString>("driver_prize");
    QTest::addColumn<long long>("point");
    QTest::addColumn<int>("status");
    // kind holds the DrawKind's int value: 0 for customers and 1 for drivers. A missing prize for
    // the drawn kind gives kNoPrize even when the other kind has one.
    QTest::newRow("customers, no prize") << 0 << "" << "Car" << 10000LL << int(BuildStatus::kNoPrize);
    QTest::newRow("drivers, no prize") << 1 << "TV" << "" << 10000LL << int(BuildStatus::kNoPrize);
    // A point size of zero gives kNoPointSize even though both prizes are present.
    QTest::newRow("customers, point 0") << 0 << "TV" << "Car" << 0LL << int(BuildStatus::kNoPointSize);
    QTest::newRow("drivers, point 0") << 1 << "TV" << "Car" << 0LL << int(BuildStatus::kNoPointSize);
  }
  void missingPrizeOrPointSize() {
    QFETCH(int, kind);
    QFETCH(QString, customer_prize);
    QFETCH(QString, driver_prize);
    QFETCH(long long, point);
    QFETCH(int, status);
    // Both point sizes take the row's value.
    AwardFixture f(point, point);
    f.Prizes(Month(5), customer_prize, driver_prize);
    const BuildResult b = BuildDrawTickets(f.db, DrawKind(kind), 1405, Month(5));
    QCOMPARE(int(b.status), status);
  }

  // A build that fails part way leaves no ticket at all, not even those of an earlier build.
  void failedBuildLeavesNoTickets_data() {
    QTest::addColumn<bool>("bad_fare");
    QTest::newRow("unreadable fare of the third customer") << true;
    QTest::newRow("database refuses ticket 4") << false;
  }
  void failedBuildLeavesNoTickets() {
    QFETCH(bool, bad_fare);
    if (bad_fare && testing::OnPostgresServer()) QSKIP("a number column of the server holds no text");
    AwardFixture f;
    for (const char* c : {"1", "2", "3"}) f.Customer(QString::fromLatin1(c));
    f.Service("1", "A", "9", "D", 2, 20000, true);
    f.Service("2", "B", "9", "D", 2, 20000, true);
    // The text fare 12x cannot be read as a number. It belongs to the third customer, whose
    // tickets would follow tickets 1-4 of the first two customers.
    f.Service("3", "C", "9", "D", 2, bad_fare ? QVariant(QStringLiteral("12x")) : QVariant(20000), true);
    // Customer 1's 50,000 in the third month gives the 5 tickets of the earlier build.
    f.Service("1", "A", "9", "D", 3, 50000, true);
    f.Prizes(Month(2));
    f.Prizes(Month(3));
    // These 5 tickets of the third month have to be gone after the failed build too.
    QCOMPARE(BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(3)).tickets.count, qint64(5));
    if (!bad_fare) {
      // Ticket 4 is customer 2's second ticket, since customer 1 holds 1-2 and customer 2 holds
      // 3-4. The refusal therefore comes after three tickets of the second month are written.
      testing::AddFaultTrigger(f.db, QStringLiteral("refuse"), QStringLiteral("AFTER INSERT ON GMR_Temp"),
                               QStringLiteral("disk full"), QStringLiteral("NEW.R = 4"));
    }
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.status, BuildStatus::kFailed);
    QCOMPARE(b.tickets.count, qint64(0));
    QVERIFY(b.tickets.holders.empty());
    QCOMPARE(f.TicketRows(), qint64(0));
    // No transaction is left open after the failure.
    QCOMPARE(f.db.TransactionDepth(), 0);
  }

  void tooManyTicketsRefused() {
    AwardFixture f(1, 1);
    f.Customer(QStringLiteral("1"));
    // At a point size of 1 the fare is the ticket count, here one more than kMaxDrawTickets.
    f.Service("1", "A", "9", "D", 2, qint64(kMaxDrawTickets) + 1, true);
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(b.status, BuildStatus::kTooMany);
    // A refused build writes nothing.
    QCOMPARE(f.TicketRows(), qint64(0));
  }

  void gaugeMovesUpToHundred() {
    AwardFixture f;
    for (int c = 1; c <= 40; ++c) {
      f.Customer(QString::number(c));
      // Customer c pays 10,000 × c, so he holds c tickets, and the list holds 1 + 2 + … + 40 =
      // 820.
      f.Service(QString::number(c), "A", "9", "D", 2, 10000 * c, true);
    }
    f.Prizes(Month(2));
    std::vector<int> shown;
    // The callback receives each progress percentage as the build reports it.
    BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2), [&](int p) { shown.push_back(p); });
    QVERIFY(shown.size() > 10);
    // The values never go down, start at 0 and end at 100, with more than ten steps in between.
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QCOMPARE(shown.front(), 0);
    QCOMPARE(shown.back(), 100);
  }

  // Saving a month's prizes again keeps its registered winners; registering writes one kind
  // only; deleting blanks that kind and keeps the prizes. Values are bound, quotes and all.
  void prizesAndWinnersInOneRow() {
    AwardFixture f;
    const QString month = Month(4);
    QVERIFY(SavePrizes(f.db, 1405, month, "TV", "Car"));
    // The quote in O'Neil would break a statement built by pasting text; here it has to come back
    // unchanged.
    QVERIFY(RegisterWinner(f.db, DrawKind::kCustomers, 1405, month, {"O'Neil F", "12", "7", "2", "75000"}));
    QVERIFY(RegisterWinner(f.db, DrawKind::kDrivers, 1405, month, {"Reza", "5", "4", "2", "80000"}));
    // Saving prizes again replaces the prize texts and keeps both registered winners.
    QVERIFY(SavePrizes(f.db, 1405, month, "Radio", "Bike"));
    QCOMPARE(f.db.Scalar("SELECT COUNT(*) FROM GMR").toInt(), 1);
    const auto customer = LoadWinner(f.db, DrawKind::kCustomers, 1405, month);
    QVERIFY(customer);
    // The customers' prize is the first text given to SavePrizes.
    QCOMPARE(customer->prize, QStringLiteral("Radio"));
    QCOMPARE(customer->name, QStringLiteral("O'Neil F"));
    QCOMPARE(customer->total, QStringLiteral("75000"));
    QVERIFY(DeleteWinner(f.db, DrawKind::kCustomers, 1405, month));
    const auto after = LoadWinner(f.db, DrawKind::kCustomers, 1405, month);
    // Deleting writes a single blank into each winner field of that kind.
    QCOMPARE(after->name, QStringLiteral(" "));
    QCOMPARE(after->code, QStringLiteral(" "));
    QCOMPARE(after->total, QStringLiteral(" "));
    QCOMPARE(after->prize, QStringLiteral("Radio"));
    QCOMPARE(LoadWinner(f.db, DrawKind::kDrivers, 1405, month)->name, QStringLiteral("Reza"));
    // A month without a saved prizes row has no row to register into, so registering fails and
    // LoadWinner finds nothing.
    QVERIFY(!RegisterWinner(f.db, DrawKind::kCustomers, 1405, Month(5), {"x", "1", "1", "1", "1"}));
    QVERIFY(!LoadWinner(f.db, DrawKind::kCustomers, 1405, Month(5)));
  }

  // A file of an earlier version gets the ticket index when it is opened.
  void upgradeAddsTicketIndex() {
    AwardFixture f;
    const QString path = f.db.FilePath();
    // Dropping the index and setting user_version to 3 makes the file look like one made before
    // the index existed.
    f.db.Run(QStringLiteral("DROP INDEX ix_gmr_temp_r"));
    f.db.Run(QStringLiteral("PRAGMA user_version=3"));
    f.db.Close();
    QCOMPARE(f.db.Open(path), OpenResult::kOk);
    // Opening the file does not bring the index back here; the upgrade, run after the open,
    // recreates it.
    schema::UpgradeSchema(f.db);
    QVERIFY(f.db.Exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name='ix_gmr_temp_r'")));
    QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kSchemaVersion);
  }

  void monthNames() {
    // Names are looked up by exact text, and an unknown name gives 0.
    QCOMPARE(AwardMonthNames().size(), 12);
    QCOMPARE(AwardMonthNumber(QString::fromUtf8("فروردين")), 1);
    QCOMPARE(AwardMonthNumber(QString::fromUtf8("اسفند")), 12);
    QCOMPARE(AwardMonthNumber(QString::fromUtf8("فروردین")), 0);  // Persian yeh is not the stored name
  }

  // The draw record lists every holder's range, the ticket count as their sum, the ticket drawn,
  // the redrawn ones and the winner.
  void drawRecord() {
    AwardFixture f;
    f.Customer("1");
    f.Customer("2");
    f.Service("1", "A", "9", "D", 2, 20000, true);
    f.Service("2", "B", "9", "D", 2, 30000, true);
    f.Prizes(Month(1));
    f.Prizes(Month(2));
    QVERIFY(RegisterWinner(f.db, DrawKind::kCustomers, 1405, Month(1), {"A F", "1", "2", "1", "20000"}));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    // Value 0 picks ticket 1, A's, and A won the first month, so the ticket is redrawn; 4 then
    // picks ticket 5, B's.
    FixedGenerator g({0, 4});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    // The outcome is passed so the record can print the redrawn ticket and the winner.
    const ReportJob job = DrawRecordReport(b.tickets, &o, QStringLiteral("Agency"));
    // Every name the job assigns is a memo of its layout.
    QVERIFY(job.assignments.UnknownNames(job.layout).empty());
    VectorRows rows = DrawRecordRows(b.tickets);
    const QString pdf = f.dir.filePath(QStringLiteral("record.pdf"));
    const RenderResult r = WriteReportPdf(job.layout, job.assignments, rows, pdf);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Two rows, one for each holder; SumPoints is their tickets, 2 + 3 = 5.
    QCOMPARE(r.rows, 2L);
    QCOMPARE(r.totals.at("SumPoints"), QStringLiteral("5"));
    // Memo7 ends with 5, which here is both the ticket count and the ticket drawn. Memo8 ends with
    // the redrawn ticket 1 and Memo9 with the winner.
    QVERIFY(r.totals.at("Memo7").endsWith(QStringLiteral(" 5")));
    QVERIFY(r.totals.at("Memo8").endsWith(QStringLiteral(" 1")));
    QVERIFY(r.totals.at("Memo9").endsWith(QStringLiteral(" B F")));
    QVERIFY(QFileInfo(pdf).size() > 0);
    rows.Start();
    QVERIFY(rows.Next());
    QCOMPARE(rows.Value(rows.IndexOf("First")).toLongLong(), qint64(1));
    QCOMPARE(rows.Value(rows.IndexOf("Last")).toLongLong(), qint64(2));
    QVERIFY(rows.Next());
    QCOMPARE(rows.Value(rows.IndexOf("First")).toLongLong(), qint64(3));
    QCOMPARE(rows.Value(rows.IndexOf("Last")).toLongLong(), qint64(5));
  }

  // Every draw is kept as it is drawn, whether its winner is registered or the draw is closed
  // without: date, time, operator, tickets, the ticket drawn, the person. After the winner is
  // registered and the ticket list emptied, the kept draw prints the same record as at the draw.
  void everyDrawIsKeptAndPrintsAgain() {
    AwardFixture f;
    f.Customer("1");
    f.Customer("2");
    f.Service("1", "A", "9", "D", 2, 20000, true);
    f.Service("2", "B", "9", "D", 2, 30000, true);
    f.Prizes(Month(1));
    f.Prizes(Month(2));
    QVERIFY(RegisterWinner(f.db, DrawKind::kCustomers, 1405, Month(1), {"A F", "1", "2", "1", "20000"}));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    // In the first draw, 0 picks ticket 1, A's, which is redrawn, and 4 then picks ticket 5. In
    // the second draw, 2 picks ticket 3. Both winners are B's tickets.
    FixedGenerator g({0, 4, 2});
    const DrawOutcome first = DrawWinner(f.db, b.tickets, g);   // 1 redrawn, then 5
    const DrawOutcome second = DrawWinner(f.db, b.tickets, g);  // 3
    // The three texts are the date, the time and the operator. The second draw's id has to follow
    // the first one's directly.
    const std::optional<qint64> cancelled =
        RecordDraw(f.db, b.tickets, first, {QStringLiteral("1405/03/01"), QStringLiteral("10:00:00 صبح"), "ali"});
    const std::optional<qint64> kept =
        RecordDraw(f.db, b.tickets, second, {QStringLiteral("1405/03/01"), QStringLiteral("10:02:00 صبح"), "reza"});
    QVERIFY(cancelled && kept && *kept == *cancelled + 1);
    // The record as printed at the draw, with the kept line of a registered draw, to compare with
    // the one rebuilt from the log.
    const ReportJob printed = DrawRecordReport(b.tickets, &second, "Agency",
                                               DrawKeptLine("1405/03/01", "10:02:00 صبح", "reza", true));
    // The winner is written through the kept draw's id, which also marks that draw as registered.
    QVERIFY(RegisterDrawnWinner(f.db, *kept, b.tickets, {second.name, second.code, "3", "1", "30000"}));
    QVERIFY(ClearDrawTickets(f.db));
    QCOMPARE(f.TicketRows(), qint64(0));

    // The log lists one kind's draws for the month in the order they were recorded.
    const std::vector<DrawLogEntry> log = ReadDrawLog(f.db, DrawKind::kCustomers, 1405, Month(2));
    QCOMPARE(log.size(), size_t(2));
    QCOMPARE(log[0].registered, false);
    QCOMPARE(log[0].user, QStringLiteral("ali"));
    QCOMPARE(log[0].outcome.ticket, qint64(5));
    QCOMPARE(log[0].outcome.redrawn, std::vector<qint64>{1});
    QCOMPARE(log[1].registered, true);
    QCOMPARE(log[1].date + QLatin1Char(' ') + log[1].time, QStringLiteral("1405/03/01 10:02:00 صبح"));
    QCOMPARE(log[1].tickets.count, qint64(5));
    QCOMPARE(log[1].outcome.ticket, qint64(3));
    QCOMPARE(log[1].outcome.name, QStringLiteral("B F"));
    QVERIFY(ReadDrawLog(f.db, DrawKind::kDrivers, 1405, Month(2)).empty());
    const DrawLogEntry& e = log[1];
    // Rebuilt from the log entry alone after GMR_Temp is emptied, the record has to match the one
    // printed at the draw, in its texts and its rows.
    const ReportJob again =
        DrawRecordReport(e.tickets, &e.outcome, "Agency", DrawKeptLine(e.date, e.time, e.user, e.registered));
    QCOMPARE(RecordTexts(again), RecordTexts(printed));
    QCOMPARE(AllRows(DrawRecordRows(e.tickets)), AllRows(DrawRecordRows(b.tickets)));
    // The customer record says its fares are of paid services only (the winner's are of all).
    QVERIFY(RecordTexts(again).contains(award_words::kColTotalPaid));
  }

  // A draw that cannot be kept is refused (the window then shows no winner); a registration that
  // cannot mark the kept draw writes no winner either.
  void drawNotKeptIsRefused() {
    AwardFixture f;
    f.Customer("1");
    f.Service("1", "A", "9", "D", 2, 20000, true);
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    // A single ticket, so value 0 picks ticket 1.
    FixedGenerator g({0, 1});
    const DrawOutcome o = DrawWinner(f.db, b.tickets, g);
    // The trigger refuses every insert into GMR_Log.
    testing::AddFaultTrigger(f.db, QStringLiteral("keep"), QStringLiteral("BEFORE INSERT ON GMR_Log"), QStringLiteral("x"));
    QVERIFY(!RecordDraw(f.db, b.tickets, o, {"1405/03/01", "10:00:00 صبح", "ali"}));
    QCOMPARE(f.db.Scalar(QStringLiteral("Select count(*) From GMR_Log")).toInt(), 0);
    // Dropping a trigger takes the table name on PostgreSQL but not on SQLite.
    f.db.Run(f.db.IsPostgres() ? QStringLiteral("DROP TRIGGER keep ON GMR_Log") : QStringLiteral("DROP TRIGGER keep"));
    const std::optional<qint64> kept = RecordDraw(f.db, b.tickets, o, {"1405/03/01", "10:00:00 صبح", "ali"});
    QVERIFY(kept);
    // An id one past the kept draw matches no log row, so the registration fails as a whole.
    QVERIFY(!RegisterDrawnWinner(f.db, *kept + 1, b.tickets, {o.name, o.code, "2", "1", "20000"}));
    // The name is trimmed, so an unregistered winner passes whether it reads as empty or as
    // blanks.
    QCOMPARE(LoadWinner(f.db, DrawKind::kCustomers, 1405, Month(2))->name.trimmed(), QString());
    QCOMPARE(ReadDrawLog(f.db, DrawKind::kCustomers, 1405, Month(2)).at(0).registered, false);
  }

  // A month's tickets can outgrow the rest of the year: once dropped, their space goes back to the
  // disk, in a file made in the incremental mode and in a file made before it (rewritten once,
  // and in that mode from then on). The file stays whole and builds again.
  void ticketsSpaceGivenBack_data() {
    QTest::addColumn<bool>("older_file");
    QTest::newRow("file in the incremental mode") << false;
    QTest::newRow("file made before the mode") << true;
  }
  void ticketsSpaceGivenBack() {
    QFETCH(bool, older_file);
    if (testing::OnPostgresServer()) QSKIP("the server's autovacuum takes the deleted tickets");
    // At a point size of 1 the fare of 600,000 gives 600,000 tickets, enough to grow the file past
    // kRewriteWorthBytes.
    AwardFixture f(1, 1);
    f.Customer("1");
    f.Service("1", "A", "9", "D", 2, 600000, true);
    f.Prizes(Month(2));
    if (older_file) {
      // auto_vacuum NONE takes effect on an existing file only through VACUUM, which rebuilds the
      // file without the mode.
      f.db.Run(QStringLiteral("PRAGMA auto_vacuum=NONE"));
      f.db.Run(QStringLiteral("VACUUM"));
      QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 0);
    }
    // The file's size in bytes, from SQLite's page count times its page size.
    auto bytes = [&f] {
      return f.db.Scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
             f.db.Scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    };
    const qint64 before = bytes();
    QCOMPARE(BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2)).tickets.count, qint64(600000));
    const qint64 with_tickets = bytes();
    QVERIFY2(with_tickets - before > kRewriteWorthBytes, qPrintable(QString::number(with_tickets - before)));
    QVERIFY(ClearDrawTickets(f.db));
    QCOMPARE(f.TicketRows(), qint64(0));
    // No free page is left after clearing, and the file is back within 64 KiB of its size before
    // the tickets.
    QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(), qint64(0));
    QVERIFY2(bytes() <= before + 64 * 1024, qPrintable(QStringLiteral("%1 bytes, %2 before the tickets").arg(bytes()).arg(before)));
    // auto_vacuum 2 is SQLite's incremental mode. The older file is in that mode from here on.
    QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2);
    // On the disk too: the file and its log hold no more than the pages in use.
    const QString file = f.db.FilePath();
    // The -wal file is counted too, since pages can sit there before they reach the main file.
    QVERIFY(QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size() <= before + 64 * 1024);
    QCOMPARE(f.db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // After the space is given back, the file passes integrity_check and the same build works
    // again.
    QCOMPARE(BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2)).tickets.count, qint64(600000));
  }

  // The grid reads only the pages it shows.
  void ticketGridReadsPages() {
    AwardFixture f(1, 1);
    f.Customer("1");
    f.Customer("2");
    // At a point size of 1, A holds tickets 1-1000 and B holds 1001-1600.
    f.Service("1", "A", "9", "D", 2, 1000, true);
    f.Service("2", "B", "9", "D", 2, 600, true);
    f.Prizes(Month(2));
    const BuildResult b = BuildDrawTickets(f.db, DrawKind::kCustomers, 1405, Month(2));
    TicketPagesModel model(f.db);
    // ShowTickets sets the row count without reading any row.
    model.ShowTickets(b.tickets.count);
    QCOMPARE(model.rowCount(), 1600);
    QCOMPARE(model.PagesRead(), 0);
    // Column 0 is the ticket number, the row + 1, and column 1 is the holder.
    QCOMPARE(model.index(1599, 0).data().toLongLong(), qint64(1600));
    QCOMPARE(model.index(1599, 1).data().toString(), QStringLiteral("B F"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("A F"));
    QCOMPARE(model.index(999, 1).data().toString(), QStringLiteral("A F"));
    QCOMPARE(model.index(1000, 1).data().toString(), QStringLiteral("B F"));
    // The four reads touched three pages, so a row on a page already read is served from that page
    // without another read.
    QCOMPARE(model.PagesRead(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), award_words::kColHolder);
  }
};

QTEST_MAIN(DrawTest)
#include "tst_draw.moc"
