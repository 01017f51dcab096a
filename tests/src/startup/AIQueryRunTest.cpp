// Saved AI Actions run through the facade against the tests' provider on loopback: the request
// holds the action's task and exactly the inputs handed over, the answer comes back as a result
// whose session holds the request and the answer in parts, a failure is posted with its reason
// and no result, a stopped run gives neither, a result continues as a chat session.
#include "ai/AIAssistantQueryUserInfo.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "startup/DeverirInitialization.h"
#include "model/CMAIAssistantChat.h"
#include "model/CMAIAssistantConfig.h"
#include "model/CMAIAssistantQuery.h"
#include "model/CMOptions.h"
#include "startup/EngineCallbacks.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIClient.h"
#include "ai/EngineAIQueries.h"
#include "ai/EngineAIQueryRuns.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"
#include "store/EngineVariants.h"

#include "support/AIProviderTestService.h"
#include "support/FacadeContext.h"
#include "support/LocalAIConfig.h"
#include "support/LocalSqliteConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

// Its own namespace: the unity build puts the other chat tests beside it.
namespace query_run_test {

// One notification as the observer callback received it. Tests compare the name, the handle it was
// posted about and, for a failed run, the reason.
struct TPosted {
  QString Name;
  TDeverirHandle Subject = 0;
  // Stays empty except for the failure notification, so a check on its content also shows that a
  // failure was posted.
  QString Text;
};

// Runs go through worker threads while the test thread reads, so the list is touched only under
// this lock. Both stand at namespace scope because the callback is a plain function and ignores
// the pointers it is given.
std::mutex PostedLock;
QList<TPosted> Posted;

// Copies the name and the reason into strings of its own, so the list does not depend on the
// poster's memory afterwards. The payload is read as UTF-8 text for the failure notification
// alone; for another name its type is not assumed.
void Record(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo, void*)
{
  TPosted posted{QString::fromUtf8(name), subject, {}};
  if (posted.Name == u"CSAIAssistantCenterExecuteQueryFailed"_s)
    posted.Text = QString::fromUtf8(static_cast<const char*>(userInfo));
  // Taken only after the strings are built, which keeps the locked part down to the append.
  const std::lock_guard guard(PostedLock);
  Posted.append(posted);
}

// Hands over what was gathered and leaves an empty list in one locked step. A test therefore sees
// just what was posted since the previous call, and a second call in a row gives nothing new.
QList<TPosted> TakePosted()
{
  const std::lock_guard guard(PostedLock);
  return std::exchange(Posted, {});
}

// The keys under which input values are handed to a run. They must agree with the numbers the
// engine reads; 7 has no constant here.
constexpr int32_t SelectedText = 1, AllText = 2, AttachSchemas = 3, ServerVersion = 4, Error = 5, OriginalDDL = 6,
                  IsNewObject = 8;

// An input value as a panel makes it; the run's caller deletes it afterwards.
struct TInput {
  int32_t Kind;
  QString Text;
  // Read only when Kind is IsNewObject; the other kinds use Text.
  bool Flag = false;
};

// Gives each test a fresh folder, facade, provider and notification centre. SetUp opens them and
// writes a configuration aimed at the provider; a test then makes an action with Query, runs it
// with Run and looks at LastTurns, the result and TakePosted.
class AIQueryRun : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    // Saved actions are cleared here as well as in TearDown, so a run that broke off earlier
    // leaves nothing for this test to meet.
    QDir(Engine::AIQueryFolder()).removeRecursively();
    // The chats live in the test's own temporary folder, which is why a test may expect the list
    // of sessions to start empty.
    Engine::SetAIChatFile(FFolder.filePath(u"chats.sqlite"_s));
    FFacade = std::make_unique<TFacadeContext>();
    ASSERT_TRUE(FFacade->IsOpen());
    RegisterEngineCallbacks();
    FCenter = LibCC::notificationCenterCreate(FFacade->Handle(), Record);
    // Only these two names reach the list, so a check that nothing was posted, or exactly one
    // thing, speaks about these two and no others.
    for (const char* name : {"CSAIAssistantCenterExecuteQueryFailed", "ProjectObjectListFetched"})
      LibCC::notificationCenterAddObserver(FCenter, this, this, "On", name, 0, nullptr);
    FConfig = AddConfig();
    // Drops whatever opening the project and writing the configuration have posted, so counting
    // starts at zero.
    TakePosted();
  }
  void TearDown() override
  {
    // The observer goes before the centre, and the centre before the facade whose context it was
    // created with.
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    TCCDeverir::registerCloudHttpTransport(nullptr);
    FFacade.reset();
    Engine::SetAIChatFile({});
    Engine::SetAIStallSeconds(60);
    QDir(Engine::AIQueryFolder()).removeRecursively();
    TakePosted();
  }

  // The user instructions written here are what the first test expects at the very start of the
  // system turn, followed by a blank line.
  TDeverirHandle AddConfig()
  {
    const TDeverirHandle config = AddLocalAIConfig(FFacade->Handle(), FService.Host());
    Engine::TObjectWriter(config).Set(TCMAIAssistantConfig::UserInstructions, u"Answer in short sentences."_s);
    return config;
  }

  // Saves an action in the local project and returns its handle. It also empties the posted list,
  // so call it before the run whose notifications are to be checked, never between that run and
  // the check.
  TDeverirHandle Query(const QString& name, int32_t type, int32_t resultType, const QString& request = {})
  {
    Engine::TAIQueryValues values;
    values.Name = name;
    values.QueryType = type;
    values.ResultType = resultType;
    values.Request = request;
    QString error;
    const TDeverirHandle query = Engine::AddAIQuery(
      FFacade->Handle(), Engine::ContextLocalProjectOf(FFacade->Handle()), values, error);
    // A fatal assertion cannot stand here, because it returns without a value and this function
    // returns a handle. The caller goes on with 0 after the failure is recorded.
    EXPECT_NE(query, 0u) << error.toStdString();
    // What the lists hear of the new action is no part of a run.
    TakePosted();
    return query;
  }

  // Runs on a worker as the panels do, the values made and deleted around the call.
  TDeverirHandle Run(TDeverirHandle query, const QList<TInput>& inputs, TDeverirHandle usingObject = 0)
  {
    // The map walks its keys upwards, so inputs are handed over by kind number however the test
    // lists them. Give each kind once: a second value under the same key would replace the first,
    // which then would not be deleted below.
    QMap<int32_t, TDeverirHandle> values;
    for (const TInput& input : inputs)
      values.insert(input.Kind, input.Kind == IsNewObject ? CCDeverir->variantCreateBool(input.Flag)
                                                          : CCDeverir->variantCreateString(input.Text));
    TDeverirHandle result = 0;
    // The lambda writes to locals by reference, so the join must come before they are read or go
    // out of scope.
    std::thread worker([&] { result = CCDeverir->aiAssistantExecuteQuery(usingObject, query, FConfig, values); });
    worker.join();
    // Deleted only after the join, since the run may read the values until the call has returned.
    for (const TDeverirHandle value : values)
      CCDeverir->variantDelete(value);
    return result;
  }

  // The system and user turns of the last request.
  std::pair<QString, QString> LastTurns() const
  {
    // Needs at least one request at the provider, as back() on an empty list is undefined. Call it
    // after a run that was sent.
    const QJsonArray messages = QJsonDocument::fromJson(FService.Requests().back().Body).object()[u"messages"_s].toArray();
    QString system, user;
    // Both choices are strings, so the conditional names the variable to assign to. A later
    // message of the same role overwrites an earlier one, and any role but system counts as the
    // user's.
    for (const QJsonValue& message : messages)
      (message[u"role"_s].toString() == u"system"_s ? system : user) = message[u"content"_s].toString();
    return {system, user};
  }

  QTemporaryDir FFolder;
  std::unique_ptr<TFacadeContext> FFacade;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FConfig = 0;
  // Built with the fixture and so before SetUp, which lets AddConfig ask for its host. It outlives
  // the facade, which TearDown drops.
  TAIProviderTestService FService;
};

