// A data source's filters, sorts and projection: pending in the lists the builders edit, applied
// to its preview on request (EngineChartsFormService.h).
#include "EngineChartsFormService.h"
#include "EngineFilterSorts.h"
#include "EngineObjectStore.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// CriteriaOwner and HasPendingChangesToApply both walk this table: a list property missing from it
// would have no owner, and so would never count as pending.
constexpr int32_t CriteriaProperties[] = {DataSourceProp::Filters, DataSourceProp::Sorts, DataSourceProp::Projections};

// A projection list's include/exclude choice and "_id" switch, which its clipboard text leaves
// out, as a first line before that text.
QString ProjectionChoiceLine(TDeverirHandle list)
{
  // A type of 1 with the switch on gives "1 1" and a line end. A property that cannot be read
  // counts as 0, so a list with neither set gives "0 0", the line AppliedText puts before an empty
  // projection.
  return QString::number(ReadPlain<int32_t>(list, FilterSortProp::ProjectionType).value_or(0)) + u' ' +
         QString::number(ReadPlain<bool>(list, FilterSortProp::ExcludeUnderScoreID).value_or(false) ? 1 : 0) +
         u'\n';
}

// What a list holds as one text: its clipboard text, after the choice line for a projection.
QString CriteriaText(TDeverirHandle list)
{
  const QString items = FilterSortClipboardText(list);
  return ObjectTypeOf(list) == FilterSortType::Projections ? ProjectionChoiceLine(list) + items : items;
}

// The text of a list as applied, or the empty list's text for a list that was never applied.
QString AppliedText(const QString& applied, int32_t type)
{
  // Empty means nothing was recorded for this list, so it is compared with, or put back to, a list
  // without items.
  if (!applied.isEmpty())
    return applied;
  const QString empty = EmptyFilterSortText(type);
  // The line must equal what ProjectionChoiceLine writes for the defaults; otherwise an untouched
  // projection list would show as pending.
  return type == FilterSortType::Projections ? u"0 0\n"_s + empty : empty;
}

// Puts a text CriteriaText made back into the list; false, with the items unchanged, for a text
// that does not fit it.
bool RestoreCriteriaText(const QString& text, TDeverirHandle list)
{
  if (ObjectTypeOf(list) != FilterSortType::Projections)
    return ReplaceFilterSortItems(text, list);
  const qsizetype lineEnd = text.indexOf(u'\n');
  const QStringList choice = text.left(lineEnd).split(u' ');
  // The order matters: the items are replaced only once the first line has proved to be two words,
  // and the choice below is written only once the items were accepted. A text such as "1 0"
  // without a line end is refused before anything is touched.
  if (lineEnd < 0 || choice.size() != 2 || !ReplaceFilterSortItems(text.mid(lineEnd + 1), list))
    return false;
  TObjectWriter writer(list);
  writer.Set(FilterSortProp::ProjectionType, choice.at(0).toInt());
  writer.Set(FilterSortProp::ExcludeUnderScoreID, choice.at(1) == u"1"_s);
  return true;
}

} // namespace

// Searches the three lists of every data source for this handle. Nil is turned away first, as it
// would otherwise match a source whose property reads as nil.
TDeverirHandle TChartsWorkspaceService::CriteriaOwner(TDeverirHandle list)
{
  if (!list)
    return 0;
  for (const TDeverirHandle source : Objects(ChartsProp::DataSources))
    for (const int32_t property : CriteriaProperties)
      if (ReadHandle(source, property) == list)
        return source;
  return 0;
}

// Pending is decided by comparing texts, not by tracking edits: a condition added and then removed
// again leaves the list as applied, hence not pending. The list must belong to the given source,
// or the answer is false.
bool TChartsWorkspaceService::HasCriteriaPendingChanges(TDeverirHandle source, TDeverirHandle list)
{
  if (!Holds(ChartsProp::DataSources, source) || CriteriaOwner(list) != source)
    return false;
  const int32_t type = ObjectTypeOf(list);
  QString applied;
  {
    // The lock covers only copying the recorded text; the list itself is read after it is
    // released.
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FAppliedCriteria.find(source); found != FAppliedCriteria.end())
      applied = type == FilterSortType::Filters ? found->second.FiltersText
                : type == FilterSortType::Sorts ? found->second.SortsText
                                                : found->second.ProjectionsText;
  }
  return CriteriaText(list) != AppliedText(applied, type);
}

