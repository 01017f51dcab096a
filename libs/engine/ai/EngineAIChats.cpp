/*
 * Keeps the AI chats of each context: sessions and messages live in a database, and the object
 * store mirrors the sessions and that part of their history which has been loaded. An entry finds
 * its center and session through Find, changes both sides, and posts notifications after the
 * center's lock is released. Sending marks the session waiting, stores the request, asks the
 * provider on the calling thread, stores the answer or the error, and ends the waiting. Older
 * messages are loaded in parts in front of the loaded ones, with OldestLoaded marking the border.
 */
#include "ai/EngineAIChats.h"

#include "ai/EngineAIClient.h"
#include "ai/EngineAISchemas.h"
#include "ai/EngineAISessionStore.h"
#include "PropertyNumbers.h"
#include "store/EngineContext.h"
#include "store/EngineDataFiles.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"
#include "store/EngineVariants.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace SessionProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatSession.tbl"
#include "PropertyConstants.inc"
} // namespace SessionProp
namespace MessageProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatMessage.tbl"
#include "PropertyConstants.inc"
} // namespace MessageProp
namespace ValueProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatMessageValue.tbl"
#include "PropertyConstants.inc"
} // namespace ValueProp
namespace OptionsProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/Options.tbl"
#include "PropertyConstants.inc"
} // namespace OptionsProp
namespace ConfigProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantConfig.tbl"
#include "PropertyConstants.inc"
} // namespace ConfigProp

// The value types of a message's parts.
constexpr int32_t CodeBlockValue = 1;
constexpr int32_t PlainTextValue = 2;
constexpr int32_t AttachmentsValue = 3;

// How many messages one fetch of older history loads.
constexpr int HistoryPart = 50;
// How often, at most, the answer's arrival is announced.
constexpr qint64 UpdateIntervalMs = 30;
// How much of the history goes with a request, in characters; the request itself always goes.
constexpr qsizetype HistoryBudget = 200'000;

// The static's initialiser runs once, even with several threads arriving together. It must run
// before the first chat object is created, so CenterOf and AIChatRunSession both call it.
void RegisterChatTypes()
{
  static const bool registered = [] {
    using enum TPropertyKind;
    TObjectTraits named;
    named.NameProperty = SessionProp::Name;
    RegisterObjectType(ObjectTypeNumber::AIAssistantChatSession,
                       {{SessionProp::UUID, {Text}},
                        {SessionProp::Name, {Text}},
                        {SessionProp::Config, {Handle}},
                        {SessionProp::ChatHistory, {Objects, TObjectType(ObjectTypeNumber::AIAssistantChatMessage)}},
                        {SessionProp::ModifiedUnixTimestamp, {Int64}},
                        {SessionProp::ConfigUUID, {Text}}},
                       named);
    RegisterObjectType(
      ObjectTypeNumber::AIAssistantChatMessage,
      {{MessageProp::MessageType, {Int32}},
       {MessageProp::MessageValues, {Objects, TObjectType(ObjectTypeNumber::AIAssistantChatMessageValue)}},
       {MessageProp::RawMessage, {Text}},
       {MessageProp::IsAdhoc, {Bool}},
       {MessageProp::UnixTimestamp, {Int64}},
       {MessageProp::ConfigUUID, {Text}},
       {MessageProp::ConfigName, {Text}},
       {MessageProp::ConfigProvider, {Int32}},
       {MessageProp::ConfigModel, {Text}},
       {MessageProp::Attachment, {Handle}},
       {MessageProp::AnswerState, {Int32}},
       {MessageProp::PartialAnswer, {Text}},
       {MessageProp::StoreId, {Int64}},
       {MessageProp::AttachmentValues, {Objects, TObjectType(ObjectTypeNumber::AIAssistantChatMessageValue)}}});
    RegisterObjectType(
      ObjectTypeNumber::AIAssistantChatMessageValue,
      {{ValueProp::Value, {VariantRef}}, {ValueProp::ValueMeta, {VariantRef}}, {ValueProp::ValueType, {Int32}}});
    return true;
  }();
  (void)registered;
}

// What a request needs of a configuration, read when it starts.
struct TConfigValues {
  // 0 stands for a configuration that is gone; ConfigProblem turns it into a message for the user.
  TDeverirHandle Handle = 0;
  QString Uuid;
  QString Name;
  TAIProviderTarget Target;
};

// Copies all values at once, so a later edit of the configuration does not reach a request that is
// already running. Missing properties fall back to 1024 tokens and to no temperature of its own.
TConfigValues ConfigValuesOf(TDeverirHandle config)
{
  TConfigValues values;
  values.Handle = config;
  values.Uuid = ReadText(config, ConfigProp::UUID);
  values.Name = ReadText(config, ConfigProp::Name);
  values.Target.Provider = ReadPlain<int32_t>(config, ConfigProp::Provider).value_or(0);
  values.Target.Host = ReadText(config, ConfigProp::APIHost);
  values.Target.Key = ReadText(config, ConfigProp::APIKey);
  values.Target.Model = ReadText(config, ConfigProp::Model);
  values.Target.MaxTokens = ReadPlain<int32_t>(config, ConfigProp::MaxTokens).value_or(1024);
  values.Target.UseTemperature = ReadPlain<bool>(config, ConfigProp::UseTemperature).value_or(false);
  values.Target.Temperature = ReadPlain<double>(config, ConfigProp::Temperature).value_or(1.0);
  values.Target.Instructions = ReadText(config, ConfigProp::UserInstructions);
  return values;
}

TDeverirHandle ConfigWithUuid(TDeverirHandle context, const QString& uuid)
{
  // Without this test a session that has no configuration could match one whose UUID is empty.
  if (uuid.isEmpty())
    return 0;
  for (const TDeverirHandle config : ReadChildren(ContextOptions(context), OptionsProp::AIAssistantConfigCount))
    if (ReadText(config, ConfigProp::UUID) == uuid)
      return config;
  return 0;
}

// One session of the database and what runs on it now.
struct TChatSession {
  // The UUID names the session in the database, Object in the object store.
  QString Uuid;
  TDeverirHandle Object = 0;
  // The oldest loaded message's id, 0 while none is; set once the start was reached.
  int64_t OldestLoaded = 0;
  bool StartReached = false;
  // Atomic because AIChatCancel sets it without the lock while the provider call is reading it.
  std::atomic<bool> Cancel = false;
  // Lets one request at a time run in a session; set by StartWaiting, reset by EndWaiting.
  bool Waiting = false;
  // Set by Refresh when the session has left the database. A running request still holds this
  // struct through its shared pointer, but Object is destroyed by then and must not be used.
  bool Deleted = false;
  QString Arrived; // the answer so far while one arrives
  // The database objects whose schemas go with the next request, and below it what to tell about
  // them.
  QList<TDeverirHandle> Objects;
  TAISchemaOptions Include;
  QList<TDeverirHandle> Forms;
};
using TChatSessionPtr = std::shared_ptr<TChatSession>;

