/*
 * Converts between the program's packed colours, Qt's colours and hue, saturation and lightness.
 * System colours are looked up in the application palette at the moment of the call, so a palette
 * change shows at the next conversion and nothing is cached. LightenColor goes to HSL, moves the
 * lightness and comes back through HslToRgb, which asks HueToChannel for each channel. The HSL and
 * luminance code reads the low three bytes as they are, so a system colour must pass through
 * ColorToRGB first.
 */
#include "core/ColorRoutines.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

// The group matters as well as the role: grey text, for instance, is the Text role taken from the
// Disabled group.
struct TSystemColor {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

// The palette colour that stands for each system colour index; an index without one gives black.
constexpr std::optional<TSystemColor> SystemColors[] = {
  TSystemColor{QPalette::Active, QPalette::Button},          // scroll bar
  TSystemColor{QPalette::Active, QPalette::Window},          // desktop
  TSystemColor{QPalette::Active, QPalette::Highlight},       // active caption
  TSystemColor{QPalette::Active, QPalette::Mid},             // inactive caption
  TSystemColor{QPalette::Active, QPalette::Window},          // menu
  TSystemColor{QPalette::Active, QPalette::Base},            // window
  TSystemColor{QPalette::Active, QPalette::Shadow},          // window frame
  TSystemColor{QPalette::Active, QPalette::WindowText},      // menu text
  TSystemColor{QPalette::Active, QPalette::Text},            // window text
  TSystemColor{QPalette::Active, QPalette::HighlightedText}, // caption text
  TSystemColor{QPalette::Active, QPalette::Mid},             // active border: a frame that shows on window and base
  TSystemColor{QPalette::Active, QPalette::Window},          // inactive border
  TSystemColor{QPalette::Active, QPalette::Mid},             // application workspace
  TSystemColor{QPalette::Active, QPalette::Highlight},       // highlight
  TSystemColor{QPalette::Active, QPalette::HighlightedText}, // highlight text
  TSystemColor{QPalette::Active, QPalette::Button},          // button face
  TSystemColor{QPalette::Active, QPalette::Dark},            // button shadow
  TSystemColor{QPalette::Disabled, QPalette::Text},          // grey text
  TSystemColor{QPalette::Active, QPalette::ButtonText},      // button text
  TSystemColor{QPalette::Disabled, QPalette::WindowText},    // inactive caption text
  TSystemColor{QPalette::Active, QPalette::Light},           // button highlight
  TSystemColor{QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
  TSystemColor{QPalette::Active, QPalette::Midlight},        // 3-D light
  TSystemColor{QPalette::Active, QPalette::ToolTipText},     // info text
  TSystemColor{QPalette::Active, QPalette::ToolTipBase},     // info background
  std::nullopt,
  TSystemColor{QPalette::Active, QPalette::Link},      // hot light
  TSystemColor{QPalette::Active, QPalette::Highlight}, // gradient active caption
  TSystemColor{QPalette::Active, QPalette::Mid},       // gradient inactive caption
  TSystemColor{QPalette::Active, QPalette::Highlight}, // menu highlight
  TSystemColor{QPalette::Active, QPalette::Window},    // menu bar
};

// The position in the table is the index, so rows must keep their places; the empty row at 25
// holds the later ones in position. That row and indexes from 31 up give black.
TColor SystemColorToRGB(unsigned index)
{
  if (index >= std::size(SystemColors) || !SystemColors[index])
    return 0;
  const TSystemColor& color = *SystemColors[index];
  return QColorToColorRef(QGuiApplication::palette().color(color.Group, color.Role));
}

double Channel(int value) { return value / 255.0; }

// Rounds to nearest, with ties going to the even number in the default rounding mode: 0.5 becomes
// 127.5 and then 128.
int RoundChannel(double value) { return static_cast<int>(std::nearbyint(value * 255)); }

} // namespace

// The top bit alone marks a system colour, and the low byte is its index: 0xFF00000F takes row 15,
// the button face.
TColor ColorToRGB(TColor color) { return (color & 0x80000000) ? SystemColorToRGB(color & 0xFF) : color; }

QColor ColorRefToQColor(TColor color)
{
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColorRef(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

// Pure red, 0x0000FF, has high 1 and low 0, which gives hue 0, saturation 1 and lightness 0.5.
void RgbToHsl(TColor color, double& hue, double& saturation, double& lightness)
{
  const double red = Channel(GetRValue(color));
  const double green = Channel(GetGValue(color));
  const double blue = Channel(GetBValue(color));
  const double high = std::max({red, green, blue});
  const double low = std::min({red, green, blue});
  lightness = (high + low) / 2;
  // A grey has no hue, and its zero delta would be a divisor below. The exact comparison works
  // because both values are picked from the same three numbers.
  if (high == low) {
    hue = 0;
    saturation = 0;
    return;
  }
  const double delta = high - low;
  // Neither divisor can be zero: high is above low here, so the sum is more than 0 and less than
  // 2.
  saturation = lightness < 0.5 ? delta / (high + low) : delta / (2 - high - low);
  if (high == red)
    hue = (green - blue) / delta;
  else if (high == green)
    hue = (blue - red) / delta + 2;
  else
    hue = (red - green) / delta + 4;
  // Sixths of the circle become a fraction of it. Magenta gives (0 - 1) / 1 = -1, then -1/6, and
  // the step below wraps that to 5/6.
  hue /= 6;
  if (hue < 0)
    hue += 1;
}

TColor HslToRgb(double hue, double saturation, double lightness)
{
  // Without saturation the hue has no effect, so all three channels take the lightness.
  if (saturation == 0) {
    const int grey = RoundChannel(lightness);
    return RGB(grey, grey, grey);
  }
  // q and p are the highest and lowest channel values and lie evenly around the lightness. Hue 0,
  // saturation 1 and lightness 0.5 give q = 1 and p = 0, hence red 255 and the others 0.
  const double q = lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double p = 2 * lightness - q;
  return RGB(HueToChannel(p, q, hue + 1.0 / 3), HueToChannel(p, q, hue), HueToChannel(p, q, hue - 1.0 / 3));
}

int HueToChannel(double p, double q, double t)
{
  // One wrap is enough, since the callers shift a hue between 0 and 1 by at most a third.
  if (t < 0)
    t += 1;
  else if (t > 1)
    t -= 1;
  // Round the circle a channel rises from p to q in the first sixth, stays at q until the half,
  // falls back by two thirds and rests at p.
  double value = p;
  if (t < 1.0 / 6)
    value = p + (q - p) * 6 * t;
  else if (t < 1.0 / 2)
    value = q;
  else if (t < 2.0 / 3)
    value = p + (q - p) * (2.0 / 3 - t) * 6;
  return RoundChannel(value);
}

TColor LightenColor(TColor color, double fraction)
{
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  RgbToHsl(color, hue, saturation, lightness);
  // Black with fraction 0.5 gets lightness 0.5 and becomes 0x808080; a fraction of 1 or more gives
  // white.
  return HslToRgb(hue, saturation, std::min(1.0, lightness + (1 - lightness) * fraction));
}

// RGB masks each argument to its low byte, so the shifts need no masks: 0x11223344 gives 0x332211.
TColor RgbaToColor(std::uint32_t rgba) { return RGB(rgba >> 24, rgba >> 16, rgba >> 8); }

TColor ChooseByLuminance(TColor color, TColor whenLight, TColor whenDark)
{
  // In thousandths, so that a grey on the edge is not decided by floating-point rounding.
  const int luminance = 299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color);
  // The weights add up to 1000, so a grey of 127 lands exactly on the limit and counts as dark,
  // while 128 counts as light.
  return luminance > 127 * 1000 ? whenLight : whenDark;
}
