#include "data/stored_values.h"

#include <cmath>

namespace cabdesk {

QVariant StoredValue(const QVariant& value) {
  if (value.isNull()) return value;
  const int type = value.typeId();
  if (type != QMetaType::Double && type != QMetaType::Float) return value;
  const double d = value.toDouble();
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= kExactIntegers) {
    return QVariant(static_cast<qlonglong>(d));
  }
  return value;
}

QString StoredValueText(const QVariant& value) {
  if (value.isNull()) return QString();
  const QVariant v = StoredValue(value);
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    // The shortest text that reads back as the same double, without an exponent where the
    // number has one digit before the point (SQLite's own text of a real: up to 15 digits).
    return QString::number(v.toDouble(), 'g', 15);
  }
  return v.toString();
}

QVariant StoredValueModel::data(const QModelIndex& item, int role) const {
  const QVariant v = QSqlQueryModel::data(item, role);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return v;
  return StoredValue(v);
}

}  // namespace cabdesk
