/*
 * Validates the registration window's input, builds a saved service's slip, picks the queue a
 * service's driver comes from, and saves new and corrected services. Both saves work the same way.
 * They first check the boxes with IncompleteServiceBox. Inside one Transaction they then check the
 * driver with DriverCanBeDispatched and use the shared writes of service_registration_rows to
 * dispatch him and write the KarRozA row before Commit. A thrown exception becomes a kFailed
 * SaveResult carrying the message, the exception text and FailureCause. CorrectService also
 * refuses, before it writes anything, users who are not administrators and services whose `Tas` is
 * not 0. LoadService reads a KarRozA row back into a ServiceInput, the shape CorrectService takes.
 */
#include "services/service_registration.h"

#include <QSqlQuery>
#include <QVariant>
#include <exception>

#include "data/failure_cause.h"
#include "accounts/driver_balance.h"
#include "data/database.h"
#include "data/settings_record.h"
#include "data/text_forms.h"
#include "services/pricing.h"
#include "services/registration_words.h"
#include "services/service_registration_rows.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace {

QString Digits(const QString& text) { return ToAsciiDigits(text).trimmed(); }

// Only the two reg_words half-day words pass; an empty box or any other text makes half_day the
// refused box.
bool IsHalfDayWord(const QString& text) { return text == reg_words::kMorning || text == reg_words::kAfternoon; }

}  // namespace

ServiceBox IncompleteServiceBox(const ServiceInput& in) {
  if (in.family.isEmpty()) return &ServiceInput::family;
  if (in.total.isEmpty()) return &ServiceInput::total;
  if (!IsHalfDayWord(in.half_day)) return &ServiceInput::half_day;
  // The time must be exactly five characters once trimmed, like "08:30". A time with blanks left
  // at its end, such as "08:  ", trims to "08:" and is refused.
  if (in.departure_time.trimmed().size() != 5) return &ServiceInput::departure_time;
  if (in.destination.isEmpty()) return &ServiceInput::destination;
  if (in.destination_price.isEmpty()) return &ServiceInput::destination_price;
  if (in.commission_percent.isEmpty()) return &ServiceInput::commission_percent;
  if (in.commission_amount.isEmpty()) return &ServiceInput::commission_amount;
  if (in.driver_name.isEmpty()) return &ServiceInput::driver_name;
  // Unlike the boxes above, these four are trimmed first, so a box holding only spaces counts as
  // missing.
  for (ServiceBox box : {&ServiceInput::waiting_hours, &ServiceInput::flower_charge, &ServiceInput::waiting_price,
                         &ServiceInput::return_amount}) {
    if ((in.*box).trimmed().isEmpty()) return box;
  }
  // The settlement must be exactly one of the two reg_words settlement words, not just non-empty.
  if (in.settlement != reg_words::kSettled && in.settlement != reg_words::kSettledNot) return &ServiceInput::settlement;
  // The amounts are summed into the driver's balance later: a text that is not a number there
  // would make every later balance of this driver fail, so it is refused here.
  for (ServiceBox box : {&ServiceInput::total, &ServiceInput::destination_price, &ServiceInput::waiting_price,
                         &ServiceInput::return_amount}) {
    // An amount counts as a number only when ReadWholeNumber gives a value. Waiting hours and
    // flower charge are not put through this check.
    if (!ReadWholeNumber(in.*box)) return box;
  }
  // The commission checks come last, after the four amounts are known to read as numbers.
  if (!IsStorableCommissionPercent(in.commission_percent)) return &ServiceInput::commission_percent;
  if (!IsStorableCommissionAmount(in.commission_amount)) return &ServiceInput::commission_amount;
  return nullptr;
}

// Complete exactly when IncompleteServiceBox names no box, so both share one order of checks.
bool ServiceInputComplete(const ServiceInput& in) { return IncompleteServiceBox(in) == nullptr; }

ServiceSlip SlipOfService(const ServiceInput& in, const QString& agency_name) {
  ServiceSlip slip;
  slip.date = in.work_date.trimmed();
  // The half-day word is appended with no space between. Trimming the joined text means an empty
  // half-day leaves only the time.
  slip.time = (in.departure_time.trimmed() + in.half_day).trimmed();
  slip.driver = in.driver_name.trimmed();
  // Name and family are joined by a space and then trimmed, so when either is empty no stray space
  // is left, e.g. empty name and family "X" give "X".
  slip.customer = (in.name + QLatin1Char(' ') + in.family).trimmed();
  slip.address = in.address.trimmed();
  // The reg_words unknown-destination word prints as a blank destination rather than as that word.
  slip.destination = in.destination == reg_words::kUnknownDestination ? QString() : in.destination.trimmed();
  const std::optional<qint64> total = ReadWholeNumber(in.total);
  // A total of 0, or one that does not read as a number, leaves the amount empty, so the slip
  // shows no amount instead of "0".
  slip.amount = total && *total != 0 ? WholeNumberText(*total) : QString();
  slip.agency_name = agency_name.trimmed();
  return slip;
}

