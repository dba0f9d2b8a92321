// A small yearly file for the registration tests: settings, drivers with their turns, and the
// links to the queues and the call list played by simple stand-ins that write what the real
// operations write.
#pragma once

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "data/database.h"
#include "services/registration_words.h"
#include "services/service_links.h"
#include "services/service_registration.h"

namespace cabdesk::testing {

// The queue rows stand-in: MarkQueueRows as the queues write it.
inline void MarkRows(Database& d, const QString& code, const QString& word) {
  // Sets Vazeat on every row of the driver in each queue; a code with no rows changes nothing and
  // raises nothing. Both updates use the caller's Database, so a rollback there undoes them.
  d.Run(QStringLiteral("Update OutPutC Set Vazeat=:P1 where Code=:P2"), {{QStringLiteral(":P1"), word}, {QStringLiteral(":P2"), code}});
  d.Run(QStringLiteral("Update InputC Set Vazeat=:P1 where Code=:P2"), {{QStringLiteral(":P1"), word}, {QStringLiteral(":P2"), code}});
}

// A driver who is ready with a waiting turn at the end of both queues.
inline void AddWaitingDriver(Database& db, const QString& code, const QString& name, qint64 komo = 0) {
  // The driver is ready, Temp 0, Komo set to the given commission and Malek to a fixed word; R is
  // the code read as a number.
  db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Tel, Type, Color, Number_M, Vazeat, Temp, Komo, Malek) "
                        "Values (:P1, :P2, :P3, 'F', '0912', 'Pride', 'White', '12B345', :P4, 0, :P5, :P6)"),
         {{QStringLiteral(":P1"), code.toInt()},
          {QStringLiteral(":P2"), code},
          {QStringLiteral(":P3"), name},
          {QStringLiteral(":P4"), reg_words::kDriverReady},
          {QStringLiteral(":P5"), komo},
          {QStringLiteral(":P6"), QString::fromUtf8("دريافت از راننده")}});
  for (const char* table : {"InputC", "OutPutC"}) {
    // The new turn takes one past the table's highest R, or 1 on an empty table, so each added
    // driver lands at the end of the queue; the first driver gets 1 in both tables, the second 2.
    const int r = db.Scalar(QStringLiteral("Select COALESCE(MAX(R),0)+1 From %1").arg(QLatin1String(table))).toInt();
    // Nobat reuses :P1, so the turn number always equals R for these rows.
    db.Run(QStringLiteral("Insert Into %1 (R, Nobat, Code, NF, Vazeat, Sh) Values (:P1, :P1, :P2, :P3, :P4, 'r')")
               .arg(QLatin1String(table)),
           {{QStringLiteral(":P1"), r}, {QStringLiteral(":P2"), code}, {QStringLiteral(":P3"), name},
            {QStringLiteral(":P4"), reg_words::kQueueIn}});
  }
}

// Each test builds a fresh one, so the database is a new "1405.db" in its own temporary directory
// and no rows carry over between tests.
struct RegistrationDb {
  QTemporaryDir dir;
  Database db{QStringLiteral("registration_test")};
  QString work_date = QStringLiteral("1405/09/22");
  // A fixed instant, so results do not depend on when the test runs.
  QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
  QStringList removed_calls;  // "number/line" of every call removed through the links
  ServiceLinks links;

  RegistrationDb() {
    QVERIFY(dir.isValid());
    QCOMPARE(db.Create(dir.filePath(QStringLiteral("1405.db"))), OpenResult::kOk);
    // A single settings row holding 5, 1000, 50000, 800, 2 and 0 in columns "2", "3", "15", "16",
    // "17" and "20"; Setting changes one of these afterwards.
    db.Run(QStringLiteral(R"(Insert Into Service ("2", "3", "15", "16", "17", "20") Values (5, 1000, 50000, 800, 2, 0))"));
    links.mark_queue_rows = MarkRows;
    // Both removal links write "number/line" into the same list, so a test sees every removal in
    // order but not which link made it.
    links.remove_handled_call = [this](Database&, const HandledCall& call) {
      removed_calls << QStringLiteral("%1/%2").arg(call.call_number).arg(call.line);
    };
    links.delete_call = [this](Database&, int number, int line) {
      removed_calls << QStringLiteral("%1/%2").arg(number).arg(line);
    };
  }

  void Setting(const QString& field, const QVariant& value) {
    // The field name is placed inside a quoted identifier and the update has no condition, so it
    // changes every Service row, here the single one.
    db.Run(QStringLiteral("Update Service Set \"%1\"=:P1").arg(field), {{QStringLiteral(":P1"), value}});
  }

  void AddDriver(const QString& code, const QString& name, qint64 komo = 0) { AddWaitingDriver(db, code, name, komo); }

  QVariant Value(const QString& sql, const Binds& binds = {}) const { return db.Scalar(sql, binds); }
  QString DriverState(const QString& code) const {
    return Value(QStringLiteral("Select Vazeat From R_AS where Code=:P1"), {{QStringLiteral(":P1"), code}}).toString();
  }
  // The words of the driver's rows in both queues, "in/out".
  QString QueueState(const QString& code) const {
    const Binds b{{QStringLiteral(":P1"), code}};
    // group_concat joins the words of all the driver's rows with commas; with no rows it yields
    // NULL, which reads as an empty side, so a driver absent from both queues gives "/".
    return Value(QStringLiteral("Select group_concat(Vazeat) From InputC where Code=:P1"), b).toString() +
           QLatin1Char('/') + Value(QStringLiteral("Select group_concat(Vazeat) From OutPutC where Code=:P1"), b).toString();
  }
  // Counts every service in the file, whatever its date.
  int ServiceCount() const { return Value(QStringLiteral("Select count(*) From KarRozA")).toInt(); }

  // A complete new service: number 1 on the work date at 02:05 in the afternoon, for driver 7 by
  // default. The telephone has spaces around it and the address spans two lines, so tests can
  // check how these are stored. Total 1500 is the destination price plus zero extras; commission
  // 150 is 10 percent of it.
  ServiceInput Input(const QString& driver_code = QStringLiteral("7"), const QString& driver_name = QStringLiteral("Ali K")) const {
    ServiceInput in;
    in.work_date = work_date;
    in.service_number = 1;
    in.departure_time = QStringLiteral("02:05");
    in.half_day = reg_words::kAfternoon;
    in.customer_code = 12;
    in.name = QStringLiteral("Reza");
    in.family = QStringLiteral("Amini");
    in.telephone = QStringLiteral(" 0211234567 ");
    in.address = QStringLiteral("line one\nline two");
    in.temporary_address = reg_words::kAgencyOrigin;
    in.destination = QStringLiteral("Airport");
    in.destination_price = QStringLiteral("1500");
    in.waiting_hours = QStringLiteral("0");
    in.waiting_price = QStringLiteral("0");
    in.flower_charge = QStringLiteral("0");
    in.return_amount = QStringLiteral("0");
    in.total = QStringLiteral("1500");
    in.commission_percent = QStringLiteral("10");
    in.commission_amount = QStringLiteral("150");
    in.settlement = reg_words::kSettledNot;
    in.driver_code = driver_code;
    in.driver_name = driver_name;
    in.driver_telephone = QStringLiteral("0912");
    in.car_type = QStringLiteral("Pride");
    return in;
  }
};

}  // namespace cabdesk::testing
