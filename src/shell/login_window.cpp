#include "shell/login_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/server_words.h"
#include "data/yearly_files.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

LoginWindow::LoginWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm1"), ctx, false);
  setModal(false);
  setWindowTitle(words::kApplicationTitle);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  // Scoped to this window and its own labels and boxes: the message boxes it opens keep their look.
  setStyleSheet(QStringLiteral(
      "#TForm1{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #000000,stop:1 #1c2f52);}"
      "#TForm1 > QLabel{color:white;font-weight:bold;} #TForm1 > QLineEdit{min-width:180px;padding:3px;}"));

  auto* title = new QLabel(words::kApplicationTitle, this);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("QLabel{font-size:18pt;color:#ffd000;padding:10px;}"));
  date_ = new QLineEdit(this);
  date_->setObjectName(QStringLiteral("MaskEdit1"));
  date_->setInputMask(QStringLiteral("0000/99/99; "));
  date_->setMaxLength(10);
  date_->setLayoutDirection(Qt::LeftToRight);
  date_->setAlignment(Qt::AlignCenter);
  auto* user_label = new QLabel(words::kLoginUserLabel, this);
  user_label->setObjectName(QStringLiteral("Label1"));
  user_ = new QLineEdit(this);
  user_->setObjectName(QStringLiteral("Edit1"));
  auto* password_label = new QLabel(words::kLoginPasswordLabel, this);
  password_label->setObjectName(QStringLiteral("Label2"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("Edit2"));
  password_->setEchoMode(QLineEdit::Password);
  confirm_ = new QPushButton(words::kButtonConfirm, this);
  confirm_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(words::kButtonCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  auto* version = new QLabel(words::kVersionStamp, this);
  version->setObjectName(QStringLiteral("Label4"));

  auto* grid = new QGridLayout;
  grid->addWidget(date_, 0, 1);
  grid->addWidget(user_label, 1, 0);
  grid->addWidget(user_, 1, 1);
  grid->addWidget(password_label, 2, 0);
  grid->addWidget(password_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(confirm_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(30, 20, 30, 14);
  root->addWidget(title);
  root->addLayout(grid);
  root->addLayout(buttons);
  root->addWidget(version, 0, Qt::AlignLeft);
  setTabOrder(user_, password_);
  setTabOrder(password_, cancel_);
  setTabOrder(cancel_, confirm_);

  connect(confirm_, &QPushButton::clicked, this, &LoginWindow::SignInClicked);
  connect(cancel_, &QPushButton::clicked, this, &LoginWindow::LeaveClicked);

  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetOrder({date_, user_, password_});
  keys_->SetMainButton(confirm_);
  keys_->SetCancelButton(cancel_);
  keys_->OnCtrl(password_, [this] { FormKeys::FocusAndSelect(user_); });
  keys_->OnCtrl(confirm_, [this] { FormKeys::FocusAndSelect(password_); });
  keys_->OnCtrl(cancel_, [this] { confirm_->setFocus(); });
  keys_->Install();
  adjustSize();
}

void LoginWindow::ShowWorkDate() { date_->setText(ctx_.state.work_date); }

void LoginWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowWorkDate();
  FormKeys::FocusAndSelect(date_);
  // After the window is up, so that the message and the location window open over it.
  QTimer::singleShot(0, this, [this] { CheckYearFile(); });
}

void LoginWindow::CheckYearFile() {
  if (!isVisible() || ctx_.state.database_base_path.isEmpty()) return;
  // Signing in with the user's own role: the sign-in itself says when the year's database is
  // not on the server.
  if (ctx_.db.IsPostgres() && ctx_.db.Server().sign_in_as_user) return;
  // The year's file, or on a database server the year's database (no file on this computer).
  if (ctx_.db.YearExists(YearFileFromBase(ctx_.state.database_base_path))) return;
  ctx_.prompter.Inform(words::kMsgNoDatabaseFile, PromptIcon::kError);
  if (locate_) locate_(this);
  FormKeys::FocusAndSelect(date_);
}

void LoginWindow::SignInClicked() {
  QString problem;
  switch (SignIn(ctx_.db, ctx_.state, date_->text(), user_->text(), password_->text(), &problem)) {
    case SignInResult::kNoServer:
      // The server, not the database: its cause and a Retry; the restore is never offered.
      if (ctx_.prompter.Ask(problem + QLatin1Char('\n') + server_words::kAskRetry, PromptIcon::kWarning)) {
        QTimer::singleShot(0, this, [this] { SignInClicked(); });
      }
      return;
    case SignInResult::kCannotOpen:
      // Not damaged: the cause, the file and what to do; no restore is offered.
      ctx_.prompter.Inform(problem, PromptIcon::kError);
      return;
    case SignInResult::kOtherYear:
      ctx_.prompter.Inform(words::kMsgOtherYear, PromptIcon::kWarning);
      FormKeys::FocusAndSelect(date_);
      return;
    case SignInResult::kDatabaseDamaged:
      ctx_.prompter.Inform(words::kMsgDatabaseDamaged, PromptIcon::kError);
      // Only a restore can be chosen; a later sign-in reopens the tables.
      if (restore_) restore_(this);
      return;
    case SignInResult::kWrongUser:
      ctx_.prompter.Inform(words::kMsgWrongLogin, PromptIcon::kWarning);
      user_->setFocus();
      return;
    case SignInResult::kSignedIn:
      break;
  }
  try {
    ReadAgencyTexts(ctx_.db, ctx_.state);
  } catch (const DbError&) {
  }
  password_->clear();
  hide();
  if (signed_in_) signed_in_(user_->text());
}

void LoginWindow::LeaveClicked() {
  if (!ctx_.prompter.Ask(words::kAskExit, PromptIcon::kWarning)) return;
  ctx_.state.close_allowed = true;
  ctx_.db.Close();
  hide();
  if (quit_) quit_();
}

void LoginWindow::reject() { LeaveClicked(); }

void LoginWindow::closeEvent(QCloseEvent* event) {
  if (ctx_.state.close_allowed) {
    ctx_.db.Close();
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace cabdesk
