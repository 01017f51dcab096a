// Binding the dashboard library: a missing library and a missing last entry are named in the
// box; the entries before a missing one stay bound.
#include "support/LibraryFolderFixture.h"

#include "engine/LibDV.h"

using namespace Qt::StringLiterals;

namespace {

using LibDVTest = TLibraryFolderFixture;

TEST_F(LibDVTest, AMissingLibraryIsNamedWithTheSystemsReason)
{
  RemoveLibrary(u"libdv.so"_s);

  LoadLibDV();

  EXPECT_EQ(LibDVLoadState(), lsLibraryMissing);
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes.first().startsWith(u"Missing required library libdv.so, "_s));
  UnloadLibDV();
}

TEST_F(LibDVTest, TheLastEntryMissingLeavesEveryEarlierOneBound)
{
  UseVariant(u"dv-no-obtaincharttype"_s, u"libdv.so"_s);

  LoadLibDV();

  EXPECT_EQ(LibDVLoadState(), lsEntryMissing);
  EXPECT_EQ(Boxes, QStringList{u"DV function dv_obtainChartType cannot linked"_s});
  EXPECT_NE(LibDV::dv_freeString, nullptr);
  EXPECT_NE(LibDV::dv_obtainPresentPageIndex, nullptr);
  EXPECT_EQ(LibDV::dv_obtainChartType, nullptr);
  UnloadLibDV();
  EXPECT_EQ(LibDVLoadState(), lsNotLoaded);
}

TEST_F(LibDVTest, TheWholeLibraryBinds)
{
  LoadLibDV();

  EXPECT_EQ(LibDVLoadState(), lsLoaded);
  EXPECT_TRUE(Boxes.isEmpty());
  UnloadLibDV();
}

} // namespace
