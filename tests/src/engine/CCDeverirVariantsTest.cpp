/*
 * Exercises the facade's variant values, variant maps and variant lists as handles passed between
 * the tests and the engine's store. A test makes values through FCC or straight from the engine,
 * reads them back through typed getters, and checks what absent keys, wrong kinds and deleted
 * handles give. A value put into a map or list belongs to that container from then on, and
 * deleting the container ends it. For that reason the tests delete the outermost container and
 * then probe the inner handles.
 */
#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include "store/EngineVariants.h"
#include "engine/LibCC.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Opens a facade context for the length of one test. The variant entries are reached through FCC,
// a reference to the global facade object.
class CCDeverirVariants : public testing::Test {
protected:
  // A fatal failure here makes googletest skip the test body, so no variant entry is called
  // without an open context.
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  TFacadeContext FContext;
  // Members are initialised in declaration order, so FContext is constructed before the global
  // pointer is dereferenced here. Swapping the two would dereference CCDeverir before the context
  // exists.
  TCCDeverir& FCC = *CCDeverir;
};

TEST_F(CCDeverirVariants, TextsComeBackWhole)
{
  // The literal operator receives the length, so the text keeps its embedded NUL and is three
  // characters long.
  const QString withNul = u"a\0b"_s;
  // The emoji lies outside the basic plane: two UTF-16 units in the QString, four bytes in UTF-8.
  // The null QString is expected back as an empty text, since QString equality does not tell null
  // from empty.
  const QString cases[] = {u"Größe ÿ 日本 😀"_s, QString(), u"plain"_s};
  for (const QString& text : cases) {
    const TDeverirHandle value = FCC.variantCreateString(text);
    EXPECT_EQ(FCC.variantAsString(value), text);
    FCC.variantDelete(value);
  }

  // The create entry takes a NUL-terminated text, so only the engine makes a text with a NUL.
  const TDeverirHandle engineValue = Engine::VariantFromJson(withNul);
  EXPECT_EQ(FCC.variantAsString(engineValue), withNul);
  // A text cut at the NUL would have size 1, so the size shows a truncation plainly.
  EXPECT_EQ(FCC.variantAsString(engineValue).size(), 3);
  FCC.variantDelete(engineValue);
}

TEST_F(CCDeverirVariants, ByteStringsPassUnchanged)
{
  // Byte E9 followed by a space, and byte FF, are not valid UTF-8, so a detour through a Unicode
  // text would alter them. The count of 6 is the three letters, E9, the space and FF.
  const QByteArray bytes("caf\xE9 \xFF", 6);
  const TDeverirHandle value = FCC.variantCreateAnsiString(bytes);
  EXPECT_EQ(FCC.variantAsAnsiString(value), bytes);
  FCC.variantDelete(value);

  // The length must be passed, because QByteArray built from a bare character pointer stops at the
  // first NUL and would hold just "x".
  const TDeverirHandle withNul = Engine::VariantCreateString(QByteArray("x\0y", 3));
  EXPECT_EQ(FCC.variantAsAnsiString(withNul), QByteArray("x\0y", 3));
  FCC.variantDelete(withNul);
}

// One round trip per scalar kind: what it makes, and whether reading it back gives the same.
struct TScalarCase {
  const char* Name;
  // The table is initialised before a fixture opens its context, so a case holds functions that
  // take the facade later, not ready handles.
  std::function<TDeverirHandle(TCCDeverir&)> Create;
  std::function<bool(TCCDeverir&, TDeverirHandle)> ReadsBack;
};

// Serves as an address for the weak pointer cases and is never read or written. Being at namespace
// scope, it can be used by lambdas that capture nothing.
int Marker = 0;

