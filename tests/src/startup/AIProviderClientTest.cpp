// The AI provider clients over the program's HTTP client, against the tests' provider on
// loopback: each wire format streams its answer in order and ends it, every failure ends the
// request with its own text and leaves the client usable, cancellation keeps the partial answer,
// and the model lists, tests and endpoints of the facade.
#include "engine/AIAssistantServices.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "model/CMAIAssistantConfig.h"
#include "startup/EngineCallbacks.h"

#include "ai/EngineAIClient.h"
#include "ai/EngineAIStream.h"

#include "support/AIProviderTestService.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr char TestKey[] = "sk-test-0123456789abcdef";

struct TFormatCase {
  TCMAIAssistantProvider Provider;
  const char* ChatPath;
  const char* KeyHeader; // "authorization", "key" or "" for a provider that takes none
};

const TFormatCase FormatCases[] = {
  {AIAssistantProviderOpenAI_Compatible, "/v1/chat/completions", "authorization"},
  {AIAssistantProviderLMStudio, "/v1/chat/completions", "authorization"},
  {AIAssistantProviderAnthropic, "/v1/messages", "key"},
  {AIAssistantProviderGoogle, "/v1beta/models/test-model:streamGenerateContent?alt=sse", "key"},
  {AIAssistantProviderOllama, "/api/chat", ""},
};

std::string NameOf(TCMAIAssistantProvider provider) { return std::to_string(int(provider)); }

class AIProviderClient : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
  }
  void TearDown() override
  {
    Engine::SetAIStallSeconds(60);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  Engine::TAIProviderTarget Target(TCMAIAssistantProvider provider) const
  {
    Engine::TAIProviderTarget target;
    target.Provider = provider;
    target.Host = FService.Host();
    target.Key = QString::fromLatin1(TestKey);
    target.Model = u"test-model"_s;
    return target;
  }

  // One request as the chat sends it, with the pieces of text in the order they arrived.
  Engine::TAIChatOutcome Ask(TCMAIAssistantProvider provider, QStringList* pieces = nullptr,
                             const std::atomic<bool>* cancel = nullptr)
  {
    return Engine::RunAIChat(Target(provider), {{true, u"Which customers are there?"_s}},
                             [&](const QString& added) {
                               if (pieces)
                                 pieces->append(added);
                             },
                             cancel);
  }

  TFacadeContext FFacade;
  TAIProviderTestService FService;
};

TEST_F(AIProviderClient, EachWireFormatStreamsTheAnswerInOrderAndEndsIt)
{
  const QString answer = TAIProviderTestService::DefaultAnswer().join(QString());
  for (const TFormatCase& c : FormatCases) {
    SCOPED_TRACE(NameOf(c.Provider));
    QStringList pieces;
    const Engine::TAIChatOutcome outcome = Ask(c.Provider, &pieces);
    EXPECT_TRUE(outcome.Completed) << outcome.Problem.toStdString();
    EXPECT_TRUE(outcome.Problem.isEmpty());
    EXPECT_EQ(outcome.Text, answer);
    EXPECT_EQ(pieces.join(QString()), answer);
    EXPECT_TRUE(outcome.Text.contains(u"```sql\nSELECT name\n  FROM customers;\n```"_s));

    const TAIProviderRequest request = FService.Requests().back();
    EXPECT_EQ(request.Path, QString::fromLatin1(c.ChatPath));
    EXPECT_TRUE(request.Body.contains("Which customers are there?"));
    const QByteArray key(TestKey);
    if (c.KeyHeader == std::string("authorization"))
      EXPECT_EQ(request.Authorization, "Bearer " + key);
    else if (c.KeyHeader == std::string("key"))
      EXPECT_EQ(request.ApiKeyHeader, key);
    if (c.Provider == AIAssistantProviderAnthropic)
      EXPECT_TRUE(request.Body.contains("\"max_tokens\":1024"));
  }
}

