/*
 * Queries and the save for ending a service. They list drivers on service, load a driver's open
 * KarRozA row (TimeI "0") and turn a delay type into the effects on its boxes. EndService checks
 * the settlement word and the amounts before it opens a transaction. Inside it, it confirms that
 * the service row is still open and the driver still on service, then requeues him, makes him
 * ready, writes the return moment and the amounts, recomputes his balance and commits. An
 * exception anywhere leaves the transaction uncommitted and reports kFailed with its cause.
 */
#include "services/service_end.h"

#include <QSqlQuery>

#include "data/failure_cause.h"
#include "accounts/commissions.h"
#include "accounts/driver_balance.h"
#include "accounts/driver_balance_words.h"
#include "calendar/jalali.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "services/ending_words.h"
#include "services/pricing.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace {

// Reads a column through StoredValueText and trims it, so padded stored texts compare and show
// without spaces.
QString Trimmed(const QSqlQuery& q, const char* column) { return StoredValueText(q.value(QString::fromLatin1(column))).trimmed(); }

}  // namespace

EndGridQuery DriversOnServiceQuery(const QString& name, const QString& family) {
  // Kept prepared: the patterns are given as expressions, so a key typed does not prepare the
  // statement again (data/text_forms.h).
  return {QStringLiteral("Select Name, Family, Vazeat, Code, T1, T2 From R_AS where Vazeat=:P1 and %1 LIKE %3 "
                         "ESCAPE '\\' and %2 LIKE %4 ESCAPE '\\' ORDER BY Code")
              .arg(FoldedColumnSql(QStringLiteral("coalesce(Name,'')")),
                   FoldedColumnSql(QStringLiteral("coalesce(Family,'')")), LikePatternSql(QStringLiteral(":P2")),
                   LikePatternSql(QStringLiteral(":P3"))),
          {{QStringLiteral(":P1"), words::ending::kOnServiceWord},
           {QStringLiteral(":P2"), LikePrefixPattern(name)},
           {QStringLiteral(":P3"), LikePrefixPattern(family)}}};
}

DelayTypeEffect ConfirmDelayTypeAtEnd(DelayType type, const PricingSettings& settings) {
  DelayTypeEffect e;
  e.hourly_rate = HourlyRate(type, settings);
  e.return_boxes_enabled = ReturnTripAllowed(type);
  const QString zero = QStringLiteral("0");
  // Only kNone and the in-city and out-of-city types set waiting_time; the bridal and filming
  // types leave it at the struct's default.
  switch (type) {
    case DelayType::kNone:
      e.waiting_time = zero;
      e.waiting_price = zero;
      e.flower_charge = zero;
      break;
    case DelayType::kInCity:
    case DelayType::kOutOfCity:
      e.waiting_time = QString();
      e.waiting_price = QString();
      e.flower_charge = zero;
      break;
    case DelayType::kBridalCar:
      e.waiting_price = QString();
      e.flower_charge = settings.flower_charge;
      break;
    case DelayType::kBridalConvoy:
    case DelayType::kFilmingCar:
      e.waiting_price = QString();
      e.flower_charge = zero;
      break;
  }
  return e;
}

DelayTypeEffect SelectDelayTypeAtEnd(DelayType type, const PricingSettings& settings) {
  DelayTypeEffect e;
  e.hourly_rate = HourlyRate(type, settings);
  e.return_boxes_enabled = ReturnTripAllowed(type);
  // Everything except the rate, the return boxes and the bridal car's flower charge keeps the
  // struct's default.
  if (type == DelayType::kBridalCar) e.flower_charge = settings.flower_charge;
  return e;
}

