// The end of a service: the list of drivers on service, the open service of a driver and the save
// that closes it, puts the driver back into the turn queues and recomputes his balance.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "services/end_links.h"
#include "services/pricing.h"

namespace cabdesk {

// Drivers whose `Vazeat` is "سرويس", by code, their name and family starting with the typed
// texts (letter forms folded; quotes and wildcards are ordinary characters). Columns, in order:
// Name, Family, Vazeat, Code, T1, T2.
EndGridQuery DriversOnServiceQuery(const QString& name = QString(), const QString& family = QString());

// Enter on the delay list of the end-of-service window. Unlike the registration window, the
// return boxes are only enabled or disabled: the return list and amount keep their values, so an
// amount entered before stays in the total. Type 0 zeroes the waiting boxes and the flower charge;
// other types empty the waiting price (types 1 and 2 also the waiting hours), and only type 3
// carries the flower charge.
DelayTypeEffect ConfirmDelayTypeAtEnd(DelayType type, const PricingSettings& settings);
// The selection changed without Enter: the rate, the return boxes and (type 3) the flower charge.
DelayTypeEffect SelectDelayTypeAtEnd(DelayType type, const PricingSettings& settings);

// The open service of a driver (`TimeI` "0"), as the end-of-service window shows it.
struct OpenService {
  qint64 rr = 0;
  QString dto, tmo;           // registration moment, trimmed
  QString departure_date;     // Tarekh
  QString target;             // Target
  QString origin;             // Address2
  QString destination_price;  // PriceM
  int delay_type = 0;         // et
  QString waiting_time;       // TimeT
  QString waiting_price;      // PriceT
  int return_trip = 0;        // B
  QString return_amount;      // MB
  QString commission_percent; // DKomo
  QString commission_amount;  // Komo
  QString total;              // Price
};
// The driver's open service; the one with the lowest `RR` should he have several.
std::optional<OpenService> LoadOpenService(const Database& db, const QString& driver_code);

// What the operator confirmed in the end-of-service window (box texts as typed).
struct EndInput {
  QString driver_code;
  qint64 service_rr = 0;  // the open service shown in the window
  QString return_time;    // 'hh:mm'
  QString half_day;       // "صبح" or "عصر"
  QString return_date;    // Jalali 'yyyy/mm/dd'
  QString origin;
  QString destination;
  QString destination_price;
  int delay_type = 0;
  QString waiting_time;
  QString waiting_price;
  int return_trip = 0;
  QString return_amount;
  QString commission_amount;
  QString commission_percent;
  QString total;
  QString settlement;     // "شده" or "نشده"
  int queue_layout = 0;   // QueueLayout: 1 one-part (only the out-of-city queue)
};

enum class EndStatus {
  kEnded,
  kBadSettlement,  // the settlement list holds neither word: nothing written
  kBadInput,       // a price or the total is not a number, the commission percent not a whole
                   // 0..100 or the amount not one the balance reads: nothing written
  kNotOnService,   // the driver is not on that service any more: nothing written
  kFailed,         // a database error: everything rolled back
};

struct EndResult {
  EndStatus status = EndStatus::kFailed;
  RequeueKind kind = RequeueKind::kInCity;  // the queue the driver went back to
  bool commissions_due = false;             // his debt reached DebtThreshold
  QString detail;                           // the database error, for kFailed
  QString cause;                            // kFailed: why, in the operator's words, or empty
};

// The queue a driver goes back to: out of city with a one-part layout, otherwise in city when
// the destination price is below OutOfCityThreshold (settings field "3"). std::nullopt when the
// price is not a whole number.
std::optional<RequeueKind> RequeueKindFor(const QString& destination_price, int queue_layout,
                                          long long out_of_city_threshold);

// Ends the service in one transaction: requeues the driver (links.requeue_after_service, then
// links.mark_queue_rows with "ورود"), makes him "آماده", writes the return moment, the working
// time from the registration moment (`TKM`, `TKS`) and the confirmed amounts, recomputes his
// balance and tells whether his debt reached DebtThreshold. `now` is read once by the caller.
EndResult EndService(Database& db, const EndInput& input, const EndLinks& links, const QDateTime& now);

}  // namespace cabdesk
