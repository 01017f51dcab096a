/*
 * Loads a variant of the drawing library that lacks one entry, expects the box to name that entry,
 * and checks that unloading still resets the state.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibQDrawing.h"

using namespace Qt::StringLiterals;

namespace {

using LibQDrawingTest = TLibraryFolderFixture;

TEST_F(LibQDrawingTest, MissingEntryIsNamedAndLeavesTheLibraryIncomplete)
{
  UseVariant(u"qdrawing-no-freestring"_s, u"libqdrawing.so"_s);

  LoadLibQDrawing();

  EXPECT_EQ(LibQDrawingLoadState(), lsEntryMissing);
  EXPECT_EQ(Boxes, QStringList{u"QDrawing function qdraw_freeString cannot be linked"_s});
  UnloadLibQDrawing();
  EXPECT_EQ(LibQDrawingLoadState(), lsNotLoaded);
}

} // namespace
