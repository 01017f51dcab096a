// Shared image services: pictures from memory by their first bytes, image files scaled down into
// an image control, smooth PNG resizing, the in-use test of a file and the check-box glyph of the
// light and dark themes. Main thread only, except IsFileInUse.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <stdexcept>

class QIODevice;
class QPainter;
class QRect;
class TImage;

class EPngImageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Loads a bitmap, GIF (animated), JPEG or PNG by the stream's first two bytes; false for nil
// arguments or another format, leaving the picture as it was; a picture that fails to load clears
// the control and gives false. The stream is rewound before and after the test.
bool LoadImageFromStream(TImage* image, QIODevice* stream);

// Shows the image file in the control, centred, scaled down when a side exceeds maxSize (the
// height decides whenever it exceeds it). A file in use gives false at once; a missing or
// unreadable file shows the fallback's picture (true) or gives false without one.
bool LoadImageFileScaled(const QString& path, TImage* image, TImage* fallback, double maxSize);

// Resizes an RGB or RGB-with-alpha picture: shrinking averages blocks of source pixels, enlarging
// repeats the nearest source pixel to the upper left. Other pictures (palette, grey) raise
// EPngImageError and stay as they were.
void ResizePngSmooth(QImage& png, int width, int height);

// The device pixels per logical pixel of what the painter really paints on: a widget drawn into a
// picture (QWidget::render) paints the picture's, whatever the widget's own screen has.
qreal PaintedPixelRatio(const QPainter& painter);

// Whether another holder keeps the file from being opened for reading and writing on its own;
// false when it does not exist.
bool IsFileInUse(const QString& path);

// A transparent picture of the logical size at the device-pixel ratio, to paint on.
QPixmap ClearPixmap(QSize size, qreal ratio);
QImage ClearImage(QSize size, qreal ratio);

// The dark theme's check-box picture for pixelsPerInch: 16 pixels at 96, from the resource of
// that density, with its device-pixel ratio set so that it covers 16 logical pixels.
QImage DarkCheckBoxGlyph(bool checked, bool enabled, int pixelsPerInch);
// Draws a check box centred in rect, in the current theme; hot shows only in the light theme.
void DrawCheckBoxImage(QPainter* canvas, const QRect& rect, bool checked, bool enabled, bool hot, int pixelsPerInch);
