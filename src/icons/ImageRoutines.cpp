/*
 * Puts pictures into TImage controls and supplies the pixel work around them. Loading from a
 * stream picks the decoder by the first two bytes, then hands the control either a still picture
 * or a playing movie; loading from a file tests for use first, then shrinks the picture or takes
 * the fallback's. The remaining functions share no state: a block-averaging resize, blank pictures
 * to paint on, and check boxes drawn from resources in the dark theme and by the application style
 * otherwise.
 */
#include "icons/ImageRoutines.h"

#include "core/DeverirOptions.h"
#include "core/KestrUtils.h"
#include "engine/LibCF.h"
#include "engine/ResourceLibraries.h"
#include "icons/ImageControl.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The extended form is asked for only once the library reports itself loaded; until then the path
// passes through unchanged.
QString ExtendedPath(const QString& path) { return LibCFLoadState() == lsLoaded ? ObtainExtendedFilePath(path) : path; }

bool LoadStill(TImage* image, const QByteArray& data, const char* format)
{
  // Decoding finishes before the control is touched, so a failure here leaves the clearing to
  // LoadImageFromStream.
  const QImage picture = QImage::fromData(data, format);
  if (picture.isNull())
    return false;
  image->SetPicture(picture);
  return true;
}

bool LoadAnimated(TImage* image, const QByteArray& data)
{
  auto movie = std::make_unique<QMovie>();
  // The buffer is a child of the movie because frames are read from it during play: it must live
  // as long as the movie, and it goes with the movie when loading fails.
  auto* buffer = new QBuffer(movie.get());
  buffer->setData(data);
  movie->setDevice(buffer);
  movie->setFormat("GIF");
  // Decoding the first frame here rejects broken data early and gives SetAnimation a current image
  // to show before the first frame change.
  if (!movie->isValid() || !movie->jumpToFrame(0))
    return false;
  image->SetAnimation(std::move(movie));
  return true;
}

// The formats a PNG of colour type RGB or RGB with alpha loads as; palette and grey PNGs load as
// indexed or grey pictures.
bool IsRgbPicture(const QImage& picture)
{
  // The 64-bit formats pass as well; ResizePngSmooth brings them down to 8 bits per channel.
  switch (picture.format()) {
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
  case QImage::Format_ARGB32_Premultiplied:
  case QImage::Format_RGB888:
  case QImage::Format_RGBX8888:
  case QImage::Format_RGBA8888:
  case QImage::Format_RGBA8888_Premultiplied:
  case QImage::Format_RGBX64:
  case QImage::Format_RGBA64:
  case QImage::Format_RGBA64_Premultiplied:
    return true;
  default:
    return false;
  }
}

// The product is formed in double, so it cannot overflow an int, and the result is rounded to
// nearest: 16 * 120 / 96 gives 20. The denominator must not be zero.
int MulDiv(int number, int numerator, int denominator)
{
  return int(std::lround(double(number) * numerator / denominator));
}

} // namespace

bool LoadImageFromStream(TImage* image, QIODevice* stream)
{
  if (!image || !stream)
    return false;
  // Two bytes are enough to tell the four formats apart; the rewind after them lets readAll
  // deliver the data with its signature.
  stream->seek(0);
  const QByteArray head = stream->read(2);
  stream->seek(0);
  const char* format = nullptr;
  if (head == "BM")
    format = "BMP";
  else if (head == "GI")
    format = "GIF";
  else if (head == "\xFF\xD8")
    format = "JPEG";
  else if (head == "\x89P")
    format = "PNG";
  // An unknown signature returns before the control is touched, unlike a decoding failure further
  // down, which clears it.
  if (!format)
    return false;
  const QByteArray data = stream->readAll();
  stream->seek(0);
  const bool loaded = qstrcmp(format, "GIF") == 0 ? LoadAnimated(image, data) : LoadStill(image, data, format);
  if (!loaded)
    image->ClearPicture();
  return loaded;
}

