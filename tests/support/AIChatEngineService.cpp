#include "support/AIChatEngineService.h"

#include "model/AIAssistantOptions.h"

#include "ai/EngineAIClient.h"
#include "ai/EngineAISessionStore.h"

#include <QDateTime>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

TAIChatSession SessionOf(const Engine::TAIStoredSession& stored)
{
  return {stored.Uuid, stored.Name, stored.ConfigUuid, stored.Modified};
}

TAIChatMessage MessageOf(const Engine::TAIStoredMessage& stored)
{
  return {stored.Id,        TCMAIAssistantChatMessageType(stored.Kind), stored.Text, TAIChatAnswerState(stored.State),
          stored.Created,   stored.ConfigUuid,                          stored.ConfigName, stored.Provider,
          stored.Model};
}

const TCMAIAssistantConfig* ConfigOf(const QString& uuid)
{
  for (const auto& config : AIAssistantConfigs)
    if (config->FUUID_Cache == uuid)
      return config.get();
  return nullptr;
}

} // namespace

TAIChatEngineService::TAIChatEngineService(const QString& fileName)
    : FStore(std::make_unique<Engine::TAISessionStore>(fileName))
{
  FStore->Open();
}

TAIChatEngineService::~TAIChatEngineService()
{
  for (const auto& running : FRunning)
    running->Cancel = true;
  Join();
}

void TAIChatEngineService::Join()
{
  for (const auto& running : FRunning)
    if (running->Worker.joinable())
      running->Worker.join();
  FRunning.clear();
}

std::optional<QList<TAIChatSession>> TAIChatEngineService::Sessions()
{
  const auto stored = FStore->Sessions();
  if (!stored)
    return std::nullopt;
  QList<TAIChatSession> sessions;
  for (const Engine::TAIStoredSession& session : *stored)
    sessions.append(SessionOf(session));
  return sessions;
}

std::optional<TAIChatSession> TAIChatEngineService::AddSession(const QString& name, const QString& configUuid)
{
  const auto stored = FStore->AddSession(name, configUuid);
  return stored ? std::optional(SessionOf(*stored)) : std::nullopt;
}

bool TAIChatEngineService::EditSession(const QString& uuid, const QString& name, const QString& configUuid)
{
  return FStore->UpdateSession(uuid, name, configUuid);
}

bool TAIChatEngineService::DeleteSession(const QString& uuid) { return FStore->DeleteSession(uuid); }

bool TAIChatEngineService::ClearSession(const QString& uuid) { return FStore->ClearSession(uuid); }

std::optional<QList<TAIChatMessage>> TAIChatEngineService::Messages(const QString& sessionUuid)
{
  const auto stored = FStore->Messages(sessionUuid);
  if (!stored)
    return std::nullopt;
  QList<TAIChatMessage> messages;
  for (const Engine::TAIStoredMessage& message : *stored)
    messages.append(MessageOf(message));
  return messages;
}

std::optional<TAIChatSession> TAIChatEngineService::ForkSession(const QString& sessionUuid, int64_t messageId)
{
  const auto stored = FStore->Fork(sessionUuid, messageId);
  return stored ? std::optional(SessionOf(*stored)) : std::nullopt;
}

std::optional<QList<TAIChatSearchHit>> TAIChatEngineService::SearchAllSessions(const QString& text)
{
  {
    std::unique_lock lock(FSearchGate);
    FSearchOpen.wait(lock, [this] { return !FSearchHeld; });
  }
  const auto stored = FStore->SearchAll(text);
  if (!stored)
    return std::nullopt;
  QList<TAIChatSearchHit> hits;
  for (const Engine::TAISearchHit& hit : *stored)
    hits.append({hit.SessionUuid, hit.SessionName, MessageOf(hit.Message)});
  return hits;
}

void TAIChatEngineService::HoldSearches()
{
  std::lock_guard lock(FSearchGate);
  FSearchHeld = true;
}

void TAIChatEngineService::ReleaseSearches()
{
  {
    std::lock_guard lock(FSearchGate);
    FSearchHeld = false;
  }
  FSearchOpen.notify_all();
}

QString TAIChatEngineService::LastError() const { return FStore->LastError(); }

bool TAIChatEngineService::IsRequestRunning(const QString& sessionUuid) const
{
  const auto running = FRunning.value(sessionUuid);
  return running && running->Worker.joinable();
}