SlipOutput ReadSlipOutput(const Database& db) {
  // A missing field falls back to 2. Only 0 prints and only 1 previews; 2 and every other value
  // give kNone.
  switch (ReadSettingInt(db, QStringLiteral("17"), 2)) {
    case 0:
      return SlipOutput::kPrint;
    case 1:
      return SlipOutput::kPreview;
    default:
      return SlipOutput::kNone;
  }
}

QueueKind DriverQueueKind(const Database& db, const QString& destination_price, int queue_layout) {
  // In layout 1 the price is never read and the settings field is never queried.
  if (queue_layout == 1) return QueueKind::kOutOfCity;
  const qint64 price = ReadWholeNumber(destination_price).value_or(0);
  const long long threshold = ReadSettingInt(db, QStringLiteral("3"), 0);
  // Example: with field "3" at 500000, a price of 499999 draws from the in-city queue and 500000
  // from the out-of-city queue. With the fallback 0, no price of 0 or more is below it, so all
  // such services go out-of-city.
  return price < threshold ? QueueKind::kInCity : QueueKind::kOutOfCity;
}

bool DriverCanBeDispatched(const Database& db, const QString& driver_code) {
  const Binds binds = {{QStringLiteral(":P1"), driver_code.trimmed()}, {QStringLiteral(":P2"), reg_words::kQueueIn}};
  // A valid scalar is taken as a matching row. Because of `||`, OutPutC is queried only when
  // InputC has no kQueueIn row for the code.
  const bool waiting =
      db.ScalarKept(QStringLiteral("Select 1 From InputC where Code=:P1 and Vazeat=:P2"), binds).isValid() ||
      db.ScalarKept(QStringLiteral("Select 1 From OutPutC where Code=:P1 and Vazeat=:P2"), binds).isValid();
  if (!waiting) return false;
  // Even with a waiting turn, a driver whose R_AS record is kDriverOnService is refused.
  return !db.ScalarKept(QStringLiteral("Select 1 From R_AS where Code=:P1 and Vazeat=:P2"),
                        {{QStringLiteral(":P1"), driver_code.trimmed()},
                         {QStringLiteral(":P2"), reg_words::kDriverOnService}})
              .isValid();
}

SaveResult RegisterService(Database& db, const ServiceInput& input, const ServiceLinks& links, const QDateTime& now,
                           const std::optional<HandledCall>& call) {
  SaveResult result;
  // Validation runs before any transaction, so a refused input touches nothing in the database.
  if (!ServiceInputComplete(input)) {
    result.status = SaveStatus::kIncomplete;
    result.message = reg_words::kMsgIncomplete;
    result.incomplete_box = IncompleteServiceBox(input);
    return result;
  }
  const QString driver = input.driver_code.trimmed();
  try {
    Transaction t(db);
    // The driver check runs inside the transaction, so it and the writes below share one
    // transaction. This early return leaves before Commit.
    if (!DriverCanBeDispatched(db, driver)) {
      result.status = SaveStatus::kDriverNotWaiting;
      result.message = reg_words::kMsgDriverNotWaiting;
      return result;
    }
    // The row number is taken inside the same transaction as the insert that uses it.
    const qint64 rr = NextRowNumber(db);
    // The day's number is taken here, not when the window opened: another registration (a quick
    // one from the call list, say) may have taken that number since.
    ServiceInput row_input = input;
    row_input.service_number = NextServiceNumber(db, input.work_date);
    // The departure is stored on the driver's record with ASCII digits; the customer text is
    // passed as typed, untrimmed.
    DispatchDriver(db, links, driver, rr, ToAsciiDigits(input.departure_time).trimmed(),
                   input.name + QLatin1Char(' ') + input.family);
    InsertServiceRow(db, rr, NewServiceRow(row_input, now));
    // The handled call is removed before Commit, so its removal belongs to the same transaction as
    // the new service row.
    if (call) links.remove_handled_call(db, *call);
    t.Commit();
    result.status = SaveStatus::kSaved;
    result.row_number = rr;
    // The number reported is the one just taken inside the transaction, not the one the caller
    // passed in.
    result.service_number = row_input.service_number;
  } catch (const std::exception& e) {
    result.status = SaveStatus::kFailed;
    result.message = reg_words::kMsgSaveFailed;
    result.error = QString::fromStdString(e.what());
    result.cause = FailureCause(e);
  }
  return result;
}

