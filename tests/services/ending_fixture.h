// Rows for the end-of-service, daily list and commissions tests, and turn-queue links that record
// their calls. The fake MarkQueueRows writes the queue rows as the real one does, so a rollback
// shows on them.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/database.h"
#include "services/end_links.h"

namespace cabdesk::testing {

// Inserts one R_AS driver whose R is the code read as a number (toInt gives 0 for a code that is
// not a number), with T1 fixed at '10:00', Komo 0 and an empty Malek. T2 is "passenger " plus the
// code, so each driver gets a different T2. Temp defaults to 0.
inline void AddDriver(Database& db, const QString& code, const QString& name, const QString& family,
                      const QString& vazeat, qint64 temp = 0) {
  db.Run(QStringLiteral("INSERT INTO R_AS (R, Code, Name, Family, Vazeat, Temp, T1, T2, Komo, Malek) "
                        "VALUES (:r, :c, :n, :f, :v, :t, '10:00', :t2, 0, '')"),
         {{QStringLiteral(":r"), code.toInt()},
          {QStringLiteral(":c"), code},
          {QStringLiteral(":n"), name},
          {QStringLiteral(":f"), family},
          {QStringLiteral(":v"), vazeat},
          {QStringLiteral(":t"), temp},
          {QStringLiteral(":t2"), QStringLiteral("passenger ") + code}});
}

// Defaults for one KarRozA row: service 1 of 1405/09/22 for driver 7, not yet ended and not
// settled. A test copies it and changes only the fields its case needs, most often rr, r, tarekh,
// time_i or tas.
struct ServiceSeed {
  qint64 rr = 1;
  int r = 1;
  QString tarekh = QStringLiteral("1405/09/22");
  QString driver = QStringLiteral("7");
  // The tests treat "0" as a service not yet ended, and a clock time such as "11:00 صبح" as an
  // ended one.
  QString time_i = QStringLiteral("0");
  // 1 marks a service settled with the driver; DeletionRefused expects kSettled for it when time_i
  // is "0".
  int tas = 0;
  QString pardakht = QStringLiteral("نشده");
  // QVariant rather than a number, so a test can store text that cannot be read as a number, as
  // komo "x" does in FailedDeletionKeepsTheService.
  QVariant price = QStringLiteral("100000");
  QVariant komo = QStringLiteral("10000");
  QString dto = QStringLiteral("2026/12/13");
  QString tmo = QStringLiteral("10:00");
  QString customer = QStringLiteral("Ali");
  QString family = QStringLiteral("Rezaei");
  QString driver_name = QStringLiteral("Hasan");
};

inline void AddService(Database& db, const ServiceSeed& s) {
  // TK is the date as a yyyymmdd number, cut from the fixed positions of "yyyy/mm/dd":
  // "1405/09/22" gives 1405*10000 + 9*100 + 22 = 14050922. A date in another layout gives a wrong
  // key, not an error.
  const int tk = s.tarekh.left(4).toInt() * 10000 + s.tarekh.mid(5, 2).toInt() * 100 + s.tarekh.mid(8, 2).toInt();
  // TimeI and TarekhI both take time_i, PriceM repeats price, DKomo is '10', and the trailing
  // columns are fixed text.
  db.Run(QStringLiteral("INSERT INTO KarRozA (RR, R, Tarekh, TK, TimeI, TarekhI, Tas, Code_R, NF_R, Pardakht, Price, "
                        "Komo, DKomo, PriceM, DTO, TMO, NF_M, Family, Target, Address2, Timeo, et, B, TimeT, PriceT, MB) "
                        "VALUES (:rr, :r, :d, :tk, :ti, :ti, :tas, :code, :nfr, :p, :price, :komo, '10', :price, :dto, "
                        ":tmo, :nfm, :fam, 'Airport', 'Home', '10:00 صبح', '0', '0', '0', '0', '0')"),
         {{QStringLiteral(":rr"), s.rr},
          {QStringLiteral(":r"), s.r},
          {QStringLiteral(":d"), s.tarekh},
          {QStringLiteral(":tk"), tk},
          {QStringLiteral(":ti"), s.time_i},
          {QStringLiteral(":tas"), s.tas},
          {QStringLiteral(":code"), s.driver},
          {QStringLiteral(":nfr"), s.driver_name},
          {QStringLiteral(":p"), s.pardakht},
          {QStringLiteral(":price"), s.price},
          {QStringLiteral(":komo"), s.komo},
          {QStringLiteral(":dto"), s.dto},
          {QStringLiteral(":tmo"), s.tmo},
          {QStringLiteral(":nfm"), s.customer},
          {QStringLiteral(":fam"), s.family}});
}

// A turn row in each day queue for the driver, marked "خروج" (out on a service).
inline void AddQueueRows(Database& db, const QString& code) {
  // Both queue tables get the same row, R 1 and Nobat '1', so a test can read Vazeat from either
  // one before and after the operation.
  for (const QString& table : {QStringLiteral("InputC"), QStringLiteral("OutPutC")}) {
    db.Run(QStringLiteral("INSERT INTO %1 (R, Nobat, Code, NF, Vazeat) VALUES (1, '1', :c, 'x', :v)").arg(table),
           {{QStringLiteral(":c"), code}, {QStringLiteral(":v"), QStringLiteral("خروج")}});
  }
}

inline QVariant Value(Database& db, const QString& sql, const Binds& binds = {}) { return db.Scalar(sql, binds); }

// Leaves Service with exactly one row: column "2" fixed at 10, "3" set to out_of_city_threshold
// and "15" to debt_threshold, each stored as the text passed in.
inline void SetSettings(Database& db, const QString& out_of_city_threshold, const QString& debt_threshold) {
  db.Run(QStringLiteral("DELETE FROM Service"));
  db.Run(QStringLiteral("INSERT INTO Service (\"2\", \"3\", \"15\") VALUES (10, :a, :b)"),
         {{QStringLiteral(":a"), out_of_city_threshold}, {QStringLiteral(":b"), debt_threshold}});
}

// Turn-queue links that record what they were asked; `fail_requeue` makes the requeue throw.
struct RecordingLinks {
  // One line per call in call order, "requeue <code> <kind as number>" or "mark <code> <word>";
  // tests compare the whole list.
  QStringList calls;
  bool fail_requeue = false;

  EndLinks Links() {
    EndLinks links;
    // Each lambda captures this, so the RecordingLinks must outlive the returned EndLinks and
    // every call made through it.
    links.requeue_after_service = [this](Database&, const QString& code, RequeueKind kind) {
      calls << QStringLiteral("requeue %1 %2").arg(code).arg(static_cast<int>(kind));
      // The call is recorded before the throw, so the list shows the attempt even when it fails.
      if (fail_requeue) throw DbError(QStringLiteral("queue failure"));
    };
    links.mark_queue_rows = [this](Database& db, const QString& code, const QString& word) {
      calls << QStringLiteral("mark %1 %2").arg(code, word);
      // OutputC and INputC name the same tables as OutPutC and InputC, since unquoted SQL names
      // are not case-sensitive. The updates run on the Database the caller passes, so they fall
      // inside its transaction.
      for (const QString& table : {QStringLiteral("OutputC"), QStringLiteral("INputC")}) {
        db.Run(QStringLiteral("Update %1 Set Vazeat=:w where Code=:c").arg(table),
               {{QStringLiteral(":w"), word}, {QStringLiteral(":c"), code}});
      }
    };
    // Only the two queue links are set; every other member of EndLinks stays as
    // default-constructed.
    return links;
  }
};

}  // namespace cabdesk::testing
