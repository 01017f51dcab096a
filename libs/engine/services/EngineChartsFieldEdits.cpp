// Edits of the fields on a chart's shelves beyond moves: fields put on a shelf from the data
// source's field list or copied from another shelf, replaced, deleted; their aliases,
// aggregates and value operations; the quick filters and sorts of one field. Each edit works on
// a copy of the chart's fields, is recorded for undo and announced with
// "ChartsChartMetricChanged", after which the chart's data is computed again. Filter values stay
// values: they are bound by the chart's statement, never written into it.
#include "cc_engine.h"

#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "query/EngineChartQuery.h"
#include "store/EngineContext.h"
#include "model/EngineCustomFields.h"
#include "query/EngineFilterApply.h"
#include "store/EngineTexts.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The number types and intervals: a chart takes them as measures and sums them.
bool IsNumberFieldType(TChartsFieldType type) { return IsNumberType(type) || type == TChartsFieldType::Interval; }

// Default and String count as well because such a column may hold dates as far as its type tells.
// The last test takes every type declared from Date to DateTimeWithTimeZone, so it depends on the
// order of the enum: a type inserted between those two would count as a date here and be offered
// date parts by DimensionAggregates.
bool MayHoldDates(TChartsFieldType type)
{
  return type == TChartsFieldType::Default || type == TChartsFieldType::String ||
         (type >= TChartsFieldType::Date && type <= TChartsFieldType::DateTimeWithTimeZone);
}

// Brings the column types a read reports down to the types a chart field can have. Text-like
// columns, among them enums, sets and GUIDs, all become String. A type without a case here becomes
// Default, which MayHoldDates accepts and ChartFieldSourceType treats as not yet known.
TChartsFieldType FieldTypeOfColumn(TCMDatasetFieldType type)
{
  switch (type) {
  case DatasetFieldTypeInt:
    return TChartsFieldType::Int;
  case DatasetFieldTypeUInt:
    return TChartsFieldType::UInt;
  case DatasetFieldTypeInt64:
    return TChartsFieldType::Int64;
  case DatasetFieldTypeUInt64:
    return TChartsFieldType::UInt64;
  case DatasetFieldTypeDouble:
    return TChartsFieldType::Double;
  case DatasetFieldTypeFloat:
    return TChartsFieldType::Float;
  case DatasetFieldTypeString:
  case DatasetFieldTypeStringBlob:
  case DatasetFieldTypeEnum:
  case DatasetFieldTypeSet:
  case DatasetFieldTypeGUID:
    return TChartsFieldType::String;
  case DatasetFieldTypeDate:
    return TChartsFieldType::Date;
  case DatasetFieldTypeTime:
    return TChartsFieldType::Time;
  case DatasetFieldTypeDateTime:
    return TChartsFieldType::DateTime;
  case DatasetFieldTypeDateTimeWithTimeZone:
    return TChartsFieldType::DateTimeWithTimeZone;
  default:
    return TChartsFieldType::Default;
  }
}

// A field of a data source's field list and the node it comes from (none for a custom field).
struct TListedSourceField {
  QString Name;
  TChartsFieldType Type = TChartsFieldType::Default;
  QString Table;
  int32_t DatasetType = 0; // TCMChartsDataSourceDatasetType
};

// A column of the source: a joined source names it "node.column", a source of one node by the
// column's name alone.
TListedSourceField ListedColumn(const QString& name, TChartsFieldType type, const std::optional<TDataSource>& source)
{
  // Without a definition or nodes there is no table to name, so the table stays empty and the
  // dataset type 0, the same values the custom fields get in DataSourceFields.
  if (!source || source->Nodes.empty())
    return {name, type, {}, 0};
  // The first node is the fallback when no node's name starts the column's name. With the nodes
  // customers and orders, the column "orders.amount" starts with "orders." and is listed under the
  // table orders; the dot in the comparison keeps a node named "order" from claiming it. The
  // column's full name is kept as the field's name.
  const TDataSourceNode* node = &source->Nodes.front();
  if (source->Nodes.size() > 1)
    for (const TDataSourceNode& each : source->Nodes)
      if (name.startsWith(each.Name + u'.'))
        node = &each;
  // TCMChartsDataSourceDatasetType: Table 1, View 2, Query 4.
  const int32_t datasetType =
    node->Type == TJoinTreeNodeType::Query ? 4 : node->Type == TJoinTreeNodeType::View ? 2 : 1;
  return {name, type, node->Name, datasetType};
}

// The field type a custom field's values have.
TChartsFieldType ListedCustomFieldType(const TCustomField& field, TExpressionType type)
{
  // A field that changes a type states its result type itself. For the other kinds the type comes
  // from the compiled expression, which tells numbers, texts and dates apart but not the width of
  // a number, so a number is listed as Double.
  if (field.Kind == TCustomFieldKind::ChangeType)
    return field.FieldType;
  switch (type) {
  case TExpressionType::Number:
    return TChartsFieldType::Double;
  case TExpressionType::Text:
    return TChartsFieldType::String;
  case TExpressionType::Date:
    return TChartsFieldType::Date;
  default:
    return TChartsFieldType::Default;
  }
}

// Order 1 sorts by name ascending, 2 descending, regardless of case, each node's fields and the
// custom fields among themselves, so that a node's fields stay together.
void SortListedFields(std::vector<TListedSourceField>& fields, int32_t order)
{
  // With another order value the fields keep the order they were read in: the columns first, then
  // the custom fields.
  if (order != 1 && order != 2)
    return;
  // The tables in the order they first appear; a field's group is its table's place in this list.
  // Custom fields have an empty table and are appended after the columns, so they form the last
  // group when the columns have tables.
  std::vector<QString> tables;
  for (const TListedSourceField& field : fields)
    if (std::find(tables.begin(), tables.end(), field.Table) == tables.end())
      tables.push_back(field.Table);
  const auto group = [&](const TListedSourceField& field) {
    return std::find(tables.begin(), tables.end(), field.Table) - tables.begin();
  };
  // The group is compared before the name and in the same direction for both orders, so descending
  // order turns round the names within a table but not the tables themselves. Being stable, the
  // sort leaves names that differ only in case in the order they were read.
  std::stable_sort(fields.begin(), fields.end(), [&](const TListedSourceField& a, const TListedSourceField& b) {
    if (group(a) != group(b))
      return group(a) < group(b);
    const int compared = a.Name.compare(b.Name, Qt::CaseInsensitive);
    return order == 1 ? compared < 0 : compared > 0;
  });
}

// The positions in the list of the fields on the shelf, in order.
std::vector<size_t> PlacesOn(const std::vector<TChartField>& fields, TChartShelf shelf)
{
  // Several shelves share one list of fields, so a field's position on its shelf is not its index
  // in the list. With fields on the shelves A, B, A the places on A are 0 and 2: position 1 of A
  // is index 2 of the list.
  std::vector<size_t> places;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].Shelf == shelf)
      places.push_back(i);
  return places;
}

// A field of a chart: which list holds it and where.
struct TFieldAt {
  // True when Index counts in the chart's list of measures, false when it counts in the list of
  // dimensions. The two lists are numbered separately, so an Index means nothing without this
  // flag.
  bool Measures = false;
  size_t Index = 0;
};

// Turns the caller's address of a field, a shelf number and a position on that shelf, into a list
// and an index. The metric is an index into the chart type's shelf rules, so the same number may
// mean another shelf on another type of chart. A negative or too large metric or position gives no
// value, which the edits turn into a refusal.
std::optional<TFieldAt> FieldAt(const std::vector<TChartField>& dimensions, const std::vector<TChartField>& measures,
                                const std::vector<TChartShelfRule>& shelves, int32_t metric, int32_t position)
{
  if (metric < 0 || size_t(metric) >= shelves.size())
    return std::nullopt;
  const TChartShelf shelf = shelves[size_t(metric)].Shelf;
  const bool onMeasures = !IsDimensionShelf(shelf);
  const std::vector<size_t> places = PlacesOn(onMeasures ? measures : dimensions, shelf);
  if (position < 0 || size_t(position) >= places.size())
    return std::nullopt;
  return TFieldAt{onMeasures, places[size_t(position)]};
}

