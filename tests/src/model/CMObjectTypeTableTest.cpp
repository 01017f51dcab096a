// The object-type table: lookups by type and by handle, rows registered and withdrawn, and
// wrappers made through a row's class, by type and for a handle of the real stand-in.
#include "model/CMBaseCreation.h"
#include "model/CMObjectTypeTable.h"
#include "model/CMOptions.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// Stand-ins for wrapper classes of the table; each constructor sets its kind's name number, as
// the concrete classes do.
class TJumpLike : public TCMBase {
public:
  TJumpLike() { FNamePropertyIndex = 1; }
};

class TTableLike : public TCMBase {
public:
  TTableLike() { FNamePropertyIndex = 2; }
};

class TMongoTableLike : public TTableLike {
public:
  // The TTableLike constructor runs first and sets 2, then this body overwrites it with 3. Reading
  // 3 therefore shows that the most derived constructor ran, not just its base.
  TMongoTableLike() { FNamePropertyIndex = 3; }
};

// The tests compare these pointers by address, so they rely on one class giving the same pointer
// on each call.
template <class T>
const TCMBaseClass* ClassOf()
{
  return TCMBaseClass::Of<T>();
}

// Registers rows for the test and withdraws them after it, so every test starts from the table
// that the program's own steps leave.
class CMObjectTypeTableTest : public testing::Test {
protected:
  // Runs after a failed test body too. When a test has replaced a row, FRows holds both the old
  // and the new pair, and both are passed here.
  void TearDown() override { UnregisterCMObjectTypeRows(FRows); }

  // Keeps a copy of the rows because withdrawal needs the same type and class pairs again. A test
  // that calls RegisterCMObjectTypeRows directly bypasses FRows and has to withdraw its rows
  // itself.
  void Register(std::vector<TCMObjectTypeRow> rows)
  {
    RegisterCMObjectTypeRows(rows);
    FRows.insert(FRows.end(), rows.begin(), rows.end());
  }

  // Rows like the program's: the jump kinds share one class; 870 and 876 name table
  // classes while 869 and 873 to 875 have no row.
  void RegisterJumpsAndTables()
  {
    using enum TCMObjectType;
    Register({{Jump, ClassOf<TJumpLike>()},
              {JumpContinue, ClassOf<TJumpLike>()},
              {JumpFavourite, ClassOf<TJumpLike>()},
              {JumpRecent, ClassOf<TJumpLike>()},
              {JumpStartup, ClassOf<TJumpLike>()},
              {Table_MARIADB, ClassOf<TTableLike>()},
              {Table_MONGODB, ClassOf<TMongoTableLike>()},
              {TableTimeSeries_MONGODB, ClassOf<TMongoTableLike>()}});
  }

private:
  std::vector<TCMObjectTypeRow> FRows;
};

