/*
 * Builds the statements behind the daily service list and deletes one service. Every list selects
 * the same column string from KarRozA ordered by R. The customer and driver searches add
 * case-folded prefix matches and filter on the integer day key from WorkDateKey rather than on the
 * Tarekh text. A deletion is judged twice by the same StatusOf rules: once by
 * CheckServiceDeletable for the window's question, and again by DeleteService inside its
 * transaction.
 */
#include "services/daily_services.h"

#include <QSqlQuery>

#include "accounts/driver_balance.h"
#include "data/text_forms.h"
#include "services/ending_words.h"

namespace cabdesk {

namespace {

// The kDaily* column numbers in the header count on this order: RR, Tas and Code_R must stay at
// positions 11, 12 and 13 (from zero), after the eleven shown columns.
const QString kColumns = QStringLiteral(
    "R, Tarekh, TarekhI, Timeo, TimeI, Price, NF_M, Family, Pardakht, Target, NF_R, RR, Tas, Code_R");

// coalesce gives a NULL column an empty text to fold and compare, so a NULL name does not make the
// whole condition NULL.
QString PrefixMatch(const QString& column, const QString& placeholder) {
  return QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
      .arg(FoldedColumnSql(QStringLiteral("coalesce(%1,'')").arg(column)), LikePatternSql(placeholder));
}

struct ServiceState {
  bool found = false;
  QString time_i;
  int tas = 0;
  QString driver_code;
};

ServiceState ReadServiceState(const Database& db, qint64 rr) {
  KeptQuery q =
      db.RunKept(QStringLiteral("Select TimeI, Tas, Code_R From KarRozA where RR=:P1"), {{QStringLiteral(":P1"), rr}});
  ServiceState s;
  if (q->next()) {
    s.found = true;
    s.time_i = q->value(0).toString().trimmed();
    s.tas = q->value(1).toInt();
    s.driver_code = q->value(2).toString().trimmed();
  }
  return s;
}

// The checks run in this order, so an ended service reports kEnded even when it is also settled.
// Only a found row whose trimmed TimeI is exactly "0" and whose Tas is 0 can be deleted.
DeleteStatus StatusOf(const ServiceState& s) {
  if (!s.found) return DeleteStatus::kNotFound;
  if (s.time_i != QStringLiteral("0")) return DeleteStatus::kEnded;
  if (s.tas != 0) return DeleteStatus::kSettled;
  return DeleteStatus::kDeleted;
}

}  // namespace

// Takes characters 0-3, 5-6 and 8-9 and skips the separators. For "12/34" the pieces are "12/3",
// "" and "", four characters in all, so the key is 0.
int WorkDateKey(const QString& work_date) {
  const QString digits = work_date.mid(0, 4) + work_date.mid(5, 2) + work_date.mid(8, 2);
  if (digits.size() != 8 || !IsAllDigits(digits)) return 0;
  return digits.toInt();
}

EndGridQuery DailyServicesQuery(const QString& work_date) {
  return {QStringLiteral("Select %1 From KarRozA where Tarekh=:P1 ORDER BY R").arg(kColumns),
          {{QStringLiteral(":P1"), work_date}}};
}

EndGridQuery DailyServicesByCustomerQuery(const QString& work_date, const QString& name, const QString& family) {
  return {QStringLiteral("Select %1 From KarRozA where %2 and %3 and TK=:P3 ORDER BY R")
              .arg(kColumns, PrefixMatch(QStringLiteral("NF_M"), QStringLiteral(":P1")),
                   PrefixMatch(QStringLiteral("Family"), QStringLiteral(":P2"))),
          {{QStringLiteral(":P1"), LikePrefixPattern(name)},
           {QStringLiteral(":P2"), LikePrefixPattern(family)},
           {QStringLiteral(":P3"), WorkDateKey(work_date)}}};
}

EndGridQuery DailyServicesByDriverQuery(const QString& work_date, const QString& driver) {
  return {QStringLiteral("Select %1 From KarRozA where %2 and TK=:P2 ORDER BY R")
              .arg(kColumns, PrefixMatch(QStringLiteral("NF_R"), QStringLiteral(":P1"))),
          {{QStringLiteral(":P1"), LikePrefixPattern(driver)}, {QStringLiteral(":P2"), WorkDateKey(work_date)}}};
}

// Example: if the day's highest R is 7, the new service gets 8. A day with no rows makes max()
// NULL, and the result is 1.
int NextServiceNumber(const Database& db, const QString& work_date) {
  const QVariant highest =
      db.ScalarKept(QStringLiteral("Select max(R) From KarRozA where Tarekh=:P1"), {{QStringLiteral(":P1"), work_date}});
  bool ok = false;
  const int r = highest.toInt(&ok);
  return ok && !highest.isNull() ? r + 1 : 1;
}

DeleteStatus CheckServiceDeletable(const Database& db, qint64 rr) {
  try {
    return StatusOf(ReadServiceState(db, rr));
  } catch (const DbError&) {
    return DeleteStatus::kFailed;
  }
}

DeleteStatus DeleteService(Database& db, qint64 rr, const EndLinks& links) {
  try {
    // Reading the state again inside the transaction catches a service that another desk ended or
    // settled after CheckServiceDeletable. A return before Commit leaves nothing committed.
    Transaction t(db);
    const ServiceState s = ReadServiceState(db, rr);
    const DeleteStatus status = StatusOf(s);
    if (status != DeleteStatus::kDeleted) return status;
    // The WHERE repeats the open and unsettled conditions, so the delete itself cannot remove a
    // row that no longer meets them.
    db.Run(QStringLiteral("delete from KarRozA where RR=:P1 and TimeI=:P2 and Tas=0"),
           {{QStringLiteral(":P1"), rr}, {QStringLiteral(":P2"), QStringLiteral("0")}});
    if (links.mark_queue_rows) links.mark_queue_rows(db, s.driver_code, words::ending::kQueueBackWord);
    db.Run(QStringLiteral("Update R_As Set Temp=0 ,Vazeat=:P1 where Code=:P2"),
           {{QStringLiteral(":P1"), words::ending::kReadyWord}, {QStringLiteral(":P2"), s.driver_code}});
    // The balance is recomputed last, after the service row is gone and the driver is set back.
    UpdateDriverBalance(db, s.driver_code);
    t.Commit();
    return DeleteStatus::kDeleted;
  } catch (const std::exception&) {
    return DeleteStatus::kFailed;
  }
}

}  // namespace cabdesk
