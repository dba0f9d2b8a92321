#include "data/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <set>
#include <vector>

#include "data/caller_number.h"
#include "data/database.h"
#include "data/pg_dialect.h"
#include "data/text_forms.h"

namespace cabdesk::schema {

const QStringList& TableNames() {
  static const QStringList names = {
      QStringLiteral("System"),   QStringLiteral("Target"),  QStringLiteral("Customer"), QStringLiteral("R_AS"),
      QStringLiteral("NobatSh"),  QStringLiteral("DateKomo"), QStringLiteral("KarRozA"),  QStringLiteral("Service"),
      QStringLiteral("InputC"),   QStringLiteral("OutPutC"), QStringLiteral("GMR"),      QStringLiteral("GMR_Temp"),
      QStringLiteral("Log"),      QStringLiteral("Arshive"), QStringLiteral("Morakhasi")};
  return names;
}

// Types follow how the program compares: numbers it compares as numbers are INTEGER/NUMERIC,
// codes, telephone numbers, dates, times and words are TEXT.
static const char* const kCreate[] = {
    R"(CREATE TABLE System (R INTEGER, UserName TEXT COLLATE NOCASE, PassWord TEXT, Type TEXT, MG TEXT))",
    R"(CREATE TABLE Target (Code INTEGER, Source TEXT, Target TEXT, Price NUMERIC))",
    R"(CREATE TABLE Customer (R INTEGER, Code TEXT, Name TEXT, Family TEXT, Tel TEXT, Tel2 TEXT,
        Tel3 TEXT, Tel4 TEXT, Tel5 TEXT, Address TEXT, TarekhE TEXT, MB INTEGER DEFAULT 0))",
    R"(CREATE TABLE R_AS (R INTEGER, Code TEXT, Name TEXT, Family TEXT, NP TEXT, Sh_Sh TEXT, Type TEXT,
        Color TEXT, Number_M TEXT, Number_G TEXT, Tel TEXT, Tel2 TEXT, Address TEXT, Num_B TEXT, TP_B TEXT,
        TarekhH TEXT, Vazeat TEXT, Temp INTEGER DEFAULT 0, T1 TEXT, T2 TEXT, Komo NUMERIC DEFAULT 0, Malek TEXT))",
    R"(CREATE TABLE NobatSh (R INTEGER, Nobat TEXT, Code TEXT, NF TEXT))",
    R"(CREATE TABLE DateKomo (R INTEGER, Name TEXT, Date1 TEXT, Date2 TEXT, MK TEXT, GK TEXT, Date3 TEXT,
        Timetsv TEXT, P_beR TEXT, D_asR TEXT))",
    R"(CREATE TABLE KarRozA (RR INTEGER, R INTEGER, Tarekh TEXT, TK INTEGER, Sal INTEGER, Mah INTEGER,
        Roz INTEGER, Timeo TEXT, TimeI TEXT, TarekhI TEXT, DTO TEXT, TMO TEXT, DTI TEXT, TMI TEXT, TKS TEXT,
        TKM INTEGER, Code_M INTEGER, NF_M TEXT, Family TEXT, Tel TEXT, Address TEXT, Address2 TEXT, Target TEXT,
        PriceM TEXT, TimeT TEXT, PriceT TEXT, et TEXT, B TEXT, MB TEXT, Price NUMERIC, DKomo TEXT,
        Komo NUMERIC, Code_R TEXT, NF_R TEXT, NF_RD TEXT, TelR TEXT, Type TEXT, Color TEXT, Number_M TEXT,
        Pardakht TEXT, Tas INTEGER DEFAULT 0, SM INTEGER, TasM INTEGER DEFAULT 0))",
    R"(CREATE TABLE Service ("1" NUMERIC, "2" NUMERIC, "3" NUMERIC, "4" NUMERIC, "5" NUMERIC, "6" NUMERIC,
        "7" NUMERIC, "8" NUMERIC, "9" NUMERIC, "10" NUMERIC, "11" NUMERIC, "14" NUMERIC, "15" NUMERIC,
        "16" NUMERIC, "17" NUMERIC, "18" NUMERIC, "19" NUMERIC, "20" NUMERIC, "21" NUMERIC, CC NUMERIC,
        CompanyName TEXT, Tel TEXT, Address TEXT))",
    R"(CREATE TABLE InputC (R INTEGER, Nobat TEXT, Code TEXT, NF TEXT, Vazeat TEXT, Sh TEXT))",
    R"(CREATE TABLE OutPutC (R INTEGER, Nobat TEXT, Code TEXT, NF TEXT, Vazeat TEXT, Sh TEXT))",
    R"(CREATE TABLE GMR (Sal INTEGER, Mah TEXT, GM TEXT, GR TEXT, BGM TEXT, KM TEXT, TM TEXT, TSM TEXT,
        TKM TEXT, BGR TEXT, KR TEXT, TR TEXT, TSR TEXT, TKR TEXT))",
    R"(CREATE TABLE GMR_Temp (R INTEGER, Name TEXT, Code TEXT))",
    R"(CREATE TABLE Log (R INTEGER, Line INTEGER, CodeT TEXT, DateT TEXT, TimeT TEXT, TelT TEXT, NameT TEXT,
        FamilyT TEXT, AddT TEXT))",
    R"(CREATE TABLE Arshive (R INTEGER, Line INTEGER, CodeT TEXT, DateT TEXT, TimeT TEXT, TelT TEXT,
        NameT TEXT, FamilyT TEXT, AddT TEXT))",
    R"(CREATE TABLE Morakhasi (Code INTEGER, Name TEXT, Family TEXT, "DO" TEXT, DOI INTEGER, "TO" TEXT,
        DI TEXT, DII INTEGER DEFAULT 0, TI TEXT, TimeK TEXT, VZ TEXT))",
};

