// Wrappers of core-library objects against the real stand-in: the access bracket, the typed
// property writes and the options object's list of AI configurations.
#include "model/CMAIAssistantConfig.h"
#include "model/CMOptions.h"

#include "EngineObjectStore.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Engine::TObjectList;
using Engine::TPropertyValue;

std::map<int32_t, TPropertyValue> Properties(TDeverirHandle object)
{
  const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(object);
  return contents ? contents->Properties : std::map<int32_t, TPropertyValue>();
}

class CMObjectTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FOptions.FCCHandle = CCDeverir->getOptions();
    ASSERT_NE(FOptions.FCCHandle, 0u);
  }

  TFacadeContext FContext;
  TCMOptions FOptions;
};

TEST_F(CMObjectTest, TheOptionsObjectIsTheContextsOwn)
{
  EXPECT_EQ(CCDeverir->getOptions(), FOptions.FCCHandle);
  const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(FOptions.FCCHandle);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->Parent, CCDeverir->getContext());
}

// One typed write and the value that reaches the object.
struct TSetCase {
  const char* Label;
  std::function<void(TCMObject&)> Set;
  int32_t Property;
  TPropertyValue Expected;
  bool OnConfig; // on a new AI configuration rather than on the options object
};

void PrintTo(const TSetCase& c, std::ostream* out)
{
  *out << c.Label;
}

class CMObjectSetProperty : public CMObjectTest, public testing::WithParamInterface<TSetCase> {};

TEST_P(CMObjectSetProperty, WritesThePlainPropertyWithItsKind)
{
  const TSetCase& c = GetParam();
  TCMAIAssistantConfig config;
  if (c.OnConfig) {
    const TCMReadWriteAccess access(FOptions);
    config.FCCHandle = FOptions.addAIAssistantConfig();
  }
  TCMObject& target = c.OnConfig ? static_cast<TCMObject&>(config) : FOptions;
  {
    const TCMReadWriteAccess access(target);
    c.Set(target);
  }
  EXPECT_EQ(Properties(target.FCCHandle)[c.Property], c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
  Kinds, CMObjectSetProperty,
  testing::Values(
    TSetCase{"Int", [](TCMObject& o) { o.SetIntProperty(29, -7); }, 29, int32_t(-7), false},
    TSetCase{"Bool", [](TCMObject& o) { o.SetBoolProperty(26, true); }, 26, true, false},
    TSetCase{"String", [](TCMObject& o) { o.SetStringProperty(1, u"/logs/Größe 東京"_s); }, 1,
             u"/logs/Größe 東京"_s, false},
    TSetCase{"EmptyString", [](TCMObject& o) { o.SetStringProperty(1, QString()); }, 1, QString(), false},
    TSetCase{"UInt", [](TCMObject& o) { o.SetUIntProperty(36, 4'000'000'000u); }, 36, uint32_t(4'000'000'000u), false},
    TSetCase{"Int64", [](TCMObject& o) { o.SetInt64Property(23, -9'000'000'000); }, 23, int64_t(-9'000'000'000),
             false},
    TSetCase{"Double", [](TCMObject& o) { o.SetDoubleProperty(9, 1.75); }, 9, 1.75, true},
    TSetCase{"Provider",
             [](TCMObject& o) { static_cast<TCMAIAssistantConfig&>(o).SetProvider(AIAssistantProviderLMStudio); }, 3,
             int32_t(11), true},
    TSetCase{"AskAILanguage", [](TCMObject& o) { static_cast<TCMOptions&>(o).SetAIAssistantAskAILanguage(4); }, 25,
             int32_t(4), false}),
  [](const testing::TestParamInfo<TSetCase>& info) { return info.param.Label; });

// Counts the calls of the write and list entries while it lives.
class TEntryCalls {
public:
  TEntryCalls()
  {
    Swap(LibCC::writeBool, [](TDeverirHandle, int32_t, uint8_t, int64_t) { ++Count; });
    Swap(LibCC::writeInt, [](TDeverirHandle, int32_t, int32_t, int64_t) { ++Count; });
    Swap(LibCC::writeUInt, [](TDeverirHandle, int32_t, uint32_t, int64_t) { ++Count; });
    Swap(LibCC::writeInt64, [](TDeverirHandle, int32_t, int64_t, int64_t) { ++Count; });
    Swap(LibCC::writeDouble, [](TDeverirHandle, int32_t, double, int64_t) { ++Count; });
    Swap(LibCC::writeString, [](TDeverirHandle, int32_t, const char*, int64_t) { ++Count; });
    Swap(LibCC::insertNewObject, [](TDeverirHandle, TDeverirHandle, int32_t, int32_t, int64_t) {
      ++Count;
      return TDeverirHandle(0);
    });
    Swap(LibCC::removeAllObjects, [](TDeverirHandle, TDeverirHandle, int32_t, uint8_t) { ++Count; });
  }
  ~TEntryCalls()
  {
    for (const std::function<void()>& restore : FRestore)
      restore();
  }
  TEntryCalls(const TEntryCalls&) = delete;
  TEntryCalls& operator=(const TEntryCalls&) = delete;

  static inline int Count = 0;

private:
  template <class TProc, class TLambda>
  void Swap(TProc& slot, TLambda replacement)
  {
    const TProc saved = std::exchange(slot, static_cast<TProc>(replacement));
    FRestore.push_back([&slot, saved] { slot = saved; });
  }

  std::vector<std::function<void()>> FRestore;
};

TEST_F(CMObjectTest, ANegativePropertyNumberCallsNothing)
{
  const TCMReadWriteAccess access(FOptions);
  const TEntryCalls calls;
  TEntryCalls::Count = 0;
  FOptions.SetIntProperty(-1, 1);
  FOptions.SetBoolProperty(-1, true);
  FOptions.SetStringProperty(-1, u"x"_s);
  FOptions.SetUIntProperty(-1, 1);
  FOptions.SetInt64Property(-1, 1);
  FOptions.SetDoubleProperty(-1, 1.0);
  EXPECT_EQ(FOptions.insertNewObject(-1, TCMObjectType::AIAssistantConfig, -1), 0u);
  FOptions.removeAllObjects(-1, true);
  EXPECT_EQ(TEntryCalls::Count, 0);
}

TEST_F(CMObjectTest, AWrapperWithoutHandleTakesOnlyItsLock)
{
  TCMOptions unbound;
  unbound.beginReadWriteAccess();
  EXPECT_EQ(unbound.FCSAccessorHandle, 0u);
  std::future<void> other = std::async(std::launch::async, [&unbound] {
    const TCMReadWriteAccess access(unbound);
  });
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout);
  unbound.endAccess();
  other.get();
}

TEST_F(CMObjectTest, TheFirstEndAccessClosesTheSharedAccessor)
{
  FOptions.beginReadWriteAccess();
  const TDeverirHandle accessor = FOptions.FCSAccessorHandle;
  EXPECT_NE(accessor, 0u);
  FOptions.beginReadWriteAccess();
  EXPECT_EQ(FOptions.FCSAccessorHandle, accessor);

  FOptions.endAccess();
  EXPECT_EQ(FOptions.FCSAccessorHandle, 0u);
  // The object is free again, while this thread still holds the wrapper's lock once.
  TCMOptions second;
  second.FCCHandle = FOptions.FCCHandle;
  std::async(std::launch::async, [&second] { const TCMReadWriteAccess access(second); }).get();
  std::future<void> sameWrapper =
    std::async(std::launch::async, [this] { const TCMReadWriteAccess access(FOptions); });
  EXPECT_EQ(sameWrapper.wait_for(100ms), std::future_status::timeout);

  FOptions.endAccess();
  sameWrapper.get();
}

TEST_F(CMObjectTest, AnOpenBracketHasTheObjectAlone)
{
  TCMOptions second;
  second.FCCHandle = FOptions.FCCHandle;
  FOptions.beginReadWriteAccess();
  std::future<void> other = std::async(std::launch::async, [&second] {
    const TCMReadWriteAccess access(second);
    second.SetStringProperty(TCMOptions::LogPath, u"second"_s);
  });
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout);
  FOptions.SetStringProperty(TCMOptions::LogPath, u"first"_s);
  FOptions.endAccess();
  other.get();

  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::LogPath], TPropertyValue(u"second"_s));
}

