// The core library's object entries against the real stand-in, through the binding: typed
// reads and writes of every kind, lists, removal with and without the garbage list, stale
// handles, ancestors and the handle queries, and the three kinds of access bracket across
// threads. Objects are of test types that only these tests register; everything else goes
// through the entries.
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include "engine/LibCC.h"
#include "startup/EngineCallbacks.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Types no family of the engine builds, each the parent of the next.
enum TStoreTestType : int32_t {
  // The numbers have to stay consecutive: NewChild gets the type of a child by adding 1 to the
  // type of its parent.
  stCloud = 90001,
  stProject = 90002,
  stServer = 90003,
  stCatalog = 90004,
  stSchema = 90005,
  stTable = 90006,
};

// The numbers mean the same in every registered test type. spInts to spHandles are lists of values
// or references, while spChildren is the list that owns its objects.
enum TStoreTestProperty : int32_t {
  spBool = 0,
  spUInt8 = 1,
  spInt = 2, // a server's connection type
  spUInt = 3,
  spInt64 = 4,
  spUInt64 = 5,
  spDouble = 6,
  spText = 7,
  spHandle = 8,
  spVariant = 9,
  spInts = 10,
  spDoubles = 11,
  spTexts = 12,
  spHandles = 13,
  spChildren = 14,
  spVersion = 15,  // a server's version
  spProvider = 16, // a server's service provider
};

// Runs in every SetUp, so the same definitions are registered again for each test. The levels
// share one property table and differ in ancestor kind, type of children, server traits and
// information rows.
void RegisterStoreTestTypes()
{
  using enum Engine::TPropertyKind;
  using Engine::TAncestorKind;
  struct TLevel {
    TStoreTestType Type;
    TAncestorKind Kind;
    TStoreTestType Children;
  };
  // A table takes tables as its children, so the chain can go on below the last type. Its kind is
  // None, so no ancestor query stops at it.
  const TLevel levels[] = {
    {stCloud, TAncestorKind::Cloud, stProject},   {stProject, TAncestorKind::Project, stServer},
    {stServer, TAncestorKind::Server, stCatalog}, {stCatalog, TAncestorKind::Catalog, stSchema},
    {stSchema, TAncestorKind::Schema, stTable},   {stTable, TAncestorKind::None, stTable},
  };
  for (const TLevel& level : levels) {
    const Engine::TPropertyDefs defs = {
      {spBool, {Bool}},
      {spUInt8, {UInt8}},
      {spInt, {Int32}},
      {spUInt, {UInt32}},
      {spInt64, {Int64}},
      {spUInt64, {UInt64}},
      {spDouble, {Double}},
      {spText, {Text}},
      {spHandle, {Handle}},
      {spVariant, {VariantRef}},
      {spInts, {IntList}},
      {spDoubles, {DoubleList}},
      {spTexts, {TextList}},
      {spHandles, {HandleList}},
      {spVersion, {Int32}},
      {spProvider, {Int32}},
      {spChildren, {Objects, Engine::TObjectType(level.Children)}},
    };
    Engine::TObjectTraits traits;
    traits.Kind = level.Kind;
    // Only the server names the properties that hold its connection type, version and provider.
    // Objects below it carry the same property numbers, but their answers come from the server
    // above them.
    if (level.Type == stServer) {
      traits.ConnTypeProperty = spInt;
      traits.ServerVersionProperty = spVersion;
      traits.ServiceProviderProperty = spProvider;
    }
    // A row holds the name, the property number, the sub-object and the kind, in that order.
    // AnObjectTypeListsItsInformationRows expects exactly these values back, so the two change
    // together.
    const Engine::TObjectInfoRows info =
      level.Type == stTable ? Engine::TObjectInfoRows{{"Rows", spInt64, -1, 4}, {"Comment", spText, 3, 2}}
                            : Engine::TObjectInfoRows{};
    Engine::RegisterObjectType(level.Type, defs, traits, info);
  }
}

// An accessor of a kind, closed at the end of the scope.
class TAccess {
public:
  // A refused bracket leaves FHandle at 0. The constructor does not report it, so a test that
  // depends on the bracket has to check the handle itself.
  TAccess(TDeverirHandle context, TDeverirHandle object, Engine::TAccessKind kind)
      : FContext(context), FHandle(Open(context, object, kind))
  {}
  ~TAccess() { LibCC::endAccess(FContext, FHandle); }
  // A copy would close the same accessor a second time, so the bracket stays with one owner.
  TAccess(const TAccess&) = delete;
  TAccess& operator=(const TAccess&) = delete;

  // Lets a bracket be passed straight to the entries as their accessor. The number stays usable as
  // a value after the bracket closes, which OnlyReadWriteBracketsWrite relies on.
  operator TDeverirHandle() const { return FHandle; }

private:
  // Static because it runs in the initialiser list, before FHandle has a value. It works from its
  // arguments alone.
  static TDeverirHandle Open(TDeverirHandle context, TDeverirHandle object, Engine::TAccessKind kind)
  {
    switch (kind) {
    case Engine::TAccessKind::Read:
      return LibCC::beginReadAccess(context, object);
    case Engine::TAccessKind::ReadWrite:
      return LibCC::beginReadWriteAccess(context, object);
    case Engine::TAccessKind::Unsafe:
      return LibCC::beginUnsafeAccess(context, object);
    }
    return 0;
  }

  TDeverirHandle FContext;
  TDeverirHandle FHandle;
};

