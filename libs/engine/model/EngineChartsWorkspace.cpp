/*
 * Turns the parts of a workspace document into store objects that are read by type and property
 * number. RegisterChartsObjectTypes declares what each type holds. BuildWorkspaceObjects then
 * makes data sources, charts, dashboards and parameters in that order, since later ones find
 * earlier ones by name in TNamedObjects and keep them as handles. BuildTopObject makes a single
 * object the same way but leaves the relation texts to RefreshObjectRelations. The rebuild
 * functions replace the nodes and joins, custom fields or chart fields of one object that already
 * exists.
 */
#include "model/EngineChartsWorkspace.h"

#include "model/EngineChartsEdits.h"
#include "model/EngineCustomFieldObjects.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineVariants.h"

#include <QJsonArray>
#include <QJsonObject>

#include <initializer_list>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using enum TPropertyKind;

// Two kinds recur in these tables: Handle only refers to an object, while Objects is a list of
// children and says which type they take. Where a property comes in both forms, as Charts and
// OwnedCharts do, the object stands in the owned list and the handle points to it.
TPropertyDefs FormProperties()
{
  return {{FormProp::Charts, {Handle}}, {FormProp::OwnedCharts, {Objects, TObjectType(ChartsType::Charts)}}};
}

TPropertyDefs ChartsProperties()
{
  return {
    {ChartsProp::DataSources, {Objects, TObjectType(ChartsType::DataSource)}},
    {ChartsProp::Charts, {Objects, TObjectType(ChartsType::Chart)}},
    {ChartsProp::Dashboards, {Objects, TObjectType(ChartsType::Dashboard)}},
    {ChartsProp::Parameters, {Objects, TObjectType(ChartsType::Parameter)}},
    {ChartsProp::UnknownObjects, {Objects, TObjectType(ChartsType::UnknownObject)}},
  };
}

// The numbers of a file object, and the workspace's own from 21 on.
TPropertyDefs WorkspaceProperties()
{
  using namespace WorkspaceProp;
  return {
    {OldName, {Text}},
    {Name, {Text}},
    {DisplayName, {Text}},
    {VirtualGroup, {Handle}},
    {FileSize, {Int64}},
    {CreateTime, {Text}},
    {ModifyTime, {Text}},
    {AccessTime, {Text}},
    {Path, {Text}},
    {IsCloudObject, {Bool}},
    {CloudModifiedUser, {Text}},
    {CloudModifiedUnixTimestamp, {Int64}},
    {CloudCreatedUnixTimestamp, {Int64}},
    {CloudFileSizeInByte, {Int64}},
    {CloudObjectUUID, {Text}},
    {CloudModifiedUserUUID, {Text}},
    {CloudExistInServer, {Bool}},
    {CloudSyncStatus, {Int32}},
    {CloudRevision, {Int32}},
    {IsExternalWorkspace, {Bool}},
    {IsSample, {Bool}},
    {WorkspaceVersionStr, {Text}},
    {TargetDirectory, {Text}},
    {UnknownChildObjects, {Objects, TObjectType(ChartsType::UnknownObject)}},
  };
}

// Filters, Sorts, Projections and PreviewInfo each pair a handle with an Owned list;
// BuildDataSource fills the list first and then sets the handle. CustomFields gives a check in
// place of a single type, because its children take a type that depends on the kind of the field.
TPropertyDefs DataSourceProperties()
{
  using namespace DataSourceProp;
  return {
    {Name, {Text}},
    {CreateTime, {Int64}},
    {ModifyTime, {Int64}},
    {Filters, {Handle}},
    {Sorts, {Handle}},
    {Projections, {Handle}},
    {IsArchiveMode, {Bool}},
    {PreviewPage, {Int64}},
    {PreviewLimit, {Int64}},
    {PreviewUseLimit, {Bool}},
    {DatasetFetchedRows, {UInt64}},
    {DatasetFetchedRowsInOperation, {UInt64}},
    {RefreshErrorMsg, {Text}},
    {RefreshErrorURL, {Text}},
    {UsingObjects, {TextList}},
    {UsedByObjects, {TextList}},
    {Remarks, {Text}},
    {PreviewInfo, {Handle}},
    {IsEditingEmbeddedForm, {Bool}},
    {PropertiesScrollBox, {Handle}},
    {SampleMode, {Int32}},
    {SampleUnit, {Int32}},
    {SampleSize, {Int64}},
    {SampleRate, {Double}},
    {Nodes, {Objects, TObjectType(ChartsType::DataSourceJoinTreeNode)}},
    {Joins, {Objects, TObjectType(ChartsType::DataSourceJoin)}},
    {OwnedPreviewInfo, {Objects, TObjectType(ChartsType::DataSourcePreviewInfo)}},
    {CustomFields, {Objects, {}, IsCustomFieldType}},
    {OwnedFilters, {Objects, TObjectType(ObjectTypeNumber::Filters)}},
    {OwnedSorts, {Objects, TObjectType(ObjectTypeNumber::Sorts)}},
    {OwnedProjections, {Objects, TObjectType(ObjectTypeNumber::Projections)}},
  };
}

