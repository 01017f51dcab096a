// Pictures from memory and files, smooth PNG resizing, the in-use test and the check-box glyph.
#include "icons/ImageControl.h"
#include "core/DeverirOptions.h"
#include "icons/ImageRoutines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// The format has an alpha channel; the palette test converts the result to get a picture without
// direct colours.
QImage Filled(int width, int height, QColor color = Qt::red)
{
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

QByteArray Encoded(const QImage& image, const char* format)
{
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return data;
}

// The smallest GIF: one transparent pixel.
const QByteArray OnePixelGif =
  QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

// A failed load has two outcomes: data of no known kind leaves the old picture in place
// (KeepsPicture), while data that starts like a known format but cannot be decoded clears it.
struct TStreamCase {
  std::string Name;
  QByteArray Data;
  bool Loaded;
  bool KeepsPicture;
  bool Animated;
};

class StreamCase : public testing::TestWithParam<TStreamCase> {};

TEST_P(StreamCase, LoadsByTheFirstBytes)
{
  TImage image;
  const QImage before = Filled(2, 2);
  // The old picture is what tells a load that touched nothing from one that cleared the image.
  image.SetPicture(before);
  QByteArray data = GetParam().Data;
  QBuffer stream(&data);
  stream.open(QIODevice::ReadOnly);
  // Starting one byte in shows that the loader judges the data from its beginning, not from the
  // current position; otherwise no signature would match. The stream stands at 0 afterwards,
  // whether or not the load succeeded.
  stream.seek(1);
  EXPECT_EQ(LoadImageFromStream(&image, &stream), GetParam().Loaded);
  EXPECT_EQ(stream.pos(), 0);
  EXPECT_EQ(image.IsAnimated(), GetParam().Animated);
  if (GetParam().KeepsPicture)
    EXPECT_EQ(image.Picture(), before);
  else if (GetParam().Loaded)
    EXPECT_FALSE(image.Picture().isNull());
  else
    EXPECT_TRUE(image.Picture().isNull());
}

// The RIFF case needs its explicit length because of the zero bytes inside. The names become parts
// of the test names, for which GoogleTest takes letters, digits and underscores, without
// duplicates.
INSTANTIATE_TEST_SUITE_P(
  Formats, StreamCase,
  testing::Values(TStreamCase{"Png", Encoded(Filled(3, 4), "PNG"), true, false, false},
                  TStreamCase{"Jpeg", Encoded(Filled(3, 4), "JPEG"), true, false, false},
                  TStreamCase{"Bitmap", Encoded(Filled(3, 4), "BMP"), true, false, false},
                  TStreamCase{"AnimatedGif", OnePixelGif, true, false, true},
                  TStreamCase{"RiffIsNoPicture", QByteArray("RIFF\0\0\0\0WEBP", 12), false, true, false},
                  TStreamCase{"BrokenPngClearsThePicture", QByteArray("\x89PNG broken"), false, false, false}),
  [](const auto& info) { return info.param.Name; });

TEST(LoadImageFromStream, NilArgumentsLoadNothing)
{
  TImage image;
  QBuffer stream;
  EXPECT_FALSE(LoadImageFromStream(nullptr, &stream));
  EXPECT_FALSE(LoadImageFromStream(&image, nullptr));
}

struct TFileCase {
  std::string Name;
  QSize Source;
  QSize Shown;
};

class FileScaledCase : public testing::TestWithParam<TFileCase> {};

// The height is looked at first and the width only if the height fits. With the limit 64, 256x128
// is halved to 128x64 and stays wider than the limit; 256x32 fits in height, so its width decides
// and gives 64x8. Smaller pictures are not enlarged.
TEST_P(FileScaledCase, ScalesDownToTheLargestSide)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(u"picture.png"_s);
  ASSERT_TRUE(Filled(GetParam().Source.width(), GetParam().Source.height()).save(path));
  TImage image;
  EXPECT_TRUE(LoadImageFileScaled(path, &image, nullptr, 64));
  EXPECT_EQ(image.Picture().size(), GetParam().Shown);
  EXPECT_TRUE(image.Center());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileScaledCase,
                         testing::Values(TFileCase{"Tall", QSize(128, 256), QSize(32, 64)},
                                         TFileCase{"WideTheHeightStillDecides", QSize(256, 128), QSize(128, 64)},
                                         TFileCase{"WideOnly", QSize(256, 32), QSize(64, 8)},
                                         TFileCase{"Small", QSize(40, 40), QSize(40, 40)}),
                         [](const auto& info) { return info.param.Name; });

// Showing the fallback counts as success. The result is false only when there is no fallback to
// show or no image to show it in.
TEST(LoadImageFileScaled, AMissingFileShowsTheFallback)
{
  TImage image;
  TImage fallback;
  fallback.SetPicture(Filled(5, 6, Qt::blue));
  EXPECT_TRUE(LoadImageFileScaled(u"/nonexistent/picture.png"_s, &image, &fallback, 64));
  EXPECT_EQ(image.Picture(), fallback.Picture());
  EXPECT_TRUE(image.Center());
  TImage alone;
  EXPECT_FALSE(LoadImageFileScaled(u"/nonexistent/picture.png"_s, &alone, nullptr, 64));
  EXPECT_FALSE(LoadImageFileScaled(u"/nonexistent/picture.png"_s, nullptr, &fallback, 64));
}

