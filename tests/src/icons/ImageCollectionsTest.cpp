// The two icon collections: their indexes, names and the source size an image list draws from.
#include "icons/ImageCollections.h"

#include "ThemeImages.h"

#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ImageCollectionsTest : public testing::Test {
protected:
  void SetUp() override { InitializeImageCollections(); }
  void TearDown() override { FinalizeImageCollections(); }
};

TEST_F(ImageCollectionsTest, IndexesAndNamesAgree)
{
  EXPECT_EQ(ImageCollection16x16->Count(), 773);
  EXPECT_EQ(ImageCollection32x32->Count(), 108);
  EXPECT_EQ(ImageIndex16x16::TB_Search_Close, 711);
  EXPECT_EQ(ImageIndex16x16::TB_Parameters, 669);
  EXPECT_EQ(ImageCollection16x16->Name(711), u"TB_Search_Close"_s);
  EXPECT_EQ(ImageCollection16x16->Name(712), u"TB_Search_Close_DM"_s);
  EXPECT_EQ(ImageCollection16x16->IndexOf(u"OV_Unknown"_s), 496);
  EXPECT_EQ(ImageCollection16x16->IndexOf(u"Tools_OV_Equal_Grey"_s), 772);
  EXPECT_EQ(ImageCollection32x32->IndexOf(u"Tools_OV_Import"_s), ImageIndex32x32::Tools_OV_Import);
  EXPECT_EQ(ImageCollection32x32->Name(ImageIndex32x32::OV_32_Error), u"OV_32_Error"_s);
  EXPECT_EQ(ImageCollection16x16->IndexOf(u"NoSuchItem"_s), -1);
  EXPECT_TRUE(ImageCollection16x16->Name(773).isEmpty());
}

TEST_F(ImageCollectionsTest, EveryDarkTwinFollowsItsItem)
{
  int twins = 0;
  for (int i = 0; i < ImageCollection16x16->Count(); ++i) {
    const QString name = ImageCollection16x16->Name(i);
    if (!name.endsWith(u"_DM"_s))
      continue;
    ++twins;
    EXPECT_GE(ImageCollection16x16->IndexOf(name.chopped(3)), 0) << name.toStdString();
  }
  EXPECT_EQ(twins, 10);
}

struct TScaleCase {
  int ListSize;
  int Source16;
  int Source32;
};

class SourceSizeCase : public testing::TestWithParam<TScaleCase> {};

// At 100, 150 and 200 % the lists are 16, 24 and 32 (32, 48, 64) pixels and draw from the
// source of that size; sizes in between take the next larger source, larger ones the largest.
TEST_P(SourceSizeCase, DrawsFromTheSourceThatFits)
{
  InitializeImageCollections();
  EXPECT_EQ(ImageCollection16x16->SourceSizeFor(GetParam().ListSize), GetParam().Source16);
  EXPECT_EQ(ImageCollection32x32->SourceSizeFor(GetParam().ListSize * 2), GetParam().Source32);
  const QImage image = ImageCollection16x16->Draw(ImageIndex16x16::TB_Search_Close, GetParam().ListSize, false);
  EXPECT_EQ(image.size(), QSize(GetParam().ListSize, GetParam().ListSize));
  FinalizeImageCollections();
}

INSTANTIATE_TEST_SUITE_P(Scales, SourceSizeCase,
                         testing::Values(TScaleCase{16, 16, 32}, TScaleCase{20, 24, 48}, TScaleCase{24, 24, 48},
                                         TScaleCase{32, 32, 64}, TScaleCase{40, 32, 64}));

TEST_F(ImageCollectionsTest, ScreensOfHigherDensityGetMoreDevicePixels)
{
  const QImage image = ImageCollection16x16->DrawForScreen(ImageIndex16x16::TB_Parameters, 16, 1.5, false);
  EXPECT_EQ(image.size(), QSize(24, 24));
  EXPECT_EQ(image.deviceIndependentSize(), QSizeF(16, 16));
  EXPECT_EQ(image, ImageCollection16x16->SourceImage(ImageIndex16x16::TB_Parameters, 16, false, 1.5));
}

