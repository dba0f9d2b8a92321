/*
 * A table model over GMR_Temp that learns its row count from ShowTickets and fetches rows by
 * ticket number, 256 to a page, only when the view asks for them. Up to eight pages are cached,
 * and the oldest page read is evicted first. data maps grid row n to ticket n+1 on page n/256 and
 * searches that page for the ticket. The caches are mutable so that the const data path can fill
 * them.
 */
#include "awards/ticket_pages.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "awards/award_words.h"
#include "data/database.h"

namespace cabdesk {

TicketPagesModel::TicketPagesModel(const Database& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

void TicketPagesModel::ShowTickets(qint64 count) {
  beginResetModel();
  // rowCount returns int, so negative counts become 0 and counts above the int range are capped.
  count_ = std::clamp<qint64>(count, 0, std::numeric_limits<int>::max());
  pages_.clear();
  recent_.clear();
  pages_read_ = 0;
  endResetModel();
}

int TicketPagesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(count_);
}

int TicketPagesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

const std::vector<TicketPagesModel::Row>* TicketPagesModel::Page(qint64 page) const {
  if (auto it = pages_.find(page); it != pages_.end()) return &it->second;
  std::vector<Row> rows;
  try {
    // Page p covers tickets p*256+1 through (p+1)*256; page 2, for example, reads tickets
    // 513..768.
    QSqlQuery q = db_.Run(QStringLiteral("SELECT R, Name FROM GMR_Temp WHERE R BETWEEN :P1 AND :P2 ORDER BY R"),
                          {{QStringLiteral(":P1"), page * kPageRows + 1}, {QStringLiteral(":P2"), (page + 1) * kPageRows}});
    while (q.next()) rows.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
  } catch (const DbError&) {
    // A failed read is not cached, so the next paint tries the page again; meanwhile the cell
    // stays empty.
    return nullptr;
  }
  ++pages_read_;
  recent_.push_back(page);
  // Eviction follows read order: a cache hit returns early and does not move its page in recent_.
  if (static_cast<int>(recent_.size()) > kKeptPages) {
    pages_.erase(recent_.front());
    recent_.erase(recent_.begin());
  }
  return &(pages_[page] = std::move(rows));
}

QVariant TicketPagesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= count_) return {};
  const qint64 ticket = index.row() + 1;
  // For example, row 600 asks page 2 for ticket 601.
  const std::vector<Row>* page = Page(index.row() / kPageRows);
  if (!page) return {};
  // The query orders by R, so the page is sorted. A ticket number missing from the page leaves the
  // cell empty.
  const auto it = std::lower_bound(page->begin(), page->end(), ticket, [](const Row& r, qint64 t) { return r.r < t; });
  if (it == page->end() || it->r != ticket) return {};
  return index.column() == 0 ? QVariant(it->r) : QVariant(it->name);
}

QVariant TicketPagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return section == 0 ? award_words::kColTicket : award_words::kColHolder;
}

}  // namespace cabdesk
