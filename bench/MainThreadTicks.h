// A timer on the main thread that ticks every millisecond while a step runs: the longest gap
// between two ticks shows whether the thread kept serving its events, and the most processor time
// the main thread used between two ticks shows how much of that gap was its own work rather than
// a busy machine's wait for a processor. The step's own synchronous part, from Start to the first
// tick, counts towards the first gap. The longest figures are kept over every step, and each
// step's own longest busy stretch too: on a loaded machine the longest over hundreds of steps is
// one step's bad luck, the median of the steps' longest is what a step usually does.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

class TMainThreadTicks {
public:
  // onTick, when given, runs on every tick, after the tick was counted.
  explicit TMainThreadTicks(std::function<void()> onTick = {}) : FOnTick(std::move(onTick))
  {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(1);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
  }

  void Start()
  {
    FStepBusy.push_back(0);
    FLastTick = 0;
    FLastBusy = ThreadCpuNs();
    FClock.start();
    FTimer.start();
  }
  void Stop() { FTimer.stop(); }
  // Nanoseconds since the last Start.
  qint64 Elapsed() const { return FClock.nsecsElapsed(); }

  qint64 Ticks() const { return FTicks; }
  double LongestGapSeconds() const { return double(FLongestGap) / 1e9; }
  double LongestBusySeconds() const { return double(FLongestBusy) / 1e9; }
  // The median over the steps of each step's longest busy stretch between two ticks.
  double MedianStepBusySeconds() const
  {
    if (FStepBusy.empty())
      return 0;
    std::vector<qint64> sorted = FStepBusy;
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2), sorted.end());
    return double(sorted[sorted.size() / 2]) / 1e9;
  }

private:
  static qint64 ThreadCpuNs()
  {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  void Tick()
  {
    const qint64 now = FClock.nsecsElapsed();
    const qint64 busy = ThreadCpuNs();
    FLongestGap = std::max(FLongestGap, now - FLastTick);
    FLongestBusy = std::max(FLongestBusy, busy - FLastBusy);
    if (!FStepBusy.empty())
      FStepBusy.back() = std::max(FStepBusy.back(), busy - FLastBusy);
    FLastTick = now;
    FLastBusy = busy;
    ++FTicks;
    if (FOnTick)
      FOnTick();
  }

  std::function<void()> FOnTick;
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FLastTick = 0;
  qint64 FLastBusy = 0;
  qint64 FLongestGap = 0;
  qint64 FLongestBusy = 0;
  qint64 FTicks = 0;
  std::vector<qint64> FStepBusy;
};
