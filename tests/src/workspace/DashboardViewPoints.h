// Where a point of a dashboard page lies in the view that shows the page.
#pragma once

#include "engine/VFView.h"

#include "EngineDashboard.h"

#include <QPoint>
#include <QPointF>

inline QPoint ViewPoint(TVFView* view, TDeverirHandle page, const QPointF& onPage)
{
  const auto state = Engine::DVPageState(page);
  return Engine::PageTransform(state->Size, QRectF(QPointF(0, 0), QSizeF(view->size()))).map(onPage).toPoint();
}