using Engine::TAccessKind;

// The text of a string read: nothing when the entry handed out none.
std::optional<QString> ReadText(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // Starts at null so that an entry that hands out nothing can be told from one that hands out an
  // empty text: the first gives nullopt, the second an empty string. The text is copied into a
  // QString before the buffer is freed.
  char* text = nullptr;
  LibCC::readString(accessor, property, index, &text);
  std::optional<QString> read = text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
  LibCC::freeString(text);
  return read;
}

// Each test starts with one fresh cloud as the root of its tree. The helpers open and close a
// bracket of their own, so they are called while the thread holds no conflicting bracket on the
// same object.
class CCObjectStore : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    // The types come first, because the cloud created on the next line is of one of them.
    RegisterStoreTestTypes();
    // The parent is the inner context from getContext, not the handle the entries take as their
    // context. AncestorsAreFoundByKind expects this same value as the parent of the top.
    FCloud = Engine::CreateObject(Engine::TObjectType(stCloud), CCDeverir->getContext());
    ASSERT_NE(FCloud, 0u);
  }

  TDeverirHandle Context() const { return FContext.Handle(); }

  // A new child of the object's list of children.
  TDeverirHandle NewChild(TDeverirHandle parent, int64_t index = -1)
  {
    // The bracket lasts until the return. If the caller already had a read or read-write bracket
    // on the parent, this one would be refused and no child could be inserted.
    const TAccess writer(Context(), parent, TAccessKind::ReadWrite);
    // A cloud, 90001, gets a project, 90002. A table, 90006, would give 90007, so the minimum
    // keeps it at 90006 and a table gets another table.
    const int32_t type = std::min<int32_t>(LibCC::getObjectType(parent) + 1, stTable);
    return LibCC::insertNewObject(Context(), writer, spChildren, type, index);
  }

  TDeverirHandle Child(TDeverirHandle parent, int64_t index)
  {
    const TAccess reader(Context(), parent, TAccessKind::Read);
    return LibCC::readObject(reader, spChildren, index);
  }

  // Copies the whole list under one read bracket and closes it on return, so a test can compare
  // the result and then open a writer.
  QList<int32_t> Ints(TDeverirHandle object)
  {
    const TAccess reader(Context(), object, TAccessKind::Read);
    QList<int32_t> ints;
    for (uint32_t i = 0; i < LibCC::readListCount(reader, spInts); ++i)
      ints.append(LibCC::readInt(reader, spInts, i));
    return ints;
  }

  QStringList Texts(TDeverirHandle object)
  {
    const TAccess reader(Context(), object, TAccessKind::Read);
    QStringList texts;
    // An element that hands out no text shows up as a marker in the result, so a failed comparison
    // tells it apart from an empty text.
    for (uint32_t i = 0; i < LibCC::readListCount(reader, spTexts); ++i)
      texts.append(ReadText(reader, spTexts, i).value_or(u"<none>"_s));
    return texts;
  }

  // Serves both the owning list and the reference list. A reference to an object that has gone
  // still counts as an element and comes back as 0.
  QList<TDeverirHandle> Handles(TDeverirHandle object, int32_t property)
  {
    const TAccess reader(Context(), object, TAccessKind::Read);
    QList<TDeverirHandle> handles;
    for (uint32_t i = 0; i < LibCC::readListCount(reader, property); ++i)
      handles.append(LibCC::readObject(reader, property, i));
    return handles;
  }

  TFacadeContext FContext;
  TDeverirHandle FCloud = 0;
};

// One property written through a read-write bracket and read back through a read bracket.
struct TRoundTrip {
  // Write and Read are separate functions so that a case can write with one type and read with
  // another, or write nothing. Expected is then the default of the reading entry, or an invalid
  // QVariant for a text.
  const char* Label;
  int32_t Property;
  std::function<void(TDeverirHandle accessor, int32_t property)> Write;
  std::function<QVariant(TDeverirHandle accessor, int32_t property)> Read;
  QVariant Expected;
};

// GoogleTest finds this by its name and prints the label for a parameter instead of its raw bytes.
void PrintTo(const TRoundTrip& c, std::ostream* out) { *out << c.Label; }

class CCObjectStoreRoundTrip : public CCObjectStore, public testing::WithParamInterface<TRoundTrip> {};

TEST_P(CCObjectStoreRoundTrip, AValueReadsBackAsWritten)
{
  const TRoundTrip& c = GetParam();
  {
    // The inner scope closes the writer before the reader opens. On one thread a read bracket is
    // refused while a read-write one is held, and the read would then go through a zero handle.
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    c.Write(writer, c.Property);
  }
  const TAccess reader(Context(), FCloud, TAccessKind::Read);
  EXPECT_EQ(c.Read(reader, c.Property), c.Expected);
}

QVariant ReadTextVariant(TDeverirHandle accessor, int32_t property)
{
  // Index -1 addresses a plain property as a whole; list elements count from 0. A missing text
  // becomes an invalid QVariant, which differs from one holding an empty string.
  const std::optional<QString> text = ReadText(accessor, property, -1);
  return text ? QVariant(*text) : QVariant();
}

