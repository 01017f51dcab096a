// Wrappers of core-library objects against the real stand-in: the access brackets (nested ones
// included), the typed operations and property accessors, the object-information registry and
// lines, and the options object's list of AI configurations.
#include "model/CMAIAssistantConfig.h"
#include "model/CMOptions.h"

#include "ModelTestObjects.h"

#include "support/EngineObjectProperties.h"
#include "support/LocaleFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ModelTest;

namespace {

using Engine::TObjectList;
using Engine::TPropertyValue;

// Long enough for another thread to have got in if nothing stopped it.
constexpr auto BlockedFor = 100ms;

// Adds a wrapper bound to the context's options object to the base fixture. The handle is assigned
// straight to the field, and the base SetUp runs first because getOptions is asked of the context
// it prepares.
class CMObjectTest : public TModelTest {
protected:
  void SetUp() override
  {
    TModelTest::SetUp();
    FOptions.FCCHandle = CCDeverir->getOptions();
    ASSERT_NE(FOptions.FCCHandle, 0u);
  }

  TCMOptions FOptions;
};

TEST_F(CMObjectTest, TheOptionsObjectIsTheContextsOwn)
{
  // A second request must give the same handle, not a new object, and the object must hang
  // directly under the context.
  EXPECT_EQ(CCDeverir->getOptions(), FOptions.FCCHandle);
  const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(FOptions.FCCHandle);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->Parent, CCDeverir->getContext());
}

// One typed write and the value that reaches the object.
struct TSetCase {
  // The label also becomes part of the test's name, where Google Test accepts only letters, digits
  // and underscores.
  const char* Label;
  std::function<void(TCMObject&)> Set;
  int32_t Property;
  // Spelled with its exact type in the cases below, because the comparison covers the kind as well
  // as the number: -7 is expected as int32_t, 4,000,000,000 as uint32_t.
  TPropertyValue Expected;
  bool OnConfig; // on a new AI configuration rather than on the options object
};

// Google Test finds this overload by argument type and prints the label in its messages; otherwise
// it would dump the bytes of the struct.
void PrintTo(const TSetCase& c, std::ostream* out) { *out << c.Label; }

class CMObjectSetProperty : public CMObjectTest, public testing::WithParamInterface<TSetCase> {};

TEST_P(CMObjectSetProperty, WritesThePlainPropertyWithItsKind)
{
  const TSetCase& c = GetParam();
  TCMAIAssistantConfig config;
  if (c.OnConfig) {
    // Adding a configuration changes the options object, so it needs a bracket there. That bracket
    // closes before the one on the chosen target opens.
    const TCMReadWriteAccess access(FOptions);
    config.FCCHandle = FOptions.addAIAssistantConfig();
  }
  // The cast gives both branches the common base type, so the reference binds to the real wrapper
  // and not to a sliced copy.
  TCMObject& target = c.OnConfig ? static_cast<TCMObject&>(config) : FOptions;
  {
    const TCMReadWriteAccess access(target);
    c.Set(target);
  }
  // Checked in the store after the bracket has closed, not through the wrapper's getter, so that a
  // wrong write and an equally wrong read cannot cancel each other out.
  EXPECT_EQ(Properties(target.FCCHandle)[c.Property], c.Expected);
}