const TScalarCase ScalarCases[] = {
  {"Bool true", [](TCCDeverir& cc) { return cc.variantCreateBool(true); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsBool(v); }},
  {"Bool false", [](TCCDeverir& cc) { return cc.variantCreateBool(false); },
   [](TCCDeverir& cc, TDeverirHandle v) { return !cc.variantAsBool(v); }},
  {"Integer min", [](TCCDeverir& cc) { return cc.variantCreateInt(std::numeric_limits<int32_t>::min()); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsInt(v) == std::numeric_limits<int32_t>::min(); }},
  {"Int64 max", [](TCCDeverir& cc) { return cc.variantCreateInt64(std::numeric_limits<int64_t>::max()); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsInt64(v) == std::numeric_limits<int64_t>::max(); }},
  {"Single", [](TCCDeverir& cc) { return cc.variantCreateFloat(-1.25f); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsFloat(v) == -1.25f; }},
  {"Double", [](TCCDeverir& cc) { return cc.variantCreateDouble(1e300); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsDouble(v) == 1e300; }},
  {"Double NaN", [](TCCDeverir& cc) { return cc.variantCreateDouble(std::nan("")); },
   [](TCCDeverir& cc, TDeverirHandle v) { return std::isnan(cc.variantAsDouble(v)); }},
  {"weak pointer", [](TCCDeverir& cc) { return cc.variantCreateWeakPointer(&Marker); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsWeakPointer(v) == &Marker; }},
  {"nil weak pointer", [](TCCDeverir& cc) { return cc.variantCreateWeakPointer(nullptr); },
   [](TCCDeverir& cc, TDeverirHandle v) { return cc.variantAsWeakPointer(v) == nullptr; }},
};

TEST_F(CCDeverirVariants, ScalarsRoundTrip)
{
  for (const TScalarCase& scalar : ScalarCases) {
    const TDeverirHandle value = scalar.Create(FCC);
    EXPECT_NE(value, 0u) << scalar.Name;
    EXPECT_TRUE(scalar.ReadsBack(FCC, value)) << scalar.Name;
    FCC.variantDelete(value);
    EXPECT_TRUE(FCC.variantAsString(value).isEmpty()) << scalar.Name;
  }
}

// Getters do not convert between kinds, and an entry given a handle of the wrong kind leaves its
// arguments as they were. The handles are therefore used again after the refused calls to show
// that they survived.
TEST_F(CCDeverirVariants, WrongKindsAndStaleHandlesAreRefused)
{
  const TDeverirHandle map = FCC.variantMapCreate();
  const TDeverirHandle list = FCC.variantListCreate();
  const TDeverirHandle text = FCC.variantCreateString(u"7"_s);
  const TDeverirHandle number = FCC.variantCreateInt(7);

  // A value read as another type, or a container read as a value.
  EXPECT_EQ(FCC.variantAsInt(text), 0);
  EXPECT_TRUE(FCC.variantAsString(number).isEmpty());
  // Even a widening read is refused: 7 stored as a 32-bit integer reads as 0 through the 64-bit
  // getter.
  EXPECT_EQ(FCC.variantAsInt64(number), 0);
  EXPECT_EQ(FCC.variantAsMap(number), 0u);
  EXPECT_EQ(FCC.variantAsInt(map), 0);
  EXPECT_EQ(FCC.variantAsList(list), 0u);
  // A container of the other kind, or a value, where a container is expected.
  FCC.variantMapSet(list, u"k"_s, number);
  FCC.variantListAdd(map, number, -1);
  EXPECT_EQ(FCC.variantMapSize(text), 0);
  EXPECT_EQ(FCC.variantListSize(map), 0);
  EXPECT_EQ(FCC.variantCreateMap(list), 0u);
  EXPECT_EQ(FCC.variantCreateList(map), 0u);
  // Deleting through the wrong kind deletes nothing.
  FCC.variantDelete(map);
  FCC.variantMapDelete(list);
  FCC.variantListDelete(number);
  // Map and number must both have outlived the refused calls above for this set to work and the
  // next read to give 7. The map owns number from here on.
  FCC.variantMapSet(map, u"k"_s, number);
  EXPECT_EQ(FCC.variantMapGetInt(map, u"k"_s), 7);
  EXPECT_EQ(FCC.variantListSize(list), 0);

  // Deleting the map also deletes number, which went into it above. That is why number has no
  // delete of its own and reads as 0 below.
  FCC.variantMapDelete(map);
  FCC.variantListDelete(list);
  FCC.variantDelete(text);
  // Stale handles find nothing.
  EXPECT_EQ(FCC.variantAsInt(number), 0);
  EXPECT_EQ(FCC.variantMapGet(map, u"k"_s), 0u);
  FCC.variantListAdd(list, FCC.variantCreateInt(1), -1);
  EXPECT_EQ(FCC.variantListSize(list), 0);
  EXPECT_EQ(FCC.variantAsInt(0), 0);
}

