// A chart's data source chosen anew: the chart keeps its fields, marks those the new source
// lacks and reads its data from the fields the source has; and the field list of a data source
// as the chart designer's field tree shows it.
#include "services/EngineChartsFormService.h"

#include "store/EngineCallbacks.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace Engine {

// Builds a copy of the chart holding just the fields the predicate accepts, and renumbers whatever
// refers to them by position. The predicate runs twice for an accepted field, so it must give the
// same answer both times. It is handed references to the original chart's own elements, which
// ChartOfLines needs because it tells fields apart by address.
TChart ChartWithFields(const TChart& chart, const std::function<bool(const TChartField&)>& keeps)
{
  TChart kept = chart;
  // Where each field of the chart stands among the kept ones; -1 for a field left out.
  const auto keep = [&](const std::vector<TChartField>& fields, std::vector<TChartField>& into) {
    // With measures A, B, C and B refused, this becomes {0, -1, 1}: a having filter on measure 2
    // moves to 1, and one on measure 1 is dropped.
    std::vector<int32_t> at;
    into.clear();
    for (const TChartField& field : fields) {
      at.push_back(keeps(field) ? int32_t(into.size()) : -1);
      if (keeps(field))
        into.push_back(field);
    }
    return at;
  };
  const std::vector<int32_t> dimensionAt = keep(chart.Dimensions, kept.Dimensions);
  const std::vector<int32_t> measureAt = keep(chart.Measures, kept.Measures);
  // An index outside the original list also gives -1, so a filter or sort that pointed at nothing
  // is dropped with those of the refused fields.
  const auto moved = [](const std::vector<int32_t>& at, int32_t index) {
    return index >= 0 && size_t(index) < at.size() ? at[size_t(index)] : -1;
  };
  kept.HavingFilters.clear();
  for (TWorkspaceChartFilter filter : chart.HavingFilters)
    if ((filter.Measure = moved(measureAt, filter.Measure)) >= 0)
      kept.HavingFilters.push_back(filter);
  // A sort's index counts into the measures or the dimensions depending on IsMeasure, so each kind
  // needs its own position table.
  kept.Sorts.clear();
  for (TWorkspaceChartSort sort : chart.Sorts)
    if ((sort.Index = moved(sort.IsMeasure ? measureAt : dimensionAt, sort.Index)) >= 0)
      kept.Sorts.push_back(sort);
  return kept;
}

// A field with no source column behind it can't be missing, so it stays. Having filters and sorts
// on a removed field go with it, through ChartWithFields.
TChart ChartWithoutMissingFields(const TChart& chart, const std::set<QString>& missing)
{
  if (missing.empty())
    return chart;
  TChart kept = ChartWithFields(
    chart, [&](const TChartField& field) { return field.Field.isEmpty() || missing.count(field.Field) == 0; });
  // These filters name their column by text rather than by position, so ChartWithFields has copied
  // them unchanged and they are dropped here.
  std::erase_if(kept.Filters, [&](const TWorkspaceChartFilter& filter) { return missing.count(filter.Field) > 0; });
  return kept;
}

// Splits off the line part of a combined bar and line chart: the first dimension with the line
// measures alone. With dimensions Month and Region, Sales as bars and Margin on the line shelf,
// the result is Margin by Month. It gives nothing for other chart types or when there are fewer
// than two dimensions.
std::optional<TChart> ChartOfLines(const TChart& chart)
{
  const bool barsAndLines = chart.Type == ChartsChartBarAndLine || chart.Type == ChartsChartStackedBarAndLine;
  if (!barsAndLines || chart.Dimensions.size() < 2)
    return std::nullopt;
  std::vector<const TChartField*> lines;
  for (const TChartField& measure : chart.Measures)
    if (measure.Shelf == TChartShelf::LineValue)
      lines.push_back(&measure);
  // Without a measure on the line shelf the last of several measures is the line.
  if (lines.empty() && chart.Measures.size() >= 2)
    lines.push_back(&chart.Measures.back());
  // If every measure is a line there are no bars to separate them from, so there is no second
  // chart.
  if (lines.empty() || lines.size() == chart.Measures.size())
    return std::nullopt;
  const TChartField* category = &chart.Dimensions.front();
  // Comparing addresses instead of names keeps two measures on the same column apart.
  TChart kept = ChartWithFields(chart, [&](const TChartField& field) {
    return &field == category || std::find(lines.begin(), lines.end(), &field) != lines.end();
  });
  // The bars' groups decide which categories show: the lines' points are looked up among them.
  kept.Limit = 0;
  return kept;
}

