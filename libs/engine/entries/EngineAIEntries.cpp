// The entries of the AI assistant: the provider services (the endpoint shown for a host, the model
// list and the test of a model, whose failures also go out as the context's notifications) and the
// chats (sessions, history, attachments, requests, retries, forks and searches, EngineAIChats.h).
#include "ai/EngineAIChats.h"
#include "ai/EngineAIClient.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"
#include "store/EngineVariants.h"
#include "cc_engine.h"

#include <QMutex>

#include <list>

namespace Engine {

namespace {

// A null pointer gives a null QString, so the entries below can pass optional C strings without
// checking them first.
QString TextOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Empty text goes out as nullptr rather than as "", so a caller must expect null even from a call
// that succeeded. The UTF-8 bytes are a temporary that ends with the statement, which is why a
// duplicate is handed out.
void HandOut(const QString& text, char** out)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// Unlike the text form, an empty list still yields a vector, just one without items. With a null
// `out` no vector is created, so none is left without an owner.
void HandOut(const QList<TDeverirHandle>& handles, TDeverirHandle* out)
{
  if (!out)
    return;
  *out = PtrVectorCreate();
  for (const TDeverirHandle handle : handles)
    PtrVectorAppend(*out, handle);
}

// Copies the handles out of the caller's vector, not the objects they refer to; the vector itself
// is left as it was.
QList<TDeverirHandle> HandlesOf(TDeverirHandle vector)
{
  QList<TDeverirHandle> handles;
  const int64_t count = PtrVectorCount(vector);
  for (int64_t index = 0; index < count; ++index)
    handles.append(PtrVectorItem(vector, index));
  return handles;
}

// Packs one search hit into a variant map. The key strings are the contract with whoever reads the
// result, so renaming one breaks that reader.
TDeverirHandle HitValue(const TAIChatHit& hit)
{
  const TDeverirHandle map = VariantMapCreate();
  // The handle is an integer, so it is widened through uintptr_t before it becomes a pointer.
  VariantMapSet(map, "session", VariantCreateWeakPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(hit.Session))));
  VariantMapSet(map, "unix_timestamp", VariantCreateInt64(hit.UnixTimestamp));
  VariantMapSet(map, "raw_message", VariantCreateString(hit.RawMessage.toUtf8()));
  VariantMapSet(map, "found_idx", VariantCreateInt(hit.FoundIndex));
  VariantMapSet(map, "message_type_id", VariantCreateInt(hit.MessageType));
  VariantMapSet(map, "config_provider", VariantCreateInt(hit.Provider));
  return VariantCreateMap(map);
}

// The flags of the tests that run now; a cancellation sets every one of them.
struct TRunningTests {
  // Guards the list's structure. The flags are atomic, so a running test can read its own without
  // taking this lock.
  QMutex Lock;
  // A linked list, because each running test keeps a pointer to its flag while others are added
  // and erased; a vector could move its elements, and atomics cannot be moved.
  std::list<std::atomic<bool>> Flags;
};

// One registry for the whole process, shared by all contexts and created on first use.
TRunningTests& RunningTests()
{
  static TRunningTests tests;
  return tests;
}

// The failure text rides along as UTF-8 that lives until the post returns; observers copy it.
void PostFailure(TDeverirHandle context, const char* name, const QString& text)
{
  QByteArray utf8 = text.toUtf8();
  NotificationPostToContext(context, name, 0, utf8.data());
}

} // namespace

void AiAssistantGetChatAPIEndpoint(int32_t provider, const char* apiHost, char** endpoint)
{
  const TAIAddress address = AIChatAddress(provider, TextOf(apiHost), {});
  HandOut(address.Ok() ? QString::fromUtf8(address.Url) : QString(), endpoint);
}

// Runs the test on the calling thread, so a cancellation has to come from another one. Returns 1
// when the model was reached; a cancelled test returns 0 with `cancelled` set, no error text and
// no notification.
uint8_t AiAssistantTestModelConnection(TDeverirHandle context, int32_t provider, const char* apiHost, const char* apiKey,
                                       const char* model, uint8_t* cancelled, char** errorText)
{
  TRunningTests& tests = RunningTests();
  std::list<std::atomic<bool>>::iterator flag;
  {
    // Held only while the list changes. Keeping it during the test would make a cancellation wait
    // until the test had ended.
    const QMutexLocker guard(&tests.Lock);
    flag = tests.Flags.emplace(tests.Flags.end(), false);
  }
  TAIProviderTarget target;
  target.Provider = provider;
  target.Host = TextOf(apiHost);
  target.Key = TextOf(apiKey);
  target.Model = TextOf(model);
  const TAIChatOutcome outcome = TestAIModel(target, &*flag);
  {
    // Erasing under the lock keeps a concurrent cancellation from walking onto a removed node.
    const QMutexLocker guard(&tests.Lock);
    tests.Flags.erase(flag);
  }
  if (cancelled)
    *cancelled = outcome.Cancelled ? 1 : 0;
  // An outcome that is neither completed nor cancelled still counts as reached if it names no
  // problem: Completed false, Cancelled false and an empty Problem give 1.
  const bool reached = outcome.Completed || (!outcome.Cancelled && outcome.Problem.isEmpty());
  if (!reached && !outcome.Cancelled) {
    HandOut(outcome.Problem, errorText);
    PostFailure(context, "CSAIAssistantCenterTestConnectionFailed", outcome.Problem);
  } else if (errorText) {
    *errorText = nullptr;
  }
  return reached ? 1 : 0;
}