// The numbers sit at the edges of their types, so a detour through a narrower or signed type would
// show: 4'000'000'000 is above the largest int32_t, 2'147'483'647. The later cases are writes that
// have to leave no trace: wrong kind, an index on a plain property, an unknown number. Labels
// become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
  Kinds, CCObjectStoreRoundTrip,
  testing::Values(
    TRoundTrip{"Bool", spBool, [](auto a, auto p) { LibCC::writeBool(a, p, 1, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readBool(a, p, -1)); }, QVariant(uint8_t(1))},
    TRoundTrip{"UInt8", spUInt8, [](auto a, auto p) { LibCC::writeUInt8(a, p, 255, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readUInt8(a, p, -1)); }, QVariant(uint8_t(255))},
    TRoundTrip{"Int", spInt, [](auto a, auto p) { LibCC::writeInt(a, p, std::numeric_limits<int32_t>::min(), -1); },
               [](auto a, auto p) { return QVariant(LibCC::readInt(a, p, -1)); },
               QVariant(std::numeric_limits<int32_t>::min())},
    TRoundTrip{"UInt", spUInt, [](auto a, auto p) { LibCC::writeUInt(a, p, 4'000'000'000u, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readUInt(a, p, -1)); }, QVariant(4'000'000'000u)},
    TRoundTrip{"Int64", spInt64, [](auto a, auto p) { LibCC::writeInt64(a, p, -5'000'000'000, -1); },
               [](auto a, auto p) { return QVariant::fromValue(LibCC::readInt64(a, p, -1)); },
               QVariant::fromValue(int64_t(-5'000'000'000))},
    TRoundTrip{"UInt64", spUInt64,
               [](auto a, auto p) { LibCC::writeUInt64(a, p, std::numeric_limits<uint64_t>::max(), -1); },
               [](auto a, auto p) { return QVariant::fromValue(LibCC::readUInt64(a, p, -1)); },
               QVariant::fromValue(std::numeric_limits<uint64_t>::max())},
    TRoundTrip{"Double", spDouble, [](auto a, auto p) { LibCC::writeDouble(a, p, -0.125, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readDouble(a, p, -1)); }, QVariant(-0.125)},
    TRoundTrip{"Text", spText, [](auto a, auto p) { LibCC::writeString(a, p, "Größe ✓", -1); }, ReadTextVariant,
               QVariant(u"Größe ✓"_s)},
    TRoundTrip{"EmptyText", spText, [](auto a, auto p) { LibCC::writeString(a, p, "", -1); }, ReadTextVariant,
               QVariant(QString())},
    TRoundTrip{"NilTextWritesNothing", spText, [](auto a, auto p) { LibCC::writeString(a, p, nullptr, -1); },
               ReadTextVariant, QVariant()},
    TRoundTrip{"NilHandle", spHandle, [](auto a, auto p) { LibCC::writeObject(a, p, 0, -1); },
               [](auto a, auto p) { return QVariant::fromValue(LibCC::readObject(a, p, -1)); },
               QVariant::fromValue(TDeverirHandle(0))},
    TRoundTrip{"Int64IntoInteger", spInt, [](auto a, auto p) { LibCC::writeInt64(a, p, 1, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readInt(a, p, -1)); }, QVariant(0)},
    TRoundTrip{"ReadAsAnotherKind", spInt, [](auto a, auto p) { LibCC::writeInt(a, p, 7, -1); },
               [](auto a, auto p) { return QVariant::fromValue(LibCC::readInt64(a, p, -1)); },
               QVariant::fromValue(int64_t(0))},
    TRoundTrip{"ElementOfAPlainProperty", spInt, [](auto a, auto p) { LibCC::writeInt(a, p, 7, 0); },
               [](auto a, auto p) { return QVariant(LibCC::readInt(a, p, -1)); }, QVariant(0)},
    TRoundTrip{"NegativeNumber", -1, [](auto a, auto p) { LibCC::writeInt(a, p, 7, -1); },
               [](auto a, auto p) { return QVariant(LibCC::readInt(a, p, -1)); }, QVariant(0)},
    TRoundTrip{"NumberTheTypeLacks", 99, [](auto a, auto p) { LibCC::writeString(a, p, "x", -1); }, ReadTextVariant,
               QVariant()},
    TRoundTrip{"NeverWritten", spUInt64, [](auto, auto) {},
               [](auto a, auto p) { return QVariant::fromValue(LibCC::readUInt64(a, p, -1)); },
               QVariant::fromValue(uint64_t(0))}),
  [](const testing::TestParamInfo<TRoundTrip>& info) { return info.param.Label; });

TEST_F(CCObjectStore, AHandlePropertyNamesItsObjectWhileItLives)
{
  // The project is made before the writer opens, because NewChild needs a read-write bracket on
  // the cloud for itself.
  const TDeverirHandle project = NewChild(FCloud);
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    LibCC::writeObject(writer, spHandle, project, -1);
    // Only objects: the context is none.
    LibCC::writeObject(writer, spHandle, Context(), -1);
  }
  {
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    EXPECT_EQ(LibCC::readObject(reader, spHandle, -1), project);
  }
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The project is removed from the owning list and spHandle is not touched. The later read
    // still gives 0, so a handle property does not keep its object alive.
    LibCC::removeAllObjects(Context(), writer, spChildren, 0);
  }
  const TAccess reader(Context(), FCloud, TAccessKind::Read);
  EXPECT_EQ(LibCC::readObject(reader, spHandle, -1), 0u);
}

TEST_F(CCObjectStore, AVariantValueBelongsToTheObject)
{
  const TDeverirHandle first = LibCC::variantCreateInt(Context(), 7);
  const TDeverirHandle second = LibCC::variantCreateString(Context(), "second");
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Writing hands the variant over to the object. The test never frees either variant: the first
    // goes when the second replaces it.
    LibCC::writeVariantRef(writer, spVariant, first);
    EXPECT_EQ(LibCC::readVariantRef(writer, spVariant), first);
    LibCC::writeVariantRef(writer, spVariant, second);
  }
  // The value it held before went with the second write.
  EXPECT_EQ(LibCC::variantAsInt(Context(), first), 0);
  const TAccess reader(Context(), FCloud, TAccessKind::Read);
  EXPECT_EQ(LibCC::readVariantRef(reader, spVariant), second);
  // The property does hold a value, but it is a variant, so reading it as an interface gives 0.
  EXPECT_EQ(LibCC::readInterface(reader, spVariant, -1), 0u);
}

TEST_F(CCObjectStore, ARemovedObjectReleasesItsVariantValue)
{
  const TDeverirHandle project = NewChild(FCloud);
  const TDeverirHandle value = LibCC::variantCreateInt(Context(), 7);
  {
    const TAccess writer(Context(), project, TAccessKind::ReadWrite);
    LibCC::writeVariantRef(writer, spVariant, value);
  }
  // Shows that the value is still alive before the removal. Without this check the 0 at the end
  // could also mean that the variant was never readable.
  EXPECT_EQ(LibCC::variantAsInt(Context(), value), 7);
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The last argument asks for the garbage list, so the project itself is kept for later. Its
    // variant is released all the same.
    LibCC::removeObject(Context(), writer, spChildren, project, 1);
  }
  EXPECT_EQ(LibCC::variantAsInt(Context(), value), 0);
}

TEST_F(CCObjectStore, AnEncipheredTextIsStoredInTheCallbacksForm)
{
  {
    // Without the program's enciphering nothing is stored: never a secret in clear.
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Runs before the callbacks are registered further down. The order matters, since this half
    // tests the state without them.
    LibCC::writeEncryptedString(Context(), writer, spText, "s3cret", -1);
    EXPECT_EQ(ReadText(writer, spText, -1), std::nullopt);
  }
  LibCC::registerCallbacks(&EngineCallbackSet());
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    LibCC::writeEncryptedString(Context(), writer, spText, "s3cret", -1);
  }
  const TAccess reader(Context(), FCloud, TAccessKind::Read);
  const std::optional<QString> stored = ReadText(reader, spText, -1);
  // Enciphers the same text again and compares, so the check needs the callback to give the same
  // result for the same input. The next line guards against a callback that returns its input
  // unchanged.
  EXPECT_EQ(stored, CCDeverir->encryptStr(u"s3cret"_s));
  EXPECT_NE(stored, u"s3cret"_s);
}