bool LoadImageFileScaled(const QString& path, TImage* image, TImage* fallback, double maxSize)
{
  if (!image)
    return false;
  // A file in use returns false even when there is a fallback; a missing or undecodable one falls
  // through to the fallback at the end.
  const QString file = ExtendedPath(path);
  const bool exists = QFileInfo(file).isFile();
  if (exists && IsFileInUse(file))
    return false;
  if (exists) {
    QFile in(file);
    // Reading the bytes first and decoding from memory lets Qt recognise the format by content,
    // whatever the file's extension says.
    const QImage picture = in.open(QIODevice::ReadOnly) ? QImage::fromData(in.readAll()) : QImage();
    if (picture.width() > 0 && picture.height() > 0) {
      image->SetCenter(true);
      if (picture.height() > maxSize || picture.width() > maxSize) {
        // One ratio serves both sides, so the aspect is kept up to rounding. With maxSize 200, a
        // picture 300 wide and 400 high gets 0.5 and becomes 150 x 200; one 800 wide and 150 high
        // gets 0.25 and becomes 200 x 38.
        const double ratio = picture.height() > maxSize ? maxSize / picture.height() : maxSize / picture.width();
        image->SetPicture(picture.scaled(int(std::lround(picture.width() * ratio)),
                                         int(std::lround(picture.height() * ratio)), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
      } else {
        image->SetPicture(picture);
      }
      return true;
    }
  }
  if (!fallback)
    return false;
  image->SetCenter(true);
  image->SetPicture(fallback->Picture());
  return true;
}

void ResizePngSmooth(QImage& png, int width, int height)
{
  // The test comes before any change, so the caller's picture is intact when the exception leaves.
  if (!IsRgbPicture(png))
    throw EPngImageError("Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
  const bool alpha = png.hasAlphaChannel();
  // Both pictures use 32 bits per pixel, which lets the loop write scan lines as QRgb values.
  const QImage source = png.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QImage target(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // The factors are target size over the last source index. From 101 source rows to 50, fy is 0.5
  // and each block is ry = 2 rows high, so target row 10 averages source rows 20 and 21. A factor
  // above 1 means enlarging and uses blocks of one pixel.
  const float fy = float(height) / float(source.height() - 1);
  const float fx = float(width) / float(source.width() - 1);
  const int ry = fy > 1 ? 1 : int(std::lround(1 / fy));
  const int rx = fx > 1 ? 1 : int(std::lround(1 / fx));
  // Each of the rx * ry samples has the same share, so the sums are already averages: a 2 x 2
  // block weighs every pixel 0.25.
  const float weight = (1.0f / rx) * (1.0f / ry);
  for (int y = 0; y < height; ++y) {
    const int sy = int(float(y) / fy);
    auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int sx = int(float(x) / fx);
      float r = 0, g = 0, b = 0, a = 0;
      // The block is kept inside the source, whose last row and column would otherwise be overrun.
      for (int by = sy; by < sy + ry; ++by)
        for (int bx = sx; bx < sx + rx; ++bx) {
          const QRgb p = source.pixel(std::min(bx, source.width() - 1), std::min(by, source.height() - 1));
          r += qRed(p) * weight;
          g += qGreen(p) * weight;
          b += qBlue(p) * weight;
          a += qAlpha(p) * weight;
        }
      out[x] = qRgba(int(std::lround(r)), int(std::lround(g)), int(std::lround(b)), alpha ? int(std::lround(a)) : 255);
    }
  }
  png = target;
}

bool IsFileInUse(const QString& path)
{
  const QString file = ExtendedPath(path);
  if (!QFileInfo::exists(file))
    return false;
  // No sharing modes here: a file is in use when it cannot be opened for writing or another
  // holder keeps an exclusive lock on it.
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
  // A file that the user may not write to fails to open and so counts as in use too.
  if (fd < 0)
    return true;
  // LOCK_NB makes the attempt return at once instead of waiting for the other holder. A lock
  // gained here is only a probe and ends with the close below.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

QPixmap ClearPixmap(QSize size, qreal ratio)
{
  // A size of 16 x 16 at ratio 1.5 gives 24 x 24 device pixels. The ratio set next lets a painter
  // work in logical coordinates, and the fill is needed because new pixels are uninitialised.
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  return picture;
}

QImage ClearImage(QSize size, qreal ratio)
{
  QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  return picture;
}

QImage DarkCheckBoxGlyph(bool checked, bool enabled, int pixelsPerInch)
{
  // At 144 pixels per inch the glyph is 24 pixels wide with a ratio of 1.5, so it covers 16
  // logical pixels. The resize settles the size whatever the stored picture measures.
  const int size = MulDiv(16, pixelsPerInch, 96);
  const QString base = enabled ? (checked ? u"CHECKBOX_ON"_s : u"CHECKBOX_OFF"_s)
                               : (checked ? u"CHECKBOX_DISABLED_ON"_s : u"CHECKBOX_DISABLED_OFF"_s);
  QImage glyph = QImage::fromData(ResourceData(TResourceModule::Program, DpiResourceName(base, pixelsPerInch)), "PNG");
  if (glyph.isNull())
    return glyph;
  ResizeBitmapHighQuality(glyph, size, size);
  glyph.setDevicePixelRatio(pixelsPerInch / 96.0);
  return glyph;
}

void DrawCheckBoxImage(QPainter* canvas, const QRect& rect, bool checked, bool enabled, bool hot, int pixelsPerInch)
{
  if (!canvas)
    return;
  if (DeverirOptions.DeverirTheme == themeDark) {
    // A glyph that could not be loaded is null, and drawing it paints nothing. Centring uses the
    // logical size, since rect is in the painter's coordinates.
    const QImage glyph = DarkCheckBoxGlyph(checked, enabled, pixelsPerInch);
    const QSize size = glyph.deviceIndependentSize().toSize();
    canvas->drawImage(
      QPoint(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2), glyph);
    return;
  }
  QStyle* style = QApplication::style();
  QStyleOptionButton option;
  // Here the style decides the indicator's size and pixelsPerInch plays no part.
  const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
  option.rect = QRect(
    QPoint(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2), size);
  option.state =
    (checked ? QStyle::State_On : QStyle::State_Off) | (enabled ? QStyle::State_Enabled : QStyle::State_None);
  if (enabled && hot)
    option.state |= QStyle::State_MouseOver;
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, canvas);
}

qreal PaintedPixelRatio(const QPainter& painter)
{
  // The engine's device is asked first because painter.device() still names the widget when its
  // painting is redirected. A painter that is not active has neither and gives 1.0.
  if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
    return engine->paintDevice()->devicePixelRatioF();
  return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}
