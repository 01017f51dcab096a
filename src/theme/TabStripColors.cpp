/*
 * Computes tab fills and text colours by shifting lightness in HSL or blending towards a theme
 * colour. The two standard backgrounds of each theme are handled first and swapped for one
 * another, so that a tab of either colour stands out from its neighbours.
 */
#include "theme/TabStripColors.h"

#include "core/KestrUtils.h"
#include "theme/ThemePalette.h"

#include <algorithm>

namespace {

double Lightness(TColor color)
{
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  RgbToHsl(ColorToRGB(color), hue, saturation, lightness);
  return lightness;
}

// The colour or its resolved value equals the system colour.
bool IsColor(TColor color, TColor systemColor)
{
  return color == systemColor || ColorToRGB(color) == ColorToRGB(systemColor);
}

} // namespace

TColor ChangeLightness(TColor color, double x)
{
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  RgbToHsl(ColorToRGB(color), hue, saturation, lightness);
  // The shift is a share of the room left, so it cannot overshoot for x from -1 to 1: 0.96 with x
  // = -0.035 becomes 0.9264, and 0.1 with x = 0.05 becomes 0.145.
  lightness = x >= 0 ? lightness + (1 - lightness) * x : lightness + lightness * x;
  return HslToRgb(hue, saturation, std::clamp(lightness, 0.0, 1.0));
}

TColor TabContrastColor(TColor color, bool dark)
{
  if (dark) {
    if (color == clDarkForm)
      return clDarkWindow;
    if (color == clDarkWindow)
      return clDarkForm;
    return Lightness(color) < 0.2 ? ChangeLightness(color, 0.05) : BlendColors(color, clDarkWindow, 0.2);
  }
  if (IsColor(color, clBtnFace))
    return clWindow;
  if (IsColor(color, clWindow))
    return clBtnFace;
  // A nearly white colour has no room to get lighter, so it is darkened slightly instead.
  return Lightness(color) > 0.95 ? ChangeLightness(color, -0.035) : ChangeLightness(color, 0.5);
}

TColor TabHotColor(TColor color, bool dark)
{
  if (dark) {
    if (color == clDarkForm || color == clDarkWindow)
      return clDarkHexOffset;
    return Lightness(color) < 0.2 ? ChangeLightness(color, 0.03) : BlendColors(color, clDarkWindow, 0.1);
  }
  if (IsColor(color, clBtnFace) || IsColor(color, clWindow))
    return 0xF4F4F4;
  return Lightness(color) > 0.95 ? ChangeLightness(color, -0.015) : ChangeLightness(color, 0.2);
}

TColor ContrastTextColor(TColor color) { return ChooseByLuminance(ColorToRGB(color), clWindowText, clDarkText); }

TColor DimmedTextColor(TColor color, bool dark)
{
  // The same swap as in TabContrastColor, so that the text is blended towards the fill it is drawn
  // on.
  if (dark) {
    if (color == clDarkForm)
      color = clDarkWindow;
    else if (color == clDarkWindow)
      color = clDarkForm;
    return BlendColors(clDarkText, color, 0.45);
  }
  if (IsColor(color, clBtnFace))
    color = clWindow;
  else if (IsColor(color, clWindow))
    color = clBtnFace;
  return BlendColors(clWindowText, color, 0.45);
}
