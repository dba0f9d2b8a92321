/*
 * Reads a statement's result into a RowTable, a flat row-major array of fixed-size cells whose
 * texts and blobs live in byte blocks the table owns, and shows that table to Qt views through
 * RowTableModel. ReadRowTable chooses the path: it steps a statement kept prepared on the
 * connection when the Database holds a SQLite handle, tries the server reader next, and falls back
 * to Qt SQL's kept query. RowTableModel either fills once or fills in slices: FillSlices reads the
 * first rows with LIMIT and OFFSET, then fetchMore reads growing slices as the view asks, stopping
 * at a short slice or an error. Column titles survive a reload while the field names stay the
 * same.
 */
#include "data/row_table.h"
#include "data/row_table_pg.h"

#include "data/stored_values.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <cstring>
#include <algorithm>
#include <memory>

namespace cabdesk {

// ---- RowTable ----

int RowTable::FieldIndex(const QString& name) const {
  // Case is ignored and the first match wins; -1 when no field has the name.
  for (int i = 0; i < fields_.size(); ++i) {
    if (fields_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void RowTable::AddReal(double v) {
  // The double's bits are stored unchanged in the 64-bit value, and Value copies them back.
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  cells_.push_back({kReal, 0, bits});
}

void RowTable::AddBytes(Type type, const char* data, int bytes) {
  const size_t n = bytes > 0 ? size_t(bytes) : 0;
  char* at = nullptr;
  // A value longer than a quarter of a block gets an exact-size block of its own and leaves the
  // filling block as it is; shorter values are packed one after another.
  if (n > kBlockBytes / 4) {
    blocks_.push_back(std::make_unique<char[]>(n));  // a long text has a block of its own
    at = blocks_.back().get();
  } else {
    // A new block is started when none is filling or the value does not fit in what is left; the
    // rest of the old block stays unused.
    if (!filling_ || filled_ + n > kBlockBytes) {
      blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
      filling_ = blocks_.back().get();
      filled_ = 0;
    }
    at = filling_ + filled_;
    filled_ += n;
  }
  if (n > 0) std::memcpy(at, data, n);
  // The cell holds the byte count and the address; growing the vector moves only the owning
  // pointers, not the bytes, so the address stays valid.
  cells_.push_back({type, uint32_t(n), uint64_t(reinterpret_cast<uintptr_t>(at))});
}

const char* RowTable::Bytes(const Cell& cell) const { return reinterpret_cast<const char*>(uintptr_t(cell.value)); }

void RowTable::Append(RowTable&& more) {
  if (more.rows_ == 0) return;
  // An empty table with no fields takes the other table's names; otherwise this table's names are
  // kept.
  if (rows_ == 0 && fields_.isEmpty()) fields_ = more.fields_;
  cells_.insert(cells_.end(), more.cells_.begin(), more.cells_.end());
  // The cells point into the blocks, which move here unchanged.
  for (auto& block : more.blocks_) blocks_.push_back(std::move(block));
  rows_ += more.rows_;
  // Leaves more empty, its blocks now belonging to this table.
  more = RowTable();
}

QVariant RowTable::Value(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= Columns()) return {};
  // Row-major order: row 2, column 1 of a 3-column table is cell 7.
  const Cell& c = cells_[size_t(row) * size_t(Columns()) + size_t(column)];
  switch (c.type) {
    // A null comes back as a null QVariant typed QString.
    case kNull: return QVariant(QMetaType::fromType<QString>());
    case kInt: return QVariant(qlonglong(int64_t(c.value)));
    case kReal: {
      double d = 0;
      std::memcpy(&d, &c.value, sizeof d);
      return QVariant(d);
    }
    // Texts are stored as UTF-8 and decoded again on every read.
    case kText: return QVariant(QString::fromUtf8(Bytes(c), qsizetype(c.bytes)));
    case kBlob: return QVariant(QByteArray(Bytes(c), qsizetype(c.bytes)));
  }
  return {};
}

// ---- reading ----

namespace {

sqlite3* SqliteHandle(const Database& db) {
  // A PostgreSQL Database yields no handle, so its reads take the server paths.
  if (db.IsPostgres()) return nullptr;
  const QVariant v = db.Connection().driver()->handle();
  // The driver's handle is used only when its type name shows a SQLite connection.
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

}  // namespace

// True for an invalid or null variant, and for a null string, byte array, date, time or date-time
// held inside a valid one; an empty but non-null string is not null.
bool BindsAsNull(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
  }
}

namespace {

int Bind(sqlite3_stmt* stmt, int index, const QVariant& v) {
  if (BindsAsNull(v)) return sqlite3_bind_null(stmt, index);
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      // Every integer type and bool binds as a 64-bit SQLite integer, with true as 1.
      return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is gone once the
      // function returns.
      return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
      // Every other type binds as its toString() text in UTF-8.
      const QByteArray text = v.toString().toUtf8();
      return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

// The parameter's position in the statement: its name as written, else regardless of case.
int ParameterIndex(sqlite3_stmt* stmt, const QString& name) {
  // A name without the leading colon gets one: "Id" is looked up as ":Id".
  const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
  if (const int i = sqlite3_bind_parameter_index(stmt, key.constData()); i > 0) return i;
  for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
    const char* p = sqlite3_bind_parameter_name(stmt, i);
    if (p && qstricmp(p, key.constData()) == 0) return i;
  }
  // 0 means not found, since SQLite numbers its parameters from 1.
  return 0;
}

// Leaves a kept statement as it was found: reset, nothing bound.
int ResetKept(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  return sqlite3_clear_bindings(stmt);
}

RowTable ReadSqlite(const Database& db, sqlite3* h, const QString& sql, const Binds& binds) {
  // Prepared once on the connection (Database::KeptSqlite): the account and list windows run the
  // same few texts again and again, and preparing cost as much as stepping their rows.
  sqlite3_stmt* raw = db.KeptSqlite(h, sql);
  if (!raw) throw DbError(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(h)), sql));
  // The reset and the clearing of bindings run however the read ends, a throw included, so the
  // kept statement is ready for the next caller.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, ResetKept);
  for (const auto& [name, value] : binds) {
    const int index = ParameterIndex(raw, name);
    // A bind that names no parameter of the statement throws rather than being ignored.
    if (index <= 0 || Bind(raw, index, value) != SQLITE_OK) {
      throw DbError(QStringLiteral("cannot bind %1\n%2").arg(name, sql));
    }
  }
  RowTable table;
  const int columns = sqlite3_column_count(raw);
  QStringList fields;
  for (int c = 0; c < columns; ++c) fields << QString::fromUtf8(sqlite3_column_name(raw, c));
  table.SetFields(fields);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      // Each value is stored as the type SQLite reports for that row, so one column can hold
      // different types in different rows.
      switch (sqlite3_column_type(raw, c)) {
        case SQLITE_INTEGER: table.AddInt(sqlite3_column_int64(raw, c)); break;
        case SQLITE_FLOAT: table.AddReal(sqlite3_column_double(raw, c)); break;
        case SQLITE_NULL: table.AddNull(); break;
        case SQLITE_BLOB: {
          const char* data = static_cast<const char*>(sqlite3_column_blob(raw, c));
          table.AddBlob(data, sqlite3_column_bytes(raw, c));
          break;
        }
        default: {
          // Read with its byte length, so zero bytes inside the text are kept.
          const char* data = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
          table.AddText(data, sqlite3_column_bytes(raw, c));
          break;
        }
      }
    }
    table.EndRow();
  }
  // Any end other than SQLITE_DONE throws, carrying SQLite's message and the statement.
  if (rc != SQLITE_DONE) throw DbError(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(h)), sql));
  return table;
}

}  // namespace

