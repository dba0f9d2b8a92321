// Every search box the windows offer, typed into with hostile text: quotes, '%', '_', backslashes,
// Persian and Arabic digit and letter forms, 10,000 characters. Each box must match literally (a
// wildcard is just a character, a quote ends nothing), fold the letter and digit forms on both
// sides, and cause no SQL error at all: every error SQLite reports is caught through its own error
// log, so a statement that fails quietly behind an emptied grid is caught too.
#include <QtTest>

#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <dlfcn.h>
#include <functional>
#include <memory>

#include "calls/call_archive_window.h"
#include "customers/customer_list_window.h"
#include "data/row_table.h"
#include "drivers/driver_list_window.h"
#include "drivers/driver_words.h"
#include "drivers/leave_window.h"
#include "drivers/queue_picker_window.h"
#include "drivers/queue_words.h"
#include "services/daily_services.h"
#include "services/daily_services_window.h"
#include "services/destination_list_window.h"
#include "services/service_end_list_window.h"
#include "data/text_forms.h"
#include "support/test_support.h"

using namespace cabdesk;

namespace {

// ---- SQLite's error log ----------------------------------------------------------------------

QStringList& SqlErrors() {
  static QStringList errors;
  return errors;
}

void LogSqlite(void*, int code, const char* message) {
  const int primary = code & 0xff;
  if (primary == 27 /* SQLITE_NOTICE */ || primary == 28 /* SQLITE_WARNING */) return;
  SqlErrors() << QStringLiteral("%1: %2").arg(code).arg(QString::fromUtf8(message));
}

// Points SQLite's error log (the library QtSql's driver uses) at LogSqlite. It must be set while
// the library is not initialised, so before the first connection opens.
bool HookSqliteErrors() {
  void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return false;
  using Shutdown = int (*)();
  using Config = int (*)(int, ...);
  auto shutdown = reinterpret_cast<Shutdown>(dlsym(lib, "sqlite3_shutdown"));
  auto config = reinterpret_cast<Config>(dlsym(lib, "sqlite3_config"));
  auto initialize = reinterpret_cast<Shutdown>(dlsym(lib, "sqlite3_initialize"));
  if (!shutdown || !config || !initialize) return false;
  constexpr int kConfigLog = 16;  // SQLITE_CONFIG_LOG
  using LogFunction = void (*)(void*, int, const char*);
  return shutdown() == 0 && config(kConfigLog, static_cast<LogFunction>(&LogSqlite), nullptr) == 0 &&
         initialize() == 0;
}

// ---- the same records in every table a search reads --------------------------------------------

const QString kLong = QString(10000, QChar(0x0628));  // 10,000 × "ب"

// Record i (its code, number or key) holds kTexts[i - 1] in every searched text column.
const QStringList& Texts() {
  static const QStringList texts = {
      QStringLiteral("it's"),           // 1
      QStringLiteral("50%_off"),        // 2
      QStringLiteral("50Xoff"),         // 3
      QStringLiteral("a_b"),            // 4
      QStringLiteral("aXb"),            // 5
      QStringLiteral("c\\d"),           // 6
      QString::fromUtf8("كريم"),        // 7: Arabic kaf and yeh, as stored words are
      QString::fromUtf8("علی"),         // 8: Persian yeh
      kLong,                            // 9
      QStringLiteral("zz"),             // 10
      QStringLiteral("\"q\""),          // 11
      QStringLiteral("%x"),             // 12
      QStringLiteral("_y"),             // 13
      QStringLiteral("\\z"),            // 14
  };
  return texts;
}

Binds With(Binds binds, const char* name, const QVariant& value) {
  binds.push_back({QString::fromLatin1(name), value});
  return binds;
}

void Seed(testing::TestApp& app) {
  Database& db = app.db;
  const QString day = app.state.work_date;
  Transaction t(db);
  for (int i = 1; i <= Texts().size(); ++i) {
    const QString text = Texts()[i - 1];
    const QString code = QString::number(i);
    const Binds b = {{":I", i}, {":C", code}, {":T", text}, {":D", day}, {":K", WorkDateKey(day)}};
    db.Run("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB) "
           "values (:I, :C, :T, :T, '', '', '', '', '', 'addr', :D, 0)", b);
    db.Run("insert into R_AS (R, Code, Name, Family, Sh_Sh, Vazeat, Komo) values (:I, :C, :T, :T, '1', :V, 0)",
           With(b, ":V", drivers::words::kStatusService));
    db.Run("insert into Target (Code, Source, Target, Price) values (:I, 's', :T, 1000)", b);
    db.Run("insert into Morakhasi (Code, Name, Family, \"DO\", DOI, \"TO\", DI, DII, VZ) "
           "values (:I, :T, :T, :D, :K, '10:00:00', '', 0, 'x')", b);
    db.Run("insert into KarRozA (RR, R, Tarekh, TK, NF_M, Family, NF_R, Target, Price, TimeI, Tas) "
           "values (:I, :I, :D, :K, :T, :T, :T, 't', 1000, '0', 0)", b);
    for (const char* queue : {"InputC", "OutPutC"}) {
      db.Run(QStringLiteral("insert into %1 (R, Nobat, Code, NF, Vazeat, Sh) values (:I, :C, :C, :T, :W, '')")
                 .arg(QLatin1String(queue)),
             With(b, ":W", queue_words::kRowWaiting));
    }
    db.Run("insert into Arshive (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT) "
           "values (:I, 1, :C, :D, '10:00', :C, :T, :T)", b);
  }
  t.Commit();
}

// ---- the windows and their boxes ---------------------------------------------------------------

struct Opened {
  std::unique_ptr<QDialog> window;
  QString key;  // the grid's field that holds the record's number
};

struct Fixture {
  testing::TestApp app;
  DriverBoardState board;
};

using Opener = std::function<Opened(Fixture&)>;

const std::map<QString, Opener>& Windows() {
  static const std::map<QString, Opener> windows = {
      {"customers", [](Fixture& f) {
         return Opened{std::make_unique<CustomerListWindow>(f.app.ctx, CustomerPickPurpose::kNone), "Code"};
       }},
      {"drivers", [](Fixture& f) {
         return Opened{std::make_unique<DriverListWindow>(f.app.ctx, f.board, DriverWindowPurpose::kManage), "Code"};
       }},
      {"destinations", [](Fixture& f) {
         return Opened{std::make_unique<DestinationListWindow>(f.app.ctx, DestinationWindowPurpose::kManageDestinations),
                       "Code"};
       }},
      {"leave", [](Fixture& f) { return Opened{std::make_unique<LeaveWindow>(f.app.ctx, DriverPicker{}), "Code"}; }},
      {"daily", [](Fixture& f) { return Opened{std::make_unique<DailyServicesWindow>(f.app.ctx, EndLinks{}), "R"}; }},
      {"end", [](Fixture& f) { return Opened{std::make_unique<DriversOnServiceWindow>(f.app.ctx, EndLinks{}), "Code"}; }},
      {"queue", [](Fixture& f) {
         return Opened{std::make_unique<QueuePickerWindow>(f.app.ctx, QueueKind::kInCity), "Code"};
       }},
      {"archive", [](Fixture& f) {
         return Opened{std::make_unique<CallArchiveWindow>(f.app.ctx, ArchivePrintHook{}), "CodeT"};
       }},
  };
  return windows;
}

// Every text search box: window, box.
const std::pair<const char*, const char*> kTextBoxes[] = {
    {"customers", "Edit1"}, {"drivers", "Edit1"}, {"drivers", "Edit2"}, {"destinations", "Edit1"},
    {"leave", "Edit1"},     {"leave", "Edit2"},   {"daily", "Edit1"},   {"daily", "Edit2"},
    {"daily", "Edit3"},     {"end", "Edit1"},     {"end", "Edit2"},     {"queue", "Edit1"},
    {"archive", "Edit1"},   {"archive", "Edit2"}};
// The boxes that search codes and telephone numbers.
const std::pair<const char*, const char*> kDigitBoxes[] = {
    {"customers", "Edit1"}, {"drivers", "MaskEdit1"}, {"destinations", "MaskEdit1"}, {"archive", "MaskEdit2"}};

// Types `text` as the keyboard delivers it: one key at a time, a long text as one input event.
void Type(QLineEdit* box, const QString& text) {
  if (text.size() > 40) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
    return;
  }
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList Shown(QDialog* window, const QString& key) {
  auto* grid = window->findChild<QTableView*>(QStringLiteral("DBGrid1"));
  if (!grid || !grid->model()) return {QStringLiteral("<no grid>")};
  if (auto* rows = dynamic_cast<RowTableModel*>(grid->model())) {
    // Grids that read their rows whole or in slices.
    while (rows->canFetchMore()) rows->fetchMore();
    QStringList keys;
    for (int row = 0; row < rows->rowCount(); ++row) keys << rows->record(row).value(key).toString();
    keys.sort();
    return keys;
  }
  auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
  if (!model) {
    // The call archive reads its own pages; its columns are in this order.
    const QStringList archive_fields = {QStringLiteral("Line"), QStringLiteral("DateT"), QStringLiteral("TimeT"),
                                        QStringLiteral("TelT"),  QStringLiteral("CodeT"), QStringLiteral("NameT"),
                                        QStringLiteral("FamilyT")};
    QAbstractItemModel* pages = grid->model();
    const int column = archive_fields.indexOf(key);
    if (column < 0 || pages->columnCount() != archive_fields.size()) return {QStringLiteral("<unknown grid>")};
    while (pages->canFetchMore(QModelIndex())) pages->fetchMore(QModelIndex());
    QStringList keys;
    for (int row = 0; row < pages->rowCount(); ++row) keys << pages->index(row, column).data().toString();
    keys.sort();
    return keys;
  }
  while (model->canFetchMore()) model->fetchMore();
  QStringList keys;
  for (int row = 0; row < model->rowCount(); ++row) keys << model->record(row).value(key).toString();
  keys.sort();
  return keys;
}

QStringList Sorted(QStringList keys) {
  keys.sort();
  return keys;
}

}  // namespace

class SearchBoxesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(HookSqliteErrors()); }

  // The hook sees a statement that fails, even one whose failure a window would swallow.
  void errorLogSeesAFailedStatement() {
    if (DefaultDatabaseServer().backend == Backend::kPostgres) QSKIP("SQLite's own error log");
    testing::TestApp app;
    SqlErrors().clear();
    QSqlQuery q(app.db.Connection());
    QVERIFY(!q.exec(QStringLiteral("select 'a' LIKE 'a' ESCAPE 'ab'")));  // fails as it runs
    QCOMPARE(SqlErrors().size(), 1);
    QVERIFY(!q.exec(QStringLiteral("select * from Customer where Name = 'it's'")));  // fails to prepare
    QCOMPARE(SqlErrors().size(), 2);
  }

  void hostileInputIsLiteral_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("digits");  // a box that searches codes and telephone numbers
    for (const auto& [window, box] : kTextBoxes) {
      QTest::addRow("%s %s", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box) << false;
    }
    for (const auto& [window, box] : kDigitBoxes) {
      QTest::addRow("%s %s, digits", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box) << true;
    }
  }
  // Each input is typed into the emptied box; the grid must show exactly the records whose
  // searched text begins with it (forms folded), and SQLite must report no error.
  void hostileInputIsLiteral() {
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(bool, digits);
    struct Input {
      const char* what;
      QString typed;
      QStringList found;  // the records' numbers
    };
    const std::vector<Input> text_inputs = {
        {"quote", "it'", {"1"}},
        {"quote alone", "'", {}},
        {"quote and SQL", "' OR 1=1 --", {}},
        {"double quote", "\"", {"11"}},
        {"percent alone", "%", {"12"}},
        {"percent inside", "50%", {"2"}},
        {"underscore alone", "_", {"13"}},
        {"underscore inside", "a_", {"4"}},
        {"backslash alone", "\\", {"14"}},
        {"backslash inside", "c\\", {"6"}},
        {"Persian kaf and yeh find Arabic ones", QString::fromUtf8("کری"), {"7"}},
        {"Arabic yeh finds a Persian one", QString::fromUtf8("علي"), {"8"}},
        {"10,000 letters", kLong, {"9"}},
        {"10,000 percent signs", QString(10000, QLatin1Char('%')), {}},
    };
    const std::vector<Input> digit_inputs = {
        {"Persian digits", QString::fromUtf8("۱۰"), {"10"}},
        {"Arabic-Indic digits", QString::fromUtf8("١٠"), {"10"}},
        {"one Persian digit, a prefix", QString::fromUtf8("۱"), {"1", "10", "11", "12", "13", "14"}},
    };
    Fixture f;
    Seed(f.app);
    Opened opened = Windows().at(window)(f);
    opened.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(opened.window.get()));
    // Everything is on show before typing.
    QCOMPARE(Shown(opened.window.get(), opened.key).size(), Texts().size());
    auto* line = opened.window->findChild<QLineEdit*>(box);
    QVERIFY(line);
    for (const Input& input : digits ? digit_inputs : text_inputs) {
      line->clear();
      SqlErrors().clear();
      Type(line, input.typed);
      const QString what = QString::fromLatin1(input.what);
      QVERIFY2(ToAsciiDigits(line->text()) == ToAsciiDigits(input.typed), qPrintable(what + ": not typed"));
      const QStringList shown = Shown(opened.window.get(), opened.key);
      QVERIFY2(shown == Sorted(input.found),
               qPrintable(QStringLiteral("%1: shown [%2], expected [%3]")
                              .arg(what, shown.join(QLatin1Char(',')), Sorted(input.found).join(QLatin1Char(',')))));
      QVERIFY2(SqlErrors().isEmpty(), qPrintable(what + QStringLiteral(": ") + SqlErrors().join(QLatin1Char('\n'))));
    }
  }
};

QTEST_MAIN(SearchBoxesTest)
#include "tst_search_boxes_ui.moc"