TEST_F(ImageCollectionsTest, IconHoldsTheThreeSources)
{
  const QIcon icon = ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, false);
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32)}));
  EXPECT_TRUE(ImageCollection16x16->Icon(-1, false).isNull());
}

// At 2× an icon is the theme's drawing for its logical size rendered at twice that many device
// pixels, not enlarged from a smaller picture; the dark icon is the dark picture.
TEST_F(ImageCollectionsTest, IconsAreDrawnAtTheDevicePixelRatio)
{
  const QString name = ImageCollection16x16->Name(ImageIndex16x16::TB_Parameters);
  for (const bool dark : {false, true}) {
    const QIcon icon = ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, dark);
    for (const int side : {16, 24}) {
      const QPixmap pixmap = icon.pixmap(QSize(side, side), 2.0);
      EXPECT_EQ(pixmap.size(), QSize(2 * side, 2 * side)) << side;
      EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(side, side)) << side;
      EXPECT_EQ(
        pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        ThemeImages::CollectionItemImage(name, side, dark, 2.0).convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << side << " dark " << dark;
    }
  }
  // Painted onto a 2× surface, the icon fills its device pixels as well.
  QImage surface(64, 64, QImage::Format_ARGB32_Premultiplied);
  surface.setDevicePixelRatio(2.0);
  surface.fill(Qt::transparent);
  QPainter painter(&surface);
  ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, false).paint(&painter, QRect(0, 0, 32, 32));
  painter.end();
  EXPECT_EQ(surface.copy(0, 0, 64, 64).convertToFormat(QImage::Format_ARGB32_Premultiplied),
            ThemeImages::CollectionItemImage(name, 32, false, 2.0).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// An icon is made once per item and theme, and each size once per icon.
TEST_F(ImageCollectionsTest, IconsAndTheirPicturesAreKept)
{
  const QIcon first = ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, false);
  EXPECT_EQ(ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, false).cacheKey(), first.cacheKey());
  EXPECT_NE(ImageCollection16x16->Icon(ImageIndex16x16::TB_Parameters, true).cacheKey(), first.cacheKey());
  EXPECT_EQ(first.pixmap(QSize(16, 16), 1.0).cacheKey(), first.pixmap(QSize(16, 16), 1.0).cacheKey());
}

TEST(ImageCollectionsLifetime, ReferencesAreNilOutsideTheProgramsLife)
{
  EXPECT_EQ(ImageCollection16x16, nullptr);
  InitializeImageCollections();
  EXPECT_EQ(ImageCollection16x16, &ImageCollection16x16Module->ImageCollection16x16);
  EXPECT_EQ(ImageCollection32x32, &ImageCollection32x32Module->ImageCollection32x32);
  FinalizeImageCollections();
  EXPECT_EQ(ImageCollection16x16Module, nullptr);
  EXPECT_EQ(ImageCollection32x32, nullptr);
}

} // namespace

namespace {

// A connection's and a data source's picture is the icon theme's drawing for the size of its box:
// the theme's scalable directory meant for large pictures (128 to 512 pixels) gives no picture to
// a 16-pixel box, whose row would show its fine detail blurred. Read from the installed themes;
// without the theme the program prefers there is nothing to choose between.
TEST(ThemeIconLookup, APictureIsTheThemesDrawingForTheSizeOfItsBox)
{
  if (!QFileInfo::exists(u"/usr/share/icons/Papirus/index.theme"_s))
    GTEST_SKIP() << "the Papirus icon theme is not installed";
  const struct {
    int Size;
    const char* Folder;
  } cases[] = {{16, "16x16"}, {22, "22x22"}, {24, "24x24"}, {32, "32x32"}, {48, "48x48"}, {64, "64x64"}, {200, "128x128"}};
  for (const bool dark : {false, true})
    for (const auto& c : cases) {
      const QString file = ThemeImages::ThemeIconFile(u"server-database"_s, c.Size, dark);
      EXPECT_TRUE(file.contains(u'/' + QLatin1StringView(c.Folder) + u'/'))
        << c.Size << (dark ? " dark: " : " light: ") << file.toStdString();
    }
}

} // namespace
