#include "data/pg_dialect.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace cabdesk::pg {
namespace {

// Quoted names ("DO", "TO", "Code") in lower case: PostgreSQL keeps the case of a quoted name,
// and the tables are made with their names folded to lower case.
QString LowerQuotedNames(const QString& sql) {
  // Only plain identifiers in double quotes match.
  static const QRegularExpression quoted(QStringLiteral(R"re("([A-Za-z_][A-Za-z0-9_]*)")re"));
  QString out = sql;
  qsizetype offset = 0;
  QRegularExpressionMatch m;
  // Lowering ASCII letters keeps the length, so the match's offsets stay valid; the search goes on
  // after the closing quote.
  while ((m = quoted.match(out, offset)).hasMatch()) {
    out.replace(m.capturedStart(1), m.capturedLength(1), m.captured(1).toLower());
    offset = m.capturedEnd();
  }
  return out;
}

// Where the operand that ends just before `end` starts: a name, a bound value, a quoted name, or
// a call or parenthesis (with the function's name before it); -1 when there is none.
qsizetype OperandStart(const QString& sql, qsizetype end) {
  qsizetype i = end;
  while (i > 0 && sql.at(i - 1).isSpace()) --i;
  if (i == 0) return -1;
  auto is_name = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':'); };
  // A closing parenthesis is followed back to its opening one, skipping single-quoted text; the
  // name loop below then takes the function's name, so "upper(a) COLLATE NOCASE" starts at the
  // "u".
  if (sql.at(i - 1) == QLatin1Char(')')) {
    int depth = 0;
    bool quoted = false;
    for (--i; i >= 0; --i) {
      const QChar c = sql.at(i);
      if (c == QLatin1Char('\'')) quoted = !quoted;
      if (quoted) continue;
      if (c == QLatin1Char(')')) ++depth;
      if (c == QLatin1Char('(') && --depth == 0) break;
    }
    if (i < 0) return -1;
  } else if (sql.at(i - 1) == QLatin1Char('"')) {
    // The search starts at i - 2 because i - 1 is the closing quote itself; the result is the
    // opening quote.
    i = sql.lastIndexOf(QLatin1Char('"'), i - 2);
    if (i < 0) return -1;
    return i;
  }
  while (i > 0 && is_name(sql.at(i - 1))) --i;
  return i;
}

