/*
 * Hit-tests controls in screen coordinates and fills labels with images scaled for the screen's
 * pixel density.
 */
#include "core/KestrControlUtils.h"

#include "core/KestrUtils.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cmath>

bool IsControlReallyVisible(const QWidget* control) { return control && control->isVisible(); }

bool ControlContainsScreenPoint(const QWidget* control, QPoint screenPoint)
{
  return IsControlReallyVisible(control) &&
         QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).contains(screenPoint);
}

QWidget* FindVisibleChildAt(const QWidget* parent, const QMetaObject& childClass, QPoint screenPoint)
{
  if (!parent)
    return nullptr;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Hidden children fail the test, so a shown sibling later in the order can still be found
    // under the point.
    if (widget && widget->metaObject()->inherits(&childClass) && ControlContainsScreenPoint(widget, screenPoint))
      return widget;
  }
  return nullptr;
}

void AssignPngToImageScaled(QLabel* image, const QImage& png)
{
  const double ratio = image->devicePixelRatioF();
  QImage bitmap = png.convertToFormat(QImage::Format_ARGB32);
  // The size is in device pixels: a label 100 wide at ratio 1.5 needs 150.
  ResizeBitmapHighQuality(bitmap, static_cast<int>(std::lround(image->width() * ratio)),
                          static_cast<int>(std::lround(image->height() * ratio)));
  // Without the ratio the 150 pixels would be drawn 150 units wide instead of 100.
  bitmap.setDevicePixelRatio(ratio);
  image->setPixmap(QPixmap::fromImage(bitmap));
}