TEST_F(CCObjectStore, IntegerListsInsertAndRemove)
{
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The list grows as 1, then 1 3, then 0 1 3, then 0 1 2 3, then 0 1 2 3 3. The last three
    // calls change nothing: 9 is past the count of 5, -2 is no valid index, and spTexts does not
    // hold integers.
    LibCC::insertInt(writer, spInts, 1, -1);
    LibCC::insertInt(writer, spInts, 3, -1);
    LibCC::insertInt(writer, spInts, 0, 0);
    LibCC::insertInt(writer, spInts, 2, 2);
    LibCC::insertInt(writer, spInts, 3, 4); // at the count: appends
    LibCC::insertInt(writer, spInts, 9, 9);
    LibCC::insertInt(writer, spInts, 9, -2);
    LibCC::insertInt(writer, spTexts, 9, -1);
  }
  EXPECT_EQ(Ints(FCloud), (QList<int32_t>{0, 1, 2, 3, 3}));
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // From 0 1 2 3 3 this leaves 0 1 2 3, then 1 2 3 once index 0 is removed. The value 42 and the
    // index 5 match nothing.
    LibCC::removeInt(writer, spInts, 3); // the first only
    LibCC::removeInt(writer, spInts, 42);
    LibCC::removeIntAtIndex(writer, spInts, 0);
    LibCC::removeIntAtIndex(writer, spInts, 5);
    LibCC::writeInt(writer, spInts, 20, 1);
    // Index 3 equals the count here, and the write is ignored. An insert at the count appends, but
    // a write only replaces an element that exists.
    LibCC::writeInt(writer, spInts, 30, 3);
  }
  EXPECT_EQ(Ints(FCloud), (QList<int32_t>{1, 20, 3}));
  {
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    // A read past the end gives 0, and so does -1, which stands for a plain property and picks no
    // element of a list. A 0 alone therefore doesn't prove that an element exists.
    EXPECT_EQ(LibCC::readInt(reader, spInts, 3), 0);
    EXPECT_EQ(LibCC::readInt(reader, spInts, -1), 0);
  }
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    LibCC::removeAllInts(writer, spInts);
  }
  EXPECT_TRUE(Ints(FCloud).isEmpty());
}

