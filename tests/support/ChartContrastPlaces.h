// The places of a chart a view draws whose contrast the mends check: its texts and its marks (the
// shortest, or a tree map's blocks and their borders), found from the engine's scene as the view
// draws it and the painter's placement of it.
#pragma once

#include "engine/VFView.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"

#include "support/ContrastShots.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// The scene the view's control shows, in the fonts it draws it with, or none.
inline std::shared_ptr<const Engine::TChartScene> SceneOf(TVFView* view)
{
  return Engine::ControlShownScene(view->VFControlHandle());
}

// A tree map's blocks in the view's area: each block's name and value against its fill, where a
// line of text fits; and the border of each two blocks side by side against both their fills,
// crossed a quarter and three quarters along the side they share (away from their texts, which
// keep to the blocks' top left inside a margin).
inline QList<TContrastPlace> TreeMapPlaces(const Engine::TChartScene& scene, const QRectF& area, const QPoint& offset)
{
  const QFontMetricsF metrics(scene.TextFont.value_or(Engine::DiagramPainter::DefaultFont()));
  QList<QRectF> boxes;
  for (int index = 0; index < scene.Marks.size(); ++index)
    boxes.append(Engine::DiagramPainter::MarkBounds(scene, area, index).adjusted(1, 1, -1, -1));
  const auto fill = [&](int index) {
    return boxes.at(index).adjusted(2, 2, -2, -2).toAlignedRect().translated(offset);
  };
  const auto name = [&](int index) { return '"' + scene.Marks.at(index).Category.toStdString() + '"'; };
  QList<TContrastPlace> places;
  for (int index = 0; index < boxes.size(); ++index) {
    const QRectF inner = boxes.at(index).adjusted(4, 2, -4, -2);
    if (inner.height() < metrics.height() || inner.width() < metrics.horizontalAdvance(QStringLiteral("M…")))
      continue;
    const QRectF label(inner.topLeft(), QSizeF(inner.width(), std::min(inner.height(), 2 * metrics.height())));
    places.append(
      {"label of block " + name(index), label.toAlignedRect().translated(offset), TextContrastMinimum, fill(index)});
  }
  constexpr double Reach = 2.5; // how far each side of the shared side the crossing looks
  for (int one = 0; one < boxes.size(); ++one)
    for (int other = 0; other < boxes.size(); ++other) {
      const QRectF& a = boxes.at(one);
      const QRectF& b = boxes.at(other);
      QList<QRectF> crossings;
      const double top = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
      const double left = std::max(a.left(), b.left()), right = std::min(a.right(), b.right());
      if (std::abs(a.right() - b.left()) < 1 && bottom - top > 8)
        for (const double share : {0.25, 0.75})
          crossings.append(QRectF(a.right() - Reach, top + (bottom - top) * share, 2 * Reach, 1));
      if (std::abs(a.bottom() - b.top()) < 1 && right - left > 8)
        for (const double share : {0.25, 0.75})
          crossings.append(QRectF(left + (right - left) * share, a.bottom() - Reach, 1, 2 * Reach));
      for (const QRectF& crossing : crossings)
        places.append({"border of blocks " + name(one) + " and " + name(other),
                       crossing.toAlignedRect().translated(offset), MarkContrastMinimum, fill(one), fill(other)});
    }
  return places;
}

// The shortest mark against the plot above it.
inline QList<TContrastPlace> ShortestMarkPlaces(const Engine::TChartScene& scene, const QRectF& area,
                                                const QRectF& plot, const QPoint& offset)
{
  int shortest = -1;
  for (int index = 0; index < scene.Marks.size(); ++index)
    if (shortest < 0 || Engine::DiagramPainter::MarkBounds(scene, area, index).height() <
                          Engine::DiagramPainter::MarkBounds(scene, area, shortest).height())
      shortest = index;
  const QRectF mark = Engine::DiagramPainter::MarkBounds(scene, area, shortest);
  const QRectF above(mark.left(), plot.top(), mark.width(), mark.top() - plot.top());
  if (mark.isEmpty() || above.height() <= 2)
    return {};
  return {{"shortest mark", mark.toAlignedRect().translated(offset), MarkContrastMinimum,
           above.toAlignedRect().translated(offset)}};
}

// The chart's texts and marks as the view draws them, in host's coordinates: its title, axis
// titles and tick labels, legend entries, and its marks: a tree map's blocks as TreeMapPlaces
// finds them, else the shortest mark against the plot above it.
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
  const bool treeMap =
    !scene->Marks.isEmpty() && std::all_of(scene->Marks.begin(), scene->Marks.end(),
                                           [](const auto& mark) { return mark.Kind == Engine::TSceneMarkKind::Block; });
  return places +
         (treeMap ? TreeMapPlaces(*scene, area, offset) : ShortestMarkPlaces(*scene, area, placement.Plot, offset));
}
