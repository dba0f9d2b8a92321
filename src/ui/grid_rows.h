// Finding a record in a grid over a query model: after an add or an edit the list shows the
// record the operator just saved, so the next key (Del above all) acts on it.
#pragma once

#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class Database;
class RowTableModel;

// Makes the first row whose `field` equals `value` current and selected, scrolled into view,
// reading more of the model as needed. False (selection unchanged) when no row matches.
bool SelectRecord(QTableView* grid, QSqlQueryModel* model, const QString& field, const QVariant& value);
bool SelectRecord(QTableView* grid, RowTableModel* model, const QString& field, const QVariant& value);

// Which record an editor saved, so the list can select it afterwards. Made before the editor
// opens: for an edit with the edited record's key (the record is followed by its row id, so a
// changed key is still found), for an add without one (a row id above the highest one at the
// start marks the record added).
class SavedRecord {
 public:
  SavedRecord(const Database& db, QString table, QString key_field, const QVariant& edited_key = {});
  // The saved record's `key_field` now; invalid when nothing was added or the record is gone.
  QVariant Key() const;

 private:
  const Database& db_;
  QString table_;
  QString key_field_;
  bool editing_;
  QVariant row_id_;  // the edited record's row id, or the highest row id before an add
};

}  // namespace cabdesk
