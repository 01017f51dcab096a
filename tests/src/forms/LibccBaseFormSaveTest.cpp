// The save of a form-service form puts an object saved as new into the form's virtual group.
#include "forms/LibccBaseForm.h"

#include "engine/CCDeverirConventions.h"
#include "model/CMVirtualGroup.h"

#include "FormsFixture.h"
#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Checks when a saved object is added to the form's virtual group, with the library's save and
// join entries replaced by fakes. FakeSave answers with the result the case has chosen, and
// FakeJoin records what it was given in the globals below, which have to be cleared before each
// case. A save started by SaveObject is over only when SaveCompleted runs, so the test waits for
// its count before it looks at the record.
constexpr TDeverirHandle SavedObject = 7001;
constexpr TDeverirHandle GroupHandle = 7002;

std::atomic<int32_t> SaveResult = 0;
QList<TDeverirHandle> JoinedObjects;
TDeverirHandle JoinedGroup = 0;

int32_t FakeSave(TDeverirHandle, TDeverirHandle, uint8_t) { return SaveResult; }

uint8_t FakeJoin(TDeverirHandle, TDeverirHandle objectList, TDeverirHandle hVGroup)
{
  // The objects arrive as a list handle; they are unpacked here so that the test can compare them
  // after the call.
  PourPtrVector(objectList, JoinedObjects);
  JoinedGroup = hVGroup;
  return 1;
}

class TSavingForm : public TLibccBaseForm {
public:
  TDeverirHandle GetContextObjectHandle() override { return SavedObject; }
  int Completed = 0;
  void SaveCompleted(int32_t) override { ++Completed; }
};

class LibccBaseFormSaveTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    JoinedObjects.clear();
    JoinedGroup = 0;
    // The group needs a handle other than 0, since 0 in JoinedGroup stands for "no join was made".
    FGroup.FCCHandle = GroupHandle;
  }

  TFacadeContext FContext;
  // Declared after FContext, so both replacements are made once the context exists and are
  // destroyed before it.
  TScopedEntry<decltype(LibCC::designFormSave)> FSave{LibCC::designFormSave, FakeSave};
  TScopedEntry<decltype(LibCC::addObjectToVirtualGroup)> FJoin{LibCC::addObjectToVirtualGroup, FakeJoin};
  TCMVirtualGroup FGroup;
};

struct TJoinCase {
  const char* Name;
  bool WithGroup;
  bool AsNew;
  int32_t Result;
  bool Joins;
};

TEST_F(LibccBaseFormSaveTest, AnObjectSavedAsNewJoinsTheVirtualGroup)
{
  // Results 0 and 1 join and 2 does not, but only with both a group and a save as new; the last
  // two cases take away one of these each.
  const TJoinCase cases[] = {
    {"saved as new", true, true, 0, true},   {"done for the group", true, true, 1, true},
    {"nothing saved", true, true, 2, false}, {"saved in place", true, false, 0, false},
    {"no group", false, true, 0, false},
  };
  for (const TJoinCase& c : cases) {
    SCOPED_TRACE(c.Name);
    JoinedObjects.clear();
    JoinedGroup = 0;
    SaveResult = c.Result;
    TSavingForm form;
    form.SetVirtualGroup(c.WithGroup ? &FGroup : nullptr);
    form.SaveObject(c.AsNew, false);
    // The status is already set when SaveObject returns, and is empty again once the save has
    // completed.
    EXPECT_EQ(form.StatusCap(), u"Saving - "_s);
    ASSERT_TRUE(WaitUntil([&] { return form.Completed == 1; }));
    EXPECT_TRUE(form.StatusCap().isEmpty());
    if (c.Joins) {
      EXPECT_EQ(JoinedObjects, QList<TDeverirHandle>{SavedObject});
      EXPECT_EQ(JoinedGroup, GroupHandle);
    } else {
      EXPECT_TRUE(JoinedObjects.isEmpty());
      EXPECT_EQ(JoinedGroup, 0u);
    }
  }
}

TEST_F(LibccBaseFormSaveTest, AFormThatIsGoneJoinsNothing)
{
  const uint32_t goneFormID = 0xFFFFFFF0u;
  TSavingForm form;
  // The form pointer is valid in both calls and only the ID differs, so it is the ID that decides
  // whether the form counts as still there.
  EXPECT_FALSE(TLibccBaseForm::JoinVirtualGroupAfterSave(&form, goneFormID, GroupHandle, true, 0));
  EXPECT_TRUE(JoinedObjects.isEmpty());
  EXPECT_TRUE(TLibccBaseForm::JoinVirtualGroupAfterSave(&form, form.FormID(), GroupHandle, true, 0));
  EXPECT_EQ(JoinedObjects, QList<TDeverirHandle>{SavedObject});
}

} // namespace
