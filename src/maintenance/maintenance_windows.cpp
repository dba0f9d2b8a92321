/*
 * Registers two window factories under their form names: TForm36 opens the backup window in
 * backup-and-restore mode, and TForm57 opens the location window.
 */
#include "maintenance/maintenance_windows.h"

#include "maintenance/backup_window.h"
#include "maintenance/location_window.h"

namespace cabdesk {

void RegisterMaintenanceWindows(AppContext& ctx) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm36"), [c](QWidget* parent) {
    OpenBackupWindow(*c, parent, BackupWindowMode::kBackupAndRestore);
  });
  ctx.windows.Register(QStringLiteral("TForm57"), [c](QWidget* parent) { OpenLocationWindow(*c, parent); });
}

}  // namespace cabdesk
