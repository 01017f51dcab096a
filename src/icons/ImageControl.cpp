#include "icons/ImageControl.h"

#include <QMovie>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TImage::~TImage() = default;

void TImage::SetPicture(const QImage& picture)
{
  FMovie.reset();
  FPicture = picture;
  update();
}

void TImage::SetAnimation(std::unique_ptr<QMovie> movie)
{
  FMovie = std::move(movie);
  FPicture = FMovie->currentImage();
  connect(FMovie.get(), &QMovie::frameChanged, this, [this] {
    if (const QImage frame = FMovie->currentImage(); !frame.isNull())
      FPicture = frame;
    update();
  });
  FMovie->start();
  update();
}

void TImage::ClearPicture() { SetPicture(QImage()); }

void TImage::SetCenter(bool center)
{
  FCenter = center;
  update();
}

void TImage::SetStretch(bool stretch)
{
  FStretch = stretch;
  update();
}

void TImage::paintEvent(QPaintEvent*)
{
  if (FPicture.isNull())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF size = FPicture.deviceIndependentSize();
  if (FStretch && size != QSizeF(this->size())) {
    painter.drawImage(rect(), FPicture);
    return;
  }
  // At its own size the picture is drawn at a point, not into a rectangle: with smooth scaling on,
  // a rectangle takes the painter's scaling path even at the same size, which on a large picture
  // waits for the painter's worker threads.
  const QPointF origin = FCenter ? QPointF((width() - size.width()) / 2, (height() - size.height()) / 2) : QPointF();
  painter.drawImage(origin, FPicture);
}
