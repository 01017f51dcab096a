// Contrast read from pictures, with nothing but the pictures themselves: what the engine's tests
// draw and what the program's tests grab of their widgets (support/ContrastShots.h) are read alike.
//
// An area's background is the colour most of its pixels have; its ink is the pixel that stands
// out most from that background (the core of a glyph's stroke, the line of a mark).
#pragma once

#include "support/ImageChecks.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

// Text must stand out from its background at least this much, icons and marks at least the
// second.
inline constexpr double TextContrastMinimum = 4.5;
inline constexpr double MarkContrastMinimum = 3.0;

// The colour most pixels of the device-pixel area have.
inline QColor DominantColor(const QImage& image, const QRect& deviceArea)
{
  QHash<QRgb, int> counts;
  const QRect inside = deviceArea & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  return QColor::fromRgb(best);
}

// A logical area of a picture in its device pixels.
inline QRect DeviceArea(const QImage& image, const QRect& logicalArea)
{
  const qreal ratio = image.devicePixelRatio();
  return QRect(qRound(logicalArea.x() * ratio), qRound(logicalArea.y() * ratio), qRound(logicalArea.width() * ratio),
               qRound(logicalArea.height() * ratio));
}

// The contrast of what is drawn in a logical area of the picture against the area's background.
inline double AreaContrast(const QImage& image, const QRect& logicalArea)
{
  const QRect device = DeviceArea(image, logicalArea);
  return InkContrast(image, device, DominantColor(image, device));
}

// A place of a picture whose drawing must stand out from its background by at least Minimum: a
// text (TextContrastMinimum) or an icon or mark (MarkContrastMinimum), in the picture's logical
// pixels. The background is the colour most pixels of the place have, or of Background when the
// drawing fills the place (a bar against the plot beside it). A place with an OtherBackground is
// the line between two fills (the border of two tree map blocks side by side): its ink must stand
// out from both.
struct TContrastPlace {
  TContrastPlace(std::string name, const QRect& area, double minimum = TextContrastMinimum,
                 std::optional<QRect> background = std::nullopt, std::optional<QRect> otherBackground = std::nullopt)
    : Name(std::move(name)), Area(area), Minimum(minimum), Background(background), OtherBackground(otherBackground)
  {
  }
  std::string Name;
  QRect Area;
  double Minimum = TextContrastMinimum;
  std::optional<QRect> Background;
  std::optional<QRect> OtherBackground;
};

// The highest contrast a pixel of the area has against both colours at once: a line drawn
// between two fills, which tells them apart only where it stands out from each.
inline double SeparatorContrast(const QImage& image, const QRect& area, const QColor& one, const QColor& other)
{
  double best = 1;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      best = std::max(best, std::min(ContrastRatio(pixel, one), ContrastRatio(pixel, other)));
    }
  return best;
}

// The contrast of the place in the picture.
inline double PlaceContrast(const QImage& image, const TContrastPlace& place)
{
  if (!place.Background)
    return AreaContrast(image, place.Area);
  const QColor background = DominantColor(image, DeviceArea(image, *place.Background));
  if (place.OtherBackground)
    return SeparatorContrast(image, DeviceArea(image, place.Area), background,
                             DominantColor(image, DeviceArea(image, *place.OtherBackground)));
  return InkContrast(image, DeviceArea(image, place.Area), background);
}

// The device-pixel box of what is drawn in an area on its background: the pixels that stand out
// from it by at least minimum (the strokes of a caption, not their faint edges); empty when none
// does.
inline QRect InkBox(const QImage& image, const QRect& deviceArea, const QColor& background, double minimum = 2.0)
{
  QRect box;
  const QRect inside = deviceArea & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (ContrastRatio(image.pixelColor(x, y), background) >= minimum)
        box |= QRect(x, y, 1, 1);
  return box;
}
