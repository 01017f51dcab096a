/*
 * Serves the chat frame from the core library's sessions. The frame speaks in UUIDs, which are
 * turned into library handles on the calling thread; slow calls then run on workers and their
 * outcomes return as signals through ToMainThread, some with a number by which the caller matches
 * an answer to its call. The library's notifications take the same queue, carrying copied values
 * only. Workers leave FSessionHandles and FRunning alone, while FLock guards the worker count and
 * the last error. A store failure raised inside a call wrapped in WithoutStoreError becomes that
 * call's result. On destruction running requests are cancelled and workers awaited before the
 * observers go.
 */
#include "ai/AIChatFacadeService.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/CMAIAssistantChat.h"
#include "model/CONotificationCenter.h"

#include <QMetaObject>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The constructor registers each name with "On" put before it as the handler's name, so a name
// added here needs a handler of that name in the notification table below.
const char* const ObservedNotifications[] = {
  "CSAIAssistantCenterRequestStarted",   "CSAIAssistantCenterRetryStarted",   "CSAIAssistantCenterMessageUpdated",
  "CSAIAssistantCenterRequestCompleted", "CSAIAssistantCenterRetryCompleted", "CSAIAssistantCenterSessionForked",    "CSAIAssistantCenterChatSessionTitleChanged",
  "CSAIAssistantCenterSaveLoadError", "CSAIAssistantCenterContinueQuerySessionInNewChat",
  "CMOptionsChanged"};

// The values follow the field order of TAIChatSession: UUID, name, configuration, time of change.
// The result is a plain copy, so it can be passed between threads without the handle.
TAIChatSession ReadSession(TDeverirHandle handle)
{
  TCMReading<TCMAIAssistantChatSession> wrapper(handle);
  return {wrapper.GetUUID(), wrapper.GetName(), wrapper.GetConfigUUID(), wrapper.GetModifiedUnixTimestamp()};
}

QString SessionUuidOf(TDeverirHandle session)
{
  // A null handle gives an empty UUID, which callers can test instead of checking the handle
  // themselves.
  if (!session)
    return {};
  TCMReading<TCMAIAssistantChatSession> wrapper(session);
  return wrapper.GetUUID();
}

// The session a system message's value leads to ("dst_session" of its meta map).
QString DestinationOf(TDeverirHandle value)
{
  TCMAIAssistantChatMessageValue wrapper;
  wrapper.setCCHandle(value);
  TDeverirHandle session = 0;
  {
    // Read access to the value ends with this block, before SessionUuidOf starts reading the
    // session, so the two are not nested. Without a map the handle stays 0 and the UUID empty.
    const TCMReadAccess access(wrapper);
    if (const TDeverirHandle map = CCDeverir->variantAsMap(wrapper.GetValueMeta()))
      session = TDeverirHandle(reinterpret_cast<uintptr_t>(CCDeverir->variantMapGetWeakPointer(map, u"dst_session"_s)));
  }
  return SessionUuidOf(session);
}

QString AttachmentText(TDeverirHandle value)
{
  TCMReading<TCMAIAssistantChatMessageValue> wrapper(value);
  return CCDeverir->variantAsString(wrapper.GetValue());
}