// Keys are enumerated in the order they were added: sorting would put the empty key first, yet it
// is expected at index 1. Lookup respects letter case, so "größe" does not find "Größe".
TEST_F(CCDeverirVariants, MapsFindKeysAndEnumerateThem)
{
  const TDeverirHandle map = FCC.variantMapCreate();
  FCC.variantMapSet(map, u"Größe"_s, FCC.variantCreateInt(3));
  FCC.variantMapSet(map, QString(), FCC.variantCreateBool(true));
  FCC.variantMapSet(map, u"title"_s, FCC.variantCreateString(u"T"_s));

  EXPECT_EQ(FCC.variantAsInt(FCC.variantMapGet(map, u"Größe"_s)), 3);
  EXPECT_TRUE(FCC.variantMapGetBool(map, QString()));
  EXPECT_EQ(FCC.variantMapGet(map, u"größe"_s), 0u);
  EXPECT_EQ(FCC.variantMapGet(map, u"absent"_s), 0u);

  ASSERT_EQ(FCC.variantMapSize(map), 3);
  EXPECT_EQ(FCC.variantMapKey(map, 0), u"Größe"_s);
  EXPECT_EQ(FCC.variantMapKey(map, 1), QString());
  EXPECT_EQ(FCC.variantMapKey(map, 2), u"title"_s);
  // An index out of range gives an empty text, the same as the real empty key at index 1. A caller
  // must therefore bound its loop by the map's size and not stop at an empty key.
  EXPECT_EQ(FCC.variantMapKey(map, 3), QString());
  EXPECT_EQ(FCC.variantMapKey(map, -1), QString());
  FCC.variantMapDelete(map);
}

// Position -1 appends, and a position from 0 up to the size inserts before that index. Replacing
// needs an index that already exists.
TEST_F(CCDeverirVariants, ListsInsertReplaceAndStayInRange)
{
  const TDeverirHandle list = FCC.variantListCreate();
  // The list grows as 1, then 1 3, then 0 1 3, then 0 1 2 3, and last 0 1 2 3 4. Position 4 equals
  // the size at that point and so still counts as an insert at the end.
  FCC.variantListAdd(list, FCC.variantCreateInt(1), -1);
  FCC.variantListAdd(list, FCC.variantCreateInt(3), -1);
  FCC.variantListAdd(list, FCC.variantCreateInt(0), 0);
  FCC.variantListAdd(list, FCC.variantCreateInt(2), 2);
  FCC.variantListAdd(list, FCC.variantCreateInt(4), 4);
  const TDeverirHandle refused = FCC.variantCreateInt(9);
  // With five items, 5 would be the last valid insert position, so 6 is refused, as is -2. The
  // value stays with the test, which uses it again below.
  FCC.variantListAdd(list, refused, 6);
  FCC.variantListAdd(list, refused, -2);

  ASSERT_EQ(FCC.variantListSize(list), 5);
  for (int64_t i = 0; i < 5; ++i)
    EXPECT_EQ(FCC.variantAsInt(FCC.variantListGet(list, i)), i);
  EXPECT_EQ(FCC.variantListGet(list, 5), 0u);
  EXPECT_EQ(FCC.variantListGet(list, -1), 0u);

  // Index 5 was valid for an insert but has no item to replace, so the set is refused and the
  // value stays alive.
  FCC.variantListSet(list, refused, 5);
  EXPECT_EQ(FCC.variantAsInt(refused), 9);
  // This handle is borrowed from the list. Once the set at index 1 puts 9 in its place, the old
  // value is gone and the handle reads as 0.
  const TDeverirHandle replaced = FCC.variantListGet(list, 1);
  FCC.variantListSet(list, refused, 1);
  EXPECT_EQ(FCC.variantListSize(list), 5);
  EXPECT_EQ(FCC.variantAsInt(FCC.variantListGet(list, 1)), 9);
  EXPECT_EQ(FCC.variantAsInt(replaced), 0);
  FCC.variantListDelete(list);
}

