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

#include "PropertyNumbers.h"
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
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartsWorkspaceForm.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t OwnedCharts = EnginePropertyBase; // the charts object, owned
} // namespace FormProp

namespace ChartsProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Charts.tbl"
#include "PropertyConstants.inc"
} // namespace ChartsProp

namespace WorkspaceProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/FileProperties.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartsWorkspace.tbl"
#include "PropertyConstants.inc"
// A cloud workspace's revision on its service, which its cached file was made from.
inline constexpr int32_t CloudRevision = EnginePropertyBase;
} // namespace WorkspaceProp

namespace DataSourceProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t Nodes = EnginePropertyBase, Joins = EnginePropertyBase + 1,
                         OwnedPreviewInfo = EnginePropertyBase + 2, CustomFields = EnginePropertyBase + 3,
                         OwnedFilters = EnginePropertyBase + 4, OwnedSorts = EnginePropertyBase + 5,
                         OwnedProjections = EnginePropertyBase + 6;
// The preview shows pages of this many rows unless the designer says otherwise.
inline constexpr int64_t DefaultPreviewLimit = 1000;
} // namespace DataSourceProp

namespace ChartProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Chart.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t Limit = EnginePropertyBase; // the most groups shown; 0 = all
// The lists the Filters, HavingFilters and Sorts properties name.
inline constexpr int32_t OwnedFilters = EnginePropertyBase + 1, OwnedHavingFilters = EnginePropertyBase + 2,
                         OwnedSorts = EnginePropertyBase + 3;
} // namespace ChartProp

namespace ChartFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartField.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t Shelf = EnginePropertyBase, OwnedRangeInfo = EnginePropertyBase + 1;
} // namespace ChartFieldProp

namespace RangeInfoProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartFieldRangeInfo.tbl"
#include "PropertyConstants.inc"
} // namespace RangeInfoProp

namespace DashboardProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Dashboard.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t DashboardCharts = EnginePropertyBase, OwnedIntervalRefresh = EnginePropertyBase + 1;
} // namespace DashboardProp

namespace DashboardChartProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DashboardChart.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t Page = EnginePropertyBase, X = EnginePropertyBase + 1, Y = EnginePropertyBase + 2,
                         Width = EnginePropertyBase + 3, Height = EnginePropertyBase + 4;
} // namespace DashboardChartProp

namespace IntervalRefreshProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/IntervalRefreshConfig.tbl"
#include "PropertyConstants.inc"
} // namespace IntervalRefreshProp

namespace ParameterProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Parameter.tbl"
#include "PropertyConstants.inc"
} // namespace ParameterProp

namespace UnknownObjectProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/UnknownObject.tbl"
#include "PropertyConstants.inc"
} // namespace UnknownObjectProp

namespace JoinProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Join.tbl"
#include "PropertyConstants.inc"
} // namespace JoinProp

namespace JoinConditionProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinCondition.tbl"
#include "PropertyConstants.inc"
} // namespace JoinConditionProp

namespace JoinTreeNodeProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinTreeNode.tbl"
#include "PropertyConstants.inc"
} // namespace JoinTreeNodeProp

// Every top object of a workspace (data source, chart, dashboard, parameter) keeps its name under
// one number, which code working on any of them reads.
namespace TopObjectProp {
inline constexpr int32_t Name = DataSourceProp::Name;
static_assert(ChartProp::Name == Name && DashboardProp::Name == Name && ParameterProp::Name == Name,
              "every top object keeps its name under one number");
} // namespace TopObjectProp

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
