#include "data/row_table_pg.h"

#include "data/stored_values.h"

#include <libpq-fe.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QSqlDriver>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "data/pg_dialect.h"

namespace cabdesk {

// ---- placeholders ----

namespace pg {

QString NumberedParameters(const QString& sql, QStringList* names) {
  names->clear();
  QString out;
  out.reserve(sql.size() + 8);
  const qsizetype n = sql.size();
  auto is_name_char = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql.at(i);
    const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
    qsizetype end = i + 1;  // what is copied as it stands: [i, end)
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // A quoted text or name, its quote doubled inside.
      end = i + 1;
      while (end < n) {
        if (sql.at(end) == c) {
          if (end + 1 < n && sql.at(end + 1) == c) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      end = sql.indexOf(QLatin1Char('\n'), i);
      end = end < 0 ? n : end;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      end = sql.indexOf(QLatin1String("*/"), i + 2);
      end = end < 0 ? n : end + 2;
    } else if (c == QLatin1Char('$') && (next.isLetter() || next == QLatin1Char('_') || next == QLatin1Char('$'))) {
      // A dollar-quoted text: $tag$ ... $tag$.
      qsizetype tag_end = i + 1;
      while (tag_end < n && sql.at(tag_end) != QLatin1Char('$') && is_name_char(sql.at(tag_end))) ++tag_end;
      if (tag_end < n && sql.at(tag_end) == QLatin1Char('$')) {
        const QString tag = sql.mid(i, tag_end - i + 1);
        const qsizetype close = sql.indexOf(tag, tag_end + 1);
        end = close < 0 ? n : close + tag.size();
      }
    } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
      end = i + 2;  // a cast
    } else if (c == QLatin1Char(':') && (next.isLetter() || next == QLatin1Char('_'))) {
      end = i + 1;
      while (end < n && is_name_char(sql.at(end))) ++end;
      const QString name = sql.mid(i, end - i);
      qsizetype number = names->indexOf(name);
      if (number < 0) {
        names->append(name);
        number = names->size() - 1;
      }
      out += QLatin1Char('$') + QString::number(number + 1);
      i = end;
      continue;
    }
    out += QStringView(sql).mid(i, end - i);
    i = end;
  }
  return out;
}

}  // namespace pg

namespace {

// Type numbers of the server's built-in types (pg_type.oid; fixed in every PostgreSQL).
enum : Oid {
  kBoolOid = 16,
  kByteaOid = 17,
  kNameOid = 19,
  kInt8Oid = 20,
  kInt2Oid = 21,
  kInt4Oid = 23,
  kRegprocOid = 24,
  kTextOid = 25,
  kOidOid = 26,
  kXidOid = 28,
  kCidOid = 29,
  kFloat4Oid = 700,
  kFloat8Oid = 701,
  kAbstimeOid = 702,
  kReltimeOid = 703,
  kDateOid = 1082,
  kTimeOid = 1083,
  kTimestampOid = 1114,
  kTimestampTzOid = 1184,
  kTimeTzOid = 1266,
  kNumericOid = 1700,
};

// How a result column's values become cells: as QtSql's QPSQL driver turns them into QVariants,
// and ReadRowTable's QtSql path those into cells.
enum class Kind { kInt, kInt8, kBool, kReal, kBytes, kDate, kTime, kDateTime, kText };

Kind KindOf(Oid type) {
  switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid:
    case kRegprocOid:
    case kXidOid:
    case kCidOid:
      return Kind::kInt;
    case kInt8Oid: return Kind::kInt8;
    case kBoolOid: return Kind::kBool;
    case kNumericOid:
    case kFloat4Oid:
    case kFloat8Oid:
      return Kind::kReal;
    case kByteaOid: return Kind::kBytes;
    case kAbstimeOid:
    case kReltimeOid:
    case kDateOid:
      return Kind::kDate;
    case kTimeOid:
    case kTimeTzOid:
      return Kind::kTime;
    case kTimestampOid:
    case kTimestampTzOid:
      return Kind::kDateTime;
    default: return Kind::kText;  // text, varchar, citext and every other type: its text
  }
}