// Data filters and display filters share one object type, so only the list they stand in
// (OwnedFilters or OwnedHavingFilters) and the handle that points to them tell them apart.
TPropertyDefs ChartProperties()
{
  using namespace ChartProp;
  return {
    {Name, {Text}},
    {DataSource, {Handle}},
    {Dimensions, {Objects, TObjectType(ChartsType::ChartField)}},
    {Measures, {Objects, TObjectType(ChartsType::ChartField)}},
    {ChartType, {Int32}},
    {CreateTime, {Int64}},
    {ModifyTime, {Int64}},
    {HavingFilters, {Handle}},
    {Filters, {Handle}},
    {Sorts, {Handle}},
    {FieldMinValue, {Text}},
    {FieldMaxValue, {Text}},
    {Remarks, {Text}},
    {UsingObjects, {TextList}},
    {UsedByObjects, {TextList}},
    {PropertiesScrollBox, {Handle}},
    {DashboardForPresent, {Handle}},
    {Limit, {Int64}},
    {OwnedFilters, {Objects, TObjectType(ObjectTypeNumber::Filters)}},
    {OwnedHavingFilters, {Objects, TObjectType(ObjectTypeNumber::Filters)}},
    {OwnedSorts, {Objects, TObjectType(ObjectTypeNumber::Sorts)}},
  };
}

// Dimensions and measures are both of this type; which of the two a field is follows from the list
// of the chart it stands in.
TPropertyDefs ChartFieldProperties()
{
  using namespace ChartFieldProp;
  return {
    {Name, {Text}},
    {DisplayName, {Text}},
    {TableName, {Text}},
    {FieldUUID, {Text}},
    {AggregateType, {Int32}},
    {FieldType, {Int32}},
    {DatasetType, {Int32}},
    {IsFieldRangeEnabled, {Bool}},
    {FieldRangeInfo, {Handle}},
    {ValueOperation, {Int32}},
    {IsFieldUsing, {Bool}},
    {FieldNotInUseMessage, {Text}},
    {Shelf, {Int32}},
    {OwnedRangeInfo, {Objects, TObjectType(ChartsType::ChartFieldRangeInfo)}},
  };
}

TPropertyDefs RangeInfoProperties()
{
  using namespace RangeInfoProp;
  return {{IsFieldRangeCustomized, {Bool}}, {BinSize, {Text}}, {CustomRanges, {TextList}}};
}

TPropertyDefs DashboardProperties()
{
  using namespace DashboardProp;
  return {
    {Name, {Text}},
    {CreateTime, {Int64}},
    {ModifyTime, {Int64}},
    {CurrentDiagram, {Int64}},
    {DVDashboard, {Int64}},
    {UsingObjects, {TextList}},
    {UsedByObjects, {TextList}},
    {HasLiveDataSources, {Bool}},
    {DataSourcesEarliestUpdateTime, {Int64}},
    {PaperSize, {Text}},
    {Remarks, {Text}},
    {DiagramNotes, {TextList}},
    {PropertiesScrollBox, {Handle}},
    {IntervalRefreshConfig, {Handle}},
    {ShortCutVariant, {VariantRef}},
    {DashboardCharts, {Objects, TObjectType(ChartsType::DashboardChart)}},
    {OwnedIntervalRefresh, {Objects, TObjectType(ChartsType::IntervalRefreshConfig)}},
  };
}

TPropertyDefs DashboardChartProperties()
{
  using namespace DashboardChartProp;
  return {{SourceChart, {Handle}}, {Page, {Int32}}, {X, {Int32}}, {Y, {Int32}}, {Width, {Int32}}, {Height, {Int32}}};
}

TPropertyDefs IntervalRefreshProperties()
{
  using namespace IntervalRefreshProp;
  return {{IntervalType, {Int32}}, {CustomIntervalValue, {Int64}}, {CustomIntervalUnitType, {Int32}}};
}

TPropertyDefs ParameterProperties()
{
  using namespace ParameterProp;
  return {{Name, {Text}},         {SupportLevels, {Int32}},      {DataType, {Int32}},
          {CurrentValue, {Text}}, {DisplayCurrentValue, {Text}}, {AllowedValueType, {Int32}},
          {Remarks, {Text}}};
}

TPropertyDefs JoinProperties()
{
  using namespace JoinProp;
  return {{LeftObjectDisplayName, {Text}},
          {RightObjectDisplayName, {Text}},
          {JoinType, {Int32}},
          {JoinConditions, {Objects, TObjectType(ChartsType::DataSourceJoinCondition)}}};
}

TPropertyDefs JoinConditionProperties()
{
  TPropertyDefs defs;
  // Relies on the numbers from LeftTableName to RightCustomCondition having text properties only.
  // A property of another kind numbered between them would be registered as text as well.
  for (int32_t property = JoinConditionProp::LeftTableName; property <= JoinConditionProp::RightCustomCondition;
       ++property)
    defs[property] = {Text};
  return defs;
}

TPropertyDefs JoinTreeNodeProperties()
{
  using namespace JoinTreeNodeProp;
  return {{NodeType, {Int32}},  {Join, {Handle}},      {ServerConnType, {Int32}}, {CatalogName, {Text}},
          {SchemaName, {Text}}, {DisplayName, {Text}}, {ObjectName, {Text}},      {DatasetUUID, {Text}}};
}

TPropertyDefs UnknownObjectProperties()
{
  return {{UnknownObjectProp::ObjectName, {Text}}, {UnknownObjectProp::ObjectTypeDisplayName, {Text}}};
}

TDeverirHandle AppendChild(TDeverirHandle parent, int32_t property, int32_t type)
{
  TObjectWriter writer(parent);
  return writer.NewChild(property, type);
}

