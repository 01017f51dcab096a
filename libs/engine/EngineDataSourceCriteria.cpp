// A data source's filters and sorts: pending in the lists the builders edit, applied to its
// preview on request (EngineChartsFormService.h).
#include "EngineChartsFormService.h"
#include "EngineFilterSorts.h"
#include "EngineObjectStore.h"

namespace Engine {

namespace {

// The list's clipboard text, or the empty list's text for a list that holds nothing yet.
QString AppliedText(const QString& applied, int32_t type)
{
  return applied.isEmpty() ? EmptyFilterSortText(type) : applied;
}

} // namespace

TDeverirHandle TChartsWorkspaceService::CriteriaOwner(TDeverirHandle list)
{
  if (!list)
    return 0;
  for (const TDeverirHandle source : Objects(ChartsProp::DataSources))
    if (ReadHandle(source, DataSourceProp::Filters) == list || ReadHandle(source, DataSourceProp::Sorts) == list)
      return source;
  return 0;
}

bool TChartsWorkspaceService::HasCriteriaPendingChanges(TDeverirHandle source, TDeverirHandle list)
{
  if (!Holds(ChartsProp::DataSources, source) || CriteriaOwner(list) != source)
    return false;
  const bool isFilters = ReadHandle(source, DataSourceProp::Filters) == list;
  const int32_t type = isFilters ? FilterSortType::Filters : FilterSortType::Sorts;
  QString applied;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FAppliedCriteria.find(source); found != FAppliedCriteria.end())
      applied = isFilters ? found->second.FiltersText : found->second.SortsText;
  }
  return FilterSortClipboardText(list) != AppliedText(applied, type);
}

bool TChartsWorkspaceService::HasPendingChangesToApply(TDeverirHandle source)
{
  return HasCriteriaPendingChanges(source, ReadHandle(source, DataSourceProp::Filters)) ||
         HasCriteriaPendingChanges(source, ReadHandle(source, DataSourceProp::Sorts));
}

bool TChartsWorkspaceService::ApplyChanges(TDeverirHandle source)
{
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  const TDeverirHandle filters = ReadHandle(source, DataSourceProp::Filters);
  const TDeverirHandle sorts = ReadHandle(source, DataSourceProp::Sorts);
  TAppliedCriteria applied{FilterSortClipboardText(filters), FilterSortClipboardText(sorts),
                           {ReadFilterConditions(filters).value_or(QList<TFilterCondition>()),
                            ReadSortItems(sorts).value_or(QList<TSortItem>())}};
  {
    const std::lock_guard lock(FChartsLock);
    FAppliedCriteria[source] = std::move(applied);
  }
  const TPreviewState state = PreviewState(source);
  // The criteria change which rows there are: the preview starts again at its first page.
  return UpdatePreview(source, 1, state.UseLimit, state.Limit);
}

bool TChartsWorkspaceService::DiscardPendingChanges(TDeverirHandle source)
{
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  TAppliedCriteria applied;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FAppliedCriteria.find(source); found != FAppliedCriteria.end())
      applied = found->second;
  }
  return ReplaceFilterSortItems(AppliedText(applied.FiltersText, FilterSortType::Filters),
                                ReadHandle(source, DataSourceProp::Filters)) &&
         ReplaceFilterSortItems(AppliedText(applied.SortsText, FilterSortType::Sorts),
                                ReadHandle(source, DataSourceProp::Sorts));
}

std::optional<QString> TChartsWorkspaceService::CriteriaListError(TDeverirHandle list)
{
  const TDeverirHandle source = CriteriaOwner(list);
  if (!source)
    return std::nullopt;
  const auto shown = Find<TPreviewDatasetItem>(PreviewDataset(source));
  if (!shown)
    return QString();
  TFilterContext context;
  for (int32_t column = 0; column < shown->Dataset.ColumnCount(); ++column)
    context.Columns << shown->Dataset.FieldName(column);
  if (const auto conditions = ReadFilterConditions(list))
    return FilterWhereClause(*conditions, context).Error;
  if (const auto items = ReadSortItems(list))
    return SortOrderByClause(*items, context).Error;
  return QString();
}

} // namespace Engine
