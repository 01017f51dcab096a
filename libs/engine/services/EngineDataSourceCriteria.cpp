// A data source's filters, sorts and projection, and a chart's data filter, display filter and
// sort: pending in the lists the builders edit, applied to the preview or the chart's statement
// on request (EngineChartsFormService.h).
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "model/EngineExpressions.h"
#include "query/EngineDatasets.h"
#include "query/EngineFilterApply.h"
#include "query/EnginePipelineJoins.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <algorithm>
#include <iterator>
#include <tuple>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr int32_t CriteriaProperties[] = {DataSourceProp::Filters, DataSourceProp::Sorts, DataSourceProp::Projections};
constexpr int32_t ChartCriteriaProperties[] = {ChartProp::Filters, ChartProp::HavingFilters, ChartProp::Sorts};

// Whether the list is one of the object's own criteria lists: asked of the object alone, so that
// a question about every chart of a workspace does not walk every chart each time.
template <size_t Count>
bool HoldsCriteriaList(TDeverirHandle owner, TDeverirHandle list, const int32_t (&properties)[Count])
{
  return list && std::any_of(std::begin(properties), std::end(properties),
                             [&](int32_t property) { return ReadHandle(owner, property) == list; });
}

// A projection list's include/exclude choice and "_id" switch, which its clipboard text leaves
// out, as a first line before that text.
QString ProjectionChoiceLine(TDeverirHandle list)
{
  return QString::number(ReadPlain<int32_t>(list, FilterSortProp::ProjectionType).value_or(0)) + u' ' +
         QString::number(ReadPlain<bool>(list, FilterSortProp::ExcludeUnderScoreID).value_or(false) ? 1 : 0) +
         u'\n';
}

// What a list holds as one text: its clipboard text, after the choice line for a projection.
QString CriteriaText(TDeverirHandle list)
{
  const QString items = FilterSortClipboardText(list);
  return ObjectTypeOf(list) == ObjectTypeNumber::Projections ? ProjectionChoiceLine(list) + items : items;
}

// The text of a list as applied, or the empty list's text for a list that was never applied.
QString AppliedText(const QString& applied, int32_t type)
{
  if (!applied.isEmpty())
    return applied;
  const QString empty = EmptyFilterSortText(type);
  return type == ObjectTypeNumber::Projections ? u"0 0\n"_s + empty : empty;
}

// Puts a text CriteriaText made back into the list; false, with the items unchanged, for a text
// that does not fit it.
bool RestoreCriteriaText(const QString& text, TDeverirHandle list)
{
  if (ObjectTypeOf(list) != ObjectTypeNumber::Projections)
    return ReplaceFilterSortItems(text, list);
  const qsizetype lineEnd = text.indexOf(u'\n');
  const QStringList choice = text.left(lineEnd).split(u' ');
  if (lineEnd < 0 || choice.size() != 2 || !ReplaceFilterSortItems(text.mid(lineEnd + 1), list))
    return false;
  TObjectWriter writer(list);
  writer.Set(FilterSortProp::ProjectionType, choice.at(0).toInt());
  writer.Set(FilterSortProp::ExcludeUnderScoreID, choice.at(1) == u"1"_s);
  return true;
}

} // namespace

TDeverirHandle TChartsWorkspaceService::CriteriaOwner(TDeverirHandle list)
{
  if (!list)
    return 0;
  for (const TDeverirHandle source : Objects(ChartsProp::DataSources))
    for (const int32_t property : CriteriaProperties)
      if (ReadHandle(source, property) == list)
        return source;
  for (const TDeverirHandle chart : Objects(ChartsProp::Charts))
    for (const int32_t property : ChartCriteriaProperties)
      if (ReadHandle(chart, property) == list)
        return chart;
  return 0;
}

