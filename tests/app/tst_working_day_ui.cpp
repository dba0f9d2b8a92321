// A working day with the program's own windows, offscreen: drivers take their turns, three calls
// ring through the caller-ID poll, a quick registration, a registration with details that records
// an unknown caller as a customer, a second quick registration for her, two ends of service (one
// with waiting, one with a return trip) and the deletion of an open service from the daily list.
// The windows are the registered ones, linked as the program links them; modal windows are driven
// with their keys as they open, and every table is checked at the end.
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "accounts/driver_balance_words.h"
#include "app/register_windows.h"
#include "calls/call_intake_window.h"
#include "calls/calls_words.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"
#include "services/ending_words.h"
#include "services/registration_words.h"
#include "services/type_text.h"
#include "shell/session.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using namespace cabdesk;
namespace cw = cabdesk::calls_words;
namespace ew = cabdesk::words::ending;
namespace qw = cabdesk::queue_words;
namespace rw = cabdesk::reg_words;

namespace {

// A key pressed where the window's focus is.
void Press(QDialog* w, Qt::Key key) {
  QWidget* target = w->focusWidget() ? w->focusWidget() : w;
  QTest::keyClick(target, key);
}
QString Focused(QDialog* w) { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); }

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  if (!c) qFatal("no control %s in %s", name, qPrintable(w->objectName()));
  return c;
}
QLineEdit* Edit(QWidget* w, const char* name) { return Find<QLineEdit>(w, name); }
QString Cell(QWidget* w, int row, int column) {
  return Find<QTableView>(w, "DBGrid1")->model()->index(row, column).data().toString();
}
int Rows(QWidget* w) { return Find<QTableView>(w, "DBGrid1")->model()->rowCount(); }

const QString kWorkDate = QStringLiteral("1405/09/22");
const QString kAirport = QString::fromUtf8("فرودگاه");
const QString kKaraj = QString::fromUtf8("كرج");
const QString kReza = QString::fromUtf8("رضا");
const QString kMina = QString::fromUtf8("مينا");
const QString kMinaFamily = QString::fromUtf8("كريمي");
const QString kDriver1 = QString::fromUtf8("حسن رضايي");
const QString kDriver2 = QString::fromUtf8("علي محمدي");
const QString kDriver3 = QString::fromUtf8("مهدي احمدي");

struct Day : testing::TestApp {
  RegisteredWindows registered;
  CallIntake intake{ctx};
  QueuedCallerIdDevice* device = nullptr;
  testing::ModalScript script;

  Day() {
    // Fixed percent 5, out of city from 150000 rials, waiting 20000 an hour in the city, return
    // trips 40 % in and 50 % out of the city, debt threshold 1000000, ten percent from 100000,
    // no slip, the call list opens on a call, both queues.
    db.Run(QStringLiteral(R"(Update Service Set "2"=5, "3"=150000, "4"=20000, "5"=30000, "6"=40, "7"=50, )"
                          R"("15"=1000000, "16"=100000, "17"=2, "19"=0, "20"=0)"));
    ReadLoginSettings(db, state);
    const QStringList names{kDriver1, kDriver2, kDriver3};
    for (int i = 0; i < names.size(); ++i) {
      const QStringList nf = names[i].split(QLatin1Char(' '));
      db.Run(QStringLiteral("Insert Into R_AS (R, Code, Name, Family, Tel, Type, Color, Number_M, Vazeat, Temp, Komo, Malek) "
                            "Values (:P1, :P2, :P3, :P4, :P5, 'Pride', 'White', :P6, :P7, 0, 0, :P8)"),
             {{QStringLiteral(":P1"), i + 1}, {QStringLiteral(":P2"), QString::number(i + 1)},
              {QStringLiteral(":P3"), nf[0]}, {QStringLiteral(":P4"), nf[1]},
              {QStringLiteral(":P5"), QStringLiteral("0912000000%1").arg(i + 1)},
              {QStringLiteral(":P6"), QStringLiteral("12B34%1").arg(i + 1)}, {QStringLiteral(":P7"), qw::kDriverAbsent},
              {QStringLiteral(":P8"), words::kMalekSettled}});
      EnterQueues(db, QueueLayout::kTwoPart, QString::number(i + 1), names[i], {});
    }
    db.Run(QStringLiteral("Insert Into Customer (R, Code, Name, Family, Tel, Address, TarekhE, MB) "
                          "Values (1, '1', :P1, :P2, '22334455', :P3, '1405/01/10', 0)"),
           {{QStringLiteral(":P1"), kReza}, {QStringLiteral(":P2"), QString::fromUtf8("اميني")},
            {QStringLiteral(":P3"), QString::fromUtf8("خيابان آزادي")}});
    db.Run(QStringLiteral("Insert Into Target (Code, Source, Target, Price) Values (1, :P1, :P2, 80000), (2, :P1, :P3, 250000)"),
           {{QStringLiteral(":P1"), rw::kAgencyOrigin}, {QStringLiteral(":P2"), kAirport}, {QStringLiteral(":P3"), kKaraj}});

    registered = RegisterAllWindows(ctx);
    auto queued = std::make_unique<QueuedCallerIdDevice>();
    device = queued.get();
    intake.SetDevice(std::move(queued));
    intake.SetRinger(std::make_unique<SilentRinger>());
  }