// A message as the frame shows it; an answer cut by a failure is the part that arrived, marked
// cut, followed by the failure.
QList<TAIChatMessage> ReadMessage(TDeverirHandle handle)
{
  TCMReading<TCMAIAssistantChatMessage> wrapper(handle);
  TAIChatMessage message;
  // The Id is the handle itself; Retry and the fork operation cast it back, so it is of use only
  // while the message's handle is live.
  message.Id = int64_t(handle);
  message.Type = wrapper.GetMessageType();
  message.RawMessage = wrapper.GetRawMessage();
  message.UnixTimestamp = wrapper.GetUnixTimestamp();
  message.ConfigUUID = wrapper.GetConfigUUID();
  message.ConfigName = wrapper.GetConfigName();
  message.ConfigProvider = wrapper.GetConfigProvider();
  message.ConfigModel = wrapper.GetConfigModel();
  message.IsAdhoc = wrapper.GetIsAdhoc();
  if (const TDeverirHandle attachment = wrapper.GetAttachment())
    message.Attachment = AttachmentText(attachment);
  // The count is checked first, and only the first value is asked for a destination.
  if (message.Type == AIAssistantChatMessageTypeSystemMessage && wrapper.GetMessageValueCount() > 0)
    message.DestinationSessionUuid = DestinationOf(wrapper.GetMessageValue(0));
  const TCMAIAssistantChatAnswerState state = wrapper.GetAnswerState();
  if (message.Type == AIAssistantChatMessageTypeResponse && state == AIAssistantChatAnswerStopped)
    message.State = TAIChatAnswerState::Stopped;
  // Everything but a cut answer ends here as one entry. The library keeps a cut answer as an error
  // message that also holds the partial text.
  if (message.Type != AIAssistantChatMessageTypeError || state != AIAssistantChatAnswerCut)
    return {message};
  // The copy keeps Id, time and configuration of the error, so both entries lead to the same
  // stored message. An answer that broke off after "Hello wor" yields a response "Hello wor"
  // marked Cut, then the error.
  TAIChatMessage partial = message;
  partial.Type = AIAssistantChatMessageTypeResponse;
  partial.RawMessage = wrapper.GetPartialAnswer();
  partial.State = TAIChatAnswerState::Cut;
  return {partial, message};
}

QList<TAIChatMessage> MessagesOf(const QList<TDeverirHandle>& handles)
{
  // Null handles are skipped and a cut answer counts twice, so the result may be shorter or longer
  // than the list of handles.
  QList<TAIChatMessage> messages;
  for (const TDeverirHandle handle : handles)
    if (handle)
      messages.append(ReadMessage(handle));
  return messages;
}

// The handles of the messages the session holds in memory, oldest first.
QList<TDeverirHandle> LoadedMessageHandles(TDeverirHandle session)
{
  TCMReading<TCMAIAssistantChatSession> wrapper(session);
  QList<TDeverirHandle> handles;
  for (uint32_t i = 0; i < wrapper.GetChatHistoryCount(); ++i)
    handles.append(wrapper.GetChatHistory(i));
  return handles;
}

// The failure the session store reported while this thread is inside one of the service's calls;
// nil outside them. The store reports on the calling thread, so the call takes it as its result.
thread_local std::optional<QString>* CallFailure = nullptr;

} // namespace

// Reads only what the library already has in memory; fetching from the store is left to
// OlderMessages.
QList<TAIChatMessage> ReadSessionMessages(TDeverirHandle session) { return MessagesOf(LoadedMessageHandles(session)); }

// The session's fields are copied once here, while its messages are read anew at each call of
// Messages.
TAIQuerySessionService::TAIQuerySessionService(TDeverirHandle session, QObject* parent)
    : TAIChatService(parent), FHandle(session), FSession(ReadSession(session))
{
}

// The UUID is ignored, as this service stands for the one session it was made with.
std::optional<QList<TAIChatMessage>> TAIQuerySessionService::Messages(const QString&)
{
  return ReadSessionMessages(FHandle);
}

DEVERIR_NOTIFICATION_TABLE(TAIChatFacadeService, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterRequestStarted),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterRetryStarted),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterMessageUpdated),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterRequestCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterRetryCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterSessionForked),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService,
                                                        OnCSAIAssistantCenterChatSessionTitleChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCSAIAssistantCenterSaveLoadError),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService,
                                                        OnCSAIAssistantCenterContinueQuerySessionInNewChat),
                           DEVERIR_NOTIFICATION_HANDLER(TAIChatFacadeService, OnCMOptionsChanged))

TAIChatFacadeService::TAIChatFacadeService(QObject* parent) : TAIChatService(parent)
{
  // Without a notification center the service still answers direct calls, but hears nothing of the
  // library's events.
  if (!CONotificationCenter)
    return;
  for (const char* name : ObservedNotifications)
    CONotificationCenter->addObserver(this, this, u"On"_s + QString::fromLatin1(name), QString::fromLatin1(name), 0,
                                      nullptr);
}