TEST_F(CCDeverirVariants, MapGettersReadTheirTypeOrTheAbsentDefault)
{
  const TDeverirHandle inner = FCC.variantMapCreate();
  const TDeverirHandle items = FCC.variantListCreate();
  // A map or list goes into another container wrapped in a value made by variantCreateMap or
  // variantCreateList. Unwrapping later gives back the same handle, which the checks on items and
  // inner rely on.
  FCC.variantListAdd(items, FCC.variantCreateMap(inner), -1);
  const TDeverirHandle map = FCC.variantMapCreate();
  FCC.variantMapSet(map, u"s"_s, FCC.variantCreateString(u"x"_s));
  FCC.variantMapSet(map, u"i"_s, FCC.variantCreateInt(-5));
  // The bit set here lies above the low 32, so a read narrowed to 32 bits would give 0.
  FCC.variantMapSet(map, u"l"_s, FCC.variantCreateInt64(1LL << 40));
  FCC.variantMapSet(map, u"b"_s, FCC.variantCreateBool(true));
  FCC.variantMapSet(map, u"d"_s, FCC.variantCreateDouble(2.5));
  FCC.variantMapSet(map, u"p"_s, FCC.variantCreateWeakPointer(&Marker));
  FCC.variantMapSet(map, u"m"_s, FCC.variantCreateMap(FCC.variantMapCreate()));
  FCC.variantMapSet(map, u"list"_s, FCC.variantCreateList(items));

  EXPECT_EQ(FCC.variantMapGetString(map, u"s"_s), u"x"_s);
  EXPECT_EQ(FCC.variantMapGetInt(map, u"i"_s), -5);
  EXPECT_EQ(FCC.variantMapGetInt64(map, u"l"_s), 1LL << 40);
  EXPECT_TRUE(FCC.variantMapGetBool(map, u"b"_s));
  EXPECT_EQ(FCC.variantMapGetDouble(map, u"d"_s), 2.5);
  EXPECT_EQ(FCC.variantMapGetWeakPointer(map, u"p"_s), &Marker);
  EXPECT_NE(FCC.variantMapGetMap(map, u"m"_s), 0u);
  EXPECT_EQ(FCC.variantMapGetList(map, u"list"_s), items);
  EXPECT_EQ(FCC.variantListGetMap(items, 0), inner);

  const QString absent = u"absent"_s;
  EXPECT_TRUE(FCC.variantMapGetString(map, absent).isEmpty());
  EXPECT_EQ(FCC.variantMapGetInt(map, absent), 0);
  EXPECT_EQ(FCC.variantMapGetInt64(map, absent), 0);
  EXPECT_FALSE(FCC.variantMapGetBool(map, absent));
  EXPECT_EQ(FCC.variantMapGetDouble(map, absent), 0.0);
  EXPECT_EQ(FCC.variantMapGetWeakPointer(map, absent), nullptr);
  EXPECT_EQ(FCC.variantMapGetMap(map, absent), 0u);
  EXPECT_EQ(FCC.variantMapGetList(map, absent), 0u);
  EXPECT_EQ(FCC.variantListGetMap(items, 1), 0u);

  // The deletion runs down the whole nest: map owns the value around items, and items owns the
  // value around inner. Neither may be deleted separately.
  FCC.variantMapDelete(map);
  EXPECT_EQ(FCC.variantListSize(items), 0);
  EXPECT_EQ(FCC.variantMapSize(inner), 0);
}

// Kept at namespace scope because the function standing in for the library entry is a plain one
// and cannot capture a counter.
int AsStringCalls = 0;

// Counts the call and hands back a null text, so the caller has no library text to deal with.
int32_t CountedAsString(TDeverirHandle, TDeverirHandle, char** value)
{
  ++AsStringCalls;
  *value = nullptr;
  return 0;
}

TEST_F(CCDeverirVariants, MissingStringKeyDoesNotReadAValue)
{
  const TDeverirHandle map = FCC.variantMapCreate();
  FCC.variantMapSet(map, u"present"_s, FCC.variantCreateString(u"x"_s));
  AsStringCalls = 0;
  {
    TScopedEntry entry(LibCC::variantAsString, &CountedAsString);
    EXPECT_TRUE(FCC.variantMapGetString(map, u"absent"_s).isEmpty());
    EXPECT_EQ(AsStringCalls, 0);
    // This lookup shows that the counting function really is in place. Without it, the count of 0
    // for the absent key would prove nothing.
    FCC.variantMapGetString(map, u"present"_s);
    EXPECT_EQ(AsStringCalls, 1);
  }
  FCC.variantMapDelete(map);
}

