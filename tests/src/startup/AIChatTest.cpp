// The AI assistant's chats through the facade, against the tests' provider on loopback: requests
// stream their answers into the session with its history and its configuration's settings, every
// failure ends as an Error message that a retry replaces, Stop keeps the part that arrived, a key
// with a control character is never sent, sessions survive a restart and are forked, cleared,
// deleted and searched, and attached schemas are read from the connection into the request.
#include "engine/AIAssistantServices.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "model/CMAIAssistantChat.h"
#include "model/CMOptions.h"
#include "startup/EngineCallbacks.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIClient.h"
#include "ai/EngineAISessionStore.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServers.h"
#include "cc_engine.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"

#include "support/AIProviderTestService.h"
#include "support/FacadeContext.h"
#include "support/LocalSqliteConnection.h"
#include "support/Waiting.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

// Its own namespace: the unity build puts the provider client tests beside it.
namespace chat_test {

// The key AddConfig writes when a test passes none. The failure test searches each Error text for
// it, so it must stay a string that could not turn up in a message by chance.
constexpr char TestKey[] = "sk-test-0123456789abcdef";

// One notification as Record saw it. Message is 0 for an update while the answer arrives and for a
// save or load error; the error's text then stands in Arrived.
struct TSeen {
  QString Name;
  TDeverirHandle Subject = 0;
  TDeverirHandle Message = 0;
  QString Arrived; // for an update while the answer arrives: the answer so far
  TDeverirHandle Previous = 0; // for a fork's note: the message it follows
};

// Guards Seen, because Record appends on whichever thread posts, often a worker, while the test's
// own thread takes the list.
std::mutex SeenLock;
QList<TSeen> Seen;

// OpenContext adds an observer for each of these names. A notification left out of this list does
// not reach Record, so a test comparing the posted names would not notice it.
const char* const ChatNotifications[] = {
  "CSAIAssistantCenterRequestStarted", "CSAIAssistantCenterRequestCompleted", "CSAIAssistantCenterMessageUpdated",
  "CSAIAssistantCenterRetryStarted",   "CSAIAssistantCenterRetryCompleted",   "CSAIAssistantCenterMessageDeleted",
  "CSAIAssistantCenterSaveLoadError",   "CSAIAssistantCenterSessionForked",  "CSAIAssistantCenterChatSessionTitleChanged"};

// Runs on the posting thread, as the chat panel's handlers do; it reads the answer so far there.
void Record(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo, void*)
{
  // Previous is not in the braces and keeps its default of 0, which only a fork's note replaces.
  TSeen seen{QString::fromUtf8(name), subject, 0, {}};
  // Reads a message out of a fork's user info. The pointer is really the handle of a variant map,
  // and the entry under the key is a weak pointer that holds a handle in turn, so both need the
  // cast through uintptr_t.
  const auto handleAt = [userInfo](const QString& key) {
    const auto map = static_cast<TDeverirHandle>(reinterpret_cast<uintptr_t>(userInfo));
    return static_cast<TDeverirHandle>(reinterpret_cast<uintptr_t>(CCDeverir->variantMapGetWeakPointer(map, key)));
  };
  // What userInfo points to depends on the name: a UTF-8 text for a save or load error, a map for
  // a fork, and otherwise a message handle carried in the pointer itself. Treating one as another
  // would read a handle as an address.
  if (seen.Name == u"CSAIAssistantCenterSaveLoadError"_s)
    seen.Arrived = QString::fromUtf8(static_cast<const char*>(userInfo));
  else if (seen.Name == u"CSAIAssistantCenterSessionForked"_s)
    std::tie(seen.Previous, seen.Message) = std::pair(handleAt(u"prev"_s), handleAt(u"new"_s));
  else
    seen.Message = static_cast<TDeverirHandle>(reinterpret_cast<uintptr_t>(userInfo));
  // An update without a message means the answer is still growing. Its text has to be read here,
  // inside the notification, since a later read would find a longer text. The engine is called
  // before SeenLock is taken, so the lock is not held during that call.
  if (seen.Name == u"CSAIAssistantCenterMessageUpdated"_s && seen.Message == 0)
    seen.Arrived = CCDeverir->aiAssistantObtainLatestRawMessage(subject);
  const std::lock_guard guard(SeenLock);
  Seen.append(seen);
}

QList<TSeen> TakeSeen()
{
  // Empties the list as it returns it, so each call gives what was posted since the one before.
  // Tests rely on this to look at one request at a time, and call it without using the result to
  // drop what a setup step posted.
  const std::lock_guard guard(SeenLock);
  return std::exchange(Seen, {});
}

QStringList NamesOf(const QList<TSeen>& seen, bool withUpdates = false)
{
  // Cuts the common prefix, so "CSAIAssistantCenterRequestStarted" becomes "RequestStarted".
  // Updates are left out by default because the tests compare exact lists, and how many updates
  // come depends on how the answer arrives.
  QStringList names;
  for (const TSeen& s : seen)
    if (withUpdates || s.Name != u"CSAIAssistantCenterMessageUpdated"_s)
      names.append(s.Name.mid(QStringLiteral("CSAIAssistantCenter").size()));
  return names;
}

// What the message panels read of a message.
struct TShownMessage {
  TCMAIAssistantChatMessageType Type = AIAssistantChatMessageTypeUnknown;
  QString Raw;
  TCMAIAssistantChatAnswerState State = AIAssistantChatAnswerComplete;
  // For an Error, the pieces that had arrived before the failure. An answer ended by Stop is a
  // Response and has its text in Raw.
  QString Partial;
  QString ConfigName;
  QStringList Parts; // "plain:…" or "code(sql):…"
  QString Attachment;
  int64_t Time = 0;
};

QString ValueText(TDeverirHandle value)
{
  // Gives plain text as it is and puts the language in front of a code block, taken from the
  // value's meta: an SQL block reads "code(sql):SELECT name…". Shown looks for that beginning to
  // tell the two kinds apart.
  TCMAIAssistantChatMessageValue wrapper;
  wrapper.setCCHandle(value);
  const TCMReadAccess access(wrapper);
  const QString text = CCDeverir->variantAsString(wrapper.GetValue());
  if (wrapper.GetValueType() != AIAssistantChatMessageValueTypeCodeBlock)
    return text;
  return u"code(%1):"_s.arg(CCDeverir->variantAsString(wrapper.GetValueMeta())) + text;
}

TShownMessage Shown(TDeverirHandle message)
{
  // Copies the message into plain fields, so a test can compare them without holding read access.
  // The values' handles are only collected inside the block; ValueText opens each value with a
  // read access of its own after the message's access has ended.
  TCMAIAssistantChatMessage wrapper;
  wrapper.setCCHandle(message);
  TShownMessage shown;
  QList<TDeverirHandle> values;
  TDeverirHandle attachment = 0;
  {
    const TCMReadAccess access(wrapper);
    shown.Type = wrapper.GetMessageType();
    shown.Raw = wrapper.GetRawMessage();
    shown.State = wrapper.GetAnswerState();
    shown.Partial = wrapper.GetPartialAnswer();
    shown.ConfigName = wrapper.GetConfigName();
    shown.Time = wrapper.GetUnixTimestamp();
    for (uint32_t i = 0; i < wrapper.GetMessageValueCount(); ++i)
      values.append(wrapper.GetMessageValue(i));
    attachment = wrapper.GetAttachment();
  }
  for (const TDeverirHandle value : values) {
    const QString text = ValueText(value);
    shown.Parts.append(text.startsWith(u"code("_s) ? text : u"plain:"_s + text);
  }
  if (attachment)
    shown.Attachment = ValueText(attachment);
  return shown;
}

QList<TDeverirHandle> Loaded(TDeverirHandle session)
{
  // Lists what the session already holds in memory, oldest first, and loads nothing. Use
  // aiAssistantFetchChatHistoryCached to bring in older messages from the database; they then show
  // up at the front of this list.
  TCMAIAssistantChatSession wrapper;
  wrapper.setCCHandle(session);
  const TCMReadAccess access(wrapper);
  QList<TDeverirHandle> messages;
  for (uint32_t i = 0; i < wrapper.GetChatHistoryCount(); ++i)
    messages.append(wrapper.GetChatHistory(i));
  return messages;
}

QString SessionName(TDeverirHandle session)
{
  TCMAIAssistantChatSession wrapper;
  wrapper.setCCHandle(session);
  const TCMReadAccess access(wrapper);
  return wrapper.GetName();
}

// googletest builds a new fixture for each test, so each one has its own folder, chat database,
// facade and provider service. TearDown closes the facade before the members go, so the folder is
// removed after the engine has let go of the database in it.
class AIChat : public testing::Test {
protected:
  void SetUp() override
  {
    // The chat file is set before the facade opens, so the chats of this test go into its own
    // folder. The last step drops what opening posted, so the test's first TakeSeen holds its own
    // notifications alone.
    ASSERT_TRUE(FFolder.isValid());
    Engine::SetAIChatFile(FFolder.filePath(u"chats.sqlite"_s));
    OpenContext();
    TakeSeen();
  }
  void TearDown() override
  {
    // The chat file and the stall time belong to the engine, not to the fixture, so they would
    // carry over into the next test. The failure test sets the stall time to 1 second, which is
    // why it is put back here.
    CloseContext();
    Engine::SetAIChatFile({});
    Engine::SetAIStallSeconds(60);
    TakeSeen();
  }

