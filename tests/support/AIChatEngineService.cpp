/*
 * Overrides two searches of the facade service so that a test can stop them at a shared gate,
 * before the read or, for a chat's older history, after it, and let them go on later.
 */
#include "support/AIChatEngineService.h"

void TAIChatEngineService::WaitWhileHeld()
{
  std::unique_lock lock(FSearchGate);
  ++FHeld;
  // The condition is tested before sleeping, so an open gate lets a search straight through. The
  // wait gives up the mutex meanwhile, which lets ReleaseSearches take it.
  FSearchOpen.wait(lock, [this] { return !FSearchHeld; });
  --FHeld;
}

std::optional<QList<TAIChatSearchHit>> TAIChatEngineService::SearchAllSessions(const QString& text)
{
  WaitWhileHeld();
  return TAIChatFacadeService::SearchAllSessions(text);
}

std::optional<QList<TAIChatMessage>> TAIChatEngineService::ReadOlderHolding(TDeverirHandle session,
                                                                           const QString& text)
{
  if (!FHoldAfterReading)
    WaitWhileHeld();
  std::optional<QList<TAIChatMessage>> read = TAIChatFacadeService::ReadOlderHolding(session, text);
  if (FHoldAfterReading)
    WaitWhileHeld();
  return read;
}

void TAIChatEngineService::HoldSearches(bool afterReading)
{
  const std::lock_guard lock(FSearchGate);
  FSearchHeld = true;
  FHoldAfterReading = afterReading;
}

void TAIChatEngineService::ReleaseSearches()
{
  {
    const std::lock_guard lock(FSearchGate);
    FSearchHeld = false;
  }
  FSearchOpen.notify_all();
}