// The chats of one context. Lock guards the list and the sessions' fields but Cancel; no
// notification is posted and no provider is waited for while it is held.
struct TChatCenter {
  explicit TChatCenter(TDeverirHandle context, const QString& file) : Context(context), Store(file) {}
  TDeverirHandle Context;
  TAISessionStore Store;
  QMutex Lock;
  // Whether the database was opened; the sessions are first read at the same time.
  bool Opened = false;
  // In the order the database gives them; new and forked sessions are put at the front.
  std::vector<TChatSessionPtr> Sessions;
};
using TChatCenterPtr = std::shared_ptr<TChatCenter>;

// Guards the map of centers and ChatFile. It is released before a center's own Lock is taken.
QMutex CentersLock;
QString ChatFile;

std::map<TDeverirHandle, TChatCenterPtr>& Centers()
{
  static std::map<TDeverirHandle, TChatCenterPtr> centers;
  return centers;
}

// Called with CentersLock held, as ChatFile is read here. The default folder is created when
// needed, since the database file needs it to exist.
QString ChatFileName()
{
  if (!ChatFile.isEmpty())
    return ChatFile;
  QDir().mkpath(EngineDataFolder());
  return EngineDataFolder() + u"/ai-chats.sqlite"_s;
}

// Null for a context that is not live. The center is made at a context's first use and kept, so
// later calls share its sessions and its lock.
TChatCenterPtr CenterOf(TDeverirHandle context)
{
  if (ContextObject(context) == 0)
    return nullptr;
  RegisterChatTypes();
  const QMutexLocker guard(&CentersLock);
  TChatCenterPtr& center = Centers()[context];
  if (!center)
    center = std::make_shared<TChatCenter>(context, ChatFileName());
  return center;
}