// The large numbers do not fit the narrower kinds: 4,000,000,000 is beyond int32_t, and
// -9,000,000,000 needs 64 bits. The lambdas that cast to a derived class depend on the last field:
// a cast to TCMAIAssistantConfig needs true, a cast to TCMOptions needs false, or the cast would
// be undefined behaviour.
INSTANTIATE_TEST_SUITE_P(
  Kinds, CMObjectSetProperty,
  testing::Values(
    TSetCase{"Int", [](TCMObject& o) { o.SetIntProperty(29, -7); }, 29, int32_t(-7), false},
    TSetCase{"Bool", [](TCMObject& o) { o.SetBoolProperty(26, true); }, 26, true, false},
    TSetCase{"String", [](TCMObject& o) { o.SetStringProperty(1, u"/logs/Größe 東京"_s); }, 1, u"/logs/Größe 東京"_s,
             false},
    TSetCase{"EmptyString", [](TCMObject& o) { o.SetStringProperty(1, QString()); }, 1, QString(), false},
    TSetCase{"UInt", [](TCMObject& o) { o.SetUIntProperty(36, 4'000'000'000u); }, 36, uint32_t(4'000'000'000u), false},
    TSetCase{"Int64", [](TCMObject& o) { o.SetInt64Property(23, -9'000'000'000); }, 23, int64_t(-9'000'000'000), false},
    TSetCase{"Double", [](TCMObject& o) { o.SetDoubleProperty(9, 1.75); }, 9, 1.75, true},
    TSetCase{"Provider",
             [](TCMObject& o) { static_cast<TCMAIAssistantConfig&>(o).SetProvider(AIAssistantProviderLMStudio); }, 3,
             int32_t(11), true},
    TSetCase{"AskAILanguage", [](TCMObject& o) { static_cast<TCMOptions&>(o).SetAIAssistantAskAILanguage(4); }, 25,
             int32_t(4), false}),
  [](const testing::TestParamInfo<TSetCase>& info) { return info.param.Label; });

// One typed operation; with a negative number it must call nothing, with a valid one exactly one
// entry.
struct TOperationCase {
  const char* Label;
  // The second argument is the property number, which lets one case run with invalid and valid
  // numbers alike.
  std::function<void(TCMObject&, int32_t)> Run;
};

void PrintTo(const TOperationCase& c, std::ostream* out) { *out << c.Label; }

class CMObjectOperation : public CMObjectTest, public testing::WithParamInterface<TOperationCase> {};

TEST_P(CMObjectOperation, ANegativeNumberCallsNothingAndAValidOneMakesOneCall)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  const TCMReadWriteAccess access(wrapper);
  // The counter starts after the bracket is open, so the calls made by opening it are not counted.
  const TEntryCalls calls;
  GetParam().Run(wrapper, -1);
  EXPECT_EQ(TEntryCalls::Calls, 0);
  // The smallest number shows that the guard covers negative numbers in general and not just -1.
  GetParam().Run(wrapper, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TEntryCalls::Calls, 0);
  // The same text property serves for all operations, including those of another kind. What the
  // entry does with it is not checked here, only that it was reached once.
  GetParam().Run(wrapper, tpText);
  EXPECT_EQ(TEntryCalls::Calls, 1);
}

// Each read also checks the default it gives for a negative number.
template <class TValue>
std::function<void(TCMObject&, int32_t)> Read(TValue (TCMObject::*read)(int32_t, int64_t))
{
  // Captures the member pointer by value, since the returned function outlives this call. TValue
  // is deduced from the reader's return type, so the expected default is false, 0 or an empty
  // string as the type demands. The index -1 addresses the property itself and not a list element.
  return [read](TCMObject& o, int32_t p) {
    const TValue value = (o.*read)(p, -1);
    if (p < 0) {
      EXPECT_EQ(value, TValue());
    }
  };
}

// readVariantRef and readListCount take no index, so they do not fit Read and get lambdas of their
// own. Their condition "result is 0 or p >= 0" demands the default for a negative number and
// accepts any result for a valid one.
INSTANTIATE_TEST_SUITE_P(
  All, CMObjectOperation,
  testing::Values(
    TOperationCase{"readBool", Read(&TCMObject::readBool)},
    TOperationCase{"readString", Read(&TCMObject::readString)},
    TOperationCase{"readUInt8", Read(&TCMObject::readUInt8)},
    TOperationCase{"readInt", Read(&TCMObject::readInt)},
    TOperationCase{"readUInt", Read(&TCMObject::readUInt)},
    TOperationCase{"readInt64", Read(&TCMObject::readInt64)},
    TOperationCase{"readUInt64", Read(&TCMObject::readUInt64)},
    TOperationCase{"readDouble", Read(&TCMObject::readDouble)},
    TOperationCase{"readObject", Read(&TCMObject::readObject)},
    TOperationCase{"readInterface", Read(&TCMObject::readInterface)},
    TOperationCase{"readVariantRef", [](TCMObject& o, int32_t p) { EXPECT_TRUE(o.readVariantRef(p) == 0 || p >= 0); }},
    TOperationCase{"readListCount", [](TCMObject& o, int32_t p) { EXPECT_TRUE(o.readListCount(p) == 0 || p >= 0); }},
    TOperationCase{"writeBool", [](TCMObject& o, int32_t p) { o.writeBool(p, true, -1); }},
    TOperationCase{"writeUInt8", [](TCMObject& o, int32_t p) { o.writeUInt8(p, 1, -1); }},
    TOperationCase{"writeInt", [](TCMObject& o, int32_t p) { o.writeInt(p, 1, -1); }},
    TOperationCase{"writeUInt", [](TCMObject& o, int32_t p) { o.writeUInt(p, 1, -1); }},
    TOperationCase{"writeInt64", [](TCMObject& o, int32_t p) { o.writeInt64(p, 1, -1); }},
    TOperationCase{"writeUInt64", [](TCMObject& o, int32_t p) { o.writeUInt64(p, 1, -1); }},
    TOperationCase{"writeDouble", [](TCMObject& o, int32_t p) { o.writeDouble(p, 1, -1); }},
    TOperationCase{"writeObject", [](TCMObject& o, int32_t p) { o.writeObject(p, 0, -1); }},
    TOperationCase{"writeString", [](TCMObject& o, int32_t p) { o.writeString(p, u"x"_s, -1); }},
    TOperationCase{"writeEncryptedString", [](TCMObject& o, int32_t p) { o.writeEncryptedString(p, u"x"_s, -1); }},
    TOperationCase{"writeVariantRef", [](TCMObject& o, int32_t p) { o.writeVariantRef(p, 0); }},
    TOperationCase{"insertInt", [](TCMObject& o, int32_t p) { o.insertInt(p, 1, -1); }},
    TOperationCase{"insertString", [](TCMObject& o, int32_t p) { o.insertString(p, u"x"_s, -1); }},
    TOperationCase{"insertObject", [](TCMObject& o, int32_t p) { o.insertObject(p, 0, -1); }},
    TOperationCase{"insertNewObject",
                   [](TCMObject& o, int32_t p) {
                     const TDeverirHandle child = o.insertNewObject(p, TCMObjectType(ttTable), -1);
                     if (p < 0) {
                       // A refused insertion must answer 0, so that a caller cannot mistake the
                       // result for a new child.
                       EXPECT_EQ(child, 0u);
                     }
                   }},
    TOperationCase{"removeInt", [](TCMObject& o, int32_t p) { o.removeInt(p, 1); }},
    TOperationCase{"removeString", [](TCMObject& o, int32_t p) { o.removeString(p, u"x"_s); }},
    TOperationCase{"removeObject", [](TCMObject& o, int32_t p) { o.removeObject(p, 0, true); }},
    TOperationCase{"removeObjectAtIndex", [](TCMObject& o, int32_t p) { o.removeObjectAtIndex(p, 0, false); }},
    TOperationCase{"removeStringAtIndex", [](TCMObject& o, int32_t p) { o.removeStringAtIndex(p, 0); }},
    TOperationCase{"removeIntAtIndex", [](TCMObject& o, int32_t p) { o.removeIntAtIndex(p, 0); }},
    TOperationCase{"removeDoubleAtIndex", [](TCMObject& o, int32_t p) { o.removeDoubleAtIndex(p, 0); }},
    TOperationCase{"removeAllInts", [](TCMObject& o, int32_t p) { o.removeAllInts(p); }},
    TOperationCase{"removeAllDoubles", [](TCMObject& o, int32_t p) { o.removeAllDoubles(p); }},
    TOperationCase{"removeAllStrings", [](TCMObject& o, int32_t p) { o.removeAllStrings(p); }},
    TOperationCase{"removeAllObjects", [](TCMObject& o, int32_t p) { o.removeAllObjects(p, true); }},
    TOperationCase{"reorderString", [](TCMObject& o, int32_t p) { o.reorderString(p, 0, 1); }},
    TOperationCase{"reorderObject", [](TCMObject& o, int32_t p) { o.reorderObject(p, 0, 1); }},
    TOperationCase{"GetIntProperty", [](TCMObject& o, int32_t p) { o.GetIntProperty(p); }},
    TOperationCase{"SetStringProperty", [](TCMObject& o, int32_t p) { o.SetStringProperty(p, u"x"_s); }},
    TOperationCase{"GetConnTypeProperty",
                   [](TCMObject& o, int32_t p) { EXPECT_TRUE(o.GetConnTypeProperty(p) == ccUnknown || p >= 0); }},
    TOperationCase{"SetUInt64Property", [](TCMObject& o, int32_t p) { o.SetUInt64Property(p, 1); }},
    TOperationCase{"GetListCountProperty", [](TCMObject& o, int32_t p) { o.GetListCountProperty(p); }}),
  [](const testing::TestParamInfo<TOperationCase>& info) { return info.param.Label; });

// Each plain property written through its accessor and read back through the store.
TEST_F(CMObjectTest, PlainPropertiesMakeTheRoundTripWithTheirKind)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  const TDeverirHandle other = NewObject(ttView);
  {
    const TCMReadWriteAccess access(wrapper);
    wrapper.SetBoolProperty(tpBool, true);
    // 200 does not fit a signed byte, so it would come back negative if the value passed through
    // one.
    wrapper.writeUInt8(tpUInt8, 200, -1);
    wrapper.SetIntProperty(tpInt, -12);
    wrapper.SetUIntProperty(tpUInt, 4'000'000'000u);
    wrapper.SetInt64Property(tpInt64, -9'000'000'000);
    // This lies above the largest signed 64-bit value, about 9.22 * 10^18, and so detects a detour
    // through int64_t.
    wrapper.SetUInt64Property(tpUInt64, 18'000'000'000'000'000'000u);
    wrapper.SetDoubleProperty(tpDouble, -2.5);
    wrapper.SetStringProperty(tpText, u"Größe 東京"_s);
    wrapper.SetObjectProperty(tpVirtualGroup, other);
  }
  const TCMReadAccess access(wrapper);
  EXPECT_TRUE(wrapper.GetBoolProperty(tpBool));
  EXPECT_EQ(wrapper.readUInt8(tpUInt8, -1), 200);
  EXPECT_EQ(wrapper.GetIntProperty(tpInt), -12);
  // The connection type is the same stored integer converted to the enumeration; -12 passes
  // through unchanged.
  EXPECT_EQ(wrapper.GetConnTypeProperty(tpInt), TCCConnType(-12));
  EXPECT_EQ(wrapper.GetUIntProperty(tpUInt), 4'000'000'000u);
  EXPECT_EQ(wrapper.GetInt64Property(tpInt64), -9'000'000'000);
  EXPECT_EQ(wrapper.GetUInt64Property(tpUInt64), 18'000'000'000'000'000'000u);
  EXPECT_EQ(wrapper.GetDoubleProperty(tpDouble), -2.5);
  EXPECT_EQ(wrapper.GetStringProperty(tpText), u"Größe 東京"_s);
  EXPECT_EQ(wrapper.GetObjectProperty(tpVirtualGroup), other);
  // The name was not written, and reading it gives an empty string instead of an error.
  EXPECT_EQ(wrapper.GetStringProperty(tpName), QString());
}

TEST_F(CMObjectTest, ListElementsAreReachedByTheirIndex)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  {
    const TCMReadWriteAccess access(wrapper);
    // Index -1 appends and 0 inserts in front, so the three insertions give b, then a b, then a b
    // c. The reorder takes the element at index 2 to index 0.
    wrapper.insertString(tpTexts, u"b"_s, -1);
    wrapper.insertString(tpTexts, u"a"_s, 0);
    wrapper.insertString(tpTexts, u"c"_s, -1);
    wrapper.reorderString(tpTexts, 2, 0); // c a b
    wrapper.removeString(tpTexts, u"a"_s);
    wrapper.insertInt(tpInts, 7, -1);
    wrapper.insertInt(tpInts, 8, -1);
    // The list holds 7 and 8. Removing by index 0 drops the 7, which tells it apart from removal
    // by value.
    wrapper.removeIntAtIndex(tpInts, 0);
    const TDeverirHandle first = wrapper.insertNewObject(tpChildren, TCMObjectType(ttTable), -1);
    const TDeverirHandle second = wrapper.insertNewObject(tpChildren, TCMObjectType(ttTable), -1);
    // Moves the second child in front of the first. Removing it by handle afterwards shifts the
    // first child back to index 0.
    wrapper.reorderObject(tpChildren, 1, 0);
    EXPECT_EQ(wrapper.readObject(tpChildren, 0), second);
    wrapper.removeObject(tpChildren, second, false);
    EXPECT_EQ(wrapper.readObject(tpChildren, 0), first);
  }
  const TCMReadAccess access(wrapper);
  EXPECT_EQ(wrapper.GetListCountProperty(tpTexts), 2u);
  EXPECT_EQ(wrapper.readString(tpTexts, 0), u"c"_s);
  EXPECT_EQ(wrapper.readString(tpTexts, 1), u"b"_s);
  EXPECT_EQ(wrapper.readListCount(tpInts), 1u);
  EXPECT_EQ(wrapper.readInt(tpInts, 0), 8);
  EXPECT_EQ(wrapper.readListCount(tpChildren), 1u);
}

// A class whose property numbers depend on the object kind: key 1 is mapped, key 2 is a number
// that this kind leaves at -1, any other key is unknown.
class TMappedWrapper : public TCMObject {
public:
  // The mapped accessors call this override to turn a key into a property number. A negative
  // result stops them before any entry is called, and unknown keys are left to the base class.
  int32_t GetPropertyIndex(int32_t key) override
  {
    switch (key) {
    case 1:
      return FTextPropertyIndex;
    case 2:
      return FMissingPropertyIndex;
    default:
      return TCMObject::GetPropertyIndex(key);
    }
  }
  int32_t FTextPropertyIndex = tpText;
  int32_t FMissingPropertyIndex = -1;
};

TEST_F(CMObjectTest, MappedAccessorsGoThroughTheClassesNumbers)
{
  TMappedWrapper wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  const TCMReadWriteAccess access(wrapper);
  wrapper.SetMappedStringProperty(1, u"mapped"_s);
  EXPECT_EQ(wrapper.GetMappedStringProperty(1), u"mapped"_s);
  // Reads the store directly to prove that key 1 ended up in the property tpText and not in
  // property number 1.
  EXPECT_EQ(Properties(wrapper.FCCHandle)[tpText], TPropertyValue(u"mapped"_s));

  const TEntryCalls calls;
  // Three ways to have no property: a key mapped to -1, a key the class does not know, and a
  // negative key. Getters must answer with their default and setters must do nothing, all without
  // a single entry call.
  for (const int32_t key : {2, 99, -1}) {
    EXPECT_EQ(wrapper.GetMappedIntProperty(key), 0);
    EXPECT_FALSE(wrapper.GetMappedBoolProperty(key));
    EXPECT_EQ(wrapper.GetMappedStringProperty(key), QString());
    EXPECT_EQ(wrapper.GetMappedUIntProperty(key), 0u);
    EXPECT_EQ(wrapper.GetMappedInt64Property(key), 0);
    EXPECT_EQ(wrapper.GetMappedUInt64Property(key), 0u);
    EXPECT_EQ(wrapper.GetMappedObjectProperty(key), 0u);
    wrapper.SetMappedIntProperty(key, 1);
    wrapper.SetMappedBoolProperty(key, true);
    wrapper.SetMappedStringProperty(key, u"x"_s);
    wrapper.SetMappedUIntProperty(key, 1);
    wrapper.SetMappedInt64Property(key, 1);
    wrapper.SetMappedObjectProperty(key, wrapper.FCCHandle);
  }
  EXPECT_EQ(TEntryCalls::Calls, 0);
}

// Which bracket a test opens.
struct TBracketKind {
  const char* Label;
  // A pointer to member lets each test run with all three kinds of bracket, called as
  // (wrapper.*Begin)().
  void (TCMObject::*Begin)();
};

void PrintTo(const TBracketKind& c, std::ostream* out) { *out << c.Label; }

class CMObjectBracket : public CMObjectTest, public testing::WithParamInterface<TBracketKind> {};

// Without a handle there is no object to open, so the accessor stays 0, yet the bracket still
// takes the wrapper's lock and endAccess still has to release it.
TEST_P(CMObjectBracket, AWrapperWithoutHandleTakesOnlyItsLock)
{
  TCMObject unbound;
  (unbound.*GetParam().Begin)();
  EXPECT_EQ(unbound.CSAccessorHandle(), 0u);
  // The async policy forces a real thread; a deferred task would not run until get() and would
  // report deferred instead of a timeout.
  std::future<void> other = std::async(std::launch::async, [&unbound] { const TCMReadWriteAccess access(unbound); });
  // This must not become an ASSERT: returning early would destroy the future, whose destructor
  // waits for a thread that is still blocked on the lock.
  EXPECT_EQ(other.wait_for(BlockedFor), std::future_status::timeout);
  unbound.endAccess();
  // Waits until the other thread has left the wrapper, which is a local of this test.
  other.get();
}

TEST_P(CMObjectBracket, OpensAnAccessorThatEndAccessCloses)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  (wrapper.*GetParam().Begin)();
  EXPECT_NE(wrapper.CSAccessorHandle(), 0u);
  // Reading works in each of the three kinds of bracket.
  EXPECT_EQ(wrapper.GetStringProperty(tpName), QString());
  wrapper.endAccess();
  EXPECT_EQ(wrapper.CSAccessorHandle(), 0u);
}

// A bracket opened inside another on the same wrapper and thread (a routine that does not know
// of its caller's bracket) reuses the open accessor, whatever its kind, and its endAccess leaves
// the caller's bracket as it was.
TEST_P(CMObjectBracket, AnInnerBracketLeavesTheOuterAccessorOpen)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  // A second wrapper has a lock of its own, so when it has to wait below, the open accessor on the
  // shared object is the cause and not the first wrapper's lock.
  TCMObject second;
  second.FCCHandle = wrapper.FCCHandle;

  wrapper.beginReadWriteAccess();
  const TDeverirHandle accessor = wrapper.CSAccessorHandle();
  ASSERT_NE(accessor, 0u);
  (wrapper.*GetParam().Begin)();
  // The same accessor handle proves that the inner bracket opened nothing new, even when it asked
  // for another kind of access.
  EXPECT_EQ(wrapper.CSAccessorHandle(), accessor);
  wrapper.endAccess();

  EXPECT_EQ(wrapper.CSAccessorHandle(), accessor);
  // Writing still works after the inner bracket has closed, also when that one was a read bracket:
  // the outer read-write accessor was neither closed nor downgraded.
  wrapper.SetStringProperty(tpName, u"outer"_s);
  // The object is still held: another wrapper's bracket waits for the outer endAccess.
  std::future<QString> reader = std::async(std::launch::async, [&second] {
    const TCMReadAccess access(second);
    return second.GetStringProperty(tpName);
  });
  EXPECT_EQ(reader.wait_for(BlockedFor), std::future_status::timeout);

  wrapper.endAccess();
  EXPECT_EQ(wrapper.CSAccessorHandle(), 0u);
  // The reader gets in after the outer endAccess, so it sees the finished write and not the empty
  // name from before.
  EXPECT_EQ(reader.get(), u"outer"_s);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CMObjectBracket,
                         testing::Values(TBracketKind{"Read", &TCMObject::beginReadAccess},
                                         TBracketKind{"ReadWrite", &TCMObject::beginReadWriteAccess},
                                         TBracketKind{"Unsafe", &TCMObject::beginUnsafeAccess}),
                         [](const testing::TestParamInfo<TBracketKind>& info) { return info.param.Label; });

TEST_F(CMObjectTest, BracketsOnOneWrapperFollowOneAnotherAcrossThreads)
{
  TCMObject wrapper;
  wrapper.FCCHandle = NewObject(ttTable);
  wrapper.beginReadWriteAccess();
  const TDeverirHandle firstAccessor = wrapper.CSAccessorHandle();
  // This makes two brackets on the main thread, so two endAccess calls are needed before another
  // thread can enter.
  wrapper.beginReadAccess();
  // Declared before the async future on purpose: locals are destroyed in reverse order, and that
  // future's destructor waits for the thread, so the promise outlives the thread that sets it.
  std::promise<void> opened;
  std::future<TDeverirHandle> other = std::async(std::launch::async, [&wrapper, &opened] {
    const TCMReadWriteAccess access(wrapper);
    // Signalled once the bracket is open, so waiting on the promise measures when the thread gets
    // in and not when it ends.
    opened.set_value();
    wrapper.SetStringProperty(tpName, u"second"_s);
    // The accessor is read while the bracket is still open; after it the wrapper would answer 0.
    return wrapper.CSAccessorHandle();
  });
  std::future<void> openedOther = opened.get_future();
  EXPECT_EQ(openedOther.wait_for(BlockedFor), std::future_status::timeout);
  wrapper.endAccess(); // the inner bracket: the other thread still waits
  EXPECT_EQ(openedOther.wait_for(BlockedFor), std::future_status::timeout);
  EXPECT_EQ(wrapper.CSAccessorHandle(), firstAccessor);
  wrapper.endAccess();

  const TDeverirHandle secondAccessor = other.get();
  EXPECT_NE(secondAccessor, 0u);
  // The second thread must open an accessor of its own. Getting the first handle again would mean
  // that the main thread's accessor had not been closed.
  EXPECT_NE(secondAccessor, firstAccessor);
  EXPECT_EQ(wrapper.CSAccessorHandle(), 0u);
  EXPECT_EQ(Properties(wrapper.FCCHandle)[tpName], TPropertyValue(u"second"_s));
}

TEST_F(CMObjectTest, AnOpenBracketHasTheObjectAlone)
{
  // Two wrappers with separate locks are bound to one object here, so the waiting has to come from
  // the object itself.
  TCMOptions second;
  second.FCCHandle = FOptions.FCCHandle;
  FOptions.beginReadWriteAccess();
  std::future<void> other = std::async(std::launch::async, [&second] {
    const TCMReadWriteAccess access(second);
    second.SetStringProperty(TCMOptions::LogPath, u"second"_s);
  });
  EXPECT_EQ(other.wait_for(BlockedFor), std::future_status::timeout);
  FOptions.SetStringProperty(TCMOptions::LogPath, u"first"_s);
  FOptions.endAccess();
  other.get();

  // Had the other thread not waited, its write would have come first and "first" would be the
  // final value. "second" survives because it was written after endAccess.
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
  // Despite its name, this number addresses the list itself: the property holds the
  // configurations' handles in the order they were added.
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount],
            TPropertyValue(TObjectList{first, second}));
  const std::optional<Engine::TObjectContents> config = Engine::ReadObjectContents(second);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->Type, int32_t(TCMObjectType::AIAssistantConfig));
  // The configuration is owned by the options object, which is its parent in the store.
  EXPECT_EQ(config->Parent, FOptions.FCCHandle);

  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.removeAllAIAssistantConfigs();
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount], TPropertyValue(TObjectList()));
  // Emptying the list also deletes the configurations, so the old handle no longer leads to any
  // contents.
  EXPECT_FALSE(Engine::ReadObjectContents(first));
}