// Takes the field out of its list; the sorts and measure filters that name it go with it, the
// others follow their fields' new positions.
void RemoveFieldAt(std::vector<TChartField>& fields, std::vector<TWorkspaceChartSort>& sorts,
                   std::vector<TWorkspaceChartFilter>& having, bool measures, size_t index)
{
  // The caller must pass a valid index, and a flag that matches the list given. The field goes
  // first, and the sorts and filters are then renumbered against the shortened list.
  fields.erase(fields.begin() + std::ptrdiff_t(index));
  // Sorts of the other list may have the same index and must stay, hence the test of IsMeasure.
  // Those of the removed field have to go before the rest are counted down; otherwise a sort of
  // the next field, once lowered to this index, would be erased as well.
  std::erase_if(sorts, [&](const TWorkspaceChartSort& sort) {
    return sort.IsMeasure == measures && sort.Index == int32_t(index);
  });
  for (TWorkspaceChartSort& sort : sorts)
    if (sort.IsMeasure == measures && sort.Index > int32_t(index))
      --sort.Index;
  // Measure filters refer to measures by index, so a removed dimension leaves them as they are.
  // The chart's row filters are not passed in at all: they name a source field and have no list
  // position to correct.
  if (!measures)
    return;
  // With measures 0, 1 and 2 and measure 1 removed, a filter on 1 is dropped, a filter on 2
  // becomes one on 1, and a filter on 0 stays.
  std::erase_if(having, [&](const TWorkspaceChartFilter& filter) { return filter.Measure == int32_t(index); });
  for (TWorkspaceChartFilter& filter : having)
    if (filter.Measure > int32_t(index))
      --filter.Measure;
}

// The counterpart of RemoveFieldAt: opens a gap at the index and moves the references behind it up
// by one. An index equal to the list's size appends the field. As before, the flag has to match
// the list that is passed.
void InsertFieldAt(std::vector<TChartField>& fields, std::vector<TWorkspaceChartSort>& sorts,
                   std::vector<TWorkspaceChartFilter>& having, bool measures, size_t index, TChartField field)
{
  fields.insert(fields.begin() + std::ptrdiff_t(index), std::move(field));
  // The comparison includes the index itself, since the field that stood there is pushed back by
  // the new one. After an insertion at 1 a sort on 1 becomes 2 and still means the same field,
  // while a sort on 0 is untouched.
  for (TWorkspaceChartSort& sort : sorts)
    if (sort.IsMeasure == measures && sort.Index >= int32_t(index))
      ++sort.Index;
  if (measures)
    for (TWorkspaceChartFilter& filter : having)
      if (filter.Measure >= int32_t(index))
        ++filter.Measure;
}

// The shelf a field goes to when none is named: a number the first measure shelf with room,
// anything else the first dimension shelf with room, else any shelf with room; -1 when all are
// full.
int32_t ChooseShelf(const std::vector<TChartField>& dimensions, const std::vector<TChartField>& measures,
                    const std::vector<TChartShelfRule>& shelves, bool number)
{
  // A limit of 0 or less means that the shelf takes any number of fields. The fields are counted
  // in the list the shelf belongs to, measures or dimensions.
  const auto hasRoom = [&](const TChartShelfRule& rule) {
    const bool onMeasures = !IsDimensionShelf(rule.Shelf);
    return rule.Limit <= 0 || PlacesOn(onMeasures ? measures : dimensions, rule.Shelf).size() < size_t(rule.Limit);
  };
  // The first pass takes a shelf only when its side suits the field: for a number IsDimensionShelf
  // must be false, for anything else true. The second pass drops that condition, so a number may
  // land on a dimension shelf once the measure shelves are full. Within a pass the order of the
  // shelf rules decides.
  for (const bool preferred : {true, false})
    for (size_t i = 0; i < shelves.size(); ++i)
      if (hasRoom(shelves[i]) && (!preferred || IsDimensionShelf(shelves[i].Shelf) != number))
        return int32_t(i);
  return -1;
}

// Names are unique across dimensions and measures together and regardless of case. Sorts and field
// lookups that go by name alone depend on this, so a new way of naming a field must ask here or go
// through FreeName.
bool NameTaken(const std::vector<TChartField>& dimensions, const std::vector<TChartField>& measures,
               const QString& name)
{
  const auto named = [&](const TChartField& field) { return field.Name.compare(name, Qt::CaseInsensitive) == 0; };
  return std::any_of(dimensions.begin(), dimensions.end(), named) ||
         std::any_of(measures.begin(), measures.end(), named);
}

// The name itself when no field of the chart has it, else the name with the first free number.
QString FreeName(const std::vector<TChartField>& dimensions, const std::vector<TChartField>& measures,
                 const QString& name)
{
  // With "amount" and "Amount (2)" on the chart, "amount" is taken, "amount (2)" is taken as well
  // because case does not count, and the result is "amount (3)". The loop ends because the chart
  // has a finite number of fields.
  QString candidate = name;
  // Both arguments go into one arg call, which replaces the two markers in a single pass. Chained
  // calls would treat a "%1" or "%2" inside the field's own name as a marker.
  for (int n = 2; NameTaken(dimensions, measures, candidate); ++n)
    candidate = u"%1 (%2)"_s.arg(name, QString::number(n));
  return candidate;
}

// Together with SameFilter and SameSort this decides whether an edit changed anything. A member of
// a field that an edit can set has to be compared here, or EditChartFieldsWith takes a change of
// that member alone for no change and discards it.
bool SameField(const TChartField& a, const TChartField& b)
{
  // Ranges are equal when both are absent or when both are present with equal contents. The
  // contents are read only after the first comparison has established that a and b agree on having
  // one.
  const bool sameRange = a.Range.has_value() == b.Range.has_value() &&
                         (!a.Range || (a.Range->BinSize == b.Range->BinSize &&
                                       a.Range->CustomRanges == b.Range->CustomRanges &&
                                       a.Range->TemporalStops == b.Range->TemporalStops &&
                                       a.Range->StopKind == b.Range->StopKind));
  return a.Shelf == b.Shelf && a.Name == b.Name && a.Field == b.Field && a.Aggregation == b.Aggregation &&
         a.ValueOperation == b.ValueOperation && sameRange;
}

// Compares the filters of both lists, those on measures and those on rows; a row filter made by
// QuickFilter carries -1 as its Measure.
bool SameFilter(const TWorkspaceChartFilter& a, const TWorkspaceChartFilter& b)
{
  return a.Field == b.Field && a.Measure == b.Measure && a.Criteria == b.Criteria && a.Values == b.Values &&
         a.Parameter == b.Parameter;
}

// Field and Index both count, so a sort whose field was merely renamed or moved in its list is a
// changed sort.
bool SameSort(const TWorkspaceChartSort& a, const TWorkspaceChartSort& b)
{
  return a.Field == b.Field && a.IsMeasure == b.IsMeasure && a.Index == b.Index && a.Order == b.Order &&
         a.Category == b.Category;
}

// The four-iterator form of std::equal also compares the lengths, so lists of different sizes are
// different and neither is read past its end. The order matters too: the same fields in another
// order are a change.
template <class T, class F>
bool SameList(const std::vector<T>& a, const std::vector<T>& b, F same)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// The list is without None on purpose of its use: None makes a measure act as a group, a state
// reached through SwitchActAsGroup, and SetChartFieldAggregate refuses whatever is not listed
// here.
std::vector<int32_t> MeasureAggregates(TWorkspaceConnectionKind kind)
{
  using enum TChartsAggregateType;
  std::vector<TChartsAggregateType> types{Sum, Average, Count, CountDistinct, Min, Max, First, Last};
  // Only PostgreSQL has a median aggregate (percentile_cont).
  if (kind == TWorkspaceConnectionKind::PGSQL)
    types.push_back(Median);
  std::vector<int32_t> codes;
  for (const TChartsAggregateType type : types)
    codes.push_back(int32_t(type));
  return codes;
}

// None comes first and stands for grouping by the value as it is. A field that may hold dates is
// also offered the date parts, taken as every code from Year to ExtractSecond; the loop relies on
// those codes being consecutive, with nothing else declared among them.
std::vector<int32_t> DimensionAggregates(TChartsFieldType type)
{
  std::vector<int32_t> codes{int32_t(TChartsAggregateType::None)};
  if (MayHoldDates(type))
    for (int32_t code = int32_t(TChartsAggregateType::Year); code <= int32_t(TChartsAggregateType::ExtractSecond);
         ++code)
      codes.push_back(code);
  return codes;
}

