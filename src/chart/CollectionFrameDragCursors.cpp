#include "chart/CollectionFrameDragCursors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The chip's picture with white transparent and every other pixel at alpha.
QImage FadedChip(const QImage& chip, int alpha)
{
  QImage faded = chip.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < faded.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
    for (int x = 0; x < faded.width(); ++x) {
      const QRgb pixel = line[x];
      line[x] = (pixel & 0xFFFFFF) == 0xFFFFFF ? 0 : qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha);
    }
  }
  return faded;
}

// A standard cursor of side size with its hot spot at (0, 0): the arrow, or the arrow's tip with
// the no-drop sign, black with a white outline.
void DrawBaseCursor(QPainter& painter, TDragCursorBase base, int size)
{
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 32.0;
  painter.setPen(QPen(Qt::white, 1.5 * unit));
  painter.setBrush(Qt::black);
  if (base == TDragCursorBase::Arrow) {
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 17 * unit);
    arrow.lineTo(4.5 * unit, 13 * unit);
    arrow.lineTo(7.5 * unit, 19.5 * unit);
    arrow.lineTo(10 * unit, 18.5 * unit);
    arrow.lineTo(7 * unit, 12 * unit);
    arrow.lineTo(12.5 * unit, 12 * unit);
    arrow.closeSubpath();
    painter.drawPath(arrow);
  } else {
    const QRectF sign(1 * unit, 1 * unit, 14 * unit, 14 * unit);
    painter.drawEllipse(sign);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(sign.adjusted(3 * unit, 3 * unit, -3 * unit, -3 * unit));
    painter.setPen(QPen(Qt::black, 3 * unit));
    painter.drawLine(sign.topRight() + QPointF(-2.5 * unit, 2.5 * unit),
                     sign.bottomLeft() + QPointF(2.5 * unit, -2.5 * unit));
  }
  painter.restore();
}

// An image holding rect (in the hot spot's coordinates, the hot spot at 0, 0) with the hot spot at
// its centre; origin gets where the hot spot lies in it.
QImage CentredCanvas(const QRect& rect, QPoint& origin)
{
  const int halfWidth = std::max(-rect.left(), rect.left() + rect.width());
  const int halfHeight = std::max(-rect.top(), rect.top() + rect.height());
  origin = QPoint(halfWidth, halfHeight);
  QImage canvas(2 * halfWidth, 2 * halfHeight, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  return canvas;
}

} // namespace

QImage DragCursorImage(const QImage& chip, TDragCursorBase base, QPoint hotSpot, int alpha, int cursorSize)
{
  const QRect chipRect(-hotSpot, chip.size());
  QPoint origin;
  QImage canvas = CentredCanvas(chipRect.united(QRect(0, 0, cursorSize, cursorSize)), origin);
  QPainter painter(&canvas);
  painter.drawImage(origin - hotSpot, FadedChip(chip, alpha));
  painter.translate(origin);
  DrawBaseCursor(painter, base, cursorSize);
  painter.end();
  canvas.setDevicePixelRatio(chip.devicePixelRatio());
  return canvas;
}

QImage CustomDragCursorImage(const QImage& chip, const QImage& picture, QPoint offset, bool showArrow,
                             QPoint chipOffset, int cursorSize)
{
  QRect used(-chipOffset, chip.size());
  used = used.united(QRect(offset, picture.isNull() ? QSize(1, 1) : picture.size()));
  if (showArrow)
    used = used.united(QRect(0, 0, cursorSize, cursorSize));
  QPoint origin;
  QImage canvas = CentredCanvas(used, origin);
  QPainter painter(&canvas);
  painter.drawImage(origin - chipOffset, FadedChip(chip, 150));
  painter.translate(origin);
  if (showArrow)
    DrawBaseCursor(painter, TDragCursorBase::Arrow, cursorSize);
  if (!picture.isNull())
    painter.drawImage(offset, picture);
  painter.end();
  canvas.setDevicePixelRatio(chip.devicePixelRatio());
  return canvas;
}
