// The cursors a chip drag shows: the chip's picture, faded, under a standard cursor. White in the
// chip's picture becomes transparent and every other pixel takes the given opacity; the standard
// cursor is drawn with its tip at the hot spot. Qt places a drag cursor's hot spot at the centre
// of its picture, so the picture is widened around the hot spot until the hot spot is its centre;
// a hot spot beyond the chip's edges widens it so that the whole standard cursor fits.
//
// Main thread only (the pictures are drawn with QPainter into images).
#pragma once

#include <QImage>
#include <QPoint>

enum class TDragCursorBase { Arrow, NoDrop };

// chip and hotSpot in device pixels; cursorSize the standard cursor's side in device pixels.
QImage DragCursorImage(const QImage& chip, TDragCursorBase base, QPoint hotSpot, int alpha, int cursorSize);

// The same with a picture of the host drawn at hotSpot + offset (none when null) and the arrow only
// when showArrow; the chip lies with its top-left corner at -chipOffset from the hot spot.
QImage CustomDragCursorImage(const QImage& chip, const QImage& picture, QPoint offset, bool showArrow,
                             QPoint chipOffset, int cursorSize);
