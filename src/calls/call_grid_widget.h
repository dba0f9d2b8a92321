// The read-only grids of the call windows: whole rows selected, the usual column titles, rows
// read completely so no statement stays open on the connection.
#pragma once

#include <QStringList>

#include "data/database.h"

class QSqlQueryModel;
class QTableView;

namespace cabdesk {

// Whole-row, single selection, no editing, selection kept visible.
void SetUpCallGrid(QTableView* grid, QSqlQueryModel* model);
// Runs the statement into the model and titles its first columns; the columns after the titled
// ones stay hidden. Throws DbError (the model is then empty).
void LoadCallGrid(QTableView* grid, QSqlQueryModel* model, const Database& db, const QString& sql, const Binds& binds,
                  const QStringList& titles);

}  // namespace cabdesk