struct TResultRead {
  TDeverirHandle UsingObject = 0;
  TDeverirHandle Query = 0;
  TDeverirHandle Session = 0;
};

// Copies the three handles out while read access is held and lets go of it on return. The handles
// are a snapshot: continuing or freeing the result can make the session handle stale, so read
// again after either.
TResultRead ReadResult(TDeverirHandle handle)
{
  TCMAIAssistantQueryResult result;
  result.setCCHandle(handle);
  const TCMReadAccess access(result);
  return {result.UsginObject(), result.Query(), result.QuerySession()};
}

// The texts of a session's messages: "Request:…", "Response:…" and each value "plain:…" or
// "code(sql):…".
QStringList SessionTexts(TDeverirHandle session)
{
  QStringList texts;
  QList<TDeverirHandle> messages;
  {
    // The handles are gathered in a block of their own, so access to the session has ended before
    // its messages are opened one by one. The values of a message are gathered the same way below.
    TCMAIAssistantChatSession wrapper;
    wrapper.setCCHandle(session);
    const TCMReadAccess access(wrapper);
    for (uint32_t i = 0; i < wrapper.GetChatHistoryCount(); ++i)
      messages.append(wrapper.GetChatHistory(i));
  }
  for (const TDeverirHandle handle : messages) {
    TCMAIAssistantChatMessage message;
    message.setCCHandle(handle);
    QList<TDeverirHandle> values;
    {
      const TCMReadAccess access(message);
      // The raw text comes first and the parts it was split into follow, so a list reads as
      // message, parts, message, parts.
      texts.append((message.GetMessageType() == AIAssistantChatMessageTypeRequest ? u"Request:"_s : u"Response:"_s) +
                   message.GetRawMessage());
      for (uint32_t i = 0; i < message.GetMessageValueCount(); ++i)
        values.append(message.GetMessageValue(i));
    }
    for (const TDeverirHandle handle : values) {
      TCMAIAssistantChatMessageValue value;
      value.setCCHandle(handle);
      const TCMReadAccess access(value);
      const QString text = CCDeverir->variantAsString(value.GetValue());
      // For a code block the meta value holds the language, which gives entries such as
      // "code(sql):SELECT 1".
      texts.append(value.GetValueType() == AIAssistantChatMessageValueTypeCodeBlock
                     ? u"code(%1):"_s.arg(CCDeverir->variantAsString(value.GetValueMeta())) + text
                     : u"plain:"_s + text);
    }
  }
  return texts;
}