bool TChartsWorkspaceService::HasCriteriaPendingChanges(TDeverirHandle source, TDeverirHandle list)
{
  if (Holds(ChartsProp::Charts, source)) {
    if (!HoldsCriteriaList(source, list, ChartCriteriaProperties))
      return false;
    const TAppliedChartCriteria applied = AppliedChartCriteria(source);
    const QString& text = list == ReadHandle(source, ChartProp::Filters)         ? applied.FiltersText
                          : list == ReadHandle(source, ChartProp::HavingFilters) ? applied.HavingFiltersText
                                                                                 : applied.SortsText;
    return CriteriaText(list) != AppliedText(text, ObjectTypeOf(list));
  }
  if (!Holds(ChartsProp::DataSources, source) || !HoldsCriteriaList(source, list, CriteriaProperties))
    return false;
  const int32_t type = ObjectTypeOf(list);
  QString applied;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FAppliedCriteria.find(source); found != FAppliedCriteria.end())
      applied = type == ObjectTypeNumber::Filters ? found->second.FiltersText
                : type == ObjectTypeNumber::Sorts ? found->second.SortsText
                                                  : found->second.ProjectionsText;
  }
  return CriteriaText(list) != AppliedText(applied, type);
}

bool TChartsWorkspaceService::HasPendingChangesToApply(TDeverirHandle source)
{
  if (Holds(ChartsProp::Charts, source))
    return std::any_of(std::begin(ChartCriteriaProperties), std::end(ChartCriteriaProperties),
                       [&](int32_t property) { return HasCriteriaPendingChanges(source, ReadHandle(source, property)); });
  for (const int32_t property : CriteriaProperties)
    if (HasCriteriaPendingChanges(source, ReadHandle(source, property)))
      return true;
  return false;
}

bool TChartsWorkspaceService::ApplyChanges(TDeverirHandle source)
{
  if (Holds(ChartsProp::Charts, source))
    return ApplyChartCriteria(source);
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  const TDeverirHandle filters = ReadHandle(source, DataSourceProp::Filters);
  const TDeverirHandle sorts = ReadHandle(source, DataSourceProp::Sorts);
  const TDeverirHandle projections = ReadHandle(source, DataSourceProp::Projections);
  TAppliedCriteria applied{CriteriaText(filters), CriteriaText(sorts), CriteriaText(projections),
                           {ReadFilterConditions(filters).value_or(QList<TFilterCondition>()),
                            ReadSortItems(sorts).value_or(QList<TSortItem>()),
                            ReadProjectionItems(projections).value_or(TProjectionItems())}};
  {
    const std::lock_guard lock(FChartsLock);
    FAppliedCriteria[source] = std::move(applied);
  }
  // What was pending is applied now.
  NotificationPostToContext(Context(), "ChartsObjectDirtyStatusChanged", source, nullptr);
  const TPreviewState state = PreviewState(source);
  // The criteria change which rows there are: the preview starts again at its first page.
  return UpdatePreview(source, 1, state.UseLimit, state.Limit);
}

bool TChartsWorkspaceService::DiscardPendingChanges(TDeverirHandle source)
{
  if (Holds(ChartsProp::Charts, source))
    return DiscardChartCriteria(source);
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
    if (list)
      restored = RestoreCriteriaText(AppliedText(*text, ObjectTypeOf(list)), list) && restored;
  }
  NotificationPostToContext(Context(), "ChartsObjectDirtyStatusChanged", source, nullptr);
  return restored;
}

std::optional<QString> TChartsWorkspaceService::CriteriaListError(TDeverirHandle list)
{
  const TDeverirHandle source = CriteriaOwner(list);
  if (!source)
    return std::nullopt;
  if (Holds(ChartsProp::Charts, source))
    return ChartCriteriaListError(source, list);
  const auto shown = Find<TPreviewDatasetItem>(PreviewDataset(source));
  if (!shown)
    return QString();
  TFilterContext context;
  context.Columns = shown->SourceColumns;
  context.Parameters = SourceRequest(source).Source.Parameters;
  if (const auto conditions = ReadFilterConditions(list))
    return FilterWhereClause(*conditions, context).Error;
  if (const auto items = ReadSortItems(list))
    return SortOrderByClause(*items, context).Error;
  if (const auto projection = ReadProjectionItems(list))
    return ProjectionColumns(*projection, context).Error;
  return QString();
}

