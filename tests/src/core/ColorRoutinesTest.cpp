// Colour values 0x00BBGGRR: conversions to Qt's colours, HSL arithmetic and the pick of a
// readable text colour.
#include "core/ColorRoutines.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ColorRoutines, ColorRefToQColorReadsRedFromTheLowByte)
{
  // In 0x00336699 the low byte 0x99 is red, 0x66 is green and 0x33 is blue, the reverse of the
  // order QColor takes its arguments in.
  EXPECT_EQ(ColorRefToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
  // The alpha of 0x10 must not leak into the top byte.
  EXPECT_EQ(QColorToColorRef(QColor(0x99, 0x66, 0x33, 0x10)), 0x00336699u);
  EXPECT_EQ(RGB(0x99, 0x66, 0x33), 0x00336699u);
  for (const TColor color : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFF0000u})
    EXPECT_EQ(QColorToColorRef(ColorRefToQColor(color)), color);
}

TEST(ColorRoutines, SystemColoursResolveToThePalette)
{
  const QPalette palette = QGuiApplication::palette();
  // A system colour is the clSystemColor flag combined with an index: 15 is the palette's button
  // colour, 5 its base and 17 its disabled text. They are looked up in the live palette, so no
  // fixed colour values are expected here.
  EXPECT_EQ(ColorRefToQColor(clSystemColor | 15), palette.color(QPalette::Active, QPalette::Button).toRgb());
  EXPECT_EQ(ColorToRGB(clSystemColor | 5), QColorToColorRef(palette.color(QPalette::Active, QPalette::Base)));
  EXPECT_EQ(ColorToRGB(clSystemColor | 17), QColorToColorRef(palette.color(QPalette::Disabled, QPalette::Text)));
  // Indexes the system does not define give black.
  EXPECT_EQ(ColorToRGB(clSystemColor | 25), 0u);
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u);
  // Without the flag the value passes through unchanged.
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
}

TEST(ColorRoutines, RgbaToColorDropsTheAlpha)
{
  // The input holds red in its top byte and alpha in its lowest, so 0x112233 plus any of these
  // alphas must give 0x00332211.
  for (const std::uint32_t alpha : {0x00u, 0x7Fu, 0xFFu})
    EXPECT_EQ(RgbaToColor(0x11223300u | alpha), RGB(0x11, 0x22, 0x33));
}

// Hue, saturation and lightness are all fractions from 0 to 1, so green's hue is 1/3 and not 120
// degrees. Name becomes part of the test's name and must be unique, made of letters, digits or
// underscores.
struct THslCase {
  std::string Name;
  TColor Color;
  double Hue;
  double Saturation;
  double Lightness;
};

class RgbToHslCase : public testing::TestWithParam<THslCase> {};

TEST_P(RgbToHslCase, ConvertsAndBack)
{
  const THslCase& c = GetParam();
  // Starting at -1, outside the valid range, makes an output that was not written fail the
  // comparisons.
  double hue = -1;
  double saturation = -1;
  double lightness = -1;
  RgbToHsl(c.Color, hue, saturation, lightness);
  EXPECT_NEAR(hue, c.Hue, 1e-9);
  EXPECT_NEAR(saturation, c.Saturation, 1e-9);
  EXPECT_NEAR(lightness, c.Lightness, 1e-9);
  // The way back is compared exactly, without a tolerance, so rounding must land on the original
  // bytes.
  EXPECT_EQ(HslToRgb(hue, saturation, lightness), c.Color);
}

// Lightness is the mean of the largest and smallest channel: light pink gives (255 + 128) / 2 =
// 191.5 of 255. Its saturation is 127 / (510 - 383) = 1. Greys have no hue, and zero is expected
// for both hue and saturation.
INSTANTIATE_TEST_SUITE_P(Colors, RgbToHslCase,
                         testing::Values(THslCase{"Red", RGB(255, 0, 0), 0, 1, 0.5},
                                         THslCase{"Green", RGB(0, 255, 0), 1.0 / 3, 1, 0.5},
                                         THslCase{"Blue", RGB(0, 0, 255), 2.0 / 3, 1, 0.5},
                                         THslCase{"Magenta", RGB(255, 0, 255), 5.0 / 6, 1, 0.5},
                                         THslCase{"Grey", RGB(128, 128, 128), 0, 0, 128 / 255.0},
                                         THslCase{"Black", 0, 0, 0, 0}, THslCase{"White", 0xFFFFFF, 0, 0, 1},
                                         THslCase{"DarkTeal", RGB(0, 64, 64), 0.5, 1, 32 / 255.0},
                                         THslCase{"LightPink", RGB(255, 128, 128), 0, 1, 191.5 / 255}),
                         [](const auto& info) { return info.param.Name; });