TEST_F(CCObjectStore, TextListsInsertReorderAndRemove)
{
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    for (const char* text : {"a", "b", "c", "d", "b"})
      LibCC::insertString(writer, spTexts, text, -1);
    LibCC::insertString(writer, spTexts, "ü", 0);
    // A null text inserts nothing, not even an empty element, so the list has six entries and not
    // seven.
    LibCC::insertString(writer, spTexts, nullptr, 0);
  }
  EXPECT_EQ(Texts(FCloud), (QStringList{u"ü"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"b"_s}));
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The target index is the place the element has after the move. Moving 0 to 5 gives a b c d b
    // ü, and moving 3 to 0 then gives d a b c b ü. Index 6 equals the count and is refused,
    // although an insert would accept it.
    LibCC::reorderString(writer, spTexts, 0, 5); // to the end
    LibCC::reorderString(writer, spTexts, 3, 0); // d to the front
    LibCC::reorderString(writer, spTexts, 0, 6); // refused: past the end
  }
  EXPECT_EQ(Texts(FCloud), (QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s, u"b"_s, u"ü"_s}));
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Only the first b goes, which leaves d a c b ü. Removing index 0 gives a c b ü, and the write
    // turns index 1 into a capital C.
    LibCC::removeString(writer, spTexts, "b");
    LibCC::removeStringAtIndex(writer, spTexts, 0);
    LibCC::writeString(writer, spTexts, "C", 1);
  }
  EXPECT_EQ(Texts(FCloud), (QStringList{u"a"_s, u"C"_s, u"b"_s, u"ü"_s}));
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    LibCC::removeAllStrings(writer, spTexts);
    EXPECT_EQ(LibCC::readListCount(writer, spTexts), 0u);
    EXPECT_EQ(ReadText(writer, spTexts, 0), std::nullopt);
  }
}

TEST_F(CCObjectStore, DoubleListsFilledByTheEngineReadAndRemove)
{
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The values go in through the engine's own InsertValue, while the reads and removals go
    // through the entries. Removing index 1 leaves 0.5 and 2.5, and the write then makes the
    // second one -1.0.
    for (const double value : {0.5, 1.5, 2.5})
      Engine::InsertValue(writer, spDoubles, value, -1);
    LibCC::removeDoubleAtIndex(writer, spDoubles, 1);
    LibCC::writeDouble(writer, spDoubles, -1.0, 1);
  }
  {
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    EXPECT_EQ(LibCC::readListCount(reader, spDoubles), 2u);
    // Exact comparison works because the values used here are exact in binary floating point.
    EXPECT_EQ(LibCC::readDouble(reader, spDoubles, 0), 0.5);
    EXPECT_EQ(LibCC::readDouble(reader, spDoubles, 1), -1.0);
  }
  const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
  LibCC::removeAllDoubles(writer, spDoubles);
  EXPECT_EQ(LibCC::readListCount(writer, spDoubles), 0u);
}

TEST_F(CCObjectStore, ChildObjectsGoWhereTheIndexSays)
{
  // Index -1 appends, so the order is first, last. The insert at 0 then gives front, first, last.
  const TDeverirHandle first = NewChild(FCloud);
  const TDeverirHandle last = NewChild(FCloud);
  const TDeverirHandle front = NewChild(FCloud, 0);
  // The list holds three children, so 3 would still append. Index 4 lies past that and gives a
  // zero handle without creating a child.
  EXPECT_EQ(NewChild(FCloud, 4), 0u);
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Only the list's own type.
    EXPECT_EQ(LibCC::insertNewObject(Context(), writer, spChildren, stTable, -1), 0u);
    // Owned children are made, not inserted.
    LibCC::insertObject(writer, spChildren, first, -1);
  }
  EXPECT_EQ(Handles(FCloud, spChildren), (QList<TDeverirHandle>{front, first, last}));

  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Moves front from 0 to 2, the last valid place, and the other two shift down by one.
    LibCC::reorderObject(writer, spChildren, 0, 2);
  }
  EXPECT_EQ(Handles(FCloud, spChildren), (QList<TDeverirHandle>{first, last, front}));
  EXPECT_EQ(LibCC::getObjectType(first), stProject);
  EXPECT_EQ(LibCC::getParent(first), FCloud);
}

TEST_F(CCObjectStore, AHandleListHoldsReferencesOnly)
{
  const TDeverirHandle project = NewChild(FCloud);
  const TDeverirHandle other = NewChild(FCloud);
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The list becomes project, then other project. The context and the zero handle are ignored,
    // and moving index 1 to 0 gives project, other.
    LibCC::insertObject(writer, spHandles, project, -1);
    LibCC::insertObject(writer, spHandles, other, 0);
    LibCC::insertObject(writer, spHandles, Context(), -1); // not an object
    LibCC::insertObject(writer, spHandles, 0, -1);
    LibCC::reorderObject(writer, spHandles, 1, 0);
  }
  EXPECT_EQ(Handles(FCloud, spHandles), (QList<TDeverirHandle>{project, other}));
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Removal from a reference list drops only the entry. The same call on spChildren, further
    // down, destroys the object, so the property decides what removal means.
    LibCC::removeObject(Context(), writer, spHandles, project, 0);
  }
  EXPECT_EQ(Handles(FCloud, spHandles), (QList<TDeverirHandle>{other}));
  // The object itself stays.
  EXPECT_EQ(LibCC::getObjectType(project), stProject);

  // A referenced object that goes reads as nil.
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    LibCC::removeObject(Context(), writer, spChildren, other, 0);
  }
  // The entry is not taken out of the list when its object goes. The count stays at 1 and the
  // element reads as 0, so code that walks such a list has to expect zero handles.
  EXPECT_EQ(Handles(FCloud, spHandles), (QList<TDeverirHandle>{0}));
}

