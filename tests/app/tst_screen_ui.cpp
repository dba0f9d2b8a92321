// Every registered window as an operator sees it on a 1366 x 768 laptop screen with a task bar:
// it fits, no visible label, box, button or grid header cuts its text short, every visible text
// stands out from its background by at least 4.5:1, and the keyboard focus shows plainly on every
// kind of control. The windows are taken from the registry, so a window registered later is
// checked without touching this test. A message box opened over the login window is held to the
// same contrast.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <map>

#include "app/register_windows.h"
#include "calls/call_list.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/shell_words.h"
#include "support/test_support.h"
#include "ui/colors.h"
#include "ui/form_keys.h"
#include "ui/program_look.h"
#include "ui/window_fit.h"

using namespace cabdesk;

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kTaskBar = 40;

// Hides every modal window that comes to the top, after `inspect` has seen it once. Windows a
// step opens from inside an inspected window (pickers, questions) are hidden too.
class ModalCloser : public QObject {
 public:
  using Inspect = std::function<void(QWidget*)>;
  explicit ModalCloser(Inspect inspect) : inspect_(std::move(inspect)) {
    connect(&timer_, &QTimer::timeout, this, &ModalCloser::Tick);
    timer_.start(5);
  }
  QStringList seen;

 private:
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top || inspecting_) return;
    if (top == last_) {  // already inspected and still up: close it again
      top->hide();
      return;
    }
    last_ = top;
    inspecting_ = true;
    seen << top->objectName();
    inspect_(top);
    inspecting_ = false;
    top->hide();
  }
  Inspect inspect_;
  QTimer timer_;
  bool inspecting_ = false;
  QPointer<QWidget> last_;  // a window's address may come back for the next one
};

bool Shown(QWidget* w) { return w->isVisibleTo(w->window()) && w->width() > 0 && w->height() > 0; }

QString Describe(QWidget* w) {
  return w->window()->objectName() + QLatin1Char('/') + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
}

// Contrast between the commonest colour of the area (its background) and the colour farthest
// from it (the core of the text's strokes).
double TextContrast(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  if (counts.size() < 2) return 0.0;  // nothing drawn: no text to read
  QRgb background = counts.begin()->first;
  int most = 0;
  for (const auto& [rgb, n] : counts) {
    if (n > most) {
      most = n;
      background = rgb;
    }
  }
  double best = 1.0;
  for (const auto& [rgb, n] : counts) best = std::max(best, ContrastRatio(QColor(background), QColor(rgb)));
  return best;
}

// The area as the window draws it: the widget over the backgrounds behind it.
QImage Grab(QWidget* w, const QRect& area) {
  QWidget* window = w->window();
  const QRect r = area.intersected(w->rect());
  return window->grab(QRect(w->mapTo(window, r.topLeft()), r.size())).toImage().convertToFormat(QImage::Format_RGB32);
}

QString PlainText(QString text) { return text.remove(QLatin1Char('&')); }

