// The rows a grid shows, as a printout's rows: a bill or a history is printed as it is on the
// screen, with the total the window shows, even when another desk has changed the table since.
#pragma once

#include <QAbstractItemModel>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "reports/report_rows.h"

namespace cabdesk {

// The column names of "Select a, b, c From ...", in order.
inline QStringList SelectedColumns(const QString& select_sql) {
  static const QRegularExpression list(QStringLiteral(R"(^\s*select\s+(.*?)\s+from\s)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  QStringList names;
  const QRegularExpressionMatch m = list.match(select_sql);
  if (!m.hasMatch()) return names;
  for (const QString& n : m.captured(1).split(QLatin1Char(','))) names << n.trimmed();
  return names;
}

// Every row of `model` with its stored values (the edit role), its columns named as `select_sql`
// names them.
inline VectorRows ShownRows(const QAbstractItemModel& model, const QString& select_sql) {
  const QStringList fields = SelectedColumns(select_sql);
  std::vector<QVariantList> rows;
  rows.reserve(static_cast<size_t>(model.rowCount()));
  for (int r = 0; r < model.rowCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < fields.size(); ++c) row << model.index(r, c).data(Qt::EditRole);
    rows.push_back(std::move(row));
  }
  return VectorRows(fields, std::move(rows));
}

}  // namespace cabdesk