// Types 1, 4 and 7 without a request get a task sentence of their own, while type 9 sends the
// request, trimmed. Result type 1 asks for plain language and 2 for a single code block. A server
// is named as the target in type 4 and as the database server in type 9, and an empty version
// leaves the line out. A definition holding three backticks is fenced with four.
TEST_F(AIQueryRun, TheRequestHoldsTheTaskAndExactlyTheInputsHandedOver)
{
  const struct {
    const char* Name;
    int32_t Type;
    int32_t ResultType;
    QString Request;
    QList<TInput> Inputs;
    // The whole user turn, compared exactly, so an input that was not handed over would show up as
    // a difference.
    QString User;
    // Only a fragment of the system turn, which also holds the user instructions.
    QString AnswerForm;
  } cases[] = {
    {"explain the selection",
     1,
     1,
     {},
     {{SelectedText, u"SELECT 1"_s}},
     u"Explain what this SQL does.\n\nSelected text:\n```sql\nSELECT 1\n```"_s,
     u"Answer in plain language"_s},
    {"convert the whole text to a server",
     4,
     2,
     {},
     {{AllText, u"SELECT TOP 3 * FROM t"_s}, {ServerVersion, u" PostgreSQL 16.2 "_s}},
     u"Convert this SQL to the target database.\n\nWhole text:\n```sql\nSELECT TOP 3 * FROM t\n```\n\n"
     "Target database: PostgreSQL 16.2"_s,
     u"one fenced code block and nothing else"_s},
    {"a custom action on an error of a server",
     9,
     1,
     u"  Why does this fail?  "_s,
     {{ServerVersion, u"SQLite 3.45.1"_s}, {Error, u"no such table: t"_s}},
     u"Why does this fail?\n\nDatabase server: SQLite 3.45.1\n\nError message:\n```\nno such table: t\n```"_s,
     u"Answer in plain language"_s},
    {"a comment for a new object, its definition fenced past its own backticks",
     7,
     2,
     {},
     {{OriginalDDL, u"CREATE TABLE \"a```b\" (id INT)"_s}, {IsNewObject, {}, true}},
     u"Write a comment for this database object.\n\nOriginal definition:\n````sql\nCREATE TABLE \"a```b\" (id INT)\n"
     "````\n\nThe object is new: it is not in the database yet."_s,
     u"one fenced code block and nothing else"_s},
    {"an existing object, no server known",
     9,
     2,
     u"Suggest an index."_s,
     {{ServerVersion, {}}, {IsNewObject, {}, false}},
     u"Suggest an index.\n\nThe object exists in the database: the definition changes it."_s,
     u"one fenced code block and nothing else"_s},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDeverirHandle query = Query(u"Action %1"_s.arg(++index), c.Type, c.ResultType, c.Request);
    const TDeverirHandle result = Run(query, c.Inputs);
    ASSERT_NE(result, 0u);
    const auto [system, user] = LastTurns();
    EXPECT_EQ(user, c.User);
    EXPECT_TRUE(system.startsWith(u"Answer in short sentences.\n\n"_s)) << system.toStdString();
    EXPECT_TRUE(system.contains(c.AnswerForm)) << system.toStdString();
    // No case hands over a schema, so the system turn must not speak of attached objects.
    EXPECT_FALSE(system.contains(u"attached"_s));
    // The result belongs to the caller and stays until it is freed.
    CCDeverir->aiAssistantFreeQueryResult(result);
  }
  const QList<TPosted> posted = TakePosted();
  EXPECT_TRUE(std::none_of(posted.begin(), posted.end(), [](const TPosted& p) { return p.Name.endsWith(u"Failed"_s); }));
}

