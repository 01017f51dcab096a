/*
 * Finds named pictures in the program and its resource libraries and delivers them as images,
 * pixmaps or the content of a TImage. Program pictures are drawn by ThemeImages, while library
 * pictures are decoded from resource bytes. The loaders share one decoding step and change their
 * target only after it succeeded; the charts functions just fix the module.
 */
#include "icons/ResourceImages.h"

#include "ThemeImages.h"
#include "core/KestrUtils.h"
#include "icons/ImageControl.h"

using namespace Qt::StringLiterals;

namespace {

QImage DecodeResource(TResourceModule module, const QString& name)
{
  // The program's own pictures are drawn, not stored: take the picture itself, not a PNG of it.
  if (module == TResourceModule::Program)
    return ProgramImage(name);
  // Missing data and data that is no PNG both end as a null image, which is what the loaders test
  // for.
  const QByteArray data = ResourceData(module, name);
  return data.isEmpty() ? QImage() : QImage::fromData(data, "PNG");
}

} // namespace

QImage FoundResourceImage(const TFoundResource& found)
{
  if (found.Module == TResourceModule::Program)
    return ProgramImage(found.Name);
  return QImage::fromData(ResourceData(found.Module, found.Name));
}

std::optional<TFoundResource> FindImageResource(const QString& baseName, double scale)
{
  // The module loop is the outer one, so a plain name in an earlier module wins over a denser
  // variant in a later one. Scale 2.0 tries _200, _150 and the plain name, scale 1.5 starts at
  // _150, and scale 1.0 tries the plain name alone.
  for (const TResourceModule module : {TResourceModule::Program, TResourceModule::ResXL, TResourceModule::ResCharts}) {
    QStringList names;
    if (scale > 1.5)
      names << baseName + u"_200"_s;
    if (scale > 1.0)
      names << baseName + u"_150"_s;
    names << baseName;
    for (const QString& name : names)
      if (ResourceExists(module, name))
        return TFoundResource{module, name};
  }
  return std::nullopt;
}

void AssignPngToImageScaled(TImage* image, const QImage& png)
{
  // The control's size is in logical pixels; the picture gets as many device pixels, so that it
  // stays sharp on a dense screen.
  const qreal ratio = image->devicePixelRatioF();
  // An opaque picture stays opaque: the window then copies it rather than blending it.
  QImage bitmap = png.format() == QImage::Format_RGB32 ? png : png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A control of 40 x 30 at ratio 1.5 gets 60 x 45 device pixels; the picture's aspect is not
  // kept. The control must already have its final size, which is read only here, and image must
  // not be null.
  ResizeBitmapHighQuality(bitmap, qRound(image->width() * ratio), qRound(image->height() * ratio));
  bitmap.setDevicePixelRatio(ratio);
  image->SetPicture(bitmap);
}

void LoadPngResourceIntoImage(TImage* image, const QString& name, bool scale)
{
  LoadPngFromResourceLibrary(TResourceModule::Program, image, name, scale);
}

bool LoadPngFromResourceLibrary(TResourceModule module, TImage* image, const QString& name, bool scaled)
{
  if (!image)
    return false;
  // Decoding into a local first keeps the old picture in the control when the resource is missing
  // or broken.
  const QImage png = DecodeResource(module, name);
  if (png.isNull())
    return false;
  if (scaled)
    AssignPngToImageScaled(image, png);
  else
    image->SetPicture(png);
  return true;
}

bool LoadBitmapFromResourceLibrary(TResourceModule module, QImage* bitmap, const QString& name)
{
  if (!bitmap)
    return true;
  const QImage decoded = DecodeResource(module, name);
  if (decoded.isNull())
    return false;
  *bitmap = decoded;
  return true;
}

bool LoadPngFromChartsResources(TImage* image, const QString& name, bool scaled)
{
  return LoadPngFromResourceLibrary(TResourceModule::ResCharts, image, name, scaled);
}

bool LoadBitmapFromChartsResources(QImage* bitmap, const QString& name)
{
  return LoadBitmapFromResourceLibrary(TResourceModule::ResCharts, bitmap, name);
}

QImage ProgramImage(const QString& name) { return ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name); }

QPixmap ProgramPicture(const QString& name) { return QPixmap::fromImage(ProgramImage(name)); }

QPixmap PixmapAtRatio(const QImage& image, qreal ratio)
{
  // No pixels are resampled: an image 24 pixels wide at ratio 1.5 simply shows 16 logical pixels
  // wide.
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QPixmap PixmapFittedAtRatio(const QImage& image, const QSize& box, qreal ratio)
{
  // A box of 100 x 40 at ratio 2 allows 200 x 80 device pixels, so a 50 x 50 image is enlarged to
  // 80 x 80 and shows as 40 x 40.
  return PixmapAtRatio(image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation), ratio);
}
