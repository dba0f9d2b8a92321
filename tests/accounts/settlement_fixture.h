// Drivers, customers and services for the settlement tests.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "accounts/driver_balance_words.h"
#include "data/database.h"

namespace cabdesk::testing {

// R is the code as a number, so code "12" gets R 12. Komo is fixed at 777 and Malek at the
// agency-owes word, so StoredBalance shows whether a settlement changed them.
inline void AddSettlementDriver(Database& db, const QString& code, const QString& name, const QString& family) {
  db.Run(QStringLiteral("INSERT INTO R_AS (R, Code, Name, Family, Vazeat, Temp, Komo, Malek) "
                        "VALUES (:P1, :P2, :P3, :P4, 'x', 0, 777, :P5)"),
         {{QStringLiteral(":P1"), code.toInt()},
          {QStringLiteral(":P2"), code},
          {QStringLiteral(":P3"), name},
          {QStringLiteral(":P4"), family},
          {QStringLiteral(":P5"), words::kMalekAgencyOwes}});
}

// date, driver, pardakht, price and komo have no default and must be set per trip, with the date
// as "yyyy/mm/dd".
struct Trip {
  QString date;
  QString driver;
  QString pardakht;
  QVariant price;
  QVariant komo;
  QString customer = QStringLiteral("5");
  int tas = 0;
  QString driver_name = QStringLiteral("Hasan Rezaei");
  QString return_time = QStringLiteral("11:00 صبح");  // "0" while the car is still out
};

// Appends a service; its R and RR are the next numbers, its TK follows the date.
inline void AddTrip(Database& db, const Trip& t) {
  // RR and R both take the row count plus one, so here R numbers all services, not the services of
  // one day as AddService does. Example: with three rows stored, both are 4.
  const qint64 n = db.Scalar(QStringLiteral("Select count(*) From KarRozA")).toLongLong() + 1;
  // Example: "1405/09/12" gives 1405*10000 + 9*100 + 12 = 14050912.
  const int tk = t.date.left(4).toInt() * 10000 + t.date.mid(5, 2).toInt() * 100 + t.date.mid(8, 2).toInt();
  // The departure time and DKomo are fixed literals. Only the return time varies, through
  // return_time.
  db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Tarekh, TK, Timeo, TimeI, Code_M, NF_M, Family, Target, Price, "
                        "DKomo, Komo, Code_R, NF_R, Pardakht, Tas) VALUES (:P1, :P2, :P3, :P4, '10:00 صبح', :P15, "
                        ":P5, :P12, :P13, :P14, :P6, '10', :P7, :P8, :P9, :P10, :P11)"),
         {{QStringLiteral(":P1"), n},
          {QStringLiteral(":P2"), n},
          {QStringLiteral(":P3"), t.date},
          {QStringLiteral(":P4"), tk},
          {QStringLiteral(":P5"), t.customer},
          {QStringLiteral(":P6"), t.price},
          {QStringLiteral(":P7"), t.komo},
          {QStringLiteral(":P8"), t.driver},
          {QStringLiteral(":P9"), t.driver_name},
          {QStringLiteral(":P10"), t.pardakht},
          {QStringLiteral(":P11"), t.tas},
          {QStringLiteral(":P12"), QString::fromUtf8("علي")},
          {QStringLiteral(":P13"), QString::fromUtf8("كريمي")},
          {QStringLiteral(":P14"), QString::fromUtf8("فرودگاه مهرآباد")},
          {QStringLiteral(":P15"), t.return_time}});
}

// "Tas" of every service, by RR, joined: "1,0,1".
inline QString TasColumn(Database& db) {
  // With no rows, group_concat gives NULL, which toString turns into an empty string.
  return db.Scalar(QStringLiteral("Select group_concat(Tas) From (Select Tas From KarRozA ORDER BY RR) AS k")).toString();
}

// "TasM" (the customer's settlement) of every service, by RR, joined: "1,0,1".
inline QString CustomerSettledColumn(Database& db) {
  return db.Scalar(QStringLiteral("Select group_concat(TasM) From (Select TasM From KarRozA ORDER BY RR) AS k")).toString();
}

// Komo/Malek of a driver.
inline QString StoredBalance(Database& db, const QString& code) {
  QSqlQuery q = db.Run(QStringLiteral("Select Komo, Malek From R_AS Where Code=:P1"), {{QStringLiteral(":P1"), code}});
  // "missing" tells an absent driver apart from a stored empty Komo or Malek.
  if (!q.next()) return QStringLiteral("missing");
  const QString s = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
  // finish() ends the active result before the caller runs its next statement.
  q.finish();
  return s;
}

// Every DateKomo row, fields joined by "|", rows by "\n".
inline QString History(Database& db) {
  QSqlQuery q = db.Run(QStringLiteral("Select R, Name, Date1, Date2, MK, GK, Date3, Timetsv, P_beR, D_asR From DateKomo ORDER BY R"));
  QStringList rows;
  while (q.next()) {
    QStringList f;
    // The ten values follow the order of the select list above, R first and D_asR last.
    for (int i = 0; i < 10; ++i) f << q.value(i).toString();
    rows << f.join(QLatin1Char('|'));
  }
  q.finish();
  return rows.join(QLatin1Char('\n'));
}

}  // namespace cabdesk::testing