namespace {

// The conditions without those on a field gone (a group keeps its other conditions).
QList<TFilterCondition> ConditionsWithout(const QList<TFilterCondition>& conditions,
                                          const std::function<bool(const QString&)>& gone)
{
  QList<TFilterCondition> kept;
  for (TFilterCondition condition : conditions) {
    // The group test comes first, so a group is never dropped for its own field name. A group that
    // loses all its conditions stays, with an empty list.
    if (condition.Criteria == FilterCriteria::Group)
      condition.Children = ConditionsWithout(condition.Children, gone);
    else if (gone(condition.FieldName))
      continue;
    kept.push_back(condition);
  }
  return kept;
}

// The source fields the conditions name, their groups' included.
void CollectConditionFields(const QList<TFilterCondition>& conditions, std::set<QString>& fields)
{
  // Conditions without a field name are skipped; otherwise the empty name would be looked up among
  // the source's columns like a real one.
  for (const TFilterCondition& condition : conditions) {
    if (condition.Criteria == FilterCriteria::Group)
      CollectConditionFields(condition.Children, fields);
    else if (!condition.FieldName.isEmpty())
      fields.insert(condition.FieldName);
  }
}

} // namespace

// Row filters name source columns, while result filters and sorts name the chart's fields, so the
// two are tested differently. If the field "Total" reads the missing column "amount", row
// conditions on "amount" and result conditions on "Total" both go, unless a kept field is also
// called "Total".
TChartBarCriteria BarCriteriaWithoutMissingFields(const TChartBarCriteria& bars, const TChart& chart,
                                                  const std::set<QString>& missing)
{
  if (missing.empty())
    return bars;
  // The names of the chart's fields left out of its read, unless a kept field has the same name.
  std::set<QString> leftOut, kept;
  for (const auto* list : {&chart.Dimensions, &chart.Measures})
    for (const TChartField& field : *list)
      (!field.Field.isEmpty() && missing.count(field.Field) ? leftOut : kept).insert(field.Name);
  const auto columnGone = [&](const QString& name) { return missing.count(name) > 0; };
  const auto fieldGone = [&](const QString& name) { return leftOut.count(name) > 0 && !kept.count(name); };
  // Starts empty, so a member added to TChartBarCriteria has to be carried over here too, or it is
  // lost as soon as a column is missing.
  TChartBarCriteria read;
  read.RowFilters = ConditionsWithout(bars.RowFilters, columnGone);
  read.ResultFilters = ConditionsWithout(bars.ResultFilters, fieldGone);
  for (const TSortItem& sort : bars.ResultSorts)
    if (!fieldGone(sort.FieldName))
      read.ResultSorts.push_back(sort);
  return read;
}

