// The entries of the AI assistant's provider services: the endpoint shown for a host, the model
// list and the test of a model, whose failures also go out as the context's notifications.
#include "ai/EngineAIClient.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QMutex>

#include <list>

namespace Engine {

namespace {

QString TextOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

void HandOut(const QString& text, char** out)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// The flags of the tests that run now; a cancellation sets every one of them.
struct TRunningTests {
  QMutex Lock;
  std::list<std::atomic<bool>> Flags;
};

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

uint8_t AiAssistantTestModelConnection(TDeverirHandle context, int32_t provider, const char* apiHost, const char* apiKey,
                                       const char* model, uint8_t* cancelled, char** errorText)
{
  TRunningTests& tests = RunningTests();
  std::list<std::atomic<bool>>::iterator flag;
  {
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
    const QMutexLocker guard(&tests.Lock);
    tests.Flags.erase(flag);
  }
  if (cancelled)
    *cancelled = outcome.Cancelled ? 1 : 0;
  const bool reached = outcome.Completed || (!outcome.Cancelled && outcome.Problem.isEmpty());
  if (!reached && !outcome.Cancelled) {
    HandOut(outcome.Problem, errorText);
    PostFailure(context, "CSAIAssistantCenterTestConnectionFailed", outcome.Problem);
  } else if (errorText) {
    *errorText = nullptr;
  }
  return reached ? 1 : 0;
}

void AiAssistantCancelTestModelConnection(TDeverirHandle)
{
  TRunningTests& tests = RunningTests();
  const QMutexLocker guard(&tests.Lock);
  for (std::atomic<bool>& flag : tests.Flags)
    flag = true;
}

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
  HandOut(list.Models.join(u'\n'), models);
  HandOut({}, errorText);
  return 1;
}

} // namespace Engine