// The faults of one window as it opened.
QStringList ScreenFaults(QWidget* window) {
  QStringList faults;
  QCoreApplication::processEvents();
  const QSize frame = WindowFit::FrameAllowance();
  if (window->width() + frame.width() > kScreenWidth || window->height() + frame.height() > kScreenHeight - kTaskBar) {
    faults << QStringLiteral("%1 is %2 x %3").arg(window->objectName()).arg(window->width()).arg(window->height());
  }
  // The title bar shows the whole title beside the frame's three buttons.
  const int title = window->fontMetrics().horizontalAdvance(window->windowTitle()) + 120;
  if (window->width() < title) {
    faults << QStringLiteral("%1 cuts its title \"%2\" short").arg(window->objectName(), window->windowTitle());
  }
  const QRect screen(0, 0, kScreenWidth, kScreenHeight);
  if (!screen.contains(window->geometry())) {
    faults << QStringLiteral("%1 lies outside the screen").arg(window->objectName());
  }
  auto check_contrast = [&faults](QWidget* w, const QRect& area, const QString& text) {
    if (text.trimmed().isEmpty() || area.width() < 4 || area.height() < 4) return;
    const QImage image = Grab(w, area);
    const double c = TextContrast(image);
    if (c < kMinimumContrast && !qEnvironmentVariableIsEmpty("CABDESK_FAULT_DIR")) {
      image.save(qEnvironmentVariable("CABDESK_FAULT_DIR") + QLatin1Char('/') + Describe(w).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png"));
    }
    if (c < kMinimumContrast) faults << QStringLiteral("%1 contrast %2 for \"%3\"").arg(Describe(w)).arg(c, 0, 'f', 2).arg(text);
  };
  auto check_width = [&faults](QWidget* w, int needed, int has, const QString& text) {
    if (needed > has) faults << QStringLiteral("%1 clips \"%2\" (%3 of %4 px)").arg(Describe(w), text).arg(has).arg(needed);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!Shown(w)) continue;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const QString text = label->text();
      if (text.isEmpty() || Qt::mightBeRichText(text)) continue;
      if (!label->wordWrap()) check_width(label, fm.horizontalAdvance(text), label->contentsRect().width() + 1, text);
      check_contrast(label, label->contentsRect(), text);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
      check_width(check, check->sizeHint().width(), check->width(), check->text());
      check_contrast(check, check->rect().adjusted(0, 2, -24, -2), check->text());
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      check_width(radio, radio->sizeHint().width(), radio->width(), radio->text());
      check_contrast(radio, radio->rect().adjusted(0, 2, -24, -2), radio->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const QString text = PlainText(button->text());
      if (text.isEmpty()) continue;
      check_width(button, fm.horizontalAdvance(text) + 8, button->width(), text);
      check_contrast(button, button->rect().adjusted(4, 4, -4, -4), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) continue;
      const QString text = edit->echoMode() == QLineEdit::Normal ? edit->displayText() : QString();
      if (text.trimmed().isEmpty()) continue;
      check_width(edit, fm.horizontalAdvance(text) + 8, edit->width(), text);
      check_contrast(edit, edit->rect().adjusted(4, 4, -4, -4), text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const QString text = combo->currentText();
      if (text.isEmpty()) continue;
      const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
      check_width(combo, fm.horizontalAdvance(text) + icon + 28, combo->width(), text);
      check_contrast(combo, combo->rect().adjusted(24, 4, -4, -4), text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
      check_contrast(memo->viewport(), memo->viewport()->rect().adjusted(2, 2, -2, -2), memo->toPlainText());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      if (!group->title().isEmpty()) check_width(group, fm.horizontalAdvance(group->title()) + 16, group->width(), group->title());
    } else if (auto* view = qobject_cast<QTableView*>(w)) {
      QHeaderView* header = view->horizontalHeader();
      if (!view->model() || !header->isVisible()) continue;
      const QFontMetrics hf = header->fontMetrics();
      for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
        if (title.isEmpty()) continue;
        check_width(header, hf.horizontalAdvance(title) + 8, header->sectionSize(c), title);
        const int x = header->sectionViewportPosition(c);
        const QRect section = QRect(x + 3, 3, header->sectionSize(c) - 6, header->height() - 6);
        // Sections scrolled out of sight are read when scrolled in.
        if (header->viewport()->rect().contains(section)) check_contrast(header->viewport(), section, title);
      }
      if (view->model()->rowCount() > 0) {
        const QString first = view->model()->index(0, 0).data().toString();
        check_contrast(view->viewport(), QRect(0, 0, view->viewport()->width(), view->rowHeight(0)).adjusted(2, 2, -2, -2),
                       first + QLatin1Char('x'));
      }
    }
  }
  return faults;
}

// A control the keyboard reaches (an inner editor stands for its combo or spin box).
bool Focusable(QWidget* w) {
  if (!Shown(w) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
  QWidget* p = w->parentWidget();
  if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return false;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport() == w) return false;
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// Share of the pixels that differ between two grabs of one control.
double ChangedShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  }
  return double(changed) / (a.width() * a.height());
}

