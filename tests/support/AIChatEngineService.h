// The chat service of the tests: the engine's session store in a file of the test's folder and
// its provider clients (RunAIChat on a worker thread per request), the answer's progress handed to
// the main thread as the chat frame's signals. A request takes the configuration's provider, host,
// key and model from the options' configurations.
#pragma once

#include "ai/AIChatService.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

namespace Engine {
class TAISessionStore;
}

class TAIChatEngineService : public TAIChatService {
  Q_OBJECT
public:
  explicit TAIChatEngineService(const QString& fileName);
  ~TAIChatEngineService() override;

  std::optional<QList<TAIChatSession>> Sessions() override;
  std::optional<TAIChatSession> AddSession(const QString& name, const QString& configUuid) override;
  bool EditSession(const QString& uuid, const QString& name, const QString& configUuid) override;
  bool DeleteSession(const QString& uuid) override;
  bool ClearSession(const QString& uuid) override;
  std::optional<QList<TAIChatMessage>> Messages(const QString& sessionUuid) override;
  std::optional<TAIChatSession> ForkSession(const QString& sessionUuid, int64_t messageId) override;
  QString LastError() const override;
  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString& text) override;
  // Holds every search until Release; for a test that needs a search still running.
  void HoldSearches();
  void ReleaseSearches();
  void SendRequest(const QString& sessionUuid, const QString& text, const QString& configUuid) override;
  void Retry(const QString& sessionUuid, int64_t messageId, const QString& configUuid) override;
  void CancelRequest(const QString& sessionUuid) override;
  bool IsRequestRunning(const QString& sessionUuid) const override;

  // Waits until no request runs.
  void Join();

private:
  struct TRunning {
    std::thread Worker;
    std::atomic<bool> Cancel{false};
  };
  void Answer(const QString& sessionUuid, const QString& configUuid);

  std::unique_ptr<Engine::TAISessionStore> FStore;
  std::mutex FSearchGate;
  std::condition_variable FSearchOpen;
  bool FSearchHeld = false;
  QHash<QString, std::shared_ptr<TRunning>> FRunning;
};
