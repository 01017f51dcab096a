// The saved AI Action's wrapper over the engine's object: a fresh object's caches, the sets as
// ascending member lists, entries that do not fit a set skipped, and a fetch that fills the
// caches from the file the engine wrote.
#include "model/CMAIAssistantQuery.h"
#include "support/FacadeContext.h"

#include "ai/EngineAIQueries.h"
#include "store/EngineObjectStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum TCMAIAssistantQueryUseCase;
using enum TCMAIAssistantQueryInputType;

// Gives each test a fresh engine object with the wrapper set on it, so a test can write through
// one side and check through the other.
class CMAIAssistantQuery : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    // The object's type has to be registered before CreateObject can be asked for it.
    Engine::RegisterAIQueryTypes();
    FHandle = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::AIAssistantQuery), 0);
    ASSERT_NE(FHandle, 0u);
    FQuery.setCCHandle(FHandle);
  }
  // The fixture destroys the object it created. TearDown runs before the members are destroyed, so
  // the facade is still there at this point.
  void TearDown() override { Engine::DestroyObject(FHandle); }

  // Reads the list straight from the engine, past the wrapper's conversion to a set. A property
  // that holds nothing gives an empty list, so an unset list and an empty one compare equal.
  Engine::TIntList HeldList(int32_t property) const
  {
    return Engine::ReadPlain<Engine::TIntList>(FHandle, property).value_or(Engine::TIntList{});
  }

  // Declared first, so it is built before the wrapper and destroyed after it.
  TFacadeContext FFacade;
  TDeverirHandle FHandle = 0;
  TCMAIAssistantQuery FQuery;
};

TEST_F(CMAIAssistantQuery, AFreshObjectReadsEmptyAndIsNoCloudObject)
{
  const TCMReadAccess access(FQuery);
  FQuery.fetchProperties();
  EXPECT_TRUE(FQuery.FRequest_Cache.isEmpty());
  EXPECT_FALSE(FQuery.FPinned_Cache);
  EXPECT_EQ(FQuery.FQueryType_Cache, TCMAIAssistantQueryType::AIAssistantQueryTypeUnknown);
  EXPECT_EQ(FQuery.FResultType_Cache, TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeUnknown);
  EXPECT_EQ(FQuery.FUseCases_Cache.Bits(), 0);
  EXPECT_EQ(FQuery.FInputTypes_Cache.Bits(), 0);
  EXPECT_EQ(FQuery.FExtraInfo_Cache, 0u);
  EXPECT_FALSE(FQuery.FIsCloudObject_Cache);
  EXPECT_TRUE(FQuery.CloudObjectUUID().isEmpty());
}

TEST_F(CMAIAssistantQuery, SetsAreWrittenAsAscendingMemberListsAndReadBack)
{
  // All rows write to the same object, so each must replace what the row before left. Input types
  // go from {1, 3, 8} to {7} with nothing kept, and the empty set in the second row clears the use
  // case 1 of the first.
  const struct {
    TCMAIAssistantQueryUseCaseSet UseCases;
    Engine::TIntList UseCaseList;
    TCMAIAssistantQueryInputTypeSet InputTypes;
    Engine::TIntList InputTypeList;
  } cases[] = {
    {{AIAssistantQueryUseCaseSQLEditor}, {1}, {}, {}},
    {{}, {}, {AIAssistantQueryInputTypeIsNewObject, AIAssistantQueryInputTypeSelectedText,
              AIAssistantQueryInputTypeAttachSchemas}, {1, 3, 8}},
    {{AIAssistantQueryUseCaseTableView, AIAssistantQueryUseCaseGeneralDesign}, {2, 3},
     {AIAssistantQueryInputTypeTableView}, {7}},
  };
  for (const auto& [useCases, useCaseList, inputTypes, inputTypeList] : cases) {
    const TCMReadWriteAccess access(FQuery);
    FQuery.SetUseCases(useCases);
    FQuery.SetInputTypes(inputTypes);
    EXPECT_EQ(HeldList(TCMAIAssistantQuery::pnUseCases), useCaseList);
    EXPECT_EQ(HeldList(TCMAIAssistantQuery::pnInputTypes), inputTypeList);
    EXPECT_EQ(FQuery.UseCases(), useCases);
    EXPECT_EQ(FQuery.InputTypes(), inputTypes);
  }
}

TEST_F(CMAIAssistantQuery, ListEntriesThatDoNotFitTheSetAreSkipped)
{
  {
    // Lists as another writer may have left them: repeated entries and numbers past the set.
    Engine::TObjectWriter writer(FHandle);
    // The repeated 2 sets the same bit twice and 9 lies past the set, so a single member remains.
    for (const int32_t number : {2, 9, 2})
      Engine::InsertValue(writer.Accessor(), TCMAIAssistantQuery::pnUseCases, number, -1);
    // These two numbers sit on either side of the limit: 15 is the highest bit kept, giving 1 <<
    // 15 = 32768, and 16 is skipped.
    for (const int32_t number : {16, 15})
      Engine::InsertValue(writer.Accessor(), TCMAIAssistantQuery::pnInputTypes, number, -1);
  }
  const TCMReadAccess access(FQuery);
  EXPECT_EQ(FQuery.UseCases(), TCMAIAssistantQueryUseCaseSet{AIAssistantQueryUseCaseGeneralDesign});
  // 15 names no member but fits the storage: its bit stays.
  EXPECT_EQ(FQuery.InputTypes().Bits(), 1u << 15);
  // Asking for a number past the storage must answer false and not wrap round to a lower bit.
  EXPECT_FALSE(FQuery.InputTypes().Contains(16));
}

TEST_F(CMAIAssistantQuery, AFetchFillsTheCachesFromTheObject)
{
  {
    // The inner block ends the write access before the read access below begins.
    const TCMReadWriteAccess access(FQuery);
    FQuery.SetName(u"Explain"_s);
    FQuery.SetRequest(u"Explain it to user"_s);
    FQuery.SetPinned(true);
    FQuery.SetQueryType(TCMAIAssistantQueryType::AIAssistantQueryTypeCustom);
    FQuery.SetResultType(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock);
    FQuery.SetUseCases({AIAssistantQueryUseCaseSQLEditor});
  }
  const TCMReadAccess access(FQuery);
  // The checks that follow look at the cache fields, not the getters, so they depend on this call.
  FQuery.fetchProperties();
  EXPECT_EQ(FQuery.FName_Cache, u"Explain"_s);
  EXPECT_EQ(FQuery.FRequest_Cache, u"Explain it to user"_s);
  EXPECT_TRUE(FQuery.FPinned_Cache);
  EXPECT_EQ(FQuery.FQueryType_Cache, TCMAIAssistantQueryType::AIAssistantQueryTypeCustom);
  EXPECT_EQ(FQuery.FResultType_Cache, TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock);
  EXPECT_TRUE(FQuery.FUseCases_Cache.Contains(AIAssistantQueryUseCaseSQLEditor));
}

} // namespace
