// Small stateless routines for captions, colours and image resources that many forms share.
#pragma once

#include "core/ColorRoutines.h"

#include <QString>

class QImage;

// The caption without its accelerator marks: "&" goes, "&&" leaves one "&", and a bracket group
// of the mark and one character, as in "Save (&S)", goes whole.
QString StripAccelerators(const QString& caption);
// x of the way from color1 to color2, per channel rounded to the nearest, ties to even; system
// colours resolved. x at or below 0 gives color1 and at or above 1 gives color2, as given.
TColor BlendColors(TColor color1, TColor color2, double x);

// The names of the theme- and density-specific variants of an image resource.
QString DarkResourceName(const QString& name, bool dark);
// The variant of an image resource for the theme on: the dark one in the dark theme.
QString ThemedResourceName(const QString& name);
// "_200" above 144 pixels per inch, "_150" above 96, none at 96 and below.
QString DpiResourceName(const QString& name, int pixelsPerInch);
// DpiResourceName at the primary screen's density: 96 pixels per inch times its pixel ratio.
QString ScreenDpiResourceName(const QString& name);

// Rescales the bitmap in place with smooth sampling; nothing when it already has that size.
void ResizeBitmapHighQuality(QImage& bitmap, int width, int height);
