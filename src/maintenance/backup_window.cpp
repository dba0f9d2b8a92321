/*
 * Builds the modal backup and restore dialog: two choices, a list of volume roots, a label with
 * the backup file on the chosen root, a progress gauge and Confirm/Cancel. The program's database
 * connection is closed whenever the dialog shows and is closed and reopened in done(), so a backup
 * or restore never runs with this program's own connection open. ConfirmClicked asks first, then
 * hands over to Backup or Restore. Each of these picks the server or the file variant from
 * ctx_.db.IsPostgres(), moves the gauge through SetProgress on this same thread, and turns the
 * outcome into one message. On success the database is reopened before the window accepts.
 */
#include "maintenance/backup_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/yearly_files.h"
#include "maintenance/backup.h"
#include "maintenance/maintenance_words.h"
#include "maintenance/server_backup.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace mw = maintenance_words;

namespace {

// Esc on the open drive list closes the list, not the window.
class ClosesPopupOnEscape : public QObject {
 public:
  // Parented to the combo box, so the filter is deleted with it.
  ClosesPopupOnEscape(QComboBox* combo) : QObject(combo), combo_(combo) {}
  // Takes Esc only while the popup list is visible. Any other key, or Esc with the list closed,
  // goes on to the other handlers.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        combo_->view()->isVisible()) {
      combo_->hidePopup();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QComboBox* combo_;
};

}  // namespace

BackupWindow::BackupWindow(AppContext& ctx, BackupWindowMode mode, QStringList volumes, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
  PrepareDialog(this, QStringLiteral("TForm36"), ctx);
  setWindowTitle(mw::kBackupChoice + QStringLiteral(" / ") + mw::kRestoreChoice);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

  backup_ = new QRadioButton(mw::kBackupChoice, this);
  backup_->setObjectName(QStringLiteral("RadioButton1"));
  restore_ = new QRadioButton(mw::kRestoreChoice, this);
  restore_->setObjectName(QStringLiteral("RadioButton2"));
  backup_->setAutoExclusive(true);
  restore_->setAutoExclusive(true);
  // In kRestoreOnly the backup choice is shown but disabled. Neither choice starts checked, so
  // Confirm does nothing until one is picked.
  backup_->setEnabled(mode == BackupWindowMode::kBackupAndRestore);

  drives_ = new QComboBox(this);
  drives_->setObjectName(QStringLiteral("DriveComboBox1"));
  // OpenBackupWindow passes an empty list, so there the window offers the volumes BackupVolumes
  // finds.
  if (volumes.isEmpty()) volumes = BackupVolumes();
  // Paths read left to right inside the right-to-left list (isolated from the paragraph's direction).
  for (const QString& root : volumes) {
    // Only the shown text carries the isolate marks. The item's data keeps the bare root, and
    // TargetFile reads that data, so the marks never reach a path.
    drives_->addItem(QStringLiteral("\u2066") + QDir::toNativeSeparators(root) + QStringLiteral("\u2069"), root);
  }
  drives_->setLayoutDirection(Qt::LeftToRight);
  drives_->setMinimumWidth(320);

  auto* frame = new QGroupBox(mw::kBackupPlace, this);
  frame->setObjectName(QStringLiteral("GroupBox1"));
  target_ = new QLabel(frame);
  target_->setObjectName(QStringLiteral("Label1"));
  target_->setLayoutDirection(Qt::LeftToRight);
  target_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  target_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  (new QVBoxLayout(frame))->addWidget(target_);

  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("Gauge1"));
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setStyleSheet(QStringLiteral("QProgressBar{border:1px solid #555;text-align:center;background:white;color:black;}"
                                       "QProgressBar::chunk{background:#1f5fd6;}"));

  confirm_ = new QPushButton(mw::kConfirm, this);
  confirm_->setObjectName(QStringLiteral("BitBtn2"));
  cancel_ = new QPushButton(mw::kCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn1"));

  auto* choices = new QHBoxLayout;
  choices->addWidget(backup_);
  choices->addWidget(restore_);
  choices->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirm_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 14, 16, 12);
  root->addLayout(choices);
  root->addWidget(drives_);
  root->addWidget(frame);
  root->addWidget(gauge_);
  root->addLayout(buttons);

  // With no volumes the index is -1, currentData is empty and the label stays blank.
  connect(drives_, &QComboBox::currentIndexChanged, this, [this] { RefreshTarget(); });
  connect(confirm_, &QPushButton::clicked, this, &BackupWindow::ConfirmClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetOrder({backup_, restore_, drives_, confirm_});
  keys->SetMainButton(confirm_);
  keys->SetCancelButton(cancel_);
  keys->OnEnter(backup_, [this] { drives_->setFocus(); });
  keys->OnEnter(restore_, [this] { drives_->setFocus(); });
  keys->OnEnter(drives_, [this] {
    RefreshTarget();
    confirm_->setFocus();
  });
  // Ctrl on the list goes back to whichever choice is checked, or to backup when neither is.
  keys->OnCtrl(drives_, [this] { (restore_->isChecked() ? restore_ : backup_)->setFocus(); });
  keys->OnCtrl(confirm_, [this] { drives_->setFocus(); });
  keys->OnCtrl(cancel_, [this] { confirm_->setFocus(); });
  keys->Install();
  // Installed after the form's keys, so it sees Esc first.
  auto* popup_keys = new ClosesPopupOnEscape(drives_);
  drives_->view()->installEventFilter(popup_keys);
  if (QWidget* container = drives_->view()->parentWidget()) container->installEventFilter(popup_keys);
  RefreshTarget();
  adjustSize();
}

