// Where single objects live and what they are called on the start page: a holder's file and key,
// the context's second object and its contents fetched for a background command; the use-count
// waiter a notification carries; the usage log's lines for a form; a jump's form description.
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "model/EngineJumpDescriptions.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"
#include "store/EngineStatistics.h"
#include "store/EngineUseCountWaiters.h"
#include "SavedConnections.h"

#include "cc_engine.h"
#include "stat_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Turns an entry that answers through a char** into a QString: the text is copied first and then
// given back with the engine's own FreeString. An entry that leaves the pointer null yields a null
// QString, which compares equal to QString(), so the tests read a refusal as an empty text.
QString Answer(const std::function<void(char**)>& entry)
{
  char* text = nullptr;
  entry(&text);
  const QString result = QString::fromUtf8(text);
  Engine::FreeString(text);
  return result;
}

TEST(EngineObjectPlaces, HoldersNameTheirFileAndTheirPlaceBelowTheProject)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SavedConnections connections;
  const TDeverirHandle context = connections.Context();
  // The space and the non-ASCII letter check that the path survives the way through UTF-8 and
  // back.
  const QString database = folder.filePath(u"shop ü.sqlite"_s);
  const TDeverirHandle server = connections.Add(Engine::TServerKind::Sqlite, u"Shop"_s, {.Database = database});
  const auto path = [context](TDeverirHandle holder) {
    return Answer([&](char** out) { Engine::ObtainFilePath(context, holder, out); });
  };
  const auto key = [context](TDeverirHandle holder) {
    return Answer([&](char** out) { Engine::ObtainRegKey(context, holder, out); });
  };
  // Three levels give three places: the context's object the folder of the store file, the project
  // the store file itself, and the server its own database file.
  EXPECT_EQ(path(Engine::ContextObject(context)), QFileInfo(Engine::ConnectionStoreFile()).path());
  EXPECT_EQ(path(connections.Project()), Engine::ConnectionStoreFile());
  EXPECT_EQ(path(server), database);
  // The key joins the project's name and the server's with a single backslash, written doubled in
  // the literal.
  EXPECT_EQ(key(server), u"My Connections\\Shop"_s);
  EXPECT_EQ(path(0), QString());
  // The offset makes a number far from the handles handed out here, to stand for an object that
  // does not exist.
  EXPECT_EQ(path(server + 1000000), QString());
  // Another context's question is refused.
  EXPECT_EQ(Answer([&](char** out) { Engine::ObtainFilePath(0, server, out); }), QString());
}

TEST(EngineObjectPlaces, TheSecondContextIsAContextOfItsOwnAndABackgroundCommandFetchesTheConnections)
{
  const TDeverirHandle context = Engine::ContextCreate(0);
  const TDeverirHandle second = Engine::GetDeverirContext(context);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, Engine::GetContext(context));
  EXPECT_EQ(Engine::ObjectTypeOf(second), Engine::ObjectTypeOf(Engine::GetContext(context)));
  // Asking again gives the same handle, so the second object is kept and not made anew for each
  // question.
  EXPECT_EQ(Engine::GetDeverirContext(context), second);
  Engine::ContextRelease(context);
  // The second object cannot be reached through a context that has been released.
  EXPECT_EQ(Engine::GetDeverirContext(context), 0u);

  // A connection saved by one run is listed in the next once its context is fetched.
  QString saved;
  {
    SavedConnections first;
    first.Add(Engine::TServerKind::Sqlite, u"Kept"_s, {.Database = u"/tmp/kept.sqlite"_s});
    Engine::SaveConnectionsAbove(first.Project());
    QFile file(Engine::ConnectionStoreFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text is taken while the first fixture still lives and written back after its end, so the
    // file holds the connection whatever the fixture's destruction does to it.
    saved = QString::fromUtf8(file.readAll());
  }
  QFile file(Engine::ConnectionStoreFile());
  // WriteOnly truncates, so the file holds exactly the saved text and no rest of an older one.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(saved.toUtf8());
  // Closing flushes the buffered text, which the fetch below has to find on disk.
  file.close();
  const TDeverirHandle next = Engine::ContextCreate(0);
  Engine::FetchContext(next, 1);
  const TDeverirHandle project = Engine::ContextLocalProjectOf(next);
  const std::optional<Engine::TPropertyValue> children =
    Engine::ReadObjectProperty(project, Engine::ProjectProp::Children);
  ASSERT_TRUE(children);
  const auto& servers = std::get<Engine::TObjectList>(*children);
  // An assertion and not an expectation, because front() on an empty list below would be
  // undefined.
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(std::get<QString>(*Engine::ReadObjectProperty(servers.front(), Engine::ServerProp::Name)), u"Kept"_s);
  Engine::ContextRelease(next);
  // Takes the file away so that the connection does not turn up in later tests.
  QFile::remove(Engine::ConnectionStoreFile());
}