TEST_F(AIQueryRun, TheResultHoldsTheRunAndItsSessionContinuesAsAChat)
{
  const TDeverirHandle query = Query(u"Customers"_s, 9, 2, u"List the customers."_s);
  const TDeverirHandle usingObject = Engine::ContextLocalProjectOf(FFacade->Handle());
  const TDeverirHandle result = Run(query, {{AllText, u"SELECT 1"_s}}, usingObject);
  ASSERT_NE(result, 0u);
  const TResultRead reader = ReadResult(result);
  EXPECT_EQ(reader.Query, query);
  EXPECT_EQ(reader.UsingObject, usingObject);
  ASSERT_NE(reader.Session, 0u);
  // The provider sends its answer in pieces; joined, they are the raw text of the response.
  const QString answer = TAIProviderTestService::DefaultAnswer().join(QString());
  // The fence splits a text into parts: the task and the heading "Whole text:" stay together as
  // plain text, the SQL becomes a code part, and the fence lines themselves drop out.
  const QStringList shown = {u"Request:List the customers.\n\nWhole text:\n```sql\nSELECT 1\n```"_s,
                             u"plain:List the customers.\n\nWhole text:"_s,
                             u"code(sql):SELECT 1"_s,
                             u"Response:"_s + answer,
                             u"plain:Here is the query you asked for:"_s,
                             u"code(sql):SELECT name\n  FROM customers;"_s,
                             u"plain:It lists every name."_s};
  EXPECT_EQ(SessionTexts(reader.Session), shown);
  // Not a chat until continued.
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  EXPECT_TRUE(sessions.isEmpty());

  CCDeverir->aiAssistantContinueQuerySession(result);
  CCDeverir->aiAssistantObtainSessions(sessions);
  ASSERT_EQ(sessions.size(), 1);
  const TResultRead continued = ReadResult(result);
  // Continuing puts a chat in place of the run's own session: the result now names the chat, and
  // the session read before is gone. That is why the result is read a second time.
  EXPECT_EQ(continued.Session, sessions.front());
  EXPECT_FALSE(Engine::ObjectExists(reader.Session));
  QList<TDeverirHandle> history;
  CCDeverir->aiAssistantFetchChatHistoryCached(sessions.front(), history);
  // Compared with the same list as before, so the chat must have taken over the messages and their
  // parts unchanged and in order.
  EXPECT_EQ(SessionTexts(sessions.front()), shown);
  // A second continue keeps the one chat; the chat outlives the result.
  CCDeverir->aiAssistantContinueQuerySession(result);
  CCDeverir->aiAssistantFreeQueryResult(result);
  EXPECT_FALSE(Engine::ObjectExists(result));
  CCDeverir->aiAssistantObtainSessions(sessions);
  EXPECT_EQ(sessions.size(), 1);
}