void* AsUserInfo(TDeverirHandle handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

void Post(TDeverirHandle context, const char* name, TDeverirHandle session, TDeverirHandle message)
{
  NotificationPostToContext(context, name, session, AsUserInfo(message));
}

// "new" follows "prev" in the session's loaded history; the map lives while the post runs.
void PostForked(TDeverirHandle context, TDeverirHandle session, TDeverirHandle previous, TDeverirHandle added)
{
  const TDeverirHandle info = VariantMapCreate();
  VariantMapSet(info, "prev", VariantCreateWeakPointer(AsUserInfo(previous)));
  VariantMapSet(info, "new", VariantCreateWeakPointer(AsUserInfo(added)));
  NotificationPostToContext(context, "CSAIAssistantCenterSessionForked", session, reinterpret_cast<void*>(uintptr_t(info)));
  VariantMapDelete(info);
}

void PostStoreError(const TChatCenter& center)
{
  // The bytes stay in this local while the notification runs. Call this without the center's lock,
  // since it posts.
  QByteArray text = center.Store.LastError().toUtf8();
  if (text.isEmpty())
    text = "The chat history could not be used.";
  NotificationPostToContext(center.Context, "CSAIAssistantCenterSaveLoadError", 0, text.data());
}

// --- objects of the store ----------------------------------------------------------------------

void WriteSessionValues(TDeverirHandle context, TDeverirHandle object, const TAIStoredSession& stored)
{
  TObjectWriter writer(object);
  writer.Set(SessionProp::UUID, stored.Uuid);
  writer.Set(SessionProp::Name, stored.Name);
  writer.Set(SessionProp::ConfigUUID, stored.ConfigUuid);
  writer.Set(SessionProp::ModifiedUnixTimestamp, int64_t(stored.Modified));
  // The handle is looked up from the UUID again at each write. When that configuration was
  // deleted, the handle becomes 0 while the UUID stays as stored.
  writer.Set(SessionProp::Config, THandleRef{ConfigWithUuid(context, stored.ConfigUuid)});
}

// Makes the struct and its object under the context, but does not list it; the caller inserts it
// into Sessions while holding the lock.
TChatSessionPtr NewSession(TChatCenter& center, const TAIStoredSession& stored)
{
  auto session = std::make_shared<TChatSession>();
  session->Uuid = stored.Uuid;
  session->Object = CreateObject(TObjectType(ObjectTypeNumber::AIAssistantChatSession), ContextObject(center.Context));
  WriteSessionValues(center.Context, session->Object, stored);
  return session;
}

void AddValue(TObjectWriter& message, int32_t list, int32_t type, const QString& text, const QString& meta)
{
  TObjectWriter value(message.NewChild(list, ObjectTypeNumber::AIAssistantChatMessageValue));
  value.Set(ValueProp::ValueType, type);
  value.Set(ValueProp::Value, TVariantRef{VariantCreateString(text.toUtf8())});
  // An absent ValueMeta, not an empty text, tells that a part has no language.
  if (!meta.isEmpty())
    value.Set(ValueProp::ValueMeta, TVariantRef{VariantCreateString(meta.toUtf8())});
}

// The object of the listed session with the UUID; nil for none. Under the center's lock.
TDeverirHandle SessionObjectOf(const TChatCenter& center, const QString& uuid)
{
  const auto found = std::find_if(center.Sessions.begin(), center.Sessions.end(),
                                  [&](const TChatSessionPtr& session) { return session->Uuid == uuid; });
  return found == center.Sessions.end() ? 0 : (*found)->Object;
}

// A system message's one value: its text, with the session it leads to ("dst_session") as meta.
void AddNoteValue(const TChatCenter& center, TObjectWriter& message, const TAIStoredMessage& stored)
{
  TObjectWriter value(message.NewChild(MessageProp::MessageValues, ObjectTypeNumber::AIAssistantChatMessageValue));
  value.Set(ValueProp::ValueType, PlainTextValue);
  value.Set(ValueProp::Value, TVariantRef{VariantCreateString(stored.Text.toUtf8())});
  // When the destination is no longer listed, the note keeps its text and loses only the link.
  if (const TDeverirHandle destination = SessionObjectOf(center, stored.Destination)) {
    const TDeverirHandle meta = VariantMapCreate();
    VariantMapSet(meta, "dst_session", VariantCreateWeakPointer(reinterpret_cast<void*>(uintptr_t(destination))));
    value.Set(ValueProp::ValueMeta, TVariantRef{VariantCreateMap(meta)});
  }
}

// The message's object at index of the session's loaded list (-1: at the end). Under the
// center's lock.
// A message object of the session; a note leads to its destination session when center is given.
TDeverirHandle NewMessageObject(const TChatCenter* center, TDeverirHandle session, const TAIStoredMessage& stored,
                                int64_t index)
{
  TDeverirHandle object = 0;
  {
    // The inner scope lets go of the session before the new message is opened for writing.
    TObjectWriter writer(session);
    object =
      InsertNewObjectWith(writer.Accessor(), SessionProp::ChatHistory, ObjectTypeNumber::AIAssistantChatMessage, index,
                          {{MessageProp::MessageType, int32_t(stored.Kind)},
                           {MessageProp::RawMessage, stored.Text},
                           {MessageProp::IsAdhoc, stored.Adhoc},
                           {MessageProp::UnixTimestamp, int64_t(stored.Created)},
                           {MessageProp::ConfigUUID, stored.ConfigUuid},
                           {MessageProp::ConfigName, stored.ConfigName},
                           {MessageProp::ConfigProvider, stored.Provider},
                           {MessageProp::ConfigModel, stored.Model},
                           {MessageProp::AnswerState, int32_t(stored.State)},
                           {MessageProp::PartialAnswer, stored.Partial},
                           {MessageProp::StoreId, int64_t(stored.Id)}});
  }
  TObjectWriter message(object);
  // Notes hold one plain value. With no center there is nowhere to look up the destination, so a
  // note would be split into parts like the other messages.
  if (stored.Kind == TAIMessageKind::SystemMessage && center) {
    AddNoteValue(*center, message, stored);
    return object;
  }
  for (const TAIChatPart& part : AIChatParts(stored.Text))
    AddValue(message, MessageProp::MessageValues, part.Code ? CodeBlockValue : PlainTextValue, part.Text,
             part.Language);
  if (!stored.Attachment.isEmpty()) {
    AddValue(message, MessageProp::AttachmentValues, AttachmentsValue, stored.Attachment, {});
    // The message is new, so the value just added is the only one in the list and front() is it.
    message.Set(MessageProp::Attachment,
                THandleRef{ReadChildren(object, MessageProp::AttachmentValues).front()});
  }
  return object;
}

// 0 when the message was never stored; Fork and Retry refuse such a message.
int64_t StoreIdOf(TDeverirHandle message) { return ReadPlain<int64_t>(message, MessageProp::StoreId).value_or(0); }

// The loaded messages whose ids are from on, removed from the session and handed back.
QList<TDeverirHandle> RemoveLoadedFrom(TDeverirHandle context, TDeverirHandle session, int64_t from)
{
  QList<TDeverirHandle> removed;
  TObjectWriter writer(session);
  // With loaded ids 4, 7 and 9 and from 7, the messages 7 and 9 go. One that could not be stored
  // has id 0 and stays. The handles are returned so that the caller can announce them after
  // unlocking.
  for (const TDeverirHandle message : ReadChildren(session, SessionProp::ChatHistory))
    if (StoreIdOf(message) >= from) {
      removed.append(message);
      RemoveObject(context, writer.Accessor(), SessionProp::ChatHistory, message, false);
    }
  return removed;
}

// --- the sessions ------------------------------------------------------------------------------

// Reads the database's sessions into the list, keeping the objects of those already known.
// Under the center's lock; false when the database refused.
bool Refresh(TChatCenter& center)
{
  // The database is opened once; a failed opening is tried again at the next call.
  if (!center.Opened && !center.Store.Open())
    return false;
  center.Opened = true;
  const std::optional<QList<TAIStoredSession>> stored = center.Store.Sessions();
  if (!stored)
    return false;
  // Built aside and swapped in at the end, so a refused read above leaves the present list as it
  // was.
  std::vector<TChatSessionPtr> sessions;
  for (const TAIStoredSession& entry : *stored) {
    const auto known = std::find_if(center.Sessions.begin(), center.Sessions.end(),
                                    [&](const TChatSessionPtr& session) { return session->Uuid == entry.Uuid; });
    if (known == center.Sessions.end()) {
      sessions.push_back(NewSession(center, entry));
      continue;
    }
    // A known session keeps its struct and its object, so handles the program holds and a request
    // in progress remain valid; only the values are renewed.
    WriteSessionValues(center.Context, (*known)->Object, entry);
    sessions.push_back(*known);
  }
  // What the database no longer lists is marked before its object is destroyed. Both happen under
  // the lock, so Keep sees the mark and leaves the object alone.
  for (const TChatSessionPtr& session : center.Sessions)
    if (std::find(sessions.begin(), sessions.end(), session) == sessions.end()) {
      session->Deleted = true;
      DestroyObject(session->Object);
    }
  center.Sessions = std::move(sessions);
  return true;
}

TChatSessionPtr FindSession(TChatCenter& center, TDeverirHandle object)
{
  if (object == 0)
    return nullptr;
  const auto found = std::find_if(center.Sessions.begin(), center.Sessions.end(),
                                  [&](const TChatSessionPtr& session) { return session->Object == object; });
  return found == center.Sessions.end() ? nullptr : *found;
}

// The center and the session of a handle, the sessions read first when the context has not yet.
struct TFound {
  TChatCenterPtr Center;
  TChatSessionPtr Session;
  explicit operator bool() const { return Session != nullptr; }
};

// Center may be set while Session is null: the context is live but the handle is not one of its
// sessions. The shared pointers keep both alive even if the session is deleted during the caller's
// work.
TFound Find(TDeverirHandle context, TDeverirHandle session)
{
  TChatCenterPtr center = CenterOf(context);
  if (!center)
    return {};
  bool failed = false;
  TChatSessionPtr found;
  {
    const QMutexLocker guard(&center->Lock);
    if (!center->Opened)
      failed = !Refresh(*center);
    found = FindSession(*center, session);
  }
  // Posted here and not above, as the lock has to be released first.
  if (failed)
    PostStoreError(*center);
  return {center, found};
}

// --- the requests ------------------------------------------------------------------------------

// A message stamped after every message of its session, so that a time names one message.
TAIStoredMessage Stamped(TAIStoredMessage message, const QList<TAIStoredMessage>& history)
{
  // Times are whole seconds. When the last message has time 100 and the clock also says 100, or
  // was set back to 90, the new one gets 101.
  message.Created =
    std::max<int64_t>(QDateTime::currentSecsSinceEpoch(), history.isEmpty() ? 0 : history.back().Created + 1);
  return message;
}

// The values are copied into the message, so it goes on showing what it was asked with after the
// configuration changes.
void StampConfig(TAIStoredMessage& message, const TConfigValues& config)
{
  message.ConfigUuid = config.Uuid;
  message.ConfigName = config.Name;
  message.Provider = config.Target.Provider;
  message.Model = config.Target.Model;
}

// The turns the provider gets: the requests and the answers that have text, oldest first, a
// request that got no answer left out, as much of the history as the budget holds.
QList<TAITurn> TurnsOf(const QList<TAIStoredMessage>& history)
{
  QList<TAITurn> turns;
  for (const TAIStoredMessage& message : history) {
    if (message.Kind == TAIMessageKind::Request) {
      // Two requests in a row mean the first got no answer. The history request A, error, request
      // B, answer B gives just B and its answer, so the turns alternate.
      if (!turns.isEmpty() && turns.back().FromUser)
        turns.removeLast();
      turns.append({true, message.Text});
    } else if (message.Kind == TAIMessageKind::Response && !message.Text.isEmpty() && !turns.isEmpty() &&
               turns.back().FromUser) {
      turns.append({false, message.Text});
    }
  }
  // Counts back from the newest turn, which is taken whatever its size. With a newest turn of
  // 150,000 characters and 60,000 in the one before, the sum of 210,000 exceeds the budget and
  // only the newest goes.
  qsizetype used = 0;
  qsizetype first = turns.size();
  while (first > 0 && (first == turns.size() || used + turns[first - 1].Text.size() <= HistoryBudget)) {
    used += turns[first - 1].Text.size();
    --first;
  }
  // The provider's conversation starts with the user.
  while (first < turns.size() && !turns[first].FromUser)
    ++first;
  return turns.mid(first);
}

QString InstructionsOf(const QString& own, const QString& attachment)
{
  // Each side may be empty; the blank line between them appears only when there are both.
  if (attachment.isEmpty())
    return own;
  const QString schemas = u"The user attached these database objects:\n"_s + attachment;
  return own.trimmed().isEmpty() ? schemas : own.trimmed() + u"\n\n"_s + schemas;
}

// Stores a message and loads it at the end of the session; without the database (which said
// why) the message is shown all the same.
TDeverirHandle Keep(TChatCenter& center, TChatSession& session, TAIStoredMessage message)
{
  // The database is written before the lock is taken, and a failure is posted at once for the same
  // reason.
  const std::optional<int64_t> id = center.Store.AddMessage(session.Uuid, message);
  if (!id)
    PostStoreError(center);
  message.Id = id.value_or(0);
  const QMutexLocker guard(&center.Lock);
  // The session may have been deleted while the provider was answering. The 0 tells the caller
  // that there is no object to announce.
  if (session.Deleted)
    return 0;
  // Nothing was loaded yet, so this message becomes the border: AIChatFetchOlder then brings what
  // came before it. An unstored message leaves the border at 0.
  if (session.OldestLoaded == 0)
    session.OldestLoaded = message.Id;
  return NewMessageObject(&center, session.Object, message, -1);
}

// Why a request cannot go out with this configuration; empty when it can.
QString ConfigProblem(const TConfigValues& config)
{
  if (config.Handle == 0)
    return u"The AI configuration of this chat no longer exists; choose another one."_s;
  if (AIKeyHasControlCharacter(config.Target.Key))
    return u"The API key of the AI configuration \"%1\" holds a line break or another control character; enter the "
           "key again."_s.arg(config.Name);
  return {};
}

// Asks the provider and keeps its answer (or why there is none); the answer's handle.
TDeverirHandle Answer(TChatCenter& center, TChatSession& session, const TConfigValues& config,
                      const QList<TAIStoredMessage>& history, const QString& attachment, QString problem)
{
  // A problem found beforehand skips the provider and is kept as an error message, so it appears
  // in the chat like a failure of the provider.
  TAIChatOutcome outcome;
  if (problem.isEmpty()) {
    // A copy, because the schemas are added to the instructions of this request alone.
    TAIProviderTarget target = config.Target;
    target.Instructions = InstructionsOf(target.Instructions, attachment);
    // The first piece shows at once, the later ones at most every interval.
    QElapsedTimer sinceUpdate;
    const TDeverirHandle subject = session.Object;
    outcome = RunAIChat(
      target, TurnsOf(history),
      [&](const QString& added) {
        {
          // The lock covers only the append, since AIChatLatestText may read Arrived from another
          // thread; it is released again before the post below.
          const QMutexLocker guard(&center.Lock);
          session.Arrived += added;
        }
        // Pieces arriving at 0, 10, 25 and 40 ms cause updates at 0 and 40. The pieces between are
        // not lost: they are in Arrived and show with the next update or with the finished answer.
        if (!sinceUpdate.isValid() || sinceUpdate.elapsed() >= UpdateIntervalMs) {
          sinceUpdate.restart();
          Post(center.Context, "CSAIAssistantCenterMessageUpdated", subject, 0);
        }
      },
      &session.Cancel);
    problem = outcome.Problem;
  }
  TAIStoredMessage answer;
  StampConfig(answer, config);
  // A cancelled answer is still a response: the text that had arrived is kept, marked Stopped.
  if (outcome.Completed || outcome.Cancelled) {
    answer.Kind = TAIMessageKind::Response;
    answer.Text = outcome.Text;
    answer.State = outcome.Completed ? TAIMessageState::Complete : TAIMessageState::Stopped;
  } else {
    // For a failure Text holds the reason and Partial what had arrived; the state is Cut only when
    // something had.
    answer.Kind = TAIMessageKind::Error;
    answer.Text = problem;
    answer.Partial = outcome.Text;
    answer.State = outcome.Text.isEmpty() ? TAIMessageState::Complete : TAIMessageState::Cut;
  }
  return Keep(center, session, Stamped(answer, history));
}

// Marks the session waiting; false when it already is or is gone.
bool StartWaiting(TChatCenter& center, TChatSession& session)
{
  // Test and mark happen under one lock, so of two simultaneous sends only one goes on. A cancel
  // left over from an earlier request is cleared here.
  const QMutexLocker guard(&center.Lock);
  if (session.Waiting || session.Deleted)
    return false;
  session.Waiting = true;
  session.Cancel = false;
  session.Arrived.clear();
  return true;
}

// Each path after a successful StartWaiting has to come here, or the session would refuse all
// further requests.
void EndWaiting(TChatCenter& center, TChatSession& session)
{
  const QMutexLocker guard(&center.Lock);
  session.Waiting = false;
  session.Arrived.clear();
}

// The configuration given wins, then the session's own handle, then a search by the stored UUID.
// When all of them fail, the values carry handle 0.
TConfigValues RequestConfig(TDeverirHandle context, const TChatSession& session, TDeverirHandle config)
{
  if (config != 0)
    return ConfigValuesOf(config);
  const TDeverirHandle own = ReadHandle(session.Object, SessionProp::Config);
  const QString uuid = ReadText(session.Object, SessionProp::ConfigUUID);
  return ConfigValuesOf(own != 0 ? own : ConfigWithUuid(context, uuid));
}

// The session's attachments as text, or why they cannot be sent.
QString AttachmentText(TChatCenter& center, TChatSession& session, QString& problem)
{
  QList<TDeverirHandle> objects;
  TAISchemaOptions include;
  {
    // Copies the choice under the lock and reads the schemas after it, so other calls are not held
    // up.
    const QMutexLocker guard(&center.Lock);
    objects = session.Objects;
    include = session.Include;
  }
  QString text;
  // On failure no half-made text is sent; the reason is left in problem.
  if (!AISchemaText(objects, include, text, problem))
    text.clear();
  return text;
}

// Occurrences of text in message, without regard to case; at least one hit per message.
int32_t OccurrencesOf(const QString& message, const QString& text)
{
  // Searching "order" in "Order the orders" gives 2. The minimum of 1 keeps a message that the
  // database search found but that this count does not match.
  const QString wanted = text.trimmed();
  return wanted.isEmpty() ? 1 : std::max<int32_t>(1, int32_t(message.count(wanted, Qt::CaseInsensitive)));
}

} // namespace

