// One import run: table after table of one or more sources into one target database, on a worker
// thread of its own, with the flow's pause, resume and stop and the progress read by other threads
// while it runs. Failed rows and tables are logged beside an SQLite target ("<file>.import.log")
// unless the options name a log.
//
// Threads: Start, the flow and the progress may be used from any thread; the started and
// completed callbacks run on the worker. The destructor stops a run that still goes and waits for
// its worker.
#pragma once

#include "import/EngineImportWriter.h"

#include <functional>
#include <thread>

namespace Engine {

struct TImportTableJob {
  TImportType Type = TImportType::CSV;
  QString Path;
  TImportReadOptions Read;
  TImportTableMapping Mapping;
};

class TImportSession {
public:
  TImportSession(const TConnectionSettings& target, const TImportOptions& options);
  ~TImportSession();
  TImportSession(const TImportSession&) = delete;
  TImportSession& operator=(const TImportSession&) = delete;

  // Runs the jobs in order (jobs into one table in the copy mode: the first empties it, the
  // others add their rows); false when a run already goes. completed gets whether every table
  // was imported whole (a stop, a file that cannot be read, or a table that failed: false).
  bool Start(const QList<TImportTableJob>& jobs, std::function<void()> started,
             std::function<void(bool success)> completed);
  // Waits for the run's end.
  void Wait();

  TImportFlow& Flow() { return FFlow; }
  TImportProgress& Progress() { return FProgress; }
  QString LogPath() const { return FOptions.LogPath; }

private:
  bool RunJob(const TImportTableJob& job, const TImportOptions& options);

  TConnectionSettings FTarget;
  TImportOptions FOptions;
  TImportFlow FFlow;
  TImportProgress FProgress;
  std::thread FWorker;
};

} // namespace Engine