TEST_F(AIQueryRun, AFailureIsPostedWithItsReasonAndGivesNoResult)
{
  const TDeverirHandle query = Query(u"Fails"_s, 9, 2, u"Rewrite it."_s);
  const struct {
    const char* Name;
    TAIProviderFault Fault;
    QStringList Answer;
    QString Reason;
  } cases[] = {
    {"the provider refuses", TAIProviderFault::ServerError, TAIProviderTestService::DefaultAnswer(), u"500"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FService.SetAnswer(c.Answer);
    FService.FailNext(c.Fault);
    // The service is told to fail before the run starts. A failed run returns 0, so there is no
    // result to free.
    EXPECT_EQ(Run(query, {{AllText, u"SELECT 1"_s}}), 0u);
    const QList<TPosted> posted = TakePosted();
    // Exactly one, because Query has already taken what saving the action posted.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.front().Name, u"CSAIAssistantCenterExecuteQueryFailed"_s);
    EXPECT_EQ(posted.front().Subject, query);
    EXPECT_TRUE(posted.front().Text.contains(c.Reason)) << posted.front().Text.toStdString();
    EXPECT_FALSE(posted.front().Text.contains(u"sk-test"_s));
  }
}

// Code asked for and prose given: the answer is the result, to be read, with no code in it.
TEST_F(AIQueryRun, AProseAnswerToACodeQuestionIsAResultWithoutCode)
{
  const TDeverirHandle query = Query(u"Prose"_s, 9, 2, u"Rewrite it."_s);
  FService.SetAnswer({u"I cannot help with that."_s});
  const TDeverirHandle result = Run(query, {{AllText, u"SELECT 1"_s}});
  ASSERT_NE(result, 0u);
  const TResultRead reader = ReadResult(result);
  const QStringList texts = SessionTexts(reader.Session);
  const qsizetype answer = texts.indexOf(u"Response:I cannot help with that."_s);
  ASSERT_GE(answer, 0) << texts.join(u" | "_s).toStdString();
  // Everything from the response to the end is compared, so a code part after the prose would fail
  // the test. The request's own code part stands before this point and does not count.
  EXPECT_EQ(texts.mid(answer), (QStringList{u"Response:I cannot help with that."_s, u"plain:I cannot help with that."_s}));
  const QList<TPosted> posted = TakePosted();
  EXPECT_TRUE(std::none_of(posted.begin(), posted.end(), [](const TPosted& p) { return p.Name.endsWith(u"Failed"_s); }));
  CCDeverir->aiAssistantFreeQueryResult(result);
}

TEST_F(AIQueryRun, InputsThatDoNotPairUpAreRefusedBeforeAnythingIsSent)
{
  const TDeverirHandle query = Query(u"Unpaired"_s, 9, 1, u"Explain."_s);
  // One kind and no value. The library function is called directly because the wrapper takes a
  // map, in which a kind without a value cannot be expressed.
  const TDeverirHandle kinds = LibCC::intVectorCreate();
  const TDeverirHandle values = LibCC::ptrVectorCreate();
  LibCC::intVectorAppend(kinds, AllText);
  // Counted before the call, so that the comparison afterwards shows the refusal came without a
  // request to the provider.
  const qsizetype sent = FService.Requests().size();
  EXPECT_EQ(LibCC::aiAssistantExecuteQuery(FFacade->Handle(), 0, query, FConfig, kinds, values), 0u);
  LibCC::intVectorFree(kinds);
  LibCC::ptrVectorFree(values);
  EXPECT_EQ(FService.Requests().size(), sent);
  const QList<TPosted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1);
  EXPECT_TRUE(posted.front().Text.contains(u"pair up"_s));
}