// Setting an existing key with the same type changes the value behind its handle, so borrowed
// handles stay usable and the size stays 2. A change of type is checked through the key and not
// through the old handle.
TEST_F(CCDeverirVariants, SettersReplaceOrAddTheKey)
{
  const TDeverirHandle map = FCC.variantMapCreate();
  FCC.variantMapSetString(map, u"name"_s, u"first"_s);
  FCC.variantMapSetInt64(map, u"count"_s, 1);
  const TDeverirHandle name = FCC.variantMapGet(map, u"name"_s);
  const TDeverirHandle count = FCC.variantMapGet(map, u"count"_s);

  FCC.variantMapSetString(map, u"name"_s, u"zweite Größe"_s);
  FCC.variantMapSetInt64(map, u"count"_s, -(1LL << 50));
  // Replaced in place: the same borrowed handles read the new values.
  EXPECT_EQ(FCC.variantMapGet(map, u"name"_s), name);
  EXPECT_EQ(FCC.variantAsString(name), u"zweite Größe"_s);
  EXPECT_EQ(FCC.variantAsInt64(count), -(1LL << 50));
  EXPECT_EQ(FCC.variantMapSize(map), 2);

  // A value of another type is replaced by a string all the same.
  FCC.variantMapSetString(map, u"count"_s, u"many"_s);
  EXPECT_EQ(FCC.variantMapGetString(map, u"count"_s), u"many"_s);
  FCC.variantMapDelete(map);
}

TEST_F(CCDeverirVariants, RequestsBuildAndAnswersReadAsThePanelsDo)
{
  // The request carries just the address of this local, as a weak pointer, so the variable must
  // live until the request has been read.
  int dataset = 0;
  const TDeverirHandle request = FCC.variantMapCreate();
  FCC.variantMapSet(request, u"dataset"_s, FCC.variantCreateWeakPointer(&dataset));
  for (const QString& key : {u"targetfields"_s, u"sourcefields"_s}) {
    const TDeverirHandle fields = FCC.variantListCreate();
    // The key is added to the field name, giving texts such as "idtargetfields", so an item that
    // landed in the wrong list or out of order shows up in the final comparison.
    for (const QString& field : {u"id"_s, u"Straße"_s})
      FCC.variantListAdd(fields, FCC.variantCreateString(field + key), -1);
    FCC.variantMapSet(request, key, FCC.variantCreateList(fields));
  }
  FCC.variantMapSet(request, u"records"_s, FCC.variantCreateString(u"12"_s));
  FCC.variantMapSet(request, u"insert"_s, FCC.variantCreateBool(false));

  QStringList read;
  // Visits every key, whatever its type. The values under "dataset", "records" and "insert" are
  // not lists, so the list getter yields nothing for them and the inner loop does not run.
  for (int64_t i = 0; i < FCC.variantMapSize(request); ++i) {
    const TDeverirHandle list = FCC.variantMapGetList(request, FCC.variantMapKey(request, i));
    for (int64_t j = 0; j < FCC.variantListSize(list); ++j)
      read.append(FCC.variantAsString(FCC.variantListGet(list, j)));
  }
  EXPECT_EQ(read,
            (QStringList{u"idtargetfields"_s, u"Straßetargetfields"_s, u"idsourcefields"_s, u"Straßesourcefields"_s}));
  EXPECT_EQ(FCC.variantMapGetWeakPointer(request, u"dataset"_s), &dataset);
  EXPECT_EQ(FCC.variantMapGetString(request, u"records"_s), u"12"_s);
  FCC.variantMapDelete(request);
  EXPECT_EQ(FCC.variantMapSize(request), 0);
}

TEST_F(CCDeverirVariants, EngineAnswersReadThroughTheFacade)
{
  const QJsonObject overlay{{u"Title"_s, u"Shortcuts"_s},
                            {u"Sections"_s, QJsonArray{QJsonObject{{u"Name"_s, u"Edit"_s}}}}};
  const TDeverirHandle value = Engine::VariantFromJson(overlay);
  // The map is borrowed from value, as are the list and inner map reached through it, so value is
  // deleted last.
  const TDeverirHandle map = FCC.variantAsMap(value);
  EXPECT_EQ(FCC.variantMapGetString(map, u"Title"_s), u"Shortcuts"_s);
  const TDeverirHandle sections = FCC.variantMapGetList(map, u"Sections"_s);
  ASSERT_EQ(FCC.variantListSize(sections), 1);
  EXPECT_EQ(FCC.variantMapGetString(FCC.variantListGetMap(sections, 0), u"Name"_s), u"Edit"_s);
  FCC.variantDelete(value);
}

} // namespace