  void OpenContext()
  {
    // The notification center is made on the new facade's handle, so each opening needs a new one
    // with its observers added again. A failed ASSERT in this helper leaves only the helper; the
    // calling test goes on.
    FFacade = std::make_unique<TFacadeContext>();
    ASSERT_TRUE(FFacade->IsOpen());
    RegisterEngineCallbacks();
    FCenter = LibCC::notificationCenterCreate(FFacade->Handle(), Record);
    for (const char* name : ChatNotifications)
      LibCC::notificationCenterAddObserver(FCenter, this, this, "On", name, 0, nullptr);
  }
  void CloseContext()
  {
    // Does nothing when already closed, so a test may close early and TearDown may close again.
    // The order runs from the outside in: observers first, then their center, then the transport,
    // and the facade last.
    if (!FFacade)
      return;
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    TCCDeverir::registerCloudHttpTransport(nullptr);
    FFacade.reset();
  }
  // The program ends and starts again on the same chat database.
  void Restart()
  {
    // Tests ask for the sessions anew after this and do not go on with handles from before, since
    // the objects behind those belonged to the facade that closed.
    CloseContext();
    OpenContext();
  }

  // A configuration as the options push makes one.
  TDeverirHandle AddConfig(TCMAIAssistantProvider provider, const QString& name, const QString& key = QString(),
                           int32_t maxTokens = 321)
  {
    using C = TCMAIAssistantConfig;
    // Adds the configuration as a further child of the context's options. A null key stands for
    // TestKey, while an empty one is written as it is. The host is the loopback service, so no
    // request of these tests goes out to a real provider.
    const TDeverirHandle config = Engine::TObjectWriter(Engine::ContextOptions(FFacade->Handle()))
                                    .NewChild(TCMOptions::AIAssistantConfigCount, int32_t(TCMObjectType::AIAssistantConfig));
    Engine::TObjectWriter writer(config);
    writer.Set(C::UUID, u"uuid-"_s + name);
    writer.Set(C::Name, name);
    writer.Set(C::Provider, int32_t(provider));
    writer.Set(C::APIHost, FService.Host());
    writer.Set(C::APIKey, key.isNull() ? QString::fromLatin1(TestKey) : key);
    writer.Set(C::Model, u"test-model"_s);
    // The token limit and the temperature are odd values on purpose of the comparison: the wire
    // format test looks for 321 and 0.4 in the body that was sent.
    writer.Set(C::MaxTokens, maxTokens);
    writer.Set(C::UseTemperature, true);
    writer.Set(C::Temperature, 0.4);
    writer.Set(C::UserInstructions, u"Answer in short sentences."_s);
    return config;
  }

  // A request as the chat panel sends it, on a worker, returning when it ended.
  void Send(TDeverirHandle session, const QString& text, TDeverirHandle config = 0)
  {
    // A config of 0 leaves the choice to the session, which then answers with the configuration it
    // was added with. Joining matters for the callers: Record runs on the posting thread, so once
    // the worker has ended, the started and completed notifications are in Seen and TakeSeen can
    // be compared without waiting.
    std::thread worker([&] { CCDeverir->aiAssistantSendRequest(session, text, config); });
    worker.join();
  }