bool IsIntegerType(Oid type) { return type == kInt2Oid || type == kInt4Oid || type == kInt8Oid; }
bool IsNumberType(Oid type) {
  return IsIntegerType(type) || type == kFloat4Oid || type == kFloat8Oid || type == kNumericOid;
}

// A cell of a value QtSql would have turned into a QVariant of another type first (dates, times):
// the cell that QVariant gives.
void AddAsQtSql(RowTable* table, const QVariant& v) {
  if (BindsAsNull(v)) {
    table->AddNull();
    return;
  }
  const QByteArray t = v.toString().toUtf8();
  table->AddText(t.constData(), int(t.size()));
}

void AddCell(RowTable* table, Kind kind, const char* val, int len) {
  switch (kind) {
    case Kind::kInt: table->AddInt(qint64(std::atoi(val))); return;
    case Kind::kInt8: table->AddInt(QByteArray::fromRawData(val, len).toLongLong()); return;
    case Kind::kBool: table->AddInt(val[0] == 't' ? 1 : 0); return;
    case Kind::kReal: {
      bool ok = false;
      double d = QByteArray::fromRawData(val, len).toDouble(&ok);
      if (!ok) {
        if (qstricmp(val, "NaN") == 0) {
          d = std::numeric_limits<double>::quiet_NaN();
        } else if (qstricmp(val, "Infinity") == 0) {
          d = std::numeric_limits<double>::infinity();
        } else if (qstricmp(val, "-Infinity") == 0) {
          d = -std::numeric_limits<double>::infinity();
        } else {
          table->AddNull();  // QtSql gives no value for a number it cannot read
          return;
        }
      }
      // A whole number as the file keeps it (data/stored_values.h), as the QtSql path gives it.
      const QVariant stored = StoredValue(QVariant(d));
      if (stored.typeId() == QMetaType::LongLong) {
        table->AddInt(stored.toLongLong());
      } else {
        table->AddReal(d);
      }
      return;
    }
    case Kind::kBytes: {
      size_t bytes = 0;
      unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &bytes);
      table->AddBlob(reinterpret_cast<const char*>(data), int(bytes));
      PQfreemem(data);
      return;
    }
    case Kind::kDate: AddAsQtSql(table, QDate::fromString(QString::fromLatin1(val, len), Qt::ISODate)); return;
    case Kind::kTime: AddAsQtSql(table, QTime::fromString(QString::fromLatin1(val, len), Qt::ISODate)); return;
    case Kind::kDateTime: {
      // As Qt 6.4's driver reads it: a zone of hours alone completed with its minutes, the time
      // then given as local time.
      QString text = QString::fromLatin1(val, len);
      if (text.size() < 10) {
        table->AddNull();
        return;
      }
      const QChar sign = text.at(text.size() - 3);
      if (sign == QLatin1Char('-') || sign == QLatin1Char('+')) text += QStringLiteral(":00");
      AddAsQtSql(table, QDateTime::fromString(text, Qt::ISODate).toLocalTime());
      return;
    }
    case Kind::kText: table->AddText(val, len); return;
  }
}

// A statement kept prepared on the connection under a name of ours.
struct KeptStatement {
  QByteArray name;
  QString text;               // as the server got it
  QStringList parameters;     // the name of $1, $2...
  std::vector<Oid> types;     // the type the server gave each parameter
  quint64 last_used = 0;
};

// Kept as many as RunKept keeps; past that the least recently used is released.
constexpr int kMostKept = 256;

// What the reader keeps on one connection, held by the connection's QtSql driver: it goes with
// the connection when the Database closes it or opens another (a new driver each time), as the
// server forgets a session's statements when the session ends. A connection opened again under
// the same driver is a new session (another server process): its statements start again.
class ServerReader : public QObject {
 public:
  explicit ServerReader(QObject* driver) : QObject(driver) { setObjectName(kName); }
  static constexpr const char* kName = "cabdesk_server_rows";
  PGconn* conn = nullptr;
  int session = 0;  // the server process
  QHash<QString, std::shared_ptr<KeptStatement>> by_sql;
  quint64 uses = 0;
  quint64 named = 0;
};

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

