// Saving the settings row: insert into an empty table, edit afterwards, and the program-wide
// copies that follow a save.
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "data/settings_record.h"
#include "drivers/turn_queues.h"
#include "services/settings_store.h"
#include "shell/program_state.h"
#include "support/fault_trigger.h"

using namespace cabdesk;

namespace {

// Each test gets a fresh database file in its own temporary directory. Create throws DbError when
// creation fails, and the constructor wraps it in QVERIFY_THROWS_NO_EXCEPTION so that failure is
// reported as a test failure.
struct Fixture {
  Fixture() { QVERIFY_THROWS_NO_EXCEPTION(Create()); }
  void Create() {
    if (db.Create(dir.filePath(QStringLiteral("1405.sqlite"))) != OpenResult::kOk) throw DbError(QStringLiteral("create"));
  }
  // The settings row lives in the Service table, so this count is 0 before the first save and 1
  // after it.
  int Rows() { return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Service")).toInt(); }
  QTemporaryDir dir;
  Database db;
  ProgramState state;
};

// Digit fields are numbered from 10 upward in SettingsDigitFields order, which gives each one a
// distinct value that can be traced. Field "21" reads back as 24, for example. The company name
// has surrounding blanks, and the address has an apostrophe and a percent sign, to show that both
// are stored verbatim.
SettingsForm FilledForm() {
  SettingsForm form;
  int n = 10;
  for (const QString& f : SettingsDigitFields()) form.digits[f] = QString::number(n++);
  form.printout = 1;
  form.call_list = 1;
  form.queue_layout = 1;
  // Neither colour is a default, so reading it back proves that it was saved.
  form.form_color = 0x00C0DCC0;
  form.focus_color = 0x000000FF;
  form.company_name = QString::fromUtf8(" تاكسي ");
  form.tel = QStringLiteral("021-1234");
  form.address = QStringLiteral("O'Neil st. 100%");
  return form;
}

}  // namespace

class SettingsStoreTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // With no settings row, loading falls back to the yellow and info-background colours, zero
  // switches and empty digit fields.
  void emptyTableShowsDefaults() {
    Fixture f;
    const SettingsForm form = LoadSettingsForm(f.db);
    QCOMPARE(form.focus_color, kColorYellow);
    QCOMPARE(form.form_color, kColorInfoBk);
    QCOMPARE(form.printout, 0);
    QCOMPARE(form.queue_layout, 0);
    QVERIFY(form.digits.at(QStringLiteral("2")).isEmpty());
  }

  void firstSaveInsertsLaterSavesEdit() {
    Fixture f;
    SettingsForm form = FilledForm();
    // Persian digits with surrounding blanks are stored as the trimmed ASCII "12".
    form.digits[QStringLiteral("2")] = QString::fromUtf8(" ۱۲ ");  // Persian digits, blanks
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(ReadSettingText(f.db, QStringLiteral("2")), QStringLiteral("12"));
    QCOMPARE(ReadSettingInt(f.db, QStringLiteral("21"), -1), 24LL);
    QCOMPARE(ReadSettingInt(f.db, QStringLiteral("17"), -1), 1LL);
    QCOMPARE(ReadSettingText(f.db, QStringLiteral("CompanyName")), form.company_name);  // untrimmed
    QCOMPARE(ReadSettingText(f.db, QStringLiteral("Address")), form.address);

    form.digits[QStringLiteral("2")] = QStringLiteral("7");
    // A cleared digit field is stored as empty text, not as zero.
    form.digits[QStringLiteral("15")] = QString();
    form.queue_layout = 0;
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    // The second save edits the existing row instead of adding another.
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(ReadSettingText(f.db, QStringLiteral("2")), QStringLiteral("7"));
    QCOMPARE(ReadSettingText(f.db, QStringLiteral("15")), QString());
    // Column "20" follows the queue layout just switched back to 0.
    QCOMPARE(ReadSettingInt(f.db, QStringLiteral("20"), -1), 0LL);

    const SettingsForm back = LoadSettingsForm(f.db);
    QCOMPARE(back.digits.at(QStringLiteral("2")), QStringLiteral("7"));
    QCOMPARE(back.form_color, form.form_color);
    QCOMPARE(back.focus_color, form.focus_color);
    QCOMPARE(back.printout, 1);
    QCOMPARE(back.tel, form.tel);
  }

