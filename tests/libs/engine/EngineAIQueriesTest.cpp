// Saved AI Actions kept as JSON files of the data folder: a round trip through the folder, names
// refused with their reason, a damaged file named and never saved over, changes from several
// workers at once, and the list-changed notice after each change.
#include "ai/EngineAIQueries.h"
#include "store/EngineNotifications.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Drives the saved-action calls of the engine against the engine's own action folder and compares
// both sides of each change: the handles listed under the project and the JSON files on disk.
// Every test starts from an emptied folder, a fresh SavedConnections and a first fetch, because
// the listing is filled from the folder. Adding, renaming, pinning and deleting then go through
// the context, and an observer counts the notices they raise in FCached. Tests read the outcome
// back through Queries and ListedValues or straight from the folder.
class EngineAIQueries : public testing::Test {
protected:
  void SetUp() override
  {
    // The folder outlives a test run, so files left by an aborted one would be listed by the fetch
    // below and spoil the exact counts.
    QDir(Engine::AIQueryFolder()).removeRecursively();
    FSaved = std::make_unique<SavedConnections>();
    // The lambda captures nothing, so it can serve as a plain callback; the counter reaches it
    // through the target argument instead.
    FCenter = Engine::NotificationCenterCreate(
      FSaved->Context(), [](void*, void* target, const char*, const char*, TDeverirHandle, void* userInfo, void*) {
        // The same message name can announce other object lists, so only a notice whose user info
        // holds the number of the AI query type is counted.
        if (intptr_t(userInfo) == ObjectTypeNumber::AIAssistantQuery)
          ++*static_cast<std::atomic<int>*>(target);
      });
    Engine::NotificationAddObserver(FCenter, {&FCached, &FCached, "On", "ProjectObjectListFetched", 0, nullptr});
    QString error;
    // A fatal failure here keeps the test body from running. The fetch itself is not counted: the
    // first test still sees exactly 1 after a single Add.
    ASSERT_TRUE(Engine::FetchProjectAIQueries(Project(), error)) << error.toStdString();
  }
  void TearDown() override
  {
    // Freed while FCached still exists, because the observer holds its address.
    Engine::NotificationCenterFree(FCenter);
    FSaved.reset();
    QDir(Engine::AIQueryFolder()).removeRecursively();
  }

  // Both handles are asked of FSaved on each call rather than stored, since a test may replace
  // FSaved halfway through.
  TDeverirHandle Context() const { return FSaved->Context(); }
  TDeverirHandle Project() const { return FSaved->Project(); }
  Engine::TObjectList Queries() const { return Engine::ReadChildren(Project(), Engine::ProjectProp::AIAssistantQueries); }

  std::vector<Engine::TAIQueryValues> ListedValues() const
  {
    std::vector<Engine::TAIQueryValues> values;
    for (const TDeverirHandle query : Queries())
      values.push_back(Engine::ReadAIQueryValues(query));
    return values;
  }

  // Expects success, so it is not for names that should be refused. The check is non-fatal because
  // a method that returns a value cannot use ASSERT; after a failure the caller gets 0.
  TDeverirHandle Add(const Engine::TAIQueryValues& values)
  {
    QString error;
    const TDeverirHandle query = Engine::AddAIQuery(Context(), Project(), values, error);
    EXPECT_NE(query, 0u) << error.toStdString();
    return query;
  }

  // The last two numbers are bit sets in which bit n stands for member n: 0b10 is {1}, and
  // 0b1'0000'1010 has bits 1, 3 and 8 set.
  static Engine::TAIQueryValues Values(const QString& name)
  {
    // Custom query, code block answer, offered in the SQL editor, with selected text, schemas and
    // the new-object flag as inputs.
    return {name, u"Explain this for user@example.com"_s, false, 9, 2, 0b10, 0b1'0000'1010};
  }

  // Held by pointer so that a test can put a new instance in its place and begin with a project
  // that has listed nothing yet.
  std::unique_ptr<SavedConnections> FSaved;
  TDeverirHandle FCenter = 0;
  // Atomic because one test makes its changes from several threads, and a notice may be raised on
  // any of them.
  std::atomic<int> FCached = 0;
};