TEST(LoadImageFileScaled, AFileInUseChangesNothing)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(u"picture.png"_s);
  ASSERT_TRUE(Filled(8, 8).save(path));
  // An flock belongs to the open file description, so this lock also conflicts with another open
  // of the same file within this process, and no second process is needed.
  const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
  ASSERT_GE(holder, 0);
  // LOCK_NB makes the test fail at once instead of waiting if the lock cannot be had.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  TImage image;
  TImage fallback;
  fallback.SetPicture(Filled(5, 6, Qt::blue));
  EXPECT_TRUE(IsFileInUse(path));
  // Unlike a missing file, a file in use does not bring up the fallback, although one is given
  // here.
  EXPECT_FALSE(LoadImageFileScaled(path, &image, &fallback, 64));
  EXPECT_TRUE(image.Picture().isNull());
  ::close(holder);
  // Closing the only descriptor released the lock.
  EXPECT_FALSE(IsFileInUse(path));
  // A missing file does not count as in use, so loading it goes on to the fallback.
  EXPECT_FALSE(IsFileInUse(dir.filePath(u"missing.png"_s)));
}

TEST(ResizePngSmooth, ShrinkingAveragesBlocks)
{
  QImage png(5, 1, QImage::Format_ARGB32);
  const int values[5] = {0, 100, 200, 40, 80};
  // Alpha runs against the colour values, so a mix-up of the channels or an alpha left out of the
  // averaging would show.
  for (int x = 0; x < 5; ++x)
    png.setPixel(x, 0, qRgba(values[x], values[x], values[x], 255 - values[x]));
  ResizePngSmooth(png, 2, 1);
  ASSERT_EQ(png.size(), QSize(2, 1));
  // Two columns per target column, starting at trunc(x / (2 / 4)).
  EXPECT_EQ(png.pixel(0, 0), qRgba(50, 50, 50, 205));
  // Column 1 starts at trunc(1 / 0.5) = 2 and averages 200 and 40 to 120, and the alphas 55 and
  // 215 to 135. The fifth source column goes into neither target pixel.
  EXPECT_EQ(png.pixel(1, 0), qRgba(120, 120, 120, 135));
}

TEST(ResizePngSmooth, EnlargingRepeatsTheUpperLeftPixel)
{
  QImage png(3, 1, QImage::Format_RGB32);
  png.setPixel(0, 0, qRgb(10, 0, 0));
  png.setPixel(1, 0, qRgb(20, 0, 0));
  png.setPixel(2, 0, qRgb(30, 0, 0));
  ResizePngSmooth(png, 5, 1);
  ASSERT_EQ(png.size(), QSize(5, 1));
  EXPECT_FALSE(png.hasAlphaChannel());
  // The source column is trunc(x / (5 / 2)): 0, 0.4 and 0.8 give column 0, 1.2 and 1.6 give column
  // 1. The last source column, 30, is not reached.
  const int expected[5] = {10, 10, 10, 20, 20};
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(qRed(png.pixel(x, 0)), expected[x]) << x;
}

TEST(ResizePngSmooth, PalettePicturesAreRefused)
{
  QImage png = Filled(4, 4).convertToFormat(QImage::Format_Indexed8);
  const QImage before = png;
  EXPECT_THROW(ResizePngSmooth(png, 2, 2), EPngImageError);
  // The refusal comes before any change to the picture.
  EXPECT_EQ(png, before);
  // EXPECT_THROW checks the type alone, so a second call is caught by hand to compare the message.
  try {
    ResizePngSmooth(png, 2, 2);
  } catch (const EPngImageError& error) {
    EXPECT_STREQ(error.what(), "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
  }
}

struct TGlyphCase {
  int PixelsPerInch;
  int Size;
};

class DarkCheckBoxCase : public testing::TestWithParam<TGlyphCase> {};

// The side is 16 * PixelsPerInch / 96 device pixels, so 120 gives 20. The image's device pixel
// ratio keeps the logical size at 16 for each density. Both flags have to change the picture, the
// second one also while the first is off.
TEST_P(DarkCheckBoxCase, FollowsTheDensity)
{
  const QImage on = DarkCheckBoxGlyph(true, true, GetParam().PixelsPerInch);
  EXPECT_EQ(on.size(), QSize(GetParam().Size, GetParam().Size));
  EXPECT_EQ(on.deviceIndependentSize().toSize(), QSize(16, 16));
  EXPECT_NE(on, DarkCheckBoxGlyph(false, true, GetParam().PixelsPerInch));
  EXPECT_NE(on, DarkCheckBoxGlyph(true, false, GetParam().PixelsPerInch));
  EXPECT_NE(DarkCheckBoxGlyph(false, true, GetParam().PixelsPerInch),
            DarkCheckBoxGlyph(false, false, GetParam().PixelsPerInch));
}

INSTANTIATE_TEST_SUITE_P(Densities, DarkCheckBoxCase,
                         testing::Values(TGlyphCase{96, 16}, TGlyphCase{120, 20}, TGlyphCase{144, 24},
                                         TGlyphCase{192, 32}));

class CheckBoxThemeCase : public testing::TestWithParam<TDeverirTheme> {};

TEST_P(CheckBoxThemeCase, DrawsCentredInTheRectangle)
{
  // The theme is a global option shared with other tests. Nothing before the restore returns
  // early, and the checks come after it, so a failed check leaves the theme as it was.
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  DeverirOptions.DeverirTheme = GetParam();
  QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  DrawCheckBoxImage(&painter, QRect(10, 10, 20, 20), true, true, false, 96);
  // Painting has to be finished before the canvas is read.
  painter.end();
  DeverirOptions.DeverirTheme = saved;
  EXPECT_GT(qAlpha(canvas.pixel(20, 20)), 0);
  // The rectangle covers pixels 10 to 29 both ways, so 20 is about its middle, while 2 and 37 lie
  // outside it and must stay transparent.
  EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(37, 37)), 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, CheckBoxThemeCase, testing::Values(themeWindows, themeDark));

} // namespace