// Every failure ends the request with a text that names it, keeps what came before it, never
// shows the key, and the next request is answered as usual.
TEST_F(AIProviderClient, EachFailureEndsTheAnswerWithItsTextAndTheNextRequestWorks)
{
  Engine::SetAIStallSeconds(1);
  const QStringList answer = TAIProviderTestService::DefaultAnswer();
  // The faults of a piece come as the second piece; a dropped or stalled stream stops after two.
  const struct {
    TAIProviderFault Fault;
    QString Text;
    int KeptPieces;
  } faults[] = {
    {TAIProviderFault::Unauthorized, u"The AI provider refused the API key (401). Incorrect API key provided: •••."_s, 0},
    {TAIProviderFault::RateLimited, u"(429)"_s, 0},
    {TAIProviderFault::ServerError,
     u"The AI provider had an internal error (500). The server had an error while processing the request."_s, 0},
    {TAIProviderFault::MalformedPiece, u"The AI provider sent a part of the answer that could not be read"_s, 1},
    {TAIProviderFault::InvalidUtf8, u"The AI provider sent a part of the answer that could not be read"_s, 1},
    {TAIProviderFault::OversizedPiece, u"A part of the answer was larger than 1 MB; the answer was cut there."_s, 1},
    {TAIProviderFault::Dropped, u"broke off before the answer was complete."_s, 2},
    {TAIProviderFault::Stalled, u"stopped answering: nothing arrived for 1 seconds."_s, 2},
  };
  for (const TFormatCase& c : FormatCases) {
    for (const auto& f : faults) {
      SCOPED_TRACE(NameOf(c.Provider) + " fault " + std::to_string(int(f.Fault)));
      FService.FailNext(f.Fault);
      const Engine::TAIChatOutcome outcome = Ask(c.Provider);
      EXPECT_FALSE(outcome.Completed);
      EXPECT_FALSE(outcome.Cancelled);
      EXPECT_TRUE(outcome.Problem.contains(f.Text)) << outcome.Problem.toStdString();
      EXPECT_FALSE(outcome.Problem.contains(QString::fromLatin1(TestKey)));
      EXPECT_EQ(outcome.Text, answer.mid(0, f.KeptPieces).join(QString()));
      const Engine::TAIChatOutcome next = Ask(c.Provider);
      EXPECT_TRUE(next.Completed) << next.Problem.toStdString();
    }
  }
}

TEST_F(AIProviderClient, ARateLimitSaysWhenToTryAgain)
{
  for (const TFormatCase& c : FormatCases) {
    SCOPED_TRACE(NameOf(c.Provider));
    FService.FailNext(TAIProviderFault::RateLimited);
    const QString problem = Ask(c.Provider).Problem;
    EXPECT_TRUE(problem.startsWith(u"The AI provider is receiving too many requests (429)"_s)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(u"20s"_s) || problem.contains(u"20 s"_s)) << problem.toStdString();
  }
}

// A stream that never ends stops at the answer's bound with what fitted.
TEST_F(AIProviderClient, AnEndlessAnswerIsCutAtItsBound)
{
  for (const TCMAIAssistantProvider provider : {AIAssistantProviderOpenAI_Compatible, AIAssistantProviderOllama}) {
    SCOPED_TRACE(NameOf(provider));
    FService.FailNext(TAIProviderFault::Endless);
    const Engine::TAIChatOutcome outcome = Ask(provider);
    EXPECT_FALSE(outcome.Completed);
    EXPECT_EQ(outcome.Problem, u"The answer passed 10 MB and was cut there."_s);
    EXPECT_EQ(outcome.Text.size(), Engine::AIAnswerLimit);
    EXPECT_TRUE(Ask(provider).Completed);
  }
}

