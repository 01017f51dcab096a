// Named image resources: the search over the program and the two resource libraries with the
// density variants, and the loaders of one module, against the built resource libraries.
#include "icons/ImageControl.h"
#include "icons/ResourceImages.h"
#include "support/LibraryFolderFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks which module and density variant an image name resolves to, and how the loaders size a
// picture or leave it alone. Each fixture test calls LoadLibraries itself, so a test can alter the
// library folder first, and TearDown unloads both libraries before the base fixture's own
// teardown. The parameterised suite runs one lookup per TLookupCase row. The last test uses no
// fixture, because it reads program images only.
class ResourceImagesTest : public TLibraryFolderFixture {
protected:
  void LoadLibraries()
  {
    LoadResChartsLibrary();
    LoadResXLLibrary();
  }
  void TearDown() override
  {
    // Unloads in the reverse of the load order. This also runs after a test in which libresxl.so
    // was missing, so unloading must cope with a library that never loaded.
    UnloadResXLLibrary();
    UnloadResChartsLibrary();
    TLibraryFolderFixture::TearDown();
  }
};

struct TLookupCase {
  // Becomes part of the test's name, so googletest needs it unique and made of letters, digits or
  // underscores.
  std::string Name;
  QString BaseName;
  double Scale;
  // Empty when the lookup must find nothing; Found is then not compared.
  std::optional<TResourceModule> Module;
  QString Found;
};

class ResourceLookupCase : public ResourceImagesTest, public testing::WithParamInterface<TLookupCase> {};

