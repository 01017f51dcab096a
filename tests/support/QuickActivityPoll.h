#pragma once

#include "cloud/EngineCloudActivities.h"

// While it lives, the engine polls the clouds' activities every few milliseconds instead of every
// 15 s, so a test meets what the poll finds without waiting; at its end the watches stop and the
// usual interval is back.
class TQuickActivityPoll {
public:
  explicit TQuickActivityPoll(int milliseconds = 20) { Engine::SetCloudActivityPollMilliseconds(milliseconds); }
  ~TQuickActivityPoll()
  {
    Engine::StopCloudActivityWatches();
    Engine::SetCloudActivityPollMilliseconds(15000);
  }
  TQuickActivityPoll(const TQuickActivityPoll&) = delete;
  TQuickActivityPoll& operator=(const TQuickActivityPoll&) = delete;
};