// Cancelling a request that waits for more ends it as cancelled, long before the stall bound,
// with the part that arrived.
TEST_F(AIProviderClient, CancellingKeepsThePartialAnswer)
{
  for (const TFormatCase& c : FormatCases) {
    SCOPED_TRACE(NameOf(c.Provider));
    FService.FailNext(TAIProviderFault::Stalled);
    std::atomic<bool> cancel = false;
    std::mutex lock;
    QStringList pieces;
    std::promise<Engine::TAIChatOutcome> done;
    std::thread worker([&] {
      done.set_value(Engine::RunAIChat(Target(c.Provider), {{true, u"Hi"_s}},
                                       [&](const QString& added) {
                                         const std::lock_guard guard(lock);
                                         pieces.append(added);
                                       },
                                       &cancel));
    });
    ASSERT_TRUE(PollUntil([&] {
      const std::lock_guard guard(lock);
      return pieces.join(QString()) == TAIProviderTestService::DefaultAnswer().mid(0, 2).join(QString());
    }));
    cancel = true;
    std::future<Engine::TAIChatOutcome> result = done.get_future();
    ASSERT_EQ(result.wait_for(GenerousBound), std::future_status::ready);
    worker.join();
    const Engine::TAIChatOutcome outcome = result.get();
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_FALSE(outcome.Completed);
    EXPECT_TRUE(outcome.Problem.isEmpty());
    // The stream stalls after two pieces: the cancellation, not the stall bound, ended it.
    EXPECT_EQ(outcome.Text, TAIProviderTestService::DefaultAnswer().mid(0, 2).join(QString()));
  }
}

struct TSeenFailure {
  QString Name;
  QString Text;
};
std::mutex SeenLock;
QList<TSeenFailure> SeenFailures;

// Copies the text on the posting thread: it lives only while the post runs.
void RecordFailure(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  const std::lock_guard guard(SeenLock);
  SeenFailures.append({QString::fromUtf8(name), QString::fromUtf8(static_cast<const char*>(userInfo))});
}

TEST_F(AIProviderClient, ModelListsAndTestsOnEachFormatThroughTheFacade)
{
  const TDeverirHandle center = LibCC::notificationCenterCreate(FFacade.Handle(), RecordFailure);
  for (const char* name : {"CSAIAssistantCenterTestConnectionFailed", "CSAIAssistantCenterObtainModelFailed"})
    LibCC::notificationCenterAddObserver(center, this, this, "On", name, 0, nullptr);
  const QString key = QString::fromLatin1(TestKey);
  FService.SetModels({u"test-model"_s, u"test-model-large"_s, u"test-model-small"_s});
  for (const TFormatCase& c : FormatCases) {
    SCOPED_TRACE(NameOf(c.Provider));
    QStringList models;
    QString error;
    EXPECT_TRUE(AIAssistantObtainModels(c.Provider, FService.Host(), key, models, error)) << error.toStdString();
    EXPECT_EQ(models, (QStringList{u"test-model"_s, u"test-model-large"_s, u"test-model-small"_s}));

    EXPECT_EQ(AIAssistantTestModelConnection(c.Provider, FService.Host(), key, u"test-model"_s, error),
              AIAssistantTestModelConnectionSuccess);
    EXPECT_TRUE(error.isEmpty());
    const TAIProviderRequest test = FService.Requests().back();
    EXPECT_TRUE(test.Body.contains("\"test-model\"") || test.Path.contains(u"/test-model:"_s));

    FService.FailNext(TAIProviderFault::Unauthorized);
    EXPECT_EQ(AIAssistantTestModelConnection(c.Provider, FService.Host(), key, u"test-model"_s, error),
              AIAssistantTestModelConnectionError);
    EXPECT_TRUE(error.startsWith(u"The AI provider refused the API key (401)."_s)) << error.toStdString();
    FService.FailNext(TAIProviderFault::ServerError);
    EXPECT_FALSE(AIAssistantObtainModels(c.Provider, FService.Host(), key, models, error));
    EXPECT_TRUE(models.isEmpty());
    EXPECT_TRUE(error.startsWith(u"The AI provider had an internal error (500)."_s)) << error.toStdString();
  }
  {
    const std::lock_guard guard(SeenLock);
    ASSERT_EQ(SeenFailures.size(), 2 * std::size(FormatCases));
    EXPECT_EQ(SeenFailures[0].Name, u"CSAIAssistantCenterTestConnectionFailed"_s);
    EXPECT_TRUE(SeenFailures[0].Text.startsWith(u"The AI provider refused the API key (401)."_s));
    EXPECT_FALSE(SeenFailures[0].Text.contains(key));
    EXPECT_EQ(SeenFailures[1].Name, u"CSAIAssistantCenterObtainModelFailed"_s);
    SeenFailures.clear();
  }
  LibCC::notificationCenterRemoveAllObserver(center, this);
  LibCC::notificationCenterFree(center);
}