// The waiter holds its thread until every use is given back; a pointer that is no live waiter
// is refused.
TEST(EngineObjectPlaces, AUseCountWaiterWaitsForEveryUseGivenBack)
{
  Engine::TUseCountWaiter waiter;
  // Uses are counted, not merely flagged: two begun on the same token need two ends before a wait
  // succeeds.
  Engine::UseCountWaiterBeginUse(0, waiter.Token());
  Engine::UseCountWaiterBeginUse(0, waiter.Token());
  EXPECT_EQ(waiter.Uses(), 2);
  // With both uses still out the wait runs into its bound and says false.
  EXPECT_FALSE(waiter.Wait(10));
  std::thread giver([&waiter] {
    Engine::UseCountWaiterEndUse(0, waiter.Token());
    Engine::UseCountWaiterEndUse(0, waiter.Token());
  });
  // The waiting thread is woken by another thread's ends; the large bound only matters if that
  // fails.
  EXPECT_TRUE(waiter.Wait(10000));
  giver.join();
  // More given back than taken, or to no waiter, changes nothing.
  Engine::UseCountWaiterEndUse(0, waiter.Token());
  // The surplus end leaves the count at 0 and does not take it to -1, which would swallow the next
  // use begun.
  EXPECT_EQ(waiter.Uses(), 0);
  // The address of a plain int plays the foreign token. That it is still 0 afterwards shows that
  // neither call wrote through the pointer.
  int notAWaiter = 0;
  Engine::UseCountWaiterBeginUse(0, &notAWaiter);
  Engine::UseCountWaiterEndUse(0, &notAWaiter);
  EXPECT_EQ(notAWaiter, 0);
}

TEST(EngineObjectPlaces, AFormsLinesSayHowLongItWasOpen)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const TDeverirHandle settings = Engine::StatCreateSettings();
  // The folder is set and applied before the first form opens, and the log's path is then asked of
  // the engine and not built here.
  Engine::StatSetSettingsValue(settings, "DBDir", home.path().toUtf8().constData());
  Engine::StatApplyLibrarySettings(settings);
  int form = 0;
  Engine::StatFormOpened(&form);
  Engine::StatFormClosed(&form);
  // The first close ended the form's entry, so this one finds no opening time to count from.
  Engine::StatFormClosed(&form);
  QFile log(Engine::StatisticsLogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Skipping empty parts drops the piece after the final line break, so the last entry is a real
  // line.
  const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  // Other lines may stand before these three, so the checks count from the end: size - 3 is the
  // opening, size - 2 the first close and the last one the close without an open.
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines.at(lines.size() - 3).endsWith(u" form opened"_s)) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.at(lines.size() - 2).endsWith(u" form closed after 0 s"_s)) << lines.join(u'\n').toStdString();
  // A close without its open says only that.
  EXPECT_TRUE(lines.last().endsWith(u" form closed"_s)) << lines.join(u'\n').toStdString();
}

TEST(EngineObjectPlaces, AJumpIsDescribedByTheFormItOpens)
{
  const TDeverirHandle context = Engine::ContextCreate(0);
  constexpr int32_t JumpRecent = 547;
  constexpr int32_t JumpFormType = Engine::JumpProp::FormType;
  Engine::RegisterJumpTypes();
  const TDeverirHandle jump = Engine::CreateObject(Engine::TObjectType(JumpRecent), 0);
  const auto description = [context](TDeverirHandle object) {
    return Answer([&](char** out) { Engine::JumpObtainFormLocalizedDescription(context, object, out); });
  };
  // The same object is asked three times with another form type each, so the description has to
  // follow the property's present value.
  Engine::TObjectWriter(jump).Set(JumpFormType, int32_t(9));
  EXPECT_EQ(description(jump), u"Charts Workspace"_s);
  Engine::TObjectWriter(jump).Set(JumpFormType, int32_t(131));
  EXPECT_EQ(description(jump), u"Table Viewer"_s);
  Engine::TObjectWriter(jump).Set(JumpFormType, int32_t(7777));
  // A form type without a description gives an empty text, and so does an object that is no jump,
  // such as the context's in the next line.
  EXPECT_EQ(description(jump), QString());
  EXPECT_EQ(description(Engine::GetContext(context)), QString());
  // The jump was created with 0 where other objects get a parent, so the test destroys it itself.
  Engine::DestroyObject(jump);
  Engine::ContextRelease(context);
}

} // namespace
