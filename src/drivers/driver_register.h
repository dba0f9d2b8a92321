// The driver register (table R_AS) as the driver list and the status board see it: the rows, the
// counts by status, the statements behind the list, the searches and the deletion of a driver.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "data/database.h"

class QSqlRecord;

namespace cabdesk {

// Why the driver list is open; the opener passes it with the opening call.
enum class DriverWindowPurpose {
  kNone,
  kManage,               // the register itself: Enter edits
  kPickForQueues,        // give the driver a day turn
  kPickForNightQueue,    // put an absent driver on the night queue
  kPickForLeave,         // send a ready driver on leave
  kPickForSettlement,    // the driver settlement window takes code and name
  kPickForDriverReport,  // the driver work report takes code and name
};

bool IsPickingPurpose(DriverWindowPurpose purpose);

// One row of R_AS.
struct DriverRow {
  qint64 r = 0;
  QString code, name, family, np, sh_sh, type, color, number_m, number_g, tel, tel2, address, num_b, tp_b,
      tarekh_h, vazeat, komo, malek, t1, t2;
  qint64 temp = 0;
  // Name + " " + Family, as queues, settlements and reports show a driver.
  QString DisplayName() const { return name + QLatin1Char(' ') + family; }
};

DriverRow DriverRowFromRecord(const QSqlRecord& record);
std::optional<DriverRow> FindDriverByCode(const Database& db, const QString& code);

// A statement with its binds, ready for Database::Run.
struct DriverStatement {
  QString sql;
  Binds binds;
};

// The status board: drivers absent, ready, on a service, on leave, and all of them.
struct DriverCounts {
  int absent = 0;
  int ready = 0;
  int on_service = 0;
  int on_leave = 0;
  int all = 0;
};
DriverCounts CountDrivers(const Database& db);
// Drivers with one status word; every driver when `status` is empty.
int CountDriversWithStatus(const Database& db, const QString& status);

// The list shown on opening and after every change, by purpose, and its caption.
DriverStatement DriverListStatement(DriverWindowPurpose purpose);
QString DriverListCaption(DriverWindowPurpose purpose);
// The list of one status board button (`status` empty: all drivers) and its caption.
DriverStatement StatusFilterStatement(const QString& status);
QString StatusFilterCaption(const QString& status);

// The three search boxes. Each search is a prefix match of what was typed, bound as a parameter
// and matched regardless of letter and digit forms. The code and name texts are trimmed, the
// family text is used as typed; the family search also takes the name box as a prefix.
enum class DriverSearchBox { kCode, kName, kFamily };
struct DriverSearch {
  DriverSearchBox box = DriverSearchBox::kName;
  QString code_text;
  QString name_text;
  QString family_text;
  QString status;  // empty: every status
};
DriverStatement DriverSearchStatement(const DriverSearch& search);
// The status a search is restricted to: the list's own status for the pickers that may offer only
// absent (night queue) or ready (leave) drivers, otherwise the status board's filter.
QString SearchStatusFor(DriverWindowPurpose purpose, const QString& status_filter);

// Where the list goes after it is reloaded.
enum class PositionRule { kFirst, kLast, kRemembered };

// State of the driver list that outlives each opening: the status board's filter and the
// position rule with its remembered row.
struct DriverBoardState {
  QString status_filter;
  PositionRule position = PositionRule::kFirst;
  int remembered_row = 0;
};
// The row the list goes to after reloading `row_count` rows (-1 when the list is empty).
int RowForPositionRule(const DriverBoardState& state, int row_count);

// DeleteDriver: only an absent driver with a settled balance is deleted, together with his
// settlement history and his night and day queue rows, all in one transaction.
enum class DeleteDriverResult { kDeleted, kNotAbsent, kNotSettled, kNotFound, kFailed };
bool StatusAllowsDelete(const DriverRow& row);
DeleteDriverResult DeleteDriver(Database& db, const QString& code);

}  // namespace cabdesk