  // A call on `line` at hh:mm; one poll, then whatever the poll opens runs to its end.
  void Ring(const QString& number, int line, int hh, int mm) {
    now = QDateTime(now.date(), QTime(hh, mm));
    device->PushCall(1, line, number);
    intake.Poll(nullptr);
    QEventLoop after_poll;
    QTimer::singleShot(0, &after_poll, &QEventLoop::quit);
    after_poll.exec();
  }

  QVariant Value(const QString& sql) { return db.Scalar(sql); }
  // "R:Code:Vazeat ..." of a queue in turn order.
  QString Queue(const QString& table) {
    QStringList rows;
    QSqlQuery q = db.Run(QStringLiteral("Select R, Code, Vazeat From %1 ORDER BY R").arg(table));
    while (q.next()) rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':') + q.value(2).toString();
    q.finish();
    return rows.join(QLatin1Char(' '));
  }
  // "Vazeat/Temp/Komo/Malek" of a driver.
  QString Driver(const QString& code) {
    QSqlQuery q = db.Run(QStringLiteral("Select Vazeat, Temp, Komo, Malek From R_AS Where Code=:P1"), {{QStringLiteral(":P1"), code}});
    if (!q.next()) return QStringLiteral("missing");
    const QString s = QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('/'));
    q.finish();
    return s;
  }
  // The named columns of a service, joined by "|".
  QString Service(qint64 rr, const QString& columns) {
    QSqlQuery q = db.Run(QStringLiteral("Select %1 From KarRozA Where RR=:P1").arg(columns), {{QStringLiteral(":P1"), rr}});
    if (!q.next()) return QStringLiteral("missing");
    QStringList values;
    for (int i = 0; i < columns.count(QLatin1Char(',')) + 1; ++i) values << q.value(i).toString();
    q.finish();
    return values.join(QLatin1Char('|'));
  }
};

QString Row(const QString& r, const QString& code, const QString& word) { return r + QLatin1Char(':') + code + QLatin1Char(':') + word; }

}  // namespace

class WorkingDayTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void aWorkingDay() {
    Day day;
    QCOMPARE(day.Queue(QStringLiteral("InputC")),
             QStringList({Row("1", "1", qw::kRowWaiting), Row("2", "2", qw::kRowWaiting), Row("3", "3", qw::kRowWaiting)}).join(' '));