TEST_F(CMObjectTest, HandleQueriesNeedNoBracket)
{
  const TDeverirHandle server = NewObject(ttServer);
  // The connection type is written on the server alone. The table created beneath it reports the
  // same type, so GetConnType finds it through the parent.
  Write(server, [](TCMObject& o) { o.SetIntProperty(tpInt, ccPGSQL); });
  TCMObject table;
  table.FCCHandle = NewObject(ttTable, server);
  EXPECT_EQ(table.GetObjectType(), TCMObjectType(ttTable));
  EXPECT_EQ(table.ObjectType(), TCMObjectType(ttTable));
  EXPECT_EQ(table.GetConnType(), ccPGSQL);
  // The queries above opened no accessor and left none behind.
  EXPECT_EQ(table.CSAccessorHandle(), 0u);

  // The stand-in keeps no information properties and deletes no single object on request.
  QStringList names{u"kept"_s};
  // Each list starts with one entry, so the checks can tell that the call neither cleared nor
  // extended them.
  QList<int32_t> numbers{1}, subObjects{-1}, kinds{2};
  table.ObtainObjectInfo(names, numbers, subObjects, kinds);
  EXPECT_EQ(names, QStringList{u"kept"_s});
  EXPECT_EQ(numbers.size(), 1);
  EXPECT_FALSE(table.Delete());
  EXPECT_TRUE(Engine::ReadObjectContents(table.FCCHandle));
}

