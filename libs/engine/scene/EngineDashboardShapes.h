// The figures of a dashboard page's shape items.
#pragma once

#include "scene/EngineDiagramPainter.h"
#include "model/EngineWorkspaceFile.h"

#include <QRectF>

class QPainter;

namespace Engine {

// The width of a shape's outline, in page units.
inline constexpr double ShapeOutlineWidth = 2;

// Draws a shape over box in its colours, else in the theme's: outlined in the text colour and
// filled with the first series colour, which both stand out from the page's ground in either
// theme. The plain shapes fill their box; a picture (database to user) keeps its proportions,
// centred in it; a line or an arrow runs across the middle of its box, left to right.
void DrawDashboardShape(QPainter& painter, const QRectF& box, const TDashboardShapeLook& look,
                        const DiagramPainter::TTheme& theme);

} // namespace Engine
