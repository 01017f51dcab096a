// Reads what the window shows where a widget is, as it was last painted there.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QScreen>
#include <QWidget>

// The pixels last painted where the widget is in its window, not a fresh drawing.
inline QImage OnScreen(QWidget* widget)
{
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  return widget->screen()
    ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
    .toImage()
    .convertToFormat(QImage::Format_RGB32);
}

// Whether the window shows the widget as the widget draws itself now: false where a change was
// not painted.
inline bool ShowsCurrentDrawing(QWidget* widget)
{
  return OnScreen(widget) == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the widget paints itself, without its background, on a transparent picture of that many
// device pixels per logical pixel.
inline QImage DrawnAlone(QWidget* widget, qreal ratio)
{
  QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}
