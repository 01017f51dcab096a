/*
 * Draws one dashboard shape item by building its figure in a unit square, as a filled body and a
 * set of detail lines, and stretching both over the item's box with one transform. The plain
 * shapes are chosen first and everything else falls through to the pictures, while lines and
 * arrows bypass the figures and are drawn straight onto the box. No figure is kept between calls,
 * and the painter is left with the pen and brush last set.
 */
#include "scene/EngineDashboardShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <initializer_list>

namespace Engine {
namespace {

// A shape's figure in a unit square, to be stretched over its box: what is filled and outlined,
// and the lines drawn over it (a screen's edge, a server's slots).
struct TShapeFigure {
  QPainterPath Body;
  QPainterPath Details;
};

QPainterPath ShapePolygon(std::initializer_list<QPointF> points)
{
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  // addPolygon leaves the side from the last point to the first open; closing it gives the outline
  // that side and a joined corner.
  path.closeSubpath();
  return path;
}

QPainterPath ShapeEllipse(double x, double y, double width, double height)
{
  QPainterPath path;
  path.addEllipse(QRectF(x, y, width, height));
  return path;
}

QPainterPath ShapeBox(double x, double y, double width, double height, double radius = 0)
{
  QPainterPath path;
  // The radius is in unit-square measure and stretches with the figure: 0.05 becomes 5 when the
  // square is stretched to 100.
  path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
  return path;
}

// A figure of a person: a head over a body.
TShapeFigure PersonFigure(const QPainterPath& body)
{
  // Uniting the parts drops the lines where they overlap, so the outline runs round the whole body
  // instead of round each piece.
  return {ShapeEllipse(0.36, 0, 0.28, 0.26).united(body), {}};
}

TShapeFigure PictureShapeFigure(TDashboardShape shape)
{
  switch (shape) {
  case TDashboardShape::Database: {
    QPainterPath body;
    body.moveTo(0.1, 0.12);
    body.lineTo(0.1, 0.88);
    // Angles run counter-clockwise from three o'clock, so 180 plus 180 passes the lowest point,
    // from (0.1, 0.88) through (0.5, 1) to (0.9, 0.88). The later arc from 0 goes over the top,
    // and the rim adds the front half of the lid.
    body.arcTo(QRectF(0.1, 0.76, 0.8, 0.24), 180, 180);
    body.lineTo(0.9, 0.12);
    body.arcTo(QRectF(0.1, 0, 0.8, 0.24), 0, 180);
    body.closeSubpath();
    QPainterPath rim;
    rim.addEllipse(QRectF(0.1, 0, 0.8, 0.24));
    return {body, rim};
  }
  case TDashboardShape::Cloud:
    return {ShapeEllipse(0.02, 0.38, 0.4, 0.42)
              .united(ShapeEllipse(0.22, 0.18, 0.46, 0.5))
              .united(ShapeEllipse(0.52, 0.32, 0.46, 0.48))
              .united(ShapeBox(0.2, 0.55, 0.6, 0.25)),
            {}};
  case TDashboardShape::Trigger:
    return {ShapePolygon({{0.6, 0}, {0.15, 0.58}, {0.45, 0.58}, {0.35, 1}, {0.85, 0.4}, {0.55, 0.4}, {0.75, 0}}), {}};
  case TDashboardShape::Server: {
    QPainterPath bays;
    for (const double y : {0.2, 0.35, 0.5}) {
      bays.moveTo(0.3, y);
      bays.lineTo(0.7, y);
    }
    return {ShapeBox(0.2, 0, 0.6, 1, 0.05), bays};
  }
  case TDashboardShape::Desktop:
    return {ShapeBox(0, 0.05, 1, 0.65, 0.04).united(ShapeBox(0.44, 0.7, 0.12, 0.16)).united(ShapeBox(0.25, 0.86, 0.5, 0.08, 0.02)),
            ShapeBox(0.06, 0.11, 0.88, 0.53)};
  case TDashboardShape::Laptop:
    return {ShapeBox(0.12, 0.1, 0.76, 0.6, 0.04).united(ShapePolygon({{0.08, 0.74}, {0.92, 0.74}, {1, 0.88}, {0, 0.88}})),
            ShapeBox(0.17, 0.15, 0.66, 0.5)};
  case TDashboardShape::Mobile:
    return {ShapeBox(0.28, 0, 0.44, 1, 0.06), ShapeBox(0.32, 0.08, 0.36, 0.78).united(ShapeEllipse(0.46, 0.9, 0.08, 0.06))};
  case TDashboardShape::Man:
    return PersonFigure(
      ShapeBox(0.26, 0.3, 0.48, 0.4, 0.08).united(ShapeBox(0.32, 0.66, 0.15, 0.34)).united(ShapeBox(0.53, 0.66, 0.15, 0.34)));
  case TDashboardShape::Woman:
    return PersonFigure(ShapePolygon({{0.38, 0.3}, {0.62, 0.3}, {0.82, 0.8}, {0.18, 0.8}})
                    .united(ShapeBox(0.37, 0.78, 0.1, 0.22))
                    .united(ShapeBox(0.53, 0.78, 0.1, 0.22)));
  case TDashboardShape::User: {
    QPainterPath shoulders;
    shoulders.moveTo(0.08, 1);
    // The negative sweep goes clockwise over the top from (0.08, 1) to (0.92, 1). Only the upper
    // half of the ellipse is used, as its lower half would leave the unit square.
    shoulders.arcTo(QRectF(0.08, 0.45, 0.84, 1.1), 180, -180);
    shoulders.closeSubpath();
    return {ShapeEllipse(0.3, 0, 0.4, 0.4).united(shoulders), {}};
  }
  default:
    // A shape without a figure gets two empty paths, which draw nothing.
    return {};
  }
}

// A shape's figure: a plain shape fills the whole unit square, a picture is drawn inside it.
TShapeFigure ShapeFigure(TDashboardShape shape)
{
  switch (shape) {
  case TDashboardShape::Rectangle:
    return {ShapeBox(0, 0, 1, 1), {}};
  case TDashboardShape::Ellipse:
    return {ShapeEllipse(0, 0, 1, 1), {}};
  case TDashboardShape::Triangle:
    return {ShapePolygon({{0.5, 0}, {1, 1}, {0, 1}}), {}};
  case TDashboardShape::RightTriangle:
    return {ShapePolygon({{0, 0}, {1, 1}, {0, 1}}), {}};
  case TDashboardShape::RightArrow:
    return {ShapePolygon({{0, 0.25}, {0.6, 0.25}, {0.6, 0}, {1, 0.5}, {0.6, 1}, {0.6, 0.75}, {0, 0.75}}), {}};
  default:
    return PictureShapeFigure(shape);
  }
}

bool IsPictureShape(TDashboardShape shape)
{
  // Depends on the order of the enumerators: a picture added outside this range would be stretched
  // over its box instead of keeping its proportions.
  return shape >= TDashboardShape::Database && shape <= TDashboardShape::User;
}

// An arrow's head is as long as a quarter of the line at most.
void DrawShapeLine(QPainter& painter, const QRectF& box, bool arrow)
{
  const double middle = box.center().y();
  painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
  if (!arrow)
    return;
  // A box of 200 by 40 gets a head 20 long; in one of 200 by 4 the floor of 8 keeps the head
  // visible; in one of 20 by 40 the quarter limits it to 5.
  const double head = std::min(box.width() / 4, std::max(box.height() / 2, 8.0));
  painter.setBrush(painter.pen().color());
  painter.drawPolygon(QPolygonF{QPointF(box.right(), middle), QPointF(box.right() - head, middle - head / 2),
                                QPointF(box.right() - head, middle + head / 2)});
}

} // namespace

void DrawDashboardShape(QPainter& painter, const QRectF& box, const TDashboardShapeLook& look,
                        const DiagramPainter::TTheme& theme)
{
  QPen outline(look.Outline ? QColor::fromRgb(*look.Outline) : theme.Foreground, ShapeOutlineWidth);
  // A round join reaches just half the pen's width past a corner, which the inset below allows
  // for; a mitred one would reach further at sharp points.
  outline.setJoinStyle(Qt::RoundJoin);
  outline.setCapStyle(Qt::RoundCap);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  if (look.Shape == TDashboardShape::Line || look.Shape == TDashboardShape::Arrow) {
    DrawShapeLine(painter, box, look.Shape == TDashboardShape::Arrow);
    return;
  }
  // A picture in a box of 300 by 100 gets the square from 100 to 200 across.
  const double side = std::min(box.width(), box.height());
  const QRectF room = IsPictureShape(look.Shape) ? QRectF(box.center() - QPointF(side, side) / 2, QSizeF(side, side)) : box;
  // The outline lies inside the box, so that a shape never draws outside its item.
  const QRectF inside = room.adjusted(ShapeOutlineWidth / 2, ShapeOutlineWidth / 2, -ShapeOutlineWidth / 2,
                                      -ShapeOutlineWidth / 2);
  // The paths are mapped rather than the painter scaled, so the outline keeps its width however
  // the box is stretched. For a box at (10, 20) of 102 by 52, the unit point (0.5, 0) lands on
  // (61, 21).
  const QTransform toBox(inside.width(), 0, 0, inside.height(), inside.x(), inside.y());
  const TShapeFigure figure = ShapeFigure(look.Shape);
  painter.setBrush(look.Fill ? QColor::fromRgb(*look.Fill) : DiagramPainter::SeriesColour(0, theme.Dark));
  painter.drawPath(toBox.map(figure.Body));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(toBox.map(figure.Details));
}

} // namespace Engine