// SQLite's NOCASE folds the case of ASCII letters only; so does lower() in a database of the C
// character type. "x COLLATE NOCASE" is "lower(x)" (in an index's column list "(lower(x))"), so
// comparisons and ranges over it behave as in the file.
QString LowerNoCase(const QString& sql) {
  static const QRegularExpression nocase(QStringLiteral(R"re(\s+COLLATE\s+NOCASE\b)re"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression index(QStringLiteral(R"re(^\s*CREATE\s+(UNIQUE\s+)?INDEX\b)re"),
                                        QRegularExpression::CaseInsensitiveOption);
  // In an index's column list an expression must be parenthesized, hence the extra parentheses
  // there.
  const bool in_index = index.match(sql).hasMatch();
  QString out = sql;
  QRegularExpressionMatch m;
  // Each pass removes one COLLATE NOCASE, so matching from the start again ends the loop; "Name
  // COLLATE NOCASE = ?" becomes "lower(Name) = ?".
  while ((m = nocase.match(out)).hasMatch()) {
    const qsizetype start = OperandStart(out, m.capturedStart());
    // With nothing before it, the clause is simply dropped.
    if (start < 0) {
      out.remove(m.capturedStart(), m.capturedLength());
      continue;
    }
    const QString operand = out.mid(start, m.capturedStart() - start).trimmed();
    const QString lowered = in_index ? QStringLiteral("(lower(%1))").arg(operand) : QStringLiteral("lower(%1)").arg(operand);
    out.replace(start, m.capturedEnd() - start, lowered);
  }
  return out;
}

QString Translate(const QString& sql) {
  static const QRegularExpression pragma_version_set(
      QStringLiteral(R"re(^\s*PRAGMA\s+user_version\s*=\s*(\d+)\s*;?\s*$)re"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression pragma_version(QStringLiteral(R"re(^\s*PRAGMA\s+user_version\s*;?\s*$)re"),
                                                 QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression pragma_table(QStringLiteral(R"re(^\s*PRAGMA\s+table_info\s*\(\s*"?(\w+)"?\s*\)\s*;?\s*$)re"),
                                               QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression pragma_any(QStringLiteral(R"re(^\s*PRAGMA\b)re"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression begin(QStringLiteral(R"re(^\s*BEGIN\s+(IMMEDIATE|EXCLUSIVE|DEFERRED)\b)re"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression indexed_by(QStringLiteral(R"re(\s+INDEXED\s+BY\s+\w+)re"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression not_indexed(QStringLiteral(R"re(\s+NOT\s+INDEXED\b)re"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression like(QStringLiteral(R"re(\bLIKE\b)re"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression as_integer(QStringLiteral(R"re(\bAS\s+INTEGER\b)re"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression as_real(QStringLiteral(R"re(\bAS\s+REAL\b)re"), QRegularExpression::CaseInsensitiveOption);

  QRegularExpressionMatch m = pragma_version_set.match(sql);
  // user_version lives in the single row of cabdesk_schema.
  if (m.hasMatch()) return QStringLiteral("UPDATE cabdesk_schema SET version=%1").arg(m.captured(1));
  if (pragma_version.match(sql).hasMatch()) return QStringLiteral("SELECT version FROM cabdesk_schema");
  m = pragma_table.match(sql);
  if (m.hasMatch()) {
    // ordinal_position - 1 gives zero-based positions, as SQLite's cid; lower() matches the folded
    // table names.
    return QStringLiteral(
               "SELECT ordinal_position-1, column_name::text FROM information_schema.columns WHERE "
               "table_schema=current_schema() AND table_name=lower('%1') ORDER BY ordinal_position")
        .arg(m.captured(1));
  }
  if (pragma_any.match(sql).hasMatch()) return QStringLiteral("SELECT NULL WHERE false");
  // Quoted names are lowered first, so the operands wrapped in lower() already carry their folded
  // names.
  QString out = LowerNoCase(LowerQuotedNames(sql));
  // PostgreSQL's BEGIN takes no locking mode, so the mode is dropped.
  out.replace(begin, QStringLiteral("BEGIN"));
  out.replace(indexed_by, QString());
  out.replace(not_indexed, QString());
  // SQLite's LIKE ignores ASCII case by default; ILIKE keeps the matches the same.
  out.replace(like, QStringLiteral("ILIKE"));
  out.replace(as_integer, QStringLiteral("AS bigint"));
  out.replace(as_real, QStringLiteral("AS double precision"));
  return out;
}

}  // namespace

QString ToPostgres(const QString& sql) {
  // The cache is shared by every thread, so the mutex guards each lookup and insertion.
  static QMutex mutex;
  static QHash<QString, QString> cache;
  QMutexLocker lock(&mutex);
  auto it = cache.constFind(sql);
  if (it != cache.constEnd()) return *it;
  // Past 4000 entries the whole cache is emptied rather than trimmed.
  if (cache.size() > 4000) cache.clear();
  const QString out = Translate(sql);
  cache.insert(sql, out);
  return out;
}

// The definition's types and names are adapted by text replacement, and a rowid column is added
// for statements that address rows by it.
QString CreateTableForPostgres(const QString& sqlite_create) {
  static const QRegularExpression nocase_text(QStringLiteral(R"re(\bTEXT\s+COLLATE\s+NOCASE\b)re"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression integer(QStringLiteral(R"re(\bINTEGER\b)re"), QRegularExpression::CaseInsensitiveOption);
  QString out = LowerQuotedNames(sqlite_create);
  // citext compares without case, as NOCASE did; it needs the extension made by
  // CompatibilityObjects.
  out.replace(nocase_text, QStringLiteral("citext"));
  out.replace(integer, QStringLiteral("bigint"));
  const int close = out.lastIndexOf(QLatin1Char(')'));
  // The column goes before the last closing parenthesis: "CREATE TABLE t (a TEXT COLLATE NOCASE)"
  // becomes "CREATE TABLE t (a citext, rowid bigserial)".
  if (close > 0) out.insert(close, QStringLiteral(", rowid bigserial"));
  return out;
}

// Every statement can run again: IF NOT EXISTS and OR REPLACE keep what is there. The version row
// is inserted only into an empty table, so rerunning keeps the stored version. The extension is
// made first, before any table uses citext. typeof is overloaded per argument type, so PostgreSQL
// picks the variant by the value's type.
QStringList CompatibilityObjects() {
  return {
      QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS cabdesk_schema (version integer NOT NULL)"),
      QStringLiteral("INSERT INTO cabdesk_schema (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM cabdesk_schema)"),
      QStringLiteral(
          "CREATE OR REPLACE VIEW sqlite_master AS "
          "SELECT 'table'::text AS type, tablename::text AS name, tablename::text AS tbl_name FROM pg_tables "
          "WHERE schemaname=current_schema() "
          "UNION ALL SELECT 'index'::text, indexname::text, tablename::text FROM pg_indexes "
          "WHERE schemaname=current_schema()"),
      // SQLite's storage classes of a value, as the program's statements ask for them.
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION typeof(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
          "$$SELECT CASE WHEN $1 IS NULL THEN 'null' WHEN $1=trunc($1) THEN 'integer' ELSE 'real' END$$"),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION typeof(bigint) RETURNS text LANGUAGE sql IMMUTABLE AS "
          "$$SELECT CASE WHEN $1 IS NULL THEN 'null' ELSE 'integer' END$$"),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION typeof(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS "
          "$$SELECT CASE WHEN $1 IS NULL THEN 'null' ELSE 'real' END$$"),
      // SQLite's group_concat(x): the values joined with commas, NULLs left out.
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION group_concat_step(acc text, v anynonarray) RETURNS text LANGUAGE sql "
          "IMMUTABLE AS $$SELECT CASE WHEN v IS NULL THEN acc WHEN acc IS NULL THEN v::text "
          "ELSE acc || ',' || v::text END$$"),
      QStringLiteral("CREATE OR REPLACE AGGREGATE group_concat(anynonarray) (SFUNC=group_concat_step, STYPE=text)"),
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION typeof(text) RETURNS text LANGUAGE sql IMMUTABLE AS "
          "$$SELECT CASE WHEN $1 IS NULL THEN 'null' ELSE 'text' END$$"),
  };
}


}  // namespace cabdesk::pg
