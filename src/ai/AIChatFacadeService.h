// The chat frame's service over the core library's session facade: sessions and messages are the
// core library's objects, read by handle inside access brackets; requests, stops and retries run
// on workers of the thread center; the core library's notifications arrive on its threads, their
// values are read and copied there and handed to the main thread as the service's signals, in
// the order they were posted. A message's Id is its core-library handle.
#pragma once

#include "ai/AIChatService.h"
#include "model/NotificationHandlers.h"

#include <QHash>
#include <QSet>

#include <condition_variable>
#include <memory>
#include <mutex>

class TAIChatFacadeService : public TAIChatService, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAIChatFacadeService)
public:
  explicit TAIChatFacadeService(QObject* parent = nullptr);
  // Stops the running requests and waits until their workers have ended.
  ~TAIChatFacadeService() override;

  std::optional<QList<TAIChatSession>> Sessions() override;
  std::optional<QList<TAIChatMessage>> Messages(const QString& sessionUuid) override;
  std::optional<QList<TAIChatMessage>> OlderMessages(const QString& sessionUuid) override;
  uint64_t SearchOlderMessages(const QString& sessionUuid, const QString& text) override;
  uint64_t ReadOlderMessagesUntil(const QString& sessionUuid, const QString& rawMessage, int64_t unixTimestamp) override;
  uint64_t StartSessionOperation(const TAISessionOperation& operation) override;
  QString LastError() const override;
  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString& text) override;
  QStringList SampleQuestions() override;
  void SendRequest(const QString& sessionUuid, const QString& text, const QString& configUuid) override;
  void Retry(const QString& sessionUuid, int64_t messageId, const QString& configUuid) override;
  void CancelRequest(const QString& sessionUuid) override;
  bool IsRequestRunning(const QString& sessionUuid) const override;
  void SetAttachments(const QString& sessionUuid, const TAIChatAttachments& attachments) override;
  uint64_t ReadInstructions(const QString& sessionUuid, const TAIChatAttachments& attachments) override;
  void ReadPreviews(const QStringList& sessionUuids) override;

  // Waits until no worker of this service runs (main thread).
  void Join();

  void OnCSAIAssistantCenterRequestStarted(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnCMOptionsChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnCSAIAssistantCenterContinueQuerySessionInNewChat(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                          void*);
  void OnCSAIAssistantCenterRetryStarted(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnCSAIAssistantCenterMessageUpdated(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*);
  void OnCSAIAssistantCenterRequestCompleted(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnCSAIAssistantCenterRetryCompleted(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnCSAIAssistantCenterSessionForked(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnCSAIAssistantCenterChatSessionTitleChanged(void*, const QString&, TDeverirHandle, void*, void*);
  void OnCSAIAssistantCenterSaveLoadError(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);

protected:
  // The messages from the newest older one holding the text up to the oldest loaded one, which
  // the session has loaded meanwhile; none when the store failed. On a worker.
  virtual std::optional<QList<TAIChatMessage>> ReadOlderHolding(TDeverirHandle session, const QString& text);

private:
  // Runs a facade call and tells whether the session store reported a failure meanwhile, whose
  // text goes to failureText; on any thread.
  template <class Call>
  bool WithoutStoreError(Call&& call, QString* failureText = nullptr);
  // The one facade call of the operation (worker); a new or forked session's handle.
  static TDeverirHandle RunSessionOperation(const TAISessionOperation& operation, TDeverirHandle session,
                                            TDeverirHandle config, bool& done);
  // Deletes the sessions one after another on one worker: one operation, one answer.
  uint64_t StartDeletion(const QStringList& sessionUuids);
  TDeverirHandle SessionHandle(const QString& uuid);
  TDeverirHandle ConfigHandle(const QString& uuid) const;
  std::optional<TAIChatSession> Remember(TDeverirHandle session);
  // Starts the worker of one request of the session; it ends when the request has ended.
  void StartWorker(const QString& sessionUuid, std::function<void()> call);
  // Runs the call on a worker that the destructor waits for.
  void RunOnWorker(std::function<void()> call);
  // Hands a step to the main thread, in posting order; dropped once the service is gone.
  void ToMainThread(std::function<void()> step);

  QHash<QString, TDeverirHandle> FSessionHandles;
  QSet<QString> FRunning;
  // The worker count and the store's last failure are shared with the core library's threads.
  mutable std::mutex FLock;
  std::condition_variable FWorkersDone;
  int FWorkers = 0;
  QString FLastError;
  uint64_t FSessionOperations = 0;
  uint64_t FInstructionsRead = 0;
  uint64_t FOlderReads = 0;
};

// The messages a session of the core library holds in memory, oldest first, as the chat shows
// them; an answer cut by a failure comes as the part that arrived followed by the failure.
QList<TAIChatMessage> ReadSessionMessages(TDeverirHandle session);

// The conversation of one AI query run, which no session store lists, served read-only: its
// messages are what the run holds; nothing is sent, changed or searched.
class TAIQuerySessionService : public TAIChatService {
  Q_OBJECT
public:
  TAIQuerySessionService(TDeverirHandle session, QObject* parent = nullptr);

  const TAIChatSession& Session() const { return FSession; }

  std::optional<QList<TAIChatSession>> Sessions() override { return QList<TAIChatSession>{FSession}; }
  std::optional<QList<TAIChatMessage>> Messages(const QString& sessionUuid) override;
  std::optional<QList<TAIChatMessage>> OlderMessages(const QString&) override { return QList<TAIChatMessage>(); }
  uint64_t SearchOlderMessages(const QString&, const QString&) override { return 0; }
  uint64_t ReadOlderMessagesUntil(const QString&, const QString&, int64_t) override { return 0; }
  uint64_t StartSessionOperation(const TAISessionOperation&) override { return 0; }
  QString LastError() const override { return {}; }
  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString&) override { return QList<TAIChatSearchHit>(); }
  QStringList SampleQuestions() override { return {}; }
  void SendRequest(const QString&, const QString&, const QString&) override {}
  void Retry(const QString&, int64_t, const QString&) override {}
  void CancelRequest(const QString&) override {}
  bool IsRequestRunning(const QString&) const override { return false; }
  void SetAttachments(const QString&, const TAIChatAttachments&) override {}
  uint64_t ReadInstructions(const QString&, const TAIChatAttachments&) override { return 0; }
  void ReadPreviews(const QStringList&) override {}

private:
  TDeverirHandle FHandle;
  TAIChatSession FSession;
};
