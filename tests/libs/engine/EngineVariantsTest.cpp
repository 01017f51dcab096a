/*
 * Tests who owns what among variant handles: a value stored in a list or map, and a list or map
 * wrapped in a value, belong to their holder and go when the outermost value is deleted.
 * MakeNested builds such a tree, the tests then delete, store or replace parts of it, and reads
 * through the old handles show what survived. A read through a released handle yields false or
 * zero instead of failing, which is what makes that possible.
 */
#include "store/EngineVariants.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A map value holding one list value, itself holding one string value.
struct TNested {
  TDeverirHandle Outer = 0;
  TDeverirHandle Map = 0;
  TDeverirHandle ListValue = 0;
  TDeverirHandle List = 0;
  TDeverirHandle Text = 0;
};

TNested MakeNested()
{
  // Built from the inside out; ownership of each part passes on as it is stored, so the caller
  // deletes Outer alone.
  TNested nested;
  nested.List = Engine::VariantListCreate();
  nested.Text = Engine::VariantCreateString("inner");
  Engine::VariantListAdd(nested.List, nested.Text, -1);
  nested.ListValue = Engine::VariantCreateList(nested.List);
  nested.Map = Engine::VariantMapCreate();
  Engine::VariantMapSet(nested.Map, "items", nested.ListValue);
  nested.Outer = Engine::VariantCreateMap(nested.Map);
  return nested;
}

// Holds as long as the handle still names a value readable as a string; use it for string values,
// as the tests here do.
bool IsLive(TDeverirHandle value)
{
  QByteArray text;
  return Engine::VariantAsString(value, text);
}

TEST(EngineVariants, DeletingTheOutermostReleasesEverythingWithin)
{
  const TNested nested = MakeNested();
  ASSERT_TRUE(IsLive(nested.Text));

  // What belongs to a container is refused by the deleting entries.
  Engine::VariantDelete(nested.Text);
  Engine::VariantListDelete(nested.List);
  Engine::VariantDelete(nested.ListValue);
  Engine::VariantMapDelete(nested.Map);
  EXPECT_TRUE(IsLive(nested.Text));
  EXPECT_EQ(Engine::VariantMapSize(nested.Map), 1);

  Engine::VariantDelete(nested.Outer);
  EXPECT_FALSE(IsLive(nested.Text));
  // The list held one item, so a size of 0 means its handle no longer resolves.
  EXPECT_EQ(Engine::VariantListSize(nested.List), 0);
  EXPECT_EQ(Engine::VariantMapSize(nested.Map), 0);
  EXPECT_EQ(Engine::VariantAsList(nested.ListValue), 0u);
  EXPECT_EQ(Engine::VariantAsMap(nested.Outer), 0u);
}

TEST(EngineVariants, RefuseStoresThatWouldShareOrLoop)
{
  const TNested nested = MakeNested();
  const TDeverirHandle other = Engine::VariantListCreate();

  // A value already in a container cannot go into a second one, nor a wrapped list be wrapped
  // again.
  Engine::VariantListAdd(other, nested.Text, -1);
  EXPECT_EQ(Engine::VariantListSize(other), 0);
  EXPECT_EQ(Engine::VariantCreateList(nested.List), 0u);

  // The outer value cannot be stored inside its own list, nor take over a value of its own.
  Engine::VariantListAdd(nested.List, nested.Outer, -1);
  EXPECT_EQ(Engine::VariantListSize(nested.List), 1);
  // Neither call may have an effect: taking over Outer from within would put the tree inside
  // itself.
  Engine::VariantSetValue(nested.Text, nested.Outer);
  Engine::VariantSetValue(nested.Outer, nested.Outer);
  EXPECT_EQ(Engine::VariantAsMap(nested.Outer), nested.Map);
  EXPECT_TRUE(IsLive(nested.Text));

  Engine::VariantDelete(nested.Outer);
  Engine::VariantListDelete(other);
}

