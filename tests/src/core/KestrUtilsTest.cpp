// Accelerator marks, colour blending and the names of image resource variants.
#include "core/KestrUtils.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks how captions lose their accelerator marks, how two colours are mixed, how resource names
// get their suffixes and how a bitmap is resized. Captions and densities run through tables of
// cases, the rest through single tests with worked values. One colour test replaces the
// application's palette for a moment, which other tests share, so it restores the palette before
// it compares.
struct TKestrTextCase {
  std::string Name;
  QString Input;
  QString Expected;
};

class StripAcceleratorsCase : public testing::TestWithParam<TKestrTextCase> {};

TEST_P(StripAcceleratorsCase, RemovesTheMarks) { EXPECT_EQ(StripAccelerators(GetParam().Input), GetParam().Expected); }

// A bracket group such as (&S) goes as a whole, but the blanks around it stay, so "Open (&O) file"
// keeps two blanks in a row. Two marks in a row give one literal mark: in a&&&b the first two
// become & and the third is removed as the mark of b. Brackets around a mark without a letter lose
// just the mark.
INSTANTIATE_TEST_SUITE_P(Captions, StripAcceleratorsCase,
                         testing::Values(TKestrTextCase{"MarkBeforeFirstLetter", u"&File"_s, u"File"_s},
                                         TKestrTextCase{"MarkInside", u"Save &As..."_s, u"Save As..."_s},
                                         TKestrTextCase{"TrailingBracketGroup", u"Save (&S)"_s, u"Save "_s},
                                         TKestrTextCase{"BracketGroupInside", u"Open (&O) file"_s, u"Open  file"_s},
                                         TKestrTextCase{"OnlyTheMark", u"&"_s, QString()},
                                         TKestrTextCase{"BracketsAroundALoneMark", u"(&)"_s, u"()"_s},
                                         TKestrTextCase{"DoubledMarkLeavesOne", u"Fish && Chips"_s, u"Fish & Chips"_s},
                                         TKestrTextCase{"TrailingMark", u"Next&"_s, u"Next"_s},
                                         TKestrTextCase{"GroupAtTheStartIsNoGroup", u"&S)"_s, u"S)"_s},
                                         TKestrTextCase{"TripleMark", u"a&&&b"_s, u"a&b"_s},
                                         TKestrTextCase{"NoMark", u"Close"_s, u"Close"_s},
                                         TKestrTextCase{"Empty", QString(), QString()}),
                         [](const auto& info) { return info.param.Name; });

TEST(KestrUtils, BlendColorsRoundsHalvesToEven)
{
  EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 0.5), 0x808080u);
  // 255 × 0.5 = 127.5 on one side; 1 × 0.5 + 2 × 0.5 = 1.5 rounds to 2, 0.5 to 0.
  EXPECT_EQ(BlendColors(RGB(255, 1, 0), RGB(0, 2, 1), 0.5), RGB(128, 2, 0));
  // The weight belongs to the second colour: 100 × 0.75 = 75, 100 × 0.25 = 25 and 200 × 0.75 =
  // 150.
  EXPECT_EQ(BlendColors(RGB(100, 0, 200), RGB(0, 100, 0), 0.25), RGB(75, 25, 150));
}

TEST(KestrUtils, BlendColorsAtTheEndsGivesTheColoursAsGiven)
{
  // A system colour is a flag with an index, not an RGB value. At weights of 0 or less and 1 or
  // more it must come back with that flag, not resolved to the colour it stands for at the moment.
  const TColor buttonFace = clSystemColor | 15;
  EXPECT_EQ(BlendColors(buttonFace, 0xFFFFFF, 0), buttonFace);
  EXPECT_EQ(BlendColors(buttonFace, 0xFFFFFF, -1), buttonFace);
  EXPECT_EQ(BlendColors(0xFFFFFF, buttonFace, 1), buttonFace);
  EXPECT_EQ(BlendColors(0xFFFFFF, buttonFace, 2.5), buttonFace);
}

TEST(KestrUtils, BlendColorsResolvesSystemColoursInBetween)
{
  const QPalette saved = QGuiApplication::palette();
  QPalette palette = saved;
  palette.setColor(QPalette::Active, QPalette::Button, QColor(200, 100, 50));
  QGuiApplication::setPalette(palette);
  // Must run while the changed palette is set: index 15 resolves to its active button colour, and
  // half of (200, 100, 50) against black is (100, 50, 25).
  const TColor blended = BlendColors(clSystemColor | 15, 0x000000, 0.5);
  QGuiApplication::setPalette(saved);
  EXPECT_EQ(blended, RGB(100, 50, 25));
}

// Has no name field: the test name is built from the density, so each density may appear only once
// in the table.
struct TDpiCase {
  int PixelsPerInch;
  QString Expected;
};

class DpiResourceNameCase : public testing::TestWithParam<TDpiCase> {};

TEST_P(DpiResourceNameCase, AddsTheDensitySuffix)
{
  EXPECT_EQ(DpiResourceName(u"SPLASH"_s, GetParam().PixelsPerInch), GetParam().Expected);
}

// The limits belong to the lower step: 96 has no suffix, 97 to 144 give _150, and from 145 on it
// is _200, with nothing larger even at 288.
INSTANTIATE_TEST_SUITE_P(Densities, DpiResourceNameCase,
                         testing::Values(TDpiCase{72, u"SPLASH"_s}, TDpiCase{96, u"SPLASH"_s},
                                         TDpiCase{97, u"SPLASH_150"_s}, TDpiCase{120, u"SPLASH_150"_s},
                                         TDpiCase{144, u"SPLASH_150"_s}, TDpiCase{145, u"SPLASH_200"_s},
                                         TDpiCase{192, u"SPLASH_200"_s}, TDpiCase{288, u"SPLASH_200"_s}),
                         [](const auto& info) { return "Ppi" + std::to_string(info.param.PixelsPerInch); });

TEST(KestrUtils, ResourceNameVariants)
{
  EXPECT_EQ(DarkResourceName(u"BB2_UP"_s, true), u"BB2_UP_DARK"_s);
  EXPECT_EQ(DarkResourceName(u"BB2_UP"_s, false), u"BB2_UP"_s);
  // The test screen has a pixel ratio of 1: 96 pixels per inch.
  EXPECT_EQ(ScreenDpiResourceName(u"SPLASH_WEBSITE"_s), u"SPLASH_WEBSITE"_s);
  // The dark suffix comes before the density, so the dark name has to be formed first.
  EXPECT_EQ(DpiResourceName(DarkResourceName(u"SPLASH"_s, true), 192), u"SPLASH_DARK_200"_s);
}

TEST(KestrUtils, ResizeBitmapHighQuality)
{
  QImage bitmap(4, 2, QImage::Format_ARGB32);
  bitmap.fill(Qt::red);
  // Taken after the fill, because changing the pixels gives an image a new key. An equal key
  // afterwards shows that a resize to the same size left the image untouched.
  const qint64 before = bitmap.cacheKey();
  ResizeBitmapHighQuality(bitmap, 4, 2);
  EXPECT_EQ(bitmap.cacheKey(), before);

  ResizeBitmapHighQuality(bitmap, 9, 5);
  EXPECT_EQ(bitmap.size(), QSize(9, 5));
  // The middle pixel of 9 × 5. Scaling an image of one colour must not shift that colour.
  EXPECT_EQ(bitmap.pixelColor(4, 2), QColor(Qt::red));
}

} // namespace
