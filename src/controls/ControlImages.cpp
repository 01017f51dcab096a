// The image widget and the cache of picture files its frame keeps.
#include "controls/ControlWidgets.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

#include <cmath>

// Image cache -------------------------------------------------------------------------------------

QImage TControlImageCache::Find(const QString& path, qreal scale)
{
  for (qsizetype i = 0; i < FEntries.size(); ++i)
    if (FEntries.at(i).Path == path && FEntries.at(i).Scale == scale) {
      FEntries.move(i, FEntries.size() - 1);
      return FEntries.last().Picture;
    }
  return {};
}

void TControlImageCache::Add(const QString& path, qreal scale, const QImage& picture)
{
  while (FEntries.size() >= Capacity)
    FEntries.removeFirst();
  FEntries.append(TEntry{path, scale, picture});
}

// Images -------------------------------------------------------------------------------------------

TControlImage::TControlImage(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlImage>()), FImage(new QLabel(this))
{
  FImage->setAlignment(Qt::AlignCenter);
}

qreal TControlImage::ScaleFactor() const { return FFrame.Scaled(100) / 100.0; }

void TControlImage::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const QSize before = size();
  {
    auto& model = static_cast<TCMControlImage&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FImagePath = model.ImagePath();
    FImageType = model.ImageType();
  }
  setEnabled(ParentEnabled(this));
  if (FImageType == ControlImageTypeFilePath) {
    LoadImageFile(false);
  } else {
    // The program draws no control images of its own in a pane: the widget takes no room.
    FImage->clear();
    resize(0, 0);
  }
  if (layoutParent && (indent != IndentLevel || size() != before))
    FFrame.RequestParentLayout(this);
}

void TControlImage::LoadImageFile(bool forced)
{
  const int largest = width() - 4;
  if (FImagePath.isEmpty() || !QFileInfo(FImagePath).isFile() || (!forced && FPreviousImagePath == FImagePath))
    return;
  if (ImageCaches) {
    const QImage held = ImageCaches->Find(FImagePath, ScaleFactor());
    if (!held.isNull()) {
      Show(FImagePath, held);
      return;
    }
  }
  if (OnLoadPicture)
    OnLoadPicture(this, FImagePath, largest);
  else
    PictureLoaded(FImagePath, ReadPicture(FImagePath, largest));
}

QImage TControlImage::ReadPicture(const QString& path, int largest, qint64 maxBytes)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
    return {};
  QByteArray data = file.read(maxBytes + 1);
  if (data.size() > maxBytes)
    return {};
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
    return {};
  const QImage picture = reader.read();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    return {};
  // Shrunk to the widget's width by its longer side; a picture that fits stays as it is.
  qreal scale = 1;
  if (largest < picture.height() && picture.height() >= picture.width())
    scale = qreal(largest) / picture.height();
  if (largest < picture.width() && picture.width() >= picture.height())
    scale = qreal(largest) / picture.width();
  if (scale == 1 || largest <= 0)
    return picture;
  return picture.scaled(int(std::lround(picture.width() * scale)), int(std::lround(picture.height() * scale)),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TControlImage::PictureLoaded(const QString& path, const QImage& picture)
{
  if (path != FImagePath || FImageType != ControlImageTypeFilePath || picture.isNull())
    return;
  if (ImageCaches)
    ImageCaches->Add(path, ScaleFactor(), picture);
  Show(path, picture);
}

void TControlImage::Show(const QString& path, const QImage& picture)
{
  FImage->setGeometry(rect());
  FImage->setPixmap(QPixmap::fromImage(picture));
  FPreviousImagePath = path;
}
