/*
 * Finds and selects a saved record in a table view. Each SelectRecord overload turns the field
 * name into a column through its model's record or table, then hands it to SelectRow, which walks
 * the rows and fetches more as it goes. SavedRecord must be built before the editor saves, because
 * it notes a row id at that point. Key is called afterwards and reads the key field back through
 * that row id.
 */
#include "ui/grid_rows.h"

#include "data/database.h"
#include "data/row_table.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QItemSelectionModel>
#include <QTableView>

namespace cabdesk {

namespace {

bool SelectRow(QTableView* grid, QAbstractItemModel* model, int column, const QVariant& value) {
  // An unknown field gives a negative column, and an invalid value can match nothing, so both fail
  // before any fetching.
  if (column < 0 || !value.isValid()) return false;
  for (int row = 0;; ++row) {
    while (row >= model->rowCount() && model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    if (row >= model->rowCount()) return false;
    // Compared as strings, so an integer 12 and the text "12" match.
    if (model->index(row, column).data().toString() == value.toString()) {
      // Keep the column the operator was on, or the first one shown.
      int shown = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
      while (shown < model->columnCount() - 1 && grid->isColumnHidden(shown)) ++shown;
      const QModelIndex index = model->index(row, shown);
      grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      grid->scrollTo(index);
      return true;
    }
  }
}

}  // namespace

bool SelectRecord(QTableView* grid, QSqlQueryModel* model, const QString& field, const QVariant& value) {
  return SelectRow(grid, model, model->record().indexOf(field), value);
}

bool SelectRecord(QTableView* grid, RowTableModel* model, const QString& field, const QVariant& value) {
  return SelectRow(grid, model, model->Table().FieldIndex(field), value);
}

SavedRecord::SavedRecord(const Database& db, QString table, QString key_field, const QVariant& edited_key)
    : db_(db), table_(std::move(table)), key_field_(std::move(key_field)), editing_(edited_key.isValid()) {
  // Table and field names are the program's own; only the key is a value, and it is bound.
  try {
    // An edit notes the lowest row id holding the key. An add notes the highest row id, or 0 when
    // the table is empty.
    row_id_ = editing_ ? db_.Scalar(QStringLiteral("select rowid from %1 where %2=:P1 order by rowid limit 1")
                                        .arg(table_, key_field_),
                                    {{QStringLiteral(":P1"), edited_key}})
                       : db_.Scalar(QStringLiteral("select coalesce(max(rowid),0) from %1").arg(table_));
  } catch (const DbError&) {
    // An invalid row id makes Key give an invalid value.
    row_id_ = QVariant();
  }
}

QVariant SavedRecord::Key() const {
  if (!row_id_.isValid() || row_id_.isNull()) return {};
  try {
    // For an add this is the newest row above the noted maximum. For example, with 40 noted and
    // rows 41 and 42 added, row 42's key is given.
    const QString sql = editing_ ? QStringLiteral("select %2 from %1 where rowid=:P1")
                                 : QStringLiteral("select %2 from %1 where rowid>:P1 order by rowid desc limit 1");
    return db_.Scalar(sql.arg(table_, key_field_), {{QStringLiteral(":P1"), row_id_}});
  } catch (const DbError&) {
    return {};
  }
}

}  // namespace cabdesk
