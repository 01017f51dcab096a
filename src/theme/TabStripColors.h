// How the smart tab strip derives its colours from a tab's own colour and the theme. The host
// windows use TabContrastColor for the panels around the strip too. Stateless; system colours
// are resolved against the current palette.
#pragma once

#include "core/ColorRoutines.h"

// Lightness moved x of the way to white (x ≥ 0) or to black (x < 0); hue and saturation stay.
TColor ChangeLightness(TColor color, double x);
// The fill of an inactive tab of this colour.
TColor TabContrastColor(TColor color, bool dark);
// The fill of the hovered inactive tab.
TColor TabHotColor(TColor color, bool dark);
// Window text on a light colour, near white on a dark one.
TColor ContrastTextColor(TColor color);
// The text of inactive tabs: the theme's text colour 45 % of the way to the tab's fill.
TColor DimmedTextColor(TColor color, bool dark);