// Indexes for the lookups on hot paths. IF NOT EXISTS: they are also our migration 1.
static const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_customer_tel ON Customer(Tel)",
    "CREATE INDEX IF NOT EXISTS ix_customer_tel2 ON Customer(Tel2)",
    "CREATE INDEX IF NOT EXISTS ix_customer_tel3 ON Customer(Tel3)",
    "CREATE INDEX IF NOT EXISTS ix_customer_tel4 ON Customer(Tel4)",
    "CREATE INDEX IF NOT EXISTS ix_customer_tel5 ON Customer(Tel5)",
    "CREATE INDEX IF NOT EXISTS ix_customer_code ON Customer(Code)",
    "CREATE INDEX IF NOT EXISTS ix_customer_r ON Customer(R)",
    "CREATE INDEX IF NOT EXISTS ix_driver_code ON R_AS(Code)",
    "CREATE INDEX IF NOT EXISTS ix_driver_r ON R_AS(R)",
    "CREATE INDEX IF NOT EXISTS ix_service_driver ON KarRozA(Code_R, Tas)",
    "CREATE INDEX IF NOT EXISTS ix_service_customer ON KarRozA(Code_M)",
    "CREATE INDEX IF NOT EXISTS ix_service_date ON KarRozA(Tarekh)",
    "CREATE INDEX IF NOT EXISTS ix_service_ymd ON KarRozA(Sal, Mah, Roz)",
    "CREATE INDEX IF NOT EXISTS ix_service_rr ON KarRozA(RR)",
    "CREATE INDEX IF NOT EXISTS ix_log_date ON Log(DateT)",
    "CREATE INDEX IF NOT EXISTS ix_archive_date ON Arshive(DateT)",
    "CREATE INDEX IF NOT EXISTS ix_inputc_code ON InputC(Code)",
    "CREATE INDEX IF NOT EXISTS ix_inputc_r ON InputC(R)",
    "CREATE INDEX IF NOT EXISTS ix_outputc_code ON OutPutC(Code)",
    "CREATE INDEX IF NOT EXISTS ix_outputc_r ON OutPutC(R)",
};

// Indexes for the customer list's prefix searches (migration 2). A LIKE prefix search can use an
// index only when it compares like LIKE does, ASCII letters without case: the code and telephone
// columns have NOCASE indexes, and the letter-folded columns have NOCASE indexes on the very
// expression SearchCustomers writes (FoldedColumnSql), which it narrows to the typed prefix.
static QStringList SearchIndexes() {
  QStringList list = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_customer_code_nc ON Customer(Code COLLATE NOCASE)"),
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ix_customer_tel_nc ON Customer(Tel COLLATE NOCASE)"),
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ix_customer_tel2_nc ON Customer(Tel2 COLLATE NOCASE)"),
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ix_customer_tel3_nc ON Customer(Tel3 COLLATE NOCASE)")};
  const std::pair<const char*, const char*> folded[] = {{"ix_customer_name_f", "Name"},
                                                        {"ix_customer_family_f", "Family"},
                                                        {"ix_customer_joined_f", "Name || Family"},
                                                        {"ix_customer_address_f", "Address"}};
  for (const auto& [name, column] : folded) {
    list << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Customer(%2 COLLATE NOCASE)")
                .arg(QLatin1String(name), FoldedColumnSql(QLatin1String(column)));
  }
  return list;
}

