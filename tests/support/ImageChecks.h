// Looks at pictures the tests draw.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// True when any pixel of the image is not fully transparent.
inline bool HasPaintedPixel(const QImage& image)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        return true;
  return false;
}

// The smallest rectangle holding every pixel that is not fully transparent; empty for none.
inline QRect PaintedBounds(const QImage& image)
{
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The relative luminance of a colour as WCAG defines it: 0 for black, 1 for white.
inline double RelativeLuminance(const QColor& color)
{
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double ContrastRatio(const QColor& a, const QColor& b)
{
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highest contrast any pixel of the area has against the background: the ink of a text or an
// icon drawn there.
inline double InkContrast(const QImage& image, const QRect& area, const QColor& background)
{
  double best = 1;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      best = std::max(best, ContrastRatio(image.pixelColor(x, y), background));
  return best;
}

// The share of a picture's drawn pixels that are only partly covered: the soft edge of its shapes.
// A drawing made for the picture's size has its edges on the pixel grid and few such pixels; one
// shrunk from a much larger drawing, or enlarged from a smaller picture, blurs every edge into them.
inline double SoftEdgeShare(const QImage& picture)
{
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  int drawn = 0;
  int soft = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      if (alpha == 0)
        continue;
      ++drawn;
      if (alpha < 224)
        ++soft;
    }
  return drawn == 0 ? 1.0 : double(soft) / drawn;
}

// The pixels of the device-pixel area that are near the colour (channels off by less than 60 in
// all): how much of a mark of that colour is drawn there.
inline int PixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
  int near = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor at = image.pixelColor(x, y);
      near += std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green()) +
                std::abs(at.blue() - colour.blue()) <
              60;
    }
  return near;
}

// A picture of one-pixel black and white columns: read at its own size it keeps them, read at
// half its size or less they blend to grey.
inline QImage PixelStripes(int side)
{
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  return image;
}

// Along the middle line of the device-pixel area, how many neighbouring pixels differ as black
// from white: a picture drawn from a file read at the device's density shows its stripes there.
inline int StripeEdges(const QImage& image, const QRect& area)
{
  const QRect inside = area & image.rect();
  const int y = inside.center().y();
  int edges = 0;
  for (int x = inside.left(); x < inside.right(); ++x)
    edges += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))) > 200;
  return edges;
}
