#include "reports/report_rows.h"

#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include "data/pg_dialect.h"

namespace cabdesk {

QueryRows::QueryRows(QSqlDatabase connection, QString sql, Binds binds)
    : connection_(std::move(connection)), sql_(std::move(sql)), named_(std::move(binds)) {}

// Statements are written in the file's spelling; on a server they are rewritten as every statement
// the data layer runs is (a report of the leave list or an account would otherwise fail there).
QueryRows::QueryRows(const Database& db, QString sql, Binds binds)
    : QueryRows(db.Connection(), db.IsPostgres() ? pg::ToPostgres(sql) : std::move(sql), std::move(binds)) {}

QueryRows QueryRows::FromQuery(QSqlDatabase connection, const QSqlQuery& shown) {
  QueryRows rows(std::move(connection), shown.lastQuery());
  // Bound values in placeholder order; they are bound again by position.
  rows.positional_ = shown.boundValues();
  return rows;
}

QueryRows QueryRows::FromModel(QSqlDatabase connection, const QSqlQueryModel& model) {
  return FromQuery(std::move(connection), model.query());
}

bool QueryRows::Start() {
  error_.clear();
  query_.finish();
  query_ = QSqlQuery(connection_);
  // Forward only: the driver keeps no copy of the rows already read. Not on a server, where such a
  // result is read a row at a time and the next statement on the connection would cut it short.
  query_.setForwardOnly(connection_.driverName() != QLatin1String("QPSQL"));
  bool ok = query_.prepare(sql_);
  if (ok) {
    for (const auto& [name, value] : named_) query_.bindValue(name, value);
    for (int i = 0; i < positional_.size(); ++i) query_.bindValue(i, positional_[i]);
    ok = query_.exec();
  }
  if (!ok) {
    error_ = query_.lastError().text();
    return false;
  }
  return true;
}

bool QueryRows::Next() { return query_.isActive() && query_.next(); }

int QueryRows::IndexOf(const QString& field) const { return query_.record().indexOf(field); }

QVariant QueryRows::Value(int index) const { return index < 0 ? QVariant() : query_.value(index); }

int VectorRows::IndexOf(const QString& field) const {
  for (int i = 0; i < fields_.size(); ++i) {
    if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QVariant VectorRows::Value(int index) const {
  if (pos_ < 0 || pos_ >= static_cast<long>(rows_.size())) return {};
  const QVariantList& row = rows_[static_cast<size_t>(pos_)];
  return index >= 0 && index < row.size() ? row[index] : QVariant();
}

}  // namespace cabdesk
