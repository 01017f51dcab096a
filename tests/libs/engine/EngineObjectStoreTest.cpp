// The engine's object store: typed properties by number, lists of child objects, access
// brackets, and the options object of each context.
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Engine::TAccessKind;
using Engine::TObjectList;
using Engine::TObjectType;
using Engine::TPropertyValue;

// A context of its own, released at the end, and its options object.
class EngineObjectStore : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = Engine::ContextCreate(112);
    FOptions = Engine::ContextOptions(FContext);
    // A fatal failure here keeps the test's body from running with a handle of 0.
    ASSERT_NE(FOptions, 0u);
  }
  void TearDown() override { Engine::ContextRelease(FContext); }

  // A copy of what the object holds now. An object that cannot be read gives an empty map, the
  // same as one without properties, so tests that care about the difference ask ReadObjectContents
  // themselves.
  std::map<int32_t, TPropertyValue> Properties(TDeverirHandle object) const
  {
    const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(object);
    return contents ? contents->Properties : std::map<int32_t, TPropertyValue>();
  }

  // Property 24 of the options object is the list of its AI configurations. A missing entry or one
  // of another kind throws and so fails the test.
  TObjectList Configs() const { return std::get<TObjectList>(Properties(FOptions).at(24)); }

  TDeverirHandle FContext = 0;
  TDeverirHandle FOptions = 0;
};

TEST_F(EngineObjectStore, EachContextHasOneOptionsObjectWhileItLives)
{
  EXPECT_EQ(Engine::ContextOptions(FContext), FOptions);
  const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(FOptions);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->Type, int32_t(TObjectType::Options));
  EXPECT_EQ(contents->Parent, Engine::ContextObject(FContext));
  // Nothing written yet: only the list of AI configurations exists.
  EXPECT_EQ(contents->Properties, (std::map<int32_t, TPropertyValue>{{24, TObjectList()}}));

  const TDeverirHandle other = Engine::ContextCreate(112);
  EXPECT_NE(Engine::ContextOptions(other), FOptions);
  Engine::ContextRelease(other);
  // The options object goes with its context: the released context's handle yields 0 and no stale
  // object.
  EXPECT_EQ(Engine::ContextOptions(other), 0u);
  // An options object is not a context, so its own handle is refused here too.
  EXPECT_EQ(Engine::ContextOptions(FOptions), 0u);
}

// One write and what the object holds afterwards under that number.
struct TWriteCase {
  // Also becomes the test's name through the generator below, so it has to be unique and made of
  // letters and digits.
  const char* Label;
  TObjectType Type;
  int32_t Property;
  TPropertyValue Value;
  // -1 writes the property as a whole; 0 and above address an element of a list.
  int64_t Index;
  // False means that the write must leave the object exactly as it was.
  bool Kept;
};

// googletest finds this by argument lookup and prints the label; otherwise it would dump the
// parameter's bytes.
void PrintTo(const TWriteCase& c, std::ostream* out) { *out << c.Label; }

class PropertyWrite : public EngineObjectStore, public testing::WithParamInterface<TWriteCase> {};

TEST_P(PropertyWrite, KeepsOnlyAValueOfThePropertysKind)
{
  const TWriteCase& c = GetParam();
  const TDeverirHandle object = Engine::CreateObject(c.Type, FOptions);
  // Starting from the object's real contents makes the comparison cover all its properties, so a
  // refused write that changed some other number would show as well.
  std::map<int32_t, TPropertyValue> expected = Properties(object);
  if (c.Kept)
    expected[c.Property] = c.Value;

  const TDeverirHandle accessor = Engine::BeginAccess(object, TAccessKind::ReadWrite);
  Engine::WriteProperty(accessor, c.Property, c.Value, c.Index);
  Engine::EndAccess(accessor);

  EXPECT_EQ(Properties(object), expected);
}