// Fields registered in the object-information registry, per class.
class TInfoWrapper : public TCMObject {
public:
  // Registers fields under their keys. A null field is allowed and makes the key known without
  // giving it a value.
  void fetchProperties() override
  {
    addObjectInfoDict(5, &FCreated);
    addObjectInfoDict(5, &FOther); // a later registration of the key changes nothing
    addObjectInfoDict(6, nullptr);
  }
  QString FCreated;
  QString FOther;
};

// Adds nothing of its own; it exists to be a different class with the same registering code.
class TOtherInfoWrapper : public TInfoWrapper {};

TEST(CMObjectInfoRegistry, TheFirstRegistrationOfAClassWins)
{
  TInfoWrapper first;
  TInfoWrapper second;
  first.fetchProperties();
  second.fetchProperties();

  TCMFieldPointer field;
  ASSERT_TRUE(second.TryGetObjectInfoField(5, field));
  // Both objects registered key 5, but the class has one dictionary. A lookup still gives the
  // field inside the object that was asked: second's FCreated here and first's below.
  EXPECT_EQ(field.As<QString>(), &second.FCreated);
  // Asking for a type other than the registered one gives null instead of a misread pointer.
  EXPECT_EQ(field.As<int32_t>(), nullptr);
  ASSERT_TRUE(first.TryGetObjectInfoField(5, field));
  EXPECT_EQ(field.As<QString>(), &first.FCreated);

  // Key 6 is known but has no field, so the lookup succeeds with a nil pointer. Key 7 was not
  // registered, so the lookup itself fails.
  ASSERT_TRUE(first.TryGetObjectInfoField(6, field));
  EXPECT_TRUE(field.IsNil());
  EXPECT_FALSE(first.TryGetObjectInfoField(7, field));
  EXPECT_TRUE(field.IsNil());

  // A subclass has a dictionary of its own.
  TOtherInfoWrapper other;
  // fetchProperties has not run on this class, and what its base class registered does not count
  // for it.
  EXPECT_FALSE(other.TryGetObjectInfoField(5, field));
}

