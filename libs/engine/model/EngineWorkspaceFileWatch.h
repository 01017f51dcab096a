// Watches the file a workspace was read from and reports when it changes on disk (its
// modification time or its size), once per change, on a thread of its own that polls the file.
// Each report says what the file became: changed, gone (deleted or moved away), or back as it
// was when the watch began (moved back, or restored from a copy).
//
// Threads: constructed and destroyed on any thread but not on the reporting one; the destructor
// stops the thread and waits for it, also for a report in flight. The report runs on the
// watching thread with no lock of the watch held.
#pragma once

#include "WorkspaceFileChanges.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Engine {

using TWorkspaceFileChange = ::TCMWorkspaceFileChange;

class TWorkspaceFileWatch {
public:
  TWorkspaceFileWatch(const QString& path, std::function<void(TWorkspaceFileChange)> onChanged,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(500));
  ~TWorkspaceFileWatch();
  TWorkspaceFileWatch(const TWorkspaceFileWatch&) = delete;
  TWorkspaceFileWatch& operator=(const TWorkspaceFileWatch&) = delete;

private:
  struct TStamp {
    bool Exists = false;
    QDateTime Modified;
    qint64 Size = -1;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp StampOf(const QString& path);
  void Run();

  const QString FPath;
  const std::function<void(TWorkspaceFileChange)> FOnChanged;
  const std::chrono::milliseconds FInterval;
  const TStamp FRead;
  TStamp FSeen;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};

} // namespace Engine