// The search indexes only speed searches up: one an old file cannot take (a column it lacks) is
// left out.
static void CreateSearchIndexes(Database& db) {
  for (const QString& sql : SearchIndexes()) db.TryRun(sql);
}

// Indexes in the customer list's orders (migration 3), each exactly as its search orders (BINARY,
// rowid last for equal keys): when a short prefix matches much of the register, SearchCustomers
// walks one and filters as it goes instead of sorting every match before the first row. Code's
// order is ix_customer_code's. Left out, like the search indexes, when an old file cannot take one.
static const char* const kOrderIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_customer_name_o ON Customer(Name)",
    "CREATE INDEX IF NOT EXISTS ix_customer_family_o ON Customer(Family)",
    "CREATE INDEX IF NOT EXISTS ix_customer_family_name_o ON Customer(Family, Name)",
    "CREATE INDEX IF NOT EXISTS ix_customer_address_o ON Customer(Address)",
    "CREATE INDEX IF NOT EXISTS ix_customer_tels_o ON Customer(Tel, Tel2, Tel3)",
};

static void CreateOrderIndexes(Database& db) {
  for (const char* sql : kOrderIndexes) db.TryRun(QString::fromUtf8(sql));
}

// Indexes of the accounts (migration 4): a driver's open services and a customer's unpaid ones
// in the order their windows list them, and the settlement history by the driver's name.
static const char* const kAccountIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_service_driver_open ON KarRozA(Code_R, Tas, TK)",
    "CREATE INDEX IF NOT EXISTS ix_service_customer_unpaid ON KarRozA(Code_M, Pardakht, TK)",
    "CREATE INDEX IF NOT EXISTS ix_datekomo_name ON DateKomo(Name, R)",
};

// Left out, like the search indexes, when an old file cannot take one (a column it lacks).
static void CreateAccountIndexes(Database& db) {
  for (const char* sql : kAccountIndexes) db.TryRun(QString::fromUtf8(sql));
}

// Indexes of the work reports and charts (migration 5): a month's services walked in TK order
// without sorting, for the agency and for one driver or customer; and the figures the totals
// add up (settlement, fare, commission, minutes) read from the index alone; the charts' two
// figures in a narrower one, quicker to walk.
static const char* const kReportIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_service_month_tk ON KarRozA(Sal, Mah, TK)",
    "CREATE INDEX IF NOT EXISTS ix_service_driver_month ON KarRozA(Code_R, Sal, Mah, TK)",
    "CREATE INDEX IF NOT EXISTS ix_service_customer_month ON KarRozA(Code_M, Sal, Mah, TK)",
    "CREATE INDEX IF NOT EXISTS ix_service_figures ON KarRozA(Sal, Mah, Roz, Tas, Pardakht, Price, Komo, TKM)",
    "CREATE INDEX IF NOT EXISTS ix_service_chart ON KarRozA(Sal, Mah, Roz, Komo, TKM)",
};

static void CreateReportIndexes(Database& db) {
  for (const char* sql : kReportIndexes) db.TryRun(QString::fromUtf8(sql));
}
// The draw's ticket list is read by ticket number (the draw, the ticket grid's pages): migration 6.
static const char* const kDrawTicketIndex = "CREATE INDEX IF NOT EXISTS ix_gmr_temp_r ON GMR_Temp(R)";

// Indexes on the national-digit key of each telephone column (migration 10): a caller whose number
// was typed or delivered in another form is still found through an index.
static void CreateCallerNumberIndexes(Database& db) {
  for (const QString& sql : CallerNumberIndexes()) db.TryRun(sql);
}

// The whole archive's order is by date, then the day's call number, rows without either first
// (ORDER BY DateT NULLS FIRST, R NULLS FIRST, rowid: the file's own order for NULLs). The file's
// index on (DateT, R) gives it; PostgreSQL puts NULLs last unless told, so its index says so and
// ends with rowid (made again by migration 13 where migration 11 made it without).
static const QString kServerArchiveOrderIndex = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS ix_archive_date_r ON Arshive(DateT NULLS FIRST, R NULLS FIRST, rowid)");
// A search of the archive reads its pages by row id (calls/call_archive_pages.h): the file's
// table is keyed by it, the server's needs an index of it (migration 13).
static const QString kServerArchiveRowidIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_archive_rowid ON Arshive(rowid)");

