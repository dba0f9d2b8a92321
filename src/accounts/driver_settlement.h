// A driver's account with the agency as the driver account window shows it (his open services
// with a fare or a commission, their totals and the net), its settlement, and the history of past settlements.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <optional>

#include "accounts/date_box.h"
#include "accounts/driver_balance.h"
#include "accounts/grid_query.h"

namespace cabdesk {
class Database;

// A service whose amount could not be read: its date (`Tarekh`) and number (`R`).
struct ServiceRef {
  QString date;
  QString number;
};

// The driver's open services (`Tas` 0, `Pardakht` "شده" or "نشده", back from the road) with a fare
// or a commission, by `TK`. Columns, in order: Tarekh, Timeo, Komo, DKomo, Price, NF_M, Family, Target (the grid's
// eight), then R, Pardakht, TK.
GridQuery DriverAccountQuery(const QString& driver_code);

struct DriverAccount {
  int service_count = 0;
  qint64 commission_total = 0;  // K, hundredths of a rial: every listed commission
  qint64 fare_total = 0;        // hundredths: every listed fare, paid or not
  qint64 unpaid_fares = 0;      // N, hundredths: the fares the customer has not paid
  // Net in whole rials and its direction: the agency pays the driver N - K when K < N, otherwise
  // the driver pays K - N (0 when equal).
  qint64 net = 0;
  bool pay_to_driver = false;
  QString first_date;  // `Tarekh` of the first and last listed service
  QString last_date;
  // Set when a `Komo` or `Price` of a listed service is not a number: the totals are then 0 and
  // the account cannot be settled until the service is corrected.
  std::optional<ServiceRef> bad_amount;

  // Whole rials, as the boxes show them.
  QString CommissionTotalText() const;
  QString FareTotalText() const;
  QString NetText() const { return QString::number(net); }
};

// The totals built row by row from the columns of DriverAccountQuery, for a window that reads
// the rows into its grid once. Add returns false from the first unreadable amount on.
class DriverAccountSum {
 public:
  bool Add(const QVariant& date, const QVariant& number, const QVariant& pardakht, const QVariant& price,
           const QVariant& komo);
  DriverAccount Result() const;

 private:
  DriverAccount a_;
};

// ShowDriverAccount: the totals of DriverAccountQuery. An empty code lists nothing.
DriverAccount ReadDriverAccount(const Database& db, const QString& driver_code);

struct DriverSettlementRequest {
  QString driver_code;
  QString display_name;    // the name box: Name + " " + Family
  QString net_text;        // the net box as the operator left it (Persian or ASCII digits)
  bool pay_to_driver = false;  // which label the net box had
  QString work_date;       // Date3
  QString time_text;       // Timetsv, the long time text
  // The account as the window showed it when the net was typed. When given and the account read
  // inside the settlement differs (a service ended, changed or settled at another desk since),
  // nothing is written: the net would not be the one for the services settled.
  std::optional<DriverAccount> shown;
};

enum class SettlementOutcome {
  kSettled,
  kNothingToSettle,  // nothing listed (already settled, or nothing open with a fare or commission)
  kBadNet,           // the net box is not a whole number of rials
  kBadAmount,        // a service's amount is not a number; nothing written
  kFailed,           // a database error; everything rolled back
  kAccountChanged,   // the account is no longer the one shown; nothing written
};

struct DriverSettlementResult {
  SettlementOutcome outcome = SettlementOutcome::kFailed;
  std::optional<ServiceRef> bad_amount;
  qint64 history_number = 0;  // `R` of the DateKomo row written
  DriverBalance balance;      // the balance stored afterwards
  QString cause;              // kFailed: why, in the operator's words (FailureCause)
};

// SettleDriver, in one transaction: appends the DateKomo row (Name, Date1/Date2 of the first and
// last listed service, MK and GK the totals, Date3 and Timetsv, the net in P_beR or D_asR and "0"
// in the other), sets `Tas` 1 on every open service of the driver (those with `Price` 0 too) and
// recomputes his stored balance. The account is read again inside the transaction, so a second
// press after a settlement finds nothing to settle and writes nothing.
DriverSettlementResult SettleDriver(Database& db, const DriverSettlementRequest& request);

// The paid commissions of one display name, by `R`. Columns, in order: Date3, Timetsv, Date1,
// Date2, MK, GK, D_asR, P_beR (the grid's eight), then R, Name.
GridQuery SettlementHistoryQuery(const QString& display_name);

enum class HistoryDate { kSettlement, kStart, kEnd };  // Date3, Date1, Date2
// The settlements of the name whose date of `which` begins with `date` ('yyyy/mm/dd').
GridQuery SettlementHistoryByDate(const QString& display_name, HistoryDate which, const QString& date);

// Names other than `display_name` under which settlements of this driver were recorded: the
// driver names of his services (`NF_R`) that name a DateKomo row. Empty when he was never renamed.
QStringList FormerSettlementNames(const Database& db, const QString& driver_code, const QString& display_name);

}  // namespace cabdesk