std::optional<OpenService> LoadOpenService(const Database& db, const QString& driver_code) {
  QSqlQuery q = db.Run(QStringLiteral("Select * From KarRozA where TimeI=:P3 and Code_R=:P2 ORDER BY RR"),
                       {{QStringLiteral(":P3"), QStringLiteral("0")}, {QStringLiteral(":P2"), driver_code.trimmed()}});
  // Only the first row is read, so with the ORDER BY RR the lowest open service wins.
  if (!q.next()) return std::nullopt;
  OpenService s;
  s.rr = q.value(QStringLiteral("RR")).toLongLong();
  s.dto = Trimmed(q, "DTO");
  s.tmo = Trimmed(q, "TMO");
  s.departure_date = Trimmed(q, "Tarekh");
  s.target = Trimmed(q, "Target");
  s.origin = Trimmed(q, "Address2");
  s.destination_price = Trimmed(q, "PriceM");
  s.delay_type = q.value(QStringLiteral("et")).toInt();
  s.waiting_time = Trimmed(q, "TimeT");
  s.waiting_price = Trimmed(q, "PriceT");
  s.return_trip = q.value(QStringLiteral("B")).toInt();
  s.return_amount = Trimmed(q, "MB");
  s.commission_percent = Trimmed(q, "DKomo");
  s.commission_amount = Trimmed(q, "Komo");
  s.total = Trimmed(q, "Price");
  q.finish();
  return s;
}

std::optional<RequeueKind> RequeueKindFor(const QString& destination_price, int queue_layout,
                                          long long out_of_city_threshold) {
  // The price is checked first, so a non-number gives nullopt even with a one-part layout.
  const std::optional<qint64> price = ReadWholeNumber(destination_price);
  if (!price) return std::nullopt;
  if (queue_layout == 1) return RequeueKind::kOutOfCity;
  // With threshold 50000: "30000" gives in city and "50000" out of city, as the comparison is
  // strictly below.
  return *price < out_of_city_threshold ? RequeueKind::kInCity : RequeueKind::kOutOfCity;
}