RowTable ReadRowTableThroughQtSql(const Database& db, const QString& sql, const Binds& binds) {
  // Kept prepared: on a server one round trip a read, where a statement prepared for the read
  // alone takes three (prepare, run, deallocate).
  KeptQuery kept = db.RunKept(sql, binds);
  QSqlQuery& q = *kept;
  RowTable table;
  const QSqlRecord rec = q.record();
  QStringList fields;
  for (int c = 0; c < rec.count(); ++c) fields << rec.fieldName(c);
  table.SetFields(fields);
  while (q.next()) {
    for (int c = 0; c < rec.count(); ++c) {
      // A server's whole numbers as the file keeps them (data/stored_values.h).
      const QVariant v = StoredValue(q.value(c));
      // Tested after StoredValue, so a null string from the server is stored as null rather than
      // as empty text.
      if (BindsAsNull(v)) {
        table.AddNull();
        continue;
      }
      switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
          table.AddInt(v.toLongLong());
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          table.AddReal(v.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray b = v.toByteArray();
          table.AddBlob(b.constData(), int(b.size()));
          break;
        }
        default: {
          // Any other type, dates included, is stored as its string form in UTF-8.
          const QByteArray t = v.toString().toUtf8();
          table.AddText(t.constData(), int(t.size()));
          break;
        }
      }
    }
    table.EndRow();
  }
  // Tells the driver no more rows will be fetched until the query runs again.
  q.finish();
  return table;
}

RowTable ReadRowTable(const Database& db, const QString& sql, const Binds& binds) {
  // SQLite is read directly; otherwise ReadRowTableOnServer is tried, and when it returns false
  // the read goes through Qt SQL.
  if (sqlite3* h = SqliteHandle(db)) return ReadSqlite(db, h, sql, binds);
  RowTable table;
  if (ReadRowTableOnServer(db, sql, binds, &table)) return table;
  return ReadRowTableThroughQtSql(db, sql, binds);
}

// ---- RowTableModel ----

namespace {
constexpr int kLongestSlice = 16384;
}  // namespace

