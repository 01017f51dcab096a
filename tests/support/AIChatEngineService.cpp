#include "support/AIChatEngineService.h"

void TAIChatEngineService::WaitWhileHeld()
{
  std::unique_lock lock(FSearchGate);
  ++FHeld;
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
  WaitWhileHeld();
  return TAIChatFacadeService::ReadOlderHolding(session, text);
}

void TAIChatEngineService::HoldSearches()
{
  const std::lock_guard lock(FSearchGate);
  FSearchHeld = true;
}

void TAIChatEngineService::ReleaseSearches()
{
  {
    const std::lock_guard lock(FSearchGate);
    FSearchHeld = false;
  }
  FSearchOpen.notify_all();
}