// Centers take the file name when they are made, so this has to be called before a context's first
// chat call; centers that exist keep their file.
void SetAIChatFile(const QString& file)
{
  const QMutexLocker guard(&CentersLock);
  ChatFile = file;
}

// Splits an answer into plain text and fenced code, in order. "Hi", a line "```sql", "select 1;",
// a line "```" and "Bye" give the plain "Hi", the code "select 1;" with language "sql", and the
// plain "Bye".
QList<TAIChatPart> AIChatParts(const QString& text)
{
  QList<TAIChatPart> parts;
  // An opening fence may be indented by up to three blanks. The first word after the marker is the
  // language, and the rest of the line is ignored.
  static const QRegularExpression fence(u"^[ \\t]{0,3}(```+|~~~+)[ \\t]*([^\\s`]*)[^\\n]*$"_s,
                                        QRegularExpression::MultilineOption);
  // A line that could close a fence: only a run of one marker character; the pattern is made
  // once, for every answer of every chat passes here.
  static const QRegularExpression closing(u"^[ \\t]{0,3}(`+|~+)[ \\t]*$"_s, QRegularExpression::MultilineOption);
  qsizetype at = 0;
  // Adds the text between at and end. It is trimmed, and a stretch of blanks alone adds no part.
  const auto plain = [&](qsizetype end) {
    const QString piece = text.mid(at, end - at).trimmed();
    if (!piece.isEmpty())
      parts.append({false, piece, {}});
  };
  for (QRegularExpressionMatch open = fence.match(text, at); open.hasMatch(); open = fence.match(text, at)) {
    plain(open.capturedStart());
    const QString marker = open.captured(1);
    // Skips the line break after the opening fence; the minimum matters when the text ends right
    // behind the fence.
    const qsizetype body = std::min(open.capturedEnd() + 1, text.size());
    // The fence closes at a line of the same marker, at least as long; an answer cut short ends it.
    QRegularExpressionMatch end = closing.match(text, body);
    // Inside a block opened with four backticks, a line of three does not close it, nor does a
    // line of tildes; the search goes on after the refused line.
    while (end.hasMatch() && (end.capturedView(1).front() != marker.front() || end.capturedLength(1) < marker.size()))
      end = closing.match(text, end.capturedEnd());
    const qsizetype codeEnd = end.hasMatch() ? end.capturedStart() : text.size();
    QString code = text.mid(body, codeEnd - body);
    // The last line break belongs to the closing fence, not to the code.
    if (code.endsWith(u'\n'))
      code.chop(1);
    parts.append({true, code, open.captured(2)});
    // Going on from behind the closing line keeps it from being taken as the next opening fence.
    // An unclosed block uses up the text and ends the loop.
    at = end.hasMatch() ? std::min(end.capturedEnd() + 1, text.size()) : text.size();
  }
  plain(text.size());
  return parts;
}

