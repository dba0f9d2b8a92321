// A yearly file with the settings row, customers, drivers and services for the draw tests.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <vector>

#include "awards/awards.h"
#include "awards/draw.h"
#include "data/database.h"

namespace cabdesk::testing {

struct AwardFixture {
  QTemporaryDir dir;
  Database db{QStringLiteral("awards_fixture")};
  int rr = 0;

  // Settings "14" (rials per customer point) and "1" (rials per driver point).
  explicit AwardFixture(long long customer_point = 10000, long long driver_point = 10000) {
    // The file sits in the temporary directory, so it goes away with the fixture; if it cannot be
    // created, the whole run stops instead of later inserts failing one by one.
    if (db.Create(dir.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) qFatal("no database");
    // The constructor takes the customer rate first, but here driver_point is bound to "1" and
    // customer_point to "14".
    db.Run(QStringLiteral("INSERT INTO Service (\"1\", \"14\") VALUES (:P1, :P2)"),
           {{QStringLiteral(":P1"), driver_point}, {QStringLiteral(":P2"), customer_point}});
  }
  // R is the code read as a number, so codes must be numeric for rows to be told apart.
  void Customer(const QString& code) {
    db.Run(QStringLiteral("INSERT INTO Customer (R, Code, Name, Family) VALUES (:P1, :P2, 'n', 'f')"),
           {{QStringLiteral(":P1"), code.toLongLong()}, {QStringLiteral(":P2"), code}});
  }
  void Driver(const QString& code) {
    db.Run(QStringLiteral("INSERT INTO R_AS (R, Code, Name, Family, Vazeat) VALUES (:P1, :P2, 'n', 'f', 'x')"),
           {{QStringLiteral(":P1"), code.toLongLong()}, {QStringLiteral(":P2"), code}});
  }
  // A service of the month (1..12) on day `day` of 1405.
  void Service(const QString& customer, const QString& customer_name, const QString& driver, const QString& driver_name,
               int month, const QVariant& price, bool paid, int day = 1) {
    // rr starts at 0, so the first service gets 1, and it serves as both RR and R.
    ++rr;
    // For month 3, day 7, Tarekh is "1405/03/07" and TK is 14050000 + 300 + 7 = 14050307.
    db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Code_M, NF_M, Family, Code_R, NF_R, "
                          "Price, Pardakht) VALUES (:P1, :P1, :P2, :P3, 1405, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, "
                          ":P12)"),
           {{QStringLiteral(":P1"), rr},
            {QStringLiteral(":P2"), QStringLiteral("1405/%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'))},
            {QStringLiteral(":P3"), 14050000 + month * 100 + day},
            {QStringLiteral(":P4"), month},
            {QStringLiteral(":P5"), day},
            {QStringLiteral(":P6"), customer.toLongLong()},
            {QStringLiteral(":P7"), customer_name},
            {QStringLiteral(":P8"), QStringLiteral("F")},
            {QStringLiteral(":P9"), driver},
            {QStringLiteral(":P10"), driver_name},
            {QStringLiteral(":P11"), price},
            {QStringLiteral(":P12"), paid ? QString::fromUtf8("شده") : QString::fromUtf8("نشده")}});
  }
  void Prizes(const QString& month, const QString& customer_prize = QStringLiteral("TV"),
              const QString& driver_prize = QStringLiteral("Car")) {
    // If saving fails, QVERIFY marks the test failed and returns from Prizes only, so the caller's
    // code still runs.
    QVERIFY(SavePrizes(db, 1405, month, customer_prize, driver_prize));
  }
  qint64 TicketRows() { return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM GMR_Temp")).toLongLong(); }
};

// Returns the scripted numbers in turn (each taken modulo the bound) and records the bounds.
class FixedGenerator : public TicketGenerator {
 public:
  explicit FixedGenerator(std::deque<quint32> values) : values_(std::move(values)) {}
  // Each bound asked for is recorded before the sequence is checked. With values {7, 3},
  // Uniform(5) returns 2 and Uniform(10) then returns 3.
  quint32 Uniform(quint32 upper_bound) override {
    bounds.push_back(upper_bound);
    // Running out stops the run rather than inventing a number the test did not script.
    if (values_.empty()) qFatal("generator sequence exhausted");
    const quint32 v = values_.front();
    values_.pop_front();
    return v % upper_bound;
  }
  std::vector<quint32> bounds;

 private:
  std::deque<quint32> values_;
};

// n counts from 1, so Month(1) is the first of AwardMonthNames().
inline QString Month(int n) { return AwardMonthNames().at(n - 1); }

}  // namespace cabdesk::testing