EndResult EndService(Database& db, const EndInput& in, const EndLinks& links, const QDateTime& now) {
  EndResult result;
  const QString settlement = in.settlement.trimmed();
  // Checked after trimming and before any database access; any other text returns kBadSettlement.
  if (settlement != words::kPardakhtPaid && settlement != words::kPardakhtUnpaid) {
    result.status = EndStatus::kBadSettlement;
    return result;
  }
  const QString code = in.driver_code.trimmed();
  try {
    // Amounts the balance and the queue choice read must be numbers before anything is written.
    const std::optional<RequeueKind> kind =
        RequeueKindFor(in.destination_price, in.queue_layout, ReadSettingInt(db, QStringLiteral("3"), 0));
    if (!kind || !ReadWholeNumber(in.total) || !IsStorableCommissionPercent(in.commission_percent) ||
        !IsStorableCommissionAmount(in.commission_amount)) {
      result.status = EndStatus::kBadInput;
      return result;
    }
    result.kind = *kind;

    // Every return before Commit leaves the transaction uncommitted, including kNotOnService.
    Transaction t(db);
    // The driver must still be on this very service: a second save, or a list older than the
    // last change, ends nothing.
    QSqlQuery open = db.Run(
        QStringLiteral("Select DTO, TMO From KarRozA where RR=:P1 and Code_R=:P2 and TimeI=:P3"),
        {{QStringLiteral(":P1"), in.service_rr}, {QStringLiteral(":P2"), code}, {QStringLiteral(":P3"), QStringLiteral("0")}});
    const bool service_open = open.next();
    // "DTO TMO" is the registration moment from which the working time is counted.
    const QString started = service_open ? Trimmed(open, "DTO") + QLatin1Char(' ') + Trimmed(open, "TMO") : QString();
    open.finish();
    const bool driver_on_service =
        db.ScalarKept(QStringLiteral("Select 1 From R_AS where Code=:P1 and Vazeat=:P2"),
                      {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), words::ending::kOnServiceWord}})
            .isValid();
    if (!service_open || !driver_on_service) {
      result.status = EndStatus::kNotOnService;
      return result;
    }

    // Requeue, queue marks and the ready state are written in this order inside the transaction,
    // so a later throw undoes all three with the rest.
    if (links.requeue_after_service) links.requeue_after_service(db, code, *kind);
    if (links.mark_queue_rows) links.mark_queue_rows(db, code, words::ending::kQueueBackWord);
    db.RunKept(QStringLiteral("Update R_As Set Temp=0 , Vazeat=:P1 where Code=:P2"),
           {{QStringLiteral(":P1"), words::ending::kReadyWord}, {QStringLiteral(":P2"), code}});

    const QString now_text = GregorianDateText(now.date()) + QLatin1Char(' ') + ShortTimeText(now.time());
    bool ok = false;
    const QString minutes = MinutesBetweenText(now_text, started, &ok);
    // An unreadable registration moment throws, which rolls back the requeue already done and
    // reports kFailed.
    if (!ok) throw DbError(QStringLiteral("registration moment of the service cannot be read: ") + started);
    const QString elapsed = ElapsedHHMM(now_text, started);

    QSqlQuery update = db.Run(
        QStringLiteral("Update KarRozA Set TKS=:TKS, TKM=:TKM, DTI=:DTI, TMI=:TMI, Pardakht=:Pardakht, "
                       "TimeI=:TimeI, TarekhI=:TarekhI, Address2=:Address2, Target=:Target, PriceM=:PriceM, et=:et, "
                       "TimeT=:TimeT, PriceT=:PriceT, B=:B, MB=:MB, Komo=:Komo, DKomo=:DKomo, Price=:Price "
                       "where RR=:P0 and TimeI=:P1 and Code_R=:P2"),
        {{QStringLiteral(":TKS"), elapsed},
         {QStringLiteral(":TKM"), minutes.toLongLong()},
         {QStringLiteral(":DTI"), GregorianDateText(now.date())},
         {QStringLiteral(":TMI"), ShortTimeText(now.time())},
         {QStringLiteral(":Pardakht"), settlement},
         // Times and dates with ASCII digits, however they were typed.
         {QStringLiteral(":TimeI"), ToAsciiDigits(in.return_time.trimmed()) + QLatin1Char(' ') + in.half_day.trimmed()},
         {QStringLiteral(":TarekhI"), ToAsciiDigits(in.return_date.trimmed())},
         {QStringLiteral(":Address2"), in.origin.trimmed()},
         {QStringLiteral(":Target"), in.destination.trimmed()},
         {QStringLiteral(":PriceM"), ToAsciiDigits(in.destination_price.trimmed())},
         {QStringLiteral(":et"), QString::number(in.delay_type)},
         {QStringLiteral(":TimeT"), ToAsciiDigits(in.waiting_time.trimmed())},
         {QStringLiteral(":PriceT"), ToAsciiDigits(in.waiting_price.trimmed())},
         {QStringLiteral(":B"), QString::number(in.return_trip)},
         {QStringLiteral(":MB"), ToAsciiDigits(in.return_amount.trimmed())},
         {QStringLiteral(":Komo"), ToAsciiDigits(in.commission_amount.trimmed())},
         {QStringLiteral(":DKomo"), ToAsciiDigits(in.commission_percent.trimmed())},
         {QStringLiteral(":Price"), ToAsciiDigits(in.total.trimmed())},
         {QStringLiteral(":P0"), in.service_rr},
         {QStringLiteral(":P1"), QStringLiteral("0")},
         {QStringLiteral(":P2"), code}});
    // Exactly one row must change; anything else throws and rolls back.
    if (update.numRowsAffected() != 1) throw DbError(QStringLiteral("the open service was not updated"));
    update.finish();

    // Recomputed after the update so the balance includes the amounts just written.
    UpdateDriverBalance(db, code);
    result.commissions_due = DriverCommissionDue(db, code, ReadDebtThreshold(db));
    t.Commit();
    result.status = EndStatus::kEnded;
  } catch (const std::exception& e) {
    result.status = EndStatus::kFailed;
    // A failure never reports commissions as due, even if the check had already run.
    result.commissions_due = false;
    result.detail = QString::fromStdString(e.what());
    result.cause = FailureCause(e);
  }
  return result;
}

}  // namespace cabdesk