QString ServerMessage(PGconn* conn, const PGresult* res) {
  QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
  if (message.isEmpty()) message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  if (state) message += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
  return message;
}

PGconn* ServerHandle(QSqlDriver* driver) {
  if (!driver) return nullptr;
  const QVariant v = driver->handle();
  // Qt names the handle's type after libpq's struct (pg_conn*) or its typedef (PGconn*).
  if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0)) return nullptr;
  return *static_cast<PGconn* const*>(v.constData());
}

ServerReader& ReaderOf(QSqlDriver* driver, PGconn* conn) {
  auto* reader = static_cast<ServerReader*>(
      driver->findChild<QObject*>(QLatin1String(ServerReader::kName), Qt::FindDirectChildrenOnly));
  const int session = PQbackendPID(conn);
  if (!reader || reader->conn != conn || reader->session != session) {
    delete reader;
    reader = new ServerReader(driver);
    reader->conn = conn;
    reader->session = session;
  }
  return *reader;
}

// Lets the least recently used statement go, on the server too. Not inside a failed transaction,
// where the server refuses every statement (the read that follows fails there anyway).
void ReleaseOne(ServerReader& reader) {
  if (PQtransactionStatus(reader.conn) == PQTRANS_INERROR) return;
  auto oldest = reader.by_sql.end();
  for (auto it = reader.by_sql.begin(); it != reader.by_sql.end(); ++it) {
    if (oldest == reader.by_sql.end() || it.value()->last_used < oldest.value()->last_used) oldest = it;
  }
  if (oldest == reader.by_sql.end()) return;
  Result done(PQexec(reader.conn, ("DEALLOCATE " + oldest.value()->name).constData()), PQclear);
  if (PQresultStatus(done.get()) == PGRES_COMMAND_OK) reader.by_sql.erase(oldest);
}

std::shared_ptr<KeptStatement> Prepared(ServerReader& reader, const QString& sql) {
  if (std::shared_ptr<KeptStatement> kept = reader.by_sql.value(sql)) return kept;
  if (reader.by_sql.size() >= kMostKept) ReleaseOne(reader);
  auto kept = std::make_shared<KeptStatement>();
  kept->text = pg::NumberedParameters(pg::ToPostgres(sql), &kept->parameters);
  kept->name = "cabdesk_rows_" + QByteArray::number(++reader.named);
  const QByteArray text = kept->text.toUtf8();
  Result prepared(PQprepare(reader.conn, kept->name.constData(), text.constData(), int(kept->parameters.size()), nullptr),
                  PQclear);
  if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
    throw DbError(QStringLiteral("%1 [%2]").arg(ServerMessage(reader.conn, prepared.get()), kept->text));
  }
  // The parameters' types as the server inferred them: a value is sent in the form its type reads.
  Result described(PQdescribePrepared(reader.conn, kept->name.constData()), PQclear);
  if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
    const QString why = ServerMessage(reader.conn, described.get());
    PQclear(PQexec(reader.conn, ("DEALLOCATE " + kept->name).constData()));
    throw DbError(QStringLiteral("%1 [%2]").arg(why, kept->text));
  }
  for (int p = 0; p < PQnparams(described.get()); ++p) kept->types.push_back(PQparamtype(described.get(), p));
  reader.by_sql.insert(sql, kept);
  return kept;
}

