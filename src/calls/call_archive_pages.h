// The archive grid's rows, read a page at a time as the grid scrolls (canFetchMore/fetchMore):
// opening or searching reads one page, whatever the archive's size, and only the pages scrolled
// to are held. Each page continues from the last row read (its key in the list's order), through
// an index, so a page costs the same at the start and at the end of a year.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "calls/call_archive.h"
#include "data/row_table.h"

namespace cabdesk {

class ArchivePages : public QAbstractTableModel {
 public:
  // Rows read at a time.
  static constexpr int kPageRows = 200;
  // A search whose range holds fewer rows than this reads them through the range's index and
  // sorts them into the written order; from this many on the rows are walked in the written
  // order and tested, which finds a page's worth early.
  static constexpr int kFewRows = 4000;
  // A walk tests at most this many row ids for a page: a page of a rare match ends early with the
  // rows found so far, and the grid asks for the next part when it wants more.
  static constexpr qint64 kWalkRows = 16384;

  explicit ArchivePages(QObject* parent = nullptr);

  // Titles of the seven columns: Line, DateT, TimeT, TelT, CodeT, NameT, FamilyT.
  void SetTitles(const QStringList& titles) { titles_ = titles; }
  // Lists the query's calls: the first page is read now. Throws DbError (the list is then empty).
  void Show(const Database& db, const ArchiveQuery& query);
  const ArchiveQuery& Shown() const { return query_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  // Reads the next page; a database error ends the list where it is.
  void fetchMore(const QModelIndex& parent) override;

 private:
  // The columns of kSelect: the seven shown, then R and the row id (the key a page continues
  // from).
  enum Column { kLine, kDate, kTime, kTel, kCode, kName, kFamily, kR, kRowid };
  RowTable ReadPage();
  RowTable ReadWalk();
  RowTable ReadRows(const QString& sql, const Binds& binds) const;
  QString PageSql(bool from_key, bool by_offset) const;
  qint64 LastRowid(const RowTable& rows) const { return rows.Value(rows.Rows() - 1, kRowid).toLongLong(); }

  const Database* db_ = nullptr;
  ArchiveQuery query_;
  bool through_range_ = false;
  bool at_end_ = true;
  bool walking_ = false;    // the search tests the rows in the written order, kWalkRows at a time
  qint64 walked_to_ = 0;    // the highest row id the walk has tested
  qint64 last_rowid_ = 0;   // the highest row id when last looked
  // Every row read so far, kept as the database gave it: a cell becomes a QVariant only when the
  // grid asks for it (the rows in view).
  RowTable rows_;
  QStringList titles_;
};

}  // namespace cabdesk