void TAIChatEngineService::SendRequest(const QString& sessionUuid, const QString& text, const QString& configUuid)
{
  const TCMAIAssistantConfig* config = ConfigOf(configUuid);
  if (!config || IsRequestRunning(sessionUuid))
    return;
  Engine::TAIStoredMessage request;
  request.Kind = Engine::TAIMessageKind::Request;
  request.Text = text;
  request.Created = QDateTime::currentSecsSinceEpoch();
  request.ConfigUuid = configUuid;
  request.ConfigName = config->FName_Cache;
  request.Provider = config->FProvider_Cache;
  request.Model = config->FModel_Cache;
  if (!FStore->AddMessage(sessionUuid, request)) {
    emit SaveLoadError(FStore->LastError());
    return;
  }
  Answer(sessionUuid, configUuid);
}

void TAIChatEngineService::Retry(const QString& sessionUuid, int64_t messageId, const QString& configUuid)
{
  const auto messages = FStore->Messages(sessionUuid);
  if (!messages || IsRequestRunning(sessionUuid))
    return;
  for (qsizetype i = 0; i < messages->size(); ++i)
    if ((*messages)[i].Id == messageId && i + 1 < messages->size())
      FStore->DeleteMessagesFrom(sessionUuid, (*messages)[i + 1].Id);
  Answer(sessionUuid, configUuid);
}

void TAIChatEngineService::CancelRequest(const QString& sessionUuid)
{
  if (const auto running = FRunning.value(sessionUuid))
    running->Cancel = true;
}

void TAIChatEngineService::Answer(const QString& sessionUuid, const QString& configUuid)
{
  const TCMAIAssistantConfig* config = ConfigOf(configUuid);
  const auto history = FStore->Messages(sessionUuid);
  if (!config || !history)
    return;
  Engine::TAIProviderTarget target;
  target.Provider = config->FProvider_Cache;
  target.Host = config->FAPIHost_Cache;
  target.Key = config->FAPIKey_Cache;
  target.Model = config->FModel_Cache;
  target.MaxTokens = config->FMaxTokens_Cache;
  QList<Engine::TAITurn> turns;
  for (const Engine::TAIStoredMessage& message : *history)
    if (message.Kind == Engine::TAIMessageKind::Request || message.Kind == Engine::TAIMessageKind::Response)
      turns.append({message.Kind == Engine::TAIMessageKind::Request, message.Text});
  Engine::TAIStoredMessage answer;
  answer.ConfigUuid = configUuid;
  answer.ConfigName = config->FName_Cache;
  answer.Provider = config->FProvider_Cache;
  answer.Model = config->FModel_Cache;

  if (const auto old = FRunning.value(sessionUuid); old && old->Worker.joinable())
    old->Worker.join();
  auto running = std::make_shared<TRunning>();
  FRunning.insert(sessionUuid, running);
  emit RequestStarted(sessionUuid);
  running->Worker = std::thread([this, running, sessionUuid, target, turns, answer]() mutable {
    QString sofar;
    const Engine::TAIChatOutcome outcome = Engine::RunAIChat(
      target, turns,
      [&](const QString& added) {
        sofar += added;
        QMetaObject::invokeMethod(this, [this, sessionUuid, sofar] { emit AnswerGrew(sessionUuid, sofar); },
                                  Qt::QueuedConnection);
      },
      &running->Cancel);
    answer.Created = QDateTime::currentSecsSinceEpoch();
    if (!outcome.Text.isEmpty() || outcome.Cancelled) {
      answer.Kind = Engine::TAIMessageKind::Response;
      answer.Text = outcome.Text;
      answer.State = outcome.Completed   ? Engine::TAIMessageState::Complete
                     : outcome.Cancelled ? Engine::TAIMessageState::Stopped
                                         : Engine::TAIMessageState::Cut;
      FStore->AddMessage(sessionUuid, answer);
    }
    if (!outcome.Problem.isEmpty()) {
      answer.Kind = Engine::TAIMessageKind::Error;
      answer.Text = outcome.Problem;
      answer.State = Engine::TAIMessageState::Complete;
      FStore->AddMessage(sessionUuid, answer);
    }
    QMetaObject::invokeMethod(
      this,
      [this, sessionUuid] {
        if (const auto done = FRunning.value(sessionUuid); done && done->Worker.joinable())
          done->Worker.join();
        emit RequestCompleted(sessionUuid);
      },
      Qt::QueuedConnection);
  });
}
