/*
 * Polls the file's stamp on a thread and reports each difference from the previous poll, so a
 * change undone between two polls goes unseen.
 */
#include "model/EngineWorkspaceFileWatch.h"

#include <QFileInfo>

namespace Engine {

// FThread is declared last, so Run starts only when the members it reads are built, the first
// stamp included.
TWorkspaceFileWatch::TWorkspaceFileWatch(const QString& path, std::function<void(TWorkspaceFileChange)> onChanged,
                                         std::chrono::milliseconds interval)
    : FPath(path), FOnChanged(std::move(onChanged)), FInterval(interval), FRead(StampOf(path)), FSeen(FRead),
      FThread([this] { Run(); })
{}

TWorkspaceFileWatch::~TWorkspaceFileWatch()
{
  {
    const std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

TWorkspaceFileWatch::TStamp TWorkspaceFileWatch::StampOf(const QString& path)
{
  const QFileInfo file(path);
  if (!file.exists())
    return {};
  return {true, file.lastModified(), file.size()};
}

void TWorkspaceFileWatch::Run()
{
  try {
    std::unique_lock lock(FLock);
    // The wait gives true only once FStop is set, so the destructor cuts a pause short instead of
    // sitting it out.
    while (!FWake.wait_for(lock, FInterval, [this] { return FStop; })) {
      lock.unlock();
      const TStamp stamp = StampOf(FPath);
      if (!(stamp == FSeen)) {
        FSeen = stamp;
        if (FOnChanged)
          FOnChanged(!stamp.Exists    ? WorkspaceFileRemoved
                     : stamp == FRead ? WorkspaceFileRestored
                                      : WorkspaceFileChanged);
      }
      lock.lock();
    }
  } catch (...) {
    // A watch that failed reports nothing more.
  }
}

} // namespace Engine
