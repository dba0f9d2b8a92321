// The services a work report shows, read once: the grid shows these rows, the totals are added
// from them and the printout prints them, so that the three agree whatever another desk writes
// in the meantime. In time mode each service's working time is its own (accounts/work_time.h):
// its `TKS` shows that time as 'hh:mm' and its `TKM` the minutes; an open service shows none.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "data/row_table.h"
#include "reports/report_rows.h"

namespace cabdesk {

class WorkReportRows {
 public:
  WorkReportRows() = default;
  // Money mode: the rows as read. Time mode: `work_minutes` holds each row's working minutes,
  // -1 for a service that has none (still open, or its times unreadable).
  WorkReportRows(RowTable table, bool money_mode, std::vector<qint64> work_minutes = {});

  int Rows() const { return table_.Rows(); }
  int Columns() const { return table_.Columns(); }
  const QStringList& Fields() const { return table_.Fields(); }
  // The column of a field, regardless of case; -1 when there is none.
  int FieldIndex(const QString& name) const { return table_.FieldIndex(name); }
  // A cell as the report shows and prints it.
  QVariant Value(int row, int column) const;

 private:
  RowTable table_;
  bool money_mode_ = true;
  std::vector<qint64> minutes_;
  int tks_ = -1;
  int tkm_ = -1;
};

// The grid's model over the rows shown. Titles are set with setHeaderData.
class WorkReportModel : public QAbstractTableModel {
 public:
  explicit WorkReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetRows(std::shared_ptr<const WorkReportRows> rows);
  void Clear() { SetRows(nullptr); }
  // The rows shown; never null.
  std::shared_ptr<const WorkReportRows> Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

 private:
  std::shared_ptr<const WorkReportRows> rows_ = std::make_shared<const WorkReportRows>();
  std::vector<QVariant> titles_;
};

// The rows shown, as a printout's rows.
class WorkReportPrintRows : public ReportRows {
 public:
  explicit WorkReportPrintRows(std::shared_ptr<const WorkReportRows> rows) : rows_(std::move(rows)) {}
  bool Start() override {
    pos_ = -1;
    return true;
  }
  bool Next() override { return ++pos_ < rows_->Rows(); }
  int IndexOf(const QString& field) const override { return rows_->FieldIndex(field); }
  QVariant Value(int index) const override { return rows_->Value(pos_, index); }

 private:
  std::shared_ptr<const WorkReportRows> rows_;
  int pos_ = -1;
};

}  // namespace cabdesk