TEST_F(EngineAIQueries, ASavedActionComesBackFromItsFileInANewProjectList)
{
  const Engine::TAIQueryValues values = Values(u"Explain Joins"_s);
  const TDeverirHandle query = Add(values);
  EXPECT_EQ(Engine::ReadAIQueryValues(query), values);
  EXPECT_EQ(FCached.load(), 1);
  // The sets cross as ascending member lists.
  EXPECT_EQ(Engine::ReadPlain<Engine::TIntList>(query, Engine::AIQueryProp::UseCases), Engine::TIntList({1}));
  // The input bits 1, 3 and 8 of Values come back as the list 1, 3, 8, lowest first.
  EXPECT_EQ(Engine::ReadPlain<Engine::TIntList>(query, Engine::AIQueryProp::InputTypes), Engine::TIntList({1, 3, 8}));
  const QString path = Engine::ReadText(query, Engine::AIQueryProp::Path);
  EXPECT_EQ(QFileInfo(path).fileName(), u"Explain Joins.json"_s);
  // A missing size becomes 0 and fails too, so the property must be present as well as positive.
  EXPECT_GT(Engine::ReadPlain<int64_t>(query, Engine::AIQueryProp::FileSize).value_or(0), 0);

  // Only the folder carries over to the new instance, so whatever the next fetch lists was read
  // from the file.
  FSaved = std::make_unique<SavedConnections>();
  QString error;
  ASSERT_TRUE(Engine::FetchProjectAIQueries(Project(), error)) << error.toStdString();
  EXPECT_EQ(ListedValues(), std::vector<Engine::TAIQueryValues>{values});
}

TEST_F(EngineAIQueries, RenamePinAndDeleteChangeTheFileAndTellTheListeners)
{
  const TDeverirHandle query = Add(Values(u"First"_s));
  // Taken before the rename, because the path property is expected to follow the new name
  // afterwards.
  const QString oldPath = Engine::ReadText(query, Engine::AIQueryProp::Path);
  QString error;
  ASSERT_TRUE(Engine::RenameAIQuery(Context(), query, u"Second"_s, error)) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(oldPath));
  EXPECT_TRUE(QFileInfo::exists(QDir(Engine::AIQueryFolder()).filePath(u"Second.json"_s)));
  ASSERT_TRUE(Engine::PinAIQuery(Context(), query, true, error)) << error.toStdString();
  EXPECT_TRUE(Engine::ReadAIQueryValues(query).Pinned);
  // One notice each for the add, the rename and the pin.
  EXPECT_EQ(FCached.load(), 3);

  // The listing read again from the folder keeps the handle and shows the new name and pin.
  ASSERT_TRUE(Engine::FetchProjectAIQueries(Project(), error)) << error.toStdString();
  // Comparing the whole list shows two things at once: no second entry appeared for the renamed
  // file, and the handle callers may hold is still the listed one.
  ASSERT_EQ(Queries(), Engine::TObjectList{query});
  EXPECT_EQ(Engine::ReadAIQueryValues(query).Name, u"Second"_s);
  EXPECT_TRUE(Engine::ReadAIQueryValues(query).Pinned);

  // Read while the action still exists; after the delete the handle can no longer be asked.
  const QString path = Engine::ReadText(query, Engine::AIQueryProp::Path);
  ASSERT_TRUE(Engine::DeleteAIQuery(Context(), query, error)) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(Queries().empty());
  // The fetch in between added nothing, so the delete alone moves the count from 3 to 4.
  EXPECT_EQ(FCached.load(), 4);
  // A handle kept past the delete must give an ordinary refusal with a text.
  EXPECT_FALSE(Engine::PinAIQuery(Context(), query, false, error));
  EXPECT_EQ(error, u"The AI Action no longer exists."_s);
}

TEST_F(EngineAIQueries, NamesThatCannotBeOneFileOfTheFolderAreRefusedWithTheirReason)
{
  // Reason is only a fragment of the message, so the wording around it may change. The last name
  // has a null character in its middle, made by the default QChar.
  const struct {
    QString Name;
    QString Reason;
  } cases[] = {
    {u""_s, u"needs a name"_s},
    {u"   "_s, u"needs a name"_s},
    {u"a/b"_s, u"path separator"_s},
    {u"a\\b"_s, u"path separator"_s},
    {u"..x"_s, u"\"..\""_s},
    {u".hidden"_s, u"starts with a dot"_s},
    {u" padded"_s, u"space"_s},
    {u"a"_s + QChar() + u"b"_s, u"NUL"_s},
  };
  for (const auto& [name, reason] : cases) {
    QString error;
    EXPECT_EQ(Engine::AddAIQuery(Context(), Project(), Values(name), error), 0u) << name.toStdString();
    EXPECT_TRUE(error.contains(reason)) << error.toStdString();
  }
  const TDeverirHandle kept = Add(Values(u"Kept"_s));
  QString error;
  // This name would lead out of the folder, so a rename has to apply the same rules as an add.
  EXPECT_FALSE(Engine::RenameAIQuery(Context(), kept, u"../Kept"_s, error));
  EXPECT_EQ(Engine::ReadAIQueryValues(kept).Name, u"Kept"_s);
  // A taken name is refused rather than replacing the file that has it.
  EXPECT_EQ(Engine::AddAIQuery(Context(), Project(), Values(u"Kept"_s), error), 0u);
  EXPECT_TRUE(error.contains(u"exists already"_s)) << error.toStdString();
  // The listing is compared whole, so a file left behind by any refused name would show up here.
  EXPECT_EQ(QDir(Engine::AIQueryFolder()).entryList(QDir::Files), QStringList{u"Kept.json"_s});
  // Only the add of "Kept" counts; the eight bad names, the refused rename and the duplicate raise
  // no notice.
  EXPECT_EQ(FCached.load(), 1);
}