TEST_F(AIProviderClient, ACancelledTestEndsAsCancelled)
{
  for (const TFormatCase& c : FormatCases) {
    SCOPED_TRACE(NameOf(c.Provider));
    FService.FailNext(TAIProviderFault::Stalled);
    const int before = FService.PiecesSent();
    std::promise<TCMAIAssistantTestModelConnectionResult> done;
    QString error;
    std::thread worker([&] {
      done.set_value(AIAssistantTestModelConnection(c.Provider, FService.Host(), QString::fromLatin1(TestKey),
                                                    u"test-model"_s, error));
    });
    ASSERT_TRUE(PollUntil([&] { return FService.PiecesSent() >= before + 2; }));
    AIAssistantCancelTestModelConnection();
    std::future<TCMAIAssistantTestModelConnectionResult> result = done.get_future();
    ASSERT_EQ(result.wait_for(GenerousBound), std::future_status::ready);
    worker.join();
    EXPECT_EQ(result.get(), AIAssistantTestModelConnectionCancelled);
    EXPECT_TRUE(error.isEmpty());
  }
}

// The addresses a host text gives: https unless the host is this computer, a path standing
// for the provider's own prefix, and plain http refused for any other host without a request.
TEST_F(AIProviderClient, EndpointsComeFromTheHostAndPlainHttpStaysOnThisComputer)
{
  const struct {
    TCMAIAssistantProvider Provider;
    QString Host;
    QString Endpoint;
  } cases[] = {
    {AIAssistantProviderOpenAI, u"api.example.com"_s, u"https://api.example.com/v1/chat/completions"_s},
    {AIAssistantProviderAnthropic, u"api.example.com"_s, u"https://api.example.com/v1/messages"_s},
    {AIAssistantProviderGoogle, u"api.example.com"_s,
     u"https://api.example.com/v1beta/models/{model}:streamGenerateContent?alt=sse"_s},
    {AIAssistantProviderAlibaba, u"api.example.com"_s, u"https://api.example.com/compatible-mode/v1/chat/completions"_s},
    {AIAssistantProviderByteDance, u"api.example.com"_s, u"https://api.example.com/api/v3/chat/completions"_s},
    {AIAssistantProviderOllama, u"127.0.0.1:11434"_s, u"http://127.0.0.1:11434/api/chat"_s},
    {AIAssistantProviderLMStudio, u"localhost:1234"_s, u"http://localhost:1234/v1/chat/completions"_s},
    {AIAssistantProviderOpenAI_Compatible, u"https://example.com/gateway/v2/"_s,
     u"https://example.com/gateway/v2/chat/completions"_s},
    {AIAssistantProviderOpenAI_Compatible, u"http://[::1]:8080"_s, u"http://[::1]:8080/v1/chat/completions"_s},
    {AIAssistantProviderOpenAI_Compatible, u"http://example.com"_s, QString()},
    {AIAssistantProviderOpenAI_Compatible, u"http://127.0.0.1.example.com"_s, QString()},
    {AIAssistantProviderOpenAI_Compatible, u"https://user:secret@example.com"_s, QString()},
    {AIAssistantProviderOpenAI_Compatible, u""_s, QString()},
    {AIAssistantProviderUnknown, u"api.example.com"_s, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Host.toStdString());
    EXPECT_EQ(AIAssistantGetChatAPIEndpoint(c.Provider, c.Host), c.Endpoint);
  }
  const qsizetype before = FService.Requests().size();
  Engine::TAIProviderTarget target = Target(AIAssistantProviderOpenAI_Compatible);
  target.Host = u"http://example.com"_s;
  const Engine::TAIChatOutcome outcome = Engine::RunAIChat(target, {{true, u"Hi"_s}}, {}, nullptr);
  EXPECT_EQ(outcome.Problem, u"Plain http:// is used only for a server on this computer; use https:// for example.com."_s);
  EXPECT_EQ(FService.Requests().size(), before);
}

} // namespace