bool TChartsWorkspaceService::SetChartDataSource(TDeverirHandle chart, TDeverirHandle source)
{
  if (!Holds(ChartsProp::Charts, chart) || !Holds(ChartsProp::DataSources, source))
    return false;
  // Choosing the current source again counts as success but records no undo step and posts
  // nothing.
  if (ReadHandle(chart, ChartProp::DataSource) == source)
    return true;
  // The new source's fields are read before the lock is taken: the read waits for its database.
  TObjectList fields;
  if (const QString error = DataSourceFields(source, 0, fields); !error.isEmpty()) {
    PopUpError(error);
    return false;
  }
  // Names are matched exactly, so a column that differs only in case counts as missing.
  std::set<QString> present;
  for (const TDeverirHandle field : fields)
    present.insert(ReadText(field, ChartFieldProp::Name));
  // Declared outside the locked block so that the posts are sent after the lock is released; a
  // receiver may call MissingFieldError, which takes the same lock.
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // The definition is looked up only now, under the lock, since the chart may have changed while
    // the fields were being read.
    const auto found = FDefinitions.find(chart);
    const TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
    if (!definition)
      return false;
    // Worked out afresh from the whole definition, so a field missing from the previous source
    // loses its mark if the new one has it. A chart on "region" and "amount" moved to a source
    // with "region" and "total" gets {"amount"}.
    std::set<QString> missing;
    for (const auto* list : {&definition->Dimensions, &definition->Measures})
      for (const TChartField& field : *list)
        if (!field.Field.isEmpty() && !present.count(field.Field))
          missing.insert(field.Field);
    for (const TWorkspaceChartFilter& filter : definition->Filters)
      if (!present.count(filter.Field))
        missing.insert(filter.Field);
    // The columns the applied data filter bar names, which the chart's read leaves out as well.
    if (const auto applied = FAppliedChartCriteria.find(chart); applied != FAppliedChartCriteria.end()) {
      std::set<QString> barColumns;
      CollectConditionFields(applied->second.Bars.RowFilters, barColumns);
      for (const QString& column : barColumns)
        if (!present.count(column))
          missing.insert(column);
    }
    // The old source and old marks are copied before ApplyChartDataSource overwrites them, because
    // undo has to restore both.
    const TDeverirHandle oldSource = ReadHandle(chart, ChartProp::DataSource);
    const auto oldEntry = FMissingChartFields.find(chart);
    const std::set<QString> oldMissing = oldEntry == FMissingChartFields.end() ? std::set<QString>() : oldEntry->second;
    ApplyChartDataSource(chart, source, missing, posts);
    // The first function undoes and the second redoes. Both carry their missing set by value, so
    // neither reads the database again, and both pass their handles through Resolve when they run,
    // not when they are recorded.
    FHistory.Record(
      {[this, chart, oldSource, oldMissing] {
         ApplyChartDataSource(Resolve(chart), Resolve(oldSource), oldMissing, *FSink);
       },
       [this, chart, source, missing] { ApplyChartDataSource(Resolve(chart), Resolve(source), missing, *FSink); }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// Shared by the first change, undo and redo. It takes no lock itself; SetChartDataSource calls it
// with FChartsLock held. Missing fields are only marked and stay in the definition, which is why
// returning to the old source brings them back.
void TChartsWorkspaceService::ApplyChartDataSource(TDeverirHandle chart, TDeverirHandle source,
                                                   const std::set<QString>& missing, TPosts& posts)
{
  const auto found = FDefinitions.find(chart);
  TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
  if (!definition)
    return;
  // The definition refers to the source by name and the chart object by handle, so both are set
  // together. A null source leaves the name empty.
  definition->DataSource = source ? ReadText(source, DataSourceProp::Name) : QString();
  TObjectWriter(chart).Set(ChartProp::DataSource, THandleRef{source});
  if (missing.empty())
    FMissingChartFields.erase(chart);
  else
    FMissingChartFields[chart] = missing;
  // The field objects show the kind of dataset they now come from.
  RebuildChartFieldObjects(chart, ChartProp::Dimensions, definition->Dimensions);
  RebuildChartFieldObjects(chart, ChartProp::Measures, definition->Measures);
  RefreshObjectRelations(FCharts);
  // The record carries the raw bytes of the new source's handle, so a receiver must read it back
  // as a TDeverirHandle.
  std::vector<std::byte> record(sizeof(TDeverirHandle));
  std::memcpy(record.data(), &source, sizeof(source));
  posts.push_back({"ChartsChartDataSourceChanged", chart, record, nullptr});
  posts.push_back({"ChartsChartMetricChanged", chart, {}, nullptr});
}

// Has three outcomes: no value if the handle is not a field of one of the charts, an empty text if
// the field's column is present, and otherwise the message to show.
std::optional<QString> TChartsWorkspaceService::MissingFieldError(TDeverirHandle field)
{
  if (ObjectTypeOf(field) != ChartsType::ChartField)
    return std::nullopt;
  const TDeverirHandle chart = ParentOf(field);
  if (!Holds(ChartsProp::Charts, chart))
    return std::nullopt;
  const QString column = ReadText(field, ChartFieldProp::FieldUUID);
  const TDeverirHandle source = ReadHandle(chart, ChartProp::DataSource);
  const std::lock_guard lock(FChartsLock);
  const auto missing = FMissingChartFields.find(chart);
  if (missing == FMissingChartFields.end() || !missing->second.count(column))
    return QString();
  // The text is localised before the names go in, so the lookup sees the fixed wording. Passing
  // both names in one arg call keeps a "%2" inside a column name from being replaced.
  return LocaliseText(u"The field \"%1\" does not exist in the data source \"%2\"."_s)
    .arg(column, ReadText(source, DataSourceProp::Name));
}

// No entry means nothing is missing. Unlike MissingFieldError this takes no lock itself, and it
// returns a copy that later changes to the map don't touch.
std::set<QString> TChartsWorkspaceService::MissingChartFields(TDeverirHandle chart)
{
  const auto missing = FMissingChartFields.find(chart);
  return missing == FMissingChartFields.end() ? std::set<QString>() : missing->second;
}

// --- Entries ----------------------------------------------------------------------------------

void ChartsWorkspaceFormSetChartDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart, TDeverirHandle hChartsDataSource)
{
  // The result is dropped, so a caller of this entry learns of unreadable fields only through the
  // pop-up.
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    service->SetChartDataSource(hChartsChart, hChartsDataSource);
}

uint8_t ChartsWorkspaceFormFetchDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, int32_t fieldSortType,
                                                 TDeverirHandle* fieldList)
{
  return ChartsWorkspaceFormObtainAllDataSourceFields(context, hCMFormService, hChartsDataSource, 0, fieldSortType,
                                                      fieldList);
}

} // namespace Engine
