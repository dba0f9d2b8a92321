// Searching the archive of all calls (table Arshive). Typed text is always bound: a quote, '%',
// '_' or '\' is an ordinary character. Names match whatever Arabic or Persian letter forms were
// typed or stored; digits whatever digit forms were typed.
#pragma once

#include <QString>
#include <optional>

#include "data/database.h"

namespace cabdesk {

// The order a list of archived calls comes in: by date and call number (the whole archive), or
// as the calls were written (the searches).
enum class ArchiveOrder { kDateAndNumber, kStored };

// A statement over Arshive with its binds. Its columns, in order: Line, DateT, TimeT, TelT,
// CodeT, NameT, FamilyT. `sql` reads the whole list (the printout); the grid reads the same rows a
// page at a time (ArchivePages) from the parts below.
struct ArchiveQuery {
  QString sql;
  Binds binds;
  ArchiveOrder order = ArchiveOrder::kDateAndNumber;
  // The search's condition over Arshive (empty: every call), bound with `binds`.
  QString condition;
  // Where the search's prefix allows it: a range condition around every matching row, bound
  // with `range_binds`, and the index that holds that range in order.
  QString range;
  Binds range_binds;
  QString range_index;
};

// The order of kDateAndNumber: rows without a date or a call number before the others of their
// kind, on a server as in the file (PostgreSQL would put them last).
inline const QString kArchiveDateAndNumberOrder = QStringLiteral("DateT NULLS FIRST, R NULLS FIRST");

// Every archived call, by date and, within a day, by call number.
ArchiveQuery AllArchivedCalls();
// Calls of a date; std::nullopt when the typed text (blanks removed at both ends) is not a
// complete 'yyyy/mm/dd' of 10 characters. The searches list rows in the order they were written.
std::optional<ArchiveQuery> ArchiveByDate(const QString& typed);
// Calls whose number starts with the typed digits; an empty text lists all calls.
ArchiveQuery ArchiveByTel(const QString& typed);
// Calls whose first name starts with the typed text (blanks removed at both ends).
ArchiveQuery ArchiveByName(const QString& first_name);
// Calls whose first and family names start with the typed texts, as typed.
ArchiveQuery ArchiveByNameAndFamily(const QString& first_name, const QString& family);

}  // namespace cabdesk