QString TChartsWorkspaceService::DataSourceSampleValues(TDeverirHandle source, const QString& column, int32_t limit,
                                                       QStringList& values, const std::atomic<bool>* cancel)
{
  values.clear();
  const TSourceRequest request = SourceRequest(source);
  QString error = request.Error;
  // A pipeline data source's values come from its documents, read from its folder of collections.
  if (error.isEmpty() && request.Source.Kind == TChartNodeKind::Pipeline) {
    TDistinctValues read = PipelineDistinctValues(request.Source, request.Connection.DatabasePath, column, limit, cancel);
    values = std::move(read.Values);
    error = read.Error;
  } else if (error.isEmpty()) {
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

TChartsWorkspaceService::TAppliedChartCriteria TChartsWorkspaceService::AppliedChartCriteria(TDeverirHandle chart)
{
  const std::lock_guard lock(FChartsLock);
  const auto found = FAppliedChartCriteria.find(chart);
  return found == FAppliedChartCriteria.end() ? TAppliedChartCriteria() : found->second;
}

void TChartsWorkspaceService::RestoreChartLists(TDeverirHandle chart, const TAppliedChartCriteria& applied,
                                                TPosts& posts)
{
  const std::pair<const QString*, int32_t> texts[] = {{&applied.FiltersText, ChartProp::Filters},
                                                      {&applied.HavingFiltersText, ChartProp::HavingFilters},
                                                      {&applied.SortsText, ChartProp::Sorts}};
  for (const auto& [text, property] : texts)
    if (const TDeverirHandle list = ReadHandle(chart, property))
      RestoreCriteriaText(AppliedText(*text, ObjectTypeOf(list)), list);
  // The designer binds its bars to the lists again; the bars do not open.
  posts.push_back({"ChartsSQLCriteriaChanged", chart, {std::byte{0}}, nullptr});
}

bool TChartsWorkspaceService::ApplyChartCriteria(TDeverirHandle chart)
{
  const TDeverirHandle filters = ReadHandle(chart, ChartProp::Filters);
  const TDeverirHandle havingFilters = ReadHandle(chart, ChartProp::HavingFilters);
  const TDeverirHandle sorts = ReadHandle(chart, ChartProp::Sorts);
  TAppliedChartCriteria made{CriteriaText(filters), CriteriaText(havingFilters), CriteriaText(sorts),
                             {ReadFilterConditions(filters).value_or(QList<TFilterCondition>()),
                              ReadFilterConditions(havingFilters).value_or(QList<TFilterCondition>()),
                              ReadSortItems(sorts).value_or(QList<TSortItem>())}};
  // Texts of lists that were never applied and hold nothing are the empty lists' texts: the same.
  const TAppliedChartCriteria before = AppliedChartCriteria(chart);
  const auto normal = [](const TAppliedChartCriteria& criteria, TDeverirHandle f, TDeverirHandle h, TDeverirHandle s) {
    return std::tuple{AppliedText(criteria.FiltersText, ObjectTypeOf(f)),
                      AppliedText(criteria.HavingFiltersText, ObjectTypeOf(h)),
                      AppliedText(criteria.SortsText, ObjectTypeOf(s))};
  };
  if (normal(before, filters, havingFilters, sorts) == normal(made, filters, havingFilters, sorts))
    return true;
  return EditChartSetting<TAppliedChartCriteria>(
    chart, made,
    [this](TDeverirHandle target) {
      const auto found = FAppliedChartCriteria.find(target);
      return found == FAppliedChartCriteria.end() ? TAppliedChartCriteria() : found->second;
    },
    [this](TDeverirHandle target, const TAppliedChartCriteria& value, TPosts& posts) {
      FAppliedChartCriteria[target] = value;
      RestoreChartLists(target, value, posts);
      PostChartSetting(target, posts);
    });
}

bool TChartsWorkspaceService::DiscardChartCriteria(TDeverirHandle chart)
{
  TPosts posts;
  RestoreChartLists(chart, AppliedChartCriteria(chart), posts);
  PostAll(posts);
  return true;
}

std::optional<QString> TChartsWorkspaceService::ChartCriteriaListError(TDeverirHandle chart, TDeverirHandle list)
{
  const TChartDataRequest request = ChartDataRequest(chart);
  if (!request.Error.isEmpty())
    return QString();
  TFilterContext context;
  context.Kind = request.Connection.Kind;
  context.Parameters = request.Query.Source.Parameters;
  if (list == ReadHandle(chart, ChartProp::Filters)) {
    // The data source's fields as the field tree read them last; before that, any name (the
    // statement's own check of the columns refuses one that is none).
    {
      const std::lock_guard lock(FChartsLock);
      if (const auto known = FSourceFields.find(ReadHandle(chart, ChartProp::DataSource));
          known != FSourceFields.end())
        for (const auto& field : known->second)
          context.Columns.append(field.first);
    }
    const QList<TFilterCondition> conditions = ReadFilterConditions(list).value_or(QList<TFilterCondition>());
    if (context.Columns.isEmpty())
      return QString();
    return FilterWhereClause(conditions, context).Error;
  }
  context.Columns = request.Query.FieldNames;
  if (const auto conditions = ReadFilterConditions(list))
    return FilterWhereClause(*conditions, context).Error;
  if (const auto items = ReadSortItems(list))
    return SortOrderByClause(*items, context).Error;
  return QString();
}

std::vector<std::pair<QString, int32_t>> TChartsWorkspaceService::ChartBarFields(TDeverirHandle chart,
                                                                                bool sourceFields)
{
  std::vector<std::pair<QString, int32_t>> fields;
  if (!Holds(ChartsProp::Charts, chart))
    return fields;
  if (sourceFields) {
    const TDeverirHandle source = ReadHandle(chart, ChartProp::DataSource);
    TObjectList objects;
    if (!source || !DataSourceFields(source, 0, objects).isEmpty())
      return fields;
    for (const TDeverirHandle field : objects)
      fields.emplace_back(ReadText(field, ChartFieldProp::Name),
                          ReadPlain<int32_t>(field, ChartFieldProp::FieldType).value_or(0));
    return fields;
  }
  // The chart's fields its read has (not those its data source lacks): the dimensions keep their
  // source field's type (a chart's own field holds none) unless they group by a part of its dates,
  // the measures are numbers unless they take a value as it stands.
  for (const int32_t list : {ChartProp::Dimensions, ChartProp::Measures})
    for (const TDeverirHandle field : ReadChildren(chart, list)) {
      if (!MissingFieldError(field).value_or(QString()).isEmpty())
        continue;
      const auto aggregate = TChartsAggregateType(ReadPlain<int32_t>(field, ChartFieldProp::AggregateType).value_or(0));
      const bool counted = list == ChartProp::Measures && aggregate != TChartsAggregateType::First &&
                           aggregate != TChartsAggregateType::Last && aggregate != TChartsAggregateType::None;
      const TChartsFieldType type = counted                     ? TChartsFieldType::Double
                                    : GroupsByDatePart(aggregate) ? TChartsFieldType::Default
                                                                  : ChartFieldSourceType(chart, field);
      fields.emplace_back(ReadText(field, ChartFieldProp::Name), int32_t(type));
    }
  return fields;
}

// --- Entries of the chart's bars ----------------------------------------------------------------

namespace {

std::shared_ptr<TChartsWorkspaceService> BarService(TDeverirHandle context, TDeverirHandle service,
                                                    TDeverirHandle chart)
{
  auto found = FindChartsWorkspaceService(service);
  return found && found->Context() == context && found->Holds(ChartsProp::Charts, chart) ? found : nullptr;
}

// The fields as a text vector with the type codes beside them, and as many empty sub-infos.
void HandOutBarFields(const std::vector<std::pair<QString, int32_t>>& fields, TDeverirHandle* names,
                      TDeverirHandle* types, TDeverirHandle* subInfos = nullptr)
{
  if (names)
    *names = StrVectorCreate();
  if (types)
    *types = IntVectorCreate();
  if (subInfos)
    *subInfos = StrVectorCreate();
  for (const auto& [name, type] : fields) {
    if (names)
      StrVectorAppend(*names, name.toUtf8().constData());
    if (types)
      IntVectorAppend(*types, type);
    if (subInfos)
      StrVectorAppend(*subInfos, "");
  }
}

// The chart's dimensions (aggregates false) or measures (true) among its fields.
std::vector<std::pair<QString, int32_t>> ChartFieldsOf(TChartsWorkspaceService& service, TDeverirHandle chart,
                                                       bool aggregates)
{
  std::vector<std::pair<QString, int32_t>> all = service.ChartBarFields(chart, false);
  const auto children = ReadChildren(chart, ChartProp::Dimensions);
  const auto dimensions = size_t(std::count_if(children.begin(), children.end(), [&](TDeverirHandle field) {
    return service.MissingFieldError(field).value_or(QString()).isEmpty();
  }));
  const auto split = all.begin() + qsizetype(std::min(dimensions, all.size()));
  return aggregates ? std::vector(split, all.end()) : std::vector(all.begin(), split);
}

} // namespace

void ChartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                       TDeverirHandle* types)
{
  if (const auto service = BarService(context, hCMFormService, hChartsChart))
    HandOutBarFields(service->ChartBarFields(hChartsChart, true), names, types);
}

void ChartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                             TDeverirHandle* types)
{
  if (const auto service = BarService(context, hCMFormService, hChartsChart))
    HandOutBarFields(service->ChartBarFields(hChartsChart, false), names, types);
}

void ChartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                     TDeverirHandle* types, TDeverirHandle* subInfos)
{
  if (const auto service = BarService(context, hCMFormService, hChartsChart))
    HandOutBarFields(ChartFieldsOf(*service, hChartsChart, false), names, types, subInfos);
}

void ChartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                              TDeverirHandle* types, TDeverirHandle* subInfos)
{
  if (const auto service = BarService(context, hCMFormService, hChartsChart))
    HandOutBarFields(ChartFieldsOf(*service, hChartsChart, true), names, types, subInfos);
}

namespace {

// The chart field types the chart's bars give a field of that name: as a field of the data source
// (the data filter) and as a field of the chart (the display filter and the sort).
QList<int32_t> BarFieldTypes(TChartsWorkspaceService& service, TDeverirHandle chart, const QString& name)
{
  QList<int32_t> types;
  for (const bool sourceFields : {true, false})
    for (const auto& [field, type] : service.ChartBarFields(chart, sourceFields))
      if (field == name && !types.contains(type))
        types << type;
  return types;
}

bool IsParameterIdentifier(TChartsWorkspaceService& service, const QString& text)
{
  const TObjectList parameters = service.Objects(ChartsProp::Parameters);
  return std::any_of(parameters.begin(), parameters.end(), [&text](TDeverirHandle parameter) {
    return ParameterIdentifierText(ReadText(parameter, ParameterProp::Name)) == text;
  });
}

// The value in the form the chart's read binds, by the first type of the field that reads it; a
// parameter's identifier stands for the parameter's value and stays. Nullopt when no type of the
// field reads it; a field the bars do not offer takes any value as it stands.
std::optional<QString> RawBarValue(TChartsWorkspaceService& service, TDeverirHandle chart, const QString& field,
                                   const QString& value)
{
  const QList<int32_t> types = BarFieldTypes(service, chart, field);
  if (types.isEmpty() || IsParameterIdentifier(service, value.trimmed()))
    return value;
  for (const int32_t type : types)
    if (std::optional<QString> raw = RawFilterValue(DatasetFieldTypeOf(TChartsFieldType(type)), value))
      return raw;
  return std::nullopt;
}

} // namespace