  // The completion's answer of what the last request or retry posted.
  static TDeverirHandle Completed(const QList<TSeen>& seen)
  {
    // Matches by ending, so it finds both RequestCompleted and RetryCompleted and returns the
    // first. Without either it returns 0, so check the names before using the handle.
    for (const TSeen& s : seen)
      if (s.Name.endsWith(u"Completed"_s))
        return s.Message;
    return 0;
  }

  QTemporaryDir FFolder;
  std::unique_ptr<TFacadeContext> FFacade;
  TDeverirHandle FCenter = 0;
  TAIProviderTestService FService;
};

// One row for each wire format. TokensField is the JSON the token limit must appear as, built from
// AddConfig's default of 321; an empty text skips that check for the format.
const struct {
  TCMAIAssistantProvider Provider;
  const char* TokensField;
} FormatCases[] = {
  {AIAssistantProviderOpenAI_Compatible, ""},
  {AIAssistantProviderAnthropic, "\"max_tokens\":321"},
  {AIAssistantProviderGoogle, "\"maxOutputTokens\":321"},
  {AIAssistantProviderOllama, ""},
};

TEST_F(AIChat, EachWireFormatStreamsTheAnswerIntoTheSessionWithItsHistory)
{
  // The provider streams its default answer in pieces; joined, they are the text the session must
  // end up with.
  const QString answer = TAIProviderTestService::DefaultAnswer().join(QString());
  for (const auto& c : FormatCases) {
    SCOPED_TRACE(int(c.Provider));
    const TDeverirHandle config = AddConfig(c.Provider, u"Config %1"_s.arg(int(c.Provider)));
    const TDeverirHandle session = CCDeverir->aiAssistantAddSession(QString(), config);
    ASSERT_NE(session, 0u);

    // The spaces around the question are part of the test: the stored request below must come back
    // without them.
    Send(session, u"  Which customers are there?  "_s);
    const QList<TSeen> seen = TakeSeen();
    ASSERT_EQ(NamesOf(seen), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
    // Every update while the answer arrived showed a longer beginning of it.
    qsizetype shown = 0;
    // Each snapshot Record took must be a beginning of the full answer and no shorter than the one
    // before. Equal lengths pass, because two updates may be posted before the text has grown
    // further.
    for (const TSeen& s : seen)
      if (!s.Arrived.isEmpty()) {
        EXPECT_TRUE(answer.startsWith(s.Arrived));
        EXPECT_GE(s.Arrived.size(), shown);
        shown = s.Arrived.size();
      }
    const TShownMessage request = Shown(seen.front().Message);
    EXPECT_EQ(request.Type, AIAssistantChatMessageTypeRequest);
    EXPECT_EQ(request.Raw, u"Which customers are there?"_s);
    const TShownMessage reply = Shown(Completed(seen));
    EXPECT_EQ(reply.Type, AIAssistantChatMessageTypeResponse);
    EXPECT_EQ(reply.State, AIAssistantChatAnswerComplete);
    EXPECT_EQ(reply.Raw, answer);
    EXPECT_EQ(reply.ConfigName, u"Config %1"_s.arg(int(c.Provider)));
    // The default answer has a code block between two plain texts, so it splits into three parts
    // and the middle one is the SQL with its line break and indent kept.
    ASSERT_EQ(reply.Parts.size(), 3);
    EXPECT_EQ(reply.Parts[1], u"code(sql):SELECT name\n  FROM customers;"_s);
    // The answer's time must be strictly later than the request's, so sorting by time cannot swap
    // the two.
    EXPECT_GT(reply.Time, request.Time);
    EXPECT_EQ(Loaded(session), (QList<TDeverirHandle>{seen.front().Message, Completed(seen)}));

    // The second request carries the first one and its answer, and the configuration's settings.
    Send(session, u"And their orders?"_s);
    ASSERT_EQ(NamesOf(TakeSeen()), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
    // The service keeps the requests it received in order, so the last one is the second question.
    // Its body must hold the first question, its answer, the new question and the configuration's
    // instructions, with the first question before the second.
    const TAIProviderRequest sent = FService.Requests().back();
    const QByteArray body = sent.Body;
    EXPECT_TRUE(body.contains("Which customers are there?"));
    EXPECT_TRUE(body.contains("FROM customers;"));
    EXPECT_TRUE(body.contains("And their orders?"));
    EXPECT_TRUE(body.contains("Answer in short sentences."));
    EXPECT_TRUE(body.indexOf("Which customers") < body.indexOf("And their orders?"));
    if (*c.TokensField)
      EXPECT_TRUE(body.contains(c.TokensField)) << body.toStdString();
    EXPECT_TRUE(body.contains("0.4")) << body.toStdString();
    // Two questions with an answer each: sending the history along must not add copies of it to
    // the session.
    EXPECT_EQ(Loaded(session).size(), 4);
  }
}

// Every failure ends the request with an Error message that names it and never the key, keeps
// what had arrived, and the session answers the next request; a retry replaces the error.
TEST_F(AIChat, EachFailureEndsAsAnErrorThatARetryReplaces)
{
  // Shortens the wait for the Stalled case, in which the provider falls silent and the request
  // ends only when the stall time has passed.
  Engine::SetAIStallSeconds(1);
  const QStringList pieces = TAIProviderTestService::DefaultAnswer();
  // Text is a part of the error that must appear, and KeptPieces is how many pieces of the default
  // answer arrive before the fault. With 2, the partial answer must equal the first two pieces
  // joined; with 0, it must be empty.
  const struct {
    TAIProviderFault Fault;
    const char* Text;
    int KeptPieces;
  } cases[] = {
    {TAIProviderFault::Unauthorized, "The AI provider refused the API key (401).", 0},
    {TAIProviderFault::RateLimited, "(429)", 0},
    {TAIProviderFault::ServerError, "The AI provider had an internal error (500).", 0},
    {TAIProviderFault::MalformedPiece, "could not be read", 1},
    {TAIProviderFault::Dropped, "broke off before the answer was complete", 2},
    {TAIProviderFault::Stalled, "stopped answering", 2},
    {TAIProviderFault::OversizedPiece, "larger than 1 MB", 1},
  };
  const TDeverirHandle config = AddConfig(AIAssistantProviderOpenAI_Compatible, u"Local"_s);
  const TDeverirHandle session = CCDeverir->aiAssistantAddSession(QString(), config);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The fault applies to the next request alone, which is why the retry further down gets a full
    // answer without any reset. All cases share one session, so each also shows that an earlier
    // failure does not block it.
    FService.FailNext(c.Fault);
    Send(session, u"Which customers are there?"_s);
    const QList<TSeen> seen = TakeSeen();
    ASSERT_EQ(NamesOf(seen), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
    const TDeverirHandle error = Completed(seen);
    const TShownMessage shown = Shown(error);
    EXPECT_EQ(shown.Type, AIAssistantChatMessageTypeError);
    EXPECT_TRUE(shown.Raw.contains(QString::fromUtf8(c.Text))) << shown.Raw.toStdString();
    EXPECT_FALSE(shown.Raw.contains(QString::fromLatin1(TestKey)));
    EXPECT_EQ(shown.Partial, pieces.mid(0, c.KeptPieces).join(QString()));
    // An Error counts as cut only if part of an answer is there to be cut. When the provider
    // refuses at once, as with 401, there is no partial text and the state stays complete.
    EXPECT_EQ(shown.State, c.KeptPieces ? AIAssistantChatAnswerCut : AIAssistantChatAnswerComplete);

    std::thread retry([&] { CCDeverir->aiAssistantRetry(session, error, 0); });
    retry.join();
    const QList<TSeen> retried = TakeSeen();
    // The error is taken out before the retry is announced, so a panel does not show both.
    // RetryStarted carries the original request message: the retry answers it again and does not
    // add a second copy of the question.
    ASSERT_EQ(NamesOf(retried), (QStringList{u"MessageDeleted"_s, u"RetryStarted"_s, u"RetryCompleted"_s}));
    EXPECT_EQ(retried[0].Message, error);
    EXPECT_EQ(retried[1].Message, seen.front().Message);
    EXPECT_EQ(Shown(Completed(retried)).Type, AIAssistantChatMessageTypeResponse);
    EXPECT_EQ(Loaded(session).back(), Completed(retried));
    EXPECT_FALSE(Loaded(session).contains(error));
  }
  // The database holds the requests and their answers, no error.
  Restart();
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  ASSERT_EQ(sessions.size(), 1);
  QList<TDeverirHandle> history;
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[0], history);
  // Seven cases leave one request and one answer each, 14 messages, with requests at the even
  // places. The errors and retries add nothing. That is less than one part of the history, so a
  // single fetch brings all of it.
  ASSERT_EQ(history.size(), 2 * qsizetype(std::size(cases)));
  for (qsizetype i = 0; i < history.size(); ++i)
    EXPECT_EQ(Shown(history[i]).Type, i % 2 ? AIAssistantChatMessageTypeResponse : AIAssistantChatMessageTypeRequest);
}

TEST_F(AIChat, StopEndsTheAnswerAtOnceAndKeepsWhatArrived)
{
  const TDeverirHandle session = CCDeverir->aiAssistantAddSession(
    QString(), AddConfig(AIAssistantProviderAnthropic, u"Messages"_s));
  // The provider sends two pieces and then falls silent, which holds the answer at a known length
  // while the test stops it.
  FService.FailNext(TAIProviderFault::Stalled);
  std::thread worker([&] { CCDeverir->aiAssistantSendRequest(session, u"Which customers are there?"_s, 0); });
  const QString firstTwo = TAIProviderTestService::DefaultAnswer().mid(0, 2).join(QString());
  // Stop must wait until both pieces are in, or the kept text would depend on timing. The request
  // runs on a worker because the call returns only when the answer has ended.
  ASSERT_TRUE(PollUntil([&] { return CCDeverir->aiAssistantObtainLatestRawMessage(session) == firstTwo; }));
  std::thread([&] { CCDeverir->aiAssistantCancelRequest(session); }).join();
  worker.join();
  const QList<TSeen> seen = TakeSeen();
  ASSERT_EQ(NamesOf(seen), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
  // A stopped answer is a Response and not an Error: what arrived is its whole text, and only the
  // state tells that the user ended it.
  const TShownMessage stopped = Shown(Completed(seen));
  EXPECT_EQ(stopped.Type, AIAssistantChatMessageTypeResponse);
  EXPECT_EQ(stopped.State, AIAssistantChatAnswerStopped);
  EXPECT_EQ(stopped.Raw, firstTwo);
  EXPECT_EQ(CCDeverir->aiAssistantObtainLatestRawMessage(session), firstTwo);
  // The session goes on.
  Send(session, u"Again, please."_s);
  EXPECT_EQ(Shown(Completed(TakeSeen())).State, AIAssistantChatAnswerComplete);
}

// A key with a line break would end its header line and start another; it never leaves the
// program, and the chat names the configuration.
TEST_F(AIChat, AKeyWithAControlCharacterIsNeverSent)
{
  // A CR LF pair, a single line feed, a null character and a tab. The null character is joined in
  // as a QChar, so the QString holds it in the middle of the key.
  const QString keys[] = {u"sk-abc\r\nX-Injected: 1"_s, u"sk-abc\ndef"_s, u"sk-abc"_s + QChar(0) + u"def"_s,
                          u"sk-abc\tdef"_s};
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    // Counted before the chat request, the connection test and the list of models, and compared
    // after all three. An equal count shows that none of them reached the provider, which an error
    // text alone would not prove.
    const qsizetype before = FService.Requests().size();
    const TDeverirHandle session =
      CCDeverir->aiAssistantAddSession(QString(), AddConfig(AIAssistantProviderOpenAI_Compatible, u"Keyed"_s, key));
    Send(session, u"Which customers are there?"_s);
    const TShownMessage error = Shown(Completed(TakeSeen()));
    EXPECT_EQ(error.Type, AIAssistantChatMessageTypeError);
    EXPECT_TRUE(error.Raw.startsWith(u"The API key of the AI configuration \"Keyed\" holds a line break"_s))
      << error.Raw.toStdString();

    // These two calls are given the key directly and know no configuration, so they return the
    // general text, while the chat's error above names "Keyed".
    QString problem;
    EXPECT_EQ(AIAssistantTestModelConnection(AIAssistantProviderOpenAI_Compatible, FService.Host(), key,
                                             u"test-model"_s, problem),
              AIAssistantTestModelConnectionError);
    EXPECT_EQ(problem, Engine::AIKeyControlCharacterText());
    QStringList models;
    EXPECT_FALSE(AIAssistantObtainModels(AIAssistantProviderOpenAI_Compatible, FService.Host(), key, models, problem));
    EXPECT_EQ(problem, Engine::AIKeyControlCharacterText());
    EXPECT_EQ(FService.Requests().size(), before);
  }
}

TEST_F(AIChat, SessionsSurviveARestartAndAreRenamedForkedClearedDeletedAndSearched)
{
  const TDeverirHandle config = AddConfig(AIAssistantProviderOllama, u"Local"_s);
  // A session added without a name is called "Chat" with a number. "Orders" does not use one up,
  // so the third session is "Chat 2" and not "Chat 3".
  const TDeverirHandle first = CCDeverir->aiAssistantAddSession(QString(), config);
  const TDeverirHandle second = CCDeverir->aiAssistantAddSession(u"Orders"_s, config);
  const TDeverirHandle third = CCDeverir->aiAssistantAddSession(QString(), config);
  EXPECT_EQ(SessionName(first), u"Chat 1"_s);
  EXPECT_EQ(SessionName(third), u"Chat 2"_s);
  // The answers are worded so that the number of times "customer" occurs is known for the search
  // below. The sending order matters too, because the sessions are listed by their last change.
  FService.SetAnswer({u"Customers live in the customers table."_s});
  Send(first, u"Where are the customers?"_s);
  FService.SetAnswer({u"Orders are in orders; each order names its customer twice: customer id and customer "
                      "name."_s});
  Send(second, u"Where are the orders?"_s);
  FService.SetAnswer({u"No."_s});
  Send(third, u"Nothing about them."_s);
  TakeSeen();

  Restart();
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  ASSERT_EQ(sessions.size(), 3);
  // The one changed last first.
  EXPECT_EQ(SessionName(sessions[0]), u"Chat 2"_s);
  EXPECT_EQ(SessionName(sessions[1]), u"Orders"_s);
  EXPECT_EQ(SessionName(sessions[2]), u"Chat 1"_s);
  EXPECT_EQ(CCDeverir->aiAssistantObtainLatestRawMessage(sessions[2]), u"Customers live in the customers table."_s);

  // Search across the sessions: one hit per occurrence inside a message.
  QList<TDeverirHandle> hits;
  // The search ignores case. "Where are the customers?" gives one hit, "Customers live in the
  // customers table." gives two and the answer in "Orders" gives three, so six in all; "Chat 2"
  // has none. In the texts built below, 2 stands for a request, 3 for a response, and the last
  // number counts the hits within one message from 0.
  CCDeverir->aiAssistantSearchAllSessions(u"customer"_s, hits);
  QStringList found;
  for (const TDeverirHandle hit : hits) {
    const TDeverirHandle map = CCDeverir->variantAsMap(hit);
    const auto session = static_cast<TDeverirHandle>(
      reinterpret_cast<uintptr_t>(CCDeverir->variantAsWeakPointer(CCDeverir->variantMapGet(map, u"session"_s))));
    found.append(u"%1/%2/%3"_s.arg(SessionName(session))
                   .arg(CCDeverir->variantMapGetInt(map, u"message_type_id"_s))
                   .arg(CCDeverir->variantMapGetInt(map, u"found_idx"_s)));
    EXPECT_GT(CCDeverir->variantMapGetInt64(map, u"unix_timestamp"_s), 0);
    // The hits are variants that belong to the caller, so each is deleted once its fields have
    // been read.
    CCDeverir->variantDelete(hit);
  }
  // Sorted so that the comparison does not depend on the order in which the hits come.
  found.sort();
  EXPECT_EQ(found, (QStringList{u"Chat 1/2/0"_s, u"Chat 1/3/0"_s, u"Chat 1/3/1"_s, u"Orders/3/0"_s,
                                u"Orders/3/1"_s, u"Orders/3/2"_s}));

  // Rename (a new name is told, the same one is not), fork at the first answer, clear and delete.
  EXPECT_TRUE(CCDeverir->aiAssistantUpdateSession(sessions[2], u"Customers"_s, 0));
  // Setting the same name again still succeeds but posts nothing, so the two calls leave a single
  // notification.
  EXPECT_TRUE(CCDeverir->aiAssistantUpdateSession(sessions[2], u"Customers"_s, 0));
  const QList<TSeen> renamed = TakeSeen();
  ASSERT_EQ(NamesOf(renamed), QStringList{u"ChatSessionTitleChanged"_s});
  // A title change is posted without a subject, so an observer registered for one session must not
  // expect it.
  EXPECT_EQ(renamed[0].Subject, 0u);
  QList<TDeverirHandle> history;
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[2], history);
  ASSERT_EQ(history.size(), 2);
  // The fork takes the history up to and including the message given. history[0] is the question,
  // so the new session holds that alone, without its answer.
  const TDeverirHandle fork = CCDeverir->aiAssistantFork(sessions[2], history[0]);
  ASSERT_NE(fork, 0u);
  // Renaming the first session to "Customers" freed its old name, and the fork takes it. "Chat 2"
  // still exists at this point.
  EXPECT_EQ(SessionName(fork), u"Chat 1"_s);
  // The original ends with a note that leads to the fork, after what was loaded.
  const QList<TSeen> told = TakeSeen();
  ASSERT_EQ(NamesOf(told), QStringList{u"SessionForked"_s});
  EXPECT_EQ(told[0].Subject, sessions[2]);
  // The note follows the last loaded message, not the one the fork was made at: the original keeps
  // its whole history and the note is added at its end.
  EXPECT_EQ(told[0].Previous, history[1]);
  EXPECT_EQ(Loaded(sessions[2]), (QList<TDeverirHandle>{history[0], history[1], told[0].Message}));
  const TShownMessage note = Shown(told[0].Message);
  EXPECT_EQ(note.Type, AIAssistantChatMessageTypeSystemMessage);
  EXPECT_EQ(note.Raw, u"The conversation continues in \"Chat 1\"."_s);
  EXPECT_GT(note.Time, Shown(history[1]).Time);
  {
    TCMAIAssistantChatMessage wrapper;
    wrapper.setCCHandle(told[0].Message);
    const TCMReadAccess access(wrapper);
    ASSERT_EQ(wrapper.GetMessageValueCount(), 1u);
    TCMAIAssistantChatMessageValue value;
    value.setCCHandle(wrapper.GetMessageValue(0));
    const TCMReadAccess valueAccess(value);
    // The note's single value carries a map as its meta, and the entry "dst_session" points to the
    // fork. This is what lets a panel turn the note into a link to the new session.
    const TDeverirHandle meta = CCDeverir->variantAsMap(value.GetValueMeta());
    EXPECT_EQ(static_cast<TDeverirHandle>(
                reinterpret_cast<uintptr_t>(CCDeverir->variantMapGetWeakPointer(meta, u"dst_session"_s))),
              fork);
  }
  QList<TDeverirHandle> forked;
  CCDeverir->aiAssistantFetchChatHistoryCached(fork, forked);
  ASSERT_EQ(forked.size(), 1);
  EXPECT_EQ(Shown(forked[0]).Raw, u"Where are the customers?"_s);
  // Clearing removes the messages but keeps the session, which must still be listed after the
  // restart below.
  EXPECT_TRUE(CCDeverir->aiAssistantClearSession(sessions[1]));
  EXPECT_TRUE(Loaded(sessions[1]).isEmpty());
  EXPECT_TRUE(CCDeverir->aiAssistantObtainLatestRawMessage(sessions[1]).isEmpty());
  EXPECT_TRUE(CCDeverir->aiAssistantDeleteSession(sessions[0]));

  Restart();
  CCDeverir->aiAssistantObtainSessions(sessions);
  QStringList names;
  for (const TDeverirHandle session : sessions)
    names.append(SessionName(session));
  // The latest change again comes first: "Orders" was cleared after the fork "Chat 1" was made,
  // and "Customers" was renamed before that. "Chat 2" was deleted and must not come back.
  EXPECT_EQ(names, (QStringList{u"Orders"_s, u"Chat 1"_s, u"Customers"_s}));
  // Opening the database and listing the sessions posts nothing, neither an error nor a repeat of
  // earlier changes.
  EXPECT_TRUE(TakeSeen().isEmpty());
}

// The history comes in parts, the newest first, until an empty part says the start is reached;
// a search before the oldest loaded message loads from the match on.
TEST_F(AIChat, OlderHistoryComesInPartsAndASearchLoadsUpToItsMatch)
{
  // The messages are written straight into the database, so the facade is closed first. The store
  // lives in its own block and is gone before the facade opens the same file.
  CloseContext();
  {
    Engine::TAISessionStore store(FFolder.filePath(u"chats.sqlite"_s));
    ASSERT_TRUE(store.Open());
    const std::optional<Engine::TAIStoredSession> session = store.AddSession(u"Long"_s, {});
    ASSERT_TRUE(session);
    for (int i = 0; i < 120; ++i) {
      Engine::TAIStoredMessage message;
      message.Kind = i % 2 ? Engine::TAIMessageKind::Response : Engine::TAIMessageKind::Request;
      // Message 7 is the only one with the word searched for. It lies in the last 20 messages to
      // be loaded, so the search has to reach past what the fetches brought in.
      message.Text = i == 7 ? u"the needle is here"_s : u"message %1"_s.arg(i);
      // The times rise by one with each message, so the order of the history is settled.
      message.Created = 1000 + i;
      ASSERT_TRUE(store.AddMessage(session->Uuid, message));
    }
  }
  OpenContext();
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  ASSERT_EQ(sessions.size(), 1);
  QList<TDeverirHandle> part;
  // The 120 messages come in parts of at most 50: first 70 to 119, then 20 to 69. Each call fills
  // the list anew with the part it added, while Loaded keeps growing.
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[0], part);
  ASSERT_EQ(part.size(), 50);
  EXPECT_EQ(Shown(part.front()).Raw, u"message 70"_s);
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[0], part);
  ASSERT_EQ(part.size(), 50);
  EXPECT_EQ(Shown(part.front()).Raw, u"message 20"_s);
  EXPECT_EQ(Shown(Loaded(sessions[0]).back()).Raw, u"message 119"_s);

  // A search without a match returns false and loads nothing. The next search shows it: it still
  // starts from message 20 and brings in exactly 7 to 19.
  QList<TDeverirHandle> found;
  EXPECT_FALSE(CCDeverir->aiAssistantSearchBeforeMessage(sessions[0], Loaded(sessions[0]).front(), u"missing"_s,
                                                         true, found));
  EXPECT_TRUE(found.isEmpty());
  ASSERT_TRUE(CCDeverir->aiAssistantSearchBeforeMessage(sessions[0], Loaded(sessions[0]).front(), u"needle"_s, true,
                                                        found));
  ASSERT_EQ(found.size(), 13); // messages 7 to 19
  EXPECT_EQ(Shown(found.front()).Raw, u"the needle is here"_s);
  EXPECT_EQ(Loaded(sessions[0]).front(), found.front());
  // Nothing older holds it any more.
  EXPECT_FALSE(
    CCDeverir->aiAssistantSearchBeforeMessage(sessions[0], Loaded(sessions[0]).front(), u"needle"_s, true, found));
  // Only messages 0 to 6 are left, so this part has 7 and the one after it is empty. The parts add
  // up: 50 + 50 + 13 + 7 = 120.
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[0], part);
  EXPECT_EQ(part.size(), 7);
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions[0], part);
  EXPECT_TRUE(part.isEmpty());
  EXPECT_EQ(Loaded(sessions[0]).size(), 120);
}