TAIChatFacadeService::~TAIChatFacadeService()
{
  // Cancelling comes first so that Join does not have to wait for whole answers. Join has to
  // follow before any member goes, because the workers use this object.
  for (const QString& uuid : std::as_const(FRunning))
    if (const TDeverirHandle session = FSessionHandles.value(uuid))
      CCDeverir->aiAssistantCancelRequest(session);
  Join();
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TAIChatFacadeService::Join()
{
  std::unique_lock lock(FLock);
  while (FWorkers > 0) {
    // A worker's notification may wait for the main thread (a Synchronize of another observer).
    lock.unlock();
    if (DeverirThreadCenter)
      DeverirThreadCenter->ServeSynchronize();
    lock.lock();
    // Waits in slices of 20 ms and then serves the main thread's queue again. Waiting without a
    // limit would hang if a worker were itself waiting for this thread. The wait gives up the
    // lock, which the worker needs to count itself out.
    FWorkersDone.wait_for(lock, std::chrono::milliseconds(20), [this] { return FWorkers == 0; });
  }
  // The queued steps that would take the sessions out may not have run yet. Once the set is empty,
  // the closing step of StartWorker finds nothing to remove and emits nothing.
  FRunning.clear();
}

template <class Call>
bool TAIChatFacadeService::WithoutStoreError(Call&& call, QString* failureText)
{
  // While the call runs, CallFailure points at this local slot, and the save and load error
  // handler fills it when the store reports on this thread. The former pointer is put back
  // afterwards, so a nested call keeps its failure to itself.
  std::optional<QString> failure;
  std::optional<QString>* outer = std::exchange(CallFailure, &failure);
  call();
  CallFailure = outer;
  if (failure && failureText)
    *failureText = *failure;
  // True means only that no failure was reported. Callers whose library call has a result of its
  // own test that as well.
  return !failure;
}

QString TAIChatFacadeService::LastError() const
{
  // The text may be written on a worker by the error handler, hence the lock.
  const std::lock_guard guard(FLock);
  return FLastError;
}

std::optional<TAIChatSession> TAIChatFacadeService::Remember(TDeverirHandle session)
{
  if (!session)
    return std::nullopt;
  const TAIChatSession read = ReadSession(session);
  // Replaces an older handle kept under the same UUID, so the map follows the latest list.
  FSessionHandles.insert(read.Uuid, session);
  return read;
}

TDeverirHandle TAIChatFacadeService::SessionHandle(const QString& uuid)
{
  // A UUID not in the map costs one reading of the whole session list on the calling thread. If it
  // is still unknown the result is 0, which users of this method have to expect.
  if (!FSessionHandles.contains(uuid))
    Sessions();
  return FSessionHandles.value(uuid);
}

// Gives 0 for an empty or unknown UUID. SendRequest uses the same 0 on purpose for the session's
// own configuration.
TDeverirHandle TAIChatFacadeService::ConfigHandle(const QString& uuid) const
{
  if (uuid.isEmpty())
    return 0;
  for (const auto& config : AIAssistantConfigs)
    if (config->FUUID_Cache == uuid)
      return config->FCCHandle;
  return 0;
}

std::optional<QList<TAIChatSession>> TAIChatFacadeService::Sessions()
{
  QList<TDeverirHandle> handles;
  // A failed read returns before the map is cleared, so the known handles stay usable. No value
  // means failure, an empty list means there are no sessions.
  if (!WithoutStoreError([&] { CCDeverir->aiAssistantObtainSessions(handles); }))
    return std::nullopt;
  FSessionHandles.clear();
  QList<TAIChatSession> sessions;
  for (const TDeverirHandle handle : std::as_const(handles))
    if (const std::optional<TAIChatSession> session = Remember(handle))
      sessions.append(*session);
  return sessions;
}

std::optional<QList<TAIChatMessage>> TAIChatFacadeService::Messages(const QString& sessionUuid)
{
  const TDeverirHandle session = SessionHandle(sessionUuid);
  if (!session)
    return std::nullopt;
  // A session with nothing in memory first gets one part fetched from the store. Only a failure of
  // that fetch gives no value; a session that is really empty gives an empty list.
  if (LoadedMessageHandles(session).isEmpty() && !OlderMessages(sessionUuid))
    return std::nullopt;
  return ReadSessionMessages(session);
}

std::optional<QList<TAIChatMessage>> TAIChatFacadeService::OlderMessages(const QString& sessionUuid)
{
  const TDeverirHandle session = SessionHandle(sessionUuid);
  QList<TDeverirHandle> part;
  // The part receives just the messages fetched now, not those loaded before. An empty part
  // without a failure means that there is nothing older.
  if (!session || !WithoutStoreError([&] { CCDeverir->aiAssistantFetchChatHistoryCached(session, part); }))
    return std::nullopt;
  return MessagesOf(part);
}

std::optional<QList<TAIChatMessage>> TAIChatFacadeService::ReadOlderHolding(TDeverirHandle session, const QString& text)
{
  QList<TDeverirHandle> loaded;
  // No message given: the search starts before the oldest loaded one.
  if (!WithoutStoreError([&] { CCDeverir->aiAssistantSearchBeforeMessage(session, 0, text, true, loaded); }))
    return std::nullopt;
  return MessagesOf(loaded);
}

uint64_t TAIChatFacadeService::SearchOlderMessages(const QString& sessionUuid, const QString& text)
{
  // The answer is queued, so a caller on the main thread has the number before the signal arrives.
  // ReadOlderMessagesUntil draws from the same counter, and both answer with OlderMessagesRead, so
  // the numbers never clash.
  const uint64_t number = ++FOlderReads;
  // The handle is looked up before the worker starts, because the lookup may rewrite
  // FSessionHandles, which workers must not touch.
  const TDeverirHandle session = SessionHandle(sessionUuid);
  RunOnWorker([this, number, session, text] {
    QList<TAIChatMessage> found;
    if (session)
      found = ReadOlderHolding(session, text).value_or(QList<TAIChatMessage>());
    // A failed search, an unknown session and a text not found all arrive as an empty list.
    ToMainThread([this, number, found] { emit OlderMessagesRead(number, found, false); });
  });
  return number;
}

uint64_t TAIChatFacadeService::ReadOlderMessagesUntil(const QString& sessionUuid, const QString& rawMessage,
                                                      int64_t unixTimestamp)
{
  const uint64_t number = ++FOlderReads;
  const TDeverirHandle session = SessionHandle(sessionUuid);
  RunOnWorker([this, number, session, rawMessage, unixTimestamp] {
    // The message is recognised by time and text because a hit of SearchAllSessions carries no Id.
    const auto sought = [&](const TAIChatMessage& message) {
      return message.UnixTimestamp == unixTimestamp && message.RawMessage == rawMessage;
    };
    QList<TAIChatMessage> read;
    // With an unknown session the loop is skipped, and the frame gets an empty list with the start
    // reported as reached.
    bool startReached = session == 0;
    while (!startReached) {
      QList<TDeverirHandle> part;
      // A failed fetch ends the loop just as an empty part does; otherwise it would ask again
      // without end.
      startReached = !WithoutStoreError([&] { CCDeverir->aiAssistantFetchChatHistoryCached(session, part); }) ||
                     part.isEmpty();
      const QList<TAIChatMessage> older = MessagesOf(part);
      // Each part is older than the ones before it and so goes in front: after messages 5 and 6, a
      // part with 3 and 4 makes 3, 4, 5, 6. The part holding the sought message is kept whole,
      // including what is older than it.
      read = older + read;
      if (std::any_of(older.cbegin(), older.cend(), sought))
        break;
    }
    ToMainThread([this, number, read, startReached] { emit OlderMessagesRead(number, read, startReached); });
  });
  return number;
}

TDeverirHandle TAIChatFacadeService::RunSessionOperation(const TAISessionOperation& operation, TDeverirHandle session,
                                                         TDeverirHandle config, bool& done)
{
  // Runs on a worker. Success is told through done, which the caller starts as false and which
  // stays false for a null session; the returned handle is the new session of an add or a fork and
  // 0 for the rest.
  switch (operation.Kind) {
  case TAISessionOperationKind::Add:
    done = (session = CCDeverir->aiAssistantAddSession(operation.Name, config)) != 0;
    return session;
  case TAISessionOperationKind::Edit:
    done = session && CCDeverir->aiAssistantUpdateSession(session, operation.Name, config);
    return 0;
  case TAISessionOperationKind::Clear:
    done = session && CCDeverir->aiAssistantClearSession(session);
    return 0;
  case TAISessionOperationKind::Delete: // StartDeletion's
    return 0;
  case TAISessionOperationKind::Fork: {
    // MessageId is the Id that ReadMessage made from the handle, turned back into one.
    const TDeverirHandle fork = session ? CCDeverir->aiAssistantFork(session, TDeverirHandle(operation.MessageId)) : 0;
    done = fork != 0;
    return fork;
  }
  }
  return 0;
}

uint64_t TAIChatFacadeService::StartSessionOperation(const TAISessionOperation& operation)
{
  if (operation.Kind == TAISessionOperationKind::Delete)
    return StartDeletion(operation.SessionUuids);
  const uint64_t number = ++FSessionOperations;
  const TDeverirHandle session =
    operation.Kind == TAISessionOperationKind::Add ? 0 : SessionHandle(operation.SessionUuid);
  const TDeverirHandle config = ConfigHandle(operation.ConfigUuid);
  RunOnWorker([this, number, operation, session, config] {
    bool done = false;
    TDeverirHandle made = 0;
    QString failure;
    // Both outcomes matter: done is the library's own answer, clean says that the store reported
    // no failure meanwhile. The operation counts as successful only with both.
    const bool clean = WithoutStoreError([&] { made = RunSessionOperation(operation, session, config, done); }, &failure);
    // The new session is read here, on the worker, as the store may still be slow.
    const TAIChatSession read = made ? ReadSession(made) : TAIChatSession{};
    // The new handle enters the map on the main thread and before the signal, so that a slot can
    // use the new UUID at once without reading the list again.
    ToMainThread([this, number, operation, made, read, done, clean, failure] {
      if (made)
        FSessionHandles.insert(read.Uuid, made);
      emit SessionOperationDone(number, done && clean, read, failure);
    });
  });
  return number;
}

uint64_t TAIChatFacadeService::StartDeletion(const QStringList& sessionUuids)
{
  const uint64_t number = ++FSessionOperations;
  QList<std::pair<QString, TDeverirHandle>> sessions;
  // An unknown UUID stays in the list with a null handle, so that it counts as not deleted. The
  // handles are all resolved before the worker starts.
  for (const QString& uuid : sessionUuids)
    sessions.append({uuid, SessionHandle(uuid)});
  RunOnWorker([this, number, sessions] {
    QStringList gone;
    QString failure;
    // One session that cannot be deleted does not stop the others. Of three with one unknown, two
    // go and done is false, as 2 is not 3.
    const bool clean = WithoutStoreError([&] {
      for (const auto& [uuid, session] : sessions)
        if (session && CCDeverir->aiAssistantDeleteSession(session))
          gone.append(uuid);
    }, &failure);
    ToMainThread([this, number, gone, done = gone.size() == sessions.size(), clean, failure] {
      // Sessions that did go are forgotten even when the operation as a whole is reported as
      // failed, as their handles must not be used again.
      for (const QString& uuid : gone)
        FSessionHandles.remove(uuid);
      emit SessionOperationDone(number, done && clean, {}, failure);
    });
  });
  return number;
}

std::optional<QList<TAIChatSearchHit>> TAIChatFacadeService::SearchAllSessions(const QString& text)
{
  QList<TDeverirHandle> results;
  // Runs on the calling thread, unlike the other searches. Each result is a variant this method
  // has to delete.
  CCDeverir->aiAssistantSearchAllSessions(text, results);
  QList<TAIChatSearchHit> hits;
  // Remembers the sessions met so far, so that one with many hits is read once.
  QHash<TDeverirHandle, TAIChatSession> sessions;
  for (const TDeverirHandle result : std::as_const(results)) {
    const TDeverirHandle map = CCDeverir->variantAsMap(result);
    const auto session =
      TDeverirHandle(reinterpret_cast<uintptr_t>(CCDeverir->variantMapGetWeakPointer(map, u"session"_s)));
    TAIChatSearchHit hit;
    // The pointer is weak and may be null; such a result is dropped below, but its variant is
    // deleted all the same.
    if (session) {
      if (!sessions.contains(session))
        sessions.insert(session, ReadSession(session));
      hit.SessionUuid = sessions[session].Uuid;
      hit.SessionName = sessions[session].Name;
    }
    hit.Message.UnixTimestamp = CCDeverir->variantMapGetInt64(map, u"unix_timestamp"_s);
    hit.Message.RawMessage = CCDeverir->variantMapGetString(map, u"raw_message"_s);
    hit.Message.Type = TCMAIAssistantChatMessageType(CCDeverir->variantMapGetInt(map, u"message_type_id"_s));
    hit.Message.ConfigProvider = CCDeverir->variantMapGetInt(map, u"config_provider"_s);
    // Of several occurrences in a message only the first listed is kept, so this is that one's
    // position. The test below compares with the last kept hit only and so relies on a message's
    // occurrences following one another.
    hit.FoundIndex = CCDeverir->variantMapGetInt(map, u"found_idx"_s);
    // Comes after the last read from the map, which belongs to this variant.
    CCDeverir->variantDelete(result);
    // The core library lists a message once per occurrence of the text; the frame lists it once.
    if (session && (hits.isEmpty() || hits.back().SessionUuid != hit.SessionUuid ||
                    hits.back().Message.UnixTimestamp != hit.Message.UnixTimestamp))
      hits.append(hit);
  }
  return hits;
}

QStringList TAIChatFacadeService::SampleQuestions()
{
  QStringList questions;
  CCDeverir->aiAssistantObtainSampleQuestions(questions);
  return questions;
}

void TAIChatFacadeService::RunOnWorker(std::function<void()> call)
{
  {
    // Counted before the thread starts; otherwise Join could see zero while a worker is still on
    // its way.
    const std::lock_guard guard(FLock);
    ++FWorkers;
  }
  DeverirThreadCenter->StartThread([this, call = std::move(call)] {
    call();
    // The count and the wake-up happen under the lock, so Join cannot return, and the condition
    // variable cannot be destroyed, before notify_all is done.
    const std::lock_guard guard(FLock);
    --FWorkers;
    FWorkersDone.notify_all();
  });
}

void TAIChatFacadeService::StartWorker(const QString& sessionUuid, std::function<void()> call)
{
  // Marked before the worker starts, so a second request for the session is refused from this
  // moment on.
  FRunning.insert(sessionUuid);
  RunOnWorker([this, call = std::move(call), sessionUuid] {
    call();
    // The request has ended: its completion was queued before this. Without one (the store
    // refused the answer and said so) the frame still learns that nothing is awaited any more.
    ToMainThread([this, sessionUuid] {
      // The removal tells whether the session still counts as running. If the completion handler
      // took it out already, nothing is emitted here.
      if (FRunning.remove(sessionUuid))
        emit RequestCompleted(sessionUuid);
    });
  });
}

void TAIChatFacadeService::SetAttachments(const QString& sessionUuid, const TAIChatAttachments& attachments)
{
  // Runs directly on the calling thread; for an unknown session nothing is set.
  if (const TDeverirHandle session = SessionHandle(sessionUuid)) {
    CCDeverir->aiAssistantSetAttachForms(session, attachments.Forms);
    CCDeverir->aiAssistantSetAttachObjects(session, attachments.Objects, attachments.IncludeFieldTypes,
                                           attachments.IncludePrimaryKeys, attachments.IncludeForeignKeys);
  }
}

uint64_t TAIChatFacadeService::ReadInstructions(const QString& sessionUuid, const TAIChatAttachments& attachments)
{
  const uint64_t number = ++FInstructionsRead;
  const TDeverirHandle session = SessionHandle(sessionUuid);
  RunOnWorker([this, number, session, attachments] {
    QString text;
    if (session) {
      // The attachments are set on the session first because the text is then asked of the session
      // alone. With an unknown session the answer still comes, with an empty text.
      CCDeverir->aiAssistantSetAttachForms(session, attachments.Forms);
      CCDeverir->aiAssistantSetAttachObjects(session, attachments.Objects, attachments.IncludeFieldTypes,
                                             attachments.IncludePrimaryKeys, attachments.IncludeForeignKeys);
      text = CCDeverir->aiAssistantObtainAssistantProperties(session);
    }
    ToMainThread([this, number, text] { emit InstructionsRead(number, text); });
  });
  return number;
}

void TAIChatFacadeService::ReadPreviews(const QStringList& sessionUuids)
{
  // UUIDs without a session are left out, so the result may hold fewer entries than were asked
  // for. All previews come in one signal.
  QList<std::pair<QString, TDeverirHandle>> sessions;
  for (const QString& uuid : sessionUuids)
    if (const TDeverirHandle session = SessionHandle(uuid))
      sessions.append({uuid, session});
  RunOnWorker([this, sessions] {
    QHash<QString, QString> previews;
    for (const auto& [uuid, session] : sessions)
      previews.insert(uuid, CCDeverir->aiAssistantObtainLatestRawMessage(session));
    ToMainThread([this, previews] { emit PreviewsRead(previews); });
  });
}

// Knows only the requests begun through StartWorker of this service.
bool TAIChatFacadeService::IsRequestRunning(const QString& sessionUuid) const { return FRunning.contains(sessionUuid); }

void TAIChatFacadeService::SendRequest(const QString& sessionUuid, const QString& text, const QString& configUuid)
{
  const TDeverirHandle session = SessionHandle(sessionUuid);
  // Returns without any signal, so a caller that waits for RequestCompleted should test
  // IsRequestRunning first.
  if (!session || IsRequestRunning(sessionUuid))
    return;
  // The session's own configuration goes as nil, so that only another one marks the request ad hoc.
  const TAIChatSession read = ReadSession(session);
  const TDeverirHandle config = configUuid == read.ConfigUuid ? 0 : ConfigHandle(configUuid);
  // The worker gets plain handles and copies of the texts; the answer comes back through the
  // notifications, not through this call.
  StartWorker(sessionUuid, [session, text, config] { CCDeverir->aiAssistantSendRequest(session, text, config); });
}

void TAIChatFacadeService::Retry(const QString& sessionUuid, int64_t messageId, const QString& configUuid)
{
  const TDeverirHandle session = SessionHandle(sessionUuid);
  // A message Id of 0 is no handle and is refused like an unknown session.
  if (!session || !messageId || IsRequestRunning(sessionUuid))
    return;
  const TDeverirHandle config = ConfigHandle(configUuid);
  StartWorker(sessionUuid, [session, messageId, config] {
    CCDeverir->aiAssistantRetry(session, TDeverirHandle(messageId), config);
  });
}

void TAIChatFacadeService::CancelRequest(const QString& sessionUuid)
{
  // Looks only in the map and never reads the list, since a session with a request started here
  // was entered before. The thread is not counted in FWorkers, so Join does not wait for it; it
  // therefore captures the handle and not this object.
  if (const TDeverirHandle session = FSessionHandles.value(sessionUuid))
    DeverirThreadCenter->StartThread([session] { CCDeverir->aiAssistantCancelRequest(session); });
}

void TAIChatFacadeService::ToMainThread(std::function<void()> step)
{
  // Queued even when called on the main thread, so steps keep their order and run after the
  // current call has returned. Qt drops those still pending when this object is destroyed.
  QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void TAIChatFacadeService::OnCSAIAssistantCenterRequestStarted(void*, const QString&, TDeverirHandle subject, void*,
                                                               void*)
{
  // Read on the thread that posts the notification; only the copied UUID goes into the queue. The
  // other handlers do the same.
  const QString uuid = SessionUuidOf(subject);
  ToMainThread([this, uuid] { emit RequestStarted(uuid); });
}

void TAIChatFacadeService::OnCSAIAssistantCenterRetryStarted(void*, const QString& name, TDeverirHandle subject,
                                                             void* ccUserInfo, void* uiUserInfo)
{
  // The messages the retry dropped are gone from the history the frame reads again now.
  OnCSAIAssistantCenterRequestStarted(nullptr, name, subject, ccUserInfo, uiUserInfo);
}

void TAIChatFacadeService::OnCSAIAssistantCenterMessageUpdated(void*, const QString&, TDeverirHandle subject,
                                                               void* ccUserInfo, void*)
{
  // Only an update without user info is taken as growth of the answer.
  if (ccUserInfo)
    return;
  // The answer so far is read here, while the request waits for this handler.
  const QString uuid = SessionUuidOf(subject);
  // This is the whole answer so far, not just the new piece, so each signal replaces the text of
  // the one before.
  const QString answer = CCDeverir->aiAssistantObtainLatestRawMessage(subject);
  ToMainThread([this, uuid, answer] { emit AnswerGrew(uuid, answer); });
}

void TAIChatFacadeService::OnCSAIAssistantCenterRequestCompleted(void*, const QString&, TDeverirHandle subject, void*,
                                                                 void*)
{
  const QString uuid = SessionUuidOf(subject);
  // The session is taken out first, so IsRequestRunning already answers false when the slots run.
  ToMainThread([this, uuid] {
    FRunning.remove(uuid);
    emit RequestCompleted(uuid);
  });
}

void TAIChatFacadeService::OnCSAIAssistantCenterRetryCompleted(void*, const QString& name, TDeverirHandle subject,
                                                               void* ccUserInfo, void* uiUserInfo)
{
  OnCSAIAssistantCenterRequestCompleted(nullptr, name, subject, ccUserInfo, uiUserInfo);
}

void TAIChatFacadeService::OnCSAIAssistantCenterSessionForked(void*, const QString&, TDeverirHandle subject, void*,
                                                              void*)
{
  const QString uuid = SessionUuidOf(subject);
  ToMainThread([this, uuid] { emit MessagesChanged(uuid); });
}

void TAIChatFacadeService::OnCMOptionsChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  ToMainThread([this] { emit OptionsChanged(); });
}

void TAIChatFacadeService::OnCSAIAssistantCenterContinueQuerySessionInNewChat(void*, const QString&, TDeverirHandle,
                                                                              void* ccUserInfo, void*)
{
  // The session is read here, while the post runs and its handle is sure to be live.
  const QString uuid = SessionUuidOf(TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo)));
  // A null session gives an empty UUID, and then nothing is announced.
  if (!uuid.isEmpty())
    ToMainThread([this, uuid] { emit ContinuedInNewChat(uuid); });
}

void TAIChatFacadeService::OnCSAIAssistantCenterChatSessionTitleChanged(void*, const QString&, TDeverirHandle, void*,
                                                                        void*)
{
  // Names no session, so listeners have to read the list again to find the new title.
  ToMainThread([this] { emit SessionsChanged(); });
}

void TAIChatFacadeService::OnCSAIAssistantCenterSaveLoadError(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                              void*)
{
  // The text lives only while the post runs.
  const QString text = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  {
    // The store may report on a worker while the main thread asks LastError. The text is kept in
    // both cases below, whether or not a signal is emitted.
    const std::lock_guard guard(FLock);
    FLastError = text;
  }
  // A failure inside one of this service's calls comes back as that call's result.
  if (CallFailure)
    *CallFailure = text;
  else
    ToMainThread([this, text] { emit SaveLoadError(text); });
}