static void CreateServerArchiveIndexes(Database& db) {
  db.Run(kServerArchiveOrderIndex);
  db.Run(kServerArchiveRowidIndex);
}

static void RemakeServerArchiveIndexes(Database& db) {
  if (!db.IsPostgres()) return;
  db.Run(QStringLiteral("DROP INDEX IF EXISTS ix_archive_date_r"));
  CreateServerArchiveIndexes(db);
}

// The call archive's grid reads a page at a time through these indexes (migration 11): the whole
// archive in its order, the telephone number and the letter-folded names for the searches.
static void CreateArchivePageIndexes(Database& db) {
  const QString folded_name = FoldedColumnSql(QStringLiteral("NameT")) + QStringLiteral(" COLLATE NOCASE");
  const QString folded_family = FoldedColumnSql(QStringLiteral("FamilyT")) + QStringLiteral(" COLLATE NOCASE");
  if (db.IsPostgres()) {
    CreateServerArchiveIndexes(db);
  } else {
    db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_archive_date_r ON Arshive(DateT, R)"));
  }
  db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_archive_tel_nc ON Arshive(TelT COLLATE NOCASE)"));
  // The names ride along, so a search's condition is tested inside the index, without the row.
  db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_archive_name_nc ON Arshive(%1, NameT, FamilyT)").arg(folded_name));
  db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_archive_family_nc ON Arshive(%1, FamilyT, NameT)")
             .arg(folded_family));
}

// On the server, the customer list's order indexes end with rowid (migration 12): SQLite's end with
// it by themselves, PostgreSQL's do not, and a walk of a search's range in the list's order (see
// data/prefix_walk.h) would otherwise sort each run of equal keys. The file needs none of them.
// Left out, like the order indexes, when an old table cannot take one (a column it lacks).
static const char* const kServerOrderIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_customer_name_rowid ON Customer(Name, rowid)",
    "CREATE INDEX IF NOT EXISTS ix_customer_family_rowid ON Customer(Family, rowid)",
    "CREATE INDEX IF NOT EXISTS ix_customer_address_rowid ON Customer(Address, rowid)",
};

static void CreateServerOrderIndexes(Database& db) {
  if (!db.IsPostgres()) return;
  for (const char* sql : kServerOrderIndexes) db.TryRun(QString::fromUtf8(sql));
}

// The customer's settlement of a service with the agency, kept apart from the driver's (`Tas`):
// 1 once the customer has paid the agency the fare of a service he took unpaid (migration 14).
// A file made before it holds the services its customers settled as "شده" with `Tas` 1, which
// the customer's bill already leaves out; its other services start unsettled with the customer.
static const char* const kCustomerSettledColumn = "ALTER TABLE KarRozA ADD COLUMN TasM INTEGER DEFAULT 0";

// Every draw made, kept whether its winner was registered or the draw was cancelled (migration
// 15): the month and kind, when and by whom, the number of tickets, the ticket drawn (and those of
// last month's winner drawn again), the person drawn, the holders' ticket ranges (so its record
// prints again as it was) and whether its winner was registered. Not among the
// tables a file must hold to open: a file made before it gets it when it is opened.
static const char* const kDrawLogTable =
    R"(CREATE TABLE IF NOT EXISTS GMR_Log (R INTEGER, Sal INTEGER, Mah TEXT, Kind TEXT, DateD TEXT, TimeD TEXT,
        UserName TEXT, Tickets INTEGER, Ticket INTEGER, Redrawn TEXT, Excluded TEXT, Name TEXT, Code TEXT,
        Services INTEGER, Total TEXT, Points INTEGER, PerPoint INTEGER, Holders TEXT, State TEXT))";

static void CreateDrawLog(Database& db) {
  const QString create = QString::fromUtf8(kDrawLogTable);
  db.Run(db.IsPostgres() ? pg::CreateTableForPostgres(create) : create);
  db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_gmr_log_month ON GMR_Log(Sal, Mah, Kind, R)"));
}

// The desks working on the year's database (migration 16; data/desk_registry.h): each running
// desk's row, its name, computer, server session and when it was last seen (the server's clock,
// seconds). Not among the tables a file must hold to open.
static const char* const kDeskTable =
    R"(CREATE TABLE IF NOT EXISTS Desks (Id TEXT, Name TEXT, Host TEXT, Pid INTEGER, Seen INTEGER))";