TEST_F(AIQueryRun, AStoppedRunEndsWithoutResultOrFailure)
{
  const TDeverirHandle query = Query(u"Stopped"_s, 9, 1, u"Explain."_s);
  FService.FailNext(TAIProviderFault::Stalled);
  // Starts at 1 so that the 0 expected at the end must have come from the call.
  TDeverirHandle result = 1;
  std::thread worker([&] { result = CCDeverir->aiAssistantExecuteQuery(0, query, FConfig, {}); });
  // The stall begins after two pieces: the run waits for the provider then.
  const QDeadlineTimer deadline(20000);
  while (FService.PiecesSent() < 2 && !deadline.hasExpired())
    std::this_thread::yield();
  // Not a fatal assertion: returning here would destroy a thread that is still joinable, which
  // ends the whole program. The run is cancelled and joined in either case.
  EXPECT_GE(FService.PiecesSent(), 2);
  // The run is named by its action's handle, and the call comes from another thread than the one
  // waiting in it.
  CCDeverir->aiAssistantCancelExecuteQuery(query);
  worker.join();
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(TakePosted().isEmpty());
}

// A SQLite connection of the local project with one table, and its schema as a panel attaches it.
TDeverirHandle SqliteSchema(TDeverirHandle context, const QString& file)
{
  const TDeverirHandle server = AddLocalSqliteConnection(
    context, u"Shop"_s, file, {u"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"_s});
  // The children are fetched first, as the read below takes them from the server object. With no
  // database found the function returns 0, which the caller checks.
  EXPECT_TRUE(Engine::FetchServerChildren(context, server));
  const Engine::TObjectList databases = Engine::ReadChildren(server, Engine::ServerChildrenPropertyOf(server));
  return databases.empty() ? 0 : databases.front();
}

TEST_F(AIQueryRun, AnAttachedSchemaIsReadFromItsConnectionIntoTheInstructions)
{
  const TDeverirHandle schema = SqliteSchema(FFacade->Handle(), FFolder.filePath(u"shop.sqlite"_s));
  ASSERT_NE(schema, 0u);
  const TDeverirHandle query = Query(u"With schema"_s, 9, 2, u"Write a query for the names."_s);
  const TDeverirHandle list = CCDeverir->variantListCreate();
  // A schema travels as a weak pointer inside a list. The handle is a number, so it is widened to
  // pointer size before the cast.
  CCDeverir->variantListAdd(list, CCDeverir->variantCreateWeakPointer(reinterpret_cast<void*>(uintptr_t(schema))), -1);
  const QMap<int32_t, TDeverirHandle> inputs{{AttachSchemas, CCDeverir->variantCreateList(list)}};
  TDeverirHandle result = 0;
  std::thread worker([&] { result = CCDeverir->aiAssistantExecuteQuery(0, query, FConfig, inputs); });
  worker.join();
  // Only the outer value is deleted; the list and the pointer in it were handed to it.
  CCDeverir->variantDelete(inputs.first());
  ASSERT_NE(result, 0u);
  const auto [system, user] = LastTurns();
  // The table as the instructions describe it: column names with their types, then the key. NOT
  // NULL from the CREATE TABLE statement does not appear.
  const QString table = u"- table customers: id INTEGER, name TEXT; primary key (id)"_s;
  EXPECT_TRUE(system.contains(u"The user attached these database objects:\n"_s)) << system.toStdString();
  EXPECT_TRUE(system.contains(table)) << system.toStdString();
  // The schema goes into the system turn alone; the user turn is just the task.
  EXPECT_EQ(user, u"Write a query for the names."_s);
  // The session's request keeps what was attached, as a chat's request does.
  TCMAIAssistantChatSession session;
  session.setCCHandle(ReadResult(result).Session);
  TDeverirHandle request = 0;
  {
    const TCMReadAccess access(session);
    // The request is the first message of the session and the answer follows it.
    request = session.GetChatHistory(0);
  }
  TCMAIAssistantChatMessage message;
  message.setCCHandle(request);
  TDeverirHandle attachment = 0;
  {
    const TCMReadAccess access(message);
    attachment = message.GetAttachment();
  }
  TCMAIAssistantChatMessageValue value;
  value.setCCHandle(attachment);
  const TCMReadAccess access(value);
  EXPECT_TRUE(CCDeverir->variantAsString(value.GetValue()).contains(table));
  CCDeverir->aiAssistantFreeQueryResult(result);
}

