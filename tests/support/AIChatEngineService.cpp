#include "support/AIChatEngineService.h"

std::optional<QList<TAIChatSearchHit>> TAIChatEngineService::SearchAllSessions(const QString& text)
{
  {
    std::unique_lock lock(FSearchGate);
    FSearchOpen.wait(lock, [this] { return !FSearchHeld; });
  }
  return TAIChatFacadeService::SearchAllSessions(text);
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