// The filter criteria of a quick filter's code of the core library.
std::optional<TFilterCriteria> QuickCriteria(int32_t code)
{
  // These numbers are what callers pass for a criterion and must not be renumbered with
  // TFilterCriteria. A code without a case, such as 3, gives no value, and QuickFilter then
  // refuses it by its number. The two list codes, 24 and 25, are tested again there.
  switch (code) {
  case 1:
    return TFilterCriteria::Equal;
  case 2:
    return TFilterCriteria::NotEqual;
  case 4:
    return TFilterCriteria::LessOrEqual;
  case 6:
    return TFilterCriteria::GreaterOrEqual;
  case 7:
    return TFilterCriteria::Contains;
  case 9:
    return TFilterCriteria::NotContains;
  case 24:
    return TFilterCriteria::In;
  case 25:
    return TFilterCriteria::NotIn;
  default:
    return std::nullopt;
  }
}

// The value of a filter on an aggregate: a number when the text is one.
QVariant AggregateValue(const QString& text)
{
  // " 12.5 " becomes the number 12.5, so that it is compared with a sum as a number and not as
  // text. A text that is no number, such as a date for a minimum, is passed on unchanged and
  // untrimmed. The conversion uses the C locale, so "1,5" stays text.
  bool number = false;
  const double value = text.trimmed().toDouble(&number);
  return number ? QVariant(value) : QVariant(text);
}

} // namespace

// Gathers what an edit has to know besides the fields: the shelves of the chart's type and the
// kind of connection behind its data source. It takes no lock itself but reads FDefinitions and
// FConnections; its callers here hold FChartsLock. A handle that is no chart gives no value.
std::optional<TChartsWorkspaceService::TFieldEditScope> TChartsWorkspaceService::FieldEditScope(TDeverirHandle chart)
{
  const auto found = FDefinitions.find(chart);
  const TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
  if (!definition)
    return std::nullopt;
  // The chart names its data source and the source names its connection, so the kind is found by
  // two comparisons of names. When either name leads nowhere, Kind keeps its default value and the
  // scope is still returned.
  TFieldEditScope scope{ChartShelfRules(definition->Type)};
  for (const auto& [object, held] : FDefinitions)
    if (const TDataSource* source = std::get_if<TDataSource>(&held); source && source->Name == definition->DataSource)
      for (const TConnection& connection : FConnections)
        if (connection.Name == source->Connection)
          scope.Kind = connection.Kind;
  return scope;
}

// The frame all field edits run in. The callback changes a copy of the fields and may set
// scope.Error to refuse; the result is the refusal's text, or an empty string on success. The
// callback runs with FChartsLock held, so whatever takes that lock itself, such as
// AvailableAggregates, has to be called before.
QString TChartsWorkspaceService::EditChartFieldsWith(
  TDeverirHandle chart, const std::function<void(TChartFieldsState&, TFieldEditScope&)>& edit)
{
  if (!Holds(ChartsProp::Charts, chart))
    return LocaliseText(u"The object is no chart of this workspace."_s);
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const auto found = FDefinitions.find(chart);
    TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
    // Asked again under the lock, because the chart may have been removed after the first check,
    // which ran without it.
    if (!definition)
      return LocaliseText(u"The object is no chart of this workspace."_s);
    // Dereferenced without a test: the same lookup has just found the chart, and the lock has been
    // held since.
    TFieldEditScope scope = *FieldEditScope(chart);
    const TChartFieldsState old{definition->Dimensions, definition->Measures, definition->HavingFilters,
                                definition->Sorts, definition->Filters};
    // The edit gets its own copy, so a callback may refuse half way through, as InsertChartField
    // can, without leaving a partly changed chart. The untouched state is needed again for the
    // comparison and for undo.
    TChartFieldsState made = old;
    edit(made, scope);
    if (!scope.Error.isEmpty())
      return scope.Error;
    // An edit that changes nothing, such as setting the aggregate a field already has, succeeds
    // without an undo step and without an announcement, and so causes no new computation of the
    // data.
    if (SameList(old.Dimensions, made.Dimensions, SameField) && SameList(old.Measures, made.Measures, SameField) &&
        SameList(old.HavingFilters, made.HavingFilters, SameFilter) && SameList(old.Sorts, made.Sorts, SameSort) &&
        SameList(old.Filters, made.Filters, SameFilter))
      return {};
    ApplyChartFields(chart, made, posts);
    // Undo and redo each restore a whole state rather than reverse the single change, so one pair
    // of functions serves every kind of edit. Both states are captured by value. The chart is
    // resolved when the step runs, not when it is recorded. The functions also hold this, so the
    // history must not outlive the service.
    FHistory.Record({[this, chart, old] { ApplyChartFields(Resolve(chart), old, *FSink); },
                     [this, chart, made] { ApplyChartFields(Resolve(chart), made, *FSink); }});
    PostUndoInfo(posts);
  }
  // The messages are gathered under the lock and sent after the inner block has released it, so
  // that a receiver calling back into the service does not meet this edit's lock.
  PostAll(posts);
  return {};
}

// Reads the source's columns from the database, adds its custom fields and hands out one object
// for each. The objects are kept in FSourceFields, where DataSourceField and InsertChartField find
// them later. The caller must not hold FChartsLock: it is taken here twice, for short stretches,
// and not during the read. On a refusal the output list is left as it was.
QString TChartsWorkspaceService::DataSourceFields(TDeverirHandle source, int32_t order, TObjectList& fields,
                                                 TDeverirHandle current)
{
  const TSourceRequest request = SourceRequest(source);
  if (!request.Error.isEmpty())
    return request.Error;
  QString error;
  TConnectionPool::TLease lease = AcquireSourceConnection(source, request.Connection, error);
  if (!lease)
    return error;
  // Every column, whatever the sampling keeps.
  TChartSource whole = request.Source;
  // Sampling could narrow the columns and is switched off for this read. The custom fields are
  // removed from the copy because they are compiled and appended separately below; left in, they
  // would come back as columns too.
  whole.Sampling = {};
  whole.CustomFields.clear();
  // The driver's record of the columns; one row at most is read for it.
  const TDatasetPage page = ReadDatasetPage(lease.Executor(), whole, 0, 1);
  if (!page.Error.isEmpty()) {
    lease.Drop();
    return page.Error;
  }
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  std::vector<TListedSourceField> read;
  TExpressionScope scope;
  QStringList columns;
  // Three lists grow in step here: the fields to show, the fields an expression may use, and the
  // plain names. The lookup below uses a name's index in columns to read scope.Fields, so a column
  // must be added to both or to neither.
  for (const TDatasetColumn& column : page.Dataset.Columns()) {
    const TChartsFieldType type = FieldTypeOfColumn(column.Type);
    read.push_back(ListedColumn(column.Name, type, definition));
    scope.Fields.append({column.Name, ExpressionTypeOf(type), QuoteIdentifier(column.Name, request.Connection.Kind)});
    columns << column.Name;
  }
  // A custom field takes the type of the column it names as the charts find it ("amount" for
  // "orders.amount" in a joined source).
  scope.OtherField = [&](const QString& name) -> std::optional<TExpressionField> {
    // A name that fits no column, or more than one, gives no field instead of a guess. In a source
    // joining orders and refunds, both with an amount, the bare name "amount" is ambiguous and
    // stays unresolved, while it resolves when orders alone has it.
    const QStringList found = SourceColumnsNamed(request.Source, request.Connection.Kind, columns, name);
    if (found.size() != 1)
      return std::nullopt;
    return scope.Fields.at(columns.indexOf(found.first()));
  };
  // When the list is asked for while a custom field is being edited, this is that field's original
  // name. It stays unset when the handle is not among the working fields, and then no custom field
  // is left out.
  std::optional<QString> edited;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto working = FWorkingFields.find(current); working != FWorkingFields.end())
      edited = working->second.Original;
  }
  const std::vector<TCustomField> custom = definition ? definition->CustomFields : std::vector<TCustomField>();
  // The results are matched to the definitions by index below, so there has to be one result for
  // each custom field, in the same order.
  const QList<TCompiledCustomField> compiled = CompileCustomFields(custom, scope, request.Connection.Kind);
  for (qsizetype i = 0; i < compiled.size(); ++i) {
    // Leaves out the field being edited and the fields that use it. Choosing one of them for the
    // edited expression would make the expression depend on itself.
    if (edited && (compiled[i].Name == *edited || compiled[i].Uses.contains(*edited)))
      continue;
    read.push_back({compiled[i].Name, ListedCustomFieldType(custom[size_t(i)], compiled[i].Type), {}, 0});
  }
  SortListedFields(read, order);
  // The database has been read by now, so the lock covers just the update of the kept objects and
  // lasts until the return.
  const std::lock_guard lock(FChartsLock);
  std::map<QString, TDeverirHandle>& kept = FSourceFields[source];
  fields.clear();
  for (const TListedSourceField& listed : read) {
    // A field keeps its object from one call to the next: the name finds the handle of an earlier
    // call, and a new object is created only for a name seen for the first time. A handle a caller
    // got before a refresh therefore still means the same field, and its properties are written
    // afresh.
    TDeverirHandle& field = kept[listed.Name];
    if (!field)
      field = CreateObject(TObjectType(ChartsType::ChartField), 0);
    TObjectWriter writer(field);
    writer.Set(ChartFieldProp::Name, listed.Name);
    writer.Set(ChartFieldProp::DisplayName, listed.Name);
    // A source field is identified by its name. InsertChartField copies this value into the Field
    // of the chart's field, where it stays the link to the source even after the chart's field is
    // renamed.
    writer.Set(ChartFieldProp::FieldUUID, listed.Name);
    writer.Set(ChartFieldProp::FieldType, int32_t(listed.Type));
    writer.Set(ChartFieldProp::TableName, listed.Table);
    writer.Set(ChartFieldProp::DatasetType, listed.DatasetType);
    writer.Set(ChartFieldProp::IsFieldUsing, true);
    fields.push_back(field);
  }
  return {};
}

