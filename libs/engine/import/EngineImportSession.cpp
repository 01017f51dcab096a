/*
 * Runs a list of table jobs one after another on a single worker thread. Start launches the
 * worker, which passes each job to RunJob; RunJob opens the reader and hands it to RunTableImport
 * together with FFlow and FProgress, through which other threads steer and watch the run. A run
 * ends early on a stop, or after a failed table unless ContinueOnError is set.
 */
#include "import/EngineImportSession.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace Engine {

TImportSession::TImportSession(const TConnectionSettings& target, const TImportOptions& options)
  : FTarget(target), FOptions(options)
{
  if (FOptions.LogPath.isEmpty() && target.Kind == TConnectionKind::Sqlite)
    FOptions.LogPath = target.DatabasePath + u".import.log"_s;
}

TImportSession::~TImportSession()
{
  // Stopping comes first; Wait alone would sit through all the remaining tables.
  FFlow.Stop();
  Wait();
}

void TImportSession::Wait()
{
  if (FWorker.joinable())
    FWorker.join();
}

bool TImportSession::RunJob(const TImportTableJob& job, const TImportOptions& options)
{
  QString error;
  std::unique_ptr<TImportTableReader> reader = OpenImportReader(job.Type, job.Path, job.Read, error);
  TImportResult result;
  if (reader)
    result = RunTableImport(*reader, FTarget, job.Mapping, options, FProgress, FFlow);
  else
    result.Error = error;
  if (result.Success)
    return true;
  // A failed row was reported where it failed; a whole table that failed is reported here.
  const QString message = u"Table %1: %2"_s.arg(job.Mapping.TargetTable, result.Error);
  FProgress.AddMessage(message);
  if (!FOptions.LogPath.isEmpty() && !result.Stopped) {
    QFile log(FOptions.LogPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
      log.write((message + u'\n').toUtf8());
  }
  return false;
}

bool TImportSession::Start(const QList<TImportTableJob>& jobs, std::function<void()> started,
                           std::function<void(bool success)> completed)
{
  // A finished worker stays joinable until Wait joins it, so another run needs a Wait before it.
  if (FWorker.joinable())
    return false;
  FWorker = std::thread([this, jobs, started = std::move(started), completed = std::move(completed)] {
    if (started)
      started();
    bool success = true;
    // A copy empties its table once: the further sources into the same table add their rows.
    QStringList filled;
    for (const TImportTableJob& job : jobs) {
      if (FFlow.IsStopped() || (!success && !FOptions.ContinueOnError))
        break;
      TImportOptions options = FOptions;
      // Jobs for "Orders" and then "orders" copy first and append second; the name is kept even
      // when the first job failed.
      if (options.Mode == TImportMode::Copy && filled.contains(job.Mapping.TargetTable, Qt::CaseInsensitive))
        options.Mode = TImportMode::Append;
      filled.append(job.Mapping.TargetTable);
      // RunJob stands first so that the job still runs after an earlier one failed.
      success = RunJob(job, options) && success;
    }
    success = success && !FFlow.IsStopped();
    if (completed)
      completed(success);
  });
  return true;
}

} // namespace Engine
