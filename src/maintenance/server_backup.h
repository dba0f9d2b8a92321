// Backup and restore of this year's database on a PostgreSQL server.
//
// A backup is pg_dump's custom format of the year's database (one consistent snapshot; the other
// desks go on working), written to the working copy and then copied to the chosen volume as
// "BackupCabDesk_" + year + ".dump". A restore never touches the year's database with unchecked
// data: pg_restore loads the backup into a new database in one transaction, the new database is
// checked (every table of the program present, every table's rows readable), and only then put in
// place of the year's database, when no other desk is connected to it.
//
// pg_dump and pg_restore are started with their arguments as a list, never through a shell; the
// password, when the server asks for one, comes from libpq's password file (~/.pgpass or
// PGPASSFILE) and never appears on a command line.
#pragma once

#include <QString>
#include <QStringList>

#include "data/database_server.h"
#include "maintenance/backup.h"

namespace cabdesk {

// "BackupCabDesk_" + year + ".dump".
QString ServerBackupFileName(int year);
QString ServerBackupFileOnVolume(const QString& volume_root, int year);
// The working copy: `program_data_folder` + "Backup/" + year + ".dump".
QString ServerWorkingBackupPath(const QString& program_data_folder, int year);

// The PostgreSQL client program `name` (pg_dump, pg_restore): the newest installed version's,
// else the one on the PATH; empty when there is none.
QString PostgresProgram(const QString& name);

// Backup: the year's database (request.database_file names it) dumped into the working copy
// (progress to 80), then copied to the target when its volume has room (to 100).
BackupOutcome MakeServerBackup(const DatabaseServer& server, const BackupRequest& request, const Progress& progress,
                               QString* detail = nullptr);

// The database a restore loads into before it is checked: the year's name + "_restore".
QString ServerRestoreFile(const QString& year_file);

// Restore of `backup_file` over the year's database of `year_file`: kRefused for a file that is
// not a backup of this program's database (damaged, foreign), kInUse with `sessions` set while
// other desks are connected to the year's database, kFailed when the server could not do it. On
// anything but kDone the year's database is untouched and the restore database is gone.
RestoreOutcome RestoreServerBackup(const DatabaseServer& server, const QString& backup_file, const QString& year_file,
                                   const Progress& progress, QString* detail = nullptr, QStringList* sessions = nullptr);

}  // namespace cabdesk