// On any failure the model is left empty and the error passes on to the caller.
void RowTableModel::Fill(const Database& db, const QString& sql, const Binds& binds) {
  try {
    SetTable(ReadRowTable(db, sql, binds));
  } catch (...) {
    Clear();
    throw;
  }
}

void RowTableModel::FillSlices(const Database& db, const QString& sql, const Binds& binds, int first_rows) {
  // No further slices can be fetched until the first read succeeds.
  db_ = nullptr;
  // Rows equal in the statement's order come in the order they were written, the same in every
  // slice, so the slices join up without a row twice or none.
  sql_ = sql.trimmed();
  // "select * from t order by name" becomes "... order by name, rowid", "select * from t" gets "
  // ORDER BY rowid", and a text already ending in rowid is left as it is.
  if (!sql_.endsWith(QLatin1String("rowid"), Qt::CaseInsensitive)) {
    sql_ += sql_.contains(QLatin1String("order by"), Qt::CaseInsensitive) ? QStringLiteral(", rowid")
                                                                           : QStringLiteral(" ORDER BY rowid");
  }
  binds_ = binds;
  try {
    RowTable first = ReadSlice(db, 0, first_rows);
    // A full first slice means more rows may follow; a short one already holds them all.
    const bool more = first.Rows() == first_rows;
    SetTable(std::move(first));
    if (more) {
      // Only a pointer is kept, so the Database must outlive the model for as long as fetching is
      // possible.
      db_ = &db;
      // With first_rows 100, the slices that follow hold 200, 400, 800 and so on, up to 16384 rows
      // each.
      next_slice_ = first_rows * 2;
    }
  } catch (...) {
    Clear();
    throw;
  }
}

RowTable RowTableModel::ReadSlice(const Database& db, int offset, int rows) const {
  Binds binds = binds_;
  // The count and the offset go in as binds, so the statement text is the same for every slice.
  binds.emplace_back(QStringLiteral(":SliceRows"), rows);
  binds.emplace_back(QStringLiteral(":SliceFrom"), offset);
  return ReadRowTable(db, sql_ + QStringLiteral(" LIMIT :SliceRows OFFSET :SliceFrom"), binds);
}

bool RowTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && db_; }

void RowTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !db_) return;
  RowTable more;
  try {
    // The offset is the number of rows already held, so each slice starts right after the last
    // one.
    more = ReadSlice(*db_, table_.Rows(), next_slice_);
  } catch (const DbError&) {
    // A failed slice ends fetching quietly; the rows already shown stay.
    db_ = nullptr;
    return;
  }
  const int rows = more.Rows();
  if (rows < next_slice_) db_ = nullptr;  // the statement's last rows
  // Slices grow up to kLongestSlice rows, so that one of them never holds up a keystroke long.
  next_slice_ = std::min(next_slice_ * 2, kLongestSlice);
  // An empty last slice adds no rows, so no insertion is signalled.
  if (rows == 0) return;
  const int first = table_.Rows();
  beginInsertRows(QModelIndex(), first, first + rows - 1);
  table_.Append(std::move(more));
  endInsertRows();
}

void RowTableModel::SetTable(RowTable table) {
  // Any new table stops slice fetching; FillSlices turns it back on afterwards when more rows
  // remain.
  db_ = nullptr;
  beginResetModel();
  // Titles stay while the columns stay the same: a reload keeps the grid's headings.
  if (table.Fields() != table_.Fields()) titles_.clear();
  table_ = std::move(table);
  // One title per column; a new column gets an invalid title, which shows its field name.
  titles_.resize(size_t(table_.Columns()));
  endResetModel();
}

QSqlRecord RowTableModel::record() const {
  QSqlRecord rec;
  for (const QString& f : table_.Fields()) rec.append(QSqlField(f));
  return rec;
}

QSqlRecord RowTableModel::record(int row) const {
  QSqlRecord rec = record();
  if (row < 0 || row >= table_.Rows()) return rec;
  // Each value is put at its column's position; an out-of-range row gives the field names with
  // empty values.
  for (int c = 0; c < table_.Columns(); ++c) rec.setValue(c, table_.Value(row, c));
  return rec;
}

int RowTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.Rows(); }

int RowTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.Columns(); }

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
  // The edit role gives the same value as the display role; every other role gets nothing.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return table_.Value(index.row(), index.column());
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < table_.Columns()) {
    const QVariant& title = titles_[size_t(section)];
    // A title that was set wins; otherwise the field name is shown.
    return title.isValid() ? title : QVariant(table_.Fields().at(section));
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool RowTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
      section >= table_.Columns()) {
    return false;
  }
  // The same title again (a window titling its grid after each reload) changes nothing: the
  // header is not told, so it neither measures nor lays out its sections again.
  QVariant& title = titles_[size_t(section)];
  if (title.isValid() && title == value) return true;
  title = value;
  Q_EMIT headerDataChanged(orientation, section, section);
  return true;
}

}  // namespace cabdesk