// A bound value as the parameter's text (or bytes, `binary`), as the value would reach the
// parameter through QtSql.
QByteArray ParameterText(const QVariant& v, Oid type, bool* binary) {
  *binary = false;
  switch (v.typeId()) {
    case QMetaType::Bool: {
      const bool b = v.toBool();
      if (type == kBoolOid) return b ? "t" : "f";
      if (IsNumberType(type)) return b ? "1" : "0";
      return b ? "true" : "false";
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      // A fraction into an integer is rounded half away from zero, as the server's cast does.
      if (IsIntegerType(type)) return QByteArray::number(std::round(d), 'f', 0);
      return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::QByteArray:
      *binary = true;
      return v.toByteArray();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    default: return v.toString().toUtf8();
  }
}

// QtSql reads the notices of LISTEN when the connection's socket has something to read. Our own
// statements read the socket too, and a notice that came with their result waits in libpq's queue
// with nothing left on the socket to wake QtSql: ask the driver to look, as its own statements do.
class NoticeCheck {
 public:
  explicit NoticeCheck(QSqlDriver* driver) : driver_(driver) {}
  ~NoticeCheck() {
    if (driver_ && !driver_->subscribedToNotifications().isEmpty()) {
      QMetaObject::invokeMethod(driver_, "_q_handleNotification", Qt::QueuedConnection);
    }
  }
  NoticeCheck(const NoticeCheck&) = delete;
  NoticeCheck& operator=(const NoticeCheck&) = delete;

 private:
  QSqlDriver* driver_;
};

}  // namespace

bool ReadRowTableOnServer(const Database& db, const QString& sql, const Binds& binds, RowTable* table) {
  if (!db.IsPostgres() || !db.IsOpen()) return false;
  QSqlDriver* driver = db.Connection().driver();
  PGconn* conn = ServerHandle(driver);
  if (!conn || PQstatus(conn) != CONNECTION_OK) return false;
  // A result QtSql reads a row at a time (a forward-only QSqlQuery) still open on the connection:
  // libpq would drop its rows behind QtSql's back. QtSql's own path ends it in its own way.
  if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) return false;
  const NoticeCheck notices(driver);

  ServerReader& reader = ReaderOf(driver, conn);
  const std::shared_ptr<KeptStatement> kept = Prepared(reader, sql);
  kept->last_used = ++reader.uses;

  // The values of $1, $2...: each as bound by name (with or without its colon, else regardless of
  // case), NULL when not bound. A bound name the statement does not have is an error.
  const int count = int(kept->parameters.size());
  const size_t n = size_t(count);
  std::vector<QVariant> values(n);
  for (const auto& [name, value] : binds) {
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    qsizetype at = kept->parameters.indexOf(key);
    if (at < 0) {
      for (qsizetype p = 0; p < kept->parameters.size() && at < 0; ++p) {
        if (kept->parameters.at(p).compare(key, Qt::CaseInsensitive) == 0) at = p;
      }
    }
    if (at < 0) throw DbError(QStringLiteral("cannot bind %1 [%2]").arg(name, kept->text));
    values[size_t(at)] = value;
  }
  std::vector<QByteArray> texts(n);
  std::vector<const char*> pointers(n, nullptr);
  std::vector<int> lengths(n, 0);
  std::vector<int> formats(n, 0);
  for (int p = 0; p < count; ++p) {
    const QVariant& v = values[size_t(p)];
    if (BindsAsNull(v)) continue;
    bool binary = false;
    texts[size_t(p)] = ParameterText(v, size_t(p) < kept->types.size() ? kept->types[size_t(p)] : 0, &binary);
    pointers[size_t(p)] = texts[size_t(p)].constData();
    lengths[size_t(p)] = int(texts[size_t(p)].size());
    formats[size_t(p)] = binary ? 1 : 0;
  }

  Result res(PQexecPrepared(conn, kept->name.constData(), count, pointers.data(), lengths.data(), formats.data(), 0),
             PQclear);
  const ExecStatusType status = PQresultStatus(res.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw DbError(QStringLiteral("%1 [%2]").arg(ServerMessage(conn, res.get()), kept->text));
  }
  RowTable out;
  const int columns = PQnfields(res.get());
  QStringList fields;
  std::vector<Kind> kinds;
  for (int c = 0; c < columns; ++c) {
    fields << QString::fromUtf8(PQfname(res.get(), c));
    kinds.push_back(KindOf(PQftype(res.get(), c)));
  }
  out.SetFields(fields);
  const int rows = PQntuples(res.get());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(res.get(), r, c)) {
        out.AddNull();
      } else {
        AddCell(&out, kinds[size_t(c)], PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c));
      }
    }
    out.EndRow();
  }
  *table = std::move(out);
  return true;
}

}  // namespace cabdesk