// What references by name find while objects are built: the data sources and charts by name,
// the kinds of the connections by name.
struct TNamedObjects {
  std::map<QString, TDeverirHandle> DataSources;
  std::map<QString, TDeverirHandle> Charts;
  std::map<QString, int32_t> ConnectionKinds;

  // The objects already below the charts object.
  TNamedObjects(TDeverirHandle charts, const std::vector<TConnection>& connections)
  {
    // emplace keeps the first entry, so when two data sources have the same name, a reference by
    // that name goes to the one that stands earlier in the list. The same holds for charts and
    // connections.
    for (const TDeverirHandle object : ReadChildren(charts, ChartsProp::DataSources))
      DataSources.emplace(ReadText(object, DataSourceProp::Name), object);
    for (const TDeverirHandle object : ReadChildren(charts, ChartsProp::Charts))
      Charts.emplace(ReadText(object, ChartProp::Name), object);
    for (const TConnection& connection : connections)
      ConnectionKinds.emplace(connection.Name, int32_t(connection.Kind));
  }

  // A name that is not found gives nil rather than an error: the object that refers to it is still
  // built, with an empty reference.
  static TDeverirHandle Find(const std::map<QString, TDeverirHandle>& objects, const QString& name)
  {
    const auto it = objects.find(name);
    return it == objects.end() ? 0 : it->second;
  }
};

// TCMChartsDataSourceDatasetType of the fields of a data source, by the type of its root node.
int32_t DatasetTypeOf(TDeverirHandle source)
{
  // Only the first node counts as the root. BuildJoinTreeObjects adds nodes in the order of the
  // definition, so that order decides the result: a query node followed by two joined tables gives
  // 4, the same nodes with a table in front give 1.
  const TObjectList nodes = ReadChildren(source, DataSourceProp::Nodes);
  // A source without nodes and a node without a stored type are both looked up as type number 0. A
  // type that has no case here ends at the final return.
  switch (
    TJoinTreeNodeType(nodes.empty() ? 0 : ReadPlain<int32_t>(nodes.front(), JoinTreeNodeProp::NodeType).value_or(0))) {
  case TJoinTreeNodeType::Table:
    return 1;
  case TJoinTreeNodeType::View:
    return 2;
  case TJoinTreeNodeType::Query:
    return 4;
  case TJoinTreeNodeType::AggregationPipeline:
    return 6;
  }
  return 0;
}

// Adds the join with its conditions and ties it to the tree through the node on its right side.
// For a join with orders on the left and customers on the right, the customers node gets the
// reference and the orders node is left as it is. All nodes must therefore be made before the
// first join.
void BuildJoin(TDeverirHandle source, const TDataSourceJoin& join, const std::map<QString, TDeverirHandle>& nodes)
{
  const TDeverirHandle object = AppendChild(source, DataSourceProp::Joins, ChartsType::DataSourceJoin);
  {
    TObjectWriter writer(object);
    writer.Set(JoinProp::LeftObjectDisplayName, join.Left);
    writer.Set(JoinProp::RightObjectDisplayName, join.Right);
    writer.Set(JoinProp::JoinType, int32_t(join.Type));
  }
  for (const TJoinCondition& condition : join.Conditions) {
    TObjectWriter writer(AppendChild(object, JoinProp::JoinConditions, ChartsType::DataSourceJoinCondition));
    // Both table names come from the join and are repeated on each of its conditions; the
    // condition itself gives only the fields and the operator.
    writer.Set(JoinConditionProp::LeftTableName, join.Left);
    writer.Set(JoinConditionProp::LeftFieldName, condition.LeftField);
    writer.Set(JoinConditionProp::CompareOperator, condition.CompareOperator);
    writer.Set(JoinConditionProp::RightTableName, join.Right);
    writer.Set(JoinConditionProp::RightFieldName, condition.RightField);
  }
  // A right side that names no node leaves the join in its list with no node pointing to it. If
  // two joins share a right side, the later one takes over the node's reference.
  if (const auto attached = nodes.find(join.Right); attached != nodes.end()) {
    TObjectWriter writer(attached->second);
    writer.Set(JoinTreeNodeProp::Join, THandleRef{object});
  }
}

void BuildJoinTreeObjects(TDeverirHandle object, const TDataSource& source, int32_t connType)
{
  // Nodes by name, for the joins made afterwards. Unlike TNamedObjects, the assignment below lets
  // the last node of a repeated name win.
  std::map<QString, TDeverirHandle> nodes;
  for (const TDataSourceNode& node : source.Nodes) {
    using namespace JoinTreeNodeProp;
    const TDeverirHandle child = AppendChild(object, DataSourceProp::Nodes, ChartsType::DataSourceJoinTreeNode);
    TObjectWriter writer(child);
    writer.Set(NodeType, int32_t(node.Type));
    // The connection belongs to the whole data source, so its kind is repeated on every node. It
    // is 0 when the connection was not found by name.
    writer.Set(ServerConnType, connType);
    writer.Set(SchemaName, node.Schema);
    writer.Set(DisplayName, node.Name);
    // Pipeline and collection nodes show their collection where a table node shows its table.
    writer.Set(ObjectName, NodeObjectName(node));
    writer.Set(DatasetUUID, node.Name);
    nodes[node.Name] = child;
  }
  for (const TDataSourceJoin& join : source.Joins)
    BuildJoin(object, join, nodes);
}