// A value typed in a bar suits its field when the field's type reads it (each item of a list).
uint8_t ChartsWorkspaceFormIsValidDisplayData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                              const char* displayData, uint8_t isList)
{
  const auto service = BarService(context, hCMFormService, hChartsChart);
  if (!service || !fieldFullDisplayName || !displayData)
    return 1;
  const QString field = QString::fromUtf8(fieldFullDisplayName);
  const QString text = QString::fromUtf8(displayData);
  const QStringList values = isList ? SplitFilterValueList(text) : QStringList{text};
  return std::all_of(values.begin(), values.end(),
                     [&](const QString& value) { return RawBarValue(*service, hChartsChart, field, value).has_value(); })
           ? 1
           : 0;
}

// The value typed in a bar in the form the chart's read binds (a date as yyyy-MM-dd); a value its
// field's type does not read comes back as it is.
void ChartsWorkspaceFormConvertToRawData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                         const char* displayData, char** result)
{
  if (!result)
    return;
  const QString text = displayData ? QString::fromUtf8(displayData) : QString();
  const auto service = BarService(context, hCMFormService, hChartsChart);
  const QString raw = service && fieldFullDisplayName
                        ? RawBarValue(*service, hChartsChart, QString::fromUtf8(fieldFullDisplayName), text)
                            .value_or(text)
                        : text;
  *result = raw.isEmpty() ? nullptr : DuplicateText(raw.toUtf8());
}

// The bars write their rows into the chart's own lists: what they saved stays pending there
// until it is applied, so saving has nothing more to move.
void ChartsWorkspaceFormChartSaveFilters(TDeverirHandle, TDeverirHandle, TDeverirHandle) {}
void ChartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle, TDeverirHandle, TDeverirHandle) {}
void ChartsWorkspaceFormChartSaveSorts(TDeverirHandle, TDeverirHandle, TDeverirHandle) {}

} // namespace Engine