// The type noted on the field itself is used when there is one. Otherwise the source's field of
// the same name is asked, which may read the source from the database, so this must not be called
// with FChartsLock held. When the source has no such field the answer is Default.
TChartsFieldType TChartsWorkspaceService::ChartFieldSourceType(TDeverirHandle chart, TDeverirHandle field)
{
  const auto type = TChartsFieldType(ReadPlain<int32_t>(field, ChartFieldProp::FieldType).value_or(0));
  const QString name = ReadText(field, ChartFieldProp::FieldUUID);
  // Without a name there is nothing to look up in the source, so Default is returned as it is.
  if (type != TChartsFieldType::Default || name.isEmpty())
    return type;
  const TDeverirHandle listed = DataSourceField(ReadHandle(chart, ChartProp::DataSource), name);
  return listed ? TChartsFieldType(ReadPlain<int32_t>(listed, ChartFieldProp::FieldType).value_or(0)) : type;
}

// A number type is tested first because a stop kind of Number does not by itself say that the type
// is numeric. Any other type qualifies when its stops are dates, date-times or times, the kinds
// SortTemporalStops can read.
bool TChartsWorkspaceService::ChartFieldTakesRanges(TDeverirHandle chart, TDeverirHandle field)
{
  const TChartsFieldType type = ChartFieldSourceType(chart, field);
  return IsNumberFieldType(type) || RangeStopKindOf(type) != TRangeStopKind::Number;
}

// Finds a source field by its exact name, case included. The list is read from the database when
// the name is not among the kept fields, which covers both a source not listed yet and a column
// added since. A name the source does not have causes such a read on each call and then gives 0.
TDeverirHandle TChartsWorkspaceService::DataSourceField(TDeverirHandle source, const QString& name)
{
  // The lock is held just for the lookup and released when the lambda returns. It has to be free
  // before DataSourceFields runs, which takes it itself.
  const auto find = [&]() -> TDeverirHandle {
    const std::lock_guard lock(FChartsLock);
    const auto fields = FSourceFields.find(source);
    if (fields == FSourceFields.end())
      return 0;
    const auto field = fields->second.find(name);
    return field == fields->second.end() ? 0 : field->second;
  };
  if (const TDeverirHandle field = find())
    return field;
  TObjectList fields;
  if (!DataSourceFields(source, 0, fields).isEmpty())
    return 0;
  return find();
}

// Puts a copy of a field on a shelf, from the source's list or from the chart's own shelves. A
// negative metric lets the chart choose the shelf, unless a field is to be replaced. A position
// outside the shelf puts the field at its end, but is refused for a replacement.
QString TChartsWorkspaceService::InsertChartField(TDeverirHandle chart, TDeverirHandle field, int32_t metric,
                                                  int32_t position, bool replace)
{
  const TDeverirHandle source = ReadHandle(chart, ChartProp::DataSource);
  // Tells a field already on this chart from one of the source's list. A field of another chart is
  // neither and is refused below. The distinction also decides whether an aggregate and a value
  // operation are carried over.
  const bool ownField = ParentOf(field) == chart && ObjectTypeOf(field) == ChartsType::ChartField;
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    // The kept fields are keyed by name, so the handle is searched for among the values. A source
    // whose fields have not been listed yet has no entry, and then just the chart's own fields are
    // accepted.
    const auto sourceFields = FSourceFields.find(source);
    const bool sourceField = sourceFields != FSourceFields.end() &&
                             std::any_of(sourceFields->second.begin(), sourceFields->second.end(),
                                         [&](const auto& item) { return item.second == field; });
    if (!ownField && !sourceField) {
      scope.Error = LocaliseText(u"The field is no field of the chart's data source."_s);
      return;
    }
    const auto type = TChartsFieldType(ReadPlain<int32_t>(field, ChartFieldProp::FieldType).value_or(0));
    // A replacement names a particular field and cannot do without a shelf; its negative metric
    // falls through to the refusal below.
    if (metric < 0 && !replace)
      metric = ChooseShelf(state.Dimensions, state.Measures, scope.Shelves, IsNumberFieldType(type));
    if (metric < 0 || size_t(metric) >= scope.Shelves.size()) {
      scope.Error = LocaliseText(u"The chart has no shelf that takes the field."_s);
      return;
    }
    const TChartShelfRule rule = scope.Shelves[size_t(metric)];
    const bool measures = !IsDimensionShelf(rule.Shelf);
    std::vector<TChartField>& fields = measures ? state.Measures : state.Dimensions;
    std::vector<size_t> places = PlacesOn(fields, rule.Shelf);
    if (replace) {
      if (position < 0 || size_t(position) >= places.size()) {
        scope.Error = LocaliseText(u"The shelf has no field at that place."_s);
        return;
      }
      // The old field goes before the new one is built, so its name is free again: replacing
      // "amount" by another "amount" does not produce "amount (2)". Its sorts and measure filters
      // go with it. The places are then taken anew, since the indexes behind the removed field
      // have dropped by one.
      RemoveFieldAt(fields, state.Sorts, state.HavingFilters, measures, places[size_t(position)]);
      places = PlacesOn(fields, rule.Shelf);
    } else if (rule.Limit > 0 && places.size() >= size_t(rule.Limit)) {
      scope.Error = LocaliseText(u"The shelf takes no more than %1 field(s)."_s).arg(rule.Limit);
      return;
    }
    TChartField made;
    made.Shelf = rule.Shelf;
    made.Field = ReadText(field, ChartFieldProp::FieldUUID);
    const auto aggregate =
      TChartsAggregateType(ReadPlain<int32_t>(field, ChartFieldProp::AggregateType).value_or(0));
    // An aggregate means something different on each side: a sum or a count for a measure, a date
    // part or none for a dimension. This flag keeps a value of one side from being carried to the
    // other.
    const bool wasMeasure = ownField && ReadPlain<int32_t>(field, ChartFieldProp::Shelf).has_value() &&
                            !IsDimensionShelf(TChartShelf(*ReadPlain<int32_t>(field, ChartFieldProp::Shelf)));
    // A measure copied to a measure shelf keeps its aggregate. Anything else arriving there starts
    // with a sum when it is a number or an interval and with a count otherwise, as a text cannot
    // be summed. On a dimension shelf a copied dimension keeps its date part, and other fields
    // keep the default of TChartField.
    if (measures)
      made.Aggregation = wasMeasure ? aggregate
                         : IsNumberFieldType(type) ? TChartsAggregateType::Sum
                                              : TChartsAggregateType::Count;
    else if (ownField && !wasMeasure)
      made.Aggregation = aggregate;
    // A value operation is carried over under the same condition, that the field stays on its
    // side; a source field starts without one.
    if (ownField && wasMeasure == measures)
      made.ValueOperation =
        TChartsValueOperation(ReadPlain<int32_t>(field, ChartFieldProp::ValueOperation).value_or(0));
    made.Name = FreeName(state.Dimensions, state.Measures, ReadText(field, ChartFieldProp::Name));
    // Translates the shelf position into an index of the shared list. With the shelf's fields at 1
    // and 4, position 1 inserts at 4, before the second field; position 2 or a negative one
    // inserts at 5, right behind the last. On an empty shelf the field goes to the end of the
    // list.
    const size_t at = position >= 0 && size_t(position) < places.size() ? places[size_t(position)]
                      : places.empty()                                     ? fields.size()
                                                                           : places.back() + 1;
    InsertFieldAt(fields, state.Sorts, state.HavingFilters, measures, at, std::move(made));
  });
}