// Reads the database again at each call, so sessions added or removed elsewhere show up. When that
// fails, the sessions known so far are returned and the error is posted.
QList<TDeverirHandle> AIChatSessions(TDeverirHandle context)
{
  const TChatCenterPtr center = CenterOf(context);
  if (!center)
    return {};
  QList<TDeverirHandle> handles;
  bool failed = false;
  {
    const QMutexLocker guard(&center->Lock);
    failed = !Refresh(*center);
    for (const TChatSessionPtr& session : center->Sessions)
      handles.append(session->Object);
  }
  if (failed)
    PostStoreError(*center);
  return handles;
}

TDeverirHandle AIChatAddSession(TDeverirHandle context, const QString& name, TDeverirHandle config)
{
  const TChatCenterPtr center = CenterOf(context);
  if (!center)
    return 0;
  TDeverirHandle handle = 0;
  {
    // A center that is open already does not need a full reading for one new session.
    const QMutexLocker guard(&center->Lock);
    if (center->Opened || Refresh(*center))
      if (const std::optional<TAIStoredSession> stored =
            center->Store.AddSession(name, config ? ReadText(config, ConfigProp::UUID) : QString())) {
        center->Sessions.insert(center->Sessions.begin(), NewSession(*center, *stored));
        handle = center->Sessions.front()->Object;
      }
  }
  if (handle == 0)
    PostStoreError(*center);
  return handle;
}

bool AIChatUpdateSession(TDeverirHandle context, TDeverirHandle session, const QString& name, TDeverirHandle config)
{
  const TFound found = Find(context, session);
  if (!found)
    return false;
  const QString oldName = ReadText(session, SessionProp::Name);
  // A blank name keeps the old one, just as a nil configuration keeps the stored UUID in the next
  // line.
  const QString newName = name.trimmed().isEmpty() ? oldName : name.trimmed();
  const QString uuid = config ? ReadText(config, ConfigProp::UUID) : ReadText(session, SessionProp::ConfigUUID);
  bool ok = false;
  {
    const QMutexLocker guard(&found.Center->Lock);
    // The object is not written directly: Refresh brings the stored name and configuration into
    // it.
    ok = found.Center->Store.UpdateSession(found.Session->Uuid, newName, uuid) && Refresh(*found.Center);
  }
  if (!ok)
    PostStoreError(*found.Center);
  else if (newName != oldName)
    Post(context, "CSAIAssistantCenterChatSessionTitleChanged", 0, 0);
  return ok;
}