TDeverirHandle BuildDataSource(TDeverirHandle charts, const TDataSource& source, int32_t connType)
{
  const TDeverirHandle object = AppendChild(charts, ChartsProp::DataSources, ChartsType::DataSource);
  // The preview object and the three lists are made before the writer below, because the
  // references it sets need their handles.
  const TDeverirHandle preview =
    AppendChild(object, DataSourceProp::OwnedPreviewInfo, ChartsType::DataSourcePreviewInfo);
  // The filter, sort and projection lists the designer's builders edit.
  const TDeverirHandle filters = AppendChild(object, DataSourceProp::OwnedFilters, ObjectTypeNumber::Filters);
  const TDeverirHandle sorts = AppendChild(object, DataSourceProp::OwnedSorts, ObjectTypeNumber::Sorts);
  const TDeverirHandle projections =
    AppendChild(object, DataSourceProp::OwnedProjections, ObjectTypeNumber::Projections);
  {
    using namespace DataSourceProp;
    TObjectWriter writer(object);
    writer.Set(PreviewInfo, THandleRef{preview});
    writer.Set(Filters, THandleRef{filters});
    writer.Set(Sorts, THandleRef{sorts});
    writer.Set(Projections, THandleRef{projections});
    writer.Set(PreviewPage, int64_t(1));
    writer.Set(PreviewLimit, DefaultPreviewLimit);
    writer.Set(PreviewUseLimit, true);
    writer.Set(Name, source.Name);
    writer.Set(CreateTime, source.CreateTime);
    writer.Set(ModifyTime, source.ModifyTime);
    writer.Set(IsArchiveMode, false);
    writer.Set(DatasetFetchedRows, uint64_t(0));
    writer.Set(DatasetFetchedRowsInOperation, uint64_t(0));
    writer.Set(Remarks, source.Remarks);
    writer.Set(SampleMode, int32_t(source.Sampling.Mode));
    writer.Set(SampleUnit, int32_t(source.Sampling.Unit));
    writer.Set(SampleSize, source.Sampling.Size);
    writer.Set(SampleRate, source.Sampling.Rate);
  }
  BuildJoinTreeObjects(object, source, connType);
  // On a new object there are no old custom fields to remove, so this call only adds.
  RebuildCustomFieldObjects(object, source);
  return object;
}

} // namespace

// Empties both lists and fills them from the definition; the data source itself keeps its handle
// and its other values. What RemoveChild returns is dropped, so the old children cannot be brought
// back from here. The new nodes and joins have new handles, and a handle to an old one kept
// elsewhere does not lead to its successor.
void RebuildJoinTreeObjects(TDeverirHandle object, const TDataSource& source, int32_t connType)
{
  for (const int32_t list : {DataSourceProp::Joins, DataSourceProp::Nodes})
    for (const TDeverirHandle child : ReadChildren(object, list))
      RemoveChild(object, object, list, child);
  BuildJoinTreeObjects(object, source, connType);
}

// Replaces the whole list and does not compare old with new, so even a field that did not change
// gets a new handle. Each child is made with the type that belongs to the kind of its field, and
// the order of the definition becomes the order of the list.
void RebuildCustomFieldObjects(TDeverirHandle object, const TDataSource& source)
{
  for (const TDeverirHandle child : ReadChildren(object, DataSourceProp::CustomFields))
    RemoveChild(object, object, DataSourceProp::CustomFields, child);
  for (const TCustomField& field : source.CustomFields)
    WriteCustomFieldObject(AppendChild(object, DataSourceProp::CustomFields, CustomFieldTypeOf(field.Kind)), field);
}

namespace {

void BuildChartField(TDeverirHandle chart, int32_t list, const TChartField& field, int32_t datasetType)
{
  using namespace ChartFieldProp;
  const TDeverirHandle object = AppendChild(chart, list, ChartsType::ChartField);
  // Only the text before the first dot becomes the table name, while FieldUUID keeps the whole:
  // orders.amount gives the table orders. Without a dot the index is -1 and with a leading dot it
  // is 0; both leave the table name empty.
  const qsizetype dot = field.Field.indexOf(u'.');
  TObjectWriter writer(object);
  writer.Set(Name, field.Name);
  writer.Set(DisplayName, field.Name);
  writer.Set(TableName, dot > 0 ? field.Field.left(dot) : QString());
  writer.Set(FieldUUID, field.Field);
  writer.Set(AggregateType, int32_t(field.Aggregation));
  writer.Set(FieldType, int32_t(TChartsFieldType::Default));
  writer.Set(DatasetType, datasetType);
  writer.Set(ValueOperation, int32_t(field.ValueOperation));
  writer.Set(IsFieldUsing, true);
  writer.Set(Shelf, int32_t(field.Shelf));
  // Also sets IsFieldRangeEnabled and FieldRangeInfo, which is why neither is written above.
  WriteChartFieldRange(object, field.Range);
}

} // namespace