// What the editor's and the designer's panels send of their place, as the provider reads it.
TEST_F(AIQueryRun, EachPlaceSendsTheInputsOfTheActionsInputTypes)
{
  using enum TCMAIAssistantQueryInputType;
  TAIAssistantQueryUserInfo_SQLEditor editor;
  editor.FullText = u"SELECT * FROM t"_s;
  editor.SelectedText = u"FROM t"_s;
  editor.SelectionLength = 6;
  editor.Error = u"no such table: t"_s;
  editor.ServerConnType = ccPGSQL;
  editor.ServerVersionStr = u"16.2"_s;
  TAIAssistantQueryUserInfo_GeneralDesign design;
  design.OriginalDDL = u"CREATE TABLE t (id INT)"_s;
  design.IsNewForm = true;
  design.ServerConnType = ccSQLITE;
  design.ServerVersionStr = u"3.45"_s;
  // Differs from the design above in two fields. It keeps the version 3.45, which shows that a
  // version without a known server kind is not sent.
  TAIAssistantQueryUserInfo_GeneralDesign unknownServer = design;
  unknownServer.ServerConnType = ccUnknown;
  unknownServer.IsNewForm = false;
  const QString selected = u"Selected text:\n```sql\nFROM t\n```"_s;
  const struct {
    const char* Name;
    int32_t Type;
    // A function rather than ready values: the inputs are made when the case has its turn, so a
    // case that stops the test leaves no later ones to free.
    std::function<TAIQueryInputs()> Inputs;
    QString User;
  } cases[] = {
    {"the editor's selection and error",
     9,
     [&] {
       return AIQueryInputsOfSQLEditor(
         editor, {AIAssistantQueryInputTypeSelectedText, AIAssistantQueryInputTypeError}, false, {});
     },
     u"Task.\n\n"_s + selected + u"\n\nError message:\n```\nno such table: t\n```"_s},
    {"the editor's whole text and server",
     9,
     [&] {
       // The server is listed first, yet the whole text comes first in the request: the order
       // follows the kinds, not the list.
       return AIQueryInputsOfSQLEditor(
         editor, {AIAssistantQueryInputTypeServerVersion, AIAssistantQueryInputTypeAllText}, false, {});
     },
     u"Task.\n\nWhole text:\n```sql\nSELECT * FROM t\n```\n\nDatabase server: PostgreSQL 16.2"_s},
    {"a conversion names its target, not the editor's server",
     4,
     [&] {
       // With the conversion flag set, the last argument is sent as the server, trimmed to "MySQL
       // 8.0", and the editor's PostgreSQL 16.2 stays out.
       return AIQueryInputsOfSQLEditor(editor, {AIAssistantQueryInputTypeSelectedText, AIAssistantQueryInputTypeServerVersion},
                                       true, u" MySQL 8.0 "_s);
     },
     u"Task.\n\n"_s + selected + u"\n\nTarget database: MySQL 8.0"_s},
    {"the editor leaves out what the designer gives",
     9,
     [&] {
       // Neither kind is known to the editor, so no inputs result and the request is the bare
       // task.
       return AIQueryInputsOfSQLEditor(
         editor, {AIAssistantQueryInputTypeOriginalDDL, AIAssistantQueryInputTypeIsNewObject}, false, {});
     },
     u"Task."_s},
    {"the designer's definition and server, and that the object is new",
     7,
     [&] {
       // The selected text is asked for but the designer has none, so it is skipped; that the
       // object is new is sent without being asked for.
       return AIQueryInputsOfGeneralDesign(
         design, {AIAssistantQueryInputTypeOriginalDDL, AIAssistantQueryInputTypeServerVersion,
                  AIAssistantQueryInputTypeSelectedText});
     },
     u"Task.\n\nDatabase server: SQLite 3.45\n\nOriginal definition:\n```sql\nCREATE TABLE t (id INT)\n```\n\n"
     "The object is new: it is not in the database yet."_s},
    {"the designer always says whether the object is new; no server kind, no server",
     7,
     [&] { return AIQueryInputsOfGeneralDesign(unknownServer, {AIAssistantQueryInputTypeServerVersion}); },
     u"Task.\n\nThe object exists in the database: the definition changes it."_s},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDeverirHandle query = Query(u"Place %1"_s.arg(++index), c.Type, 1, u"Task."_s);
    TAIQueryInputs inputs = c.Inputs();
    TDeverirHandle result = 0;
    std::thread worker([&] { result = CCDeverir->aiAssistantExecuteQuery(0, query, FConfig, inputs); });
    worker.join();
    // The caller owns the inputs, and they are freed only after the worker has finished with them.
    FreeAIQueryInputs(inputs);
    ASSERT_NE(result, 0u);
    EXPECT_EQ(LastTurns().second, c.User);
    CCDeverir->aiAssistantFreeQueryResult(result);
  }
}

