// Where a point of a dashboard page lies in the view that shows the page, and the designer's
// stored zoom choice.
#pragma once

#include "engine/VFView.h"
#include "platform/DeverirRegistry.h"

#include "scene/EngineDashboard.h"
#include "scene/EngineViews.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <optional>

// The page's units in the view's pixels, as the view draws the page: fitted, or zoomed and
// scrolled.
inline QTransform PageToView(TVFView* view, TDeverirHandle page)
{
  const auto state = Engine::DVPageState(page);
  return Engine::PageTransform(state->Size, Engine::ControlDiagramArea(view->VFControlHandle()));
}

inline QPoint ViewPoint(TVFView* view, TDeverirHandle page, const QPointF& onPage)
{
  return PageToView(view, page).map(onPage).toPoint();
}

// The dashboard designer's choice of keeping the page fitted to the view, as the designers keep it
// between them: stored on or off, or removed (a designer then opens with the page at 100 %).
inline const QString DashboardSettingsKey = QStringLiteral("\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace");

inline void StoreDashboardZoomFit(std::optional<bool> fit)
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(DashboardSettingsKey, true))
    return;
  if (fit)
    registry.WriteDword(QStringLiteral("DashboardZoomFit"), *fit ? 1 : 0);
  else
    registry.DeleteValue(QStringLiteral("DashboardZoomFit"));
}

inline std::optional<bool> StoredDashboardZoomFit()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(DashboardSettingsKey))
    return std::nullopt;
  const auto value = registry.ReadDword(QStringLiteral("DashboardZoomFit"));
  return value ? std::optional<bool>(*value != 0) : std::nullopt;
}
