// The backup window (TForm36): backup of this year's file to the root of a mounted volume, and
// restore from there. The database stays closed while the window is open and is reopened when
// it closes.
#pragma once

#include <QDialog>
#include <QStringList>

#include "ui/app_context.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace cabdesk {

enum class BackupWindowMode { kBackupAndRestore, kRestoreOnly };

class BackupWindow : public QDialog {
 public:
  // `volumes`: the volume roots offered; empty means the mounted volumes of the computer.
  BackupWindow(AppContext& ctx, BackupWindowMode mode, QStringList volumes = {}, QWidget* parent = nullptr);

  // The backup file on the chosen volume, as Label1 shows it.
  QString TargetFile() const;
  void ConfirmClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void RefreshTarget();
  void SetProgress(int percent);
  void Backup();
  void Restore();
  bool ReopenDatabase();

  AppContext& ctx_;
  QRadioButton* backup_ = nullptr;
  QRadioButton* restore_ = nullptr;
  QComboBox* drives_ = nullptr;
  QLabel* target_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Opens the backup window modally; in kRestoreOnly the backup choice is disabled.
void OpenBackupWindow(AppContext& ctx, QWidget* parent, BackupWindowMode mode);

}  // namespace cabdesk
