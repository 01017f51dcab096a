// The routines the Ask-AI hosts call first: availability with its offer of the options, the
// configurations by UUID and the stored default, the saved actions of a place as the local
// project lists them, and the live query-panel identities.
#include "ai/AIAssistantQueryManager.h"

#include "src/editor/SnippetFixture.h"
#include "src/model/AIAssistantFixture.h"

#include "ai/EngineAIQueries.h"
#include "model/AIAssistantProviders.h"
#include "forms/WDialogForm.h"
#include "model/GroupObjectLists.h"
#include "support/ModalDialogs.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class AIAssistantQueryManager : public TAIAssistantFixture {
protected:
  void TearDown() override
  {
    // The presenter set by the availability test captures that test's locals by reference, so it
    // is dropped here, before a later call could run it on variables that are gone.
    SetAIAssistantOptionsPresenter(nullptr);
    TAIAssistantFixture::TearDown();
  }

  static TCMAIAssistantConfig* AddConfig(const QString& uuid)
  {
    auto config = NewAIAssistantConfig(AIAssistantProviderOllama, u"Config "_s + uuid, {});
    config->FUUID_Cache = uuid;
    AIAssistantConfigs.push_back(std::move(config));
    // The owning list has taken the object over and config is empty by now, so the plain pointer
    // comes from back(). The visible list owns nothing, which is why the tests empty it before the
    // owning one.
    VisibleAIAssistantConfigs.push_back(AIAssistantConfigs.back().get());
    return AIAssistantConfigs.back().get();
  }

  // Reads the registry itself, not DefaultAIAssistantConfig, so a test can tell the stored default
  // from the one in memory. A key that cannot be opened counts as nothing stored.
  static std::optional<QString> StoredDefault()
  {
    TDeverirRegistry reg;
    if (!reg.OpenKeyReadOnly(AIAssistantKey()))
      return std::nullopt;
    return reg.ReadString(u"AIAssistantDefaultConfig"_s);
  }
};

TEST_F(AIAssistantQueryManager, AvailabilityOffersTheOptionsOnceAndReadsThemAgainAfterwards)
{
  enum class TAnswer { NoBox, Cancel, Options };
  struct TCase {
    const char* Name;
    bool Enabled;
    bool HasConfig;
    TAnswer Answer;
    bool OptionsFixIt;
    bool Available;
    bool OptionsOpened;
  };
  // The last two rows both open the options. In the fourth the presenter switches the feature on
  // and adds {added}, so the answer becomes true; in the fifth it changes nothing and the answer
  // stays false. Together they show that the state is read again after the presenter returns.
  const TCase cases[] = {
    {"enabled with a configuration", true, true, TAnswer::NoBox, false, true, false},
    {"enabled without a configuration, cancelled", true, false, TAnswer::Cancel, true, false, false},
    {"switched off, cancelled", false, true, TAnswer::Cancel, true, false, false},
    {"switched off, fixed in the options", false, false, TAnswer::Options, true, true, true},
    {"switched off, options left as they were", false, true, TAnswer::Options, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VisibleAIAssistantConfigs.clear();
    AIAssistantConfigs.clear();
    AIAssistantOptions.AIAssistantEnable = c.Enabled;
    if (c.HasConfig)
      AddConfig(u"{a}"_s);
    QWidget owner;
    QWidget* presentedFor = nullptr;
    // Plays the user's part in the options: it notes which owner it was given and, where the row
    // says so, repairs just what is missing, adding a configuration only if none is visible.
    SetAIAssistantOptionsPresenter([&](QWidget* ownerForm) {
      presentedFor = ownerForm;
      if (!c.OptionsFixIt)
        return;
      AIAssistantOptions.AIAssistantEnable = true;
      if (VisibleAIAssistantConfigs.empty())
        AddConfig(u"{added}"_s);
    });
    QString message, okCaption;
    bool cancelIsDefault = false;
    // The handler has to be in place before the call below, because the box is modal and the call
    // comes back only once it is answered. The row that expects no box installs none.
    if (c.Answer != TAnswer::NoBox)
      OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
        message = box.laMessage->text();
        okCaption = box.btOK->text();
        cancelIsDefault = box.btCancel->isDefault();
        (c.Answer == TAnswer::Options ? box.btOK : box.btCancel)->click();
      });
    EXPECT_EQ(CheckAIAssistantAvailable(&owner), c.Available);
    EXPECT_EQ(presentedFor, c.OptionsOpened ? &owner : nullptr);
    if (c.Answer != TAnswer::NoBox) {
      EXPECT_EQ(message, u"You will need to enable AI Assistant and create at least one assistant in Options."_s);
      EXPECT_EQ(okCaption, u"Options"_s);
      EXPECT_TRUE(cancelIsDefault);
    }
  }
}