// The first six cases are kept, one for each kind, with numbers that need their type:
// -5'000'000'000 does not fit 32 bits and 4'000'000'000 lies above the int32 maximum of
// 2'147'483'647. The others are refused. Kinds must match exactly, so an int32 1 is not widened
// into the int64 property 23, and a list of children cannot be written as a value.
INSTANTIATE_TEST_SUITE_P(
  Kinds, PropertyWrite,
  testing::Values(TWriteCase{"Text", TObjectType::Options, 0, u"/data/Größe"_s, -1, true},
                  TWriteCase{"Int64", TObjectType::Options, 23, int64_t(-5'000'000'000), -1, true},
                  TWriteCase{"Int32", TObjectType::Options, 25, int32_t(7), -1, true},
                  TWriteCase{"Bool", TObjectType::Options, 26, true, -1, true},
                  TWriteCase{"UInt32", TObjectType::Options, 36, uint32_t(4'000'000'000u), -1, true},
                  TWriteCase{"Double", TObjectType::AIAssistantConfig, 9, 0.25, -1, true},
                  TWriteCase{"IntIntoText", TObjectType::Options, 0, int32_t(1), -1, false},
                  TWriteCase{"Int32IntoInt64", TObjectType::Options, 23, int32_t(1), -1, false},
                  TWriteCase{"BoolIntoInt32", TObjectType::Options, 25, true, -1, false},
                  TWriteCase{"Int32IntoUInt32", TObjectType::Options, 36, int32_t(1), -1, false},
                  TWriteCase{"NumberThatDoesNotExist", TObjectType::Options, 39, true, -1, false},
                  TWriteCase{"NumberPastTheLast", TObjectType::Options, 58, true, -1, false},
                  TWriteCase{"NegativeNumber", TObjectType::Options, -1, u"x"_s, -1, false},
                  TWriteCase{"ElementOfAPlainProperty", TObjectType::Options, 0, u"x"_s, 0, false},
                  TWriteCase{"ValueIntoTheList", TObjectType::Options, 24, TObjectList{1}, -1, false}),
  [](const testing::TestParamInfo<TWriteCase>& info) { return info.param.Label; });

TEST_F(EngineObjectStore, WritesNeedAnOpenReadWriteAccessor)
{
  // Three wrong handles are tried on property 1 in turn: a read accessor, an accessor already
  // closed and the object's own handle. Each write passes silently, so only the count at the end
  // shows that none was stored.
  const TDeverirHandle reader = Engine::BeginAccess(FOptions, TAccessKind::Read);
  Engine::WriteProperty(reader, 1, u"read"_s, -1);
  // Inserting a child counts as a write as well and reports its refusal with 0.
  EXPECT_EQ(Engine::InsertNewObject(reader, 24, int32_t(TObjectType::AIAssistantConfig), -1), 0u);
  Engine::EndAccess(reader);

  const TDeverirHandle writer = Engine::BeginAccess(FOptions, TAccessKind::ReadWrite);
  Engine::EndAccess(writer);
  Engine::WriteProperty(writer, 1, u"closed"_s, -1);
  Engine::WriteProperty(FOptions, 1, u"object"_s, -1);

  EXPECT_EQ(Properties(FOptions).count(1), 0u);
}

TEST_F(EngineObjectStore, AccessToAnUnknownObjectIsRefused)
{
  EXPECT_EQ(Engine::BeginAccess(0, TAccessKind::ReadWrite), 0u);
  // The context's handle is not an object handle; the object behind it is what ContextObject
  // returns.
  EXPECT_EQ(Engine::BeginAccess(FContext, TAccessKind::ReadWrite), 0u);
  // Closing an object's handle as if it were an accessor leaves the object alone.
  Engine::EndAccess(FOptions);
  EXPECT_TRUE(Engine::ReadObjectContents(FOptions));
}

TEST_F(EngineObjectStore, NewChildrenGoWhereTheIndexSays)
{
  const int32_t config = int32_t(TObjectType::AIAssistantConfig);
  const TDeverirHandle accessor = Engine::BeginAccess(FOptions, TAccessKind::ReadWrite);
  // The list grows step by step: -1 appends, giving first, then first and last; 0 puts front
  // before both; 2 puts middle before the element at 2, which is last by then. The result is
  // front, first, middle, last.
  const TDeverirHandle first = Engine::InsertNewObject(accessor, 24, config, -1);
  const TDeverirHandle last = Engine::InsertNewObject(accessor, 24, config, -1);
  const TDeverirHandle front = Engine::InsertNewObject(accessor, 24, config, 0);
  const TDeverirHandle middle = Engine::InsertNewObject(accessor, 24, config, 2);
  // With four children in the list, 5 lies beyond its end. The refusals that follow are a negative
  // index other than -1, a type the list does not take, and a property that is no list.
  EXPECT_EQ(Engine::InsertNewObject(accessor, 24, config, 5), 0u);
  EXPECT_EQ(Engine::InsertNewObject(accessor, 24, config, -2), 0u);
  EXPECT_EQ(Engine::InsertNewObject(accessor, 24, int32_t(TObjectType::Options), -1), 0u);
  EXPECT_EQ(Engine::InsertNewObject(accessor, 0, config, -1), 0u);
  Engine::EndAccess(accessor);

  EXPECT_EQ(Configs(), (TObjectList{front, first, middle, last}));
  const std::optional<Engine::TObjectContents> child = Engine::ReadObjectContents(middle);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Type, config);
  EXPECT_EQ(child->Parent, FOptions);
  // A new configuration starts with no properties at all, unlike the options object, which is born
  // with its list.
  EXPECT_TRUE(child->Properties.empty());
}

TEST_F(EngineObjectStore, RemovedChildrenGoStale)
{
  const TDeverirHandle accessor = Engine::BeginAccess(FOptions, TAccessKind::ReadWrite);
  const TDeverirHandle child = Engine::InsertNewObject(accessor, 24, int32_t(TObjectType::AIAssistantConfig), -1);
  // Emptying the list also destroys the children, so the handle taken above no longer reads or
  // opens, even though the accessor it came from was valid.
  Engine::RemoveAllObjects(FContext, accessor, 24, false);
  Engine::EndAccess(accessor);

  EXPECT_TRUE(Configs().empty());
  EXPECT_FALSE(Engine::ReadObjectContents(child));
  EXPECT_EQ(Engine::BeginAccess(child, TAccessKind::ReadWrite), 0u);
}

// A second read-write bracket on an object waits for the first to close, wherever it closes.
TEST_F(EngineObjectStore, ReadWriteBracketsFollowOneAnother)
{
  const TDeverirHandle first = Engine::BeginAccess(FOptions, TAccessKind::ReadWrite);
  // The async policy forces a thread of its own; a deferred call would not start before get() and
  // would prove nothing about waiting.
  std::future<TDeverirHandle> second =
    std::async(std::launch::async, [this] { return Engine::BeginAccess(FOptions, TAccessKind::ReadWrite); });
  EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);

  // The bracket is closed on a thread that did not open it, so it belongs to its handle and not to
  // a thread. The get() makes sure it is closed before the test goes on.
  std::async(std::launch::async, [first] { Engine::EndAccess(first); }).get();
  const TDeverirHandle opened = second.get();
  EXPECT_NE(opened, 0u);
  Engine::EndAccess(opened);
}

TEST_F(EngineObjectStore, ReadersShareAnObjectButNotWithAWriter)
{
  const TDeverirHandle reader = Engine::BeginAccess(FOptions, TAccessKind::Read);
  // Opened on the same thread while the first is still open: if readers shut each other out, this
  // line would hang.
  const TDeverirHandle another = Engine::BeginAccess(FOptions, TAccessKind::Read);
  EXPECT_NE(another, 0u);
  std::future<TDeverirHandle> writer =
    std::async(std::launch::async, [this] { return Engine::BeginAccess(FOptions, TAccessKind::ReadWrite); });
  Engine::EndAccess(reader);
  // One of the two readers is still open, so the writer must go on waiting; it gets in only after
  // the last one closes.
  EXPECT_EQ(writer.wait_for(100ms), std::future_status::timeout);

  Engine::EndAccess(another);
  // get() blocks until the writer has its bracket, which is then closed so that TearDown finds the
  // object free.
  Engine::EndAccess(writer.get());
}

TEST_F(EngineObjectStore, ATextListIsReplacedWholeInsideTheCallersOwnBracket)
{
  // The object gets its own property table: 9 is the list of texts and 8 a plain text that serves
  // for the refusal.
  static const Engine::TPropertyDefs defs{{9, {Engine::TPropertyKind::TextList}}, {8, {Engine::TPropertyKind::Text}}};
  const TDeverirHandle object =
    Engine::CreateObjectWithProperties(TObjectType::Options, Engine::ContextObject(FContext), defs);
  ASSERT_NE(object, 0u);
  // Read afresh at each call; a property without a value counts as an empty list.
  const auto texts = [&] { return Engine::ReadPlain<Engine::TTextList>(object, 9).value_or(Engine::TTextList()); };

  // Without a bracket of the caller's the write takes one of its own.
  Engine::ReplaceTexts(object, 9, {u"a"_s, u"b"_s});
  EXPECT_EQ(texts(), (Engine::TTextList{u"a"_s, u"b"_s}));

  // Inside the caller's read-write bracket the write goes through that bracket instead of waiting on it.
  const TDeverirHandle writer = Engine::BeginAccess(object, TAccessKind::ReadWrite);
  ASSERT_NE(writer, 0u);
  Engine::ReplaceTexts(object, 9, {u"c"_s});
  // Read while the writer is still open, so the new text is visible at once and not only after the
  // bracket closes. The list holds one text, not three, because the write replaces and does not
  // append.
  EXPECT_EQ(texts(), Engine::TTextList{u"c"_s});
  Engine::EndAccess(writer);

  // A read bracket of the caller's refuses it, and so does a property that is no text list.
  const TDeverirHandle reader = Engine::BeginAccess(object, TAccessKind::Read);
  ASSERT_NE(reader, 0u);
  Engine::ReplaceTexts(object, 9, {u"d"_s});
  Engine::EndAccess(reader);
  EXPECT_EQ(texts(), Engine::TTextList{u"c"_s});
  Engine::ReplaceTexts(object, 8, {u"e"_s});
  // No value at all, so the refused write did not leave an empty text behind either.
  EXPECT_EQ(Engine::ReadPlain<QString>(object, 8), std::nullopt);

  // After the caller's bracket closed, another thread's bracket can open: none was left behind.
  std::future<TDeverirHandle> later =
    std::async(std::launch::async, [object] { return Engine::BeginAccess(object, TAccessKind::ReadWrite); });
  // This get() has no time limit: a bracket left open by ReplaceTexts would keep it waiting.
  const TDeverirHandle opened = later.get();
  EXPECT_NE(opened, 0u);
  Engine::EndAccess(opened);
  Engine::DestroyObject(object);
}

} // namespace