// Replaces the range of a field as a whole, so that its list holds one range object at most.
// Without a range the old object goes, the flag becomes false and the handle nil; flag, handle and
// list are always written together and have to agree.
void WriteChartFieldRange(TDeverirHandle field, const std::optional<TChartFieldRange>& range)
{
  using namespace ChartFieldProp;
  for (const TDeverirHandle old : ReadChildren(field, OwnedRangeInfo))
    RemoveChild(field, field, OwnedRangeInfo, old);
  TDeverirHandle info = 0;
  if (range) {
    info = AppendChild(field, OwnedRangeInfo, ChartsType::ChartFieldRangeInfo);
    TObjectWriter writer(info);
    // Stops of either sort make the range a custom one; a range that has only a bin size stays
    // false here.
    writer.Set(RangeInfoProp::IsFieldRangeCustomized, !range->CustomRanges.empty() || !range->TemporalStops.empty());
    // A bin size of zero or less is written as empty text, so a reader has to take empty as no bin
    // size and not as a number.
    writer.Set(RangeInfoProp::BinSize, range->BinSize > 0 ? QString::number(range->BinSize) : QString());
    // Number stops and time stops go into the same text list, numbers first. Stops of 10 and 20
    // become the texts 10 and 20, and nothing in the list says which sort a text came from.
    for (const double stop : range->CustomRanges)
      writer.Add(RangeInfoProp::CustomRanges, QString::number(stop));
    for (const QString& stop : range->TemporalStops)
      writer.Add(RangeInfoProp::CustomRanges, stop);
  }
  // Written with or without a range: info is still nil when there is none, and that clears a
  // reference left from an earlier range.
  TObjectWriter writer(field);
  writer.Set(IsFieldRangeEnabled, info != 0);
  writer.Set(FieldRangeInfo, THandleRef{info});
}

// Replaces one list of the chart, Dimensions or Measures, and leaves the other alone. The chart's
// DataSource reference has to be up to date before the call, because the dataset type written on
// each new field is read through it.
void RebuildChartFieldObjects(TDeverirHandle chart, int32_t list, const std::vector<TChartField>& fields)
{
  for (const TDeverirHandle child : ReadChildren(chart, list))
    RemoveChild(chart, chart, list, child);
  const int32_t datasetType = DatasetTypeOf(ReadHandle(chart, ChartProp::DataSource));
  for (const TChartField& field : fields)
    BuildChartField(chart, list, field, datasetType);
}