bool AIChatDeleteSession(TDeverirHandle context, TDeverirHandle session)
{
  const TFound found = Find(context, session);
  if (!found)
    return false;
  // Set before waiting for the lock, so that an answer still arriving begins to stop at once.
  found.Session->Cancel = true;
  bool ok = false;
  {
    const QMutexLocker guard(&found.Center->Lock);
    // Refresh no longer finds the session, marks it Deleted and destroys its object, after which
    // the handle is no longer valid.
    ok = found.Center->Store.DeleteSession(found.Session->Uuid) && Refresh(*found.Center);
  }
  if (!ok)
    PostStoreError(*found.Center);
  return ok;
}

bool AIChatClearSession(TDeverirHandle context, TDeverirHandle session)
{
  const TFound found = Find(context, session);
  if (!found)
    return false;
  bool ok = false;
  {
    const QMutexLocker guard(&found.Center->Lock);
    // An answer under way would be added to the emptied chat, so the call is refused, without an
    // error notification.
    if (found.Session->Waiting)
      return false;
    ok = found.Center->Store.ClearSession(found.Session->Uuid);
    if (ok) {
      TObjectWriter writer(session);
      RemoveAllObjects(context, writer.Accessor(), SessionProp::ChatHistory, false);
      // With nothing loaded and nothing older to fetch, AIChatFetchOlder answers at once. The next
      // message kept becomes the new border.
      found.Session->OldestLoaded = 0;
      found.Session->StartReached = true;
    }
  }
  if (!ok)
    PostStoreError(*found.Center);
  return ok;
}

TDeverirHandle AIChatFork(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message)
{
  const TFound found = Find(context, session);
  const int64_t id = StoreIdOf(message);
  // The branching point must be a stored message among the loaded ones of this very session.
  if (!found || id == 0 || ParentOf(message) != session)
    return 0;
  TDeverirHandle handle = 0;
  TDeverirHandle last = 0;
  TDeverirHandle note = 0;
  {
    const QMutexLocker guard(&found.Center->Lock);
    TChatCenter& center = *found.Center;
    TChatSession& chat = *found.Session;
    if (const std::optional<TAIStoredSession> fork =
          center.Store.Fork(chat.Uuid, id, u"The conversation continues in \"%1\"."_s)) {
      // The fork has to be listed before the note is built, because AddNoteValue finds the
      // destination in this list.
      center.Sessions.insert(center.Sessions.begin(), NewSession(center, *fork));
      handle = center.Sessions.front()->Object;
      // The note joins the loaded history; a history not loaded yet brings it with its newest part.
      const std::optional<std::optional<TAIStoredMessage>> told = center.Store.LatestMessage(chat.Uuid);
      if (told && *told && (*told)->Kind == TAIMessageKind::SystemMessage && chat.OldestLoaded != 0) {
        const TObjectList loaded = ReadChildren(session, SessionProp::ChatHistory);
        // Taken before the note is added, since PostForked names the message that came before it.
        last = loaded.empty() ? 0 : loaded.back();
        note = NewMessageObject(&center, session, **told, -1);
      }
    }
  }
  if (handle == 0) {
    PostStoreError(*found.Center);
    return 0;
  }
  // Sent only when the note joined the loaded history, and after the lock is released.
  if (note != 0)
    PostForked(context, session, last, note);
  return handle;
}

QList<TDeverirHandle> AIChatFetchOlder(TDeverirHandle context, TDeverirHandle session)
{
  const TFound found = Find(context, session);
  if (!found)
    return {};
  TChatSession& chat = *found.Session;
  // Only the part asked for is read, however long the chat; read again when another fetch loaded
  // a part meanwhile.
  for (;;) {
    int64_t oldest = 0;
    {
      const QMutexLocker guard(&found.Center->Lock);
      if (chat.StartReached || chat.Deleted)
        return {};
      oldest = chat.OldestLoaded;
    }
    // Reads without the lock, from the border noted above, so a slow database does not block the
    // chat.
    const std::optional<QList<TAIStoredMessage>> older =
      found.Center->Store.MessagesBefore(chat.Uuid, oldest, HistoryPart);
    if (!older) {
      PostStoreError(*found.Center);
      return {};
    }
    const QMutexLocker guard(&found.Center->Lock);
    if (chat.StartReached || chat.Deleted)
      return {};
    // The border moved during the read, so this part no longer fits in front of the loaded
    // messages. It is dropped and the next round starts from the new border.
    if (chat.OldestLoaded != oldest)
      continue;
    if (older->isEmpty()) {
      chat.StartReached = true;
      return {};
    }
    QList<TDeverirHandle> loaded;
    // The part is oldest first and goes to places 0, 1, 2 and so on; with 50 messages, the one
    // that was first ends up at 50.
    for (qsizetype i = 0; i < older->size(); ++i)
      loaded.append(NewMessageObject(found.Center.get(), chat.Object, (*older)[i], i));
    chat.OldestLoaded = older->front().Id;
    return loaded;
  }
}

QString AIChatLatestText(TDeverirHandle context, TDeverirHandle session)
{
  const TFound found = Find(context, session);
  if (!found)
    return {};
  {
    const QMutexLocker guard(&found.Center->Lock);
    // While an answer is arriving, its text so far counts as the latest. Until the first piece
    // comes, the stored message below is used, which is normally the request itself.
    if (found.Session->Waiting && !found.Session->Arrived.isEmpty())
      return found.Session->Arrived;
  }
  const std::optional<std::optional<TAIStoredMessage>> latest = found.Center->Store.LatestMessage(found.Session->Uuid);
  if (!latest) {
    PostStoreError(*found.Center);
    return {};
  }
  return *latest ? (*latest)->Text : QString();
}

void AIChatSetAttachedObjects(TDeverirHandle context, TDeverirHandle session, const QList<TDeverirHandle>& objects,
                              bool types, bool primaryKeys, bool foreignKeys)
{
  const TFound found = Find(context, session);
  if (!found)
    return;
  // Replaces the former choice. A request that has already made its attachment text is not
  // affected.
  const QMutexLocker guard(&found.Center->Lock);
  found.Session->Objects = objects;
  found.Session->Objects.removeAll(TDeverirHandle(0));
  found.Session->Include = {types, primaryKeys, foreignKeys};
}

