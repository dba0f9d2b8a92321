/*
 * Holds one read of a work report's services and serves it to the grid and the printout.
 * WorkReportRows wraps the table; in time mode it answers the TKS and TKM cells from its per-row
 * minutes instead of the stored values. WorkReportModel shares one immutable WorkReportRows object
 * and replaces it whole through SetRows. It keeps the column titles given by setHeaderData across
 * reloads that keep the same fields.
 */
#include "accounts/work_report_rows.h"

#include "calendar/jalali.h"
#include "data/stored_values.h"

namespace cabdesk {

WorkReportRows::WorkReportRows(RowTable table, bool money_mode, std::vector<qint64> work_minutes)
    : table_(std::move(table)), money_mode_(money_mode), minutes_(std::move(work_minutes)) {
  if (!money_mode_) {
    // Pads the minutes to one entry per row with -1, which means no time; a longer list is cut to
    // the row count. For example, 5 rows with 3 minutes leave rows 3 and 4 blank.
    minutes_.resize(size_t(table_.Rows()), -1);
    tks_ = table_.FieldIndex(QStringLiteral("TKS"));
    tkm_ = table_.FieldIndex(QStringLiteral("TKM"));
  }
}

QVariant WorkReportRows::Value(int row, int column) const {
  if (row < 0 || row >= table_.Rows() || column < 0 || column >= table_.Columns()) return {};
  // In time mode -1 reads as an empty string. Otherwise TKS gives the minutes as hh:mm through
  // MinutesToHHMM, and TKM gives the bare number, for example 135.
  if (!money_mode_ && (column == tks_ || column == tkm_)) {
    const qint64 m = minutes_[size_t(row)];
    if (m < 0) return QVariant(QString());
    return column == tks_ ? QVariant(MinutesToHHMM(m)) : QVariant(m);
  }
  return StoredValue(table_.Value(row, column));
}

void WorkReportModel::SetRows(std::shared_ptr<const WorkReportRows> rows) {
  // A null argument becomes an empty rows object, which keeps rows_ non-null for every other
  // member.
  if (!rows) rows = std::make_shared<const WorkReportRows>();
  beginResetModel();
  // Titles stay while the columns stay the same: a reload keeps the grid's headings.
  if (rows->Fields() != rows_->Fields()) titles_.clear();
  rows_ = std::move(rows);
  titles_.resize(size_t(rows_->Columns()));
  endResetModel();
}

int WorkReportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_->Rows(); }

int WorkReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_->Columns(); }

QVariant WorkReportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return rows_->Value(index.row(), index.column());
}

QVariant WorkReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < rows_->Columns()) {
    const QVariant& title = titles_[size_t(section)];
    return title.isValid() ? title : QVariant(rows_->Fields().at(section));
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool WorkReportModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
      section >= rows_->Columns()) {
    return false;
  }
  QVariant& title = titles_[size_t(section)];
  // Setting the same title again returns true without emitting headerDataChanged.
  if (title.isValid() && title == value) return true;
  title = value;
  Q_EMIT headerDataChanged(orientation, section, section);
  return true;
}

}  // namespace cabdesk