TEST_F(EngineAIQueries, ADamagedFileIsNamedLeftAloneAndNeverSavedOver)
{
  // An intact neighbour, to show that one unreadable file does not hide the rest of the list.
  Add(Values(u"Good"_s));
  const QString damagedPath = QDir(Engine::AIQueryFolder()).filePath(u"Damaged.json"_s);
  const struct {
    QByteArray Text;
    QString Reason;
  } cases[] = {
    {"{\"request\": ", u"at byte"_s},
    {"[1, 2]", u"no JSON object"_s},
    {"{\"request\": 5}", u"\"request\" is not a text"_s},
    {"{\"queryType\": -1}", u"\"queryType\""_s},
  };
  for (const auto& [text, reason] : cases) {
    // QSaveFile replaces the target only on commit, so each round swaps in the next damaged text
    // as a whole.
    QSaveFile file(damagedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
    QString error;
    // The fetch reports failure although it still lists the good file, so a false result does not
    // mean an empty list.
    EXPECT_FALSE(Engine::FetchProjectAIQueries(Project(), error));
    EXPECT_TRUE(error.contains(damagedPath) && error.contains(reason)) << error.toStdString();
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(ListedValues().size(), 1u);
    EXPECT_EQ(ListedValues().front().Name, u"Good"_s);
    // "Damaged" is not among the listed actions, so this refusal has to come from the file on
    // disk.
    EXPECT_EQ(Engine::AddAIQuery(Context(), Project(), Values(u"Damaged"_s), error), 0u);
    QFile read(damagedPath);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), text);
  }
}

TEST_F(EngineAIQueries, ChangesFromSeveralWorkersAtOnceLeaveOneFilePerListedAction)
{
  constexpr int Workers = 4;
  constexpr int PerWorker = 5;
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int worker = 0; worker < Workers; ++worker)
    threads.emplace_back([&, worker] {
      // Odd rounds also delete their action, so of the rounds 0 to 4 the actions of 0, 2 and 4
      // remain for each worker.
      for (int i = 0; i < PerWorker; ++i) {
        QString error;
        const TDeverirHandle query =
          Engine::AddAIQuery(Context(), Project(), Values(u"Action %1-%2"_s.arg(worker).arg(i)), error);
        // The chain stops at the first failing call, so a zero handle is never passed on to the
        // later ones.
        const bool changed = query && Engine::PinAIQuery(Context(), query, true, error) &&
                             Engine::RenameAIQuery(Context(), query, u"Renamed %1-%2"_s.arg(worker).arg(i), error) &&
                             (i % 2 == 0 || Engine::DeleteAIQuery(Context(), query, error));
        failures += changed ? 0 : 1;
      }
      // Two workers race for the same name: exactly one of them gets it.
      QString error;
      // A lost race weighs 100 and a broken chain weighs 1. The 20 chains together cannot reach
      // 100, so the two kinds stay apart in one sum.
      failures += Engine::AddAIQuery(Context(), Project(), Values(u"Shared"_s), error) ? 0 : 100;
    });
  for (std::thread& thread : threads)
    thread.join();
  // With four workers three lose the race, which gives 300; any remainder would be the number of
  // failed chains.
  EXPECT_EQ(failures.load(), 100 * (Workers - 1));
  QStringList files = QDir(Engine::AIQueryFolder()).entryList(QDir::Files);
  QStringList listed;
  for (const Engine::TAIQueryValues& values : ListedValues()) {
    listed << values.Name + u".json"_s;
    // Every action from the rounds was pinned before its rename, while "Shared" was only added.
    EXPECT_EQ(values.Pinned, values.Name != u"Shared"_s);
  }
  // Sorted on both sides because the list and the folder need not share an order.
  files.sort();
  listed.sort();
  EXPECT_EQ(listed, files);
  // 4 workers times (5 + 1) / 2 = 3 kept actions, plus the one "Shared", makes 13 files.
  EXPECT_EQ(files.size(), Workers * ((PerWorker + 1) / 2) + 1);
}

} // namespace
