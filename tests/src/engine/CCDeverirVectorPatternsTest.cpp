// How the facade's members read and build the library's vectors beyond a single list (nil
// handles, dictionaries, parallel vectors, a second list), and how a library colour becomes a
// TColor.
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class CCPatternVectors : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

private:
  TFacadeContext FContext;
};

// Reads with Keep, so that a 0 inside a vector shows up in the comparison and is not dropped.
QList<TDeverirHandle> PtrItems(const TCCPtrVector& vector)
{
  QList<TDeverirHandle> list;
  PourPtrVector(vector.Handle(), list, TCCNilHandle::Keep);
  return list;
}

QList<int32_t> IntItems(const TCCIntVector& vector)
{
  QList<int32_t> list;
  PourIntVector(vector.Handle(), list);
  return list;
}

TEST_F(CCPatternVectors, NilHandlesAreSkippedOrKeptInOrder)
{
  const TCCPtrVector vector = TCCPtrVector::Of({5, 0, 7, 0, 9});
  // The list already holds 1 when the vector is poured, and the expected lists start with that 1:
  // pouring appends and does not replace what is there.
  struct TCase {
    TCCNilHandle NilHandle;
    QList<TDeverirHandle> Expected;
  };
  const TCase cases[] = {
    {TCCNilHandle::Skip, {1, 5, 7, 9}},
    {TCCNilHandle::Keep, {1, 5, 0, 7, 0, 9}},
  };
  for (const TCase& test : cases) {
    QList<TDeverirHandle> list{1};
    PourPtrVector(vector.Handle(), list, test.NilHandle);
    EXPECT_EQ(list, test.Expected);
  }
}

// An empty list gives a real vector with a count of 0, not the nil handle, so the library can tell
// "no items" from "no vector".
TEST_F(CCPatternVectors, AnEmptyListStillMakesOneVector)
{
  const TCCPtrVector vector = TCCPtrVector::Of({});
  EXPECT_NE(vector.Handle(), 0u);
  EXPECT_EQ(LibCC::ptrVectorCount(vector.Handle()), 0);
}

// Appends to the two vectors alternate, so an append that went to the most recently created vector
// would put 4 behind 3.
TEST_F(CCPatternVectors, SecondListFillsItsOwnVectorAfterTheFirst)
{
  TCCPtrVector first = TCCPtrVector::Create();
  TCCPtrVector second = TCCPtrVector::Create();
  first.Append({1, 2});
  second.Append({3});
  first.Append({4});
  EXPECT_EQ(PtrItems(first), (QList<TDeverirHandle>{1, 2, 4}));
  EXPECT_EQ(PtrItems(second), (QList<TDeverirHandle>{3}));
}

// The gap before 7 makes a key's number differ from its position, so a vector filled with
// positions would be noticed.
enum class TVectorPart { Header = 0, Body = 1, Footer = 2, Margin = 7 };

TEST_F(CCPatternVectors, DictionaryFillsKeysAndValuesPairByPairInEnumerationOrder)
{
  struct TCase {
    std::string Name;
    QMap<TVectorPart, TDeverirHandle> Dictionary;
    QList<int32_t> Keys;
    QList<TDeverirHandle> Values;
  };
  // QMap iterates in key order, so 7, 0, 2 come out as 0, 2, 7 with their values alongside. The
  // value 0 must stay in its place, or the later values would pair with the wrong keys.
  const TCase cases[] = {
    {"Empty", {}, {}, {}},
    {"One", {{TVectorPart::Body, 40}}, {1}, {40}},
    {"InsertedOutOfOrder",
     {{TVectorPart::Margin, 70}, {TVectorPart::Header, 10}, {TVectorPart::Footer, 0}},
     {0, 2, 7},
     {10, 0, 70}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const TCCDictVectors dict = TCCDictVectors::Of(test.Dictionary);
    EXPECT_NE(dict.Keys.Handle(), 0u);
    EXPECT_NE(dict.Values.Handle(), 0u);
    EXPECT_EQ(IntItems(dict.Keys), test.Keys);
    EXPECT_EQ(PtrItems(dict.Values), test.Values);
  }
}

TEST_F(CCPatternVectors, ParallelVectorsAreReadRowByRowWithTheFirstVectorsCount)
{
  struct TCase {
    std::string Name;
    QList<QStringList> Columns;
    QList<QStringList> Rows;
  };
  // The first vector sets the number of rows. A shorter later vector leaves an empty cell, as in
  // row "b", while the extra "y" of a longer one is ignored.
  const TCase cases[] = {
    {"NoVectors", {}, {}},
    {"Aligned",
     {{u"id"_s, u"name"_s}, {u"integer"_s, u"text"_s}, {u""_s, u"Größe 🙂"_s}},
     {{u"id"_s, u"integer"_s, u""_s}, {u"name"_s, u"text"_s, u"Größe 🙂"_s}}},
    {"LaterVectorShorter", {{u"a"_s, u"b"_s}, {u"x"_s}}, {{u"a"_s, u"x"_s}, {u"b"_s, QString()}}},
    {"FirstVectorShorter", {{u"a"_s}, {u"x"_s, u"y"_s}}, {{u"a"_s, u"x"_s}}},
    {"FirstVectorEmpty", {{}, {u"x"_s}}, {}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // Holds the vectors until the rows have been read, since the list beside it carries bare
    // handles and keeps nothing alive.
    std::vector<TCCStrVector> vectors;
    QList<TDeverirHandle> handles;
    for (const QStringList& column : test.Columns) {
      vectors.push_back(TCCStrVector::Of(column));
      handles.append(vectors.back().Handle());
    }
    EXPECT_EQ(ParallelStrVectorRows(handles), test.Rows);
  }
}

struct TColourCase {
  std::string Name;
  uint32_t Library;
  TColor Expected;
};

class CCPatternColour : public testing::TestWithParam<TColourCase> {};

TEST_P(CCPatternColour, RedEndsInTheLowByte)
{
  // Red and blue change places and the top byte is dropped: 0x102030 becomes 0x302010. With 0xFF
  // on top, the cast makes the argument negative, which must not leak into the result.
  EXPECT_EQ(CCColorToColor(int32_t(GetParam().Library)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
  Colours, CCPatternColour,
  testing::Values(TColourCase{"RedGreenBlue", 0x102030, 0x302010}, TColourCase{"TopByteDropped", 0xFF102030, 0x302010},
                  TColourCase{"Black", 0x000000, 0x000000}, TColourCase{"White", 0xFFFFFF, 0xFFFFFF},
                  TColourCase{"PureRed", 0xFF0000, 0x0000FF}, TColourCase{"PureBlue", 0x0000FF, 0xFF0000}),
  [](const testing::TestParamInfo<TColourCase>& info) { return info.param.Name; });

} // namespace
