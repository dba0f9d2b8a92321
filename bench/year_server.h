// The large year on a PostgreSQL server for the speed checks: a throwaway cluster of the bench's
// own (tests/support/pg_cluster, Unix socket only, no TCP port) kept between runs, the year's
// database made by the program's own first start on the server and filled with the rows of the
// year file, and a copy of it for each run, as the SQLite checks work on a copy of the file.
#pragma once

#include <QString>

#include "data/database_server.h"

namespace cabdesk {
class Database;
}

namespace cabdesk::bench {

// Starts the cluster in `folder` (or the one already there, as it stands) with the settings an
// agency's server keeps: fsync, synchronous commit and full page writes on.
bool ResumeBenchCluster(const QString& pg_cluster_script, const QString& folder, QString* error);
// Stops it and keeps its data for the next run.
void HaltBenchCluster(const QString& pg_cluster_script, const QString& folder);

struct ServerYear {
  DatabaseServer server;  // the cluster, with the name of this run's copy
  QString file_path;      // the yearly "file" whose database is this run's copy
  bool loaded_now = false;
  double load_seconds = 0;
  QString error;
};

// The year of `year_file` on the cluster in `folder`: loaded from `source` (the same year opened on
// SQLite) when the cluster has no database for this file yet, then copied for this run.
ServerYear PrepareServerYear(const Database& source, const QString& year_file, const QString& folder);

}  // namespace cabdesk::bench
