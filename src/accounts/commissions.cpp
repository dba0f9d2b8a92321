/*
 * Builds the queries behind the commissions window over the R_AS table and reads the debt
 * threshold from settings field "15". The due list and DriverCommissionDue apply the same rule:
 * Komo at or above the threshold, with Malek set to the owed state.
 */
#include "accounts/commissions.h"

#include "accounts/driver_balance_words.h"
#include "data/settings_record.h"

namespace cabdesk {

namespace {
// Both lists select these same columns in the same order, so the grid's fixed headings line up
// with either list.
const QString kColumns = QStringLiteral("Code, Name, Family, Komo, Malek");
}

long long ReadDebtThreshold(const Database& db) { return ReadSettingInt(db, QStringLiteral("15"), 0); }

GridQuery DueCommissionsQuery(long long debt_threshold) {
  return {QStringLiteral("Select %1 From R_AS Where Komo>=:P1 and Malek=:P2 ORDER BY r").arg(kColumns),
          {{QStringLiteral(":P1"), debt_threshold}, {QStringLiteral(":P2"), words::kMalekDriverOwes}}};
}

GridQuery AllDriversCommissionsQuery() {
  return {QStringLiteral("Select %1 From R_AS ORDER BY r").arg(kColumns), {}};
}

bool DriverCommissionDue(const Database& db, const QString& driver_code, long long debt_threshold) {
  return db.Exists(QStringLiteral("Select Code From R_AS Where Komo>=:P1 and Code=:P2 and Malek=:P3 ORDER BY r"),
                   {{QStringLiteral(":P1"), debt_threshold},
                    {QStringLiteral(":P2"), driver_code.trimmed()},
                    {QStringLiteral(":P3"), words::kMalekDriverOwes}});
}

}  // namespace cabdesk