QString BackupWindow::TargetFile() const {
  // The bare root from the item data, not the shown text with its isolate marks.
  const QString root = drives_->currentData().toString();
  if (root.isEmpty()) return QString();
  // On a server the backup is pg_dump's archive (.dump), not the compressed file (.Zip).
  return ctx_.db.IsPostgres() ? ServerBackupFileOnVolume(root, ctx_.state.WorkYear())
                              : BackupFileOnVolume(root, ctx_.state.WorkYear());
}

void BackupWindow::RefreshTarget() { target_->setText(QDir::toNativeSeparators(TargetFile())); }

void BackupWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The database stays closed while the window is open.
  ctx_.db.Close();
  SetProgress(0);
  if (backup_->isEnabled()) backup_->setFocus();
  else restore_->setFocus();
  RefreshTarget();
}

void BackupWindow::done(int result) {
  // Reopened in any case: a restore may have replaced the file under an earlier connection.
  ctx_.db.Close();
  // The result is not checked: the window closes either way, and a failed reopen leaves the
  // program without a connection.
  ReopenDatabase();
  QDialog::done(result);
}

bool BackupWindow::ReopenDatabase() {
  // Succeeds only when the year's file opens and its tables load. A DbError while loading closes
  // the connection again, so the program is never left on a file whose tables did not load.
  if (ctx_.db.Open(YearFileFromBase(ctx_.state.database_base_path)) != OpenResult::kOk) return false;
  try {
    OpenDatabaseTables(ctx_.db);
    return true;
  } catch (const DbError&) {
    ctx_.db.Close();
    return false;
  }
}

void BackupWindow::SetProgress(int percent) {
  gauge_->setValue(percent);
  // Shown as it goes: the work runs on this thread.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BackupWindow::ConfirmClicked() {
  // Reset on every confirm, so a gauge left at 100 by an earlier run does not show as the new
  // one's progress.
  SetProgress(0);
  if (backup_->isChecked() && backup_->isEnabled()) {
    if (ctx_.prompter.Ask(mw::kAskBackup, PromptIcon::kWarning)) Backup();
  } else if (restore_->isChecked()) {
    if (ctx_.prompter.Ask(mw::kAskRestore, PromptIcon::kWarning)) Restore();
  }
}

