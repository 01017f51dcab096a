// The program's worker thread center and notification center for a test, set where the program
// looks for them; Stop waits for the threads still running and takes both away again.
#pragma once

#include "core/DeverirThreadCenter.h"
#include "model/CONotificationCenter.h"

#include <memory>

class TProgramCenters {
public:
  // context: the core library's context whose notifications the center relays.
  void Start(TDeverirHandle context)
  {
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(context);
    CONotificationCenter = FCenter.get();
  }
  void Stop()
  {
    if (FThreads)
      FThreads->WaitThreadsTerminate();
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = nullptr;
    FThreads.reset();
  }
  TDeverirThreadCenter& Threads() const { return *FThreads; }

private:
  std::unique_ptr<TDeverirThreadCenter> FThreads;
  std::unique_ptr<TCONotificationCenter> FCenter;
};
