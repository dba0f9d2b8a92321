/*
 * Reads one field of the first Service row as text or as a whole number. Both number readers go
 * through the text reader, so a missing row and a NULL reach them as empty text and give no
 * number.
 */
#include "data/settings_record.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/database.h"

namespace cabdesk {

QString ReadSettingText(const Database& db, const QString& field) {
  // Double quotes are stripped from the field name so that it stays one quoted identifier.
  QSqlQuery q = db.Run(QStringLiteral("SELECT \"%1\" FROM Service LIMIT 1").arg(QString(field).remove(QLatin1Char('"'))));
  QString text;
  if (q.next() && !q.value(0).isNull()) text = q.value(0).toString();
  q.finish();
  return text;
}

std::optional<long long> ReadSettingInt(const Database& db, const QString& field) {
  const QString text = ReadSettingText(db, field).trimmed();
  bool ok = false;
  const long long v = text.toLongLong(&ok);
  if (ok) return v;
  // NUMERIC columns may hand back 12.0 for a whole number written as a real.
  const double d = text.toDouble(&ok);
  // "12.5" reads as a double but fails this test, so it gives no number.
  if (ok && d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
  return std::nullopt;
}

long long ReadSettingInt(const Database& db, const QString& field, long long fallback) {
  return ReadSettingInt(db, field).value_or(fallback);
}

}  // namespace cabdesk