static void CreateDeskTable(Database& db) {
  const QString create = QString::fromUtf8(kDeskTable);
  db.Run(db.IsPostgres() ? pg::CreateTableForPostgres(create) : create);
  db.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_desks_id ON Desks(Id)"));
}

void CreateTables(Database& db) {
  for (const char* sql : kCreate) {
    QString create = QString::fromUtf8(sql);
    if (db.IsPostgres()) {
      // The settings form stores what was typed, a blank included, and the program reads each
      // numbered setting as a number itself; no statement compares them. PostgreSQL's numeric
      // takes no blank, so there they are text.
      if (create.startsWith(QLatin1String("CREATE TABLE Service "))) create.replace(QStringLiteral(" NUMERIC"), QStringLiteral(" TEXT"));
      create = pg::CreateTableForPostgres(create);
    }
    db.Run(create);
  }
  for (const char* sql : kIndexes) db.Run(QString::fromUtf8(sql));
  CreateSearchIndexes(db);
  CreateOrderIndexes(db);
  CreateAccountIndexes(db);
  CreateReportIndexes(db);
  db.Run(QString::fromUtf8(kDrawTicketIndex));
  CreateCallerNumberIndexes(db);
  CreateArchivePageIndexes(db);
  CreateServerOrderIndexes(db);
  CreateDrawLog(db);
  CreateDeskTable(db);
  db.Run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
}

static bool HasColumn(Database& db, const QString& table, const QString& column) {
  QSqlQuery q = db.Run(QStringLiteral("PRAGMA table_info(%1)").arg(table));
  while (q.next()) {
    if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void UpgradeSchema(Database& db) {
  // The long-standing upgrade: each column added when it is missing; a failing step is ignored.
  struct Add {
    const char* table;
    const char* column;
    const char* type;
  };
  static const Add kAdds[] = {{"KarRozA", "TMO", "TEXT"}, {"KarRozA", "DTO", "TEXT"}, {"KarRozA", "DTI", "TEXT"},
                              {"KarRozA", "TMI", "TEXT"}, {"KarRozA", "TKM", "INTEGER"}, {"KarRozA", "TKS", "TEXT"},
                              {"Customer", "Tel3", "TEXT"}, {"Customer", "Tel4", "TEXT"}, {"Customer", "Tel5", "TEXT"}};
  for (const Add& a : kAdds) {
    try {
      const QString table = QString::fromLatin1(a.table);
      const QString column = QString::fromLatin1(a.column);
      if (!HasColumn(db, table, column)) {
        db.Run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, QString::fromLatin1(a.type)));
      }
    } catch (const DbError&) {
    }
  }
  // Our own numbered migrations, all or nothing.
  const int version = db.Scalar(QStringLiteral("PRAGMA user_version")).toInt();
  if (version >= kSchemaVersion) return;
  Transaction t(db);
  if (db.IsPostgres()) {
    for (const QString& sql : pg::CompatibilityObjects()) db.TryRun(sql);
  }
  if (version < 1) {
    for (const char* sql : kIndexes) db.Run(QString::fromUtf8(sql));
  }
  if (version < 2) CreateSearchIndexes(db);
  if (version < 3) CreateOrderIndexes(db);
  if (version < 4) CreateAccountIndexes(db);
  if (version < 5) CreateReportIndexes(db);
  if (version < 6) db.Run(QString::fromUtf8(kDrawTicketIndex));
  if (version < 10) CreateCallerNumberIndexes(db);
  if (version < 11) CreateArchivePageIndexes(db);
  if (version < 12) CreateServerOrderIndexes(db);
  if (version >= 11 && version < 13) RemakeServerArchiveIndexes(db);
  if (version < 14 && !HasColumn(db, QStringLiteral("KarRozA"), QStringLiteral("TasM"))) {
    db.Run(QString::fromUtf8(kCustomerSettledColumn));
  }
  if (version < 15) CreateDrawLog(db);
  if (version < 16) CreateDeskTable(db);
  db.Run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
  t.Commit();
}

