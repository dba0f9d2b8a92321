// Services written straight into KarRozA for the work report and chart tests: only the fields
// the reports read, each stored as the service windows store it (or as an odd file holds it).
#pragma once

#include <QString>
#include <QVariant>

#include "calendar/jalali.h"
#include "data/database.h"

namespace cabdesk::testing {

struct Service {
  QString date = QStringLiteral("1405/09/12");  // Tarekh; Sal, Mah, Roz and TK follow from it
  QString customer = QStringLiteral("5");       // Code_M
  QString driver = QStringLiteral("12");        // Code_R
  QString pardakht = QString::fromUtf8("نشده");
  int tas = 0;
  QVariant price = 10000;
  QVariant komo = 1000;
  // Working time measured between the clicks of the two windows.
  QVariant tkm = 30;
  QString tks = QStringLiteral("00:30");
  // Departure and return as the operator typed them; the working time is theirs.
  QString time_out = QString::fromUtf8("08:15 صبح");  // Timeo
  QString time_in = QString::fromUtf8("08:45 صبح");   // TimeI: "0" while on the road
  QString date_in;                                     // TarekhI; empty: none stored
  QString target = QString::fromUtf8("ميدان آزادي");
};

// A time of day as the service windows store it: 12-hour 'hh:mm', a blank, the half-day word.
inline QString TypedTime(int minute_of_day) {
  const QTime t = QTime(0, 0).addSecs(minute_of_day * 60);
  return LongTimeText(t).left(5) + QLatin1Char(' ') + HalfDayWord(t);
}

// The service worked `minutes` by its typed times, from 10:00 on; its clicks' time (TKM, TKS)
// says 3 minutes, as when both windows were saved in a hurry.
inline Service Worked(int minutes, Service s = Service{}) {
  s.time_out = TypedTime(10 * 60);
  s.time_in = TypedTime(10 * 60 + minutes);
  s.tkm = 3;
  s.tks = QStringLiteral("00:03");
  return s;
}

// Writes the service with the next R of its day; returns that R.
inline qint64 AddService(Database& db, const Service& s) {
  const int sal = s.date.left(4).toInt();
  const int mah = s.date.mid(5, 2).toInt();
  const int roz = s.date.mid(8, 2).toInt();
  const qint64 r =
      db.Scalar(QStringLiteral("Select coalesce(max(R), 0) + 1 From KarRozA where Tarekh=:P1"), {{":P1", s.date}})
          .toLongLong();
  const qint64 rr = db.Scalar(QStringLiteral("Select count(*) + 1 From KarRozA")).toLongLong();
  db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, TarekhI, TKS, TKM, "
                        "Code_M, NF_M, Family, Target, Price, DKomo, Komo, Code_R, NF_R, Pardakht, Tas) VALUES (:RR, "
                        ":R, :D, :TK, :S, :M, :Z, :TO, :TI, :DI, :TKS, :TKM, :CM, :NM, :F, :T, :P, :DK, :K, :CR, :NR, "
                        ":PD, :TAS)"),
         {{":RR", rr},
          {":R", r},
          {":D", s.date},
          {":TK", sal * 10000 + mah * 100 + roz},
          {":S", sal},
          {":M", mah},
          {":Z", roz},
          {":TO", s.time_out},
          {":TI", s.time_in},
          {":DI", s.date_in.isEmpty() ? QVariant() : QVariant(s.date_in)},
          {":TKS", s.tks},
          {":TKM", s.tkm},
          {":CM", s.customer},
          {":NM", QString::fromUtf8("مريم")},
          {":F", QString::fromUtf8("كاظمي")},
          {":T", s.target},
          {":P", s.price},
          {":DK", QStringLiteral("10")},
          {":K", s.komo},
          {":CR", s.driver},
          {":NR", QString::fromUtf8("رضا احمدي")},
          {":PD", s.pardakht},
          {":TAS", s.tas}});
  return r;
}

}  // namespace cabdesk::testing