// Removes the fields in one edit, so that a single undo brings all of them back. An empty list of
// places changes nothing and succeeds.
QString TChartsWorkspaceService::DeleteChartFields(TDeverirHandle chart,
                                                   const std::vector<std::pair<int32_t, int32_t>>& places)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    // The places are all looked up before the first removal, since they are meant for the shelves
    // as they are now. One place without a field refuses the whole edit, and nothing is removed.
    std::vector<TFieldAt> doomed;
    for (const auto& [metric, position] : places) {
      const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
      if (!at) {
        scope.Error = LocaliseText(u"The shelf has no field at that place."_s);
        return;
      }
      doomed.push_back(*at);
    }
    // From the back, so that the places still to go keep their positions.
    std::sort(doomed.begin(), doomed.end(), [](const TFieldAt& a, const TFieldAt& b) { return a.Index > b.Index; });
    doomed.erase(std::unique(doomed.begin(), doomed.end(),
                             [](const TFieldAt& a, const TFieldAt& b) {
                               return a.Measures == b.Measures && a.Index == b.Index;
                             }),
                 doomed.end());
    for (const TFieldAt& at : doomed)
      RemoveFieldAt(at.Measures ? state.Measures : state.Dimensions, state.Sorts, state.HavingFilters, at.Measures,
                    at.Index);
  });
}

// Lists the shelf's positions and leaves the removal to DeleteChartFields. An already empty shelf
// gives no places, which counts as success without an undo step. The fields are counted before the
// edit takes its lock; if the shelf has become shorter by then, the edit is refused rather than
// carried out in part.
QString TChartsWorkspaceService::ClearShelf(TDeverirHandle chart, int32_t metric)
{
  const int32_t count = int32_t(ShelfFields(chart, metric).size());
  std::vector<std::pair<int32_t, int32_t>> places;
  for (int32_t position = 0; position < count; ++position)
    places.emplace_back(metric, position);
  return DeleteChartFields(chart, places);
}

// Changes the name the chart shows for a field. The link to the source, Field, stays, and so do
// the row filters, which go by that link. Blanks around the alias are cut off, and an alias of
// blanks alone counts as empty.
QString TChartsWorkspaceService::RenameChartField(TDeverirHandle chart, int32_t metric, int32_t position,
                                                  const QString& alias)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    const QString name = alias.trimmed();
    if (!at) {
      scope.Error = LocaliseText(u"The shelf has no field at that place."_s);
      return;
    }
    TChartField& field = (at->Measures ? state.Measures : state.Dimensions)[at->Index];
    if (name.isEmpty()) {
      scope.Error = LocaliseText(u"A field's alias cannot be empty."_s);
      return;
    }
    // The field's own name is let through regardless of case, so "amount" can become "Amount";
    // without this test the field would stand in its own way, as NameTaken looks at it too.
    if (name.compare(field.Name, Qt::CaseInsensitive) != 0 && NameTaken(state.Dimensions, state.Measures, name)) {
      scope.Error = LocaliseText(u"The chart has a field named %1 already."_s).arg(QuotedName(name));
      return;
    }
    // Sorts and measure filters carry the field's name beside its index. They have to be changed
    // while field.Name still holds the old name they are compared with, so the assignment to the
    // field comes last.
    for (TWorkspaceChartSort& sort : state.Sorts)
      if (sort.Field == field.Name)
        sort.Field = name;
    for (TWorkspaceChartFilter& filter : state.HavingFilters)
      if (filter.Field == field.Name)
        filter.Field = name;
    field.Name = name;
  });
}

// Gives the aggregate codes that suit a place: date parts on a dimension shelf, depending on the
// field's type, and sums, counts and the like on a measure shelf, depending on the connection. A
// place without a field gives an empty list, so SetChartFieldAggregate finds nothing allowed
// there.
std::vector<int32_t> TChartsWorkspaceService::AvailableAggregates(TDeverirHandle chart, int32_t metric,
                                                                  int32_t position)
{
  const TObjectList objects = ShelfFields(chart, metric);
  if (position < 0 || size_t(position) >= objects.size())
    return {};
  const auto type =
    TChartsFieldType(ReadPlain<int32_t>(objects[size_t(position)], ChartFieldProp::FieldType).value_or(0));
  const std::lock_guard lock(FChartsLock);
  const std::optional<TFieldEditScope> scope = FieldEditScope(chart);
  if (!scope || metric >= int32_t(scope->Shelves.size()))
    return {};
  return IsDimensionShelf(scope->Shelves[size_t(metric)].Shelf) ? DimensionAggregates(type)
                                                                : MeasureAggregates(scope->Kind);
}

// Accepts just the codes AvailableAggregates offers for the place, so the list a user picks from
// and the check cannot drift apart.
QString TChartsWorkspaceService::SetChartFieldAggregate(TDeverirHandle chart, int32_t metric, int32_t position,
                                                        int32_t aggregate)
{
  // Asked before the edit starts, because AvailableAggregates takes FChartsLock, which is held
  // while the callback runs.
  const std::vector<int32_t> allowed = AvailableAggregates(chart, metric, position);
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at) {
      scope.Error = LocaliseText(u"The shelf has no field at that place."_s);
      return;
    }
    TChartField& field = (at->Measures ? state.Measures : state.Dimensions)[at->Index];
    if (std::find(allowed.begin(), allowed.end(), aggregate) != allowed.end()) {
      field.Aggregation = TChartsAggregateType(aggregate);
      return;
    }
    // Median gets its own message, since the reason for its refusal is the connection and not the
    // field. For a measure in place this branch is reached on connections other than PostgreSQL,
    // where MeasureAggregates leaves the code out.
    scope.Error = at->Measures && aggregate == int32_t(TChartsAggregateType::Median)
                    ? LocaliseText(u"\"Median\" is computed on PostgreSQL only; the field %1 keeps its aggregate."_s)
                        .arg(QuotedName(field.Name))
                    : LocaliseText(u"The field %1 cannot take that aggregate."_s).arg(QuotedName(field.Name));
  });
}

// Tells whether the place holds a measure made from a field, and through acting whether it acts as
// a group now, which is stored as the aggregate None. Acting is set to false at the start, so it
// has a value on each way out.
bool TChartsWorkspaceService::SupportsActAsGroup(TDeverirHandle chart, int32_t metric, int32_t position,
                                                 bool& acting)
{
  acting = false;
  const std::lock_guard lock(FChartsLock);
  const auto found = FDefinitions.find(chart);
  const TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
  const std::optional<TFieldEditScope> scope = FieldEditScope(chart);
  if (!definition || !scope)
    return false;
  const std::optional<TFieldAt> at = FieldAt(definition->Dimensions, definition->Measures, scope->Shelves, metric, position);
  // A measure with an empty Field names no field of the source and has nothing to group by, so it
  // is not supported, just as a dimension is not.
  if (!at || !at->Measures || definition->Measures[at->Index].Field.isEmpty())
    return false;
  acting = definition->Measures[at->Index].Aggregation == TChartsAggregateType::None;
  return true;
}

// Switches between None and an aggregate. The aggregate from before is not remembered: a measure
// with a sum becomes None on the first call and a count on the second. Undo, in contrast, restores
// the sum. The conditions are those of SupportsActAsGroup.
QString TChartsWorkspaceService::SwitchActAsGroup(TDeverirHandle chart, int32_t metric, int32_t position)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at || !at->Measures || state.Measures[at->Index].Field.isEmpty()) {
      scope.Error = LocaliseText(u"Only a measure of a field can act as a group."_s);
      return;
    }
    TChartField& field = state.Measures[at->Index];
    field.Aggregation =
      field.Aggregation == TChartsAggregateType::None ? TChartsAggregateType::Count : TChartsAggregateType::None;
  });
}

// The choice is the same for each measure and does not depend on its type. A dimension or a place
// without a field gives an empty list, by which SetChartFieldValueOperation recognises it.
std::vector<int32_t> TChartsWorkspaceService::AvailableValueOperations(TDeverirHandle chart, int32_t metric,
                                                                       int32_t position)
{
  const std::vector<TChartShelfRule> shelves = ChartShelves(chart);
  if (metric < 0 || size_t(metric) >= shelves.size() || IsDimensionShelf(shelves[size_t(metric)].Shelf) ||
      position < 0 || size_t(position) >= ShelfFields(chart, metric).size())
    return {};
  return {int32_t(TChartsValueOperation::None), int32_t(TChartsValueOperation::Subtract),
          int32_t(TChartsValueOperation::Cumulative)};
}

