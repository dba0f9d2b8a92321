#include "calls/call_grid_widget.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

namespace cabdesk {

void SetUpCallGrid(QTableView* grid, QSqlQueryModel* model) {
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setTabKeyNavigation(false);
}

void LoadCallGrid(QTableView* grid, QSqlQueryModel* model, const Database& db, const QString& sql, const Binds& binds,
                  const QStringList& titles) {
  QSqlQuery q(db.Connection());
  const bool ok = db.IsOpen() && q.prepare(sql);
  if (ok) {
    for (const auto& [name, value] : binds) q.bindValue(name, value);
  }
  if (!ok || !q.exec()) {
    model->clear();
    throw DbError(q.lastError().text());
  }
  model->setQuery(std::move(q));
  while (model->canFetchMore()) model->fetchMore();
  for (int i = 0; i < model->columnCount(); ++i) {
    if (i < titles.size()) model->setHeaderData(i, Qt::Horizontal, titles.at(i));
    grid->setColumnHidden(i, i >= titles.size());
  }
  if (model->rowCount() > 0 && !grid->currentIndex().isValid()) grid->setCurrentIndex(model->index(0, 0));
}

}  // namespace cabdesk