// A damaged chat database fails with a text that names the file; nothing else is touched.
TEST_F(AIChat, ADamagedChatDatabaseIsNamedInTheError)
{
  // Closed first, so the file is not in use while it is overwritten. Opening it for writing cuts
  // it to nothing, and the bytes written hold no SQLite header.
  CloseContext();
  QFile file(FFolder.filePath(u"chats.sqlite"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(8192, 'x'));
  file.close();
  OpenContext();
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  EXPECT_TRUE(sessions.isEmpty());
  // With no usable database a session cannot be added, and the caller learns it from the handle 0.
  EXPECT_EQ(CCDeverir->aiAssistantAddSession(QString(), 0), 0u);
  // Nothing was taken since the facade reopened, so the error is found whether opening, listing or
  // adding posted it. The test asks for at least one and does not fix how many.
  const QList<TSeen> seen = TakeSeen();
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.front().Name, u"CSAIAssistantCenterSaveLoadError"_s);
  EXPECT_TRUE(seen.front().Arrived.contains(u"chats.sqlite is damaged"_s)) << seen.front().Arrived.toStdString();
}

// A handler that hands its work to the main thread and waits for it (Synchronize) while the main
// thread calls the engine: the engine posts with no lock held, so neither waits for the other.
std::promise<void>* StartedSeen = nullptr;
// Set by the test before the worker starts and waited on by the handler. It is the only thing that
// lets the handler go on before its time limit.
std::shared_future<void> MainThreadDone;