QString TChartsWorkspaceService::SetChartFieldValueOperation(TDeverirHandle chart, int32_t metric, int32_t position,
                                                             int32_t operation)
{
  // Determined before the edit, like the allowed aggregates, so that the callback needs no further
  // query of the service.
  const std::vector<int32_t> allowed = AvailableValueOperations(chart, metric, position);
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at || std::find(allowed.begin(), allowed.end(), operation) == allowed.end()) {
      scope.Error = LocaliseText(u"Only a measure takes a value operation, and only none, subtract or cumulative."_s);
      return;
    }
    // The list of measures can be indexed without looking at the flag of the place: for a
    // dimension shelf the allowed list is empty, and the edit has been refused above.
    state.Measures[at->Index].ValueOperation = TChartsValueOperation(operation);
  });
}

// Puts one condition on one field, in place of the conditions it had. A measure is filtered by its
// aggregated value, through the measure filters; a dimension by the rows of the source, through
// the row filters.
QString TChartsWorkspaceService::QuickFilter(TDeverirHandle chart, int32_t metric, int32_t position,
                                             int32_t criteria, const QString& value)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    const std::optional<TFilterCriteria> condition = QuickCriteria(criteria);
    if (!at || !condition) {
      scope.Error = !at ? LocaliseText(u"The shelf has no field at that place."_s)
                        : LocaliseText(u"The quick filter has no criterion %1."_s).arg(criteria);
      return;
    }
    // The two list criteria split the text into several values; the others take it whole as one
    // value. The test for no values can therefore strike only for a list.
    const bool list = criteria == 24 || criteria == 25;
    const QStringList texts = list ? SplitFilterValueList(value) : QStringList{value};
    if (texts.isEmpty()) {
      scope.Error = LocaliseText(u"The quick filter has no value."_s);
      return;
    }
    // A measure's filter refers to its index, so two measures of the same field, a sum and a
    // count, can be filtered apart. The name is stored with it and is kept current by
    // RenameChartField.
    if (at->Measures) {
      const TChartField& field = state.Measures[at->Index];
      std::erase_if(state.HavingFilters,
                    [&](const TWorkspaceChartFilter& filter) { return filter.Measure == int32_t(at->Index); });
      TWorkspaceChartFilter filter{field.Name, int32_t(at->Index), *condition, {}, {}};
      for (const QString& text : texts)
        filter.Values.append(AggregateValue(text));
      state.HavingFilters.push_back(filter);
      return;
    }
    // A dimension's filter refers to the source's field, not to the alias or the place. Two
    // dimensions of the same field, a date by year and by month, thus share one filter, and
    // setting it on one replaces it for both. The -1 marks it as belonging to no measure.
    const TChartField& field = state.Dimensions[at->Index];
    std::erase_if(state.Filters, [&](const TWorkspaceChartFilter& filter) { return filter.Field == field.Field; });
    TWorkspaceChartFilter filter{field.Field, -1, *condition, {}, {}};
    // The values stay text here, unlike those for a measure, which AggregateValue turns into
    // numbers where it can.
    for (const QString& text : texts)
      filter.Values.append(text);
    state.Filters.push_back(filter);
  });
}

// Uses the same keys as QuickFilter: the index for a measure, the source field's name for a
// dimension. For a dimension this also removes the filter of any other dimension of the same
// field. A field without a filter is left as it is and counts as success.
QString TChartsWorkspaceService::RemoveFieldFilter(TDeverirHandle chart, int32_t metric, int32_t position)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at) {
      scope.Error = LocaliseText(u"The shelf has no field at that place."_s);
      return;
    }
    if (at->Measures) {
      std::erase_if(state.HavingFilters,
                    [&](const TWorkspaceChartFilter& filter) { return filter.Measure == int32_t(at->Index); });
      return;
    }
    const QString field = state.Dimensions[at->Index].Field;
    std::erase_if(state.Filters, [&](const TWorkspaceChartFilter& filter) { return filter.Field == field; });
  });
}

// Clears both kinds at once, including filters on source fields that are on no shelf and could not
// be reached by a shelf position.
QString TChartsWorkspaceService::RemoveAllFieldFilters(TDeverirHandle chart)
{
  return EditChartFieldsWith(chart, [](TChartFieldsState& state, TFieldEditScope&) {
    state.Filters.clear();
    state.HavingFilters.clear();
  });
}

// Sorts by this field alone: the new sort replaces the whole list and is not added to it. The
// range check of the category relies on Default being the lowest code and GroupValue the highest.
QString TChartsWorkspaceService::QuickSort(TDeverirHandle chart, int32_t metric, int32_t position, bool ascending,
                                           int32_t category)
{
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at || category < int32_t(TChartsSortCategory::Default) || category > int32_t(TChartsSortCategory::GroupValue)) {
      scope.Error = !at ? LocaliseText(u"The shelf has no field at that place."_s)
                        : LocaliseText(u"The quick sort has no category %1."_s).arg(category);
      return;
    }
    // The sort stores the name and the index together. RenameChartField keeps the name current,
    // and RemoveFieldAt and InsertFieldAt the index.
    const TChartField& field = (at->Measures ? state.Measures : state.Dimensions)[at->Index];
    state.Sorts = {{field.Name, at->Measures, int32_t(at->Index),
                    ascending ? TSortOrder::Ascending : TSortOrder::Descending, TChartsSortCategory(category)}};
  });
}

QString TChartsWorkspaceService::RemoveAllSorts(TDeverirHandle chart)
{
  return EditChartFieldsWith(chart, [](TChartFieldsState& state, TFieldEditScope&) { state.Sorts.clear(); });
}

namespace {

// Puts a range's date, date-time or time stops into their written form and rising order, once
// each; why not when one is no value of the range's kind or numbers are mixed in.
QString SortTemporalStops(TChartFieldRange& range)
{
  // A range without temporal stops has nothing to bring into order, whatever its StopKind says; a
  // bin size or number stops are checked by SetChartFieldRange.
  if (range.TemporalStops.empty())
    return {};
  if (range.StopKind == TRangeStopKind::Number || !range.CustomRanges.empty())
    return LocaliseText(u"The stops of custom ranges are either numbers or dates and times."_s);
  // The map does both jobs: its keys are in rising order, and two spellings of the same moment
  // have the same key, of which the first one's text is kept. The range is rewritten only after
  // every stop has been read, so a refusal leaves it as it was.
  std::map<qint64, QString> sorted;
  for (const QString& text : range.TemporalStops) {
    const std::optional<TTemporalStop> stop = ReadTemporalStop(range.StopKind, text);
    if (!stop)
      return LocaliseText(range.StopKind == TRangeStopKind::Date       ? u"The stop value %1 is not a date."_s
                          : range.StopKind == TRangeStopKind::DateTime ? u"The stop value %1 is not a date and time."_s
                                                                       : u"The stop value %1 is not a time."_s)
        .arg(QuotedName(text));
    sorted.emplace(stop->Key, stop->Text);
  }
  range.TemporalStops.clear();
  for (const auto& [key, text] : sorted)
    range.TemporalStops.push_back(text);
  return {};
}

} // namespace

// Groups a dimension's values into bins of one size or between given stops; without a range the
// field goes back to being grouped by its values. The range is checked and put in order before the
// edit, on a copy, so the same stops given in another order compare as equal and make no undo
// step.
QString TChartsWorkspaceService::SetChartFieldRange(TDeverirHandle chart, int32_t metric, int32_t position,
                                                    const std::optional<TChartFieldRange>& range)
{
  std::optional<TChartFieldRange> made = range;
  if (made) {
    std::vector<double>& stops = made->CustomRanges;
    // Stops of either form make the range a custom one; SortTemporalStops then refuses a range
    // that has both forms.
    const bool custom = !stops.empty() || !made->TemporalStops.empty();
    if (custom && made->BinSize > 0)
      return LocaliseText(u"A range has either a bin size or custom ranges, not both."_s);
    // Written as a negated positive test so that a bin size that is not a number fails too: it
    // compares false with 0. Infinity passes that comparison and is caught by isfinite.
    if (!custom && !(made->BinSize > 0 && std::isfinite(made->BinSize)))
      return LocaliseText(u"The bin size must be a positive number."_s);
    // Has to come before the sort, because a value that is not a number has no place in an order
    // and std::sort requires a consistent one.
    if (std::any_of(stops.begin(), stops.end(), [](double stop) { return !std::isfinite(stop); }))
      return LocaliseText(u"A custom range's stop must be a number."_s);
    // unique removes neighbours that are equal, so the stops have to be sorted first: 10, 5, 10
    // becomes 5, 10, 10 and then 5, 10.
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    if (const QString error = SortTemporalStops(*made); !error.isEmpty())
      return error;
  }
  return EditChartFieldsWith(chart, [&](TChartFieldsState& state, TFieldEditScope& scope) {
    const std::optional<TFieldAt> at = FieldAt(state.Dimensions, state.Measures, scope.Shelves, metric, position);
    if (!at || at->Measures) {
      scope.Error = !at ? LocaliseText(u"The shelf has no field at that place."_s)
                        : LocaliseText(u"Only a field the chart groups by takes ranges."_s);
      return;
    }
    TChartField& field = state.Dimensions[at->Index];
    // Asked only when a range is being set. Removing one is allowed whatever the field's aggregate
    // is.
    if (made && GroupsByDatePart(field.Aggregation)) {
      scope.Error = LocaliseText(u"The field %1 is grouped by a date part and takes no ranges."_s)
                      .arg(QuotedName(field.Name));
      return;
    }
    field.Range = made;
  });
}