TEST_F(CCObjectStore, RemovedObjectsAndEverythingBelowGoStale)
{
  const TDeverirHandle kept = NewChild(FCloud);
  const TDeverirHandle removed = NewChild(FCloud);
  const TDeverirHandle below = NewChild(removed);
  // Opened while the object is still alive and held until the end of the test, so it outlives the
  // removal of the object.
  const TAccess earlier(Context(), below, TAccessKind::ReadWrite);
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // The first call removes the second child. The repeat finds only index 0 left, so it has to do
    // nothing and leave the kept child in place.
    LibCC::removeObjectAtIndex(Context(), writer, spChildren, 1, 0);
    LibCC::removeObjectAtIndex(Context(), writer, spChildren, 1, 0);
  }
  EXPECT_EQ(Handles(FCloud, spChildren), (QList<TDeverirHandle>{kept}));
  for (const TDeverirHandle stale : {removed, below}) {
    EXPECT_EQ(LibCC::getObjectType(stale), 0);
    EXPECT_EQ(LibCC::getParent(stale), 0u);
    EXPECT_EQ(LibCC::beginReadAccess(Context(), stale), 0u);
    EXPECT_EQ(LibCC::beginReadWriteAccess(Context(), stale), 0u);
    EXPECT_EQ(LibCC::beginUnsafeAccess(Context(), stale), 0u);
  }
  // A bracket opened before still reads, and takes no new children.
  EXPECT_EQ(LibCC::readListCount(earlier, spChildren), 0u);
  // The accessor is of the read-write kind, so it is the removed object that makes the insert
  // fail, not the bracket.
  EXPECT_EQ(LibCC::insertNewObject(Context(), earlier, spChildren, stServer, -1), 0u);
}

TEST_F(CCObjectStore, TheGarbageListKeepsRemovedObjectsUntilTheContextGoes)
{
  // The test releases this context to see the garbage go, so it uses one of its own and leaves the
  // fixture's context open.
  const TDeverirHandle context = LibCC::contextCreate(DeverirApplicationCode);
  const TDeverirHandle cloud = Engine::CreateObject(Engine::TObjectType(stCloud), LibCC::getContext(context));
  TDeverirHandle kept = 0;
  {
    const TAccess writer(context, cloud, TAccessKind::ReadWrite);
    // The first of three projects is the one kept as garbage. It gets a server below it, so that
    // the count shows whether whole subtrees are kept.
    kept = LibCC::insertNewObject(context, writer, spChildren, stProject, -1);
    LibCC::insertNewObject(context, writer, spChildren, stProject, -1);
    LibCC::insertNewObject(context, writer, spChildren, stProject, -1);
  }
  {
    const TAccess writer(context, kept, TAccessKind::ReadWrite);
    LibCC::insertNewObject(context, writer, spChildren, stServer, -1);
  }
  {
    const TAccess writer(context, cloud, TAccessKind::ReadWrite);
    LibCC::removeObject(context, writer, spChildren, kept, 1);
    // After the first removal index 0 is the second project. The flag 0 destroys it at once, so it
    // never reaches the count.
    LibCC::removeObjectAtIndex(context, writer, spChildren, 0, 0);
  }
  // The child and the server below it; the other one went at once.
  EXPECT_EQ(Engine::GarbageCount(context), 2u);
  EXPECT_EQ(LibCC::getObjectType(kept), 0);
  {
    const TAccess writer(context, cloud, TAccessKind::ReadWrite);
    // One project is left from the start and this adds another. Removing both with the garbage
    // flag takes the count from 2 to 4.
    LibCC::insertNewObject(context, writer, spChildren, stProject, -1);
    LibCC::removeAllObjects(context, writer, spChildren, 1);
  }
  EXPECT_EQ(Engine::GarbageCount(context), 4u);

  LibCC::contextRelease(context);
  EXPECT_EQ(Engine::GarbageCount(context), 0u);
}

// Only a live context keeps removed objects: a released one, a handle that is no context and
// nil keep nothing, so nothing waits for a release that never comes.
TEST_F(CCObjectStore, OnlyALiveContextKeepsRemovedObjects)
{
  const TDeverirHandle released = LibCC::contextCreate(DeverirApplicationCode);
  LibCC::contextRelease(released);
  // Each handle takes the place of the context in the removal, while the writer still belongs to
  // the live fixture context. The removal itself therefore has to work, and only the keeping is
  // refused.
  for (const TDeverirHandle context : {released, FCloud, TDeverirHandle(0)}) {
    const TDeverirHandle child = NewChild(FCloud);
    {
      const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
      Engine::RemoveObject(context, writer, spChildren, child, true);
    }
    EXPECT_EQ(LibCC::getObjectType(child), 0) << context;
    EXPECT_EQ(Engine::GarbageCount(context), 0u) << context;
  }
}