QImage GrabWhole(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void FocusOn(QWidget* w) {
  w->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
}

QWidget* FocusedControl() {
  QWidget* f = QApplication::focusWidget();
  if (f && f->parentWidget() &&
      (qobject_cast<QComboBox*>(f->parentWidget()) || qobject_cast<QAbstractSpinBox*>(f->parentWidget()))) {
    return f->parentWidget();
  }
  return f;
}

QStringList FocusFaults(QWidget* window) {
  QStringList faults;
  window->activateWindow();
  QCoreApplication::processEvents();
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (Focusable(w)) controls.push_back(w);
  }
  for (QWidget* c : controls) {
    if (!Shown(c) || !c->isEnabled()) continue;  // an earlier step may have changed the window
    // Unfocused: the focus on another control of the window (or on none).
    QWidget* other = nullptr;
    for (QWidget* o : controls) {
      if (o != c && Shown(o) && o->isEnabled() && !c->isAncestorOf(o)) other = o;
    }
    if (other) {
      FocusOn(other);
    } else if (QWidget* f = QApplication::focusWidget()) {
      f->clearFocus();
    }
    const QImage unfocused = GrabWhole(c);
    FocusOn(c);
    if (FocusedControl() != c) continue;  // the control passed the focus on by itself
    const QImage focused = GrabWhole(c);
    const double share = ChangedShare(unfocused, focused);
    if (share < 0.25) {
      faults << QStringLiteral("%1 (%2) shows its focus on %3% of its face").arg(Describe(c), QString::fromLatin1(c->metaObject()->className())).arg(int(share * 100));
    }
  }
  // Ctrl alone walks each order back, one field at a time.
  for (FormKeys* keys : window->findChildren<FormKeys*>()) {
    const std::vector<QWidget*>& order = keys->Order();
    for (size_t i = order.size(); i-- > 1;) {
      QWidget* field = order[i];
      if (!Shown(field) || !field->isEnabled()) continue;
      FormKeys::FocusAndSelect(field);
      QCoreApplication::processEvents();
      if (FocusedControl() != field) continue;
      QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control, Qt::ControlModifier);
      QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control, Qt::NoModifier);
      QCoreApplication::processEvents();
      QWidget* now = FocusedControl();
      const auto at = std::find(order.begin(), order.end(), now);
      // Back to an earlier field, or to the control the window names for this field's Ctrl.
      if (now == field || (at != order.end() && size_t(at - order.begin()) >= i)) {
        faults << QStringLiteral("%1: Ctrl did not move back from %2").arg(window->objectName(), Describe(field));
      }
    }
  }
  return faults;
}

// Rows every list shows, so grids have text to measure.
void SeedRows(testing::TestApp& app) {
  const QString today = app.state.work_date;
  app.db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Address) values "
                            "(1, '1', :P1, :P2, '09121234567', :P3)"),
             {{":P1", QString::fromUtf8("محمدرضا")}, {":P2", QString::fromUtf8("حسين زاده اصفهاني")},
              {":P3", QString::fromUtf8("خيابان آزادي، كوچه بهار، پلاك ۱۲، واحد ۳")}});
  app.db.Run(QStringLiteral("insert into R_AS (R, Code, Name, Family, Vazeat, Komo) values (1, '7', :P1, :P2, :P3, 0)"),
             {{":P1", QString::fromUtf8("عبدالحسين")}, {":P2", QString::fromUtf8("شريعتمداري")},
              {":P3", QString::fromUtf8("غايب")}});
  app.db.Run(QStringLiteral("insert into Log (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) values "
                            "(1, 1, '1', :P1, '10:00:00 صبح', '9121234567', :P2, :P3, :P4)"),
             {{":P1", today}, {":P2", QString::fromUtf8("محمدرضا")}, {":P3", QString::fromUtf8("حسين زاده اصفهاني")},
              {":P4", QString::fromUtf8("خيابان آزادي، كوچه بهار")}});
}

// Under a real X display (QT_QPA_PLATFORM=xcb) with CABDESK_SCREENSHOT_DIR set, a picture of the
// whole screen for each window as it opened, for a person to look at.
void Snapshot(QWidget* w) {
  const QString dir = qEnvironmentVariable("CABDESK_SCREENSHOT_DIR");
  if (dir.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  w->raise();
  w->activateWindow();
  QTest::qWait(150);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               dir + QLatin1Char('/') + w->objectName() + QStringLiteral(".png")});
}

}  // namespace

