#include "calls/call_archive_pages.h"

#include <limits>

#include "data/database.h"

namespace cabdesk {
namespace {

const QString kSelect =
    QStringLiteral("SELECT Line, DateT, TimeT, TelT, CodeT, NameT, FamilyT, R, rowid From Arshive");

}  // namespace

ArchivePages::ArchivePages(QObject* parent) : QAbstractTableModel(parent) {}

QString ArchivePages::PageSql(bool from_key, bool by_offset) const {
  QStringList where;
  QString from;
  QString order;
  if (query_.order == ArchiveOrder::kDateAndNumber) {
    from = QStringLiteral(" INDEXED BY ix_archive_date_r");
    // As AllArchivedCalls orders (rows without a date or number first, on a server too), so the
    // rows after a page's last row are those past its key.
    order = QStringLiteral(" ORDER BY ") + kArchiveDateAndNumberOrder + QStringLiteral(", rowid");
    // The day's rows before the key are passed over inside the index; the next day starts at once.
    if (from_key && !by_offset) {
      where << QStringLiteral("DateT >= :K1 AND (DateT > :K1 OR R > :K2 OR (R = :K2 AND rowid > :K3))");
    }
  } else {
    from = through_range_ ? QStringLiteral(" INDEXED BY ") + query_.range_index : QStringLiteral(" NOT INDEXED");
    order = QStringLiteral(" ORDER BY rowid");
    if (through_range_) where << query_.range;
    if (!query_.condition.isEmpty()) where << query_.condition;
    if (from_key) where << QStringLiteral("rowid > :K3");
  }
  const QString limit = QStringLiteral(" LIMIT %1").arg(kPageRows);
  if (through_range_) {
    // The page's rows are chosen inside the range's index (it holds every column the condition
    // reads); only the chosen rows are then read from the table.
    return kSelect + QStringLiteral(" WHERE rowid IN (SELECT rowid FROM Arshive") + from + QStringLiteral(" WHERE ") +
           where.join(QStringLiteral(" AND ")) + order + limit + QStringLiteral(")") + order;
  }
  QString sql = kSelect + from;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  sql += order + limit;
  if (by_offset) sql += QStringLiteral(" OFFSET :K4");
  return sql;
}

// The rows of the search between the row ids walked so far and the next kWalkRows, up to a page;
// empty parts of the archive are passed over until a row is found or the archive ends.
RowTable ArchivePages::ReadWalk() {
  const QString sql = kSelect + QStringLiteral(" NOT INDEXED WHERE rowid > :K3 AND rowid <= :K5 AND ") +
                      query_.condition + QStringLiteral(" ORDER BY rowid LIMIT %1").arg(kPageRows);
  for (;;) {
    const qint64 to = walked_to_ + kWalkRows;
    Binds binds = query_.binds;
    binds.emplace_back(QStringLiteral(":K3"), walked_to_);
    binds.emplace_back(QStringLiteral(":K5"), to);
    RowTable page = ReadRows(sql, binds);
    if (page.Rows() == kPageRows) {
      walked_to_ = LastRowid(page);
      at_end_ = false;
      return page;
    }
    walked_to_ = to;
    if (to >= last_rowid_) last_rowid_ = db_->ScalarKept(QStringLiteral("SELECT max(rowid) FROM Arshive")).toLongLong();
    at_end_ = to >= last_rowid_;
    if (page.Rows() > 0 || at_end_) return page;
  }
}

RowTable ArchivePages::ReadPage() {
  if (walking_) return ReadWalk();
  const int last = rows_.Rows() - 1;
  const bool from_key = last >= 0;
  // A row without a date or number has no place to continue from: the page is counted off.
  const bool by_offset = from_key && query_.order == ArchiveOrder::kDateAndNumber &&
                         (rows_.Value(last, kDate).isNull() || rows_.Value(last, kR).isNull());
  Binds binds = query_.binds;
  if (through_range_) binds.insert(binds.end(), query_.range_binds.begin(), query_.range_binds.end());
  if (from_key && !by_offset) {
    if (query_.order == ArchiveOrder::kDateAndNumber) {
      binds.emplace_back(QStringLiteral(":K1"), rows_.Value(last, kDate));
      binds.emplace_back(QStringLiteral(":K2"), rows_.Value(last, kR));
    }
    binds.emplace_back(QStringLiteral(":K3"), LastRowid(rows_));
  }
  if (by_offset) binds.emplace_back(QStringLiteral(":K4"), qint64(rows_.Rows()));
  return ReadRows(PageSql(from_key, by_offset), binds);
}

RowTable ArchivePages::ReadRows(const QString& sql, const Binds& binds) const {
  // Stepped directly on the connection's handle, the statement kept prepared (data/row_table.h).
  return ReadRowTable(*db_, sql, binds);
}

void ArchivePages::Show(const Database& db, const ArchiveQuery& query) {
  beginResetModel();
  db_ = &db;
  query_ = query;
  rows_ = RowTable();
  at_end_ = true;
  through_range_ = false;
  walking_ = false;
  walked_to_ = std::numeric_limits<qint64>::min();
  last_rowid_ = 0;
  try {
    if (query_.order == ArchiveOrder::kStored && !query_.range.isEmpty()) {
      // How many rows the range holds, counted up to kFewRows in the range's index alone (the
      // search's condition costs far more a row than the index's own order, and a range of many
      // rows that few match would be read whole before the first page).
      const QVariant held = db.ScalarKept(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Arshive INDEXED BY %1 "
                                                         "WHERE %2 LIMIT %3) AS held")
                                              .arg(query_.range_index, query_.range)
                                              .arg(kFewRows),
                                          query_.range_binds);
      through_range_ = held.toInt() < kFewRows;
    }
    walking_ = query_.order == ArchiveOrder::kStored && !through_range_ && !query_.condition.isEmpty();
    if (walking_) walked_to_ = db.ScalarKept(QStringLiteral("SELECT coalesce(min(rowid), 1) - 1 FROM Arshive")).toLongLong();
    rows_ = ReadPage();
    if (!walking_) at_end_ = rows_.Rows() < kPageRows;
  } catch (...) {
    rows_ = RowTable();
    at_end_ = true;
    endResetModel();
    throw;
  }
  endResetModel();
}

bool ArchivePages::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !at_end_; }

void ArchivePages::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || at_end_ || !db_) return;
  RowTable page;
  try {
    page = ReadPage();
  } catch (const DbError&) {
    at_end_ = true;
    return;
  }
  if (!walking_) at_end_ = page.Rows() < kPageRows;
  if (page.Rows() == 0) return;
  const int first = rows_.Rows();
  beginInsertRows(QModelIndex(), first, first + page.Rows() - 1);
  rows_.Append(std::move(page));
  endInsertRows();
}

int ArchivePages::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.Rows(); }

int ArchivePages::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant ArchivePages::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.Rows() || index.column() > kFamily) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return rows_.Value(index.row(), index.column());
}

QVariant ArchivePages::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size()) {
    return titles_.at(section);
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace cabdesk
