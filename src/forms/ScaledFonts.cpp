#include "forms/ScaledFonts.h"

#include "core/DeverirOptions.h"
#include "forms/FormPlacement.h"

#include <QWidget>

float ControlPixelsPerInch(const QWidget* control) { return 96.0f * ScreenScale(control->screen()); }

std::optional<QFont> ObtainScaledFont(const QWidget* control, const QFont* font)
{
  if (!control || !font)
    return std::nullopt;
  return ObtainScaledFontForPixelsPerInch(ControlPixelsPerInch(control), *font);
}

QFont ObtainScaledFontForPixelsPerInch(float pixelsPerInch, const QFont& font)
{
  QHash<float, QFont>& byDensity = ScaledFontCache()[font];
  if (const auto it = byDensity.constFind(pixelsPerInch); it != byDensity.constEnd())
    return *it;
  // Sizes in points, and pixel sizes in Qt's logical pixels, already follow the screen's
  // density, so the copy keeps the size as it is: rescaling it here would scale it twice.
  QFont copy(font.family());
  if (font.pixelSize() > 0)
    copy.setPixelSize(font.pixelSize());
  else
    copy.setPointSizeF(font.pointSizeF());
  byDensity.insert(pixelsPerInch, copy);
  return copy;
}
