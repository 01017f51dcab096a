// The chat frame's service of the tests: the program's own service over the core library's
// facade, with searches that a test can hold back to see a search still running.
#pragma once

#include "ai/AIChatFacadeService.h"

#include <condition_variable>
#include <mutex>

class TAIChatEngineService : public TAIChatFacadeService {
  Q_OBJECT
public:
  using TAIChatFacadeService::TAIChatFacadeService;

  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString& text) override;
  // Holds every search until Release.
  void HoldSearches();
  void ReleaseSearches();

private:
  std::mutex FSearchGate;
  std::condition_variable FSearchOpen;
  bool FSearchHeld = false;
};