// The values without a row lie close to ones that have one: 869 is just below 870, and 875 just
// below 876. A lookup that slid to a neighbouring row would return a class where nullptr is
// expected.
TEST_F(CMObjectTypeTableTest, LooksUpEachValueItsOwnRow)
{
  RegisterJumpsAndTables();
  const struct {
    int32_t ObjectType;
    const TCMBaseClass* Expected;
  } cases[] = {
    {544, ClassOf<TJumpLike>()},
    {545, ClassOf<TJumpLike>()},
    {548, ClassOf<TJumpLike>()},
    {870, ClassOf<TTableLike>()},
    {876, ClassOf<TMongoTableLike>()},
    {869, nullptr},
    {873, nullptr},
    {875, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObtainClassForObjectType(c.ObjectType), c.Expected) << c.ObjectType;
}

TEST_F(CMObjectTypeTableTest, ValuesOutsideTheLibrarysRangeHaveNoClass)
{
  RegisterJumpsAndTables();
  // -1 and CMObjectTypeCount are the first values outside the range on either side; INT_MIN and
  // INT_MAX are the extremes, where index arithmetic would be most likely to go wrong.
  for (const int32_t objectType : {-1, CMObjectTypeCount, INT_MIN, INT_MAX})
    EXPECT_EQ(ObtainClassForObjectType(objectType), nullptr) << objectType;
}

TEST_F(CMObjectTypeTableTest, RowsOutsideTheRangeAreIgnored)
{
  const TCMObjectTypeRow outside[] = {{TCMObjectType(-1), ClassOf<TJumpLike>()},
                                      {TCMObjectType(CMObjectTypeCount), ClassOf<TJumpLike>()}};
  // Registered without the fixture's helper, so the rows are withdrawn at the end of the body. The
  // checks between are EXPECT, which do not leave the test early, so that call is reached even
  // after a failure.
  RegisterCMObjectTypeRows(outside);
  EXPECT_EQ(ObtainClassForObjectType(-1), nullptr);
  EXPECT_EQ(ObtainClassForObjectType(CMObjectTypeCount), nullptr);
  // The last value inside the range must stay empty too, which shows that the row for
  // CMObjectTypeCount was dropped and not moved to the nearest valid place.
  EXPECT_EQ(ObtainClassForObjectType(CMObjectTypeCount - 1), nullptr);
  UnregisterCMObjectTypeRows(outside);
}

TEST_F(CMObjectTypeTableTest, AWithdrawnRowGivesNilAgain)
{
  RegisterJumpsAndTables();
  const TCMObjectTypeRow row[] = {{TCMObjectType::JumpRecent, ClassOf<TJumpLike>()}};
  // The pair stays in FRows, so TearDown withdraws it a second time; withdrawing a row that is
  // already gone has to do no harm.
  UnregisterCMObjectTypeRows(row);
  EXPECT_EQ(ObtainClassForObjectType(547), nullptr);
  EXPECT_EQ(CreateCMBaseForObjectType(TCMObjectType::JumpRecent), nullptr);
  // 546 shares its class with the withdrawn 547, so this shows that withdrawal goes by type and
  // does not remove other rows naming the same class.
  EXPECT_EQ(ObtainClassForObjectType(546), ClassOf<TJumpLike>());
}

TEST_F(CMObjectTypeTableTest, ALaterRowReplacesAndSurvivesTheEarliersWithdrawal)
{
  RegisterJumpsAndTables();
  Register({{TCMObjectType::Table_MARIADB, ClassOf<TMongoTableLike>()}});
  EXPECT_EQ(ObtainClassForObjectType(870), ClassOf<TMongoTableLike>());

  const TCMObjectTypeRow earlier[] = {{TCMObjectType::Table_MARIADB, ClassOf<TTableLike>()}};
  // The type matches the current row but the class does not: 870 now names TMongoTableLike while
  // this row names TTableLike. Withdrawal must compare both, or a late withdrawal would remove
  // someone else's newer row.
  UnregisterCMObjectTypeRows(earlier);
  EXPECT_EQ(ObtainClassForObjectType(870), ClassOf<TMongoTableLike>());
}

TEST_F(CMObjectTypeTableTest, CreatingByTypeRunsTheConcreteConstructor)
{
  RegisterJumpsAndTables();
  const struct {
    TCMObjectType ObjectType;
    const TCMBaseClass* Class;
    int32_t NamePropertyIndex;
  } cases[] = {
    {TCMObjectType::JumpContinue, ClassOf<TJumpLike>(), 1},
    {TCMObjectType::JumpStartup, ClassOf<TJumpLike>(), 1},
    {TCMObjectType::Table_MARIADB, ClassOf<TTableLike>(), 2},
    {TCMObjectType::TableTimeSeries_MONGODB, ClassOf<TMongoTableLike>(), 3},
  };
  for (const auto& c : cases) {
    // The caller owns the created wrapper, so each pass of the loop deletes its own.
    const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForObjectType(c.ObjectType));
    // Fatal, because the lines below dereference the wrapper.
    ASSERT_NE(wrapper, nullptr) << int32_t(c.ObjectType);
    EXPECT_TRUE(c.Class->IsClassOf(wrapper.get())) << int32_t(c.ObjectType);
    // TMongoTableLike derives from TTableLike, so the name number is the sharper check:
    // Table_MARIADB must give 2, and 3 would mean that the derived class had been built.
    EXPECT_EQ(wrapper->GetNamePropertyIndex(), c.NamePropertyIndex);
    // Creation by type has no library object behind it, so the handle stays 0 and the name cache
    // empty.
    EXPECT_EQ(wrapper->FCCHandle, 0u);
    EXPECT_TRUE(wrapper->FName_Cache.isEmpty());
  }
  EXPECT_EQ(CreateCMBaseForObjectType(TCMObjectType(869)), nullptr);
  EXPECT_EQ(CreateCMBaseForObjectType(TCMObjectType(-1)), nullptr);
}