void AIChatSetAttachedForms(TDeverirHandle context, TDeverirHandle session, const QList<TDeverirHandle>& forms)
{
  const TFound found = Find(context, session);
  if (!found)
    return;
  const QMutexLocker guard(&found.Center->Lock);
  found.Session->Forms = forms;
}

// Shows the instructions a request with the session's own configuration would carry. When the
// schemas cannot be had, the reason takes their place.
QString AIChatInstructions(TDeverirHandle context, TDeverirHandle session)
{
  const TFound found = Find(context, session);
  if (!found)
    return {};
  QString problem;
  const QString attachment = AttachmentText(*found.Center, *found.Session, problem);
  const QString own = RequestConfig(context, *found.Session, 0).Target.Instructions;
  return problem.isEmpty() ? InstructionsOf(own, attachment) : InstructionsOf(own, problem);
}

// Runs the whole exchange on the calling thread and returns once the answer is kept, so it is not
// for a thread that must stay responsive. Progress reaches the program through notifications.
void AIChatSend(TDeverirHandle context, TDeverirHandle session, const QString& text, TDeverirHandle config)
{
  const TFound found = Find(context, session);
  const QString request = text.trimmed();
  // StartWaiting stands last, so an unknown session or a blank request does not leave the session
  // waiting.
  if (!found || request.isEmpty() || !StartWaiting(*found.Center, *found.Session))
    return;
  TChatCenter& center = *found.Center;
  TChatSession& chat = *found.Session;
  const TConfigValues values = RequestConfig(context, chat, config);
  QString problem = ConfigProblem(values);
  const QString attachment = AttachmentText(center, chat, problem);
  QList<TAIStoredMessage> history = center.Store.Messages(chat.Uuid).value_or(QList<TAIStoredMessage>());
  TAIStoredMessage asked;
  asked.Kind = TAIMessageKind::Request;
  asked.Text = request;
  // Adhoc marks a request sent with another configuration than the session's; passing the
  // session's own one explicitly does not count.
  asked.Adhoc = config != 0 && values.Uuid != ReadText(session, SessionProp::ConfigUUID);
  asked.Attachment = attachment;
  StampConfig(asked, values);
  asked = Stamped(asked, history);
  // Stored before the provider is asked, so the request remains in the chat when the answer fails,
  // and AIChatRetry can find it.
  const TDeverirHandle requestHandle = Keep(center, chat, asked);
  history.append(asked);
  Post(context, "CSAIAssistantCenterRequestStarted", session, requestHandle);
  const TDeverirHandle answer = Answer(center, chat, values, history, attachment, problem);
  // Ends the waiting before the completion is posted, so a listener may send the next request
  // right away.
  EndWaiting(center, chat);
  if (answer != 0)
    Post(context, "CSAIAssistantCenterRequestCompleted", session, answer);
}

void AIChatCancel(TDeverirHandle context, TDeverirHandle session)
{
  // Only raises the flag; the running call sees it, and its text is kept as a stopped answer. With
  // nothing running it has no effect, as StartWaiting clears it.
  if (const TFound found = Find(context, session))
    found.Session->Cancel = true;
}

// Asks an earlier request again. The chosen message and all after it are removed and the new
// answer takes their place, while the request itself stays.
void AIChatRetry(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message, TDeverirHandle config)
{
  const TFound found = Find(context, session);
  const int64_t id = StoreIdOf(message);
  if (!found || id == 0 || ParentOf(message) != session || !StartWaiting(*found.Center, *found.Session))
    return;
  TChatCenter& center = *found.Center;
  TChatSession& chat = *found.Session;
  QList<TAIStoredMessage> history = center.Store.Messages(chat.Uuid).value_or(QList<TAIStoredMessage>());
  const auto failed = std::find_if(history.begin(), history.end(), [&](const auto& m) { return m.Id == id; });
  // The reverse iterator starts at the message before the chosen one. With request 1, error 2,
  // request 3 and error 4, retrying 4 finds 3, and retrying 2 finds 1 and drops 2 to 4.
  const auto request = std::find_if(std::make_reverse_iterator(failed), history.rend(),
                                    [](const auto& m) { return m.Kind == TAIMessageKind::Request; });
  // The deletion is the last condition, so nothing is removed unless both the message and its
  // request were found.
  if (failed == history.end() || request == history.rend() || !center.Store.DeleteMessagesFrom(chat.Uuid, id)) {
    EndWaiting(center, chat);
    return;
  }
  // Copied, since the erase below may invalidate the iterator.
  const TAIStoredMessage asked = *request;
  history.erase(failed, history.end());
  QList<TDeverirHandle> removed;
  TDeverirHandle requestHandle = 0;
  {
    const QMutexLocker guard(&center.Lock);
    removed = RemoveLoadedFrom(context, session, id);
    // Looks for the request's loaded object to name it in the notification; the handle stays 0
    // when it is not loaded.
    for (const TDeverirHandle loaded : ReadChildren(session, SessionProp::ChatHistory))
      if (StoreIdOf(loaded) == asked.Id)
        requestHandle = loaded;
  }
  for (const TDeverirHandle gone : removed)
    Post(context, "CSAIAssistantCenterMessageDeleted", session, gone);
  Post(context, "CSAIAssistantCenterRetryStarted", session, requestHandle);
  // Without a given configuration the one of the original request is used again, and if that is
  // gone, the session's.
  const TConfigValues values =
    RequestConfig(context, chat, config != 0 ? config : ConfigWithUuid(context, asked.ConfigUuid));
  // Sends the attachment stored with the request, not the objects attached to the session now.
  const TDeverirHandle answer = Answer(center, chat, values, history, asked.Attachment, ConfigProblem(values));
  EndWaiting(center, chat);
  if (answer != 0)
    Post(context, "CSAIAssistantCenterRetryCompleted", session, answer);
}