void BackupWindow::Backup() {
  // Keeps the rule that the year file's connection is closed, also after an earlier failed attempt
  // in this same window.
  ctx_.db.Close();
  const int year = ctx_.state.WorkYear();
  const bool server = ctx_.db.IsPostgres();
  // For year 2024 a file backup gets the year's file, the working copy "Backup/2024.Zip" under the
  // program data folder (or the same name under the cache folder when that one cannot be written)
  // and "<root>/BackupCabDesk_2024.Zip" as target. A server uses its own working path and target
  // file.
  BackupRequest request{YearFileFromBase(ctx_.state.database_base_path),
                        server ? ServerWorkingBackupPath(ctx_.state.program_data_folder, year)
                               : WritableWorkingBackupPath(ctx_.state.program_data_folder, year),
                        TargetFile()};
  // An empty target means no volume is chosen. Stopping here means an empty path is never handed
  // on.
  if (request.target.isEmpty()) {
    ctx_.prompter.Inform(mw::kMsgOperationFailed, PromptIcon::kError);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Progress progress = [this](int p) { SetProgress(p); };
  QString detail;
  const BackupOutcome outcome =
      server ? MakeServerBackup(ctx_.db.ToolServer(), request, progress, &detail) : MakeBackup(request, progress, &detail);
  QApplication::restoreOverrideCursor();
  // Only a failure drops the gauge to 0; a finished backup leaves it where the last step put it.
  if (outcome != BackupOutcome::kDone) SetProgress(0);
  // The failure names its cause and the file it concerned.
  const QString cause = ShownPath(request.target) + (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail);
  switch (outcome) {
    case BackupOutcome::kNoSpace:
      ctx_.prompter.Inform(mw::kMsgCause.arg(mw::kMsgNoSpace, cause), PromptIcon::kError);
      return;
    case BackupOutcome::kFailed:
      ctx_.prompter.Inform(mw::kMsgCause.arg(mw::kMsgOperationFailed, cause), PromptIcon::kError);
      return;
    case BackupOutcome::kDone:
      break;
  }
  ctx_.prompter.Inform(mw::kMsgBackupDone);
  // Reopened before accept. done() then closes and reopens it once more.
  ReopenDatabase();
  accept();
}

void BackupWindow::Restore() {
  ctx_.db.Close();
  // The gauge starts at 10 before the first step reports. Here TargetFile names the backup to
  // read, not one to write.
  SetProgress(10);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Progress progress = [this](int p) { SetProgress(p); };
  const QString year_file = YearFileFromBase(ctx_.state.database_base_path);
  QStringList desks;
  QString detail;
  QString kept;
  // Only the server restore fills `desks` and only the file restore fills `kept`, so the other
  // stays empty.
  const RestoreOutcome outcome = ctx_.db.IsPostgres()
                                     ? RestoreServerBackup(ctx_.db.ToolServer(), TargetFile(), year_file, progress, &detail, &desks)
                                     : RestoreBackup(TargetFile(), year_file, progress, &detail, &kept);
  QApplication::restoreOverrideCursor();
  if (outcome != RestoreOutcome::kDone) SetProgress(0);
  switch (outcome) {
    case RestoreOutcome::kMissing:
      ctx_.prompter.Inform(mw::kMsgNoBackupFile, PromptIcon::kWarning);
      return;
    case RestoreOutcome::kRefused:
    // Both leave the live file untouched, so one message with the detail covers both.
    case RestoreOutcome::kFailed:
      ctx_.prompter.Inform(mw::kMsgCause.arg(mw::kMsgOperationFailed, detail), PromptIcon::kError);
      return;
    case RestoreOutcome::kInUse:
      ctx_.prompter.Inform(mw::kMsgDesksConnected.arg(desks.join(QLatin1Char('\n'))), PromptIcon::kWarning);
      return;
    case RestoreOutcome::kHeld:
      ctx_.prompter.Inform(mw::kMsgRestoreHeld.arg(ShownPath(year_file)), PromptIcon::kWarning);
      return;
    case RestoreOutcome::kDone:
      break;
  }
  // Added to the success message and to the reopen failure alike, so the user learns where the
  // replaced file was kept even when the restored one will not open.
  const QString kept_line = kept.isEmpty() ? QString() : QLatin1Char('\n') + mw::kMsgKeptBeforeRestore.arg(ShownPath(kept));
  // When the restored file does not reopen, it is opened once more only to get the OpenResult and
  // detail for the message. It is then closed, so the program stays without a connection.
  if (!ReopenDatabase()) {
    QString open_detail;
    const OpenResult opened = ctx_.db.Open(year_file, &open_detail);
    ctx_.db.Close();
    ctx_.prompter.Inform(mw::kMsgCause.arg(mw::kMsgOperationFailed, OpenFailureText(opened, year_file, open_detail)) +
                             kept_line,
                         PromptIcon::kError);
    return;
  }
  ctx_.prompter.Inform(mw::kMsgRestoreDone + kept_line);
  accept();
}

void OpenBackupWindow(AppContext& ctx, QWidget* parent, BackupWindowMode mode) {
  // The empty volume list makes the window offer the volumes BackupVolumes finds.
  BackupWindow w(ctx, mode, {}, parent);
  w.exec();
}

}  // namespace cabdesk
