/*
 * Builds the fixed-size, frameless dashboard and runs its clock. BuildLayout creates twenty-four
 * tool buttons from a table, six in each of four titled panels, and each click goes to OpenFor,
 * which resolves a window name through WindowFor and opens it through ctx_.windows before
 * RefreshButtons re-enables buttons from the registered windows and ctx_.state.permissions. Timer1
 * drives Tick, which redraws the status line and asks RollOverIfNewDay about the day; timer2 calls
 * the poll handler and starts only after the first tick. The window closes only once
 * ctx_.state.close_allowed is set, which AskExit and Quit do.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "data/database.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "ui/prompter.h"
#include "ui/theme_icons.h"

namespace cabdesk {
namespace {

// Buttons by group, in the order they are laid out (right to left, top to bottom).
struct Group {
  const QString* title;
  int first;
};

// Permission value meaning the button is not switched by permissions; the exit and call-list
// buttons use it.
constexpr int kNoPermission = 0;
// Every button's picture is drawn at this size (twice the theme's design size).
constexpr int kButtonIconSize = 2 * kIconDesignSize;

}  // namespace

MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(words::kApplicationTitle);
  setLayoutDirection(Qt::RightToLeft);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(1002, 664);
  BuildLayout();
  timer1_.setObjectName(QStringLiteral("Timer1"));
  timer2_.setObjectName(QStringLiteral("Timer2"));
  // The clock needs no more than a few ticks a second; the day change is tested on the clock
  // value, so no second is ever missed.
  timer1_.setInterval(200);
  // Timer2 is only configured here; Tick starts it after the first tick, so polling begins once
  // the clock is running.
  timer2_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, &MainWindow::Tick);
  connect(&timer2_, &QTimer::timeout, this, [this] {
    if (poll_) poll_();
  });
  timer1_.start();
}

void MainWindow::BuildLayout() {
  // The entries are read in order as four groups of six: entry g*6+i is button i of panel g, so a
  // new button needs a row here and a row in both icon tables at the same index.
  static const ButtonDef kButtons[] = {
      {"sSpeedButton19", "کل تماسها", "TForm39", 3},
      {"sSpeedButton21", "اتمام سرويس", "TForm18", 1},
      {"sSpeedButton20", "سرويس روزانه", "TForm16", 1},
      {"sSpeedButton17", "ليست تماسها", "TForm51", kNoPermission},
      {"sSpeedButton16", "مرخصي", "TForm30", 8},
      {"sSpeedButton14", "نوبت رانندگان", "", 8},
      {"sSpeedButton1", "رانندگان بدون بيمه", "TForm38", 11},
      {"sSpeedButton5", "جوايز ماهانه", "TForm44", 12},
      {"sSpeedButton15", "نوبت شبانه", "TForm13", 8},
      {"sSpeedButton13", "اطلاعات رانندگان", "TForm10", 7},
      {"sSpeedButton8", "اطلاعات مشترکين", "TForm8", 10},
      {"sSpeedButton12", "قيمت مقصد", "TForm6", 6},
      {"sSpeedButton6", "خروج از برنامه", "", kNoPermission},
      {"sSpeedButton7", "تنظيمات و رمزگذاري", "TForm20", 5},
      {"sSpeedButton2", "مشاهده برنده", "TForm_viewb", 12},
      {"sSpeedButton3", "قرعه کشي", "TForm46", 12},
      {"sSpeedButton9", "نمودار کارکرد ساليانه", "TForm35", 4},
      {"sSpeedButton10", "نمودار کارکرد ماهيانه", "TForm48", 4},
      {"AdvSmoothToggleButton6", "حسابرسي راننده", "TForm25", 2},
      {"AdvSmoothToggleButton7", "گزارش مشتري", "TForm26", 3},
      {"AdvSmoothToggleButton8", "مشاهده کمسيونها", "TForm14", 2},
      {"AdvSmoothToggleButton9", "گزارش راننده", "TForm27", 3},
      {"AdvSmoothToggleButton10", "گزارش آژانس", "TForm28", 3},
      {"sSpeedButton11", "حسابرسي مشتري", "TForm24", 2},
  };
  // Stock style pictures, at the same index as the matching kButtons entry.
  static const QStyle::StandardPixmap kIcons[] = {
      QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton, QStyle::SP_FileDialogListView,
      QStyle::SP_MessageBoxInformation, QStyle::SP_BrowserStop, QStyle::SP_ArrowDown,
      QStyle::SP_MessageBoxWarning, QStyle::SP_DialogYesButton, QStyle::SP_TitleBarShadeButton,
      QStyle::SP_DirHomeIcon, QStyle::SP_DirOpenIcon, QStyle::SP_DriveNetIcon,
      QStyle::SP_DialogCloseButton, QStyle::SP_FileDialogContentsView, QStyle::SP_DialogYesButton,
      QStyle::SP_BrowserReload, QStyle::SP_FileDialogInfoView, QStyle::SP_FileDialogInfoView,
      QStyle::SP_DriveHDIcon, QStyle::SP_FileIcon, QStyle::SP_DialogSaveButton,
      QStyle::SP_FileIcon, QStyle::SP_ComputerIcon, QStyle::SP_DriveFDIcon,
  };
  // The same buttons' pictures from the packaged icon theme; the pictures above are the fallback.
  static const char* const kThemeIcons[] = {
      "view-history",   "task-complete",    "view-calendar-day",     "call-incoming",
      "im-user-away",   "format-list-ordered", "security-low",       "games-highscores",
      "clock",          "user-identity",    "x-office-address-book", "map-flat",
      "application-exit", "configure",      "rating",                "roll",
      "office-chart-bar", "office-chart-line", "wallet-open",        "x-office-document",
      "view-financial-list", "documentinfo", "view-statistics",      "view-bank",
  };
  static_assert(std::size(kThemeIcons) == std::size(kIcons));
  // Panel titles by group index g, in the same order as the groups of kButtons.
  const QString* titles[] = {&words::kGroupService, &words::kGroupData, &words::kGroupOther, &words::kGroupAccounts};

  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  // The labels inherit this black palette with white text; the buttons and panels set their own
  // style sheets.
  setPalette(pal);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(8, 6, 8, 6);
  auto* top = new QHBoxLayout;
  auto* minimise = new QLabel(QStringLiteral("-"), this);
  minimise->setObjectName(QStringLiteral("AdvSmoothStatusIndicator3"));
  minimise->setCursor(Qt::PointingHandCursor);
  minimise->setStyleSheet(QStringLiteral("QLabel{background:#303030;color:white;padding:0 10px;border-radius:4px;font-size:16pt;}"));
  // A label has no click signal, so eventFilter turns a mouse release on it into showMinimized.
  minimise->installEventFilter(this);
  user_indicator_ = new QLabel(QStringLiteral("0"), this);
  user_indicator_->setObjectName(QStringLiteral("UserIndicator"));
  user_indicator_->setAlignment(Qt::AlignCenter);
  user_indicator_->setStyleSheet(QStringLiteral("QLabel{background:#1c3f70;color:white;padding:4px 30px;border-radius:8px;font-size:13pt;}"));
  top->addWidget(minimise);
  top->addStretch();
  top->addWidget(user_indicator_);
  top->addStretch();
  caller_id_indicator_ = new QLabel(this);
  caller_id_indicator_->setObjectName(QStringLiteral("CallerIdIndicator"));
  caller_id_indicator_->setStyleSheet(QStringLiteral("QLabel{background:#303030;color:white;padding:4px 10px;border-radius:6px;}"));
  top->addWidget(caller_id_indicator_);
  root->addLayout(top);

  auto* groups = new QGridLayout;
  groups->setSpacing(10);
  // Panels go into a two-by-two grid, with panel g at row g/2 and column g%2; under the
  // right-to-left direction column 0 is on the right, so panels 0 and 2 sit on the right.
  for (int g = 0; g < 4; ++g) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GroupPanel%1").arg(g + 1));
    panel->setStyleSheet(QStringLiteral("#GroupPanel%1{background:#1a1a1a;border:1px solid #555;border-radius:6px;}").arg(g + 1));
    auto* v = new QVBoxLayout(panel);
    auto* title = new QLabel(*titles[g], panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "QLabel{color:white;font-size:13pt;padding:4px;border-radius:4px;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #5a8fd8,stop:1 #163a6e);}"));
    v->addWidget(title);
    auto* grid = new QGridLayout;
    // Six buttons per panel in two rows of three: for example, i = 4 lands at row 1, column 1.
    for (int i = 0; i < 6; ++i) {
      const ButtonDef& def = kButtons[g * 6 + i];
      auto* b = new QToolButton(panel);
      b->setObjectName(QString::fromLatin1(def.object_name));
      b->setText(QString::fromUtf8(def.caption));
      b->setIcon(ThemeIcon(QLatin1String(kThemeIcons[g * 6 + i]), style()->standardIcon(kIcons[g * 6 + i]), kButtonIconSize));
      b->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
      b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      b->setMinimumSize(150, 100);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      b->setStyleSheet(QStringLiteral(
          "QToolButton{color:white;background:#2b2b2b;border:1px solid #666;border-radius:6px;font-weight:bold;}"
          "QToolButton:focus{border:2px solid #ffd000;}QToolButton:disabled{color:#9a9a9a;background:#202020;border:1px dashed #555;}"));
      // def is captured by value, so each button's handler keeps its own table entry.
      connect(b, &QToolButton::clicked, this, [this, def] { OpenFor(def); });
      grid->addWidget(b, i / 3, i % 3);
      // buttons_ keeps each button with its definition so that RefreshButtons can re-evaluate it
      // later.
      buttons_.emplace_back(def, b);
    }
    v->addLayout(grid);
    groups->addWidget(panel, g / 2, g % 2);
  }
  // Stretch factor 1 gives the groups all the height left over after the top row and the status
  // line.
  root->addLayout(groups, 1);

  status_line_ = new QLabel(this);
  status_line_->setObjectName(QStringLiteral("StatusLine"));
  status_line_->setAlignment(Qt::AlignCenter);
  status_line_->setStyleSheet(QStringLiteral("QLabel{background:#1c3f70;color:white;padding:4px;border-radius:8px;font-size:12pt;}"));
  root->addWidget(status_line_);
}

void MainWindow::SetUserIndicator(const QString& text) { user_indicator_->setText(text); }

void MainWindow::SetCallerIdIndicator(const QString& text) { caller_id_indicator_->setText(text); }

QString MainWindow::CallerIdIndicatorText() const { return caller_id_indicator_->text(); }

void MainWindow::SetCallBanner(const QString& text) {
  // The banner is created lazily; an empty text before it exists creates nothing.
  if (!call_banner_) {
    if (text.isEmpty()) return;
    call_banner_ = new QLabel(this);
    call_banner_->setObjectName(QStringLiteral("CallBanner"));
    call_banner_->setAlignment(Qt::AlignCenter);
    call_banner_->setWordWrap(true);
    // Dark red on pale amber: read at a glance, well above 4.5:1.
    call_banner_->setStyleSheet(QStringLiteral(
        "QLabel{background:#ffe0b2;color:#7a0000;padding:6px;border:2px solid #b00020;border-radius:8px;font-size:12pt;}"));
    auto* root = qobject_cast<QBoxLayout*>(layout());
    // Inserted at the status line's index, so it sits just above it; if the root is not a box
    // layout, the label is not added to any layout.
    if (root) root->insertWidget(root->indexOf(status_line_), call_banner_);
  }
  call_banner_->setText(text);
  call_banner_->setVisible(!text.isEmpty());
}

// A hidden or never-created banner reads as empty, which is how AskExit decides whether any calls
// are held.
QString MainWindow::CallBannerText() const { return call_banner_ && !call_banner_->isHidden() ? call_banner_->text() : QString(); }

QString MainWindow::WindowFor(const ButtonDef& def) const {
  // This button's target depends on ctx_.state.queue_layout: 0 opens TForm22, 1 opens TForm53, and
  // any other value gives an empty name, which leaves the button disabled and makes its click do
  // nothing.
  if (QString::fromLatin1(def.object_name) == QLatin1String("sSpeedButton14")) {
    if (ctx_.state.queue_layout == 0) return QStringLiteral("TForm22");
    if (ctx_.state.queue_layout == 1) return QStringLiteral("TForm53");
    return {};
  }
  return QString::fromLatin1(def.window);
}

void MainWindow::RefreshButtons() {
  for (auto& [def, button] : buttons_) {
    // The exit button stays enabled whatever the permissions or registered windows.
    if (QString::fromLatin1(def.object_name) == QLatin1String("sSpeedButton6")) {
      button->setEnabled(true);
      continue;
    }
    const QString window = WindowFor(def);
    // A button needs a non-empty target that ctx_.windows has registered.
    bool enabled = !window.isEmpty() && ctx_.windows.Has(window);
    if (def.permission != kNoPermission) {
      const auto allowed = ctx_.state.permissions.Get(static_cast<Permission>(def.permission));
      // Permissions can only disable: when Get returns no value, the button keeps the result from
      // the registration check, and only an explicit false turns it off.
      if (allowed.has_value() && !*allowed) enabled = false;
    }
    button->setEnabled(enabled);
  }
}

void MainWindow::OpenFor(const ButtonDef& def) {
  if (QString::fromLatin1(def.object_name) == QLatin1String("sSpeedButton6")) return AskExit();
  const QString window = WindowFor(def);
  if (window.isEmpty()) return;
  ctx_.windows.Open(window, this);
  // A window may have changed the settings or the user's rights.
  RefreshButtons();
}

QString MainWindow::StatusText() const { return status_line_->text(); }

void MainWindow::Tick() {
  const QDateTime now = ctx_.clock();
  // The status line is the working date, three spaces and the long time, redrawn on every 200 ms
  // tick.
  status_line_->setText(ctx_.state.work_date + QStringLiteral("   ") + LongTimeText(now.time()));
  // Only kNewDay, kNewYearRestart and kFailed act here; kSameDay and kWaiting fall through to
  // starting the poll timer.
  switch (RollOverIfNewDay(ctx_.db, ctx_.state, now, last_day_)) {
    case DayChange::kSameDay:
    case DayChange::kWaiting:
      break;
    case DayChange::kNewDay:
      // Redrawn so that the line shows the working date as it stands after the day change.
      status_line_->setText(ctx_.state.work_date + QStringLiteral("   ") + LongTimeText(now.time()));
      if (new_day_) new_day_();
      break;
    case DayChange::kNewYearRestart:
      // Both timers stop before the message so that no further tick or poll runs while it is up
      // and the program ends; this path ends with code 0, and a failed day change ends with 1.
      timer1_.stop();
      timer2_.stop();
      ctx_.prompter.Inform(words::kMsgRestart);
      return Quit(0);
    case DayChange::kFailed:
      timer1_.stop();
      timer2_.stop();
      // Never silently: the operator is told which file or database and why.
      if (!ctx_.state.day_change_failure.isEmpty()) ctx_.prompter.Inform(ctx_.state.day_change_failure);
      return Quit(1);
  }
  // Starts the poll on the first tick that did not end the program; later ticks find it already
  // running.
  if (!timer2_.isActive()) timer2_.start();
}

void MainWindow::AskExit() {
  // Calls held unsaved go with the program: the question says so first.
  const QString held = CallBannerText();
  if (!ctx_.prompter.Ask(held.isEmpty() ? words::kAskExit : AboutRecord(words::kAskExit, held), PromptIcon::kWarning)) {
    return;
  }
  // The backup window, when the setting asks for it, opens before the timers stop and the database
  // closes.
  if (ctx_.state.backup_on_exit) ctx_.windows.Open(QStringLiteral("TForm36"), this);
  // Setting close_allowed lets closeEvent accept; Quit sets it again for the paths from Tick that
  // reach it directly.
  ctx_.state.close_allowed = true;
  timer1_.stop();
  timer2_.stop();
  ctx_.db.Close();
  hide();
  Quit(0);
}

void MainWindow::Quit(int code) {
  ctx_.state.close_allowed = true;
  if (quit_) quit_(code);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The main window ends only through the exit button.
  if (!ctx_.state.close_allowed) event->ignore();
  else event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The match is by object name, so only the minimise label reacts; its release is consumed and
  // all other events pass on.
  if (watched->objectName() == QLatin1String("AdvSmoothStatusIndicator3") && event->type() == QEvent::MouseButtonRelease) {
    showMinimized();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Alt+F4 and Esc do not close the dashboard; Enter presses the focused button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter acts only on an enabled tool button that has focus; on any other widget the key is
    // swallowed.
    if (auto* b = qobject_cast<QToolButton*>(focusWidget()); b && b->isEnabled()) b->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace cabdesk
