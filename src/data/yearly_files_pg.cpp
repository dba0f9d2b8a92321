// A new year's database on a PostgreSQL server, made from the nearest other year's the same way
// as a new year's file: the registers carried over, the day tables empty. Several desks may cross
// midnight together: each builds under a name of its own and renames it into place; the first
// rename wins and the others drop their copy and open the winner's.
#include <QRandomGenerator>
#include <QSqlRecord>
#include <atomic>
#include <QSqlRecord>

#include "data/database.h"
#include "data/schema.h"
#include "data/server_roles.h"
#include "data/yearly_files.h"

namespace cabdesk {
namespace {

// The tables whose rows a new year keeps (the others start empty). The day queues come along for
// the drivers still on leave: ClearNewYearTables keeps their rows only.
const char* const kCarriedTables[] = {"System", "Target", "Customer", "R_AS",
                                      "Service", "Morakhasi", "InputC", "OutPutC"};

QStringList Columns(Database& db, const QString& table) {
  QStringList columns;
  QSqlQuery q = db.Run(QStringLiteral("PRAGMA table_info(%1)").arg(table));
  while (q.next()) {
    const QString c = q.value(1).toString();
    if (c.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0) columns << c;
  }
  return columns;
}

QString QuotedColumn(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }

void CopyTable(Database& from, Database& to, const QString& table) {
  const QStringList source_columns = Columns(from, table);
  QStringList columns;
  for (const QString& c : Columns(to, table)) {
    if (source_columns.contains(c, Qt::CaseInsensitive)) columns << c;
  }
  if (columns.isEmpty()) return;
  QStringList quoted, holders;
  for (int i = 0; i < columns.size(); ++i) {
    quoted << QuotedColumn(columns.at(i));
    holders << QStringLiteral(":P%1").arg(i + 1);
  }
  const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(QLatin1Char(',')),
                                                                               holders.join(QLatin1Char(',')));
  QSqlQuery rows = from.Run(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(QLatin1Char(',')), table));
  while (rows.next()) {
    Binds binds;
    for (int i = 0; i < columns.size(); ++i) binds.push_back({holders.at(i), rows.value(i)});
    to.Run(insert, binds);
  }
}

}  // namespace

NewYearResult CreateNewYearDatabase(Database& db, const QString& folder, int year, QString* detail) {
  const DatabaseServer server = db.Server();
  QString why;
  const QStringList names = db.ServerDatabases(&why);
  if (names.isEmpty()) {
    if (detail) *detail = why;
    return NewYearResult::kFailed;
  }
  const QString target = YearFilePath(folder, year);
  if (names.contains(DatabaseNameForFile(server, target))) return NewYearResult::kCreated;  // another desk made it
  QString source;
  for (int k = 1; k <= 200 && source.isEmpty(); ++k) {
    if (names.contains(DatabaseNameForFile(server, YearFilePath(folder, year - k)))) source = YearFilePath(folder, year - k);
  }
  for (int k = 1; k <= 200 && source.isEmpty(); ++k) {
    if (names.contains(DatabaseNameForFile(server, YearFilePath(folder, year + k)))) source = YearFilePath(folder, year + k);
  }
  if (source.isEmpty()) return NewYearResult::kNoSource;

  const QString temp = folder + QStringLiteral("%1_new_%2").arg(year).arg(QRandomGenerator::global()->bounded(1u << 30), 0, 16);
  db.Close();
  if (db.Create(temp, detail) != OpenResult::kOk) return NewYearResult::kFailed;
  try {
    static std::atomic<int> sources{0};
    Database from(QStringLiteral("cabdesk_new_year_source_%1").arg(++sources));
    from.UseServer(db.ToolServer());
    if (from.Open(source, detail) != OpenResult::kOk) throw DbError(QStringLiteral("cannot open %1").arg(source));
    Transaction t(db);
    for (const char* table : kCarriedTables) CopyTable(from, db, QString::fromLatin1(table));
    t.Commit();
    from.Close();
    OpenDatabaseTables(db);
    schema::ClearNewYearTables(db, year);
  } catch (const DbError& e) {
    if (detail && detail->isEmpty()) *detail = QString::fromStdString(e.what());
    db.Close();
    db.Remove(temp);
    return NewYearResult::kFailed;
  }
  db.Close();
  if (!db.RenameYear(temp, target, detail)) {
    db.Remove(temp);
    // Another desk's copy took the name first: the year is there all the same.
    return db.YearExists(target) ? NewYearResult::kCreated : NewYearResult::kFailed;
  }
  // The year's own groups and rights, and its users (carried over) their memberships.
  if (db.Open(target, detail) != OpenResult::kOk) return NewYearResult::kFailed;
  try {
    ApplyServerPrivileges(db);
  } catch (const DbError& e) {
    if (detail) *detail = QString::fromStdString(e.what());
    db.Close();
    return NewYearResult::kFailed;
  }
  db.Close();
  return NewYearResult::kCreated;
}

}  // namespace cabdesk