  void saveRefreshesProgramCopies() {
    Fixture f;
    // Five differs from every value FilledForm can give field "2" (10 or more), so the check below
    // shows that the save overwrote it.
    f.state.setting2 = 5;
    const SettingsForm form = FilledForm();
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    QCOMPARE(f.state.queue_layout, 1);
    QCOMPARE(f.state.agency_name, form.company_name);
    QCOMPARE(f.state.agency_tel, form.tel);
    QCOMPARE(f.state.agency_address, form.address);
    QCOMPARE(f.state.focus_color, QString::number(form.focus_color));
    QCOMPARE(f.state.form_color, QString::number(form.form_color));
    // The commission switch follows at once, not at the next login.
    QCOMPARE(f.state.setting2, ReadSettingText(f.db, QStringLiteral("2")).toInt());
    QVERIFY(f.state.setting2 != 5);
  }

  void refusedSaveChangesNothing() {
    Fixture f;
    // The trigger refuses every insert into Service. The table is empty, so the save must insert
    // and is refused. The save must then return false, leave no row and no program copy changed,
    // and close its transaction, which a depth of 0 confirms.
    cabdesk::testing::AddFaultTrigger(f.db, QStringLiteral("no_settings"), QStringLiteral("BEFORE INSERT ON Service"), QStringLiteral("refused"));
    f.state.queue_layout = 0;
    f.state.agency_name = QStringLiteral("old");
    QVERIFY(!SaveSettingsForm(f.db, f.state, FilledForm()));
    QCOMPARE(f.Rows(), 0);
    QCOMPARE(f.state.queue_layout, 0);
    QCOMPARE(f.state.agency_name, QStringLiteral("old"));
    QCOMPARE(f.db.TransactionDepth(), 0);
  }

  void unreadableColoursFallBack_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("not a number") << QStringLiteral("blue");
  }
  void unreadableColoursFallBack() {
    QFETCH(QString, stored);
    Fixture f;
    // The same text is bound to CC, "18" and "17", and loading must fall back to the default
    // colours and printout for each unreadable value.
    f.db.Run(QStringLiteral("INSERT INTO Service (CC, \"18\", \"17\") VALUES (:P1, :P1, :P1)"), {{QStringLiteral(":P1"), stored}});
    const SettingsForm form = LoadSettingsForm(f.db);
    QCOMPARE(form.focus_color, kColorYellow);
    QCOMPARE(form.form_color, kColorInfoBk);
    QCOMPARE(form.printout, 0);
  }

  // Switching the queue layout carries the turns in the same save: no in-city row is left where
  // nothing reads it, and no driver is left without a row of the queue the layout uses.
  void layoutSwitchCarriesTurns() {
    // Layout 0 is saved first, then an InputC turn is added and the layout switched to 1. That
    // empties InputC and gives OutPutC the row with its Code and Vazeat. Switching back to 0 puts
    // the row in InputC again while OutPutC keeps its row.
    Fixture f;
    SettingsForm form = FilledForm();
    form.queue_layout = 0;
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    f.db.Run(QStringLiteral("Insert Into InputC (R, Nobat, Code, NF, Vazeat, Sh) Values (1, '1', '7', 'N7', 'x', 'r')"));
    form.queue_layout = 1;
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    QCOMPARE(f.state.queue_layout, 1);
    QCOMPARE(f.db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InputC")).toInt(), 0);
    QCOMPARE(f.db.Scalar(QStringLiteral("SELECT Code || '/' || Vazeat FROM OutPutC")).toString(), QStringLiteral("7/x"));
    form.queue_layout = 0;
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    QCOMPARE(f.db.Scalar(QStringLiteral("SELECT Code || '/' || Vazeat FROM InputC")).toString(), QStringLiteral("7/x"));
    // Saving the same layout again adds nothing.
    QVERIFY(SaveSettingsForm(f.db, f.state, form));
    QCOMPARE(f.db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InputC")).toInt(), 1);
    QCOMPARE(f.db.Scalar(QStringLiteral("SELECT COUNT(*) FROM OutPutC")).toInt(), 1);
  }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