    // 10:00, the customer calls: the call list opens on his call; quick registration with the
    // airport (in the city) and the second driver of the in-city queue.
    day.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) {
      QCOMPARE(Rows(list), 1);
      QCOMPARE(Cell(list, 0, 3), QStringLiteral("02122334455"));  // as delivered
      QCOMPARE(Cell(list, 0, 4), kReza);
      day.prompter.answers = {true, true};
      Press(list, Qt::Key_Return);
      QCOMPARE(Rows(list), 0);
      Press(list, Qt::Key_Escape);
    });
    day.script.Expect(QStringLiteral("TForm6"), [&](QDialog* destinations) {
      TypeText(Edit(destinations, "Edit1"), kAirport.left(2));
      QCOMPARE(Rows(destinations), 1);
      Press(destinations, Qt::Key_Return);
      QCOMPARE(Focused(destinations), QStringLiteral("DBGrid1"));
      Press(destinations, Qt::Key_Return);
    });
    day.script.Expect(QStringLiteral("TForm54"), [&](QDialog* quick) {
      QCOMPARE(Edit(quick, "Edit3")->text(), kAirport);
      QCOMPARE(Edit(quick, "Edit7")->text(), kDriver1);
      Press(quick, Qt::Key_PageDown);
      QCOMPARE(Edit(quick, "Edit7")->text(), kDriver2);
      Press(quick, Qt::Key_Return);
    });
    day.Ring(QStringLiteral("02122334455"), 1, 10, 0);

    // 10:10, an unknown caller: registration with details (Ins); she gives her name and address,
    // goes to Karaj (out of the city) with the first waiting driver of the out-of-city queue.
    day.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) {
      QCOMPARE(Rows(list), 1);
      QCOMPARE(Cell(list, 0, 0), QStringLiteral("2"));
      QCOMPARE(Cell(list, 0, 4), cw::kUnknownCaller);
      Press(list, Qt::Key_Insert);
      QCOMPARE(Rows(list), 0);
      Press(list, Qt::Key_Escape);
    });
    day.script.Expect(QStringLiteral("TForm15"), [&](QDialog* reg) {
      QCOMPARE(Focused(reg), QStringLiteral("Edit2"));
      TypeText(Edit(reg, "Edit2"), kMina);
      Press(reg, Qt::Key_Return);
      TypeText(Edit(reg, "Edit5"), kMinaFamily);
      Press(reg, Qt::Key_Return);
      QCOMPARE(Focused(reg), QStringLiteral("Memo1"));
      QTest::keyClicks(Find<QPlainTextEdit>(reg, "Memo1"), QStringLiteral("Street 9"));
      Press(reg, Qt::Key_Return);
      QCOMPARE(Focused(reg), QStringLiteral("MaskEdit3"));
      Press(reg, Qt::Key_Return);
      Press(reg, Qt::Key_Return);
      QCOMPARE(Focused(reg), QStringLiteral("Edit1"));
      QLineEdit* destination = Edit(reg, "Edit1");
      destination->end(false);
      for (int i = 0; i < rw::kUnknownDestination.size(); ++i) Press(reg, Qt::Key_Backspace);
      Press(reg, Qt::Key_Return);  // the destination picker
      QCOMPARE(destination->text(), kKaraj);
      QCOMPARE(Focused(reg), QStringLiteral("MaskEdit9"));
      Press(reg, Qt::Key_Return);
      QCOMPARE(Edit(reg, "Edit11")->text(), QStringLiteral("250000"));
      QCOMPARE(Edit(reg, "Edit8")->text(), QStringLiteral("10"));
      QCOMPARE(Focused(reg), QStringLiteral("Edit10"));
      Press(reg, Qt::Key_Return);  // the out-of-city queue picker
      QCOMPARE(Edit(reg, "Edit3")->text(), QStringLiteral("1"));
      QCOMPARE(Focused(reg), QStringLiteral("Edit12"));
      Press(reg, Qt::Key_Return);
      QCOMPARE(Focused(reg), QStringLiteral("BitBtn2"));
      Press(reg, Qt::Key_Return);
    });
    day.script.Expect(QStringLiteral("TForm6"), [&](QDialog* destinations) {
      TypeText(Edit(destinations, "Edit1"), kKaraj.left(2));
      Press(destinations, Qt::Key_Return);
      Press(destinations, Qt::Key_Return);
    });
    day.script.Expect(QStringLiteral("TForm23"), [&](QDialog* picker) {
      // Driver 2 is out: the out-of-city queue waits with drivers 1 and 3.
      QCOMPARE(Rows(picker), 2);
      Press(picker, Qt::Key_Return);
      Press(picker, Qt::Key_Return);
    });
    day.Ring(QStringLiteral("09121234567"), 2, 10, 10);

    // 10:20, she calls again and is known now: quick registration, no destination, in the city.
    day.script.Expect(QStringLiteral("TForm51"), [&](QDialog* list) {
      QCOMPARE(Cell(list, 0, 4), kMina);
      QCOMPARE(Cell(list, 0, 5), kMinaFamily);
      day.prompter.answers = {false, true};
      Press(list, Qt::Key_Return);
      Press(list, Qt::Key_Escape);
    });
    day.script.Expect(QStringLiteral("TForm54"), [&](QDialog* quick) {
      QCOMPARE(Edit(quick, "Edit3")->text(), rw::kUnknownDestination);
      QCOMPARE(Edit(quick, "Edit7")->text(), kDriver3);
      Press(quick, Qt::Key_Return);
    });
    day.Ring(QStringLiteral("09121234567"), 1, 10, 20);

    QCOMPARE(day.script.pending(), QStringList());
    // Midday: three drivers out, each with his service's row number.
    const QString out = QStringLiteral("/%1/0/") + words::kMalekSettled;
    QCOMPARE(day.Driver("1"), qw::kDriverOnService + out.arg(2));
    QCOMPARE(day.Driver("2"), qw::kDriverOnService + out.arg(1));
    QCOMPARE(day.Driver("3"), qw::kDriverOnService + out.arg(3));
    const QString x = qw::kRowOut;
    QCOMPARE(day.Queue(QStringLiteral("InputC")), QStringList({Row("1", "1", x), Row("2", "2", x), Row("3", "3", x)}).join(' '));
    QCOMPARE(day.Queue(QStringLiteral("OutPutC")), QStringList({Row("1", "1", x), Row("2", "2", x), Row("3", "3", x)}).join(' '));
    QCOMPARE(day.Service(1, QStringLiteral("R, Code_M, Target, Price, DKomo, Komo, Code_R, TimeI, TMO")),
             QStringList({"1", "1", kAirport, "80000", "15", "12000", "2", "0", "10:00"}).join('|'));
    QCOMPARE(day.Service(3, QStringLiteral("R, Code_M, NF_M, Target, Price, Code_R")),
             QStringList({"3", "2", kMina, rw::kUnknownDestination, "0", "3"}).join('|'));

    // 11:30 and 12:10: the ends of service, from the list of drivers on service.
    day.script.Expect(QStringLiteral("TForm18"), [&](QDialog* list) {
      QCOMPARE(Rows(list), 3);
      day.now = QDateTime(day.now.date(), QTime(11, 30));
      Press(list, Qt::Key_F1);
      QCOMPARE(Focused(list), QStringLiteral("Edit1"));
      TypeText(Edit(list, "Edit1"), kDriver2.left(2));
      QCOMPARE(Rows(list), 1);
      Press(list, Qt::Key_Return);
      Press(list, Qt::Key_Return);
      QCOMPARE(Focused(list), QStringLiteral("DBGrid1"));
      Press(list, Qt::Key_Return);  // end of service of driver 2
      QCOMPARE(Rows(list), 2);
      day.now = QDateTime(day.now.date(), QTime(12, 10));
      Press(list, Qt::Key_F1);
      TypeText(Edit(list, "Edit1"), kDriver1.left(2));
      Press(list, Qt::Key_Return);
      Press(list, Qt::Key_Return);
      Press(list, Qt::Key_Return);  // end of service of driver 1
      QCOMPARE(Rows(list), 1);
      Press(list, Qt::Key_Escape);
    });
    // With waiting: an hour and a half in the city, paid by the customer.
    day.script.Expect(QStringLiteral("TForm19"), [&](QDialog* end) {
      QCOMPARE(Edit(end, "MaskEdit2")->text(), QStringLiteral("11:30"));
      QCOMPARE(Edit(end, "Edit6")->text(), QStringLiteral("80000"));
      auto* delay = Find<QComboBox>(end, "ComboBox3");
      delay->setFocus();
      delay->setCurrentIndex(1);
      Press(end, Qt::Key_Return);
      QCOMPARE(Focused(end), QStringLiteral("MaskEdit7"));
      QTest::keyClicks(Edit(end, "MaskEdit7"), QStringLiteral("1.5"));
      Press(end, Qt::Key_Return);
      QCOMPARE(Edit(end, "Edit15")->text(), QStringLiteral("30000"));
      Press(end, Qt::Key_Return);
      QCOMPARE(Focused(end), QStringLiteral("ComboBox1"));
      Press(end, Qt::Key_Return);  // no return trip
      Press(end, Qt::Key_Return);  // the percent as it stands
      QCOMPARE(Focused(end), QStringLiteral("ComboBox2"));
      QCOMPARE(Find<QComboBox>(end, "ComboBox2")->currentText(), words::kPardakhtPaid);
      Press(end, Qt::Key_Return);
      QCOMPARE(Focused(end), QStringLiteral("BitBtn2"));
      Press(end, Qt::Key_Return);
    });
    // With a return trip out of the city, not paid by the customer.
    day.script.Expect(QStringLiteral("TForm19"), [&](QDialog* end) {
      auto* delay = Find<QComboBox>(end, "ComboBox3");
      delay->setFocus();
      Press(end, Qt::Key_Return);
      QCOMPARE(Focused(end), QStringLiteral("ComboBox1"));
      Find<QComboBox>(end, "ComboBox1")->setCurrentIndex(2);
      Press(end, Qt::Key_Return);
      QCOMPARE(Edit(end, "Edit16")->text(), QStringLiteral("125000"));
      Press(end, Qt::Key_Return);
      QCOMPARE(Edit(end, "Edit11")->text(), QStringLiteral("375000"));
      Press(end, Qt::Key_Return);
      Find<QComboBox>(end, "ComboBox2")->setCurrentIndex(1);
      Press(end, Qt::Key_Return);
      Press(end, Qt::Key_Return);
    });
    day.windows.Open(QStringLiteral("TForm18"), nullptr);

    // The third service is called off: deleted from the daily list, its driver released.
    day.script.Expect(QStringLiteral("TForm16"), [&](QDialog* list) {
      QCOMPARE(Rows(list), 3);
      Press(list, Qt::Key_F2);
      QCOMPARE(Focused(list), QStringLiteral("Edit3"));
      TypeText(Edit(list, "Edit3"), kDriver3.left(2));
      QCOMPARE(Rows(list), 1);
      Press(list, Qt::Key_Return);
      QCOMPARE(Focused(list), QStringLiteral("DBGrid1"));
      day.prompter.answers = {true};
      Press(list, Qt::Key_Delete);
      QCOMPARE(Rows(list), 2);
      Press(list, Qt::Key_Escape);
    });
    day.windows.Open(QStringLiteral("TForm16"), nullptr);

    QCOMPARE(day.script.pending(), QStringList());
    QCOMPARE(day.script.out_of_turn, QStringList());
    QCOMPARE(day.script.left_open, QStringList());
    QCOMPARE(day.prompter.messages, QStringList());
    QCOMPARE(day.prompter.questions.mid(0, 4),
             QStringList({cw::kAskPickDestination, rw::kAskSave, cw::kAskPickDestination, rw::kAskSave}));
    // The delete question, then the service it is about: the third one.
    QCOMPARE(day.prompter.questions.size(), 5);
    QVERIFY(day.prompter.questions[4].startsWith(ew::kAskDeleteService + QLatin1Char('\n')));
    QVERIFY(day.prompter.questions[4].endsWith(QStringLiteral("(3)")));

    // KarRozA: the two services that ran, as they ended.
    QCOMPARE(day.Value(QStringLiteral("Select group_concat(RR) From KarRozA")).toString(), QStringLiteral("1,2"));
    QCOMPARE(day.Service(1, QStringLiteral("Tarekh, Code_R, NF_R, et, TimeT, PriceT, B, MB, Price, DKomo, Komo, "
                                           "Pardakht, TimeI, TarekhI, TKM")),
             QStringList({kWorkDate, "2", kDriver2, "1", "1.5", "30000", "0", "0", "110000", "10", "11000",
                          words::kPardakhtPaid, "11:30 " + rw::kMorning, kWorkDate, "90"})
                 .join('|'));
    QCOMPARE(day.Service(2, QStringLiteral("R, Code_M, NF_M, Family, Tel, Address, Address2, Target, PriceM, Code_R, et, "
                                           "B, MB, Price, DKomo, Komo, Pardakht, TKM")),
             QStringList({"2", "2", kMina, kMinaFamily, "09121234567", "Street 9", rw::kAgencyOrigin, kKaraj, "250000",
                          "1", "0", "2", "125000", "375000", "10", "37500", words::kPardakhtUnpaid, "120"})
                 .join('|'));

    // R_AS: everyone ready again; driver 2 owes his commission, the agency owes driver 1 the
    // unpaid fare less the commission, driver 3 has nothing open.
    QCOMPARE(day.Driver("1"), ew::kReadyWord + "/0/337500/" + words::kMalekAgencyOwes);
    QCOMPARE(day.Driver("2"), ew::kReadyWord + "/0/11000/" + words::kMalekDriverOwes);
    QCOMPARE(day.Driver("3"), ew::kReadyWord + "/0/0/" + words::kMalekSettled);

    // The queues: driver 2 back at the end of the in-city queue, driver 1 at the end of both,
    // driver 3 waiting where he was.
    const QString in = qw::kRowWaiting;
    QCOMPARE(day.Queue(QStringLiteral("InputC")), QStringList({Row("3", "3", in), Row("4", "2", in), Row("5", "1", in)}).join(' '));
    QCOMPARE(day.Queue(QStringLiteral("OutPutC")), QStringList({Row("2", "2", in), Row("3", "3", in), Row("4", "1", in)}).join(' '));

    // Log: every call dealt with; Arshive: the three calls as received, the third one known. The
    // day's numbers follow the archive too, so no two calls of the day share one.
    QCOMPARE(day.Value(QStringLiteral("Select count(*) From Log")).toInt(), 0);
    QSqlQuery archive = day.db.Run(QStringLiteral("Select R, Line, CodeT, DateT, TelT, NameT From Arshive ORDER BY rowid"));
    QStringList calls;
    while (archive.next()) {
      QStringList c;
      for (int i = 0; i < 6; ++i) c << archive.value(i).toString();
      calls << c.join('|');
    }
    archive.finish();
    QCOMPARE(calls, QStringList({QStringList({"1", "1", "1", kWorkDate, "02122334455", kReza}).join('|'),
                                 QStringList({"2", "2", "", kWorkDate, "09121234567", cw::kUnknownCaller}).join('|'),
                                 QStringList({"3", "1", "2", kWorkDate, "09121234567", kMina}).join('|')}));

    // Customer: the unknown caller recorded once, under the next code, on the working date.
    QCOMPARE(day.Value(QStringLiteral("Select count(*) From Customer")).toInt(), 2);
    QSqlQuery customer = day.db.Run(QStringLiteral("Select R, Name, Family, Tel, Address, TarekhE From Customer Where Code='2'"));
    QVERIFY(customer.next());
    QCOMPARE(QStringList({customer.value(0).toString(), customer.value(1).toString(), customer.value(2).toString(),
                          customer.value(3).toString(), customer.value(4).toString(), customer.value(5).toString()}),
             QStringList({"2", kMina, kMinaFamily, "09121234567", "Street 9", kWorkDate}));
    customer.finish();

    // Evening: driver 1 is settled in the driver account window (the agency pays him the unpaid
    // fare less the commission), then Mina settles her unpaid fare in the customer account window.
    day.now = QDateTime(day.now.date(), QTime(18, 0, 5));
    auto pick_row = [](QDialog* list, const QString& text) {
      auto* grid = Find<QTableView>(list, "DBGrid1");
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
          if (grid->model()->index(r, c).data().toString() == text) {
            grid->setFocus();
            grid->selectRow(r);
            grid->setCurrentIndex(grid->model()->index(r, c));
            Press(list, Qt::Key_Return);
            return;
          }
        }
      }
      QFAIL("row not listed");
    };
    auto through_wait_window = [](QDialog* wait) {
      QEventLoop until_closed;
      QObject::connect(wait, &QDialog::finished, &until_closed, &QEventLoop::quit);
      if (wait->isVisible()) until_closed.exec();
    };
    day.script.Expect(QStringLiteral("TForm25"), [&](QDialog* account) {
      Press(account, Qt::Key_Insert);
      QCOMPARE(Edit(account, "Edit1")->text(), QStringLiteral("1"));
      QCOMPARE(Edit(account, "Edit2")->text(), kDriver1);
      QCOMPARE(Rows(account), 1);
      QCOMPARE(Edit(account, "Edit5")->text(), QStringLiteral("375000"));
      QCOMPARE(Edit(account, "Edit6")->text(), QStringLiteral("337500"));
      day.prompter.answers = {true};
      QTest::keyClick(account->focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(Rows(account), 0);
      Press(account, Qt::Key_Escape);
    });
    day.script.Expect(QStringLiteral("TForm52"), through_wait_window);
    day.script.Expect(QStringLiteral("TForm10"), [&](QDialog* list) { pick_row(list, QStringLiteral("1")); });
    day.windows.Open(QStringLiteral("TForm25"), nullptr);

    day.script.Expect(QStringLiteral("TForm24"), [&](QDialog* account) {
      Press(account, Qt::Key_Insert);
      QCOMPARE(Edit(account, "Edit2")->text(), kMina + QLatin1Char(' ') + kMinaFamily);
      QCOMPARE(Rows(account), 1);
      QCOMPARE(Edit(account, "Edit4")->text(), QStringLiteral("375000"));
      day.prompter.answers = {true};
      QTest::keyClick(account->focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(Rows(account), 0);
      Press(account, Qt::Key_Escape);
    });
    day.script.Expect(QStringLiteral("TForm8"), [&](QDialog* list) { pick_row(list, kMina); });
    day.windows.Open(QStringLiteral("TForm24"), nullptr);

    QCOMPARE(day.script.pending(), QStringList());
    QCOMPARE(day.script.out_of_turn, QStringList());
    QCOMPARE(day.script.left_open, QStringList());
    QCOMPARE(day.prompter.messages, QStringList());
    // KarRozA: Mina's service settled with its driver and now paid to the agency by her (TasM),
    // its driver's side as his settlement left it; driver 2's is still open.
    QCOMPARE(day.Service(1, QStringLiteral("Tas, Pardakht")), QStringLiteral("0|") + words::kPardakhtPaid);
    QCOMPARE(day.Service(2, QStringLiteral("Tas, Pardakht, TasM")), QStringLiteral("1|") + words::kPardakhtUnpaid + QStringLiteral("|1"));
    // R_AS: driver 1 settled by his settlement; driver 2's commission, on a service of the first
    // customer, is still open.
    QCOMPARE(day.Driver("1"), ew::kReadyWord + "/0/0/" + words::kMalekSettled);
    QCOMPARE(day.Driver("2"), ew::kReadyWord + "/0/11000/" + words::kMalekDriverOwes);
    // DateKomo: the one settlement, the net paid to the driver.
    QSqlQuery history = day.db.Run(QStringLiteral("Select R, Name, Date1, Date2, MK, GK, Date3, Timetsv, P_beR, D_asR From DateKomo"));
    QVERIFY(history.next());
    QStringList settled;
    for (int i = 0; i < 10; ++i) settled << history.value(i).toString();
    QVERIFY(!history.next());
    history.finish();
    QCOMPARE(settled, QStringList({"1", kDriver1, kWorkDate, kWorkDate, "37500", "375000", kWorkDate,
                                   LongTimeText(QTime(18, 0, 5)), "337500", "0"}));
  }
};

QTEST_MAIN(WorkingDayTest)
#include "tst_working_day_ui.moc"