TEST(CMObjectInfoRegistry, CustomDictionariesTakeTheLastEntry)
{
  TInfoWrapper wrapper;
  TCMObjectInfoList list;
  wrapper.addObjectCustomInfoDict(3, &wrapper.FCreated, list);
  // Unlike the class registry, a list supplied by the caller replaces an earlier entry with the
  // same key, so its size stays 1.
  wrapper.addObjectCustomInfoDict(3, &wrapper.FOther, list);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.value(3).As<QString>(), &wrapper.FOther);
}

// A wrapper whose information rows the test hands in through the information entry.
class TInfoLinesWrapper : public TCMObject {
public:
  void fetchProperties() override
  {
    addObjectInfoDict(10, &FComment);
    addObjectInfoDict(11, &FRows);
    addObjectInfoDict(12, &FHidden);
    addObjectInfoDict(13, &FSize);
    addObjectInfoDict(14, &FWithUnknownKind);
    addObjectInfoDict(15, nullptr);   // answered by formatToStringHandle
    addObjectInfoDict(16, nullptr);   // answered by nobody
    addObjectInfoDict(17, &FMembers); // a list
    addObjectInfoDict(18, &FCount);   // a 32-bit field of the wrong type for its kind
  }
  // Answers key 15 with an empty text and true, which shows up as "--". Returning false means the
  // key was not handled, and key 16, which has no field either, then gives no line.
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString) override
  {
    if (objectEnum != 15)
      return false;
    HandledString.clear();
    return true;
  }
  bool stringListHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QStringList& list) override
  {
    if (objectEnum != 17)
      return false;
    // The dereference relies on key 17 being registered with a QStringList; As would give null for
    // another type.
    list = *objectPointer.As<QStringList>();
    return true;
  }
  // Called for rows that carry a sub-object number. It needs no registered field: number 41 with
  // sub-object 7 becomes "41/7".
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override
  {
    HandledString = u"%1/%2"_s.arg(objectEnum).arg(SubObjectIdentifer);
    return true;
  }

  QString FComment;
  int32_t FRows = 1234;
  bool FHidden = false;
  int64_t FSize = 9'876'543'210;
  QString FWithUnknownKind = u"x"_s;
  QStringList FMembers{u"a"_s, u"b"_s};
  double FCount = 3;
};

