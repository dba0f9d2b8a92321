// Finding a record in a grid over a query model: after an add or an edit the list shows the
// record the operator just saved, so the next key (Del above all) acts on it.
#pragma once

#include <QString>
#include <QVariant>

class QSqlQueryModel;
class QTableView;

namespace cabdesk {

// Makes the first row whose `field` equals `value` current and selected, scrolled into view,
// reading more of the model as needed. False (selection unchanged) when no row matches.
bool SelectRecord(QTableView* grid, QSqlQueryModel* model, const QString& field, const QVariant& value);

}  // namespace cabdesk