namespace {

// A request over every row of the chart's data source, without the chart's own fields.
TChartQuery SourceQuery(const TChartDataRequest& request)
{
  // Takes over the source alone. The chart's dimensions, measures, filters and limit stay behind,
  // so a question about a field is answered from the source's rows and not from what the chart
  // happens to show.
  TChartQuery query;
  query.Source = request.Query.Source;
  return query;
}

} // namespace

// Asks for the smallest and the largest value of a source field in one query. Both outputs keep
// their old values when the read fails or gives no such row.
QString TChartsWorkspaceService::FieldBounds(TDeverirHandle chart, const QString& field, QVariant& minimum,
                                             QVariant& maximum)
{
  TChartDataRequest request = ChartDataRequest(chart);
  // The right side is complete before it is assigned, so it can still read the source from the
  // request it is about to change. The alias then fills the new query in place.
  TChartQuery& query = request.Query = SourceQuery(request);
  // The chart's line query is removed as well, since the request was made for the chart and would
  // otherwise still carry it.
  request.LineQuery.reset();
  query.Measures = {{field, ChartsAggregateTypeMin}, {field, ChartsAggregateTypeMax}};
  const TChartData data = ReadChartData(request);
  if (!data.Error.isEmpty())
    return data.Error;
  // Two measures without a dimension make one row of two values, in the order they were asked for.
  // Over no rows SQL still gives that one row, with nulls, so the bounds can be null although no
  // error is returned.
  if (data.Rows.size() != 1 || data.Rows.front().size() != 2)
    return LocaliseText(u"The field %1 has no values."_s).arg(QuotedName(field));
  minimum = data.Rows.front().at(0);
  maximum = data.Rows.front().at(1);
  return {};
}

// Counts the different values of a source field; SQL leaves nulls out of such a count. A result
// without a row counts as 0, and on an error count keeps its old value.
QString TChartsWorkspaceService::FieldDistinctCount(TDeverirHandle chart, const QString& field, int64_t& count)
{
  TChartDataRequest request = ChartDataRequest(chart);
  TChartQuery& query = request.Query = SourceQuery(request);
  request.LineQuery.reset();
  query.Measures = {{field, ChartsAggregateTypeCountDistinct}};
  const TChartData data = ReadChartData(request);
  if (!data.Error.isEmpty())
    return data.Error;
  count = data.Rows.isEmpty() || data.Rows.front().isEmpty() ? 0 : data.Rows.front().front().toLongLong();
  return {};
}

// Gives up to limit distinct values of a source field. The output is cleared only once the read
// has succeeded, so a failed call does not cost the caller the earlier values.
QString TChartsWorkspaceService::FieldSampleValues(TDeverirHandle chart, const QString& field, int64_t limit,
                                                   QVariantList& values)
{
  if (limit < 1)
    return LocaliseText(u"At least one value must be asked for."_s);
  TChartDataRequest request = ChartDataRequest(chart);
  TChartQuery& query = request.Query = SourceQuery(request);
  request.LineQuery.reset();
  // Grouped by the field alone: its distinct values, in their order, the limit bound.
  query.Dimensions = {{field}};
  query.Limit = limit;
  const TChartData data = ReadChartData(request);
  if (!data.Error.isEmpty())
    return data.Error;
  values.clear();
  for (const QVariantList& row : data.Rows)
    if (!row.isEmpty())
      values.append(row.front());
  return {};
}

// Three answers are kept apart: no value when the field is not on this chart, 0 when it is but the
// chart is not sorted by it, and otherwise the code of the order. The entry for sort types reads 0
// as unsorted.
std::optional<int32_t> TChartsWorkspaceService::FieldSortOrder(TDeverirHandle chart, TDeverirHandle field)
{
  if (ParentOf(field) != chart || !Holds(ChartsProp::Charts, chart))
    return std::nullopt;
  const QString name = ReadText(field, ChartFieldProp::Name);
  const std::optional<TChartsDefinition> definition = Definition(chart);
  const TChart* held = definition ? std::get_if<TChart>(&*definition) : nullptr;
  if (!held)
    return std::nullopt;
  // The name alone identifies the sort, without a look at IsMeasure, because a chart's dimensions
  // and measures do not share names.
  for (const TWorkspaceChartSort& sort : held->Sorts)
    if (sort.Field == name)
      return int32_t(sort.Order);
  return 0;
}

// Looks where QuickFilter puts the filters. No value means that the field is not on this chart,
// which is different from a field without a filter.
std::optional<bool> TChartsWorkspaceService::FieldFiltered(TDeverirHandle chart, TDeverirHandle field)
{
  if (ParentOf(field) != chart || !Holds(ChartsProp::Charts, chart))
    return std::nullopt;
  const QString name = ReadText(field, ChartFieldProp::Name);
  const std::optional<TChartsDefinition> definition = Definition(chart);
  const TChart* held = definition ? std::get_if<TChart>(&*definition) : nullptr;
  if (!held)
    return std::nullopt;
  // The object carries no list index, so the measure is found by its name and its index computed
  // from where it was found. A measure is judged by the measure filters alone: a row filter on the
  // same source field does not count for it.
  const auto measure = std::find_if(held->Measures.begin(), held->Measures.end(),
                                    [&](const TChartField& each) { return each.Name == name; });
  if (measure != held->Measures.end())
    return std::any_of(held->HavingFilters.begin(), held->HavingFilters.end(), [&](const TWorkspaceChartFilter& f) {
      return f.Measure == int32_t(measure - held->Measures.begin());
    });
  // Not found among the measures, the field is a dimension, and its filters go by the source's
  // field rather than by the chart's name for it.
  const QString source = ReadText(field, ChartFieldProp::FieldUUID);
  return std::any_of(held->Filters.begin(), held->Filters.end(),
                     [&](const TWorkspaceChartFilter& filter) { return filter.Field == source; });
}

// --- Entries ----------------------------------------------------------------------------------

namespace {

// Runs an edit of the service of the handle; a refusal goes to the program's error callback.
uint8_t Edited(const std::shared_ptr<TChartsWorkspaceService>& service,
               const std::function<QString(TChartsWorkspaceService&)>& edit)
{
  // A missing service gives 0 without a message, as there was no edit that could explain itself. A
  // refused edit gives 0 and shows its text; the entries that return nothing have this message as
  // their one sign of failure.
  if (!service)
    return 0;
  const QString error = edit(*service);
  if (error.isEmpty())
    return 1;
  PopUpError(error);
  return 0;
}

// Hands a list of codes to the caller as a new vector. The vector is created for an empty list
// too, so a caller that passed a pointer gets a vector to read even when nothing is available.
void PourCodes(const std::vector<int32_t>& codes, TDeverirHandle* vector)
{
  if (!vector)
    return;
  *vector = IntVectorCreate();
  for (const int32_t code : codes)
    IntVectorAppend(*vector, code);
}

} // namespace

// Gives 0 for an unknown service, a source that is not in this workspace or a failed read; the
// reason is not shown, and the caller's pointer is not written. The list holds the service's kept
// objects and no copies, so the same field has the same handle in the next list.
uint8_t ChartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource, TDeverirHandle currentCustomField,
                                                     int32_t fieldSortType, TDeverirHandle* fieldList)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  TObjectList fields;
  if (!service || !service->Holds(ChartsProp::DataSources, hChartsDataSource) ||
      !service->DataSourceFields(hChartsDataSource, fieldSortType, fields, currentCustomField).isEmpty())
    return 0;
  if (fieldList) {
    *fieldList = PtrVectorCreate();
    for (const TDeverirHandle field : fields)
      PtrVectorAppend(*fieldList, field);
  }
  return 1;
}