// One row as the information entry reports it, spread over four parallel vectors. A sub-object of
// -1 means that the row concerns the object itself.
struct TInfoRow {
  const char* Name;
  int32_t Number;
  int32_t SubObject;
  int32_t Kind;
};

// The information entry answering the rows for every object.
class TInfoRows {
public:
  // Puts Answer in place of the library's information entry for the lifetime of this object. The
  // rows are stored in a static, so two of these objects at the same time would share the last
  // rows given.
  explicit TInfoRows(std::vector<TInfoRow> rows) : FEntry(LibCC::obtainObjectInfo, &Answer) { Rows = std::move(rows); }

private:
  static void Answer(TDeverirHandle, TDeverirHandle, TDeverirHandle names, TDeverirHandle indexes,
                     TDeverirHandle subObjects, TDeverirHandle kinds)
  {
    // Each row appends one element to every vector, which keeps the four aligned by index.
    for (const TInfoRow& row : Rows) {
      LibCC::strVectorAppend(names, row.Name);
      LibCC::intVectorAppend(indexes, row.Number);
      LibCC::intVectorAppend(subObjects, row.SubObject);
      LibCC::intVectorAppend(kinds, row.Kind);
    }
  }
  // Static because Answer is a plain function pointer and has no object to take the rows from.
  static inline std::vector<TInfoRow> Rows;
  TScopedEntry<decltype(LibCC::obtainObjectInfo)> FEntry;
};

