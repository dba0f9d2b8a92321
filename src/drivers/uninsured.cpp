/*
 * Builds the statement that lists drivers in R_AS whose TP_B is before the working date or NULL,
 * ordered by r. It also runs that statement to return each row's Code, Name, Family and TP_B as
 * trimmed text.
 */
#include "drivers/uninsured.h"

#include <QSqlQuery>

namespace cabdesk {

std::pair<QString, Binds> UninsuredQuery(const QString& work_date) {
  // A missing date (NULL) is as uninsured as one left blank in the editor.
  return {QStringLiteral("Select * From R_AS where TP_B<:P1 or TP_B IS NULL ORDER BY r"),
          {{QStringLiteral(":P1"), work_date}}};
}

std::vector<UninsuredDriver> UninsuredDrivers(const Database& db, const QString& work_date) {
  // The grid and the printout share this statement and its binds, so both select drivers by the
  // same rule.
  const auto [sql, binds] = UninsuredQuery(work_date);
  std::vector<UninsuredDriver> rows;
  QSqlQuery q = db.Run(sql, binds);
  while (q.next()) {
    rows.push_back({q.value(QStringLiteral("Code")).toString().trimmed(), q.value(QStringLiteral("Name")).toString().trimmed(),
                    q.value(QStringLiteral("Family")).toString().trimmed(),
                    q.value(QStringLiteral("TP_B")).toString().trimmed()});
  }
  q.finish();
  return rows;
}

}  // namespace cabdesk
