// The interval timers that refresh a dashboard's data: one per dashboard of a charts-workspace
// service. A thread of their own sleeps until the next one is due and then asks the service to
// read the dashboard's charts again (which posts "ChartsChartDataFetched" per chart).
//
// Any thread. FireDueIntervalRefreshes is what the thread runs when it wakes; tests call it
// with a time of their choosing instead of waiting.
#pragma once

#include "DeverirAbi.h"

#include <chrono>
#include <optional>

namespace Engine {

using TRefreshClock = std::chrono::steady_clock;

// The period of an interval type (TIntervalRefreshType) with its custom value and unit; nothing
// for no refresh and for a value that is not a period.
std::optional<std::chrono::seconds> IntervalRefreshPeriod(int32_t type, int64_t customValue, int32_t customUnit);

// Starts (or restarts, from now) the dashboard's timer; a period of nothing stops it.
void SetIntervalRefresh(TDeverirHandle service, TDeverirHandle dashboard, std::optional<std::chrono::seconds> period);
void StopIntervalRefreshes(TDeverirHandle service);
std::optional<std::chrono::seconds> IntervalRefreshOf(TDeverirHandle service, TDeverirHandle dashboard);

// Refreshes every dashboard whose time has come by now and sets its next time; returns how many.
int FireDueIntervalRefreshes(TRefreshClock::time_point now);

} // namespace Engine