QStringList Texts(const TCMInfoLines& lines)
{
  QStringList texts;
  for (const TCMInfoLine& line : lines)
    texts.append(line.Text);
  return texts;
}

class CMObjectInfoLines : public TEnglishLocaleTest {
protected:
  void SetUp() override
  {
    TEnglishLocaleTest::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    FWrapper.FCCHandle = CCDeverir->getOptions();
    // Fills the class dictionary that getObjectInfoGeneral looks its rows up in. It needs no
    // bracket because it registers addresses and reads nothing from the object.
    FWrapper.fetchProperties();
  }

  TFacadeContext FContext;
  TInfoLinesWrapper FWrapper;
};

TEST_F(CMObjectInfoLines, EachRowIsFormattedByItsValueKind)
{
  // Eleven rows give seven lines. The unknown kind 99, the key nobody answers, the double
  // registered for an integer kind and the unregistered key are dropped silently, and the others
  // keep their order.
  const TInfoRows rows({
    {"Comment", 10, -1, 2},
    {"Rows", 11, -1, 3},
    {"Hidden", 12, -1, 1},
    {"Size", 13, -1, 4},
    {"Unknown kind", 14, -1, 99},
    {"Handled", 15, -1, 2},
    {"Unanswered", 16, -1, 2},
    {"Members", 17, -1, 2},
    {"Wrong type", 18, -1, 3},
    {"Never registered", 40, -1, 2},
    {"Sub", 41, 7, 2},
  });
  TCMInfoLines lines;
  FWrapper.getObjectInfoGeneral(lines);
  // An empty text is shown as "--", false as "No", and a list line has its name alone without an
  // equals sign.
  EXPECT_EQ(Texts(lines), (QStringList{u"Comment=--"_s, u"Rows=1,234"_s, u"Hidden=No"_s, u"Size=9,876,543,210"_s,
                                       u"Handled=--"_s, u"Members"_s, u"Sub=41/7"_s}));
  // Fatal on purpose, since the checks below index into the list.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[5].List, (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(lines[5].Name(), u"Members"_s);
  EXPECT_FALSE(lines[1].List);
  EXPECT_EQ(lines[1].Name(), u"Rows"_s);
  // Name and Value split the text at the equals sign: "Rows=1,234" gives "Rows" and "1,234".
  EXPECT_EQ(lines[1].Value(), u"1,234"_s);
}