TEST_F(AIQueryRun, ACopyOfThePlaceKeepsEveryFieldAndTheFirstCodeBlockIsTheAnswers)
{
  TAIAssistantQueryUserInfo_SQLEditor editor;
  editor.ConfigUUID = u"uuid-local"_s;
  editor.FullText = u"SELECT 1"_s;
  editor.ServerConnType = ccPGSQL;
  const std::unique_ptr<TAIAssistantQueryUserInfo> copy = editor.Clone();
  // Changed after cloning, so the copy can hold the old text only if it is separate from the
  // original.
  editor.FullText = u"changed"_s;
  // The clone comes back as the base type; the cast shows that it is still an editor's place with
  // the editor's own fields.
  const auto* copied = dynamic_cast<const TAIAssistantQueryUserInfo_SQLEditor*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->FullText, u"SELECT 1"_s);
  EXPECT_EQ(copied->ServerConnType, ccPGSQL);
  EXPECT_EQ(copied->ConfigUUID, u"uuid-local"_s);

  // The request's own code block comes before the answer's: only answers count.
  FService.SetAnswer({u"First:\n```sql\nSELECT a\nFROM b\n```\nThen:\n```sql\nSELECT c\n```"_s});
  const TDeverirHandle result = Run(Query(u"Code"_s, 9, 2, u"Task."_s), {{AllText, u"SELECT 1"_s}});
  ASSERT_NE(result, 0u);
  // Of the two blocks in the answer the first is taken, and its line break comes back as CR LF
  // although the answer had LF.
  EXPECT_EQ(ObtainFirstCodeBlock(ReadResult(result).Session), u"SELECT a\r\nFROM b"_s);
  EXPECT_EQ(ObtainFirstCodeBlock(0), QString());
  CCDeverir->aiAssistantFreeQueryResult(result);
}

TEST_F(AIQueryRun, PinningWritesTheActionAndTellsTheLists)
{
  const TDeverirHandle query = Query(u"Pinned"_s, 9, 1, u"Explain."_s);
  // Pinned and then unpinned, so both directions are written, read back and announced once each.
  for (const bool pin : {true, false}) {
    EXPECT_TRUE(CCDeverir->aiAssistantMarkQueryAsPinned(query, pin));
    EXPECT_EQ(Engine::ReadAIQueryValues(query).Pinned, pin);
    const QList<TPosted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.front().Name, u"ProjectObjectListFetched"_s);
  }
}

TEST_F(AIQueryRun, AContextThatIsDroppedTakesItsResultsAndTheirSessionsAlong)
{
  const TDeverirHandle query = Query(u"Kept"_s, 9, 1, u"Explain."_s);
  const TDeverirHandle other = LibCC::contextCreate(DeverirApplicationCode);
  ASSERT_NE(other, 0u);
  TDeverirHandle ours = 0, theirs = 0;
  // The engine is called directly because the context has to be chosen. Both runs use the action
  // and configuration of the first context; only the context given differs.
  std::thread worker([&] {
    ours = Engine::RunAIQuery(FFacade->Handle(), 0, query, FConfig, {});
    theirs = Engine::RunAIQuery(other, 0, query, FConfig, {});
  });
  worker.join();
  ASSERT_NE(ours, 0u);
  ASSERT_NE(theirs, 0u);
  // Read while the result still exists: once its context is released there is nothing to read the
  // session from.
  const TDeverirHandle session = ReadResult(theirs).Session;
  // Makes sure the session was there, so that its absence further down is due to the release.
  ASSERT_TRUE(Engine::ObjectExists(session));
  LibCC::contextRelease(other);
  EXPECT_FALSE(Engine::ObjectExists(theirs));
  EXPECT_FALSE(Engine::ObjectExists(session));
  // The results of a context that stays are its own to release.
  EXPECT_TRUE(Engine::ObjectExists(ours));
  CCDeverir->aiAssistantFreeQueryResult(ours);
  EXPECT_FALSE(Engine::ObjectExists(ours));
}

} // namespace query_run_test
