// Form-service wrappers against the real stand-in: one accessor however often a bracket is
// begun, typed access through it, and the table viewer's list and element reads.
#include "model/CMTableViewForm.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The options object's text property that the tests write.
constexpr int32_t OptionsLogPath = 1;

class CMFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FForm.setCCHandle(CCDeverir->getOptions());
    ASSERT_NE(FForm.CCHandle(), 0u);
  }

  // Whether a read-write bracket on the object can be had now, i.e. no accessor is left open.
  static bool ObjectIsFree(TDeverirHandle object)
  {
    auto writer = std::async(std::launch::async, [object] {
      const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(object);
      CCDeverir->endAccess(accessor);
      return accessor != 0;
    });
    return writer.wait_for(20s) == std::future_status::ready && writer.get();
  }

  TFacadeContext FContext;
  TCMTableViewForm FForm;
};

TEST_F(CMFormTest, ASecondBeginReusesTheAccessorAndOneEndClosesIt)
{
  FForm.beginReadAccess();
  const TDeverirHandle accessor = FForm.CSAccessorHandle();
  ASSERT_NE(accessor, 0u);
  FForm.beginReadWriteAccess();
  EXPECT_EQ(FForm.CSAccessorHandle(), accessor);
  FForm.endAccess();
  EXPECT_EQ(FForm.CSAccessorHandle(), 0u);
  EXPECT_TRUE(ObjectIsFree(FForm.CCHandle()));
  // A second end with nothing open does nothing.
  FForm.endAccess();
  EXPECT_EQ(FForm.CSAccessorHandle(), 0u);
}

TEST_F(CMFormTest, PropertiesRoundTripInsideABracket)
{
  FForm.beginReadWriteAccess();
  FForm.SetStringProperty(OptionsLogPath, u"/tmp/Größe"_s);
  EXPECT_EQ(FForm.GetStringProperty(OptionsLogPath), u"/tmp/Größe"_s);
  FForm.endAccess();
  EXPECT_TRUE(ObjectIsFree(FForm.CCHandle()));
}

TEST_F(CMFormTest, ANegativeNumberReadsTheDefaultWithoutABracket)
{
  EXPECT_EQ(FForm.GetIntProperty(-1), 0);
  EXPECT_EQ(FForm.GetStringProperty(-1), QString());
  EXPECT_EQ(FForm.readListCount(-1), 0u);
  FForm.SetIntProperty(-1, 5);
  EXPECT_EQ(FForm.ConnType(), ccUnknown);
  EXPECT_EQ(FForm.ImageIndex(), -1);
}

TEST_F(CMFormTest, AViewerWithoutFilterProfilesListsNone)
{
  FForm.beginReadAccess();
  EXPECT_EQ(FForm.GetFilterProfileNameList(), QStringList());
  EXPECT_EQ(FForm.GetAppliedFilterFields(), QStringList());
  FForm.endAccess();
}

// Records the arguments of every boolean read, answering true.
struct TReadBoolSpy {
  struct TCall {
    TDeverirHandle Accessor;
    int32_t Property;
    int64_t Index;
    bool operator==(const TCall&) const = default;
    friend void PrintTo(const TCall& call, std::ostream* out)
    {
      *out << "readBool(" << call.Accessor << ", " << call.Property << ", " << call.Index << ')';
    }
  };
  static inline std::vector<TCall> Calls;
  static uint8_t Read(TDeverirHandle accessor, int32_t property, int64_t index)
  {
    Calls.push_back({accessor, property, index});
    return 1;
  }
};

TEST_F(CMFormTest, AForeignKeyIsReadAsTheColumnsElement)
{
  TReadBoolSpy::Calls.clear();
  const auto real = std::exchange(LibCC::readBool, TReadBoolSpy::Read);
  FForm.beginReadAccess();
  const TDeverirHandle accessor = FForm.CSAccessorHandle();
  const bool answer = FForm.isFieldHavingForeignKey(2);
  const bool hasKey = FForm.GetHasPrimaryKey();
  FForm.endAccess();
  LibCC::readBool = real;

  EXPECT_TRUE(answer);
  EXPECT_TRUE(hasKey);
  EXPECT_EQ(TReadBoolSpy::Calls,
            (std::vector<TReadBoolSpy::TCall>{{accessor, TCMTableViewForm::FieldHavingForeignKey, 2},
                                              {accessor, TCMTableViewForm::HasPrimaryKey, -1}}));
}

} // namespace
