// Looks at pictures the tests draw.
#pragma once

#include <QImage>

// True when any pixel of the image is not fully transparent.
inline bool HasPaintedPixel(const QImage& image)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        return true;
  return false;
}