TEST_F(AIAssistantQueryManager, ConfigurationsAreFoundByTheirExactUUIDAndTheDefaultIsStored)
{
  // With no configuration at all there is nothing to fall back on: the result is null and no
  // default is stored.
  EXPECT_EQ(SetDefaultAIAssistantConfig(u"{b}"_s), nullptr);
  EXPECT_EQ(StoredDefault(), std::nullopt);

  TCMAIAssistantConfig* first = AddConfig(u"{a}"_s);
  TCMAIAssistantConfig* second = AddConfig(u"{b}"_s);
  AddConfig(u"{c}"_s);
  // The match is exact to the letter case, so {B} does not find {b}, and an empty UUID finds
  // nothing.
  const std::pair<QString, TCMAIAssistantConfig*> finds[] = {
    {u"{b}"_s, second}, {u"{B}"_s, nullptr}, {QString(), nullptr}, {u"{z}"_s, nullptr}};
  for (const auto& [uuid, found] : finds)
    EXPECT_EQ(FindAIAssistantConfig(uuid), found) << uuid.toStdString();

  EXPECT_EQ(SetDefaultAIAssistantConfig(u"{b}"_s), second);
  EXPECT_EQ(DefaultAIAssistantConfig, second);
  EXPECT_EQ(StoredDefault(), u"{b}"_s);
  // An unknown UUID falls back to the first configuration, and the fallback is what gets stored:
  // {a} replaces {b} in the registry.
  EXPECT_EQ(SetDefaultAIAssistantConfig(u"{unknown}"_s), first);
  EXPECT_EQ(DefaultAIAssistantConfig, first);
  EXPECT_EQ(StoredDefault(), u"{a}"_s);

  VisibleAIAssistantConfigs.clear();
  AIAssistantConfigs.clear();
  EXPECT_EQ(SetDefaultAIAssistantConfig(u"{a}"_s), nullptr);
  EXPECT_EQ(DefaultAIAssistantConfig, nullptr);
  // Setting a default while the lists are empty also removes the {a} stored a moment ago, so no
  // UUID without a configuration stays behind.
  EXPECT_EQ(StoredDefault(), std::nullopt);
}

TEST_F(AIAssistantQueryManager, PanelIdentitiesLiveUntilReleasedAndAreNeverGivenTwice)
{
  const uint32_t first = NewAIQueryPanelID();
  const uint32_t second = NewAIQueryPanelID();
  // Identities start at 1, which leaves 0 free to mean no panel; releasing 0, or the same identity
  // twice, does nothing.
  EXPECT_GE(first, 1u);
  EXPECT_GT(second, first);
  EXPECT_TRUE(IsAIQueryPanelIDAlive(first));
  ReleaseAIQueryPanelID(first);
  ReleaseAIQueryPanelID(first);
  ReleaseAIQueryPanelID(0);
  EXPECT_FALSE(IsAIQueryPanelIDAlive(first));
  EXPECT_TRUE(IsAIQueryPanelIDAlive(second));
  const uint32_t third = NewAIQueryPanelID();
  // The first identity is free again by now, yet the third is still higher than the second: a late
  // answer for a closed panel cannot reach a newer one by its number.
  EXPECT_GT(third, second);
  ReleaseAIQueryPanelID(second);
  ReleaseAIQueryPanelID(third);
  EXPECT_FALSE(IsAIQueryPanelIDAlive(0));
}

