// The rows a report prints: the statement a window shows, run again forward only so that rows
// stream through the renderer, or a list of rows held in memory.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "data/database.h"

class QSqlQueryModel;

namespace cabdesk {

class ReportRows {
 public:
  virtual ~ReportRows() = default;
  // Goes back to before the first row (a preview paints its pages more than once). False, with
  // Error() set, when the rows cannot be read.
  virtual bool Start() = 0;
  // Moves to the next row; false after the last.
  virtual bool Next() = 0;
  // Position of a field, compared without regard to case ("TimeO" finds "Timeo"); -1 if absent.
  virtual int IndexOf(const QString& field) const = 0;
  virtual QVariant Value(int index) const = 0;
  virtual QString Error() const { return {}; }
};

// A statement and its bound values, run forward only: only the current row is held.
class QueryRows : public ReportRows {
 public:
  QueryRows(QSqlDatabase connection, QString sql, Binds binds = {});
  QueryRows(const Database& db, QString sql, Binds binds = {});
  // The statement a grid's model shows, with the values bound when it ran.
  static QueryRows FromQuery(QSqlDatabase connection, const QSqlQuery& shown);
  static QueryRows FromModel(QSqlDatabase connection, const QSqlQueryModel& model);

  bool Start() override;
  bool Next() override;
  int IndexOf(const QString& field) const override;
  QVariant Value(int index) const override;
  QString Error() const override { return error_; }

 private:
  QSqlDatabase connection_;
  QString sql_;
  Binds named_;
  QVariantList positional_;
  QSqlQuery query_;
  QString error_;
};

// Rows held in memory: field names and one list of values per row.
class VectorRows : public ReportRows {
 public:
  VectorRows(QStringList fields, std::vector<QVariantList> rows)
      : fields_(std::move(fields)), rows_(std::move(rows)) {}
  bool Start() override {
    pos_ = -1;
    return true;
  }
  bool Next() override { return ++pos_ < static_cast<long>(rows_.size()); }
  int IndexOf(const QString& field) const override;
  QVariant Value(int index) const override;

 private:
  QStringList fields_;
  std::vector<QVariantList> rows_;
  long pos_ = -1;
};

}  // namespace cabdesk