// A property without a list does not count as pending, since a nil list has no owner.
bool TChartsWorkspaceService::HasPendingChangesToApply(TDeverirHandle source)
{
  for (const int32_t property : CriteriaProperties)
    if (HasCriteriaPendingChanges(source, ReadHandle(source, property)))
      return true;
  return false;
}

// Records the lists as they stand now, then reads the preview again. The texts are what
// HasCriteriaPendingChanges compares with and DiscardPendingChanges puts back; the conditions,
// sort items and projection items are kept beside them in parsed form. The result is that of
// UpdatePreview.
bool TChartsWorkspaceService::ApplyChanges(TDeverirHandle source)
{
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  const TDeverirHandle filters = ReadHandle(source, DataSourceProp::Filters);
  const TDeverirHandle sorts = ReadHandle(source, DataSourceProp::Sorts);
  const TDeverirHandle projections = ReadHandle(source, DataSourceProp::Projections);
  // A list that cannot be read as its kind is recorded as holding no criteria.
  TAppliedCriteria applied{CriteriaText(filters), CriteriaText(sorts), CriteriaText(projections),
                           {ReadFilterConditions(filters).value_or(QList<TFilterCondition>()),
                            ReadSortItems(sorts).value_or(QList<TSortItem>()),
                            ReadProjectionItems(projections).value_or(TProjectionItems())}};
  {
    // The block ends the lock before the preview is asked for its state and updated.
    const std::lock_guard lock(FChartsLock);
    FAppliedCriteria[source] = std::move(applied);
  }
  const TPreviewState state = PreviewState(source);
  // The criteria change which rows there are: the preview starts again at its first page.
  return UpdatePreview(source, 1, state.UseLimit, state.Limit);
}

// Puts the texts of the last ApplyChanges back into the lists. For a source that was never applied
// the texts are empty, which AppliedText turns into the empty list's text, so its lists are
// cleared.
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
  const std::pair<const QString*, int32_t> texts[] = {{&applied.FiltersText, DataSourceProp::Filters},
                                                      {&applied.SortsText, DataSourceProp::Sorts},
                                                      {&applied.ProjectionsText, DataSourceProp::Projections}};
  bool restored = true;
  for (const auto& [text, property] : texts) {
    const TDeverirHandle list = ReadHandle(source, property);
    // The restore stands before the && so that it runs for each list even after an earlier one
    // failed.
    if (list)
      restored = RestoreCriteriaText(AppliedText(*text, ObjectTypeOf(list)), list) && restored;
  }
  return restored;
}

// Three kinds of answer: nothing for a list that no data source owns, an empty text when there is
// no error to show, otherwise the reason.
std::optional<QString> TChartsWorkspaceService::CriteriaListError(TDeverirHandle list)
{
  const TDeverirHandle source = CriteriaOwner(list);
  if (!source)
    return std::nullopt;
  const auto shown = Find<TPreviewDatasetItem>(PreviewDataset(source));
  // Without a preview there are no columns to check the criteria against, so no error is reported.
  if (!shown)
    return QString();
  TFilterContext context;
  context.Columns = shown->SourceColumns;
  // The list's kind is not asked for: the first reader that accepts the list decides which clause
  // is built, and only that clause's error is used.
  if (const auto conditions = ReadFilterConditions(list))
    return FilterWhereClause(*conditions, context).Error;
  if (const auto items = ReadSortItems(list))
    return SortOrderByClause(*items, context).Error;
  if (const auto projection = ReadProjectionItems(list))
    return ProjectionColumns(*projection, context).Error;
  return QString();
}

QString TChartsWorkspaceService::DataSourceSampleValues(TDeverirHandle source, const QString& column, int32_t limit,
                                                       QStringList& values)
{
  values.clear();
  const TSourceRequest request = SourceRequest(source);
  QString error = request.Error;
  if (error.isEmpty()) {
    // The lease lives in this block, so the connection is given back before ReportError runs. When
    // no lease is had, the reason is in error, which Acquire fills.
    TConnectionPool::TLease lease = FConnectionPool.Acquire(request.Connection, error);
    if (lease) {
      TDistinctValues read = ReadDistinctValues(lease.Executor(), request.Source, column, limit);
      values = std::move(read.Values);
      error = read.Error;
    }
  }
  if (!error.isEmpty())
    ReportError(error);
  return error;
}

} // namespace Engine
