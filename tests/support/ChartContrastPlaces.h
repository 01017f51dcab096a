// The places of a chart a view draws whose contrast the mends check: its texts and its shortest
// mark, found from the engine's scene as the view draws it and the painter's placement of it.
#pragma once

#include "engine/VFView.h"

#include "EngineChartScene.h"
#include "EngineDiagramPainter.h"
#include "EngineDiagrams.h"

#include "support/ContrastShots.h"

#include <memory>
#include <string>

// The scene the view's control shows, in the fonts it draws it with, or none.
inline std::shared_ptr<const Engine::TChartScene> SceneOf(TVFView* view)
{
  return Engine::ControlShownScene(view->VFControlHandle());
}

// The chart's texts and its first mark as the view draws them, in host's coordinates: its title,
// axis titles and tick labels, legend entries, and the first mark against the plot beside it.
inline QList<TContrastPlace> ChartPlaces(TVFView* view, QWidget* host)
{
  const auto scene = SceneOf(view);
  if (!scene || !scene->Drawable)
    return {};
  const QRectF area(view->rect());
  const auto placement = Engine::DiagramPainter::Placement(*scene, area);
  const QPoint offset = view->mapTo(host, QPoint(0, 0));
  QList<TContrastPlace> places;
  const auto add = [&](const std::string& name, const QRectF& inView, double minimum) {
    if (!inView.isEmpty())
      places.append({name, inView.toAlignedRect().translated(offset), minimum});
  };
  add("title \"" + placement.Title.Text.toStdString() + '"', placement.Title.Outline.boundingRect(),
      TextContrastMinimum);
  add("horizontal axis title \"" + scene->XAxis.Title.toStdString() + '"', placement.XTitle, TextContrastMinimum);
  add("vertical axis title \"" + scene->YAxis.Title.toStdString() + '"', placement.YTitle, TextContrastMinimum);
  for (const auto* texts : {&placement.XLabels, &placement.YLabels, &placement.Legend})
    for (const auto& text : *texts)
      add("label \"" + text.Text.toStdString() + '"', text.Outline.boundingRect(), TextContrastMinimum);
  // The shortest mark against the plot above it.
  int shortest = -1;
  for (int index = 0; index < scene->Marks.size(); ++index)
    if (shortest < 0 || Engine::DiagramPainter::MarkBounds(*scene, area, index).height() <
                          Engine::DiagramPainter::MarkBounds(*scene, area, shortest).height())
      shortest = index;
  const QRectF mark = Engine::DiagramPainter::MarkBounds(*scene, area, shortest);
  const QRectF above(mark.left(), placement.Plot.top(), mark.width(), mark.top() - placement.Plot.top());
  if (!mark.isEmpty() && above.height() > 2)
    places.append({"shortest mark", mark.toAlignedRect().translated(offset), MarkContrastMinimum,
                   above.toAlignedRect().translated(offset)});
  return places;
}
