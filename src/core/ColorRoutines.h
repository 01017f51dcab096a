// Colours as the program keeps them: TColor values with red in the low byte (0x00BBGGRR), or a
// system colour (clSystemColor plus a system colour index) that stands for a colour of the
// current palette. Every conversion to Qt's colours goes through ColorRefToQColor.
#pragma once

#include <QColor>

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clSystemColor = 0xFF000000;

constexpr int GetRValue(TColor color) { return color & 0xFF; }

constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }

constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

constexpr TColor RGB(int red, int green, int blue)
{
  return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}

// A system colour resolved to the current palette's colour; any other colour unchanged.
TColor ColorToRGB(TColor color);
// The colour, system colours resolved, as an opaque QColor.
QColor ColorRefToQColor(TColor color);
// The red, green and blue of the colour; its alpha is dropped.
TColor QColorToColorRef(const QColor& color);

// The routines below read the channels straight from the value: system colours are not
// resolved. Hue, saturation and lightness run from 0 to 1.
void RgbToHsl(TColor color, double& hue, double& saturation, double& lightness);
TColor HslToRgb(double hue, double saturation, double lightness);
// One channel, 0 to 255, of the colour at hue t between p and q.
int HueToChannel(double p, double q, double t);
// Moves the lightness the fraction of the way to white; hue and saturation stay.
TColor LightenColor(TColor color, double fraction);
// A colour the core library hands over as 0xRRGGBBAA; the alpha is dropped.
TColor RgbaToColor(std::uint32_t rgba);
// whenLight on a light colour, whenDark on a dark one: the text colour that reads on a background.
TColor ChooseByLuminance(TColor color, TColor whenLight, TColor whenDark);