// The name is compared exactly with the names the source's fields are kept under, "node.column" in
// a joined source. The call may read the source when the name is not known yet.
TDeverirHandle ChartsWorkspaceFormObtainChartsChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const char* fieldFullDisplayName)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->Holds(ChartsProp::DataSources, hChartsDataSource)
           ? service->DataSourceField(hChartsDataSource, QString::fromUtf8(fieldFullDisplayName))
           : 0;
}

// Gives the name the chart shows, so a renamed field gives its alias. The source's handle is not
// used. The caller's pointer is left unwritten when a check fails.
void ChartsWorkspaceFormObtainChartFieldFullDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle, TDeverirHandle field, char** result)
{
  if (result && FindChartsWorkspaceService(context, hCMFormService) && ObjectTypeOf(field) == ChartsType::ChartField)
    *result = DuplicateText(ReadText(field, ChartFieldProp::Name).toUtf8());
}

// Built from the field's link to the source, so unlike the display name it does not change when
// the field is renamed on the chart.
void ChartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle, TDeverirHandle field, char** result)
{
  if (result && FindChartsWorkspaceService(context, hCMFormService) && ObjectTypeOf(field) == ChartsType::ChartField)
    *result = DuplicateText(FieldIdentifierText(ReadText(field, ChartFieldProp::FieldUUID)).toUtf8());
}

// A negative shelf index lets the service choose a shelf, and a field index outside the shelf puts
// the copy at its end. The source field stays where it is.
uint8_t ChartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                         int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.InsertChartField(hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex, false);
  });
}

// Both indexes must name an existing field here, since that field is taken away; nothing is chosen
// on the caller's behalf.
uint8_t ChartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                          int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.InsertChartField(hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex, true);
  });
}

uint8_t ChartsWorkspaceFormDeleteMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.DeleteChartFields(hChartsChart, {{metricIndex, fieldIndex}});
  });
}

uint8_t ChartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsChart, TDeverirHandle objectList)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    // The objects by their places on the chart's shelves.
    std::vector<std::pair<int32_t, int32_t>> places;
    // The service deletes by place, so each object is looked for on all shelves of the chart. An
    // object found on none adds no place and is passed over without an error. The places are
    // gathered first and deleted by one call, which makes one undo step of the whole list.
    const int32_t shelves = int32_t(service.ChartShelves(hChartsChart).size());
    for (int64_t i = 0; i < PtrVectorCount(objectList); ++i) {
      const TDeverirHandle object = PtrVectorItem(objectList, i);
      for (int32_t metric = 0; metric < shelves; ++metric) {
        const TObjectList fields = service.ShelfFields(hChartsChart, metric);
        if (const auto at = std::find(fields.begin(), fields.end(), object); at != fields.end())
          places.emplace_back(metric, int32_t(at - fields.begin()));
      }
    }
    return service.DeleteChartFields(hChartsChart, places);
  });
}

uint8_t ChartsWorkspaceFormClearMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService),
                [&](TChartsWorkspaceService& service) { return service.ClearShelf(hChartsChart, metricIndex); });
}

// A null name becomes an empty string in fromUtf8 and is refused by the service as an empty alias.
uint8_t ChartsWorkspaceFormRenameMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  const char* newName)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.RenameChartField(hChartsChart, metricIndex, fieldIndex, QString::fromUtf8(newName));
  });
}

// Without a service or a field at the place the caller still gets a vector, an empty one.
void ChartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                      int32_t fieldIndex, TDeverirHandle* vector)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  PourCodes(service ? service->AvailableAggregates(hChartsChart, metricIndex, fieldIndex) : std::vector<int32_t>(),
            vector);
}

uint8_t ChartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, int32_t metricIndex,
                                                               int32_t fieldIndex, int32_t newAggregateType)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.SetChartFieldAggregate(hChartsChart, metricIndex, fieldIndex, newAggregateType);
  });
}

// The answer has two parts: the result tells whether the field can act as a group, the output
// whether it does. The output is written in each case and is 0 when the field cannot.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle context,
                                                                 TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex, uint8_t* actedAsGroup)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  bool acting = false;
  const bool supported = service && service->SupportsActAsGroup(hChartsChart, metricIndex, fieldIndex, acting);
  if (actedAsGroup)
    *actedAsGroup = acting;
  return supported;
}

uint8_t ChartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.SwitchActAsGroup(hChartsChart, metricIndex, fieldIndex);
  });
}

void ChartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex, TDeverirHandle* vector)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  PourCodes(service ? service->AvailableValueOperations(hChartsChart, metricIndex, fieldIndex)
                    : std::vector<int32_t>(),
            vector);
}

uint8_t ChartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                int32_t fieldIndex, int32_t newValueOperation)
{
  return Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.SetChartFieldValueOperation(hChartsChart, metricIndex, fieldIndex, newValueOperation);
  });
}

// A field that is not on the chart and one that is not sorted look alike to the caller: both give
// 0 as result and as sort type.
uint8_t ChartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle hChartsChartField,
                                                          int32_t* sortType)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const std::optional<int32_t> order = service ? service->FieldSortOrder(hChartsChart, hChartsChartField) : std::nullopt;
  if (sortType)
    *sortType = order.value_or(0);
  return order.value_or(0) != 0;
}

// A field that is not on the chart is reported as not filtered.
uint8_t ChartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart,
                                                            TDeverirHandle hChartsChartField)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->FieldFiltered(hChartsChart, hChartsChartField).value_or(false);
}

void ChartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(TDeverirHandle context,
                                                                     TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                     int32_t fieldIndex, TDeverirHandle* vector)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // A place without a field gets an empty vector. For a field that exists the categories are the
  // same whatever shelf it is on.
  const bool held = service && fieldIndex >= 0 &&
                    size_t(fieldIndex) < service->ShelfFields(hChartsChart, metricIndex).size();
  // A group value is what a dimension is sorted by anyway, and no measure is sorted by it.
  PourCodes(held ? std::vector<int32_t>{int32_t(TChartsSortCategory::Default),
                                        int32_t(TChartsSortCategory::RowGrandTotal),
                                        int32_t(TChartsSortCategory::ColumnGrandTotal)}
                 : std::vector<int32_t>(),
            vector);
}

// Tells in advance what SetChartFieldRange would mostly decide: the field has to be on a dimension
// shelf and not grouped by a date part. Its type is judged here as well, through
// ChartFieldTakesRanges, which may have to read the source.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  const std::vector<TChartShelfRule> shelves = service->ChartShelves(hChartsChart);
  const TObjectList fields = service->ShelfFields(hChartsChart, metricIndex);
  if (fieldIndex < 0 || size_t(fieldIndex) >= fields.size() || !IsDimensionShelf(shelves[size_t(metricIndex)].Shelf))
    return 0;
  // Numbers, dates and times grouped as they are: a date part groups already.
  const TDeverirHandle field = fields[size_t(fieldIndex)];
  const auto aggregate = TChartsAggregateType(ReadPlain<int32_t>(field, ChartFieldProp::AggregateType).value_or(0));
  return service->ChartFieldTakesRanges(hChartsChart, field) && !GroupsByDatePart(aggregate);
}

void ChartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart, int32_t metricIndex,
                                                    int32_t fieldIndex, int32_t criteria, const char* value)
{
  Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.QuickFilter(hChartsChart, metricIndex, fieldIndex, criteria, QString::fromUtf8(value));
  });
}

void ChartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex)
{
  Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.RemoveFieldFilter(hChartsChart, metricIndex, fieldIndex);
  });
}

void ChartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart)
{
  Edited(FindChartsWorkspaceService(context, hCMFormService),
         [&](TChartsWorkspaceService& service) { return service.RemoveAllFieldFilters(hChartsChart); });
}

// Any value of sortAsc other than 0 means ascending. The sort replaces the chart's earlier ones.
void ChartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  uint8_t sortAsc, int32_t sortCategory)
{
  Edited(FindChartsWorkspaceService(context, hCMFormService), [&](TChartsWorkspaceService& service) {
    return service.QuickSort(hChartsChart, metricIndex, fieldIndex, sortAsc != 0, sortCategory);
  });
}

void ChartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart)
{
  Edited(FindChartsWorkspaceService(context, hCMFormService),
         [&](TChartsWorkspaceService& service) { return service.RemoveAllSorts(hChartsChart); });
}

} // namespace Engine