QList<TAIChatHit> AIChatSearchAll(TDeverirHandle context, const QString& text)
{
  const TChatCenterPtr center = CenterOf(context);
  if (!center)
    return {};
  // Called for its refresh, so that sessions in the search result have objects to point to; the
  // returned list is not needed.
  AIChatSessions(context);
  const std::optional<QList<TAISearchHit>> hits = center->Store.SearchAll(text);
  if (!hits) {
    PostStoreError(*center);
    return {};
  }
  constexpr qsizetype MostHits = 200;
  QList<TAIChatHit> found;
  const QMutexLocker guard(&center->Lock);
  for (const TAISearchHit& hit : *hits) {
    const auto session = std::find_if(center->Sessions.begin(), center->Sessions.end(),
                                      [&](const TChatSessionPtr& s) { return s->Uuid == hit.SessionUuid; });
    if (session == center->Sessions.end())
      continue;
    // Each occurrence becomes a hit of its own, numbered within its message. The limit holds for
    // the whole result: with 198 hits so far, a message with 5 occurrences adds 2.
    const int32_t count = OccurrencesOf(hit.Message.Text, text);
    for (int32_t index = 0; index < count && found.size() < MostHits; ++index)
      found.append({(*session)->Object, hit.Message.Created, hit.Message.Text, index, int32_t(hit.Message.Kind),
                    hit.Message.Provider});
  }
  return found;
}

// Looks for the nearest earlier message with the text, beyond the loaded history. With load it
// also brings that message and all between it and the loaded part; without it, only whether there
// is one is told.
bool AIChatSearchBefore(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message, const QString& text,
                        bool load, QList<TDeverirHandle>& loaded)
{
  loaded.clear();
  const TFound found = Find(context, session);
  if (!found)
    return false;
  TChatSession& chat = *found.Session;
  int64_t before = 0;
  {
    const QMutexLocker guard(&found.Center->Lock);
    before = chat.OldestLoaded;
  }
  const int64_t given = StoreIdOf(message);
  // The search starts before the older of the two borders: loaded from 40 and given 55, it starts
  // at 40. An unloaded history takes the given message.
  if (given != 0 && (before == 0 || given < before))
    before = given;
  const std::optional<QList<TAIStoredMessage>> hits = found.Center->Store.SearchBefore(chat.Uuid, before, text, 1);
  if (!hits) {
    PostStoreError(*found.Center);
    return false;
  }
  if (hits->isEmpty())
    return false;
  if (!load)
    return true;
  const int64_t from = hits->front().Id;
  const std::optional<QList<TAIStoredMessage>> stored = found.Center->Store.Messages(chat.Uuid);
  if (!stored) {
    PostStoreError(*found.Center);
    return false;
  }
  const QMutexLocker guard(&found.Center->Lock);
  if (chat.Deleted)
    return false;
  const int64_t oldest = chat.OldestLoaded;
  int64_t index = 0;
  // The border is read again under the lock, as another fetch may have moved it. With a hit at 12
  // and a border at 40, the messages from 12 up to the border are put in front in order, so the
  // history has no gap.
  for (const TAIStoredMessage& entry : *stored)
    if (entry.Id >= from && (oldest == 0 || entry.Id < oldest))
      loaded.append(NewMessageObject(found.Center.get(), chat.Object, entry, index++));
  if (!loaded.isEmpty())
    chat.OldestLoaded = from;
  return !loaded.isEmpty();
}

QStringList AIChatSampleQuestions()
{
  return {u"Which tables hold the customers and their orders?"_s,
          u"Write a query that lists the ten largest orders of last month."_s,
          u"Explain what this query does and how to make it faster."_s,
          u"Which indexes would help the queries on this schema?"_s};
}

// --- the sessions of saved AI Action runs ------------------------------------------------------

TAIProviderTarget AIChatTargetOf(TDeverirHandle config, QString& problem)
{
  const TConfigValues values = ConfigValuesOf(config);
  // A nil configuration gets a text of its own, because the one from ConfigProblem speaks of a
  // chat.
  problem = config == 0 ? u"The AI configuration no longer exists; choose another one."_s : ConfigProblem(values);
  return values.Target;
}

namespace {

// Turns a run into a request and its answer. The answer is stamped against the request, so it is
// at least one second later.
QList<TAIStoredMessage> RunMessages(const TAIRunExchange& run)
{
  const TConfigValues config = ConfigValuesOf(run.Config);
  TAIStoredMessage request;
  request.Kind = TAIMessageKind::Request;
  request.Text = run.Request;
  request.Attachment = run.Attachment;
  StampConfig(request, config);
  request = Stamped(request, {});
  TAIStoredMessage answer;
  answer.Kind = TAIMessageKind::Response;
  answer.Text = run.Answer;
  StampConfig(answer, config);
  return {request, Stamped(answer, {request})};
}

} // namespace

// Makes a session object only, outside the center and the database. Find does not know it, so the
// entries that send, fork or delete refuse it.
TDeverirHandle AIChatRunSession(TDeverirHandle context, const TAIRunExchange& run)
{
  if (ContextObject(context) == 0)
    return 0;
  RegisterChatTypes();
  TAIStoredSession stored;
  stored.Name = run.Name;
  stored.ConfigUuid = ReadText(run.Config, ConfigProp::UUID);
  stored.Modified = QDateTime::currentSecsSinceEpoch();
  const TDeverirHandle session = CreateObject(TObjectType(ObjectTypeNumber::AIAssistantChatSession), ContextObject(context));
  WriteSessionValues(context, session, stored);
  // A null center is enough here, as a run consists of a request and a response and has no note to
  // link.
  for (const TAIStoredMessage& message : RunMessages(run))
    NewMessageObject(nullptr, session, message, -1);
  return session;
}

TDeverirHandle AIChatKeepRunSession(TDeverirHandle context, const TAIRunExchange& run)
{
  const TChatCenterPtr center = CenterOf(context);
  if (!center)
    return 0;
  TDeverirHandle handle = 0;
  {
    const QMutexLocker guard(&center->Lock);
    if (center->Opened || Refresh(*center))
      if (const std::optional<TAIStoredSession> stored =
            center->Store.AddSession(run.Name, ReadText(run.Config, ConfigProp::UUID))) {
        bool kept = true;
        // After the first failure the && skips the remaining messages.
        for (const TAIStoredMessage& message : RunMessages(run))
          kept = kept && center->Store.AddMessage(stored->Uuid, message).has_value();
        if (kept) {
          // Listed only once all messages are stored. They are not loaded here: the border is 0,
          // so AIChatFetchOlder brings them when asked.
          center->Sessions.insert(center->Sessions.begin(), NewSession(*center, *stored));
          handle = center->Sessions.front()->Object;
        } else {
          // Half a run is no chat: the session goes again (the failure's text stays the last one).
          center->Store.DeleteSession(stored->Uuid);
        }
      }
  }
  if (handle == 0)
    PostStoreError(*center);
  return handle;
}

} // namespace Engine
