// The work report windows offscreen: choosing the subject, the period and the settlement with
// the keys, the grid and totals in money and time mode, the messages, and what goes to print.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include "accounts/report_fixture.h"
#include "app/register_windows.h"
#include "shell/main_window.h"
#include "accounts/work_report_window.h"
#include "accounts/work_report_words.h"
#include "calendar/jalali.h"
#include "reports/report_preview_window.h"
#include "support/server_numbers.h"
#include "support/test_support.h"

using namespace cabdesk;
using cabdesk::testing::AddService;
using cabdesk::testing::Service;
namespace w = cabdesk::report_work_words;

namespace {

// What went to print: the job and the rows the printout was given, read as the renderer reads them.
struct Printed {
  // Counts calls to the print hook, so a test can tell whether a key or button printed once, or
  // not at all.
  int calls = 0;
  ReportJob job;
  // Filled by ReadRows while the hook runs, so the printed rows can still be checked after the
  // window has finished printing.
  QList<QVariantMap> rows;
};

// Walks the rows from Start() through Next() and keeps only the listed fields. If Start() fails it
// returns an empty list, so a test sees zero printed rows.
QList<QVariantMap> ReadRows(ReportRows& rows) {
  QList<QVariantMap> read;
  if (!rows.Start()) return read;
  while (rows.Next()) {
    QVariantMap row;
    // The fields the tests check: R is the service's number and TKS its shown work time. Timeo and
    // TimeI are the typed departure and return.
    for (const char* f : {"R", "Tarekh", "Price", "Komo", "TKS", "Timeo", "TimeI"}) {
      const int i = rows.IndexOf(QLatin1String(f));
      // A field the rows lack is left out of the map rather than stored as null, so value() on it
      // gives an invalid QVariant.
      if (i >= 0) row.insert(QLatin1String(f), rows.Value(i));
    }
    read << row;
  }
  return read;
}

// With subject set to nullopt, both pickers answer as if cancelled. Otherwise the customer picker
// always gives code 5, whatever the subject, and the driver picker keeps the subject's code. The
// print hook holds printed by reference, so Printed must outlive the window. Each test declares it
// before the window, so the window is destroyed first.
WorkReportHooks Hooks(Printed& printed, std::optional<ReportSubject> subject = ReportSubject{"12", "رضا احمدي"}) {
  WorkReportHooks h;
  h.pick_customer = [subject](QWidget*) {
    return subject ? std::optional<ReportSubject>(ReportSubject{"5", QString::fromUtf8("مريم كاظمي")}) : std::nullopt;
  };
  h.pick_driver = [subject](QWidget*) {
    if (!subject) return std::optional<ReportSubject>();
    return std::optional<ReportSubject>(ReportSubject{subject->code, QString::fromUtf8("رضا احمدي")});
  };
  // The rows are read inside the hook, the only place the test is handed them, and the job is
  // copied for later checks.
  h.print = [&printed](QWidget*, const ReportJob& job, ReportRows& rows) {
    ++printed.calls;
    printed.job = job;
    printed.rows = ReadRows(rows);
  };
  return h;
}

template <typename T>
T* Find(QWidget& win, const char* name) {
  // findChild searches the whole widget tree by object name. The names are those the window gives
  // its controls.
  T* w = win.findChild<T*>(QLatin1String(name));
  // qFatal stops the whole test program rather than failing one test, so a renamed control shows
  // up as an abort naming it.
  if (!w) qFatal("no control %s", name);
  return w;
}

// Focus on a child also counts, since a spin box or editable combo box hands its focus to an inner
// line edit.
bool Focused(QWidget* w) {
  QWidget* f = QApplication::focusWidget();
  return f && (f == w || w->isAncestorOf(f));
}

void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
// A bare Control key press with no other key. The window takes it as a step back to the previous
// control, as DriverDayByKeys and AgencyScopes trace.
void Ctrl(QWidget* w) { QTest::keyClick(w, Qt::Key_Control); }

// Types text one character at a time, as a user would, so the window's key handling sees each
// character.
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // ASCII goes through keyClick, which takes a char. Persian digits and letters have no key code
    // here, so they are sent as press and release events with Key_unknown carrying the text.
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// The window is made active before waiting, because the focus checks in these tests rely on
// QApplication::focusWidget(), which is empty for an inactive window.
void ShowActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QVERIFY(QTest::qWaitForWindowActive(w));
}

