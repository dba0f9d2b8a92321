/*
 * Holds the quick registration steps: choosing the queue kind, working out the 10/15 commission,
 * refusing a driver with no name or in debt, saving the service in one transaction and building
 * the slip. QuickRegisterService runs the driver check before opening the transaction, then checks
 * inside it that the driver can still be dispatched, so the refusal and the dispatch read the same
 * state. Within the transaction the driver is dispatched, the service row is inserted, a first
 * caller becomes a customer and the call is deleted, with the commit last. QuickSlip only reads
 * the input and the time and never touches the database.
 */
#include "services/quick_registration.h"

#include <QSqlQuery>
#include <exception>

#include "data/failure_cause.h"
#include "accounts/commissions.h"
#include "calendar/jalali.h"
#include "data/database.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "services/pricing.h"
#include "services/registration_words.h"
#include "services/service_registration_rows.h"

namespace cabdesk {

namespace {

// Builds the bind name for parameter i, so P(1) gives ":P1"; these names must match the keys
// passed with each query to db.Run.
QString P(int i) { return QStringLiteral(":P%1").arg(i); }

// "hh:mm" of the long time text followed by a blank and the half-day word.
QString TimeWithHalfDay(const QDateTime& now) {
  return LongTimeText(now.time()).left(5) + QLatin1Char(' ') + HalfDayWord(now.time());
}

QString CallerFullName(const QuickCall& call) { return call.caller_name + QLatin1Char(' ') + call.caller_family; }

}  // namespace

QueueKind QuickQueueKind(const Database& db, bool destination_picked, const QString& picked_price, int queue_layout) {
  // Without a picked destination the price is never looked at, so an empty or unreadable price
  // still yields in-city.
  if (!destination_picked) return QueueKind::kInCity;
  return DriverQueueKind(db, picked_price, queue_layout);
}

QuickCommission QuickCommissionOf(const Database& db, const QString& picked_price) {
  const std::optional<qint64> price = ReadWholeNumber(picked_price);
  // An empty or non-numeric price gives 15 percent and an amount of "0" rather than a failure.
  if (!price) return {QStringLiteral("15"), QStringLiteral("0")};
  const long long threshold = ReadSettingInt(db, QStringLiteral("16"), 0);
  // Price 2000 with threshold 1500 gives 10 and HundredthsText(20000), which is "200". Price 1000
  // gives 15 and HundredthsText(15000), which is "150". If field "16" yields the fallback 0, every
  // readable price gets 10.
  const int percent = *price >= threshold ? 10 : 15;
  // price × percent ÷ 100 rials is price × percent hundredths of a rial.
  return {QString::number(percent), HundredthsText(*price * percent)};
}

QuickCheck CheckQuickDriver(const Database& db, const QString& driver_code, const QString& driver_name) {
  if (driver_name.trimmed().isEmpty()) return QuickCheck::kNoDriver;
  // When field "15" cannot be read there is no debt threshold, and the driver passes the check.
  const std::optional<long long> threshold = ReadSettingInt(db, QStringLiteral("15"));
  if (!threshold) return QuickCheck::kOk;
  // Only a debt the driver owes counts ("دريافت از راننده"), as for the queue picker and the
  // commissions list: a driver the agency owes money is not in debt.
  return DriverCommissionDue(db, driver_code.trimmed(), *threshold) ? QuickCheck::kDriverInDebt : QuickCheck::kOk;
}

QString QuickCheckMessage(QuickCheck check) {
  switch (check) {
    case QuickCheck::kNoDriver:
      return reg_words::kMsgNoDriver;
    case QuickCheck::kDriverInDebt:
      return reg_words::kMsgDriverInDebt;
    case QuickCheck::kOk:
      break;
  }
  return QString();
}

SaveResult QuickRegisterService(Database& db, const QuickInput& input, const ServiceLinks& links,
                                const QDateTime& now) {
  SaveResult result;
  const QuickCall& call = input.call;
  const QString driver = input.driver_code.trimmed();
  try {
    const QuickCheck check = CheckQuickDriver(db, driver, input.driver_name);
    // Refusals are returned before any transaction is opened, and no row number is taken for them.
    if (check != QuickCheck::kOk) {
      result.status = check == QuickCheck::kNoDriver ? SaveStatus::kNoDriver : SaveStatus::kDriverInDebt;
      result.message = QuickCheckMessage(check);
      return result;
    }
    Transaction t(db);
    // The waiting check runs inside the transaction because another save may have dispatched this
    // driver since the proposal was made.
    if (!DriverCanBeDispatched(db, driver)) {
      result.status = SaveStatus::kDriverNotWaiting;
      result.message = reg_words::kMsgDriverNotWaiting;
      return result;
    }
    // This single row number is used for the dispatch and for the inserted row, and it is returned
    // in the result.
    const qint64 rr = NextRowNumber(db);
    const QString time = TimeWithHalfDay(now);
    // The same hh:mm text with the half-day word goes to the dispatch and to the `Timeo` column.
    DispatchDriver(db, links, driver, rr, time, CallerFullName(call));

    const std::optional<qint64> price = ReadWholeNumber(call.picked_price);
    // An unreadable picked price is stored as "0" in both `PriceM` and `Price`, while the
    // commission for it is 15 percent of nothing.
    const QString price_text = price ? WholeNumberText(*price) : QStringLiteral("0");
    const QuickCommission commission = QuickCommissionOf(db, call.picked_price);
    QSqlQuery car = db.Run(QStringLiteral("Select Tel, Type, Color, Number_M From R_AS Where Code=:P1 ORDER BY R"),
                           {{P(1), driver}});
    // Only the first car row, in order of `R`, is used. With no row, the four car columns are
    // written as empty texts.
    const bool has_car = car.next();
    auto car_value = [&](int i) { return has_car ? car.value(i).toString() : QString(); };

    ServiceRow row = WorkDateColumns(input.work_date);
    const QString customer_code = call.customer_code.trimmed();
    row.insert(row.end(), {
        {QStringLiteral("DTO"), GregorianDateText(now.date())},
        {QStringLiteral("TMO"), ShortTimeText(now.time())},
        // The day's number at the moment of the save, not when the call list was opened.
        {QStringLiteral("R"), NextServiceNumber(db, input.work_date)},
        {QStringLiteral("Timeo"), time},
        {QStringLiteral("TimeI"), QStringLiteral("0")},
        {QStringLiteral("TarekhI"), QStringLiteral("0")},
        {QStringLiteral("Code_M"), customer_code},
        {QStringLiteral("NF_M"), call.caller_name},
        {QStringLiteral("Family"), call.caller_family},
        {QStringLiteral("Tel"), ToAsciiDigits(call.telephone).trimmed()},
        {QStringLiteral("Address"), call.address},
        {QStringLiteral("Address2"), call.picked_source.isEmpty() ? reg_words::kAgencyOrigin : call.picked_source},
        {QStringLiteral("Target"), call.picked_target.isEmpty() ? reg_words::kUnknownDestination : call.picked_target},
        {QStringLiteral("PriceM"), price_text},
        {QStringLiteral("Price"), price_text},
        {QStringLiteral("DKomo"), commission.percent},
        {QStringLiteral("Komo"), commission.amount},
        {QStringLiteral("PriceT"), QStringLiteral("0")},
        {QStringLiteral("TimeT"), QStringLiteral("0")},
        {QStringLiteral("MB"), QStringLiteral("0")},
        {QStringLiteral("et"), QStringLiteral("0")},
        {QStringLiteral("B"), QStringLiteral("0")},
        {QStringLiteral("Code_R"), driver},
        {QStringLiteral("NF_R"), input.driver_name},
        {QStringLiteral("NF_RD"), QString()},
        {QStringLiteral("TelR"), car_value(0)},
        {QStringLiteral("Type"), car_value(1)},
        {QStringLiteral("Color"), car_value(2)},
        {QStringLiteral("Number_M"), car_value(3)},
        {QStringLiteral("Pardakht"), reg_words::kSettledNot},
        {QStringLiteral("Tas"), 0},
        {QStringLiteral("SM"), 1},
    });
    // The car query is finished before the insert so that it no longer holds its result while the
    // row is written.
    car.finish();
    InsertServiceRow(db, rr, row);

    // A first caller becomes a customer under the code the call carries.
    const std::optional<qint64> code = ReadWholeNumber(customer_code);
    // Only a positive whole code that no customer has yet creates a customer. `R` and `Code` both
    // take that number, and the work date becomes `TarekhE`.
    if (code && *code > 0 &&
        !db.Exists(QStringLiteral("Select 1 From Customer where Code=:P1"), {{P(1), QString::number(*code)}})) {
      db.Run(QStringLiteral("Insert Into Customer (R, Code, Name, Family, Tel, Address, TarekhE, MB) "
                            "Values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, 0)"),
             {{P(1), *code},
              {P(2), QString::number(*code)},
              {P(3), call.caller_name},
              {P(4), call.caller_family},
              {P(5), ToAsciiDigits(call.telephone).trimmed()},
              {P(6), call.address},
              {P(7), input.work_date}});
    }
    // The call is deleted last, so if an earlier step throws, the call is still in the list for
    // another try.
    links.delete_call(db, call.call_number, call.line);
    t.Commit();
    result.status = SaveStatus::kSaved;
    result.row_number = rr;
  } catch (const std::exception& e) {
    result.status = SaveStatus::kFailed;
    result.message = reg_words::kMsgSaveFailed;
    result.error = QString::fromStdString(e.what());
    result.cause = FailureCause(e);
  }
  return result;
}

ServiceSlip QuickSlip(const QuickInput& input, const QDateTime& now, const QString& agency_name) {
  ServiceSlip slip;
  slip.date = input.work_date.trimmed();
  slip.time = TimeWithHalfDay(now);
  slip.driver = input.driver_name.trimmed();
  slip.customer = CallerFullName(input.call).trimmed();
  slip.address = input.call.address.trimmed();
  const std::optional<qint64> price = ReadWholeNumber(input.call.picked_price);
  // The destination and amount go on the slip only when a target was picked and the price reads as
  // a whole number. Otherwise those fields keep their defaults.
  if (!input.call.picked_target.isEmpty() && price) {
    slip.destination = input.call.picked_target.trimmed();
    slip.amount = WholeNumberText(*price);
  }
  slip.agency_name = agency_name.trimmed();
  return slip;
}

}  // namespace cabdesk
