// The objects of an open charts workspace: their types and property numbers as the core library
// numbers them, and the builder that turns a workspace document into a tree of such objects.
//
// The tree hangs below the workspace form object (the form reference of the form service):
//   form object (ChartsWorkspaceForm) --Charts--> charts object (Charts)
//     data sources: join-tree nodes and joins (with their conditions)
//     charts: dimensions and measures (chart fields, with their range settings)
//     dashboards: their dashboard charts and their interval-refresh settings
//     parameters
// What the program never reads by number (the shelf of a chart field, the owner lists of child
// objects) sits in properties from EnginePropertyBase up, so that it never meets a number the
// core library gives a meaning to.
#pragma once

#include "DeverirAbi.h"
#include "store/EngineObjectStore.h"
#include "model/EngineWorkspaceFile.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>

namespace Engine {

// TCMObjectType values of the workspace's objects.
namespace ChartsType {
inline constexpr int32_t Chart = 63;
inline constexpr int32_t DashboardChart = 65;
inline constexpr int32_t ChartField = 81;
inline constexpr int32_t ChartFieldRangeInfo = 83;
inline constexpr int32_t Dashboard = 84;
inline constexpr int32_t DataSource = 87;
inline constexpr int32_t DataSourceJoin = 98;
inline constexpr int32_t DataSourceJoinCondition = 99;
inline constexpr int32_t DataSourceJoinTreeNode = 101;
inline constexpr int32_t IntervalRefreshConfig = 130;
inline constexpr int32_t Workspace = 174;
inline constexpr int32_t UnknownObject = 176;
inline constexpr int32_t Parameter = 178;
// The core library's types run from 0 to 994; these two of the engine's own lie above them.
inline constexpr int32_t Charts = 1000;
inline constexpr int32_t WorkspaceForm = 1001;
// What a data source's PreviewInfo names: the identity its refreshing notifications carry.
inline constexpr int32_t DataSourcePreviewInfo = 1002;
} // namespace ChartsType

// Properties that only the engine reads.
inline constexpr int32_t EnginePropertyBase = 1000;

namespace FormProp {
inline constexpr int32_t Charts = 0;                       // handle of the charts object
inline constexpr int32_t OwnedCharts = EnginePropertyBase; // the charts object, owned
} // namespace FormProp

namespace ChartsProp {
inline constexpr int32_t DataSources = 0;
inline constexpr int32_t Charts = 1;
inline constexpr int32_t Dashboards = 2;
inline constexpr int32_t Parameters = 3;
inline constexpr int32_t UnknownObjects = 4;
} // namespace ChartsProp

namespace WorkspaceProp {
inline constexpr int32_t OldName = 0, Name = 1, DisplayName = 2, VirtualGroup = 3, FileSize = 4, CreateTime = 5,
                         ModifyTime = 6, AccessTime = 7, Path = 8, IsCloudObject = 9, IsExternalWorkspace = 21,
                         IsSample = 22, WorkspaceVersionStr = 23, TargetDirectory = 24, UnknownChildObjects = 25;
} // namespace WorkspaceProp

namespace DataSourceProp {
inline constexpr int32_t Name = 0, CreateTime = 1, ModifyTime = 2, Filters = 3, Sorts = 4, Projections = 5,
                         IsArchiveMode = 6, PreviewPage = 7, PreviewLimit = 8, PreviewUseLimit = 9,
                         DatasetFetchedRows = 10, DatasetFetchedRowsInOperation = 11, RefreshErrorMsg = 12,
                         RefreshErrorURL = 13, UsingObjects = 14, UsedByObjects = 15, Remarks = 16, PreviewInfo = 17,
                         IsEditingEmbeddedForm = 18, PropertiesScrollBox = 19, SampleMode = 20, SampleUnit = 21,
                         SampleSize = 22, SampleRate = 23;
inline constexpr int32_t Nodes = EnginePropertyBase, Joins = EnginePropertyBase + 1,
                         OwnedPreviewInfo = EnginePropertyBase + 2, CustomFields = EnginePropertyBase + 3,
                         OwnedFilters = EnginePropertyBase + 4, OwnedSorts = EnginePropertyBase + 5,
                         OwnedProjections = EnginePropertyBase + 6;
// The preview shows pages of this many rows unless the designer says otherwise.
inline constexpr int64_t DefaultPreviewLimit = 1000;
} // namespace DataSourceProp

namespace ChartProp {
inline constexpr int32_t Name = 0, DataSource = 3, Dimensions = 5, Measures = 6, ChartType = 7, CreateTime = 8,
                         ModifyTime = 9, HavingFilters = 10, Filters = 11, Sorts = 12, FieldMinValue = 13,
                         FieldMaxValue = 14, Remarks = 15, UsingObjects = 16, UsedByObjects = 17,
                         PropertiesScrollBox = 18, DashboardForPresent = 19;
inline constexpr int32_t Limit = EnginePropertyBase; // the most groups shown; 0 = all
// The lists the Filters, HavingFilters and Sorts properties name.
inline constexpr int32_t OwnedFilters = EnginePropertyBase + 1, OwnedHavingFilters = EnginePropertyBase + 2,
                         OwnedSorts = EnginePropertyBase + 3;
} // namespace ChartProp

namespace ChartFieldProp {
inline constexpr int32_t Name = 0, DisplayName = 1, TableName = 2, FieldUUID = 3, AggregateType = 5, FieldType = 6,
                         DatasetType = 7, IsFieldRangeEnabled = 9, FieldRangeInfo = 10, ValueOperation = 11,
                         IsFieldUsing = 12, FieldNotInUseMessage = 13;
inline constexpr int32_t Shelf = EnginePropertyBase, OwnedRangeInfo = EnginePropertyBase + 1;
} // namespace ChartFieldProp

namespace RangeInfoProp {
inline constexpr int32_t IsFieldRangeCustomized = 0, BinSize = 1, CustomRanges = 2;
} // namespace RangeInfoProp

namespace DashboardProp {
inline constexpr int32_t Name = 0, CreateTime = 1, ModifyTime = 2, CurrentDiagram = 4, DVDashboard = 5,
                         UsingObjects = 6, UsedByObjects = 7, HasLiveDataSources = 8, DataSourcesEarliestUpdateTime = 9,
                         PaperSize = 10, Remarks = 11, DiagramNotes = 12, PropertiesScrollBox = 13,
                         IntervalRefreshConfig = 14, ShortCutVariant = 15;
inline constexpr int32_t DashboardCharts = EnginePropertyBase, OwnedIntervalRefresh = EnginePropertyBase + 1;
} // namespace DashboardProp

namespace DashboardChartProp {
inline constexpr int32_t SourceChart = 21;
inline constexpr int32_t Page = EnginePropertyBase, X = EnginePropertyBase + 1, Y = EnginePropertyBase + 2,
                         Width = EnginePropertyBase + 3, Height = EnginePropertyBase + 4;
} // namespace DashboardChartProp

namespace IntervalRefreshProp {
inline constexpr int32_t IntervalType = 0, CustomIntervalValue = 1, CustomIntervalUnitType = 2;
} // namespace IntervalRefreshProp

namespace ParameterProp {
inline constexpr int32_t Name = 0, SupportLevels = 1, DataType = 2, CurrentValue = 3, DisplayCurrentValue = 4,
                         AllowedValueType = 5, Remarks = 9;
} // namespace ParameterProp

namespace JoinProp {
inline constexpr int32_t LeftObjectDisplayName = 1, RightObjectDisplayName = 2, JoinType = 3, JoinConditions = 4;
} // namespace JoinProp

namespace JoinConditionProp {
inline constexpr int32_t LeftTableName = 0, LeftFieldName = 1, LeftCustomCondition = 2, CompareOperator = 3,
                         RightTableName = 4, RightFieldName = 5, RightCustomCondition = 6;
} // namespace JoinConditionProp

namespace JoinTreeNodeProp {
inline constexpr int32_t NodeType = 2, Join = 3, ServerConnType = 8, CatalogName = 9, SchemaName = 10, DisplayName = 11,
                         ObjectName = 12, DatasetUUID = 13;
} // namespace JoinTreeNodeProp

// The kinds that the object notifications name in their user information; the window knows the
// first three, parameters are the engine's addition.
enum class TChartsObjectKind : int32_t { DataSource = 0, Chart = 1, Dashboard = 2, Parameter = 3 };

// Registers the types above once; later calls do nothing. Thread-safe.
void RegisterChartsObjectTypes();

// The definition each top object was read from (or made with), which the data engine works on.
using TChartsDefinition = std::variant<TDataSource, TChart, TDashboard, TParameter>;

// The top objects of a document, built below the charts object, in document order. Each gets
// the definition it was built from.
std::map<TDeverirHandle, TChartsDefinition> BuildWorkspaceObjects(const TWorkspaceDocument& document,
                                                                  TDeverirHandle charts);

// One top object made from a definition and appended to its list; nil when the charts object is
// gone. References by name (a chart's data source, a dashboard's charts) are looked up among
// the objects already there.
// connections give a data source's nodes the kind of their connection.
TDeverirHandle BuildTopObject(TDeverirHandle charts, const TChartsDefinition& definition,
                              const std::vector<TConnection>& connections);

// Builds the node and join objects of a data source object anew from its definition; connType
// is the kind of its connection.
void RebuildJoinTreeObjects(TDeverirHandle object, const TDataSource& source, int32_t connType);
// The same for the objects of its custom fields (EngineCustomFieldObjects.h).
void RebuildCustomFieldObjects(TDeverirHandle object, const TDataSource& source);

// Builds the field objects of a chart's list (ChartProp::Dimensions or Measures) anew from
// the fields.
void RebuildChartFieldObjects(TDeverirHandle chart, int32_t list, const std::vector<TChartField>& fields);
// Gives the field object the range its definition holds (or none), replacing the one it had.
void WriteChartFieldRange(TDeverirHandle field, const std::optional<TChartFieldRange>& range);

// Fills the using and used-by lists of every data source, chart and dashboard from the
// references between them.
void RefreshObjectRelations(TDeverirHandle charts);

// The list of the charts object that holds top objects of the type; -1 for other types.
int32_t TopListOf(int32_t objectType);
// The kind of a top object for notifications; nullopt for other types.
std::optional<TChartsObjectKind> KindOfType(int32_t objectType);

// A parameter's value as it is shown: numbers with "." and integral ones without a fraction.
QString ParameterValueText(const QVariant& value);

} // namespace Engine
