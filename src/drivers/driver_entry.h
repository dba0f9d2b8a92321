// Registering and correcting a driver: the checks of the driver editor's fields and the saving of
// one R_AS row. Codes, birth certificate, licence and telephone numbers are stored with ASCII
// digits; masked values are stored trimmed.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "data/database.h"

namespace cabdesk {

// The fifteen fields of the editor, in their Enter order.
enum class DriverField {
  kCode,
  kName,
  kFamily,
  kBirthCertificate,
  kFather,
  kCarType,
  kInsuranceNumber,
  kCarColor,
  kLicence,
  kInsuranceEnd,
  kTel,
  kMobile,
  kStartOfWork,
  kPlate,
  kAddress,
};

// What the editor's fields hold, as typed.
struct DriverForm {
  QString code, name, family, sh_sh, np, type, num_b, color, number_g, tp_b, tel, tel2, tarekh_h, number_m,
      address;
};

// The longest text of the digit fields: code 9, birth certificate 10, licence and telephones 12.
inline constexpr int kDriverCodeDigits = 9;
inline constexpr int kBirthCertificateDigits = 10;
inline constexpr int kLicenceDigits = 12;
inline constexpr int kTelDigits = 12;

// A typed code as its number: trimmed, digits of any form, at most nine of them. std::nullopt for
// a blank or non-numeric code.
std::optional<qint64> ParseDriverCode(const QString& typed);
// The code proposed for a new driver: the R of the last driver + 1 (1 for an empty register).
qint64 ProposedDriverCode(const Database& db);
// True when a driver holds the code (compared as the stored decimal text).
bool DriverCodeTaken(const Database& db, qint64 code);

// The check Enter runs in a field that needs no database (every field but the code): the message
// to show, or an empty text when the field passes.
QString CheckDriverField(DriverField field, const QString& text);

// The check Enter runs in the code field. kTaken is only reported for a code other than
// `former_code` (edit mode; empty in add mode); in edit mode a code that names rows of a deleted
// driver is taken too.
enum class DriverCodeCheck { kAccepted, kBlank, kTaken };
DriverCodeCheck CheckDriverCode(const Database& db, const QString& typed, const QString& former_code);

// The form as it is stored: masked and digit fields trimmed and with ASCII digits.
DriverForm StoredDriverForm(const DriverForm& typed);

enum class SaveDriverResult {
  kSaved,
  kIncomplete,       // a required field is blank, or the start date is not 10 characters
  kDuplicateCode,    // the code belongs to another driver
  kDuplicatePerson,  // a driver with this name, family and birth certificate number exists
  kNotAbsent,        // only an absent driver may be corrected
  kNotFound,         // the driver being corrected is gone
  kFailed,           // the database refused; nothing was written
};

// A new absent driver with a zero balance. The code saved is the one in the form.
SaveDriverResult AddDriver(Database& db, const DriverForm& form);

// The driver as the editor found him when it was opened.
struct FormerDriver {
  QString code, name, family, sh_sh;
};
// Corrects the driver whose code was `former.code`; status, service and balance stay. A new code
// must name no row of this year's file (another driver, or the night turn, turns, leave records,
// services or award of a deleted one: kDuplicateCode); it is carried to every row that names him,
// in the same transaction.
SaveDriverResult EditDriver(Database& db, const DriverForm& form, const FormerDriver& former);

// The first field, in the editor's order, that keeps a save from going through (kIncomplete);
// std::nullopt when every required field is filled.
std::optional<DriverField> IncompleteDriverField(const DriverForm& typed);

// The message the editor shows for a refused save (empty for kSaved, kNotFound and kFailed).
QString SaveDriverMessage(SaveDriverResult result, bool editing);

}  // namespace cabdesk
