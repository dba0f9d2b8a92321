// Settings saved during a session take effect at once: an agency that fills its settings after
// signing in gets the commission on the very next service it registers and ends, without signing
// out and in.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "services/ending_fixture.h"
#include "services/ending_words.h"
#include "services/registration_fixture.h"
#include "services/service_end_window.h"
#include "services/service_registration_window.h"
#include "services/settings_window.h"
#include "support/test_support.h"

using namespace cabdesk;

namespace {

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* found = w->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control %s", name);
  return found;
}
QLineEdit* Edit(QWidget* w, const char* name) { return Find<QLineEdit>(w, name); }

void ShowActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QVERIFY(QTest::qWaitForWindowActive(w));
}

void Enter(QWidget* w) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_Return);
}

}  // namespace

class SettingsSessionTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void commissionSwitchSavedInTheSessionApplies() {
    testing::TestApp app;
    QCOMPARE(app.state.setting2, 0);  // signed in before the agency filled its settings

    {
      SettingsWindow settings(app.ctx);
      ShowActive(&settings);
      for (QLineEdit* e : settings.findChildren<QLineEdit*>()) {
        if (e->objectName().startsWith(QStringLiteral("MaskEdit"))) e->setText(QStringLiteral("30"));
      }
      Edit(&settings, "MaskEdit2")->setText(QStringLiteral("10"));   // the fixed commission, Setting2
      Edit(&settings, "MaskEdit16")->setText(QStringLiteral("0"));   // no ten-percent rule
      Find<QPushButton>(&settings, "BitBtn1")->click();
      QVERIFY(app.prompter.messages.isEmpty());
    }
    QCOMPARE(app.state.setting2, 10);

    // Registration in the same session: the destination's price brings the commission.
    testing::AddWaitingDriver(app.db, QStringLiteral("7"), QStringLiteral("Ali K"));
    ServiceLinks links;
    links.mark_queue_rows = testing::MarkRows;
    links.pick_destination = [](QWidget*) {
      return std::optional<DestinationPick>(
          DestinationPick{QStringLiteral("Center"), QStringLiteral("Airport"), QStringLiteral("150000")});
    };
    {
      ServiceRegistrationWindow registration(app.ctx, links, RegistrationOpening{});
      ShowActive(&registration);
      QLineEdit* destination = Edit(&registration, "Edit1");
      destination->clear();
      Enter(destination);
      QCOMPARE(Edit(&registration, "Edit8")->text(), QStringLiteral("10"));
      QCOMPARE(Edit(&registration, "Edit9")->text(), QStringLiteral("15000"));
    }

    // End of a service in the same session: the recomputed price keeps its commission.
    testing::AddDriver(app.db, QStringLiteral("8"), QStringLiteral("Hasan"), QStringLiteral("Karimi"),
                       words::ending::kOnServiceWord, 3);
    testing::ServiceSeed seed;
    seed.rr = 3;
    seed.driver = QStringLiteral("8");
    seed.tarekh = app.state.work_date;
    testing::AddService(app.db, seed);
    testing::RecordingLinks recording;
    EndOfServiceWindow end(app.ctx, recording.Links());
    QVERIFY(end.Load({QStringLiteral("8"), QStringLiteral("Hasan Karimi"), QStringLiteral("10:00"), QStringLiteral("Ali Rezaei")}));
    ShowActive(&end);
    Edit(&end, "Edit6")->setText(QStringLiteral("200000"));
    Enter(Edit(&end, "Edit6"));
    QCOMPARE(Edit(&end, "Edit9")->text(), QStringLiteral("20000"));
  }
};

QTEST_MAIN(SettingsSessionTest)
#include "tst_settings_session_window.moc"
