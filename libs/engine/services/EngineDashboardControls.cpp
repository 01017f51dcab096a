// The charts-workspace service's filter controls: on a dashboard, a control chart's ticked values
// narrow the dashboard's other charts on the control's data source to the rows of those values;
// in the chart's own view they are ticked and filter nothing.
#include "services/EngineChartsFormService.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagrams.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// A control's field, when its groups are the field's own values.
std::optional<QString> PlainField(const TChartQuery& query)
{
  if (query.Dimensions.isEmpty())
    return std::nullopt;
  const TChartDimension& field = query.Dimensions.first();
  const bool grouped = field.DatePart != ChartsAggregateTypeNone || field.BinSize > 0 || !field.Stops.isEmpty() ||
                       !field.TemporalStops.isEmpty();
  return grouped ? std::nullopt : std::optional<QString>(field.Field);
}

// The rows a control's ticked values keep: those of the one value that stands for no value, or
// those whose value is one of the others.
TChartFilter FilterOfTicks(const QString& field, const std::map<QString, QVariant>& ticks)
{
  if (ticks.size() == 1 && ticks.begin()->second.isNull())
    return {field, TChartFilterOperator::IsNull, {}};
  QVariantList values;
  for (const auto& [category, value] : ticks)
    values.append(value);
  return {field, TChartFilterOperator::In, values};
}

TDeverirHandle DVDashboardOfCore(TDeverirHandle dashboard)
{
  return TDeverirHandle(ReadPlain<int64_t>(dashboard, DashboardProp::DVDashboard).value_or(0));
}

} // namespace

bool TChartsWorkspaceService::ToggleTick(TDeverirHandle holder, TDeverirHandle control, const QString& category)
{
  const TChartDataRequest request = ChartDataRequest(control);
  const TChartScene scene = ChartScene(control);
  const auto option = std::find_if(scene.Marks.begin(), scene.Marks.end(), [&category](const TSceneMark& mark) {
    return mark.Kind == TSceneMarkKind::Option && mark.Category == category;
  });
  if (scene.ChartType != ChartsChartControl || !request.Error.isEmpty() || !PlainField(request.Query) ||
      option == scene.Marks.end())
    return false;
  const std::lock_guard lock(FChartsLock);
  std::map<QString, QVariant>& ticks = FControlTicks[holder][control];
  if (ticks.erase(category) == 0) {
    // No value stands beside the one for no value: a field is either empty or one of its values.
    if (option->Value.isNull() || (ticks.size() == 1 && ticks.begin()->second.isNull()))
      ticks.clear();
    ticks.emplace(category, option->Value);
  }
  return true;
}

bool TChartsWorkspaceService::ToggleControlValue(TDeverirHandle dashboard, TDeverirHandle control,
                                                 const QString& category)
{
  if (!Holds(ChartsProp::Dashboards, dashboard) || !Holds(ChartsProp::Charts, control) ||
      !ToggleTick(dashboard, control, category))
    return false;
  RefilterDashboard(dashboard);
  return true;
}

bool TChartsWorkspaceService::ToggleChartViewValue(TDeverirHandle chart, const QString& category)
{
  if (!Holds(ChartsProp::Charts, chart) || !ToggleTick(ChartViewTicks, chart, category))
    return false;
  UpdateChartDiagram(chart);
  return true;
}

void TChartsWorkspaceService::ShowTicks(TChartScene& scene, TDeverirHandle holder, TDeverirHandle chart)
{
  std::map<QString, QVariant> ticks;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FControlTicks.find(holder); it != FControlTicks.end())
      if (const auto control = it->second.find(chart); control != it->second.end())
        ticks = control->second;
  }
  for (TSceneMark& mark : scene.Marks)
    mark.Ticked = mark.Kind == TSceneMarkKind::Option && ticks.contains(mark.Category);
}

// The filters that the dashboard's controls on source set, one per control with ticked values;
// nothing when none has any.
std::optional<QList<TChartFilter>> TChartsWorkspaceService::ControlFilters(TDeverirHandle dashboard,
                                                                           TDeverirHandle source)
{
  std::map<TDeverirHandle, std::map<QString, QVariant>> controls;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FControlTicks.find(dashboard); it != FControlTicks.end())
      controls = it->second;
  }
  const std::vector<TDeverirHandle> shown = DVDashboardCharts(DVDashboardOfCore(dashboard));
  QList<TChartFilter> filters;
  for (const auto& [control, ticks] : controls) {
    if (ticks.empty() || ReadHandle(control, ChartProp::DataSource) != source ||
        std::find(shown.begin(), shown.end(), control) == shown.end())
      continue;
    if (const std::optional<QString> field = PlainField(ChartDataRequest(control).Query))
      filters.append(FilterOfTicks(*field, ticks));
  }
  return filters.isEmpty() ? std::nullopt : std::optional(filters);
}

void TChartsWorkspaceService::RefilterDashboard(TDeverirHandle dashboard)
{
  const TDeverirHandle shown = DVDashboardOfCore(dashboard);
  int64_t filtering = 0;
  {
    const std::lock_guard lock(FChartsLock);
    filtering = ++FFilterings[dashboard];
  }
  for (const TDeverirHandle chart : DVDashboardCharts(shown)) {
    const std::optional<QList<TChartFilter>> filters = ControlFilters(dashboard, ReadHandle(chart, ChartProp::DataSource));
    TChartDataRequest request = ChartDataRequest(chart);
    if (!filters || !request.Error.isEmpty() || ChartScene(chart).ChartType == ChartsChartControl) {
      // Unfiltered, the chart shows its own data again; a filtered one keeps what it shows until
      // its new data comes.
      const std::lock_guard lock(FChartsLock);
      FFilteredChartData.erase({dashboard, chart});
      continue;
    }
    request.Query.Filters.append(*filters);
    if (request.LineQuery)
      request.LineQuery->Filters.append(*filters);
    StartWorker([this, dashboard, chart, request, filtering, shown] {
      TChartData data = ReadChartDataOnWorker(request);
      {
        const std::lock_guard lock(FChartsLock);
        if (FFilterings[dashboard] != filtering)
          return;
        FFilteredChartData.insert_or_assign({dashboard, chart}, std::move(data));
      }
      RepaintDVDashboard(shown);
    });
  }
  RepaintDVDashboard(shown);
}

TChartScene TChartsWorkspaceService::DashboardChartScene(TDeverirHandle dashboard, TDeverirHandle chart)
{
  std::optional<TChartData> filtered;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FFilteredChartData.find({dashboard, chart}); it != FFilteredChartData.end())
      filtered = it->second;
  }
  TChartScene scene = filtered ? SceneOf(chart, std::move(*filtered)) : ChartScene(chart);
  ShowTicks(scene, dashboard, chart);
  return scene;
}

} // namespace Engine
