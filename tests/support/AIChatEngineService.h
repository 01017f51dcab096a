// The chat frame's service of the tests: the program's own service over the core library's
// facade, with searches (across the chats, and in a chat's older history) that a test can hold
// back to see a search still running.
#pragma once

#include "ai/AIChatFacadeService.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class TAIChatEngineService : public TAIChatFacadeService {
  Q_OBJECT
public:
  using TAIChatFacadeService::TAIChatFacadeService;

  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString& text) override;
  // Holds every search until Release; afterReading, a search of a chat's older history is held
  // once it loaded what it found into the chat, before the window hears of it.
  void HoldSearches(bool afterReading = false);
  void ReleaseSearches();
  // How many searches wait at the hold.
  int HeldSearches() const { return FHeld; }

protected:
  std::optional<QList<TAIChatMessage>> ReadOlderHolding(TDeverirHandle session, const QString& text) override;

private:
  void WaitWhileHeld();

  std::mutex FSearchGate;
  std::condition_variable FSearchOpen;
  bool FSearchHeld = false;
  std::atomic<bool> FHoldAfterReading = false;
  std::atomic<int> FHeld = 0;
};
