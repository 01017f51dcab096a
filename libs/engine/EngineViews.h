// The view library's side of the program: the request callback it asks its global questions
// through ("vfAssertIsMainThread", "vfCreatePrinterControl", "vfLocalizeString").
#pragma once

#include "vf_engine.h"

#include <QPointF>

#include <optional>

namespace Engine {

// The callback of vf_registerCallback; nil before it.
TVFRequestCallback ViewRequestCallback();

// Where a point of a view control lies on the dashboard page that control shows, in the page's
// own units (the page fitted, zoomed and scrolled as the control draws it); nothing when no view
// shows the page.
std::optional<QPointF> PagePointOfView(TDeverirHandle page, const QPointF& viewPoint);

} // namespace Engine