namespace {

// The source may be nil when its name was not found; the chart is then made with an empty
// DataSource reference and keeps everything else from its definition.
TDeverirHandle BuildChart(TDeverirHandle charts, const TChart& chart, TDeverirHandle source)
{
  // Worked out once, since all fields of a chart come from its one data source. The nodes of that
  // source must already exist.
  const int32_t datasetType = DatasetTypeOf(source);
  const TDeverirHandle object = AppendChild(charts, ChartsProp::Charts, ChartsType::Chart);
  // The data filter, display filter and sort lists the designer's bars edit.
  const TDeverirHandle filters = AppendChild(object, ChartProp::OwnedFilters, ObjectTypeNumber::Filters);
  const TDeverirHandle havingFilters = AppendChild(object, ChartProp::OwnedHavingFilters, ObjectTypeNumber::Filters);
  const TDeverirHandle sorts = AppendChild(object, ChartProp::OwnedSorts, ObjectTypeNumber::Sorts);
  {
    using namespace ChartProp;
    TObjectWriter writer(object);
    writer.Set(Filters, THandleRef{filters});
    writer.Set(HavingFilters, THandleRef{havingFilters});
    writer.Set(Sorts, THandleRef{sorts});
    writer.Set(Name, chart.Name);
    writer.Set(DataSource, THandleRef{source});
    writer.Set(ChartType, int32_t(chart.Type));
    writer.Set(CreateTime, chart.CreateTime);
    writer.Set(ModifyTime, chart.ModifyTime);
    writer.Set(Remarks, chart.Remarks);
    writer.Set(Limit, chart.Limit);
  }
  for (const TChartField& field : chart.Dimensions)
    BuildChartField(object, ChartProp::Dimensions, field, datasetType);
  for (const TChartField& field : chart.Measures)
    BuildChartField(object, ChartProp::Measures, field, datasetType);
  return object;
}

// One section of a keyboard-shortcut sheet: its title and its (action, key) rows in order.
QJsonObject ShortcutSection(const char* title, std::initializer_list<std::pair<const char*, const char*>> rows)
{
  QJsonArray shortcuts;
  for (const auto& [action, key] : rows)
    shortcuts.append(QJsonObject{{u"Action"_s, QString::fromUtf8(action)}, {u"Key"_s, QString::fromUtf8(key)}});
  return {{u"Title"_s, QString::fromUtf8(title)}, {u"Shortcuts"_s, shortcuts}};
}

// The keys of a dashboard's designer, of its page list and text editor, and of its presentation,
// as a variant map the program shows as the tab's shortcut sheet.
TDeverirHandle NewDashboardShortcutSheet()
{
  // Each section becomes a map with a title and a list of shortcuts, and each shortcut a map with
  // an action and a key. The order written here is the order in the variant.
  const QJsonArray sections{
    ShortcutSection("Dashboard", {{"Refresh Data", "Ctrl+R"},
                                  {"Present from First Page", "F5"},
                                  {"Present from Current Page", "Shift+F5"},
                                  {"Focus Mode", "F11"},
                                  {"Stop Adding an Object", "Esc"},
                                  {"Hide Tab", "Ctrl+W"},
                                  {"Keyboard Shortcuts", "Ctrl+Shift+/"}}),
    ShortcutSection("Editing", {{"Copy", "Ctrl+C"},
                                {"Paste", "Ctrl+V"},
                                {"Delete Selected", "Delete"},
                                {"Undo", "Ctrl+Z"},
                                {"Redo", "Ctrl+Y"}}),
    ShortcutSection("Pages", {{"Previous Page", "Page Up, Left, Up"},
                              {"Next Page", "Page Down, Right, Down"},
                              {"First Page", "Home"},
                              {"Last Page", "End"}}),
    ShortcutSection("Text", {{"Finish Editing", "Ctrl+Enter"}, {"New Line", "Enter"}, {"Discard Editing", "Esc"}}),
    ShortcutSection("Presentation", {{"Next Page", "Right, Down, Page Down, Space"},
                                     {"Previous Page", "Left, Up, Page Up"},
                                     {"First Page", "Home"},
                                     {"Last Page", "End"},
                                     {"End Presentation", "Esc"}}),
  };
  return VariantFromJson(QJsonObject{{u"Title"_s, u"Keyboard Shortcuts"_s}, {u"Sections"_s, sections}});
}

// Makes a child object for each chart shown and writes the dashboard's own values last, since
// HasLiveDataSources is only known once all pages have been gone through. The charts must be in
// named by then, as items refer to them by name.
TDeverirHandle BuildDashboard(TDeverirHandle charts, const TDashboard& dashboard, const TNamedObjects& named)
{
  using namespace DashboardProp;
  const TDeverirHandle object = AppendChild(charts, ChartsProp::Dashboards, ChartsType::Dashboard);
  const TDeverirHandle refresh = AppendChild(object, OwnedIntervalRefresh, ChartsType::IntervalRefreshConfig);
  {
    TObjectWriter writer(refresh);
    writer.Set(IntervalRefreshProp::IntervalType, int32_t(dashboard.IntervalRefresh.Type));
    writer.Set(IntervalRefreshProp::CustomIntervalValue, dashboard.IntervalRefresh.CustomValue);
    writer.Set(IntervalRefreshProp::CustomIntervalUnitType, int32_t(dashboard.IntervalRefresh.CustomUnit));
  }
  bool showsCharts = false;
  for (size_t page = 0; page < dashboard.Pages.size(); ++page)
    for (const TDashboardItem& item : dashboard.Pages[page].Items) {
      // Items of other kinds get no object here and exist only in the definition. Their pages
      // still count, so a chart on the third page has page number 2 even if the first two pages
      // show none.
      if (item.Kind != TDashboardItemKind::Chart)
        continue;
      // Set by the mere presence of a chart item, whether or not its chart is found below.
      showsCharts = true;
      // Nil when no chart has that name. The item is still made, with its place and size, and
      // RefreshObjectRelations passes over it.
      const TDeverirHandle chart = TNamedObjects::Find(named.Charts, item.Chart);
      TObjectWriter writer(AppendChild(object, DashboardCharts, ChartsType::DashboardChart));
      writer.Set(DashboardChartProp::SourceChart, THandleRef{chart});
      writer.Set(DashboardChartProp::Page, int32_t(page));
      writer.Set(DashboardChartProp::X, int32_t(item.X));
      writer.Set(DashboardChartProp::Y, int32_t(item.Y));
      writer.Set(DashboardChartProp::Width, int32_t(item.Width));
      writer.Set(DashboardChartProp::Height, int32_t(item.Height));
    }
  TObjectWriter writer(object);
  writer.Set(Name, dashboard.Name);
  writer.Set(CreateTime, dashboard.CreateTime);
  writer.Set(ModifyTime, dashboard.ModifyTime);
  writer.Set(CurrentDiagram, int64_t(0));
  writer.Set(DVDashboard, int64_t(0));
  writer.Set(HasLiveDataSources, showsCharts);
  writer.Set(DataSourcesEarliestUpdateTime, int64_t(0));
  writer.Set(PaperSize, dashboard.PaperSize);
  writer.Set(Remarks, dashboard.Remarks);
  // One note is added for each page in page order, so a note's index is the same number as the
  // Page of the charts on it.
  for (const TDashboardPage& page : dashboard.Pages)
    writer.Add(DiagramNotes, page.Note);
  writer.Set(IntervalRefreshConfig, THandleRef{refresh});
  // A sheet is made for each dashboard, so no two of them are given the same variant.
  writer.Set(ShortCutVariant, TVariantRef{NewDashboardShortcutSheet()});
  return object;
}


TDeverirHandle BuildParameter(TDeverirHandle charts, const TParameter& parameter)
{
  using namespace ParameterProp;
  const TDeverirHandle object = AppendChild(charts, ChartsProp::Parameters, ChartsType::Parameter);
  TObjectWriter writer(object);
  writer.Set(Name, parameter.Name);
  writer.Set(SupportLevels, int32_t(0));
  writer.Set(DataType, int32_t(parameter.DataType));
  // The value and its display text start out the same; a parameter without a value has empty text
  // in both.
  writer.Set(CurrentValue, ParameterValueText(parameter.CurrentValue));
  writer.Set(DisplayCurrentValue, ParameterValueText(parameter.CurrentValue));
  writer.Set(AllowedValueType, int32_t(parameter.AllowedValueType));
  writer.Set(Remarks, parameter.Remarks);
  return object;
}

// One top object made from a definition, appended to its list and named for those built after.
TDeverirHandle BuildNamed(TDeverirHandle charts, const TChartsDefinition& definition, TNamedObjects& named)
{
  // Data sources and charts are entered in named after they are made, because charts and
  // dashboards look them up there. Dashboards and parameters are not, as nothing refers to them by
  // name. The last branch takes whatever is left, so a new alternative of TChartsDefinition needs
  // a branch of its own before it.
  return std::visit(
    [&](const auto& item) -> TDeverirHandle {
      using T = std::decay_t<decltype(item)>;
      if constexpr (std::is_same_v<T, TDataSource>) {
        // A connection name that is not known gives the kind 0 and does not stop the data source
        // from being built.
        const auto kind = named.ConnectionKinds.find(item.Connection);
        const TDeverirHandle made =
          BuildDataSource(charts, item, kind == named.ConnectionKinds.end() ? 0 : kind->second);
        // Does nothing when the name is already taken: later charts keep finding the first data
        // source of that name, while the new one is still returned to the caller.
        named.DataSources.emplace(item.Name, made);
        return made;
      } else if constexpr (std::is_same_v<T, TChart>) {
        const TDeverirHandle made = BuildChart(charts, item, TNamedObjects::Find(named.DataSources, item.DataSource));
        named.Charts.emplace(item.Name, made);
        return made;
      } else if constexpr (std::is_same_v<T, TDashboard>)
        return BuildDashboard(charts, item, named);
      else
        return BuildParameter(charts, item);
    },
    definition);
}

// Replaces the list: without clearing first, each refresh would add the same names again. An empty
// list of texts just clears the property.
void WriteTexts(TDeverirHandle object, int32_t property, const QStringList& texts)
{
  TObjectWriter writer(object);
  writer.ClearTexts(property);
  for (const QString& text : texts)
    writer.Add(property, text);
}

// What the information pane's General page shows of a data source, a chart or a dashboard: the
// times it was made and last changed (seconds, which the program writes as dates) and its remarks.
TObjectInfoRows UsedObjectInfo(int32_t createTime, int32_t modifyTime, int32_t remarks)
{
  // The property numbers are passed in because each of the three types numbers its own properties.
  return {{"Created Date", createTime, -1, 4}, {"Modified Date", modifyTime, -1, 4}, {"Remarks", remarks, -1, 2}};
}

// What the information panes show of a workspace file: when it was made and last changed, who
// changed it last on its cloud, and its size.
TObjectInfoRows WorkspaceInfo()
{
  using namespace WorkspaceProp;
  return {{"Created Date", CreateTime, -1, 2},
          {"Modified Date", ModifyTime, -1, 2},
          {"Modified User", CloudModifiedUser, -1, 2},
          {"File Size", FileSize, -1, 4}};
}

} // namespace