// A service that worked `minutes` by its typed times (its clicks' time stored as 3 minutes).
Service Row(const char* date, QVariant price, QVariant komo, int minutes, const QString& pardakht, int tas = 0) {
  // Sets only date, fare, commission, payment word and settlement flag. Worked then fills in the
  // times for the given minutes.
  Service s;
  s.date = QString::fromLatin1(date);
  s.price = std::move(price);
  s.komo = std::move(komo);
  s.pardakht = pardakht;
  s.tas = tas;
  return testing::Worked(minutes, s);
}

// Titles of the grid's visible columns, from the right.
QStringList ShownTitles(QTableView* grid) {
  QStringList titles;
  QHeaderView* h = grid->horizontalHeader();
  // Runs over the header's visual positions and maps each one to its logical column. Titles thus
  // come in the order shown even if sections were moved, and hidden columns are skipped.
  for (int v = 0; v < h->count(); ++v) {
    const int logical = h->logicalIndex(v);
    if (!grid->isColumnHidden(logical)) titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
  }
  return titles;
}

}  // namespace

// Each slot builds its own TestApp, database and window, so nothing carries over from one test to
// the next.
class WorkReportWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The driver report on a day, by keys only, in money and time mode.
  void DriverDayByKeys_data() {
    // Per row: the mode, the expected text of the total box, and the titles of the visible columns
    // in shown order.
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("titles");
    // Of the three 1405/09/22 services, the paid 1000 and the unpaid 2000 make 3000. The one with
    // no payment word is listed but not totalled. The 1405/09/21 service falls outside the day.
    QTest::newRow("money") << true << "3000"
                           << QStringList{w::kColDate, w::kColTimeOut, w::kColTimeIn, w::kColCommission, w::kColPercent,
                                          w::kColPrice, w::kColCustomerName, w::kColCustomerFamily, w::kColTarget};
    // In time mode, the same paid and unpaid services give 45 + 30 = 75 minutes, shown as 01:15.
    // The commission and percent columns are hidden and a work-time column is shown instead.
    QTest::newRow("time") << false << "01:15"
                          << QStringList{w::kColDate, w::kColTimeOut, w::kColTimeIn, w::kColWorkTime, w::kColPrice,
                                         w::kColCustomerFamily, w::kColTarget};
  }
  void DriverDayByKeys() {
    QFETCH(bool, money);
    testing::TestApp app;
    // A setting2 of 10 selects money mode in these tests, and 0 selects time mode.
    app.state.setting2 = money ? 10 : 0;
    app.state.agency_name = QString::fromUtf8("آژانس ستاره");
    AddService(app.db, Row("1405/09/22", 1000, 100, 45, w::kPaid));
    AddService(app.db, Row("1405/09/22", 2000, 200, 30, w::kUnpaid));
    AddService(app.db, Row("1405/09/22", 4000, 400, 50, QString()));
    AddService(app.db, Row("1405/09/21", 8000, 800, 50, w::kPaid));
    Printed printed;
    // Built after printed, so it is destroyed first, while the print hook's reference is still
    // good.
    WorkReportWindow win(app.ctx, WorkReportKind::kDriver, Hooks(printed));
    ShowActive(&win);
    auto* grid = Find<QTableView>(win, "DBGrid1");
    QVERIFY(Focused(grid));
    // Before a subject is picked, the period group is closed and the total box reads 0.
    QVERIFY(!Find<QGroupBox>(win, "GroupBox1")->isEnabled());
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("0"));

    // Insert on the grid runs the driver picker hook. It fills the code and name boxes and moves
    // the focus to the day choice.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(Find<QLineEdit>(win, "Edit1")->text(), QStringLiteral("12"));
    QCOMPARE(Find<QLineEdit>(win, "Edit2")->text(), QString::fromUtf8("رضا احمدي"));
    auto* day = Find<QRadioButton>(win, "RadioButton1");
    QVERIFY(Focused(day));
    // Enter on a period choice opens that period's input and focuses it. Here that is the date
    // box, which holds 1405/09/22.
    Enter(day);
    auto* date = Find<QLineEdit>(win, "MaskEdit1");
    QVERIFY(Focused(date));
    QCOMPARE(date->text(), QStringLiteral("1405/09/22"));
    Enter(date);
    auto* both = Find<QRadioButton>(win, "RadioButton5");
    // After the date, the focus lands on the settled choice. The test moves it to "both", because
    // Enter on a settlement choice runs the report with that choice.
    QVERIFY(Focused(Find<QRadioButton>(win, "RadioButton4")));
    both->setFocus();
    Enter(both);
    QVERIFY(Focused(grid));
    // Three rows, since the 1405/09/21 service is left out. Edit3 holds the count and Edit4 the
    // total.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("3"));
    QTEST(Find<QLineEdit>(win, "Edit4")->text(), "total");
    // The commission box shows only in money mode, with 100 + 200 = 300 from the paid and unpaid
    // rows.
    QCOMPARE(Find<QLineEdit>(win, "Edit5")->isVisible(), money);
    if (money) QCOMPARE(Find<QLineEdit>(win, "Edit5")->text(), QStringLiteral("300"));
    QTEST(ShownTitles(grid), "titles");

    // The grid's work-time column shows each service's typed time, not its clicks' 00:03.
    if (!money) {
      QStringList times;
      // The column is found by its title, not its index, because which columns show differs by
      // mode.
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
          if (grid->model()->headerData(c, Qt::Horizontal).toString() == w::kColWorkTime) {
            times << grid->model()->index(r, c).data().toString();
          }
        }
      }
      // Sorted because rows of one day come in no fixed order on a server.
      times.sort();
      QCOMPARE(times, QStringList({"00:30", "00:45", "00:50"}));
    }

    // F9 on the grid prints through the hook, as BitBtn2 does in the other tests.
    QTest::keyClick(grid, Qt::Key_F9);
    QCOMPARE(printed.calls, 1);
    QCOMPARE(printed.rows.size(), 3);
    if (!money) {
      QStringList printed_times;
      // The printed rows carry the typed work time in TKS too, so screen and printout agree.
      for (const QVariantMap& row : printed.rows) printed_times << row.value(QStringLiteral("TKS")).toString();
      printed_times.sort();
      QCOMPARE(printed_times, QStringList({"00:30", "00:45", "00:50"}));
    }
    // The printout is zoomed to 1.25, whatever the mode.
    QCOMPARE(printed.job.zoom, 1.25);
    // Assigned applies the job's assignments to its layout, so the memos checked hold the text the
    // printout would show.
    const ReportLayout assigned = Assigned(printed.job.layout, printed.job.assignments);
    for (const ReportMemo& m : assigned.header_memos) {
      // Memo6 is the title and Memo3 the subject line. Memo1 is the agency name from the app
      // state.
      if (m.name == QLatin1String("Memo6")) QCOMPARE(m.text, w::kTitleAllDayDriver + "1405/09/22");
      if (m.name == QLatin1String("Memo3")) QCOMPARE(m.text, w::kSubjectDriver + QString::fromUtf8("رضا احمدي"));
      if (m.name == QLatin1String("Memo1")) QCOMPARE(m.text, app.state.agency_name);
    }
    for (const ReportColumn& c : assigned.columns) {
      // Memo13 is the total under the column. It must equal the total box: 3000 in money mode,
      // 01:15 in time mode.
      if (c.total && c.total->name == QLatin1String("Memo13")) QCOMPARE(c.total->text, money ? "3000" : "01:15");
    }
    // Ctrl from the grid goes back to the settlement chosen, then to the date box.
    Ctrl(grid);
    QVERIFY(Focused(both));
    Ctrl(both);
    QVERIFY(Focused(date));
    Ctrl(date);
    QVERIFY(Focused(day));
    // Stepping back past the date box closes it again, so the date must be entered anew.
    QVERIFY(!date->isEnabled());
  }

  // A service saved by another desk between showing the report and printing it is not printed
  // under the total shown: the printout holds the rows on the screen, which make that total.
  void PrintsTheRowsShown_data() {
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("total");
    // In money mode 1500 + 2500 = 4000. In time mode 45 + 30 = 75 minutes, which is 01:15.
    QTest::newRow("money") << true << "4000";
    QTest::newRow("time") << false << "01:15";
  }
  void PrintsTheRowsShown() {
    QFETCH(bool, money);
    QFETCH(QString, total);
    testing::TestApp app;
    app.state.setting2 = money ? 10 : 0;
    AddService(app.db, Row("1405/09/22", 1500, 150, 45, w::kPaid));
    AddService(app.db, Row("1405/09/22", 2500, 250, 30, w::kUnpaid));
    Printed printed;
    // For the agency, "all" (RadioButton8), then the day and its date, runs the report with no
    // settlement step.
    WorkReportWindow win(app.ctx, WorkReportKind::kAgency, Hooks(printed));
    ShowActive(&win);
    Enter(Find<QRadioButton>(win, "RadioButton8"));
    Enter(Find<QRadioButton>(win, "RadioButton1"));
    Enter(Find<QLineEdit>(win, "MaskEdit1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("2"));
    QTEST(Find<QLineEdit>(win, "Edit4")->text(), "total");

    // A 9000 fare of 60 minutes on the same day. If it were printed, the money total would be
    // 13000 and the time total 02:15, neither matching the total shown.
    const Service late = Row("1405/09/22", 9000, 900, 60, w::kPaid);
    // On a server, the late service goes in through a second Database connection, so the window's
    // connection can see it only through the server.
    if (testing::OnPostgresServer()) {
      Database desk(QStringLiteral("another_desk"));
      QCOMPARE(desk.Open(app.state.database_base_path + QStringLiteral(".sqlite")), OpenResult::kOk);
      AddService(desk, late);
      desk.Close();
    } else {
      // The file is this desk's alone; the change comes through its own connection.
      AddService(app.db, late);
    }

    // BitBtn2 prints without re-reading: exactly the two rows shown, and nothing added.
    Find<QPushButton>(win, "BitBtn2")->click();
    QCOMPARE(printed.calls, 1);
    QCOMPARE(printed.rows.size(), 2);
    qint64 sum = 0;
    for (const QVariantMap& row : printed.rows) {
      if (money) {
        sum += row.value(QStringLiteral("Price")).toLongLong();
      } else {
        const QString t = row.value(QStringLiteral("TKS")).toString();
        // TKS is read as HH:MM. For example "00:45" gives 0 * 60 + 45, and the sum of 75 is turned
        // back by MinutesToHHMM into 01:15 to compare with the total shown.
        sum += t.left(2).toLongLong() * 60 + t.mid(3, 2).toLongLong();
      }
    }
    QCOMPARE(money ? QString::number(sum) : MinutesToHHMM(sum), total);
    const ReportLayout assigned = Assigned(printed.job.layout, printed.job.assignments);
    bool total_printed = false;
    for (const ReportColumn& c : assigned.columns) {
      if (c.total && c.total->name == QLatin1String("Memo13")) {
        QCOMPARE(c.total->text, total);
        total_printed = true;
      }
    }
    QVERIFY(total_printed);

    // Shown again, the report has the third service, and prints it with its total.
    Enter(Find<QRadioButton>(win, "RadioButton8"));
    Enter(Find<QRadioButton>(win, "RadioButton1"));
    Enter(Find<QLineEdit>(win, "MaskEdit1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("3"));
    Find<QPushButton>(win, "BitBtn2")->click();
    QCOMPARE(printed.rows.size(), 3);
  }

  // The total box's caption says what it holds: money in money mode, hours of work in time mode.
  void TotalCaptionFollowsMode_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("caption");
    // Kinds travel through the data table as ints and are cast back in the test.
    const int customer = static_cast<int>(WorkReportKind::kCustomer);
    const int driver = static_cast<int>(WorkReportKind::kDriver);
    const int agency = static_cast<int>(WorkReportKind::kAgency);
    QTest::newRow("customer money") << customer << true << QString::fromUtf8("جمع كل:");
    QTest::newRow("driver money") << driver << true << QString::fromUtf8("جمع كل:");
    // Only the agency's money caption differs. In time mode all three kinds share one caption.
    QTest::newRow("agency money") << agency << true << QString::fromUtf8("مبلغ كل:");
    QTest::newRow("customer time") << customer << false << QString::fromUtf8("ساعت كاركرد");
    QTest::newRow("driver time") << driver << false << QString::fromUtf8("ساعت كاركرد");
    QTest::newRow("agency time") << agency << false << QString::fromUtf8("ساعت كاركرد");
  }
  void TotalCaptionFollowsMode() {
    QFETCH(int, kind);
    QFETCH(bool, money);
    testing::TestApp app;
    app.state.setting2 = money ? 10 : 0;
    Printed printed;
    // The window is never shown here: its caption is set when it is built, from its kind and mode
    // alone.
    WorkReportWindow win(app.ctx, static_cast<WorkReportKind>(kind), Hooks(printed));
    QTEST(Find<QLabel>(win, "TotalLabel")->text(), "caption");
  }

  // Wrong dates, months and years are refused with their messages and the focus stays.
  void RefusedInputs_data() {
    // The objectName of the period's radio button. Enter on it focuses that period's input.
    QTest::addColumn<QString>("period");  // radio button
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Month 13 lies beyond the year. The eighth month has 30 days, so day 31 is refused. Six
    // digits leave the day part of the date unfilled.
    QTest::newRow("month 13") << "RadioButton1" << "14051301" << w::kMsgBadDate;
    QTest::newRow("day 31 of aban") << "RadioButton1" << "14050831" << w::kMsgBadDate;
    QTest::newRow("short date") << "RadioButton1" << "140508" << w::kMsgBadDate;
    // A month typed into the combo box that is not one of its names. A year of 1379 is below the
    // years that ReadReportYear accepts.
    QTest::newRow("month typed by hand") << "RadioButton2" << QString::fromUtf8("مهرر") << w::kMsgBadMonth;
    QTest::newRow("year 1379") << "RadioButton3" << "1379" << w::kMsgBadYear;
  }
  void RefusedInputs() {
    QFETCH(QString, period);
    QFETCH(QString, typed);
    testing::TestApp app;
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kCustomer, Hooks(printed));
    ShowActive(&win);
    // BitBtn1 picks the customer through the hook. Only after that can the period choices run.
    Find<QPushButton>(win, "BitBtn1")->click();
    auto* radio = Find<QRadioButton>(win, qPrintable(period));
    radio->setFocus();
    Enter(radio);
    // After Enter, the focus is the period's own input: the date box, the month combo box or the
    // year spin box.
    QWidget* input = QApplication::focusWidget();
    // Only the date box is a QLineEdit. Its text is cleared and the cursor put at the start, so
    // the typed digits fill it from the first place.
    if (auto* e = qobject_cast<QLineEdit*>(input)) {
      e->selectAll();
      e->del();
      e->setCursorPosition(0);
    }
    TypeText(input, typed);
    Enter(input);
    QTEST(app.prompter.messages.value(0), "message");
    // Exactly one message: the refusal is told once and nothing else complained.
    QCOMPARE(app.prompter.messages.size(), 1);
    QVERIFY(QApplication::focusWidget() == input || input->isAncestorOf(QApplication::focusWidget()));
    // The settlement group stays closed, so nothing runs on a refused input.
    QVERIFY(!Find<QGroupBox>(win, "GroupBox2")->isEnabled());
  }

  // Persian digits in the date box; the customer report's unsettled services of that day.
  void PersianDigitsInDate() {
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, Row("1405/09/03", 1500, 100, 45, w::kUnpaid));
    AddService(app.db, Row("1405/09/03", 2500, 100, 45, w::kPaid));
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kCustomer, Hooks(printed));
    ShowActive(&win);
    Find<QPushButton>(win, "BitBtn1")->click();
    Enter(Find<QRadioButton>(win, "RadioButton1"));
    auto* date = Find<QLineEdit>(win, "MaskEdit1");
    date->clear();
    date->setCursorPosition(0);
    // Persian digits typed as text. The box reads them as 1405/09/03, and no message is shown.
    TypeText(date, QString::fromUtf8("۱۴۰۵۰۹۰۳"));
    Enter(date);
    QVERIFY(app.prompter.messages.isEmpty());
    auto* unsettled = Find<QRadioButton>(win, "RadioButton6");
    // RadioButton6 is "unsettled". For a customer it keeps the unpaid service: one row of 1500,
    // with the paid 2500 left out.
    Enter(unsettled);
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("1500"));
  }

  // The month is of the working year even when the year box says otherwise.
  void MonthOfWorkingYear() {
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, Row("1405/07/03", 1500, 100, 45, w::kUnpaid));
    AddService(app.db, Row("1405/08/03", 2500, 100, 45, w::kUnpaid));
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kAgency, Hooks(printed));
    ShowActive(&win);
    auto* all = Find<QRadioButton>(win, "RadioButton8");
    // The year box is moved to another year first.
    Enter(all);
    auto* year_button = Find<QRadioButton>(win, "RadioButton3");
    Enter(year_button);
    auto* year = Find<QSpinBox>(win, "SpinEdit1");
    // The year box is set to 1410, where no service lies. The month must still be taken from the
    // working year.
    year->setValue(1410);
    auto* month_button = Find<QRadioButton>(win, "RadioButton2");
    month_button->setFocus();
    Enter(month_button);
    auto* month = Find<QComboBox>(win, "ComboBox1");
    QVERIFY(Focused(month));
    // Index 6 is the seventh month. Of the two services, only 1405/07/03 falls in it, giving a
    // count of 1 and a total of 1500.
    month->setCurrentIndex(6);
    Enter(month);
    // "نمايش تمام اطلاعات" runs at once, without the settlement group.
    QVERIFY(!Find<QGroupBox>(win, "GroupBox2")->isEnabled());
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("1500"));
    QVERIFY(Focused(Find<QTableView>(win, "DBGrid1")));
  }

  // Agency scopes: customers goes through the settlement group; a month with no service
  // totals 0 and prints nothing; a click on "all" resets the window.
  void AgencyScopes() {
    testing::TestApp app;
    app.state.setting2 = 10;
    // The settlement flag tas is 1 on the paid service and 0 on the unpaid one. Under the
    // customers scope, "settled" follows the payment word (see SettlementChoices), so only the
    // paid 1500 row is kept.
    AddService(app.db, Row("1405/09/22", 1500, 150, 45, w::kPaid, 1));
    AddService(app.db, Row("1405/09/22", 2500, 250, 45, w::kUnpaid, 0));
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kAgency, Hooks(printed));
    ShowActive(&win);
    auto* customers = Find<QRadioButton>(win, "RadioButton7");
    // The agency window opens with the focus on the customers scope rather than on the grid.
    QVERIFY(Focused(customers));
    Enter(customers);
    auto* day = Find<QRadioButton>(win, "RadioButton1");
    QVERIFY(Focused(day));
    // Ctrl from the day choice steps back to the scope. Enter on the scope then leads to the day
    // again.
    Ctrl(day);
    QVERIFY(Focused(customers));
    Enter(customers);
    Enter(day);
    Enter(Find<QLineEdit>(win, "MaskEdit1"));
    auto* settled = Find<QRadioButton>(win, "RadioButton4");
    QVERIFY(Focused(settled));
    Enter(settled);
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("1500"));
    // The commission of the settled row alone: 150.
    QCOMPARE(Find<QLineEdit>(win, "Edit5")->text(), QStringLiteral("150"));
    Find<QPushButton>(win, "BitBtn2")->click();
    QCOMPARE(printed.calls, 1);

    // Drivers, a month without services.
    auto* drivers = Find<QRadioButton>(win, "RadioButton9");
    drivers->setFocus();
    Enter(drivers);
    auto* month_button = Find<QRadioButton>(win, "RadioButton2");
    month_button->setFocus();
    Enter(month_button);
    // Index 0 is the first month, in which no service lies.
    Find<QComboBox>(win, "ComboBox1")->setCurrentIndex(0);
    Enter(Find<QComboBox>(win, "ComboBox1"));
    Enter(Find<QRadioButton>(win, "RadioButton5"));
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QTableView>(win, "DBGrid1")->model()->rowCount(), 0);
    // A money total of "0" is not printable (see WorkReportPrintable), so F9 leaves the call count
    // at 1.
    QTest::keyClick(Find<QTableView>(win, "DBGrid1"), Qt::Key_F9);
    QCOMPARE(printed.calls, 1);

    // A click on "all" resets and closes the period and settlement groups.
    Find<QRadioButton>(win, "RadioButton8")->click();
    QVERIFY(!Find<QGroupBox>(win, "GroupBox1")->isEnabled());
    QVERIFY(!Find<QGroupBox>(win, "GroupBox2")->isEnabled());
    // The reset also puts the checks back on the day and settled choices.
    QVERIFY(day->isChecked());
    QVERIFY(settled->isChecked());
  }

  // A period clicked after another period's input was accepted runs nothing until its own
  // input is entered.
  void ClickedPeriodNeedsItsInput() {
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, Row("1405/09/22", 1500, 150, 45, w::kPaid));
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kCustomer, Hooks(printed));
    ShowActive(&win);
    Find<QPushButton>(win, "BitBtn1")->click();
    Enter(Find<QRadioButton>(win, "RadioButton1"));
    Enter(Find<QLineEdit>(win, "MaskEdit1"));
    auto* settled = Find<QRadioButton>(win, "RadioButton4");
    // A mouse click on the year choice, unlike Enter, leaves its spin box closed.
    Find<QRadioButton>(win, "RadioButton3")->click();
    QVERIFY(!Find<QSpinBox>(win, "SpinEdit1")->isEnabled());
    settled->setFocus();
    Enter(settled);
    // Enter on settled runs nothing, because the day accepted earlier no longer counts once
    // another period is clicked. The count is still 0.
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("0"));
    Enter(Find<QRadioButton>(win, "RadioButton3"));
    Enter(Find<QSpinBox>(win, "SpinEdit1"));
    // With the year entered, settled for the customer keeps the paid 1500 service.
    Enter(settled);
    QCOMPARE(Find<QLineEdit>(win, "Edit3")->text(), QStringLiteral("1"));
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("1500"));
  }

  // A fare that is not a number is told, naming the service, and nothing is totalled or printed.
  void UnreadableFareIsTold() {
    // The macro may skip this run on a server, depending on what it checks for the fare text 15OO.
    SKIP_ON_SERVER_IF_NOT_NUMBERS(QStringLiteral("15OO"));
    testing::TestApp app;
    app.state.setting2 = 10;
    AddService(app.db, Row("1405/09/22", 1500, 150, 45, w::kPaid));
    // The fare is written with the letter O in place of zeros, so it cannot be read as a number.
    AddService(app.db, Row("1405/09/22", QStringLiteral("15OO"), 150, 45, w::kPaid));
    Printed printed;
    WorkReportWindow win(app.ctx, WorkReportKind::kCustomer, Hooks(printed));
    ShowActive(&win);
    Find<QPushButton>(win, "BitBtn1")->click();
    Enter(Find<QRadioButton>(win, "RadioButton1"));
    Enter(Find<QLineEdit>(win, "MaskEdit1"));
    Enter(Find<QRadioButton>(win, "RadioButton4"));
    QCOMPARE(app.prompter.messages.size(), 1);
    // The message names the service by its date and gives the fare exactly as stored.
    QVERIFY(app.prompter.messages[0].contains(QStringLiteral("1405/09/22")));
    QVERIFY(app.prompter.messages[0].contains(QStringLiteral("15OO")));
    // Nothing is totalled, although the first service is readable, and BitBtn2 then prints
    // nothing.
    QCOMPARE(Find<QLineEdit>(win, "Edit4")->text(), QStringLiteral("0"));
    Find<QPushButton>(win, "BitBtn2")->click();
    QCOMPARE(printed.calls, 0);
  }

  // The main window's five buttons open the registered reports and charts, as permissions allow.
  void MainWindowButtons() {
    testing::TestApp app;
    RegisterReportAndChartWindows(app.ctx);
    // Registration must add each of these five window names for the buttons to open them.
    for (const char* name : {"TForm26", "TForm27", "TForm28", "TForm35", "TForm48"}) {
      QVERIFY2(app.windows.Has(QLatin1String(name)), name);
    }
    const char* const buttons[] = {"AdvSmoothToggleButton7", "AdvSmoothToggleButton9", "AdvSmoothToggleButton10",
                                   "sSpeedButton9", "sSpeedButton10"};
    // RefreshButtons follows each ApplyPermissions, since the buttons take their enabled state
    // from the permissions only when refreshed.
    ApplyPermissions(app.state, QStringLiteral("111111111111"));
    MainWindow main(app.ctx);
    main.RefreshButtons();
    for (const char* b : buttons) QVERIFY2(Find<QAbstractButton>(main, b)->isEnabled(), b);
    ApplyPermissions(app.state, QStringLiteral("112222222222"));  // reports and charts denied
    main.RefreshButtons();
    for (const char* b : buttons) QVERIFY2(!Find<QAbstractButton>(main, b)->isEnabled(), b);
  }

  // Screens and printouts kept for a look when CABDESK_SHOT_DIR is set.
  void Screens() {
    const QString shots = qEnvironmentVariable("CABDESK_SHOT_DIR");
    // Runs only when a directory is given. Otherwise nothing is written and the test is skipped.
    if (shots.isEmpty()) QSKIP("CABDESK_SHOT_DIR not set");
    for (WorkReportKind kind : {WorkReportKind::kCustomer, WorkReportKind::kDriver, WorkReportKind::kAgency}) {
      for (bool money : {true, false}) {
        testing::TestApp app;
        app.state.setting2 = money ? 10 : 0;
        app.state.agency_name = QString::fromUtf8("آژانس ستاره");
        for (int i = 0; i < 14; ++i) {
          // Fourteen services, each 1000 higher in fare, 100 in commission and 5 in minutes. When
          // i is a multiple of 3 (0, 3, 6, 9, 12) the service is paid, so five are paid and nine
          // unpaid.
          Service s = Row("1405/09/22", 15000 + 1000 * i, 1500 + 100 * i, 25 + 5 * i, i % 3 ? w::kUnpaid : w::kPaid);
          s.target = i % 2 ? QString::fromUtf8("فرودگاه مهرآباد") : QString::fromUtf8("ميدان آزادي");
          AddService(app.db, s);
        }
        WorkReportHooks hooks;
        hooks.pick_customer = [](QWidget*) { return std::optional<ReportSubject>(ReportSubject{"5", "مريم كاظمي"}); };
        hooks.pick_driver = [](QWidget*) { return std::optional<ReportSubject>(ReportSubject{"12", "رضا احمدي"}); };
        const QString tag = QStringLiteral("%1_%2").arg(static_cast<int>(kind)).arg(money ? "money" : "time");
        // Writes the PDF, then shows the preview. The single-shot is queued before PreviewReport.
        // If the active modal widget is a ReportPreviewWindow when it fires, it saves an image of
        // it and rejects it, so that PreviewReport returns.
        hooks.print = [&](QWidget* parent, const ReportJob& job, ReportRows& rows) {
          WriteReportPdf(job.layout, job.assignments, rows, shots + "/report_" + tag + ".pdf");
          QTimer::singleShot(0, [&] {
            if (auto* p = dynamic_cast<ReportPreviewWindow*>(QApplication::activeModalWidget())) {
              QTest::qWait(100);
              p->grab().save(shots + "/report_preview_" + tag + ".png");
              p->reject();
            }
          });
          PreviewReport(app.ctx, parent, job, rows);
        };
        WorkReportWindow win(app.ctx, kind, hooks);
        ShowActive(&win);
        // The agency has no subject to pick, so it takes the customers scope. The other kinds pick
        // their subject with BitBtn1.
        if (kind == WorkReportKind::kAgency) {
          Enter(Find<QRadioButton>(win, "RadioButton7"));
        } else {
          Find<QPushButton>(win, "BitBtn1")->click();
        }
        Enter(Find<QRadioButton>(win, "RadioButton1"));
        Enter(Find<QLineEdit>(win, "MaskEdit1"));
        Enter(Find<QRadioButton>(win, "RadioButton5"));
        // A short wait so the grid is painted before the window is grabbed.
        QTest::qWait(50);
        win.grab().save(shots + "/report_window_" + tag + ".png");
        Find<QPushButton>(win, "BitBtn2")->click();
      }
    }
  }
};

QTEST_MAIN(WorkReportWindowTest)
#include "tst_work_report_window.moc"