// Handles of the real stand-in: AI configurations of the options object, which report their
// object type to the table.
class CMObjectTypeTableHandleTest : public CMObjectTypeTableTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    // The handle is set before the access object is built from FOptions. That access ends with
    // SetUp, so the test bodies start without it.
    FOptions.FCCHandle = CCDeverir->getOptions();
    const TCMReadWriteAccess access(FOptions);
    FConfig = FOptions.addAIAssistantConfig();
    ASSERT_NE(FConfig, 0u);
  }

  // Called by the tests and not by SetUp, since some of them need the configuration's type to have
  // no row at first.
  void RegisterConfigRow() { Register({{TCMObjectType::AIAssistantConfig, ClassOf<TTableLike>()}}); }

  // Declared first, so it is built before the options wrapper and destroyed after it.
  TFacadeContext FContext;
  TCMOptions FOptions;
  TDeverirHandle FConfig = 0;
};

TEST_F(CMObjectTypeTableHandleTest, ANilHandleHasNoClassAndNoWrapper)
{
  // With the row in place, a nullptr result can only come from the zero handle and not from a
  // missing row.
  RegisterConfigRow();
  EXPECT_EQ(ObtainClassForHandle(0), nullptr);
  EXPECT_EQ(CreateCMBaseForHandle(0), nullptr);
}

TEST_F(CMObjectTypeTableHandleTest, AHandleWhoseTypeHasNoRowGetsNoWrapper)
{
  EXPECT_EQ(ObtainClassForHandle(FConfig), nullptr);
  EXPECT_EQ(CreateCMBaseForHandle(FConfig), nullptr);
}

TEST_F(CMObjectTypeTableHandleTest, TheHandlesTypeIsAskedOnEveryLookup)
{
  // This first lookup finds nothing. If that answer were remembered for the handle, the lookup
  // after registration would still give nullptr and the test would fail.
  EXPECT_EQ(ObtainClassForHandle(FConfig), nullptr);
  RegisterConfigRow();
  EXPECT_EQ(ObtainClassForHandle(FConfig), ClassOf<TTableLike>());
}

TEST_F(CMObjectTypeTableHandleTest, EachCreationIsANewUnregisteredWrapperCarryingTheHandle)
{
  RegisterConfigRow();
  // A raw pointer, because the test does not own this wrapper, unlike the two created below, which
  // it deletes.
  TCMBase* const registered = ObtainCMBase(FConfig, true);
  ASSERT_NE(registered, nullptr);
  const std::unique_ptr<TCMBase> first(CreateCMBaseForHandle(FConfig));
  const std::unique_ptr<TCMBase> second(CreateCMBaseForHandle(FConfig));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first.get(), registered);
  EXPECT_TRUE(ClassOf<TTableLike>()->IsClassOf(first.get()));
  EXPECT_EQ(first->FCCHandle, FConfig);
  // 2 is the number set by TTableLike, the class registered for the configuration's type.
  EXPECT_EQ(first->GetNamePropertyIndex(), 2);
  EXPECT_TRUE(first->FName_Cache.isEmpty());
  // Asked with false after two creations, the lookup still finds the first wrapper, so neither new
  // one took its place.
  EXPECT_EQ(ObtainCMBase(FConfig, false), registered);
}

} // namespace
