// The view library's side of the program: the request callback it asks its global questions
// through ("vfAssertIsMainThread", "vfCreatePrinterControl", "vfLocalizeString").
#pragma once

#include "vf_engine.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace Engine {

// The callback of vf_registerCallback; nil before it.
TVFRequestCallback ViewRequestCallback();

// The rectangle a view control draws its diagram into, in the control's logical pixels, zoomed
// and scrolled: a dashboard page being designed at its own size times the zoom, any other diagram
// at the control's size times the zoom; empty for an unknown control.
QRectF ControlDiagramArea(TDeverirHandle control);

// When the dashboard of the page a view control designs keeps its pages fitted, the control takes
// the zoom at which the whole page shows; the first for one control (after a resize or a page
// switch), the second for every control showing a page of the dashboard.
void FitPageView(TDeverirHandle control);
void FitDashboardPageViews(TDeverirHandle dashboard);

// Where a point of a view control lies on the dashboard page that control shows, in the page's
// own units (the page fitted, zoomed and scrolled as the control draws it); nothing when no view
// shows the page.
std::optional<QPointF> PagePointOfView(TDeverirHandle page, const QPointF& viewPoint);

} // namespace Engine
