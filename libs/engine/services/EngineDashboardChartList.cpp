/*
 * Lists the workspace's charts for one dashboard and marks those its pages show. ChartsOnDashboard
 * gathers the shown charts from the dashboard library's pages, and both UsedChartTypes and
 * DashboardChartList build on that set. DashboardChartList makes sure that the dashboard belongs
 * to the service, runs each chart through Passes and then sorts what is left. Nothing is kept
 * between calls, so a result reflects the pages as they were at the call.
 */
#include "services/EngineDashboardChartList.h"

#include "services/EngineChartsFormService.h"
#include "scene/EngineDashboard.h"

#include <QCollator>

#include <algorithm>
#include <optional>
#include <set>

namespace Engine {

std::set<TDeverirHandle> ChartsOnDashboard(TDeverirHandle formService, TDeverirHandle coreDashboard)
{
  std::set<TDeverirHandle> used;
  const auto dashboard = DVDashboardState(DVDashboardOf(formService, coreDashboard));
  if (!dashboard)
    return used;
  for (const TDeverirHandle page : dashboard->Pages)
    if (const auto state = DVPageState(page))
      for (const TDVObject& object : state->Objects)
        if (object.Kind == TDashboardItemKind::Chart && object.Chart)
          used.insert(object.Chart);
  return used;
}

std::vector<int32_t> UsedChartTypes(TDeverirHandle formService, TDeverirHandle coreDashboard)
{
  std::set<int32_t> types;
  // A chart whose type cannot be read, or is negative, adds no type.
  for (const TDeverirHandle chart : ChartsOnDashboard(formService, coreDashboard))
    if (const std::optional<int32_t> type = ReadPlain<int32_t>(chart, ChartProp::ChartType); type && *type >= 0)
      types.insert(*type);
  return {types.begin(), types.end()};
}

namespace {

bool Passes(TDeverirHandle chart, bool used, const STChartsDashboardChartListFilterInfo& filter)
{
  // Kind 1 keeps only used charts and kind 2 only unused ones; with another value both pass.
  if ((filter.chartKind == 1 && !used) || (filter.chartKind == 2 && used))
    return false;
  if (!filter.isAllDataSource) {
    // A null name becomes an empty one, so it matches charts whose source name reads as empty.
    // compare gives 0 for equal names, so a nonzero result rejects the chart.
    const QString name = filter.dataSourceName ? QString::fromUtf8(filter.dataSourceName) : QString();
    if (ReadText(ReadHandle(chart, ChartProp::DataSource), DataSourceProp::Name).compare(name, Qt::CaseInsensitive))
      return false;
  }
  // -2 lets every type through. An unreadable type counts as -1, so a filter of -1 finds those
  // charts.
  return filter.chartType == -2 || ReadPlain<int32_t>(chart, ChartProp::ChartType).value_or(-1) == filter.chartType;
}

} // namespace

std::vector<std::pair<TDeverirHandle, bool>> DashboardChartList(TDeverirHandle formService,
                                                                TDeverirHandle coreDashboard,
                                                                const STChartsDashboardChartListFilterInfo& filter)
{
  std::vector<std::pair<TDeverirHandle, bool>> list;
  const auto service = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(formService));
  if (!service || !service->Holds(ChartsProp::Dashboards, coreDashboard))
    return list;
  const std::set<TDeverirHandle> used = ChartsOnDashboard(formService, coreDashboard);
  for (const TDeverirHandle chart : service->Objects(ChartsProp::Charts))
    if (Passes(chart, used.contains(chart), filter))
      list.emplace_back(chart, used.contains(chart));
  QCollator collator;
  // Numeric mode puts "Chart 2" before "Chart 10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto name = [](TDeverirHandle chart) { return ReadText(chart, ChartProp::Name); };
  // Stable, so charts that tie, such as two with the same modify time, stay in the order the
  // service lists them.
  std::stable_sort(list.begin(), list.end(), [&](const auto& left, const auto& right) {
    switch (filter.sortType) {
    case 1: // by name
      return collator.compare(name(left.first), name(right.first)) < 0;
    case 2: { // by chart type, then name
      const int32_t a = ReadPlain<int32_t>(left.first, ChartProp::ChartType).value_or(-1);
      const int32_t b = ReadPlain<int32_t>(right.first, ChartProp::ChartType).value_or(-1);
      return a != b ? a < b : collator.compare(name(left.first), name(right.first)) < 0;
    }
    default: // the most recently modified first
      return ReadPlain<int64_t>(left.first, ChartProp::ModifyTime).value_or(0) >
             ReadPlain<int64_t>(right.first, ChartProp::ModifyTime).value_or(0);
    }
  });
  return list;
}

} // namespace Engine