SaveResult CorrectService(Database& db, const CorrectionInput& input, const ServiceLinks& links, const QDateTime& now) {
  SaveResult result;
  // The administrator check comes before any database access.
  if (!input.is_administrator) {
    result.status = SaveStatus::kNotAdministrator;
    result.message = reg_words::kMsgOrdinaryUserCannotCorrect;
    return result;
  }
  try {
    // `Tas` is read outside the transaction. A missing row becomes a DbError here and is reported
    // as kFailed below.
    const QVariant tas = db.Scalar(QStringLiteral("Select Tas From KarRozA where RR=:P1"),
                                   {{QStringLiteral(":P1"), input.row_number}});
    if (!tas.isValid()) throw DbError(QStringLiteral("no service with this row number"));
    if (tas.toLongLong() != 0) {
      result.status = SaveStatus::kSettledWithDriver;
      result.message = reg_words::kMsgSettledCannotCorrect;
      return result;
    }
  } catch (const std::exception& e) {
    result.status = SaveStatus::kFailed;
    result.message = reg_words::kMsgSaveFailed;
    result.error = QString::fromStdString(e.what());
    result.cause = FailureCause(e);
    return result;
  }
  const ServiceInput& in = input.service;
  // Validation runs after the settled check, so a settled service is reported as settled even when
  // its boxes are incomplete.
  if (!ServiceInputComplete(in)) {
    result.status = SaveStatus::kIncomplete;
    result.message = reg_words::kMsgIncomplete;
    result.incomplete_box = IncompleteServiceBox(in);
    return result;
  }
  const QString driver = in.driver_code.trimmed();
  const QString old_driver = input.remembered_driver.trimmed();
  // The same time typed with Persian digits is the same time.
  const bool exchange = ToAsciiDigits(in.departure_time).trimmed() != ToAsciiDigits(input.remembered_time).trimmed() ||
                        driver != old_driver;
  try {
    Transaction t(db);
    if (exchange) {
      // Release comes first. When the driver is unchanged, he is still kDriverOnService for this
      // row, and releasing him to kDriverReady with kQueueIn rows is what lets
      // DriverCanBeDispatched pass for him just below.
      ReleaseDriverOfService(db, links, old_driver, input.row_number);
      if (!DriverCanBeDispatched(db, driver)) {
        result.status = SaveStatus::kDriverNotWaiting;
        result.message = reg_words::kMsgDriverNotWaiting;
        // This return, too, leaves before Commit.
        return result;
      }
      // The stored row number is reused, so `Temp` on the driver's record points at this same
      // service.
      DispatchDriver(db, links, driver, input.row_number, ToAsciiDigits(in.departure_time).trimmed(),
                     in.name + QLatin1Char(' ') + in.family);
    }
    // `exchange` doubles as reopen: a re-dispatched service gets `Tas` 0 and its return time and
    // date reset to "0".
    UpdateServiceRow(db, input.row_number, CorrectedServiceRow(in, now), exchange);
    // The current driver's balance is recomputed on every correction, since the amounts may have
    // changed even when the driver did not.
    UpdateDriverBalance(db, driver);
    // The service's commission and fare no longer belong to the driver it had.
    if (old_driver != driver && !old_driver.isEmpty()) UpdateDriverBalance(db, old_driver);
    t.Commit();
    result.status = SaveStatus::kSaved;
    result.row_number = input.row_number;
  } catch (const std::exception& e) {
    result.status = SaveStatus::kFailed;
    result.message = reg_words::kMsgSaveFailed;
    result.error = QString::fromStdString(e.what());
    result.cause = FailureCause(e);
  }
  return result;
}

std::optional<StoredService> LoadService(const Database& db, qint64 row_number) {
  QSqlQuery q = db.Run(QStringLiteral("Select * From KarRozA where RR=:P1"), {{QStringLiteral(":P1"), row_number}});
  if (!q.next()) return std::nullopt;
  auto text = [&q](const char* column) { return StoredValueText(q.value(QString::fromLatin1(column))); };
  StoredService s;
  ServiceInput& in = s.input;
  in.work_date = text("Tarekh");
  // `R` is read with toInt, so a value that is not a number loads as 0.
  in.service_number = q.value(QStringLiteral("R")).toInt();
  const QString timeo = text("Timeo");
  // CommonColumns writes `Timeo` as the five-character time, a space and the half-day word. So the
  // time is the first five characters and the word starts at index 6.
  in.departure_time = timeo.left(5);
  in.half_day = timeo.mid(6, 3);
  // Any `SM` other than 2 loads as 1, chosen from the list.
  in.customer_source = q.value(QStringLiteral("SM")).toInt() == 2 ? 2 : 1;
  in.customer_code = q.value(QStringLiteral("Code_M")).toLongLong();
  in.name = text("NF_M");
  in.family = text("Family");
  in.telephone = text("Tel");
  in.address = text("Address");
  in.temporary_address = text("Address2");
  in.destination = text("Target");
  in.destination_price = text("PriceM");
  in.total = text("Price");
  in.commission_percent = text("DKomo");
  in.commission_amount = text("Komo");
  in.driver_code = text("Code_R");
  in.driver_name = text("NF_R");
  in.temporary_driver = text("NF_RD");
  in.driver_telephone = text("TelR");
  in.car_type = text("Type");
  in.car_color = text("Color");
  in.car_number = text("Number_M");
  in.waiting_hours = text("TimeT");
  in.waiting_price = text("PriceT");
  in.delay_type = q.value(QStringLiteral("et")).toInt();
  in.return_trip = q.value(QStringLiteral("B")).toInt();
  in.settlement = text("Pardakht");
  in.return_amount = text("MB");
  s.return_time = text("TimeI");
  s.return_date = text("TarekhI");
  // Only a `Tas` of exactly 0 counts as still open with the driver.
  s.open_with_driver = q.value(QStringLiteral("Tas")).toLongLong() == 0;
  return s;
}

}  // namespace cabdesk