TEST(EngineVariants, SetValueTakesTheNewValueOver)
{
  const TNested nested = MakeNested();
  const TDeverirHandle number = Engine::VariantCreateInt64(42);

  // The list value becomes a number; its list goes with what it held, the number's handle is
  // used up.
  Engine::VariantSetValue(nested.ListValue, number);
  EXPECT_EQ(Engine::VariantAsInt64(nested.ListValue), 42);
  EXPECT_EQ(Engine::VariantAsInt64(number), 0);
  EXPECT_EQ(Engine::VariantListSize(nested.List), 0);
  EXPECT_FALSE(IsLive(nested.Text));

  Engine::VariantDelete(nested.Outer);
  EXPECT_EQ(Engine::VariantAsInt64(nested.ListValue), 0);
}

TEST(EngineVariants, ReplacingAKeyKeepsItsPlaceAndReleasesTheOldValue)
{
  const TDeverirHandle map = Engine::VariantMapCreate();
  const TDeverirHandle first = Engine::VariantCreateString("1");
  Engine::VariantMapSet(map, "b", first);
  Engine::VariantMapSet(map, "a", Engine::VariantCreateString("2"));
  Engine::VariantMapSet(map, "b", Engine::VariantCreateString("3"));

  QByteArray key;
  ASSERT_TRUE(Engine::VariantMapKey(map, 0, key));
  // The keys went in as b, a, b: the second b replaced the value in slot 0, so there are two
  // entries and index 2 lies past the end.
  EXPECT_EQ(key, "b");
  EXPECT_FALSE(IsLive(first));
  EXPECT_EQ(Engine::VariantMapSize(map), 2);
  EXPECT_FALSE(Engine::VariantMapKey(map, 2, key));
  Engine::VariantMapDelete(map);
}

TEST(EngineVariants, BuildFromJsonAsTheEngineHandsAnswersOut)
{
  const QJsonObject answer{
    {u"title"_s, u"Grüße\0!"_s},
    {u"small"_s, qint64(-7)},
    {u"large"_s, qint64(std::numeric_limits<int32_t>::max()) + 1},
    {u"ratio"_s, 0.5},
    {u"flag"_s, true},
    {u"missing"_s, QJsonValue::Null},
    {u"rows"_s, QJsonArray{u"x"_s, QJsonValue::Null, 3}},
  };
  const TDeverirHandle value = Engine::VariantFromJson(answer);
  const TDeverirHandle map = Engine::VariantAsMap(value);
  ASSERT_NE(map, 0u);

  QByteArray text;
  ASSERT_TRUE(Engine::VariantAsString(Engine::VariantMapGet(map, "title"), text));
  // Nine bytes: two each for ü and ß, five more for G, r, e, the zero and the exclamation mark.
  // The length is given because a C string would stop at the zero, and the literal is split so
  // that e is not read as a further hex digit of \x9F.
  EXPECT_EQ(text, QByteArray("Gr\xC3\xBC\xC3\x9F"
                             "e\0!",
                             9));
  EXPECT_EQ(Engine::VariantAsInt(Engine::VariantMapGet(map, "small")), -7);
  EXPECT_EQ(Engine::VariantAsInt64(Engine::VariantMapGet(map, "large")), 2147483648LL);
  EXPECT_EQ(Engine::VariantAsDouble(Engine::VariantMapGet(map, "ratio")), 0.5);
  EXPECT_TRUE(Engine::VariantAsBool(Engine::VariantMapGet(map, "flag")));
  EXPECT_EQ(Engine::VariantMapGet(map, "missing"), 0u);
  // Seven members less the null one, which is left out of the map.
  EXPECT_EQ(Engine::VariantMapSize(map), 6);

  const TDeverirHandle rows = Engine::VariantAsList(Engine::VariantMapGet(map, "rows"));
  ASSERT_EQ(Engine::VariantListSize(rows), 2);
  // The null in the array is dropped as well, so 3 moves from index 2 to index 1.
  EXPECT_EQ(Engine::VariantAsInt(Engine::VariantListGet(rows, 1)), 3);

  EXPECT_EQ(Engine::VariantFromJson(QJsonValue()), 0u);
  Engine::VariantDelete(value);
}

} // namespace