TEST_F(CCObjectStore, AncestorsAreFoundByKind)
{
  const TDeverirHandle project = NewChild(FCloud);
  const TDeverirHandle server = NewChild(project);
  const TDeverirHandle catalog = NewChild(server);
  const TDeverirHandle schema = NewChild(catalog);
  const TDeverirHandle table = NewChild(schema);
  // NewChild stops at the table type, so this column is a second table below the first. Its parent
  // is the table, but the ancestor queries pass over that.
  const TDeverirHandle column = NewChild(table);

  struct TCase {
    const char* Label;
    TDeverirHandle (*Query)(TDeverirHandle);
    TDeverirHandle Object;
    TDeverirHandle Expected;
  };
  // The queries start above the object, so the server of a server is 0. The holder is the nearest
  // ancestor of a schema, catalog or project kind in these cases: a column skips its table and
  // gets the schema. An object with nothing suitable above it gets 0.
  const TCase cases[] = {
    {"cloud of a column", LibCC::getCloud, column, FCloud},
    {"project of a column", LibCC::getProject, column, project},
    {"server of a column", LibCC::getServer, column, server},
    {"catalog of a column", LibCC::getCatalog, column, catalog},
    {"schema of a column", LibCC::getSchema, column, schema},
    {"holder of a column", LibCC::getHolder, column, schema},
    {"holder of a schema", LibCC::getHolder, schema, catalog},
    {"holder of a server", LibCC::getHolder, server, project},
    {"holder of a cloud", LibCC::getHolder, FCloud, 0},
    {"parent of a column", LibCC::getParent, column, table},
    {"parent of the top", LibCC::getParent, FCloud, CCDeverir->getContext()},
    {"server of a server", LibCC::getServer, server, 0},
    {"schema of a catalog", LibCC::getSchema, catalog, 0},
    {"cloud of nothing", LibCC::getCloud, 0, 0},
    {"parent of the context", LibCC::getParent, Context(), 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Query(c.Object), c.Expected) << c.Label;
}

TEST_F(CCObjectStore, TheServerAnswersForEverythingBelowIt)
{
  // Each nested pair goes down two levels: cloud to project to server, then server to catalog to
  // schema. The objects in between are not needed by name.
  const TDeverirHandle server = NewChild(NewChild(FCloud));
  const TDeverirHandle schema = NewChild(NewChild(server));
  {
    const TAccess writer(Context(), server, TAccessKind::ReadWrite);
    LibCC::writeInt(writer, spInt, 2, -1);
    LibCC::writeInt(writer, spVersion, 160002, -1);
    LibCC::writeInt(writer, spProvider, 5, -1);
  }
  // The server answers for itself here, unlike getServer, which gives 0 when asked about a server.
  // The schema has none of these values set and has to take them from the server above.
  for (const TDeverirHandle object : {server, schema}) {
    EXPECT_EQ(LibCC::getConnType(object), 2);
    EXPECT_EQ(LibCC::getServerVersion(object), 160002);
    EXPECT_EQ(LibCC::getServiceProvider(object), 5);
  }
  // The cloud stands above the server, so there is no server to ask and the answer is 0.
  EXPECT_EQ(LibCC::getConnType(FCloud), 0);
  EXPECT_EQ(LibCC::getObjectType(schema), stSchema);
  EXPECT_EQ(CCDeverir->smartFormatIdentifierWithHolder(u"My Table"_s, schema), u"\"My Table\""_s);
}

TEST_F(CCObjectStore, OnlyReadWriteBracketsWrite)
{
  for (const TAccessKind kind : {TAccessKind::Read, TAccessKind::Unsafe}) {
    const TAccess accessor(Context(), FCloud, kind);
    // Has to be an ASSERT: with a zero handle the writes below would be ignored anyway, and the
    // test would pass without testing the kind of bracket.
    ASSERT_NE(TDeverirHandle(accessor), 0u);
    LibCC::writeInt(accessor, spInt, 1, -1);
    LibCC::insertInt(accessor, spInts, 1, -1);
    EXPECT_EQ(LibCC::insertNewObject(Context(), accessor, spChildren, stProject, -1), 0u);
  }
  // A closed accessor and an object's own handle are no accessors.
  TDeverirHandle closed = 0;
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    // Copies the number while the bracket is open. When the scope ends the number remains but the
    // accessor behind it is closed.
    closed = writer;
  }
  LibCC::writeInt(closed, spInt, 1, -1);
  LibCC::writeInt(FCloud, spInt, 1, -1);
  // The cloud's handle is not an accessor, so closing it has to do nothing. The read bracket
  // opened next on the same object depends on that.
  LibCC::endAccess(Context(), FCloud);

  const TAccess reader(Context(), FCloud, TAccessKind::Read);
  // Both 0 and the empty list are what an object has before a write, so one check at the end
  // covers the refused writes above.
  EXPECT_EQ(LibCC::readInt(reader, spInt, -1), 0);
  EXPECT_TRUE(Ints(FCloud).isEmpty());
  EXPECT_EQ(LibCC::readInt(closed, spInt, -1), 0);
}

// A thread never waits for a bracket of its own: what would, is refused.
TEST_F(CCObjectStore, BracketsAreNeverUpgradedOnOneThread)
{
  {
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    const TAccess again(Context(), FCloud, TAccessKind::Read);
    EXPECT_NE(TDeverirHandle(again), 0u);
    // Calls the entry directly, without TAccess, because a refusal returns 0 and leaves nothing to
    // close. A writer waits for readers to leave, and here the reader is the same thread, so
    // waiting would never end.
    EXPECT_EQ(LibCC::beginReadWriteAccess(Context(), FCloud), 0u);
    // Unsafe brackets are not part of the exclusion: one opens beside a reader and, below, beside
    // a writer on the same thread.
    const TAccess unsafe(Context(), FCloud, TAccessKind::Unsafe);
    EXPECT_NE(TDeverirHandle(unsafe), 0u);
  }
  {
    const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
    EXPECT_EQ(LibCC::beginReadAccess(Context(), FCloud), 0u);
    EXPECT_EQ(LibCC::beginReadWriteAccess(Context(), FCloud), 0u);
    const TAccess unsafe(Context(), FCloud, TAccessKind::Unsafe);
    EXPECT_NE(TDeverirHandle(unsafe), 0u);
  }
  // Once closed, every kind opens again.
  const TAccess writer(Context(), FCloud, TAccessKind::ReadWrite);
  EXPECT_NE(TDeverirHandle(writer), 0u);
}

