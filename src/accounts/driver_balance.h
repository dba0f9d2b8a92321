// A driver's open balance with the agency (`Komo` and `Malek` of his R_AS row), recomputed from
// his open services: every commission counts against him, every fare the customer has not paid
// counts for him.
#pragma once

#include <QString>
#include <QtGlobal>

namespace cabdesk {
class Database;

struct DriverBalance {
  qint64 amount = 0;  // whole rials, never negative
  QString direction;  // "دريافت از راننده", "پرداخت به راننده" or "تسويه حساب شده"
};

// Recomputes and stores the balance of one driver: the net of his account as the account window
// shows it (DriverAccountQuery: his services with `Tas` 0, `Pardakht` "شده" or "نشده", back from
// the road, with a fare or a commission), the amount and its direction. So the stored balance
// always equals what the window would show and what his settlement would record. Runs inside the
// caller's transaction and opens none. A `Komo` or `Price` that is not a number throws DbError so
// the caller rolls back. Commissions with a fraction ("246.9") are summed exactly and the balance
// is rounded to the nearest whole rial (halves away from zero). Blanks around the code are ignored.
DriverBalance UpdateDriverBalance(Database& db, const QString& driver_code);

}  // namespace cabdesk