QString ParameterValueText(const QVariant& value)
{
  if (!value.isValid())
    return {};
  // Doubles are written with up to 15 significant digits. That hides rounding in the last places,
  // so the sum of 0.1 and 0.2 reads 0.3, and it keeps 1234567.5 whole where six digits would give
  // 1.23457e+06.
  return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

void RegisterChartsObjectTypes()
{
  // Makes the call repeatable from any thread: the first one registers, others that come meanwhile
  // wait until it is done, and later ones return at once.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFilterSortTypes();
    RegisterObjectType(ChartsType::WorkspaceForm, FormProperties());
    RegisterObjectType(ChartsType::Charts, ChartsProperties());
    RegisterObjectType(ChartsType::Workspace, WorkspaceProperties(), {}, WorkspaceInfo());
    RegisterObjectType(ChartsType::DataSource, DataSourceProperties(), {},
                       UsedObjectInfo(DataSourceProp::CreateTime, DataSourceProp::ModifyTime, DataSourceProp::Remarks));
    RegisterObjectType(ChartsType::Chart, ChartProperties(), {},
                       UsedObjectInfo(ChartProp::CreateTime, ChartProp::ModifyTime, ChartProp::Remarks));
    RegisterObjectType(ChartsType::ChartField, ChartFieldProperties());
    RegisterObjectType(ChartsType::ChartFieldRangeInfo, RangeInfoProperties());
    RegisterObjectType(ChartsType::Dashboard, DashboardProperties(), {},
                       UsedObjectInfo(DashboardProp::CreateTime, DashboardProp::ModifyTime, DashboardProp::Remarks));
    RegisterObjectType(ChartsType::DashboardChart, DashboardChartProperties());
    RegisterObjectType(ChartsType::IntervalRefreshConfig, IntervalRefreshProperties());
    RegisterObjectType(ChartsType::Parameter, ParameterProperties(), {}, {{"Remarks", ParameterProp::Remarks, -1, 2}});
    RegisterObjectType(ChartsType::DataSourceJoin, JoinProperties());
    RegisterObjectType(ChartsType::DataSourceJoinCondition, JoinConditionProperties());
    RegisterObjectType(ChartsType::DataSourceJoinTreeNode, JoinTreeNodeProperties());
    RegisterObjectType(ChartsType::UnknownObject, UnknownObjectProperties());
    // Has no properties but must still be registered, since BuildDataSource makes a child of this
    // type for every data source.
    RegisterObjectType(ChartsType::DataSourcePreviewInfo, {});
    RegisterCustomFieldTypes();
  });
}