TEST_P(ResourceLookupCase, FindsTheModuleAndDensityVariant)
{
  LoadLibraries();
  const auto found = FindImageResource(GetParam().BaseName, GetParam().Scale);
  // Stops on a mismatch, so past this line an empty result is an expected miss and dereferencing
  // Module is valid.
  ASSERT_EQ(found.has_value(), GetParam().Module.has_value());
  if (!found)
    return;
  EXPECT_EQ(found->Module, *GetParam().Module);
  EXPECT_EQ(found->Name, GetParam().Found);
  EXPECT_FALSE(ResourceData(found->Module, found->Name).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
  Names, ResourceLookupCase,
  testing::Values(
    TLookupCase{"ProgramAt100", u"CHECKBOX_ON"_s, 1.0, TResourceModule::Program, u"CHECKBOX_ON"_s},
    TLookupCase{"ProgramJustAbove100", u"CHECKBOX_ON"_s, 1.01, TResourceModule::Program, u"CHECKBOX_ON_150"_s},
    TLookupCase{"ProgramAt150", u"SPLASH_DARK"_s, 1.5, TResourceModule::Program, u"SPLASH_DARK_150"_s},
    TLookupCase{"ProgramAbove150", u"SPLASH"_s, 1.51, TResourceModule::Program, u"SPLASH_200"_s},
    TLookupCase{"SharedFormsLibrary", u"BTN_SEARCH_SETTING"_s, 2.0, TResourceModule::ResXL,
                u"BTN_SEARCH_SETTING_200"_s},
    TLookupCase{"SharedFormsDark", u"BB2_FIND_NEXT_DARK"_s, 1.0, TResourceModule::ResXL, u"BB2_FIND_NEXT_DARK"_s},
    TLookupCase{"ChartsLibrary", u"CHARTS_GLYPH_ALIGN_LEFT"_s, 1.25, TResourceModule::ResCharts,
                u"CHARTS_GLYPH_ALIGN_LEFT_150"_s},
    TLookupCase{"Nowhere", u"NO_SUCH_IMAGE"_s, 1.0, std::nullopt, QString()}),
  [](const auto& info) { return info.param.Name; });

TEST_F(ResourceImagesTest, LibraryImagesHaveTheirDensitysSize)
{
  LoadLibraries();
  // Sizes follow the suffix from a 16 pixel base: 16 * 1.5 = 24 and 16 * 2 = 32. The density
  // suffix comes after _DARK.
  for (const auto& [name, size] : {std::pair{u"CHARTS_COLOR_SERIES_PALETTES"_s, 16},
                                   {u"CHARTS_COLOR_SERIES_PALETTES_150"_s, 24},
                                   {u"CHARTS_COLOR_SERIES_PALETTES_DARK_200"_s, 32}}) {
    QImage bitmap;
    EXPECT_TRUE(LoadBitmapFromChartsResources(&bitmap, name)) << name.toStdString();
    EXPECT_EQ(bitmap.size(), QSize(size, size)) << name.toStdString();
  }
}

TEST_F(ResourceImagesTest, PngFromTheChartsLibraryFitsTheControlWhenScaled)
{
  LoadLibraries();
  TImage image;
  image.resize(40, 20);
  // With true the picture takes the control's 40 by 20 exactly, without keeping its proportions;
  // with false it keeps its own 32 by 32.
  EXPECT_TRUE(LoadPngFromChartsResources(&image, u"CHARTS_GLYPH_ALIGN_CENTER"_s, true));
  EXPECT_EQ(image.Picture().size(), QSize(40, 20));
  EXPECT_TRUE(LoadPngFromChartsResources(&image, u"CHARTS_GLYPH_ALIGN_CENTER_200"_s, false));
  EXPECT_EQ(image.Picture().size(), QSize(32, 32));
}

TEST_F(ResourceImagesTest, AMissingNameLeavesThePictureUnchanged)
{
  LoadLibraries();
  TImage image;
  const QImage before(3, 3, QImage::Format_ARGB32);
  image.SetPicture(before);
  EXPECT_FALSE(LoadPngFromChartsResources(&image, u"NO_SUCH_IMAGE"_s, true));
  // The charts library holds only its own images.
  EXPECT_FALSE(LoadPngFromChartsResources(&image, u"BTN_SEARCH_SETTING"_s, false));
  EXPECT_EQ(image.Picture(), before);
  QImage bitmap;
  EXPECT_FALSE(LoadBitmapFromChartsResources(&bitmap, u"NO_SUCH_IMAGE"_s));
  // A null target still returns true when the name exists, so the result tells of the name, not of
  // a bitmap written.
  EXPECT_TRUE(LoadBitmapFromChartsResources(nullptr, u"CHARTS_GLYPH_ALIGN_LEFT"_s));
}

TEST_F(ResourceImagesTest, WithoutTheSharedFormsLibraryItsImagesAreNotFound)
{
  // Must come before LoadLibraries, which would otherwise find the library.
  RemoveLibrary(u"libresxl.so"_s);
  LoadLibraries();
  EXPECT_EQ(ResXLLoadState(), lsLibraryMissing);
  // Exactly one box: the charts library loads without a message. The assert also keeps first() off
  // an empty list.
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes.first().startsWith(u"Missing required library libresxl.so, "_s)) << Boxes.first().toStdString();
  EXPECT_FALSE(FindImageResource(u"BTN_SEARCH_SETTING"_s, 1.0).has_value());
  EXPECT_TRUE(FindImageResource(u"CHARTS_GLYPH_ALIGN_LEFT"_s, 1.0).has_value());
  EXPECT_TRUE(ResourceData(TResourceModule::ResXL, u"BTN_SEARCH_SETTING"_s).isEmpty());
}

TEST(ProgramResources, LoadIntoAnImageControlScaledOrAsTheyAre)
{
  TImage image;
  image.resize(50, 40);
  // The unscaled picture stays 45 high although the control is only 40.
  LoadPngResourceIntoImage(&image, u"SPLASH_WEBSITE_150"_s, false);
  EXPECT_EQ(image.Picture().size(), QSize(45, 45));
  LoadPngResourceIntoImage(&image, u"SPLASH_WEBSITE"_s, true);
  EXPECT_EQ(image.Picture().size(), QSize(50, 40));
  LoadPngResourceIntoImage(&image, u"NO_SUCH_IMAGE"_s, true);
  EXPECT_EQ(image.Picture().size(), QSize(50, 40));
}

} // namespace