// Rendezvous of threads with a generous bound instead of sleeps.
class TSignal {
public:
  void Raise()
  {
    {
      // The flag changes under the lock, so a waiter cannot test it and then miss the
      // notification. The lock is released before notify_all, so a woken thread doesn't run
      // straight into it.
      const std::lock_guard lock(FLock);
      FRaised = true;
    }
    FChanged.notify_all();
  }
  bool Wait()
  {
    std::unique_lock lock(FLock);
    // The predicate covers a Raise that came before the Wait, and also spurious wake-ups. After 30
    // seconds the result is false, so a deadlock becomes a failed check instead of a hang.
    return FChanged.wait_for(lock, 30s, [this] { return FRaised; });
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FRaised = false;
};

TEST_F(CCObjectStore, ReadersOverlapOnOneObject)
{
  TSignal firstIn;
  TSignal secondIn;
  bool secondSawFirst = false;
  std::thread first([&] {
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    firstIn.Raise();
    // Stays inside until the second reader is inside too: a read bracket that excluded
    // another would never let it in.
    secondSawFirst = secondIn.Wait();
  });
  std::thread second([&] {
    // ASSERT returns from this lambda only. The first thread then waits out its own limit and
    // records false, so both joins still finish.
    ASSERT_TRUE(firstIn.Wait());
    const TAccess reader(Context(), FCloud, TAccessKind::Read);
    secondIn.Raise();
  });
  // secondSawFirst is a plain bool written by the first thread. Joining that thread before the
  // read makes the value visible here without a lock.
  first.join();
  second.join();
  EXPECT_TRUE(secondSawFirst);
}

TEST_F(CCObjectStore, AWriterWaitsForEveryOtherBracketButUnsafeOnes)
{
  // The holder is this thread and the writer another one. On a single thread the second bracket
  // would be refused at once instead of waiting.
  for (const TAccessKind held : {TAccessKind::Read, TAccessKind::ReadWrite}) {
    std::atomic<bool> holding = true;
    std::atomic<bool> writerSawHolder = false;
    TSignal asking;
    // The optional lets the bracket close in the middle of the scope through reset. It is filled
    // with emplace because TAccess cannot be copied.
    std::optional<TAccess> holder;
    holder.emplace(Context(), FCloud, held);
    std::thread writer([&] {
      // Raised just before the bracket is asked for, so this thread knows that the writer has
      // started, not that it is already waiting.
      asking.Raise();
      const TAccess access(Context(), FCloud, TAccessKind::ReadWrite);
      writerSawHolder = holding.load();
      EXPECT_NE(TDeverirHandle(access), 0u);
    });
    ASSERT_TRUE(asking.Wait());
    // An unsafe bracket gets in beside the held one, whatever the writer does meanwhile.
    std::thread([&] {
      // Opened on a third thread, joined at once. If unsafe brackets had to wait for the holder,
      // that join would never return, because the holder is released only afterwards.
      const TAccess unsafe(Context(), FCloud, TAccessKind::Unsafe);
      EXPECT_NE(TDeverirHandle(unsafe), 0u);
    }).join();
    // The holder's flag goes down before its bracket closes: a writer that got in early sees it up.
    holding = false;
    holder.reset();
    // The writer uses locals of this loop pass by reference, so it has to end before they go. The
    // flag it recorded is read only after the join.
    writer.join();
    EXPECT_FALSE(writerSawHolder) << "held: " << int(held);
  }
}

TEST_F(CCObjectStore, AnObjectTypeListsItsInformationRows)
{
  // The innermost call runs first: project, server, catalog, schema, table. The assertion below
  // fails early if the chain of types changes and these five steps no longer end at a table.
  const TDeverirHandle table = NewChild(NewChild(NewChild(NewChild(NewChild(FCloud)))));
  ASSERT_EQ(LibCC::getObjectType(table), stTable);
  // The lists start with one entry each, so the checks can tell appending from replacing. The four
  // lists run in parallel: index 1 in each describes Rows and index 2 Comment.
  QStringList names{u"before"_s};
  QList<int32_t> indexes{-7}, subObjects{-7}, kinds{-7};
  CCDeverir->obtainObjectInfo(table, names, indexes, subObjects, kinds);
  EXPECT_EQ(names, (QStringList{u"before"_s, u"Rows"_s, u"Comment"_s}));
  EXPECT_EQ(indexes, (QList<int32_t>{-7, spInt64, spText}));
  EXPECT_EQ(subObjects, (QList<int32_t>{-7, -1, 3}));
  EXPECT_EQ(kinds, (QList<int32_t>{-7, 4, 2}));

  // A type without information leaves the lists as they were.
  CCDeverir->obtainObjectInfo(FCloud, names, indexes, subObjects, kinds);
  // A zero handle also has to leave the lists alone. The sizes stay at 3: the starting entry and
  // the two rows of the table.
  CCDeverir->obtainObjectInfo(0, names, indexes, subObjects, kinds);
  EXPECT_EQ(names.size(), 3);
  EXPECT_EQ(kinds.size(), 3);
}

} // namespace