TEST_F(CMObjectTest, AIConfigurationsAreAppendedAndRemovedTogether)
{
  TDeverirHandle first = 0;
  TDeverirHandle second = 0;
  {
    const TCMReadWriteAccess access(FOptions);
    first = FOptions.addAIAssistantConfig();
    second = FOptions.addAIAssistantConfig();
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount],
            TPropertyValue(TObjectList{first, second}));
  const std::optional<Engine::TObjectContents> config = Engine::ReadObjectContents(second);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->Type, int32_t(TCMObjectType::AIAssistantConfig));
  EXPECT_EQ(config->Parent, FOptions.FCCHandle);

  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.removeAllAIAssistantConfigs();
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount], TPropertyValue(TObjectList()));
  EXPECT_FALSE(Engine::ReadObjectContents(first));
}

TEST(CMAIAssistantConfig, ANewConfigurationHoldsItsDefaults)
{
  const TCMAIAssistantConfig config;
  EXPECT_EQ(config.FCCHandle, 0u);
  EXPECT_EQ(config.FCSAccessorHandle, 0u);
  EXPECT_TRUE(config.FUUID_Cache.isEmpty());
  EXPECT_FALSE(config.FIsHidden_Cache);
  EXPECT_EQ(config.FProvider_Cache, AIAssistantProviderUnknown);
  EXPECT_EQ(config.FMaxTokens_Cache, 1024);
  EXPECT_TRUE(config.FUseTemperature_Cache);
  EXPECT_EQ(config.FTemperature_Cache, 1.0);
}

} // namespace