void WaitForTheMainThread(void*, void*, const char*, const char* name, TDeverirHandle, void*, void*)
{
  // Compares the characters of the name, not the pointers. Once StartedSeen has been cleared the
  // handler returns at once.
  if (std::string_view(name) != "CSAIAssistantCenterRequestStarted" || !StartedSeen)
    return;
  // Clears the pointer before fulfilling the promise, so a further notification cannot fulfil it
  // twice, which would throw, or reach a promise that went with the test.
  std::exchange(StartedSeen, nullptr)->set_value();
  // The wait has a limit, so if the main thread did get stuck on the engine, the handler would let
  // go in the end and the test would not hang forever.
  MainThreadDone.wait_for(GenerousBound);
}

TEST_F(AIChat, TheMainThreadCallsTheEngineWhileAHandlerWaitsForIt)
{
  const TDeverirHandle session =
    CCDeverir->aiAssistantAddSession(QString(), AddConfig(AIAssistantProviderOllama, u"Local"_s));
  // A second center beside the fixture's, so Record still collects the names checked at the end.
  // Its observer is bound to this session and does not react to others.
  const TDeverirHandle blocking = LibCC::notificationCenterCreate(FFacade->Handle(), WaitForTheMainThread);
  LibCC::notificationCenterAddObserver(blocking, this, this, "On", "CSAIAssistantCenterRequestStarted", session,
                                       nullptr);
  std::promise<void> started, done;
  StartedSeen = &started;
  MainThreadDone = done.get_future().share();
  std::thread worker([&] { CCDeverir->aiAssistantSendRequest(session, u"Which customers are there?"_s, 0); });
  // From here the worker is known to be inside the handler, in the middle of posting, which is the
  // moment the calls below have to work in.
  ASSERT_EQ(started.get_future().wait_for(GenerousBound), std::future_status::ready);
  // Every call the chat panel makes on the main thread answers while the poster waits.
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  EXPECT_EQ(sessions, QList<TDeverirHandle>{session});
  // No answer has begun, so the latest message is still the question, and it is the only one in
  // the session.
  EXPECT_EQ(CCDeverir->aiAssistantObtainLatestRawMessage(session), u"Which customers are there?"_s);
  QList<TDeverirHandle> older;
  CCDeverir->aiAssistantFetchChatHistoryCached(session, older);
  EXPECT_TRUE(older.isEmpty());
  EXPECT_EQ(Loaded(session).size(), 1);
  CCDeverir->aiAssistantSetAttachObjects(session, {}, true, true, true);
  EXPECT_FALSE(CCDeverir->aiAssistantClearSession(session)); // it waits for an answer
  // Releases the handler before the join. The other way round, the join would wait for a worker
  // that is itself waiting for this.
  done.set_value();
  worker.join();
  EXPECT_EQ(NamesOf(TakeSeen()), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
  // The observer is removed and the center freed while the fixture and the promises it refers to
  // still exist.
  LibCC::notificationCenterRemoveAllObserver(blocking, this);
  LibCC::notificationCenterFree(blocking);
}

// A SQLite connection of the local project on a file made by statements.
TDeverirHandle SqliteConnection(TDeverirHandle context, const QString& file, const QStringList& statements)
{
  return AddLocalSqliteConnection(context, u"Shop"_s, file, statements);
}

// The schema and its tables as the attach-schema dialog hands them over.
struct TShopSchema {
  TDeverirHandle Main = 0;
  TDeverirHandle Orders = 0;
};

TShopSchema ShopSchema(TDeverirHandle context, TDeverirHandle server)
{
  // The object tree is filled step by step: the server's children must be fetched before its
  // databases can be read, and the tables before those of the schema can. EXPECT is used because
  // ASSERT can only leave a function that returns nothing. Orders stays 0 if there is no table of
  // that name, as with the wide schema below.
  TShopSchema shop;
  EXPECT_TRUE(Engine::FetchServerChildren(context, server));
  const Engine::TObjectList databases = Engine::ReadChildren(server, Engine::ServerChildrenPropertyOf(server));
  EXPECT_EQ(databases.size(), 1u);
  shop.Main = databases.empty() ? 0 : databases.front();
  EXPECT_TRUE(Engine::FetchTables(context, shop.Main, 1));
  for (const TDeverirHandle table : Engine::ReadChildren(shop.Main, Engine::SqliteProp::SchemaTables))
    if (Engine::ReadText(table, 0) == u"orders"_s)
      shop.Orders = table;
  return shop;
}

// Two tables and a view, with a primary key over two columns and a foreign key, so that each kind
// of line the schema text can hold has an example.
const QStringList ShopStatements = {
  u"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"_s,
  u"CREATE TABLE orders (id INTEGER, line INTEGER, customer_id INTEGER REFERENCES customers (id), total REAL, "
  "PRIMARY KEY (id, line))"_s,
  u"CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100"_s,
};

// The attached schema is read from the connection when the request goes out and reaches the
// provider's instructions as the Advanced options say; the request keeps what was sent.
TEST_F(AIChat, AnAttachedSchemaIsReadFromTheConnectionIntoTheRequest)
{
  const TDeverirHandle context = FFacade->Handle();
  const TDeverirHandle server = SqliteConnection(context, FFolder.filePath(u"shop.sqlite"_s), ShopStatements);
  const TShopSchema shop = ShopSchema(context, server);
  ASSERT_NE(shop.Orders, 0u);
  const TDeverirHandle session =
    CCDeverir->aiAssistantAddSession(QString(), AddConfig(AIAssistantProviderOpenAI_Compatible, u"Local"_s));

  // The line expected with all options on: columns with their types, then the primary key, then
  // the foreign key. Constraints such as NOT NULL are not part of it, so customers shows plain
  // "name TEXT".
  const QString orders = u"- table orders: id INTEGER, line INTEGER, customer_id INTEGER, total REAL; primary key "
                         "(id, line); foreign key (customer_id) references customers (id)"_s;
  // Each row is what the dialog passes and what must and must not be sent. Without types, "id
  // INTEGER" becomes "id"; without foreign keys the word "customers" has no place in the line for
  // orders, since customer_id does not contain it.
  const struct {
    QList<TDeverirHandle> Objects;
    bool Types, PrimaryKeys, ForeignKeys;
    QStringList Sent;
    QStringList Absent;
  } cases[] = {
    {{shop.Main},
     true,
     true,
     true,
     {u"Schema \"main\":"_s, u"- table customers: id INTEGER, name TEXT; primary key (id)"_s, orders,
      u"- view big_orders: id INTEGER, total REAL"_s},
     {}},
    {{shop.Orders},
     false,
     true,
     false,
     {u"- table orders: id, line, customer_id, total; primary key (id, line)"_s},
     {u"INTEGER"_s, u"foreign key"_s, u"customers"_s}},
    {{shop.Orders}, true, false, true, {u"foreign key (customer_id) references customers (id)"_s}, {u"primary key"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sent.front().toStdString());
    CCDeverir->aiAssistantSetAttachObjects(session, c.Objects, c.Types, c.PrimaryKeys, c.ForeignKeys);
    const QString instructions = CCDeverir->aiAssistantObtainAssistantProperties(session);
    // The configuration's own instructions come first and the schema follows them.
    EXPECT_TRUE(instructions.startsWith(u"Answer in short sentences."_s)) << instructions.toStdString();
    Send(session, u"Which customers order most?"_s);
    const QList<TSeen> seen = TakeSeen();
    ASSERT_EQ(NamesOf(seen), (QStringList{u"RequestStarted"_s, u"RequestCompleted"_s}));
    const QString body = QString::fromUtf8(FService.Requests().back().Body);
    const QString attached = Shown(seen.front().Message).Attachment;
    for (const QString& line : c.Sent) {
      EXPECT_TRUE(instructions.contains(line)) << line.toStdString();
      EXPECT_TRUE(attached.contains(line)) << attached.toStdString();
      // The body is JSON, where a quote inside a text is escaped, so Schema "main": has to be
      // looked for with a backslash before each quote.
      EXPECT_TRUE(body.contains(QString(line).replace(u'"', u"\\\""_s))) << body.toStdString();
    }
    // Checked in the attachment alone: the body also holds the question, which itself contains
    // "customers".
    for (const QString& word : c.Absent)
      EXPECT_FALSE(attached.contains(word)) << word.toStdString();
  }
  // Detached, nothing goes with the request.
  CCDeverir->aiAssistantSetAttachObjects(session, {}, true, true, true);
  // The earlier questions go along as history, yet the body holds no "Schema": a schema is sent
  // with its own request and is not repeated from the history.
  Send(session, u"And now?"_s);
  EXPECT_TRUE(Shown(TakeSeen().front().Message).Attachment.isEmpty());
  EXPECT_FALSE(FService.Requests().back().Body.contains("Schema"));
}

// A schema whose text passes the bound is not sent: the request ends with an Error that says so.
TEST_F(AIChat, AnAttachedSchemaTooLargeIsNotSent)
{
  QStringList statements;
  // Makes the schema pass the bound by its names alone: 20 tables with 80 columns of more than 200
  // characters each are over 320,000 characters, while 256 KB is 262,144 bytes.
  const QString column = QString(200, u'c');
  for (int table = 0; table < 20; ++table) {
    QStringList columns;
    for (int i = 0; i < 80; ++i)
      columns.append(u"%1_%2 TEXT"_s.arg(column).arg(i));
    statements.append(u"CREATE TABLE t%1 (%2)"_s.arg(table).arg(columns.join(u", "_s)));
  }
  const TDeverirHandle context = FFacade->Handle();
  const TShopSchema wide =
    ShopSchema(context, SqliteConnection(context, FFolder.filePath(u"wide.sqlite"_s), statements));
  const TDeverirHandle session =
    CCDeverir->aiAssistantAddSession(QString(), AddConfig(AIAssistantProviderOpenAI_Compatible, u"Local"_s));
  CCDeverir->aiAssistantSetAttachObjects(session, {wide.Main}, true, true, true);
  // The size is checked before anything is sent, so the service must have received no further
  // request once the error is there.
  const qsizetype before = FService.Requests().size();
  Send(session, u"Describe these tables."_s);
  const TShownMessage error = Shown(Completed(TakeSeen()));
  EXPECT_EQ(error.Type, AIAssistantChatMessageTypeError);
  EXPECT_TRUE(error.Raw.startsWith(u"The attached schemas come to more than 256 KB"_s)) << error.Raw.toStdString();
  EXPECT_EQ(FService.Requests().size(), before);
}

// Needs no facade, since the split works on a text alone. Code is written here as
// "[language]text", with empty brackets where the fence names no language.
TEST(AIChatParts, FencedCodeBlocksAreSplitFromThePlainText)
{
  using Engine::AIChatParts;
  // The line breaks next to a fence belong to neither side: "Before\n" gives "Before" and the code
  // ends without one. A fence may be indented, as by three spaces in the last row, or have blanks
  // after it, but backticks in the middle of a line open nothing.
  const struct {
    QString Text;
    QStringList Parts;
  } cases[] = {
    {u"Only words."_s, {u"Only words."_s}},
    {u"Before\n```sql\nSELECT 1;\n```\nAfter"_s, {u"Before"_s, u"[sql]SELECT 1;"_s, u"After"_s}},
    {u"```\nplain code\n```"_s, {u"[]plain code"_s}},
    // An answer cut inside a block still shows what arrived of it as code.
    {u"Look:\n```python\nprint(1)\n"_s, {u"Look:"_s, u"[python]print(1)"_s}},
    // A longer fence keeps a shorter one inside it.
    {u"````md\n```sql\nx\n```\n````"_s, {u"[md]```sql\nx\n```"_s}},
    {u"~~~js\na()\n~~~\ntext ``` inline"_s, {u"[js]a()"_s, u"text ``` inline"_s}},
    // Only a run of the fence's own character, as long or longer, closes it: lines of the other
    // character or of a shorter run stay code.
    {u"~~~\n```\nx\n~~~~ \nafter"_s, {u"[]```\nx"_s, u"after"_s}},
    {u"```sql\na\n  ``\n   ```\nz"_s, {u"[sql]a\n  ``"_s, u"z"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    QStringList parts;
    for (const Engine::TAIChatPart& part : AIChatParts(c.Text))
      parts.append(part.Code ? u"[%1]"_s.arg(part.Language) + part.Text : part.Text);
    EXPECT_EQ(parts, c.Parts);
  }
}

} // namespace chat_test