TEST(ColorRoutines, HslRoundTripKeepsEveryColour)
{
  // Steps of 15 reach both 0 and 255, giving 18 values per channel and 5832 colours. The first
  // mismatch ends the test instead of flooding the output.
  for (int red = 0; red < 256; red += 15)
    for (int green = 0; green < 256; green += 15)
      for (int blue = 0; blue < 256; blue += 15) {
        double hue = 0;
        double saturation = 0;
        double lightness = 0;
        RgbToHsl(RGB(red, green, blue), hue, saturation, lightness);
        ASSERT_EQ(HslToRgb(hue, saturation, lightness), RGB(red, green, blue)) << red << " " << green << " " << blue;
      }
}

TEST(ColorRoutines, HueToChannelWrapsTheHueOnce)
{
  // The first two arguments are the low and high channel levels, the third the hue. The channel
  // rises over the first sixth, stays high to 1/2, falls until 2/3 and then stays low: 0.1 gives
  // 0.6 * 255 = 153, and 0.6 gives (2/3 - 0.6) * 6 * 255 = 102.
  EXPECT_EQ(HueToChannel(0, 1, 0), 0);
  EXPECT_EQ(HueToChannel(0, 1, 0.1), 153);
  EXPECT_EQ(HueToChannel(0, 1, 0.25), 255);
  EXPECT_EQ(HueToChannel(0, 1, 0.5), 255);
  EXPECT_EQ(HueToChannel(0, 1, 0.6), 102);
  EXPECT_EQ(HueToChannel(0, 1, 0.8), 0);
  // Hues below 0 or above 1 are shifted by one whole turn, so both -0.75 and 1.25 act as 0.25.
  EXPECT_EQ(HueToChannel(0, 1, -0.75), 255);
  EXPECT_EQ(HueToChannel(0, 1, 1.25), 255);
  EXPECT_EQ(HueToChannel(0.2, 0.6, 0.9), 51);
}

TEST(ColorRoutines, LightenColor)
{
  for (const TColor color : {0x000000u, 0x123456u, 0xFF0000u, 0x808080u, 0xFFFFFFu, 0x0A0B0Cu}) {
    EXPECT_EQ(LightenColor(color, 1), 0xFFFFFFu) << std::hex << color;
    // An amount of 0 still goes through HSL and back, so a difference of one per channel is
    // tolerated.
    const TColor same = LightenColor(color, 0);
    EXPECT_LE(std::abs(GetRValue(same) - GetRValue(color)), 1) << std::hex << color;
    EXPECT_LE(std::abs(GetGValue(same) - GetGValue(color)), 1) << std::hex << color;
    EXPECT_LE(std::abs(GetBValue(same) - GetBValue(color)), 1) << std::hex << color;
  }
  // Half the way to white from pure red: lightness 0.75 at full saturation.
  EXPECT_EQ(LightenColor(RGB(255, 0, 0), 0.5), RGB(255, 128, 128));
  // Black moves from lightness 0 to 0.5, and 127.5 rounds up to 128.
  EXPECT_EQ(LightenColor(RGB(0, 0, 0), 0.5), RGB(128, 128, 128));
}

struct TLuminanceCase {
  std::string Name;
  TColor Color;
  bool Light;
};

class ChooseByLuminanceCase : public testing::TestWithParam<TLuminanceCase> {};

TEST_P(ChooseByLuminanceCase, PicksByTheWeightedChannels)
{
  // The two answers differ from each other and from the sample colours, so returning the input
  // would be noticed.
  const TColor whenLight = 0x000001;
  const TColor whenDark = 0xFFFFFE;
  EXPECT_EQ(ChooseByLuminance(GetParam().Color, whenLight, whenDark), GetParam().Light ? whenLight : whenDark);
}

// The two greys pin the threshold between 127 and 128. Pure green counts as light while red and
// blue count as dark, which a plain average of the channels could not tell apart. In the system
// colour the index 15 sits in the red byte and reads as dark.
INSTANTIATE_TEST_SUITE_P(
  Colors, ChooseByLuminanceCase,
  testing::Values(TLuminanceCase{"Grey128", 0x808080, true}, TLuminanceCase{"Grey127", 0x7F7F7F, false},
                  TLuminanceCase{"White", 0xFFFFFF, true}, TLuminanceCase{"Black", 0x000000, false},
                  TLuminanceCase{"Green", RGB(0, 255, 0), true}, TLuminanceCase{"Blue", RGB(0, 0, 255), false},
                  TLuminanceCase{"Red", RGB(255, 0, 0), false}, TLuminanceCase{"Yellow", RGB(255, 255, 0), true},
                  // Read straight from the value: a system colour is not resolved.
                  TLuminanceCase{"SystemColour", clSystemColor | 15, false}),
  [](const auto& info) { return info.param.Name; });

} // namespace
