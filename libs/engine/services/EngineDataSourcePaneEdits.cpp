// The charts-workspace service as the host of its data sources' property panes: the pane's state
// read from the data source, its edits recorded for undo, and what a new sampling reads again.
#include "services/EngineChartsFormService.h"

namespace Engine {

std::shared_ptr<TDataSourcePropertiesPane> TChartsWorkspaceService::DataSourcePane(TDeverirHandle source)
{
  return PaneOf(FDataSourcePanes, ChartsProp::DataSources, source, DataSourceProp::PropertiesScrollBox);
}

// The pane gets its state through a call back into DataSourcePaneState, which takes FChartsLock
// itself.
void TChartsWorkspaceService::RefreshDataSourcePane(TDeverirHandle source)
{
  RefreshPaneOf<TDataSourcePropertiesPane, TDataSourcePaneState>(
    FDataSourcePanes, source, [this, source] { return DataSourcePaneState(source); });
}

// Copies both fields under one hold of FChartsLock, so they belong to the same moment. An unknown
// handle, or one whose definition is of another kind, gives no state; the pane then answers an
// edit with nothing and builds its rows empty.
std::optional<TDataSourcePaneState> TChartsWorkspaceService::DataSourcePaneState(TDeverirHandle source)
{
  const std::lock_guard lock(FChartsLock);
  const auto it = FDefinitions.find(source);
  const TDataSource* definition = it == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&it->second);
  if (!definition)
    return std::nullopt;
  return TDataSourcePaneState{definition->Sampling, definition->Remarks};
}

// The path both setters share: read the old value, apply the new one, record the way back. A value
// equal to the old one returns true before anything is recorded or posted, so committing an
// unchanged control leaves no undo step.
template <class T>
bool TChartsWorkspaceService::EditDataSourceSetting(TDeverirHandle source, const T& value,
                                                    const std::function<std::optional<T>()>& read,
                                                    const std::function<void(const T&)>& apply, bool readsData)
{
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  // Notices are gathered while FChartsLock is held and sent by PostAll only after the block has
  // released it.
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const std::optional<T> old = read();
    if (!old)
      return false;
    if (*old == value)
      return true;
    // Do, undo and redo run this same step and differ only in the value and in where the notices
    // go. It captures by copy, apply included, because the history keeps it after this call has
    // returned.
    const auto step = [this, source, apply, readsData](const T& to, TPosts& into) {
      apply(to);
      // Resolved at each run, not once, so an undo or redo addresses what the handle stands for at
      // that time.
      const TDeverirHandle target = Resolve(source);
      PostPropertyChanged(into, target);
      into.push_back({readsData ? DataSourceSamplingPost : DataSourceSettingPost, target, {}, nullptr});
    };
    step(value, posts);
    // Undo and redo post to FSink, since the local list of posts is gone when they run.
    FHistory.Record({[this, step, old = *old] { step(old, *FSink); }, [this, step, value] { step(value, *FSink); }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

bool TChartsWorkspaceService::SetSampling(TDeverirHandle source, const TSampling& sampling)
{
  // Size and rate need to be usable only when a mode samples, but may not lie outside their ranges
  // even then. Mode All with size 0 and rate 0 passes; another mode by size with size 0 is
  // refused. The rate test is written as a negation so that NaN fails it too.
  const bool sampled = sampling.Mode != TSamplingMode::All;
  const bool usable =
    sampling.Unit == TSamplingUnit::Size ? sampling.Size >= 1 : sampling.Rate > 0 && sampling.Rate <= 100;
  if ((sampled && !usable) || sampling.Size < 0 || !(sampling.Rate >= 0 && sampling.Rate <= 100))
    return false;
  // FChartsLock is held when read and apply run.
  const auto definitionOf = [this](TDeverirHandle object) -> TDataSource* {
    const auto it = FDefinitions.find(object);
    return it == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&it->second);
  };
  return EditDataSourceSetting<TSampling>(
    source, sampling,
    [source, definitionOf]() -> std::optional<TSampling> {
      const TDataSource* definition = definitionOf(source);
      return definition ? std::optional(definition->Sampling) : std::nullopt;
    },
    [this, source, definitionOf](const TSampling& value) {
      // The definition and the object's properties hold the same four values and are written
      // together, so that neither lags behind after an undo.
      const TDeverirHandle target = Resolve(source);
      if (TDataSource* definition = definitionOf(target))
        definition->Sampling = value;
      using namespace DataSourceProp;
      WriteValue(target, SampleMode, int32_t(value.Mode));
      WriteValue(target, SampleUnit, int32_t(value.Unit));
      WriteValue(target, SampleSize, value.Size);
      WriteValue(target, SampleRate, value.Rate);
    },
    true);
}

// Works as SetSampling does, but any text is accepted, and readsData is false because remarks do
// not change which rows are read.
bool TChartsWorkspaceService::SetDataSourceRemarks(TDeverirHandle source, const QString& remarks)
{
  const auto definitionOf = [this](TDeverirHandle object) -> TDataSource* {
    const auto it = FDefinitions.find(object);
    return it == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&it->second);
  };
  return EditDataSourceSetting<QString>(
    source, remarks,
    [source, definitionOf]() -> std::optional<QString> {
      const TDataSource* definition = definitionOf(source);
      return definition ? std::optional(definition->Remarks) : std::nullopt;
    },
    [this, source, definitionOf](const QString& value) {
      const TDeverirHandle target = Resolve(source);
      if (TDataSource* definition = definitionOf(target))
        definition->Remarks = value;
      WriteValue(target, DataSourceProp::Remarks, value);
    },
    false);
}

void TChartsWorkspaceService::RereadDataSource(TDeverirHandle source)
{
  for (const TDeverirHandle chart : Objects(ChartsProp::Charts))
    if (ReadHandle(chart, ChartProp::DataSource) == source)
      RereadChangedChart(chart);
  bool previewed = false;
  {
    const std::lock_guard lock(FChartsLock);
    // The lock covers this lookup alone and is released before PreviewState and UpdatePreview are
    // called.
    previewed = FPreviewDatasets.count(source) > 0;
  }
  if (previewed) {
    const TPreviewState state = PreviewState(source);
    // Passing the current page and limit back makes the preview read again where the user left it.
    UpdatePreview(source, state.Page, state.UseLimit, state.Limit);
  }
}

} // namespace Engine
