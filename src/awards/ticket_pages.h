// The ticket grid's model: "Select * From GMR_Temp ORDER BY R" shown a page at a time. The row
// count is known at once (the tickets are numbered 1..N) and only the pages the grid paints are
// read, by ticket number, so a million tickets show their first rows at once.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <vector>

namespace cabdesk {
class Database;

class TicketPagesModel : public QAbstractTableModel {
 public:
  static constexpr int kPageRows = 256;
  static constexpr int kKeptPages = 8;

  TicketPagesModel(const Database& db, QObject* parent = nullptr);

  // Shows tickets 1..count (0 empties the grid). Column titles: "رديف", "نام افراد داراي امتياز".
  void ShowTickets(qint64 count);
  qint64 Count() const { return count_; }
  // Pages read since the last ShowTickets.
  int PagesRead() const { return pages_read_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct Row {
    qint64 r = 0;
    QString name;
  };
  const std::vector<Row>* Page(qint64 page) const;

  const Database& db_;
  qint64 count_ = 0;
  mutable std::map<qint64, std::vector<Row>> pages_;
  mutable std::vector<qint64> recent_;
  mutable int pages_read_ = 0;
};

}  // namespace cabdesk
