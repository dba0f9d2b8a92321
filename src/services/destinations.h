// The tariff: table Target, one row per (departure, destination) pair with its price in rials.
// Operations behind the destination list (TForm6), its editor (TForm7) and the destination
// picker used by service registration, end of service and the call list.
#pragma once

#include <QString>
#include <optional>

#include "data/database.h"

namespace cabdesk {
struct ProgramState;

// Why the destination list is open.
enum class DestinationWindowPurpose {
  kNone = -10,
  kManageDestinations = 0,              // edit rows; nothing is handed back
  kPickDestinationForService = 1,       // service registration
  kPickDestinationForEndOfService = 2,  // end of service
  kPickDestinationForCall = 3,          // the call list's dispatch (PickedSource/Target/Price)
};

// One tariff row, and what the picker hands back to its opener.
struct DestinationRow {
  QString code;    // whole number as text
  QString source;  // departure
  QString target;  // destination
  QString price;   // rials, digit text

  // Service and end-of-service picks: the opener sets its destination price and total price
  // boxes to `price`. When `commission_filled`, its commission percent box takes
  // `commission_percent` (settings field "2") and its commission amount box
  // `commission_amount` (price x percent / 100, fraction kept, "." as separator). When it is
  // false the percent setting could not be read, the picker has already said so, and the
  // commission boxes stay as they were.
  bool commission_filled = false;
  QString commission_percent;
  QString commission_amount;
  // Service registration only (and only with the commission filled): waiting hours, flower
  // charge, waiting price and return amount become "0". The origin box takes `source` when it
  // is empty.
  bool zero_extra_charges = false;
};

// A statement for the list with its bound values.
struct DestinationQuery {
  QString sql;
  Binds binds;
};
// Columns of every list statement: Code, Target, Price, Source.
DestinationQuery AllDestinationsQuery();
// Destinations whose name starts with the typed text (letter and digit forms folded; quote,
// %, _ and \ are ordinary characters), by name.
DestinationQuery SearchDestinationsByName(const QString& typed);
// Destinations whose code starts with the typed digits, by code.
DestinationQuery SearchDestinationsByCode(const QString& typed);

// The code proposed for a new row: the highest code + 1 (1 for an empty tariff).
long long ProposedDestinationCode(const Database& db);

// A code as typed in the code box: trimmed, ASCII digits. std::nullopt when blank or not a
// whole number of digits.
std::optional<long long> ParseDestinationCode(const QString& typed);

enum class CodeCheck { kOk, kInvalid, kDuplicate };
// The code box check. In edit mode (`remembered_code` set) the code the row already has is
// not a duplicate of itself.
CodeCheck CheckDestinationCode(const Database& db, const QString& typed,
                               const std::optional<long long>& remembered_code = std::nullopt);

struct DestinationInput {
  QString code, source, target, price;  // as typed
};
// The row as it was when the editor opened (edit mode).
struct RememberedDestination {
  QString code, source, target;
};

enum class DestinationSaveResult {
  kSaved,
  kMissingData,    // destination or price empty
  kInvalidCode,    // code blank or not digits
  kDuplicateCode,
  kDuplicatePair,  // another row has the same departure and destination
  kFailed,         // the database refused; nothing written
};
// Adds a row (`editing` empty) or rewrites the remembered row, in one transaction. Texts are
// stored trimmed, digits as ASCII.
DestinationSaveResult SaveDestination(Database& db, const DestinationInput& input,
                                      const std::optional<RememberedDestination>& editing);

// Only administrators (CurrentUserType 1) may delete rows.
bool MayDeleteDestinations(const ProgramState& state);
enum class DestinationDeleteResult { kDeleted, kNotAllowed, kFailed };
// Deletes the row with this code in one transaction. Services that used it keep their copies.
DestinationDeleteResult DeleteDestination(Database& db, const ProgramState& state, const QString& code);

// Price x percent / 100 written with "." and without trailing zeros ("864.15", "1234.5", "0");
// std::nullopt when either is not a whole number.
std::optional<QString> CommissionAmountText(const QString& price, const QString& percent);

// What the picker hands back for `row` under `purpose`: std::nullopt when the row cannot be
// picked (its destination is empty, or the window only manages the tariff). Service and
// end-of-service picks read the fixed commission percent, settings field "2".
std::optional<DestinationRow> DestinationToHandBack(const Database& db, const DestinationRow& row,
                                                DestinationWindowPurpose purpose);

}  // namespace cabdesk
