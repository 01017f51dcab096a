/*
 * Loads the drawing library and puts three handles, 0, 1 and 987654321, through its calls. The
 * setters and commands run first and their results are not looked at, so the queries after them on
 * the same handle carry the proof: a name set on an unknown handle must still read back as null.
 * Loading has to succeed before the first call, and unloading comes after the last.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibQDrawing.h"

namespace {

using QDrawingTest = TLibraryFolderFixture;

// A handle that is no profiling diagram's nor one of its values' finds nothing, whatever the
// library is asked: never a made-up object, name or state.
TEST_F(QDrawingTest, AnswersNothingForAnyHandle)
{
  LoadLibQDrawing();
  ASSERT_EQ(LibQDrawingLoadState(), lsLoaded);
  using namespace LibQDrawing;
  // The count given with this array further down must match its length, here 2.
  const TDeverirHandle objects[] = {1, 2};

  for (const TDeverirHandle handle : {TDeverirHandle(0), TDeverirHandle(1), TDeverirHandle(987654321)}) {
    qdraw_objectSetName(handle, "name");
    qdraw_objectSetDisplayName(handle, "display");
    qdraw_objectSetSelected(handle, 1);
    qdraw_objectSetIsLocked(handle, 1);
    qdraw_updateSelectedObjectsZOrder(handle, 0);
    qdraw_focusOnObject(handle, handle);
    qdraw_selectAllObjects(handle);
    qdraw_unselectAllObjects(handle);
    qdraw_deleteSelectedObjects(handle);

    EXPECT_EQ(qdraw_obtainObjectListCount(handle), 0);
    EXPECT_EQ(qdraw_obtainObjectListObject(handle, 0), 0u);
    EXPECT_EQ(qdraw_objectObtainObjectType(handle), 0);
    // Null, not an empty text, is the answer expected here, although a name was set on this handle
    // above.
    EXPECT_EQ(qdraw_objectObtainName(handle), nullptr);
    EXPECT_EQ(qdraw_objectObtainDisplayName(handle), nullptr);
    EXPECT_EQ(qdraw_objectObtainIsRenamable(handle), 0);
    EXPECT_EQ(qdraw_objectObtainSelected(handle), 0);
    EXPECT_EQ(qdraw_objectObtainSpotlighted(handle), 0);
    EXPECT_EQ(qdraw_objectObtainIsLocked(handle), 0);
    EXPECT_EQ(qdraw_objectObtainIsLockable(handle), 0);
    EXPECT_EQ(qdraw_objectObtainIsVisible(handle), 0);
    EXPECT_EQ(qdraw_selectedObjectsObtainIsReorderable(handle), 0);
    EXPECT_EQ(qdraw_externalObjectsObtainIsReorderable(handle, objects, 2), 0);
    EXPECT_EQ(qdraw_objectConnectorObtainConnectorType(handle), 0);
    EXPECT_EQ(qdraw_obtainUserShapeStyle(handle), 0);
    EXPECT_EQ(qdraw_obtainTriangleStyle(handle), 0);
    EXPECT_EQ(qdraw_obtainTileLayerLayout(handle), 0);
    EXPECT_EQ(qdraw_objectHoldsValue(handle, "1"), 0);
    EXPECT_EQ(qdraw_objectHoldsValue(handle, nullptr), 0);
  }
  // Has only to return: null is accepted as a text to free.
  qdraw_freeString(nullptr);
  UnloadLibQDrawing();
}

} // namespace