namespace {

const char kOnLeave[] = "مرخصي";

// A driver's code as the register (text) and the leave records (a number) both hold it: "07",
// " 7" and 7 name one driver.
QString DriverKey(const QVariant& code) {
  const QString text = code.toString().trimmed();
  bool number = false;
  const qlonglong n = text.toLongLong(&number);
  return number ? QString::number(n) : text;
}

// A leave still open when the year ends stays open in the new year: the driver stays on leave and
// his turn rows stay, marked on leave, so his return is recorded when it happens (on another day,
// so it cancels his turns and makes him absent, as on any day) or the record is deleted as on any
// day. Only a driver on leave with exactly one open leave is carried so. Any other open record (a
// driver back at work, absent or gone, or two open leaves) is closed by the year change: dated the
// new year's first day, no return time, 0 minutes and kLeaveClosedByNewYear as its outcome. The
// rows of every other driver go, as he starts the year absent.
void CarryOpenLeaves(Database& db, int year) {
  const QString on_leave = QString::fromUtf8(kOnLeave);
  std::map<QString, int> open_leaves;
  std::vector<QVariant> open_codes;
  {
    QSqlQuery q = db.Run(QStringLiteral("Select Code From Morakhasi where DI IS NULL or DI=''"));
    while (q.next()) {
      if (open_leaves[DriverKey(q.value(0))]++ == 0) open_codes.push_back(q.value(0));
    }
  }
  std::set<QString> carried;
  std::vector<QVariant> made_absent;
  {
    QSqlQuery q = db.Run(QStringLiteral("Select Code From R_AS where Vazeat=:P1"), {{QStringLiteral(":P1"), on_leave}});
    while (q.next()) {
      const QString key = DriverKey(q.value(0));
      const auto it = open_leaves.find(key);
      if (it != open_leaves.end() && it->second == 1) {
        carried.insert(key);
      } else {
        made_absent.push_back(q.value(0));
      }
    }
  }
  for (const QVariant& code : made_absent) {
    db.Run(QString::fromUtf8("Update R_AS Set Vazeat='غايب' where Code=:P1 and Vazeat=:P2"),
           {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), on_leave}});
  }
  for (const char* queue : {"InputC", "OutPutC"}) {
    const QString table = QLatin1String(queue);
    db.Run(QStringLiteral("delete from %1 where not exists (select 1 from R_AS d where d.Code=%1.Code and d.Vazeat=:P1)")
               .arg(table),
           {{QStringLiteral(":P1"), on_leave}});
    db.Run(QStringLiteral("Update %1 Set Vazeat=:P1").arg(table), {{QStringLiteral(":P1"), on_leave}});
  }
  const Binds closed = {{QStringLiteral(":P1"), QStringLiteral("%1/01/01").arg(year, 4, 10, QLatin1Char('0'))},
                        {QStringLiteral(":P2"), qlonglong(year) * 10000 + 101},
                        {QStringLiteral(":P3"), QString::fromUtf8(kLeaveClosedByNewYear)}};
  const QString close = QStringLiteral("Update Morakhasi Set DI=:P1, DII=:P2, TI='', TimeK='0', VZ=:P3 where %1 "
                                       "and (DI IS NULL or DI='')");
  for (const QVariant& code : open_codes) {
    if (carried.count(DriverKey(code)) != 0) continue;
    if (code.isNull()) {
      db.Run(close.arg(QStringLiteral("Code IS NULL")), closed);
    } else {
      Binds binds = closed;
      binds.push_back({QStringLiteral(":P4"), code});
      db.Run(close.arg(QStringLiteral("Code=:P4")), binds);
    }
  }
}

}  // namespace

void ClearNewYearTables(Database& db, int year) {
  static const char* const kStatements[] = {
      // Every driver starts the year absent, but one on leave (CarryOpenLeaves).
      "Update R_AS Set Temp='0',Komo='0',Vazeat='غايب' where Vazeat IS NULL or Vazeat<>'مرخصي'",
      "Update R_AS Set Temp='0',Komo='0' where Vazeat='مرخصي'",
      // The balance starts at zero with its direction, and no service is open in the new file:
      // a driver who owed last year is not still "in debt" for a balance of 0. His open balance
      // and services stay in last year's file, which is left as it was.
      "Update R_AS Set Malek='تسويه حساب شده',T1='',T2=''",
      "Update Customer Set Mb='0'",
      "delete from KarRozA",
      "delete from DateKomo",
      "delete from GMR",
      "delete from GMR_Temp",
      "delete from GMR_Log",
      "delete from NobatSh",
      "delete from Log",
      "delete from Arshive",
  };
  Transaction t(db);
  for (const char* sql : kStatements) db.Run(QString::fromUtf8(sql));
  // The day queues keep only the rows of the drivers still on leave.
  CarryOpenLeaves(db, year);
  // The desks of last year's database are not this one's (a file made before them has no table).
  db.TryRun(QStringLiteral("delete from Desks"));
  t.Commit();
}

}  // namespace cabdesk::schema