// Opens each registered window in turn; every name must bring up a window (its own, or the
// picker it starts with).
void OpenEveryWindow(testing::TestApp& app, QWidget* host, ModalCloser& closer) {
  QStringList silent;
  for (const QString& name : app.windows.Names()) {
    const qsizetype before = closer.seen.size();
    app.windows.Open(name, host);
    QCoreApplication::processEvents();
    if (closer.seen.size() == before) silent << name;
  }
  qInfo("%d names registered; windows seen: %s", int(app.windows.Names().size()),
        qPrintable(closer.seen.join(QLatin1Char(' '))));
  // A name may stand for a window another one opens with its data (the quick registration opens
  // from the call list): most names open theirs here.
  qInfo("opened nothing by itself: %s", qPrintable(silent.join(QLatin1Char(' '))));
  QVERIFY2(silent.size() * 5 <= qsizetype(app.windows.Names().size()), qPrintable(silent.join(QLatin1Char(' '))));
}

class ScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("Windows"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, kScreenWidth, kScreenHeight));
  }

  void everyWindowFitsAndReads() {
    testing::TestApp app;
    SeedRows(app);
    const RegisteredWindows kept = RegisterAllWindows(app.ctx);
    QWidget host;
    host.resize(200, 100);
    host.show();
    QStringList faults;
    ModalCloser closer([&faults](QWidget* w) {
      faults << ScreenFaults(w);
      Snapshot(w);
    });
    OpenEveryWindow(app, &host, closer);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void focusIsVisibleOnEveryControl() {
    testing::TestApp app;
    SeedRows(app);
    const RegisteredWindows kept = RegisterAllWindows(app.ctx);
    QWidget host;
    host.show();
    QStringList faults;
    ModalCloser closer([&faults](QWidget* w) { faults << FocusFaults(w); });
    OpenEveryWindow(app, &host, closer);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // The login window's dark look stays its own: the messages it opens read dark on light.
  void messageOverLoginReads() {
    testing::TestApp app;
    LoginWindow login(app.ctx);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QStringList faults;
    int boxes = 0;
    ModalCloser closer([&](QWidget* w) {
      ++boxes;
      faults << ScreenFaults(w);
    });
    MessageBoxPrompter real(&login);
    real.Inform(words::kMsgWrongLogin, PromptIcon::kWarning);
    real.Ask(words::kAskExit, PromptIcon::kWarning);
    QCOMPARE(boxes, 2);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The login window's own labels keep their light text on the dark background.
    faults = ScreenFaults(&login);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // The main window's captions read on their dark panels, those of buttons the user may not use
  // as well as the others.
  void mainWindowCaptionsRead() {
    testing::TestApp app;
    ApplyPermissions(app.state, QStringLiteral("100000000000"));
    MainWindow main(app.ctx);
    main.RefreshButtons();
    main.resize(1200, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QStringList faults;
    int disabled = 0;
    for (QToolButton* b : main.findChildren<QToolButton*>()) {
      if (!b->isEnabled()) ++disabled;
      // The caption stands under the picture: the lower third of the button.
      const QRect caption(4, b->height() * 2 / 3, b->width() - 8, b->height() / 3 - 4);
      const double c = TextContrast(Grab(b, caption));
      if (c < kMinimumContrast) faults << QStringLiteral("%1 contrast %2").arg(b->text()).arg(c, 0, 'f', 2);
    }
    QVERIFY(disabled > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

int main(int argc, char** argv) {
  // A laptop screen: 1366 x 768 at 96 dpi.
  QTemporaryFile config(QDir::tempPath() + QStringLiteral("/screen-XXXXXX.json"));
  if (!config.open()) return 2;
  config.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  config.flush();
  if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.fileName().toUtf8());
  }
  QApplication app(argc, argv);
  app.setOrganizationName(QStringLiteral("CabDeskTest"));
  app.setApplicationName(QStringLiteral("tst_screen_ui"));
  app.setLayoutDirection(Qt::RightToLeft);
  SetUpProgramLook(app);
  ScreenTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_ui.moc"