// The context is ignored, so tests started from other contexts stop too. It only raises the flags
// and does not wait; a test registered afterwards starts with its own flag at false.
void AiAssistantCancelTestModelConnection(TDeverirHandle)
{
  TRunningTests& tests = RunningTests();
  const QMutexLocker guard(&tests.Lock);
  for (std::atomic<bool>& flag : tests.Flags)
    flag = true;
}

// Both outputs are written on either path, so neither keeps a stale pointer. Success with an empty
// list returns 1 and leaves `models` null.
uint8_t AiAssistantObtainModels(TDeverirHandle context, int32_t provider, const char* apiHost, const char* apiKey,
                                char** models, char** errorText)
{
  const TAIModelList list = ObtainAIModels(provider, TextOf(apiHost), TextOf(apiKey), nullptr);
  if (!list.Ok) {
    HandOut({}, models);
    HandOut(list.Problem, errorText);
    PostFailure(context, "CSAIAssistantCenterObtainModelFailed", list.Problem);
    return 0;
  }
  // One name per line: "a" and "b" go out as "a\nb".
  HandOut(list.Models.join(u'\n'), models);
  HandOut({}, errorText);
  return 1;
}

void AiAssistantObtainAssistantProperties(TDeverirHandle context, TDeverirHandle session, char** properties)
{
  HandOut(AIChatInstructions(context, session), properties);
}

TDeverirHandle AiAssistantAddSession(TDeverirHandle context, const char* name, TDeverirHandle config)
{
  return AIChatAddSession(context, TextOf(name), config);
}

uint8_t AiAssistantDeleteSession(TDeverirHandle context, TDeverirHandle session)
{
  return AIChatDeleteSession(context, session) ? 1 : 0;
}

uint8_t AiAssistantUpdateSession(TDeverirHandle context, TDeverirHandle session, const char* name, TDeverirHandle config)
{
  return AIChatUpdateSession(context, session, TextOf(name), config) ? 1 : 0;
}

uint8_t AiAssistantClearSession(TDeverirHandle context, TDeverirHandle session)
{
  return AIChatClearSession(context, session) ? 1 : 0;
}

// With no sessions the caller receives an empty vector, not null.
void AiAssistantObtainSessions(TDeverirHandle context, TDeverirHandle* sessions)
{
  HandOut(AIChatSessions(context), sessions);
}

void AiAssistantObtainLatestRawMessage(TDeverirHandle context, TDeverirHandle session, char** rawMessage)
{
  HandOut(AIChatLatestText(context, session), rawMessage);
}

void AiAssistantFetchChatHistoryCached(TDeverirHandle context, TDeverirHandle session, TDeverirHandle* messages)
{
  HandOut(AIChatFetchOlder(context, session), messages);
}

void AiAssistantSetAttachObjects(TDeverirHandle context, TDeverirHandle session, TDeverirHandle objects,
                                 uint8_t includesType, uint8_t includesPkey, uint8_t includesFkey)
{
  AIChatSetAttachedObjects(context, session, HandlesOf(objects), includesType != 0, includesPkey != 0,
                           includesFkey != 0);
}

void AiAssistantSetAttachForms(TDeverirHandle context, TDeverirHandle session, TDeverirHandle forms)
{
  AIChatSetAttachedForms(context, session, HandlesOf(forms));
}

void AiAssistantSendRequest(TDeverirHandle context, TDeverirHandle session, const char* request, TDeverirHandle config)
{
  AIChatSend(context, session, TextOf(request), config);
}

void AiAssistantCancelRequest(TDeverirHandle context, TDeverirHandle session) { AIChatCancel(context, session); }

void AiAssistantRetry(TDeverirHandle context, TDeverirHandle session, TDeverirHandle error, TDeverirHandle config)
{
  AIChatRetry(context, session, error, config);
}

TDeverirHandle AiAssistantFork(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message)
{
  return AIChatFork(context, session, message);
}

void AiAssistantObtainSampleQuestions(TDeverirHandle, TDeverirHandle* questions)
{
  if (!questions)
    return;
  *questions = StrVectorCreate();
  for (const QString& question : AIChatSampleQuestions())
    StrVectorAppend(*questions, question.toUtf8().constData());
}

// The loaded messages go out whether or not the text was found, so the caller should take them
// even when the result is 0.
uint8_t AiAssistantSearchBeforeMessage(TDeverirHandle context, TDeverirHandle session, TDeverirHandle message,
                                       const char* text, uint8_t needFetch, TDeverirHandle* messages)
{
  QList<TDeverirHandle> loaded;
  const bool found = AIChatSearchBefore(context, session, message, TextOf(text), needFetch != 0, loaded);
  HandOut(loaded, messages);
  return found ? 1 : 0;
}

void AiAssistantSearchAllSessions(TDeverirHandle context, const char* text, TDeverirHandle* results)
{
  // Checked before searching, since without an output the search would be wasted.
  if (!results)
    return;
  *results = PtrVectorCreate();
  for (const TAIChatHit& hit : AIChatSearchAll(context, TextOf(text)))
    PtrVectorAppend(*results, HitValue(hit));
}

} // namespace Engine
