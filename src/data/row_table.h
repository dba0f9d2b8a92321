// The rows of a statement read at once into compact storage, for the grids that show a whole list
// (the driver list, the day's services, a driver's account). Reading through QSqlQuery costs a
// converted QString and a QVariant for every cell of every row, most of which no one looks at;
// here a row's texts are kept as the database gives them and a cell becomes a QVariant only when
// it is asked for (the rows on screen, the current row).
#pragma once

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/database.h"

namespace cabdesk {

class RowTable {
 public:
  int Rows() const { return rows_; }
  int Columns() const { return int(fields_.size()); }
  const QStringList& Fields() const { return fields_; }
  // The column of a field by name, regardless of case; -1 when there is none.
  int FieldIndex(const QString& name) const;
  // A cell as QSqlQuery gives it: qlonglong, double, QString, QByteArray, or a null QVariant.
  QVariant Value(int row, int column) const;

  // Filling (ReadRowTable): the field names, then each row's cells in order.
  void SetFields(QStringList fields) { fields_ = std::move(fields); }
  void AddNull() { cells_.push_back({kNull, 0, 0}); }
  void AddInt(qint64 v) { cells_.push_back({kInt, 0, uint64_t(v)}); }
  void AddReal(double v);
  void AddText(const char* utf8, int bytes) { AddBytes(kText, utf8, bytes); }
  void AddBlob(const char* data, int bytes) { AddBytes(kBlob, data, bytes); }
  void EndRow() { ++rows_; }
  // Moves the rows of `more` (read with the same fields) after these.
  void Append(RowTable&& more);

 private:
  enum Type : uint8_t { kNull, kInt, kReal, kText, kBlob };
  struct Cell {
    Type type;
    uint32_t bytes;  // kText, kBlob: length
    uint64_t value;  // kInt, kReal: the bits; kText, kBlob: where the bytes are (Bytes)
  };
  void AddBytes(Type type, const char* data, int bytes);
  const char* Bytes(const Cell& cell) const;

  // Cells and texts in blocks of a fixed size: a long list never moves what it has read, and no
  // block is large enough for the allocator to map and unmap pages for it on every read.
  static constexpr size_t kBlockBytes = 16 * 1024;
  QStringList fields_;
  std::deque<Cell> cells_;
  std::vector<std::unique_ptr<char[]>> blocks_;  // kBlockBytes each, or one long text alone
  char* filling_ = nullptr;                      // the block short texts go to
  size_t filled_ = 0;
  int rows_ = 0;
};

// Runs a statement with its binds and reads every row it returns. On SQLite the rows are stepped on
// the connection's own handle; on PostgreSQL they are read through libpq on the connection's own
// handle (data/row_table_pg.h), the cells the same as QtSql's; on any other backend, or while a
// result QtSql reads a row at a time is open on the server connection, through QtSql. Throws DbError.
RowTable ReadRowTable(const Database& db, const QString& sql, const Binds& binds = {});
// The same rows read through QtSql's QSqlQuery (RunKept), whatever the backend.
RowTable ReadRowTableThroughQtSql(const Database& db, const QString& sql, const Binds& binds = {});

// A read-only grid model over a RowTable: titles set with setHeaderData, the field names and a
// row's values as QSqlRecords (what the windows read from their current row).
class RowTableModel : public QAbstractTableModel {
 public:
  explicit RowTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Reads the statement's rows into the model (ReadRowTable). On a database error the model is
  // left empty and the error thrown on.
  void Fill(const Database& db, const QString& sql, const Binds& binds = {});
  // Reads the statement's first `first_rows` rows now; the rest come with fetchMore, each time
  // twice as many as before (up to 16,384), the statement run again past the rows already read (LIMIT/OFFSET):
  // a long list costs the reads of a few slices, and no statement stays open between them. Rows
  // equal in the statement's order (it ends with ORDER BY) are ordered by their row id.
  void FillSlices(const Database& db, const QString& sql, const Binds& binds, int first_rows);
  void SetTable(RowTable table);
  void Clear() { SetTable(RowTable()); }
  const RowTable& Table() const { return table_; }

  // The field names, without values; and one row's fields with its values.
  QSqlRecord record() const;
  QSqlRecord record(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
  // The next slice; a database error ends the list where it is.
  void fetchMore(const QModelIndex& parent = QModelIndex()) override;

 private:
  RowTable ReadSlice(const Database& db, int offset, int rows) const;

  RowTable table_;
  const Database* db_ = nullptr;  // while more slices are to come
  QString sql_;
  Binds binds_;
  int next_slice_ = 0;
  std::vector<QVariant> titles_;
};

}  // namespace cabdesk
