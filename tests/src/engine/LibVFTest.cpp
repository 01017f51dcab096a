// Binding the view library: a missing entry is named in the box, the entries before it are
// bound and those after it are not.
#include "support/LibraryFolderFixture.h"

#include "engine/LibVF.h"

using namespace Qt::StringLiterals;

namespace {

using LibVFTest = TLibraryFolderFixture;

TEST_F(LibVFTest, AMissingEntryIsNamedAndStopsTheBindingThere)
{
  UseVariant(u"vf-no-viewzoomreset"_s, u"libvf.so"_s);

  LoadLibVF();

  EXPECT_EQ(LibVFLoadState(), lsEntryMissing);
  EXPECT_EQ(Boxes, QStringList{u"VF function vf_viewZoomReset cannot linked"_s});
  EXPECT_NE(LibVF::vf_viewZoomOut, nullptr);
  EXPECT_NE(LibVF::vf_registerCallback, nullptr);
  EXPECT_EQ(LibVF::vf_viewZoomReset, nullptr);
  EXPECT_EQ(LibVF::vf_viewSetZoomRatio, nullptr);
  EXPECT_EQ(LibVF::vf_propertyAccessorClearVectorDouble, nullptr);
  UnloadLibVF();
  EXPECT_EQ(LibVFLoadState(), lsNotLoaded);
}

} // namespace