// The saved actions against the real engine, listed in the context's local project.
class AIAssistantQueryLists : public TSnippetFixture {
protected:
  void SetUp() override
  {
    // The folder is emptied before and after each test, so an action saved by one test is not
    // listed in the next.
    QDir(Engine::AIQueryFolder()).removeRecursively();
    TSnippetFixture::SetUp();
    FSavedShow = AIAssistantOptions.AIAssistantShow;
    // The option is global and hides all actions when off, so it is forced on here and put back in
    // TearDown.
    AIAssistantOptions.AIAssistantShow = true;
  }
  void TearDown() override
  {
    AIAssistantOptions.AIAssistantShow = FSavedShow;
    TSnippetFixture::TearDown();
    QDir(Engine::AIQueryFolder()).removeRecursively();
  }

  void Save(const QString& name, uint8_t useCases)
  {
    QString error;
    Engine::TAIQueryValues values;
    values.Name = name;
    values.Request = u"Explain it"_s;
    values.QueryType = 9;
    values.UseCases = useCases;
    ASSERT_NE(Engine::AddAIQuery(FFacade.Handle(), FProject->FCCHandle, values, error), 0u) << error.toStdString();
  }

  // Fetched on a worker as the hosts ask, then the project's wrappers filled as the workspace
  // does when the core library reports the list fetched.
  void FetchAndCache()
  {
    // The order matters: the worker must have finished before the wrappers are filled, otherwise
    // ObtainAIAssistantQueries would still see the earlier list.
    FetchAIAssistantQueriesAsync();
    FCenter.WaitThreadsTerminate();
    UpdateGroupObjectLists(FProject, gnAIAssistantQuery);
  }

  static QStringList Names(const std::vector<TCMAIAssistantQuery*>& queries)
  {
    QStringList names;
    for (TCMAIAssistantQuery* query : queries)
      names.append(query->FName_Cache);
    // Sorted because the tests compare which actions are listed, not their order.
    names.sort();
    return names;
  }

  bool FSavedShow = true;
};

TEST_F(AIAssistantQueryLists, APlaceListsTheActionsItOffersAndHiddenFeaturesListNone)
{
  // The bit's position is the number of the place. "Design and table" has bits 2 and 3, 4 + 8 =
  // 12, so it is listed for places 2 and 3 but not for 1.
  constexpr uint8_t editor = 1u << 1, design = 1u << 2, table = 1u << 3;
  Save(u"Editor only"_s, editor);
  Save(u"Design and table"_s, design | table);
  Save(u"Everywhere"_s, editor | design | table);
  EXPECT_EQ(AIAssistantQueryProject(), FProject->FCCHandle);
  FetchAndCache();
  // Place 0 asks for all actions whatever their bits; 8, which no saved action carries, and the
  // negative -1 give an empty list.
  const std::pair<int32_t, QStringList> places[] = {
    {0, {u"Design and table"_s, u"Editor only"_s, u"Everywhere"_s}},
    {1, {u"Editor only"_s, u"Everywhere"_s}},
    {2, {u"Design and table"_s, u"Everywhere"_s}},
    {3, {u"Design and table"_s, u"Everywhere"_s}},
    {8, {}},
    {-1, {}},
  };
  for (const auto& [useCase, names] : places)
    EXPECT_EQ(Names(ObtainAIAssistantQueries(useCase)), names) << useCase;

  AIAssistantOptions.AIAssistantShow = false;
  EXPECT_TRUE(ObtainAIAssistantQueries(0).empty());
}

TEST_F(AIAssistantQueryLists, AFileAddedInTheFolderIsListedByTheNextFetch)
{
  // The first fetch leaves an empty list cached, so the action can appear at the end only if the
  // second fetch reads the folder anew.
  FetchAndCache();
  EXPECT_TRUE(ObtainAIAssistantQueries(0).empty());
  Engine::TAIQueryValues values;
  values.Name = u"Copied in"_s;
  values.UseCases = 1u << 2;
  QDir().mkpath(Engine::AIQueryFolder());
  QFile file(Engine::AIQueryFolder() + u"/Copied in.json"_s);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Engine::AIQueryFileText(values));
  // Closing writes the buffered text out, so that the fetch finds the whole file.
  file.close();
  FetchAndCache();
  EXPECT_EQ(Names(ObtainAIAssistantQueries(2)), QStringList{u"Copied in"_s});
}

} // namespace