// Returns the handle of each object made with a copy of its definition, so the result does not
// depend on the document afterwards. The map is empty when the charts object does not exist.
std::map<TDeverirHandle, TChartsDefinition> BuildWorkspaceObjects(const TWorkspaceDocument& document,
                                                                  TDeverirHandle charts)
{
  std::map<TDeverirHandle, TChartsDefinition> built;
  if (!ObjectExists(charts))
    return built;
  TNamedObjects named(charts, document.Connections);
  const auto build = [&](const auto& items) {
    for (const auto& item : items)
      if (const TDeverirHandle object = BuildNamed(charts, item, named))
        built.emplace(object, item);
  };
  // The order matters: a chart looks for its data source and a dashboard for its charts among the
  // objects already made. With charts first, their DataSource references would stay nil.
  // Parameters refer to nothing and could stand anywhere.
  build(document.DataSources);
  build(document.Charts);
  build(document.Dashboards);
  build(document.Parameters);
  // Comes last because the relation texts run both ways: a data source lists the charts that use
  // it, and those are made after it.
  RefreshObjectRelations(charts);
  return built;
}

// Adds one object to a charts object that may already be filled. The relation texts are not
// touched, so the caller has to run RefreshObjectRelations before the new object shows up in them.
// Nil when the charts object does not exist.
TDeverirHandle BuildTopObject(TDeverirHandle charts, const TChartsDefinition& definition,
                              const std::vector<TConnection>& connections)
{
  if (!ObjectExists(charts))
    return 0;
  // Filled from the store and not from a document, so a new chart finds any data source that is
  // there now, whenever it was added.
  TNamedObjects named(charts, connections);
  return BuildNamed(charts, definition, named);
}

// Writes the UsingObjects and UsedByObjects names of all data sources, charts and dashboards anew
// from the handles between them. Nothing is taken from the old texts, so it can be repeated
// freely, and it is needed after an object is added, removed, renamed or pointed elsewhere. With
// charts A and B on source S and a dashboard D showing A twice and B once, S is used by A and B, D
// uses A and B, and A is used by D.
void RefreshObjectRelations(TDeverirHandle charts)
{
  const TObjectList sources = ReadChildren(charts, ChartsProp::DataSources);
  const TObjectList chartList = ReadChildren(charts, ChartsProp::Charts);
  const TObjectList dashboards = ReadChildren(charts, ChartsProp::Dashboards);

  // Collected by handle while going through the users, charts first and then dashboards, and
  // written out at the end. One map serves for data sources and charts, as their handles differ.
  std::map<TDeverirHandle, QStringList> usedBy;
  for (const TDeverirHandle chart : chartList) {
    const TDeverirHandle source = ReadHandle(chart, ChartProp::DataSource);
    const QString sourceName = source ? ReadText(source, DataSourceProp::Name) : QString();
    WriteTexts(chart, ChartProp::UsingObjects, sourceName.isEmpty() ? QStringList() : QStringList{sourceName});
    if (source)
      usedBy[source] << ReadText(chart, ChartProp::Name);
  }
  for (const TDeverirHandle dashboard : dashboards) {
    QStringList using_;
    for (const TDeverirHandle item : ReadChildren(dashboard, DashboardProp::DashboardCharts)) {
      const TDeverirHandle chart = ReadHandle(item, DashboardChartProp::SourceChart);
      const QString name = chart ? ReadText(chart, ChartProp::Name) : QString();
      // Skips items whose chart is missing or has no name, and a chart shown a second time, so
      // that the dashboard is also named only once among the chart's users.
      if (name.isEmpty() || using_.contains(name))
        continue;
      using_ << name;
      usedBy[chart] << ReadText(dashboard, DashboardProp::Name);
    }
    WriteTexts(dashboard, DashboardProp::UsingObjects, using_);
    // Nothing uses a dashboard, so its list is cleared.
    WriteTexts(dashboard, DashboardProp::UsedByObjects, {});
  }
  for (const TDeverirHandle source : sources) {
    WriteTexts(source, DataSourceProp::UsingObjects, {});
    // For a source that no chart uses, the lookup gives an empty list, which clears names left
    // from before.
    WriteTexts(source, DataSourceProp::UsedByObjects, usedBy[source]);
  }
  // A loop of its own after the dashboards, because only that pass collects the users of a chart;
  // the first loop over the charts could not know them yet.
  for (const TDeverirHandle chart : chartList)
    WriteTexts(chart, ChartProp::UsedByObjects, usedBy[chart]);
}

// Gives the list of the charts object in which a type stands at the top. -1 marks types that stand
// in none of these lists, such as a chart field or a join, and callers must test for it before
// using the result as a property number.
int32_t TopListOf(int32_t objectType)
{
  switch (objectType) {
  case ChartsType::DataSource:
    return ChartsProp::DataSources;
  case ChartsType::Chart:
    return ChartsProp::Charts;
  case ChartsType::Dashboard:
    return ChartsProp::Dashboards;
  case ChartsType::Parameter:
    return ChartsProp::Parameters;
  default:
    return -1;
  }
}

// Covers the same four types as TopListOf. A new type of top object needs a case in both, or it
// would have a list without a kind or the reverse.
std::optional<TChartsObjectKind> KindOfType(int32_t objectType)
{
  switch (objectType) {
  case ChartsType::DataSource:
    return TChartsObjectKind::DataSource;
  case ChartsType::Chart:
    return TChartsObjectKind::Chart;
  case ChartsType::Dashboard:
    return TChartsObjectKind::Dashboard;
  case ChartsType::Parameter:
    return TChartsObjectKind::Parameter;
  default:
    return std::nullopt;
  }
}

} // namespace Engine
