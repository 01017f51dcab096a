/*
 * Keeps one process-wide map of periodic timers, keyed by service and dashboard, which the free
 * functions at the end reach through a shared object. Its thread sleeps until the earliest
 * deadline, then runs a pass that collects the due keys under the mutex and calls the services
 * after releasing it. The same mutex guards the stop flag, and setting a timer wakes the thread so
 * that it works out its deadline again.
 */
#include "services/EngineDashboardRefresh.h"

#include "services/EngineChartsFormService.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

namespace {

struct TTimer {
  std::chrono::seconds Period{0};
  TRefreshClock::time_point Due;
};

class TTimers {
public:
  ~TTimers()
  {
    {
      // Set under the lock, so the thread cannot miss it between testing the flag and starting to
      // wait.
      const std::lock_guard lock(FLock);
      FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
      FThread.join();
  }

  void Set(TDeverirHandle service, TDeverirHandle dashboard, std::optional<std::chrono::seconds> period)
  {
    {
      const std::lock_guard lock(FLock);
      if (!period)
        FTimers.erase({service, dashboard});
      else
        FTimers[{service, dashboard}] = TTimer{*period, TRefreshClock::now() + *period};
      // The thread starts with the first timer and then stays; its loop waits for FLock until this
      // block ends.
      if (!FThread.joinable() && !FTimers.empty())
        FThread = std::thread([this] { Run(); });
    }
    FWake.notify_all();
  }

  // Wakes nobody: the thread at worst wakes at the old deadline, finds nothing due and sleeps
  // again.
  void Stop(TDeverirHandle service)
  {
    const std::lock_guard lock(FLock);
    std::erase_if(FTimers, [service](const auto& entry) { return entry.first.first == service; });
  }

  std::optional<std::chrono::seconds> Of(TDeverirHandle service, TDeverirHandle dashboard)
  {
    const std::lock_guard lock(FLock);
    const auto it = FTimers.find({service, dashboard});
    return it == FTimers.end() ? std::nullopt : std::optional(it->second.Period);
  }

  int Fire(TRefreshClock::time_point now)
  {
    std::vector<std::pair<TDeverirHandle, TDeverirHandle>> due;
    {
      const std::lock_guard lock(FLock);
      for (auto& [key, timer] : FTimers)
        if (timer.Due <= now) {
          due.push_back(key);
          // Counted from now, not from the missed deadline, so a late pass fires once: a 60 s
          // timer due at 100 and fired at 250 is next due at 310.
          timer.Due = now + timer.Period;
        }
    }
    // The services are called with no lock of ours held.
    int fired = 0;
    for (const auto& [service, dashboard] : due)
      if (const auto found = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(service)))
        fired += found->RefreshData(dashboard) ? 1 : 0;
      else
        Stop(service);
    return fired;
  }

private:
  void Run()
  {
    std::unique_lock lock(FLock);
    while (!FStopping) {
      auto next = TRefreshClock::time_point::max();
      for (const auto& [key, timer] : FTimers)
        next = std::min(next, timer.Due);
      // The maximum still standing means there are no timers, so only a notification ends the
      // wait.
      if (next == TRefreshClock::time_point::max())
        FWake.wait(lock);
      else
        FWake.wait_until(lock, next);
      if (FStopping)
        break;
      lock.unlock();
      try {
        // An exception leaving the thread's function would end the program.
        Fire(TRefreshClock::now());
      } catch (...) {
      }
      lock.lock();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::map<std::pair<TDeverirHandle, TDeverirHandle>, TTimer> FTimers;
  bool FStopping = false;
  std::thread FThread;
};

TTimers& Timers()
{
  static TTimers timers;
  return timers;
}

} // namespace

std::optional<std::chrono::seconds> IntervalRefreshPeriod(int32_t type, int64_t customValue, int32_t customUnit)
{
  using namespace std::chrono;
  switch (TIntervalRefreshType(type)) {
  case TIntervalRefreshType::Min1:
    return minutes(1);
  case TIntervalRefreshType::Mins5:
    return minutes(5);
  case TIntervalRefreshType::Mins15:
    return minutes(15);
  case TIntervalRefreshType::Mins30:
    return minutes(30);
  case TIntervalRefreshType::Hour1:
    return hours(1);
  case TIntervalRefreshType::Custom: {
    // At most a year, so that the deadline never overflows.
    constexpr int64_t MostSeconds = 366LL * 24 * 3600;
    const int64_t unit = customUnit == int32_t(TIntervalRefreshTimeUnit::Hour)     ? 3600
                         : customUnit == int32_t(TIntervalRefreshTimeUnit::Minute) ? 60
                         : customUnit == int32_t(TIntervalRefreshTimeUnit::Second) ? 1
                                                                                   : 0;
    // Dividing the limit keeps the product below from overflowing: in hours, 8784 passes and 8785
    // gives nothing.
    if (unit == 0 || customValue < 1 || customValue > MostSeconds / unit)
      return std::nullopt;
    return seconds(customValue * unit);
  }
  default:
    return std::nullopt;
  }
}

void SetIntervalRefresh(TDeverirHandle service, TDeverirHandle dashboard, std::optional<std::chrono::seconds> period)
{
  Timers().Set(service, dashboard, period);
}

void StopIntervalRefreshes(TDeverirHandle service) { Timers().Stop(service); }

std::optional<std::chrono::seconds> IntervalRefreshOf(TDeverirHandle service, TDeverirHandle dashboard)
{
  return Timers().Of(service, dashboard);
}

int FireDueIntervalRefreshes(TRefreshClock::time_point now) { return Timers().Fire(now); }

} // namespace Engine