TEST_F(CMObjectInfoLines, NumbersFollowTheLocalesThousandsSeparator)
{
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The size uses kind 8 here and kind 4 in the test above; both group the digits of the 64-bit
  // field.
  const TInfoRows rows({{"Rows", 11, -1, 3}, {"Size", 13, -1, 8}});
  TCMInfoLines lines;
  FWrapper.getObjectInfoGeneral(lines);
  EXPECT_EQ(Texts(lines), (QStringList{u"Rows=1.234"_s, u"Size=9.876.543.210"_s}));
}

TEST_F(CMObjectInfoLines, AnObjectWithoutInformationGivesNoLines)
{
  TCMInfoLines lines;
  FWrapper.getObjectInfoGeneral(lines);
  EXPECT_TRUE(lines.isEmpty());
}

struct TDateTimeCase {
  const char* Text;
  // Days since 1899-12-30 with the time of day as a fraction, so 06:00 adds 0.25.
  double Expected;
};

void PrintTo(const TDateTimeCase& c, std::ostream* out) { *out << '"' << c.Text << '"'; }

class CMObjectParseDateTime : public testing::TestWithParam<TDateTimeCase> {};

TEST_P(CMObjectParseDateTime, ReadsDatesAndTimesOrGivesZero)
{
  // The tolerance of 1e-9 days is less than a tenth of a millisecond.
  EXPECT_NEAR(TCMObject::ParseDateTimeString(QString::fromUtf8(GetParam().Text)), GetParam().Expected, 1e-9);
}

// 2024-01-02 is day 45293, and 58 days later 2024-02-29 at 06:00 gives 45351.25. A time alone
// counts from day zero, so 18:00 is 0.75. Before day zero the fraction still extends away from
// zero: 1899-12-29 06:00 is -1.25, not -0.75. Text that cannot be read gives 0, which a caller
// cannot tell from 1899-12-30.
INSTANTIATE_TEST_SUITE_P(Texts, CMObjectParseDateTime,
                         testing::Values(TDateTimeCase{"", 0}, TDateTimeCase{"2024-01-02", 45293},
                                         TDateTimeCase{"2024-1-2", 45293}, TDateTimeCase{"1899-12-30", 0},
                                         TDateTimeCase{"2024-02-29 06:00:00", 45351.25}, TDateTimeCase{"12:00:00", 0.5},
                                         TDateTimeCase{"18:00", 0.75}, TDateTimeCase{"2024-02-30", 0},
                                         TDateTimeCase{"2023-02-29 01:00:00", 0},
                                         TDateTimeCase{"2024-01-02 25:00:00", 0}, TDateTimeCase{"02/01/2024", 0},
                                         TDateTimeCase{"yesterday", 0}, TDateTimeCase{"2024-01-02 06:00:00 x", 0},
                                         TDateTimeCase{"06:00:00 2024-01-02", 0},
                                         TDateTimeCase{"1899-12-29 06:00:00", -1.25}));

TEST(CMAIAssistantConfig, ANewConfigurationHoldsItsDefaults)
{
  // Constructed without a context or handle, so these values come from the class itself and not
  // from an object in the store.
  const TCMAIAssistantConfig config;
  EXPECT_EQ(config.FCCHandle, 0u);
  EXPECT_EQ(config.CSAccessorHandle(), 0u);
  EXPECT_EQ(config.node(), nullptr);
  EXPECT_TRUE(config.FUUID_Cache.isEmpty());
  EXPECT_FALSE(config.FIsHidden_Cache);
  EXPECT_EQ(config.FProvider_Cache, AIAssistantProviderUnknown);
  EXPECT_EQ(config.FMaxTokens_Cache, 1024);
  EXPECT_TRUE(config.FUseTemperature_Cache);
  EXPECT_EQ(config.FTemperature_Cache, 1.0);
}

} // namespace
