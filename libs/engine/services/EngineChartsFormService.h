// The charts-workspace form service (form-service kind 9): it opens a workspace file, builds its
// objects (EngineChartsWorkspace.h), keeps in-memory edits with their undo history, and tells the
// program what happened through the notifications its workspace window and designers observe.
//
// Notifications go to every notification center of the service's context. Their subject is the
// charts object (the Charts property of the form object) unless said otherwise; the user
// information is one of the records below, valid for the duration of the delivery only.
//   "ChartsObjectListFetched"   the handle of the object to select, or nil; also after a duplicate
//   "ChartsObjectAdded", "ChartsObjectDeleted", "ChartsObjectNameChanged"   TChartsObjectInfo
//   "ChartsObjectNewContentUpdated"   TChartsObjectInfo: the object whose design is to open
//   "UndoInfoChanged"           TChartsUndoInfo; "UndoBegin", "UndoEnd"   nil
//   "ChartsChartDataFetched"    subject the chart; the number of fetched rows as the pointer value
//   "DeverirCloudFileUpdated"   subject the form reference: the external file the workspace was
//                               read from changed on disk; what it became (TWorkspaceFileChange)
//                               as the pointer value
//   "ChartsUIResponseRequired", "ChartsUIResponseCompleted"   a chart whose data could not be read,
//                               and its next read (EngineChartsUIResponses.h)
//   "ChartsObjectRelationFetched"   subject the object and again the charts object; the root of
//                               its relation tree (EngineChartsRelations.h) as the pointer value
//   "ChartsObjectRefreshingStatusChanged", "ChartsShowPreviewDataset", "ChartsShowPreviewFirstRows",
//   "ChartsDataSourceEndOperation", "ChartsObjectValidityChanged"   subject the data source
//                               (see OpenDataSourceDesign)
//   "ChartsObjectDirtyStatusChanged"   subject the data source whose pending criteria were
//                               applied or discarded; nil user information
// A read error of the file fails the fetch; its text (naming the file and the place) goes to the
// program's error callback and stays readable through LastError.
//
// Threads: every member may be called from any thread; the service serialises its own state and
// posts with none of its locks held. Chart data and previews are read on a bounded pool of the
// service's own threads, which Close and the release of the service wait for, through a pool of
// open connections that Close closes (EngineConnectionPool.h): a dashboard's charts read in
// parallel on a few connections of their database instead of a thread and a connection each. A
// chart asked for again while its data is being read is not read twice: the running read
// answers both, or, when the request changed meanwhile, one more read follows it. What may wait
// for the main thread (asking for a password) happens on the caller's thread before such work
// is queued.
#pragma once

#include "services/EngineChartPropertiesPane.h"
#include "query/EngineChartQuery.h"
#include "documents/EnginePipeline.h"
#include "scene/EngineChartScene.h"
#include "scene/EngineDashboard.h"
#include "model/EngineChartsEdits.h"
#include "model/EngineChartsWorkspace.h"
#include "services/EngineDashboardPropertiesPane.h"
#include "services/EngineDataSourcePropertiesPane.h"
#include "sql/EngineConnectionPool.h"
#include "query/EngineDatasetItems.h"
#include "query/EngineDatasets.h"
#include "services/EngineFormServices.h"
#include "store/EngineObjects.h"
#include "model/EngineWorkspaceFileWatch.h"

#include <QJsonObject>
#include <QString>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine {

inline constexpr int32_t FormTypeChartsWorkspace = 9;

// User information of the object notifications: the object and its kind.
struct TChartsObjectInfo {
  TDeverirHandle Object = 0;
  int32_t Kind = 0;
  int32_t Reserved = 0;
};
static_assert(sizeof(TChartsObjectInfo) == 16 && offsetof(TChartsObjectInfo, Kind) == 8);

// User information of "ChartsObjectUndoContentUpdated": the object an undo or redo step changed
// and the dashboard page to show (nil: the page shown stays).
struct TChartsUndoContentInfo {
  TDeverirHandle Object = 0;
  int32_t Kind = 0;
  int32_t Reserved = 0;
  TDeverirHandle Page = 0;
};
static_assert(sizeof(TChartsUndoContentInfo) == 24 && offsetof(TChartsUndoContentInfo, Page) == 16);

// User information of "UndoInfoChanged".
struct TChartsUndoInfo {
  int32_t UndoCount = 0;
  int32_t RedoCount = 0;
  uint8_t Modified = 0;
};
static_assert(sizeof(TChartsUndoInfo) == 12 && offsetof(TChartsUndoInfo, Modified) == 8);

// User information of "ChartsObjectRefreshingStatusChanged" (subject: the data source).
struct TChartsRefreshingInfo {
  uint8_t IsRefreshing = 0;
  uint8_t Reserved[15] = {};
  TDeverirHandle PreviewInfo = 0;
};
static_assert(sizeof(TChartsRefreshingInfo) == 24 && offsetof(TChartsRefreshingInfo, PreviewInfo) == 16);

// User information of "ChartsObjectValidityChanged" (subject the data source): which of its lists
// changed validity (3 the filters, 4 the sorts, 5 the projections), the vector of the affected
// objects and the vector of the affected field names (nil: none named).
inline constexpr int32_t ValidityKindFilters = 3;
struct TChartsValidityInfo {
  int32_t Kind = 0;
  int32_t Reserved = 0;
  TDeverirHandle Objects = 0;
  TDeverirHandle FieldNames = 0;
};
static_assert(sizeof(TChartsValidityInfo) == 24 && offsetof(TChartsValidityInfo, Objects) == 8 &&
              offsetof(TChartsValidityInfo, FieldNames) == 16);

// What a chart's data is computed from: its request and the connection that answers it.
struct TChartDataRequest {
  TChartQuery Query;
  // A bar and line chart with a series: what its lines read (ChartOfLines).
  std::optional<TChartQuery> LineQuery;
  TConnectionSettings Connection;
  QString Error; // set when no request could be made; then nothing else is
};

// "DataProfilingWillStart"'s user information: the dataset whose rows are profiled and the run's
// use-count waiter (EngineUseCountWaiters.h).
struct TDataProfilingWillStartInfo {
  TDeverirHandle DataSet = 0;
  void* Waiter = nullptr;
};
static_assert(sizeof(TDataProfilingWillStartInfo) == 16 && offsetof(TDataProfilingWillStartInfo, Waiter) == 8);

// Where a data source's rows come from.
struct TSourceRequest {
  TChartSource Source;
  TConnectionSettings Connection;
  QString Error;
  // The data source's applied filters and sorts, which its preview reads.
  TPageCriteria Criteria{};
};

// A pipeline data source's output as its preview reads it: the source's stages and sampling,
// then its applied criteria's filters and sorts as further stages; up to limit documents (-1 for
// all).
Docs::TPipelineResult RunPipelineCriteria(const TSourceRequest& request, int64_t limit);

// Where an existing workspace object that lives on a cloud service is read from: the cloud wing
// sets the finder, which answers the workspace's file in its cache (downloaded when the cache
// holds no copy of the object's revision), or nothing with the reason in error.
using TCloudWorkspaceFileFinder = std::optional<QString> (*)(TDeverirHandle workspace, QString& error);
void SetCloudWorkspaceFileFinder(TCloudWorkspaceFileFinder finder);

class TChartsWorkspaceService final : public TFormService,
                                      public TChartPaneHost,
                                      public TDashboardPaneHost,
                                      public TDataSourcePaneHost,
                                      public TDashboardHost {
public:
  TChartsWorkspaceService();
  ~TChartsWorkspaceService() override;

  void Close() override;
  void PrepareExternalFileSource(const QString& filePath, TDeverirHandle parent) override;
  bool IsUsingExternalFileSource() override;
  // The bundled sample workspace, from the samples folder beside the library folder.
  void PrepareSampleFileSource();
  bool Fetch() override;
  // This build writes no workspace files.
  int32_t Save(bool saveAs) override;

  TDeverirHandle Charts() const { return FCharts; }
  TDeverirHandle NotificationContext() override { return Context(); }
  QString LastError();
  // The revision of the cloud workspace object that the service read last; nothing while it shows
  // no cloud workspace.
  std::optional<int32_t> CloudRevisionRead();
  // An upload of the program's own moved the cloud workspace from revision from to to without
  // changing its content (a new name): a service that read from holds to.
  void AdvanceCloudRevisionRead(int32_t from, int32_t to);
  // Tells the program that the workspace the service shows changed where it is kept
  // ("DeverirCloudFileUpdated" on the form object).
  void TellWorkspaceChanged(TWorkspaceFileChange change);

  // Objects of one kind (a list of the charts object, ChartsProp) in list order.
  TObjectList Objects(int32_t list) override;
  // Whether the handle is a live top object of this workspace of that list.
  bool Holds(int32_t list, TDeverirHandle object) override;
  // Whether the handle is a live top object of this workspace of any kind.
  bool HoldsAny(TDeverirHandle object);
  // The definition a live top object was built from (the dashboard library lays pages out from
  // a dashboard's); nothing for other handles.
  std::optional<TChartsDefinition> Definition(TDeverirHandle object) override;
  // Asks the window to open the object's design ("ChartsObjectNewContentUpdated").
  void RequestOpen(TDeverirHandle object);
  // A free name for a new object of the list: the kind's word and the first free number.
  QString NewName(int32_t list);
  // Names compare without regard to letter case; object is left out (a rename to its own name).
  bool IsNameAvailable(int32_t list, const QString& name, TDeverirHandle object = 0);

  // The edits. Each is recorded for undo and announced; false when refused (not an object of
  // this workspace, an empty or taken name).
  bool Rename(TDeverirHandle object, const QString& name);
  bool Delete(const TObjectList& objects);
  // A copy below the original, named after it; its handle, or nil.
  TDeverirHandle Duplicate(TDeverirHandle object);
  TDeverirHandle AddChart(const QString& name, TDeverirHandle dataSource);
  TDeverirHandle AddDashboard(const QString& name);
  bool Undo();
  bool Redo();
  void BeginUndoSession();
  void EndUndoSession();
  void NotifyActionBegin();
  void NotifyActionDone();
  int32_t PendingActions();
  // Whether there are edits to save, and whether the window may close now.
  void PrepareClose(bool& needSave, bool& canClose);

  // The request for a chart's data; Error says why there is none.
  TChartDataRequest ChartDataRequest(TDeverirHandle chart);
  // Computes the chart's data on a thread of the service and posts "ChartsChartDataFetched"
  // when it has it (a read of the chart already running answers this ask too); false when the
  // handle is no chart of this workspace.
  bool OpenChartDesign(TDeverirHandle chart);
  // How many reads of chart data and previews run at once.
  int ReadThreads() const { return FConnectionPool.Bound(); }
  // Runs an action of a response this service posted; false for one it does not know.
  bool RunUIResponseAction(TDeverirHandle action);
  // Builds the object's relation tree anew and posts "ChartsObjectRelationFetched" with its root,
  // once with the object as subject and once with the charts object; the tree lives until the object's next one or the service's end. Readers hold the relation
  // lock, which the posting thread may take again.
  void PostObjectRelation(TDeverirHandle object);
  // The objects that the object uses directly and those that use it directly.
  TObjectList RelatedObjects(TDeverirHandle object);
  void LockObjectRelations();
  void UnlockObjectRelations();
  // The scene of the data computed last for the chart (its type, name and field names as they
  // are now, its colours the workspace's); one that says there is nothing to draw before any
  // data came.
  TChartScene ChartScene(TDeverirHandle chart);
  // The scene the chart shows for data: its type and name as they are now, the data's columns
  // under the chart's field names, its colours the workspace's.
  TChartScene SceneOf(TDeverirHandle chart, TChartData data);
  // The chart's picture in the snapshot folder when it shows the chart as it is now (its type,
  // what it reads, its look and colours), or when none was drawn yet; empty for a picture of the
  // chart as an earlier edit or start left it.
  QString ChartPicturePath(TDeverirHandle chart);
  // Filter controls on a dashboard (EngineDashboardControls.cpp): ticking a value of a control
  // chart on the dashboard (the value's category text) ticks it, or takes the tick off again.
  // While a control has ticked values, the dashboard's other charts on the control's data source
  // show only the rows whose value of the control's field is ticked, read anew for that dashboard
  // alone; the chart's own data, its tab and other dashboards stay as they are. The value that
  // stands for no value is ticked alone. False, changing nothing, when control is no control chart
  // of this workspace, category none of its values, or its field grouped (a date part, ranges),
  // whose groups name no values of the field.
  bool ToggleControlValue(TDeverirHandle dashboard, TDeverirHandle control, const QString& category) override;
  // The scene a chart shows on the dashboard: the one of its data for the dashboard's controls
  // once that came, else its own; a control's ticked values show ticked.
  TChartScene DashboardChartScene(TDeverirHandle dashboard, TDeverirHandle chart) override;
  // A click on a value of a control chart in the chart's own view (its ChartDiagram) ticks it, or
  // takes the tick off again, under the rules of ToggleControlValue; the ticks filter no chart.
  // False, changing nothing, where ToggleControlValue would refuse.
  bool ToggleChartViewValue(TDeverirHandle chart, const QString& category);
  // Reads again the charts the dashboard's controls filter. Only the controls on the dashboard's
  // pages filter: one taken off keeps its ticks, which filter again once it is back.
  void RefilterDashboard(TDeverirHandle dashboard);
  // The view-library diagram that shows the chart: made on the first ask with the chart's scene as
  // it stands, kept for the life of the service, its scene replaced whenever the chart's data
  // arrives or its type changes. Nil for a handle that is no chart of this workspace.
  TDeverirHandle ChartDiagram(TDeverirHandle chart);
  // The dashboard that presents the chart (its DashboardForPresent): one page that the chart fills
  // alone. Made with the chart's diagram, or on the first ask, and again for a copy of a chart that
  // still names its original's; not listed among the workspace's dashboards. Nil for a handle that
  // is no chart of this workspace.
  TDeverirHandle PresentationDashboardOf(TDeverirHandle chart);
  // The chart types whose charts this build draws, in the order a designer offers them.
  static const std::vector<int32_t>& SupportedChartTypes();
  // Changes the chart's type (recorded for undo), posts "ChartsChartTypeChanged" (subject the
  // chart, the type as the pointer value) and redraws its diagram from the data it has. False
  // for a handle that is no chart or a type this build does not draw; true, changing nothing,
  // for the type the chart already has.
  bool UpdateChartType(TDeverirHandle chart, int32_t chartType);
  // Runs an action of a chart view's right-click menu (EngineChartsRightClick.h): a colour action
  // whose record holds another colour than it offered gives its name that colour in the chart
  // (recorded for undo) and redraws the chart; the same colour changes nothing. False for a
  // handle that is no action of a menu of this workspace's charts.
  bool RunRightClickAction(TDeverirHandle action);

  // The shelves ("metrics") of a chart: those its type has, in the order a designer shows them,
  // with the most fields each takes (0: no limit); none for a handle that is no chart.
  std::vector<TChartShelfRule> ChartShelves(TDeverirHandle chart);
  // The chart field objects on a shelf, in their order; none for a shelf the chart lacks.
  TObjectList ShelfFields(TDeverirHandle chart, int32_t metricIndex);
  // Moves a field to a place of a shelf of the same kind (dimensions or measures), before the
  // field at targetField (counted before the move; -1 or past the end: after the last), or
  // exchanges two fields. Recorded for undo; posts "ChartsChartMetricChanged" (subject the
  // chart) and computes the chart's data again. False when a place is missing, the kinds differ
  // or the target shelf is full.
  bool MoveChartField(TDeverirHandle chart, int32_t sourceMetric, int32_t sourceField, int32_t targetMetric,
                      int32_t targetField);
  bool SwapChartFields(TDeverirHandle chart, int32_t sourceMetric, int32_t sourceField, int32_t targetMetric,
                       int32_t targetField);

  // The chart draws from another data source (recorded for undo): its fields stay on their
  // shelves, and those whose column or custom field the new source lacks are marked invalid
  // (InvalidObjectError names the field and the source) and left out of what the chart reads, so
  // that it draws from the fields the source has. The source's fields are read on the caller's
  // thread. Posts "ChartsChartDataSourceChanged" (subject the chart; user information a pointer
  // to the new source's handle) and "ChartsChartMetricChanged", and reads the chart's data again.
  // False for a chart or source of no list of this workspace, or when the source's fields cannot
  // be read (the reason goes to the program's error callback); true, changing nothing, for the
  // source the chart has.
  bool SetChartDataSource(TDeverirHandle chart, TDeverirHandle source);

  // The fields of a data source as its field tree lists them: the columns its database gives a
  // read of no rows, then its custom fields; order 0 keeps that order, 1 sorts ascending, 2
  // descending (by name, regardless of case) within the columns of one node and within the
  // custom fields. Each is a chart field object the service keeps until it closes, with its
  // name (ChartFieldProp::Name and FieldUUID), its field type, the node it comes from
  // (TableName and DatasetType; empty for a custom field). Seen from current, a working custom
  // field, the field it edits and the custom fields that use that one are left out (a field
  // cannot use itself). The database's message when the columns cannot be read.
  QString DataSourceFields(TDeverirHandle source, int32_t order, TObjectList& fields, TDeverirHandle current = 0);
  // The object of a field of the data source by its name, read as DataSourceFields reads them;
  // nil for a name the data source does not have.
  TDeverirHandle DataSourceField(TDeverirHandle source, const QString& name);
  // The type of the data source's field that a field of the chart shows (the chart field's own
  // type where it has one): chart field objects are made without a type.
  TChartsFieldType ChartFieldSourceType(TDeverirHandle chart, TDeverirHandle field);
  // Whether the field may be grouped into ranges: numbers, dates, date-times and times.
  bool ChartFieldTakesRanges(TDeverirHandle chart, TDeverirHandle field);

  // Edits of the fields on a chart's shelves. Each is recorded for undo, posts
  // "ChartsChartMetricChanged" (subject the chart) and computes the chart's data again; the
  // answer is empty when the edit was made (or changed nothing), else says why it was refused.
  // A place is a shelf index and a position on it. Insert puts a copy of a field object (a
  // data source field or a chart field of this chart) before the field at the position (-1 or
  // past the end: last); Replace puts it in place of that field. A new measure sums numbers
  // and counts anything else.
  QString InsertChartField(TDeverirHandle chart, TDeverirHandle field, int32_t metric, int32_t position, bool replace);
  // Deletes the fields at the places; their sorts and filters on measures go with them.
  QString DeleteChartFields(TDeverirHandle chart, const std::vector<std::pair<int32_t, int32_t>>& places);
  QString ClearShelf(TDeverirHandle chart, int32_t metric);
  // The field's alias: the name the chart shows and its data's column takes; unique in the chart.
  QString RenameChartField(TDeverirHandle chart, int32_t metric, int32_t position, const QString& alias);
  // The aggregates a field may take on its shelf: grouping ones (none and the date parts) on a
  // dimension, the aggregates SQL computes on a measure ("Median" only on PostgreSQL).
  std::vector<int32_t> AvailableAggregates(TDeverirHandle chart, int32_t metric, int32_t position);
  QString SetChartFieldAggregate(TDeverirHandle chart, int32_t metric, int32_t position, int32_t aggregate);
  // A measure with a field may act as a group (no aggregate); acting tells whether it does. The
  // switch turns acting on, or back to counting its values; recorded for undo.
  bool SupportsActAsGroup(TDeverirHandle chart, int32_t metric, int32_t position, bool& acting);
  QString SwitchActAsGroup(TDeverirHandle chart, int32_t metric, int32_t position);
  // The value operations a measure may take (none, subtract, cumulative); none for a dimension.
  std::vector<int32_t> AvailableValueOperations(TDeverirHandle chart, int32_t metric, int32_t position);
  QString SetChartFieldValueOperation(TDeverirHandle chart, int32_t metric, int32_t position, int32_t operation);
  // A quick filter by the field under a chip with a criteria code of the core library (1 equal,
  // 2 not equal, 4 less or equal, 6 greater or equal, 7 like, 9 unlike, 24 in the list, 25 not
  // in the list) and the value as the filter popup gives it (a list for 24 and 25): a
  // dimension's filters the source's rows, a measure's its groups. It replaces the filter the
  // field had. The value is bound, never written into the statement.
  QString QuickFilter(TDeverirHandle chart, int32_t metric, int32_t position, int32_t criteria, const QString& value);
  QString RemoveFieldFilter(TDeverirHandle chart, int32_t metric, int32_t position);
  QString RemoveAllFieldFilters(TDeverirHandle chart);
  // A quick sort by the field under a chip (TChartsSortCategory), replacing the chart's sorts.
  QString QuickSort(TDeverirHandle chart, int32_t metric, int32_t position, bool ascending, int32_t category);
  QString RemoveAllSorts(TDeverirHandle chart);
  // The field's range: bins of a width above zero, or custom ranges between stops (put in rising
  // order, each once); nothing takes the range away. Only a dimension has one.
  QString SetChartFieldRange(TDeverirHandle chart, int32_t metric, int32_t position,
                             const std::optional<TChartFieldRange>& range);
  // Reads of the field's values in the chart's data source, each one statement on the caller's
  // thread: its smallest and largest value, the count of its distinct values, and its first
  // distinct values in their order (at most limit, bound). The database's message, or why the
  // field cannot be read, when they cannot be had.
  QString FieldBounds(TDeverirHandle chart, const QString& field, QVariant& minimum, QVariant& maximum);
  QString FieldDistinctCount(TDeverirHandle chart, const QString& field, int64_t& count);
  QString FieldSampleValues(TDeverirHandle chart, const QString& field, int64_t limit, QVariantList& values);
  // The order the chart sorts by the field object (0 none, 1 ascending, 2 descending), and
  // whether a quick filter is on it; nothing for an object that is no field of the chart.
  std::optional<int32_t> FieldSortOrder(TDeverirHandle chart, TDeverirHandle field);
  std::optional<bool> FieldFiltered(TDeverirHandle chart, TDeverirHandle field);

  // The property pane of a chart: its root scroll box, made on the first ask (opening the chart's
  // design asks) and written into the chart's PropertiesScrollBox; nil for no chart. The pane
  // itself, for tests.
  TDeverirHandle ChartPropertiesPane(TDeverirHandle chart);
  std::shared_ptr<TChartPropertiesPane> ChartPane(TDeverirHandle chart);
  // The chart's look; the default one for a chart nobody changed.
  TChartAppearance Appearance(TDeverirHandle chart);
  // The settings the pane edits. Each is recorded for undo, posts "ChartsObjectPropertyChanged"
  // (TChartsObjectInfo of the chart) and redraws the chart: a new look from the data it has, no
  // query; a new group limit by computing the data again. False for a handle that is no chart.
  std::optional<TChartPaneState> PaneState(TDeverirHandle chart) override;
  bool SetAppearance(TDeverirHandle chart, const TChartAppearance& look) override;
  bool SetGroupLimit(TDeverirHandle chart, int64_t limit) override;
  bool SetRemarks(TDeverirHandle chart, const QString& remarks) override;
  bool SetSeriesColour(TDeverirHandle chart, const QString& name, QRgb colour) override;

  // The property pane of a dashboard: made with the dashboard library's dashboard and written into
  // the dashboard's PropertiesScrollBox; nil for no dashboard. It shows the page that the core
  // dashboard's CurrentDiagram names.
  std::shared_ptr<TDashboardPropertiesPane> DashboardPane(TDeverirHandle dashboard);
  void ShowDashboardPane(TDeverirHandle dashboard) override { DashboardPane(dashboard); }
  // Shows the dashboard's settings as they are now in its pane, when it has one.
  void RefreshDashboardPane(TDeverirHandle dashboard) override;
  // The settings the dashboard pane edits. Each is recorded for undo, posts
  // "ChartsObjectPropertyChanged" (TChartsObjectInfo of the dashboard), redraws the page and runs
  // no query.
  std::optional<TDashboardPaneState> DashboardPaneState(TDeverirHandle dashboard) override;
  bool SetPageLook(TDeverirHandle dashboard, const TDashboardPaneState& state) override;
  bool SetIntervalRefresh(TDeverirHandle dashboard, const TIntervalRefresh& refresh) override;
  bool SetItemLook(TDeverirHandle dashboard, TDeverirHandle page, const TDVObject& item) override;
  // The objects of pages changed on the pages themselves (the selected ones deleted, a chart taken
  // off the dashboard): recorded as one step for undo, which puts back the objects of every page
  // as they were, and told as "ChartsDashboardObjectListChanged" (subject the dashboard), after the
  // change and after each undo and redo.
  void RecordPageObjectsChange(TDeverirHandle dashboard, std::vector<TPageObjects> changes) override;
  // Pages of a dashboard (dvDashboard, the library's of dashboard) added, copied or removed:
  // recorded for undo, which puts back the pages and the page shown as they were, told as
  // "ChartsDashboardObjectListChanged" as above.
  void RecordPageListChange(TDeverirHandle dashboard, TDeverirHandle dvDashboard, TPageList before,
                            TPageList after) override;

  // The property pane of a data source: made on the first ask (opening the data source's design
  // asks) and written into the data source's PropertiesScrollBox; nil for no data source.
  std::shared_ptr<TDataSourcePropertiesPane> DataSourcePane(TDeverirHandle source);
  // Shows the data source's settings as they are now in its pane, when it has one.
  void RefreshDataSourcePane(TDeverirHandle source);
  // The settings the data source pane edits. Each is recorded for undo and posts
  // "ChartsObjectPropertyChanged" (TChartsObjectInfo of the data source); a new sampling also
  // reads again the data of the charts drawn from the data source and its preview, new remarks
  // run no query. SetSampling refuses a sampled mode without a usable size or rate.
  std::optional<TDataSourcePaneState> DataSourcePaneState(TDeverirHandle source) override;
  bool SetSampling(TDeverirHandle source, const TSampling& sampling) override;
  bool SetDataSourceRemarks(TDeverirHandle source, const QString& remarks) override;

  // Sets a parameter's current value from its text and computes again the charts whose filters
  // use it. False for a handle that is no parameter of this workspace and for a value it does
  // not allow (not a number for a number, outside its range, not in its list).
  bool SetParameterValue(TDeverirHandle parameter, const QString& value);
  // Adds the parameter, its current value given as text (none when empty), as an edit that can be
  // undone; the new object through added. The reason when refused: a name that is empty, taken
  // or holds a control character, or a value its data type does not allow.
  QString AddParameter(TParameter parameter, const QString& value, TDeverirHandle& added);

  // Whether the object can be shown as it stands, and else why not: a chart whose data source
  // was deleted cannot. Nothing for a handle that is no object of this workspace.
  std::optional<QString> InvalidObjectError(TDeverirHandle object);
  // Why a field of a chart's shelves is invalid: its data source lacks its column or custom
  // field; empty for a valid field, nothing for a handle that is no field of a chart here.
  std::optional<QString> MissingFieldError(TDeverirHandle field);

  // The preview of a data source's rows: a page of them read on a thread of the service,
  // announced by "ChartsObjectRefreshingStatusChanged" (on, then off) around
  // "ChartsShowPreviewDataset" (subject the data source; user information the dataset handle,
  // nil when the rows could not be read, RefreshErrorMsg then says why) and
  // "ChartsDataSourceEndOperation" (the address of a cell holding the same handle). Before the
  // end is told, the custom fields the page could not compute are marked broken (IsBroken, with
  // why in ErrorMsg) and the others whole, and "ChartsObjectValidityChanged" tells each of the
  // filter, sort and projection lists whose validity the new columns changed. A read that a later
  // one of the same preview overtakes tells nothing: the page shown is always that of the last
  // settings. Pages count from 1; without the limit, one page holds every row. False for a handle that is no data source of
  // this workspace or a page below 1 or a limit below 1.
  // Opening a design begins one more design of the source (each ends with one
  // CloseObjectDesigns), then reads its preview. A page of a database's rows that holds more
  // than a grid shows at first (PreviewFirstRows) tells its first rows too, as soon as they are
  // read and before the page's own notices: "ChartsShowPreviewFirstRows" (subject the data source;
  // user information the handle of a dataset of those rows, held until the source's next first
  // rows or the workspace's end). Only the page's own notices end its refresh.
  bool OpenDataSourceDesign(TDeverirHandle source);
  // Reads the preview again at its page and limit, the design's pane made where it is not yet;
  // begins no design.
  bool ReadPreviewAgain(TDeverirHandle source, bool firstRowsEarly = false);
  bool UpdatePreview(TDeverirHandle source, int64_t page, bool useLimit, int64_t limit, bool firstRowsEarly = false);
  // More rows than a data source designer's grid shows when it opens, on a screen of 2160 pixels.
  static constexpr int32_t PreviewFirstRows = 128;
  struct TPreviewState {
    int64_t Page = 1;
    bool UseLimit = true;
    int64_t Limit = DataSourceProp::DefaultPreviewLimit;
  };
  TPreviewState PreviewState(TDeverirHandle source);
  // The dataset shown last; nil before the first preview.
  TDeverirHandle PreviewDataset(TDeverirHandle source);
  // How many rows the preview pages through (the source's rows the applied criteria keep),
  // counted in the database on the caller's thread, which waits; -1 when they cannot be counted
  // (RefreshErrorMsg is left alone: the preview says why it cannot read) or the count was
  // cancelled. Only a source with a design open (OpenDataSourceDesign, until CloseObjectDesigns
  // ends it) is counted: ending its last design cancels its counts still running, even one
  // asked for just before, and a new total count of the source cancels the earlier ones, whose
  // answers nobody reads any more. A count for the last page (total false) neither cancels nor is
  // cancelled by the totals: the page is moved by its answer. With shown, the count is for the
  // page of that dataset: once another page is shown it answers -1 at once and stops no other
  // count.
  int64_t CountPreviewRows(TDeverirHandle source, bool total = true, TDeverirHandle shown = 0);
  // Stops the source's counts still running (nil: every source's), or only its total counts;
  // they answer -1.
  void CancelPreviewCounts(TDeverirHandle source, bool totalsOnly = false);
  // How many counts of the source run now.
  int PreviewCountsRunning(TDeverirHandle source);

  // Data profiling of a data source: the rows its preview reads from (sampling, the nodes' own
  // filters and the applied criteria, every value bound), with the preview's columns, profiled
  // on a connection of the profiling's own; a pipeline source's output, as its preview reads it,
  // is profiled in a database of the profiling's own in memory. A start posts
  // "DataProfilingWillStart" (subject the data source; user information a
  // TDataProfilingWillStartInfo) and replaces the profiling before; exit frees it. Start answers
  // the database's message, or why it cannot start (no rows shown yet); empty when it started. The caller's thread waits while
  // the connection opens.
  QString StartDataSourceProfiling(TDeverirHandle source);
  void ExitDataSourceProfiling(TDeverirHandle source);
  TDeverirHandle DataSourceProfiling(TDeverirHandle source);

  // A data source's filters, sorts and projection: the lists its Filters, Sorts and Projections
  // properties name, which the builders edit in place. What the lists hold is pending until applied: ApplyChanges takes
  // them for the preview and reads it again; DiscardPendingChanges puts back what was applied
  // last. The pending questions compare a list with what was applied (nothing at first). False
  // for a handle that is no data source of this workspace (or no list of it).
  bool HasCriteriaPendingChanges(TDeverirHandle source, TDeverirHandle list);
  bool HasPendingChangesToApply(TDeverirHandle source);
  bool ApplyChanges(TDeverirHandle source);
  bool DiscardPendingChanges(TDeverirHandle source);
  // Why the data source's filter, sort or projection list cannot be applied to the source's
  // columns as its last preview read them (an unknown column, a value of the wrong kind); empty when it can, or before a
  // preview; nothing for a handle that is no such list.
  std::optional<QString> CriteriaListError(TDeverirHandle list);
  // A chart's data filter, display filter and sort: the lists its Filters, HavingFilters and
  // Sorts properties name, pending as above. The same four questions and commands answer for a
  // chart; applying is an edit of the chart, undone and redone with the lists' texts, and its
  // data is read again with the criteria in its statement.
  // The fields the bars offer, each with its chart field type (TChartsFieldType), as the library
  // hands them out: the data source's (data filter), the chart's that its read has (display filter
  // and sort).
  std::vector<std::pair<QString, int32_t>> ChartBarFields(TDeverirHandle chart, bool sourceFields);
  // Up to limit distinct values of one of the data source's columns that are not NULL, read over
  // its rows on the caller's thread; the database's message, or why the column cannot be read,
  // which also goes to the program's error box. A pipeline data source's read stops, with no
  // values, once cancel is set.
  QString DataSourceSampleValues(TDeverirHandle source, const QString& column, int32_t limit, QStringList& values,
                                 const std::atomic<bool>* cancel = nullptr);

  // The data source's definition as it stands; nothing for a handle that is no data source.
  std::optional<TDataSource> DataSourceDefinition(TDeverirHandle source);
  // An edit of a data source's join tree (EngineJoinTree.h) on a copy of its definition. The
  // edited tree is checked against its connection's kind and read from its database (every
  // node's columns, a query node's SQL run with no rows) before it replaces the one in use; then
  // the edit is recorded for undo and posts "ChartsDataSourceJoinTreeChanged"
  // (TChartsObjectInfo of the data source), and the preview and the data of the source's charts
  // that were read before are read again, also when undo or redo brings a tree back. Edits of
  // one service run one after the other. The answer says why an edit was refused (the
  // database's own message when the tree cannot be read); then nothing changed.
  QString EditJoinTree(TDeverirHandle source, const std::function<QString(TDataSource&)>& edit);
  // Why a tree whose root is a pipeline cannot be taken: a node that is no pipeline, a join
  // condition the document join cannot compare, or a node whose stages or collection cannot be
  // read (each is run over its collection's first document).
  QString PipelineTreeError(const TDataSource& tree);
  // The folder of collection files behind a pipeline data source, or behind a data source with no
  // node yet (its connection's); the error when the source is no pipeline data source or its
  // connection has no folder.
  QString PipelineSourceFolder(TDeverirHandle source, QString& folder);

  // Custom fields (EngineCustomFieldObjects.h). A working field is an object of a custom field's
  // type that no list holds: a copy of a field of the data source (EditCustomField) or a new one
  // (AddCustomField, placed after the field named after, or last). Its writer sets its
  // properties; UpdateCustomField reads it, checks it (a free name, a definition the engine
  // reads, its values computed from the database) and takes it into the data source, recorded
  // for undo: "ChartsDataSourceObjectAdded", "ChartsDataSourceObjectNameChanged" or
  // "ChartsDataSourceObjectDeleted" (subject the data source, TChartsObjectInfo of the field),
  // then the preview and the charts are read again. A refused update says why in the field's
  // ErrorMsg (and the answer) and keeps the working field; a taken one frees it, and so does
  // CancelCustomField. A field's identifier is its name.
  TDeverirHandle CustomField(TDeverirHandle source, const QString& uuid);
  TDeverirHandle AddCustomField(TDeverirHandle source, TCustomFieldKind kind, const QString& after,
                                const QStringList& fields);
  TDeverirHandle EditCustomField(TDeverirHandle source, TDeverirHandle field);
  QString UpdateCustomField(TDeverirHandle source, TDeverirHandle working);
  bool CancelCustomField(TDeverirHandle source, TDeverirHandle working);
  QString RemoveCustomField(TDeverirHandle source, TDeverirHandle field);
  // Computes the working field over the data source's first rows on its connection and writes
  // its first values into its preview properties, or the reason it cannot be computed into its
  // error ones. The check of an update computes every field over those rows too.
  void VerifyCustomField(TDeverirHandle source, TDeverirHandle working);
  // The distinct values of the field a working field derives from (its own, for a calculated or
  // concatenated one), at most limit, in their order; error says why there are none.
  QStringList CustomFieldSourceValues(TDeverirHandle source, TDeverirHandle working, int64_t limit, QString& error);
  // The distinct values of a field of the data source a working field is edited in (NULL left
  // out), up to limit.
  QStringList WorkingFieldSampleValues(TDeverirHandle working, const QString& field, int64_t limit, QString& error);
  size_t WorkingCustomFields();

  // The tables and views of one of the data source's connections (server, one of its
  // SourceServers; nil for its own connection, the one its nodes read): for each its schema
  // (empty on SQLite), name and whether it is a view (or a materialized view), by schema and name, and an object standing
  // for it that PrepareDataStructureSettingWithObject takes (kept while it is listed, freed once a
  // listing of that connection no longer has it; an object of another connection than the data
  // source's own is refused there). The database's message when they cannot be read.
  struct TSourceObject {
    QString Schema;
    QString Name;
    bool IsView = false;
    TDeverirHandle Handle = 0;
    // A collection of a MongoDB connection: Handle is its collection object.
    bool IsCollection = false;
    // A PostgreSQL materialized view, and the database that holds a PostgreSQL schema.
    bool IsMaterializedView = false;
    QString Catalog;
  };
  // A MongoDB connection lists the collection files of its folder, by name.
  QString DataSourceObjects(TDeverirHandle source, std::vector<TSourceObject>& objects, TDeverirHandle server = 0);
  // Whether the workspace connection of that name is a MongoDB one.
  bool IsMongoDbConnection(const QString& name);

  // Live and archive mode (EngineChartsArchive.h). Archive mode makes the data source's preview
  // and charts read its snapshot in the archive; switching to it without a snapshot takes one
  // first. Posts "ChartsDataSourceModeChanged" (subject the data source). False for a handle
  // that is no data source of this workspace.
  bool UpdateDataSourceMode(TDeverirHandle source, bool archive);
  bool IsArchiveMode(TDeverirHandle source);
  // Takes the data source's snapshot again on a thread of the service, then reads its preview
  // and its charts again; a snapshot that fails leaves the archive as it was and says why in
  // the data source's RefreshErrorMsg, with an empty preview.
  void RefreshArchive(TDeverirHandle source);
  // The archive file of this workspace.
  QString ArchiveFile();
  // When the data the data source shows was read: its snapshot in archive mode, else its last
  // preview; 0 when not yet.
  int64_t LastUpdateTime(TDeverirHandle source);
  // When the data a chart shows was read: its data source's snapshot in archive mode, else the
  // chart's last read; 0 when not yet.
  int64_t ChartDataTime(TDeverirHandle chart);
  // Every laid-out dashboard that shows the chart takes, as its refresh time, the oldest time of
  // the data its charts show among those read (0 while none is): the dashboard's own refresh, not
  // a data source designer's preview. Any thread.
  void UpdateDashboardsUpdateTime(TDeverirHandle chart);

  // Ends the design of a top object of the workspace, or with nil of every one: the engine keeps
  // no designs open, so its observers hear "ChartsObjectClosed" for each at once and take their
  // views of it away. A data source's designs are counted: the end of one that arrives after the
  // next design of the source began (both run on workers) ends only its own, so the newer one
  // keeps its counts and nobody hears "ChartsObjectClosed" for it; the preview counts still
  // running stop with the source's last design.
  // False for a handle that is no top object of the workspace.
  bool CloseObjectDesigns(TDeverirHandle object);
  // Ends the design of every top object but kept (nil: of every one), whatever the count of a
  // data source's designs; false for a kept handle that is no top object of the workspace.
  bool CloseObjectDesignsExcept(TDeverirHandle kept);

  // Marks the workspace modified by a change its edit history does not hold, and tells the
  // observers ("UndoInfoChanged").
  void MarkChangedOutsideHistory();

  // Reads the data again: with nil every data source's preview, else the preview of a data
  // source, the data of a chart or of every chart on a dashboard. False for anything else.
  bool RefreshData(TDeverirHandle object);
  // The user's own refresh (a designer's Refresh Data, an error bar's Retry): as RefreshData, and
  // a missing database file the user declined to give before is asked for again.
  bool RefreshDataOnRequest(TDeverirHandle object);
  // The charts the dashboard's items show, each once.
  TObjectList DashboardSourceCharts(TDeverirHandle dashboard);

  // Connection passwords: asked through the callback the window registered (else the one of the
  // callback set), kept in memory for the life of the service, never written anywhere.
  void SetAskPasswordCallback(TCCChartsAskPasswordCallback callback);
  std::optional<QString> ConnectionPassword(const TConnection& connection);

  // Connections brought into the workspace (EngineChartsImportServers.cpp). A prepared server is
  // a connection object of the kind that stands in no list: the connection dialog edits it, and
  // adding it makes its settings a connection of the workspace. A saved connection is linked by
  // a copy of its settings. Only the kinds a workspace can hold (SQLite, PostgreSQL, MySQL,
  // MariaDB) are taken; a refusal names what is wrong through the error callback.
  TDeverirHandle PrepareImportServer(int32_t connType, int32_t serviceProvider);
  void CancelImportServer(TDeverirHandle server);
  bool IsImportServer(TDeverirHandle server);
  // Copies the settings of a saved connection of the same kind into a prepared server.
  bool ReprepareImportServer(TDeverirHandle reference, TDeverirHandle server);
  // A new data source named name over the servers, the first its main connection; nil when
  // refused. Recorded for undo like any added object.
  TDeverirHandle AddDataSourceWithServers(const QString& name, const TObjectList& servers);
  // Links further servers to a data source; a server it already draws from is skipped. Posts
  // "ChartsDataSourceSourceServerListChanged" (subject the data source).
  bool AddServersToDataSource(TDeverirHandle source, const TObjectList& servers);
  // The data source's connection takes the settings of another connection of its kind (an edited
  // copy of it, or a saved connection), keeping its name, which the data sources read it by; it
  // is closed first, and every data source on it reads again. A connection the workspace does not
  // hold (DanglingServer) is replaced instead: the data source reads from the other connection (a
  // workspace connection, or a saved one copied into the workspace) once that is found to hold
  // every table and view of its join tree. Empty on success, else why not.
  QString ReplaceSourceServer(TDeverirHandle source, TDeverirHandle server, TDeverirHandle replacement);
  // A data source's own connection edited in place: preparing remembers it with its settings as
  // they were; the edit then makes the data source's connection take what the dialog saved into
  // it (as ReplaceSourceServer does), or puts the remembered settings back when that is refused.
  // One connection is edited at a time. Empty on success, else why not.
  QString PrepareImportServerForEditing(TDeverirHandle server);
  QString EditImportServer(TDeverirHandle source);
  bool IsEditedImportServer(TDeverirHandle server);
  // Makes the connection one that the workspace file keeps for the data source: true at once for
  // a connection the data source reads (each is the workspace's); a saved connection of the
  // user's is copied into the workspace and read by the data source from then on. False, with
  // the reason reported, when it cannot be taken.
  bool ConvertLinkedServerToImportServer(TDeverirHandle source, TDeverirHandle server);
  // The connection objects a data source draws from, its main connection first.
  TObjectList SourceServers(TDeverirHandle source);
  // Whether the connection object stands for a connection a data source names that the workspace
  // does not hold (its source tree shows it as not found).
  bool IsDanglingServer(TDeverirHandle server);
  // Points the SQLite file connection of the server, one of the source's, at another file, once
  // the file is checked (it exists, is a readable SQLite file and holds the tables the source
  // reads), or a MongoDB connection on a folder of collection files at another folder that holds
  // the source's collections; every data source on the connection reads its rows again. A file
  // connection of an imported file takes a file that is no SQLite database by importing it
  // (ReimportLinkedFile). The reason when refused.
  QString ChangeLinkedFilePath(TDeverirHandle source, TDeverirHandle server, const QString& path);

  // Files imported into the workspace (EngineChartsImportFiles.cpp). A session is an object of
  // its own (ChartsDataSourceImportFileSession) that gives the prepared SQLite server the file is
  // imported into, over a database file of its own in the engine's data folder's "Imported Files"
  // (the host may name another before the import runs), and the import form service the wizard
  // drives, which imports into that server. fileServer is the
  // file connection of a data source that is imported again, nil for a new file. Nil, with the
  // reason reported, when refused.
  TDeverirHandle PrepareImportFile(TDeverirHandle fileServer);
  // The session's import, once it ran, becomes a new data source named name, or a further
  // connection of a data source; the connection is named after the file (numbered when taken)
  // and knows the file and its kind. The session ends with it. Nil or false, with the reason
  // reported, when refused; the session then stays.
  TDeverirHandle AddDataSourceWithImportFile(const QString& name, TDeverirHandle session);
  bool AddImportFileToDataSource(TDeverirHandle source, TDeverirHandle session);
  // The file connection of the data source reads the session's database from now on: every data
  // source on it reads its rows again; the database it read before is left where it is (a saved
  // workspace may still name it). Refused, with the reason, when the new database lacks a table
  // the data source reads. The session ends on success.
  bool UpdateImportFileInDataSource(TDeverirHandle source, TDeverirHandle fileServer, TDeverirHandle session);
  // Ends a session that was not taken: a run still going is stopped, and its server, form service
  // and database file go.
  void CancelImportFile(TDeverirHandle session);

  // The source servers' commands (EngineChartsImportServers.cpp). A server here is the connection
  // object of a workspace connection (SourceServers); anything else is refused.
  // Whether the service holds a connection open to the server's database (idle or reading).
  bool IsSourceServerOpen(TDeverirHandle server);
  // Closes the service's connections to the server's database: idle ones now, reading ones when
  // their read ends; the next read connects anew. False for no workspace connection.
  bool CloseSourceServer(TDeverirHandle server);
  // Whether the connection's settings can be edited: a kind the workspace makes connections of by
  // itself (not an ODBC source) that the connection dialog edits, or a folder of collection files
  // whose folder is changed (ChangeLinkedFilePath); not a file imported into a database.
  bool IsSourceServerEditable(TDeverirHandle server);
  // Whether the connection signs in with a password (a server; not a file or a folder).
  bool IsSourceServerPasswordChangeable(TDeverirHandle server);
  // Asks the connection's password again through the ask-password callback; the answer replaces
  // the one kept for the session (in memory only), the connection closes and the data sources on
  // it read their rows again. False when it takes no password or the user cancelled.
  bool ChangeConnectionPassword(TDeverirHandle server);
  // Forgets what this session keeps of the workspace's connections: the passwords typed, the files
  // the user pointed missing file connections at (each reads the workspace's own path again) and
  // the files the user declined to give. Every connection closes, so the next read asks again.
  void ResetPasswordsAndLinkedFiles();
  // Forgets the passwords typed for the connections the charts' data sources read, and closes
  // those connections: the next read asks again.
  void ResetPasswordsOfCharts(const std::set<TDeverirHandle>& charts);
  // Whether the data source cannot do without the server: its main connection while its join tree
  // has nodes (they read from it), or its only connection.
  bool IsSourceServerInUse(TDeverirHandle source, TDeverirHandle server);
  // Takes the server out of the data source's connections (the next one becomes the main one when
  // the main one goes) and posts "ChartsDataSourceSourceServerListChanged" (subject the data
  // source); the reason when refused (in use, or no connection of the data source).
  QString RemoveSourceServer(TDeverirHandle source, TDeverirHandle server);
  // A copy of the workspace connection's settings as a connection of the user's saved connections
  // (the context's local project) that stands in no list yet: the connection dialog saves a copy
  // of it into that list. No password is copied. Nil when refused.
  TDeverirHandle PrepareDuplicateServerToProject(TDeverirHandle server);
  // Drops what PrepareDuplicateServerToProject made; anything else is left alone.
  void FinishDuplicateServerToProject(TDeverirHandle prepared);
  // Adds the workspace connection's settings to the saved connections as a new connection (a
  // taken name gets a number) and writes them; no password is copied. The reason when refused.
  QString CreateServerInProject(TDeverirHandle source, TDeverirHandle server);
  // The window's question for another file when a data source's SQLite file is missing: called
  // with the window and its form identity as registered, the data source and the file's
  // connection object, on the reading thread with no lock held; true when the user chose a file
  // (the window re-links it through ChangeLinkedFilePath). Nil: nobody is asked.
  void SetChangeFilePathCallback(void* window, int64_t formID, TCCChartsChangeFilePathCallback callback);
  // The window's callbacks for the state of a data source's connections, called with the window
  // and form identity as registered, the data source and the connection object, with no lock
  // held: a read of the data source (or OpenSourceServer) starts and ends opening a connection to
  // a database none is open to yet (the end says whether it opened), and CloseSourceServer closed
  // an open one (once for every data source on it). Nil: nobody is told.
  void SetServerBeginConnectingCallback(void* window, int64_t formID, TCCChartsServerStatusCallback callback);
  void SetServerEndConnectingCallback(void* window, int64_t formID, TCCChartsServerEndConnectingCallback callback);
  void SetServerStatusBecomeClosedCallback(void* window, int64_t formID, TCCChartsServerStatusCallback callback);
  // Opens a connection of the data source (its password asked when it has none yet; a MongoDB
  // connection's folder is looked at) and keeps it open; false, with the reason reported through
  // the error callback, when it cannot.
  bool OpenSourceServer(TDeverirHandle source, TDeverirHandle server);

  // The data-structure setting of a table or view node of the data source's join tree: its
  // table's columns, taken or not and described as the node keeps them, and the node's filter;
  // nil with the reason when the node has none.
  TDeverirHandle PrepareDataStructureSetting(TDeverirHandle source, TDeverirHandle node, QString& error);
  // The same for a table or view of the data source's connection (an object of its listing) that
  // is to join the join tree: every column taken, no filter, the node name it would get.
  TDeverirHandle PrepareDataStructureSettingWithObject(TDeverirHandle source, TDeverirHandle object, QString& error);
  // The fields and filter a setting gives the node of the table it was prepared for; the reason
  // when it is no setting of that table of the data source or takes no field.
  QString StructureNodeShape(TDeverirHandle source, TDeverirHandle setting, const QString& schema,
                             const QString& table, std::vector<TNodeField>& fields, QByteArray& filters);
  // Gives the node the setting's fields and filter: an undoable edit of the join tree, checked
  // against the database like any other; the reason when it is refused.
  QString UpdateJoinTreeNodeWithSetting(TDeverirHandle source, TDeverirHandle node, TDeverirHandle setting);
  // Reads the setting's preview (its fields, its filter bound, a bounded number of rows; for a
  // pipeline node its stages with the array actions) on the caller's thread; false with the
  // database's or the evaluator's message reported when it cannot.
  bool UpdateDataStructureSetting(TDeverirHandle setting);
  // Takes a column of the table into the setting again; false for a name the table has not or
  // the setting already lists.
  bool AddDataStructureField(TDeverirHandle setting, const QString& name);
  bool RemoveDataStructureField(TDeverirHandle setting, const QString& name);
  // The column's distinct values (bounded), for a filter's value list.
  QStringList DataStructureFieldValues(TDeverirHandle setting, const QString& field);
  void DismissDataStructureSetting(TDeverirHandle setting);

protected:
  void ReleaseKindItems() override;

private:
  bool StepHistory(bool back);
  // The connection and the quoted table of a data-structure setting, or why there are none.
  QString StructureTable(TDeverirHandle setting, TConnectionSettings& connection, QString& table);
  // A setting of the node's table whose holder is holder, the node's fields and filter in it.
  TDeverirHandle NewStructureSetting(TDeverirHandle source, TDeverirHandle holder, const TDataSourceNode& node,
                                     const QString& connectionName, QString& error);
  // A setting of a pipeline node: the fields of the documents its stages give, with the node's
  // array actions; the preview runs its stages and those actions.
  TDeverirHandle NewPipelineStructureSetting(TDeverirHandle source, TDeverirHandle holder, const TDataSourceNode& node,
                                             const QString& connectionName, QString& error);
  // A structure setting's preview read from its table or its pipeline; the error says why none came.
  TDeverirHandle ReadTableStructurePreview(TDeverirHandle setting, QString& error);
  TDeverirHandle ReadPipelineStructurePreview(TDeverirHandle setting, QString& error);
  QString UpdatePipelineNodeWithSetting(TDeverirHandle source, const QString& name, TDeverirHandle setting);
  TDeverirHandle SourceObjectHandle(TDeverirHandle source, const QString& connection, const TSourceObject& object);
  // A data source and one of its connections to that connection's listed objects.
  std::map<std::pair<TDeverirHandle, QString>, std::vector<TDeverirHandle>> FSourceObjects;
  struct TPost {
    std::string Name; // empty: nothing is posted, the subject chart is only drawn again
    TDeverirHandle Subject = 0;
    std::vector<std::byte> Record; // user information; when empty, Pointer is
    void* Pointer = nullptr;
  };
  using TPosts = std::vector<TPost>;
  // The post that redraws a dashboard (its subject) and refreshes its pane; nothing is posted.
  static constexpr const char* DashboardRedrawPost = "+DashboardRedraw";
  // The post that reads again the charts a dashboard's (its subject) controls filter, after
  // charts came onto its pages or left them; nothing is posted.
  static constexpr const char* DashboardRefilterPost = "+DashboardRefilter";
  // The posts that refresh a data source's pane (their subject) and, for a new sampling, read
  // again the data of its charts and its preview; nothing is posted.
  static constexpr const char* DataSourceSettingPost = "+DataSourceSetting";
  static constexpr const char* DataSourceSamplingPost = "+DataSourceSampling";

  TDeverirHandle Resolve(TDeverirHandle handle);
  std::optional<TChartsObjectKind> KindOf(TDeverirHandle object);
  void PostObject(TPosts& posts, const char* name, TDeverirHandle object);
  // A setting of the object changed: posted about the object itself, with the same record.
  void PostPropertyChanged(TPosts& posts, TDeverirHandle object);
  void PostUndoInfo(TPosts& posts);
  // The workspace object (data source, chart or dashboard) that holds object; nil for none.
  TDeverirHandle TopObjectOf(TDeverirHandle object);
  // Tells the window which object the step just taken changed, so that its design is shown.
  void PostSteppedObject(TPosts& posts);
  void PostAll(const TPosts& posts);
  // The posts that make every data source on the connection read its rows again.
  TPosts RereadPostsOf(const QString& connection);
  QString ChangeDocumentFolder(TDeverirHandle server, const QString& name, const QString& folder);
  // The check, re-pointing and re-reading of ChangeLinkedFilePath. relink: the file stands in for
  // the one the workspace names (that one is remembered, and a later start reads the chosen file
  // too); else the file is simply the connection's from now on.
  QString PointFileConnectionAt(TDeverirHandle source, TDeverirHandle server, const QString& path, bool relink);
  void ClearObjects();
  // fromCloud: the file is the cached copy of the cloud workspace object the service edits.
  bool Build(const QString& path, bool isSample, bool fromCloud = false);
  bool FetchCloudWorkspace(TDeverirHandle workspace);
  void ReportError(const QString& error);
  void ReportChartError(TDeverirHandle chart, const QString& error);
  // Shows the errors of the dashboard's charts in its error bar, or takes the bar away when
  // there are none. No lock held.
  void ReportDashboardErrors(TDeverirHandle dashboard);
  // Gives the chart's diagram, when it has one, the chart's scene as it is now, unless a read
  // under way brings data of another ask than the data held. No lock held.
  void UpdateChartDiagram(TDeverirHandle chart);
  // Whether a read under way or queued asks for other data than the chart's data held. Under
  // FChartsLock.
  bool AwaitsOtherChartData(TDeverirHandle chart) const;
  // The chart's scene as its own view shows it: a control's values ticked there show ticked.
  TChartScene ChartViewScene(TDeverirHandle chart);
  void ApplyChartType(TDeverirHandle chart, int32_t chartType, TPosts& posts);
  void ApplyColourChoice(TDeverirHandle chart, const QString& name, std::optional<QRgb> colour, TPosts& posts);

  // What a field move changes of a chart: its fields in order and what refers to them by index.
  struct TChartFieldsState {
    std::vector<TChartField> Dimensions;
    std::vector<TChartField> Measures;
    std::vector<TWorkspaceChartFilter> HavingFilters;
    std::vector<TWorkspaceChartSort> Sorts;
    std::vector<TWorkspaceChartFilter> Filters{};
  };
  // What a field edit sees beside the fields: the shelves of the chart's type and the kind of
  // its data source's connection. The edit sets Error to refuse.
  struct TFieldEditScope {
    std::vector<TChartShelfRule> Shelves;
    TWorkspaceConnectionKind Kind = TWorkspaceConnectionKind::SQLITE;
    QString Error{};
  };
  // The scope of the chart's fields; nothing for a handle that is no chart. FChartsLock held.
  std::optional<TFieldEditScope> FieldEditScope(TDeverirHandle chart);
  QString EditChartFieldsWith(TDeverirHandle chart,
                              const std::function<void(TChartFieldsState&, TFieldEditScope&)>& edit);
  void ApplyChartDataSource(TDeverirHandle chart, TDeverirHandle source, const std::set<QString>& missing,
                            TPosts& posts);
  // The columns and custom fields a chart names that its data source lacks, by chart; FChartsLock
  // held by the caller.
  std::set<QString> MissingChartFields(TDeverirHandle chart);
  std::map<TDeverirHandle, std::set<QString>> FMissingChartFields;
  // The data source objects' field objects, by data source and name; guarded by FChartsLock.
  std::map<TDeverirHandle, std::map<QString, TDeverirHandle>> FSourceFields;
  // The property pane of an object of a list: made on the first ask with this service as its
  // host, registered, and its root written into the object's rootProperty; nil for no such
  // object, and once the service has released its panes (a pane made then would stay registered
  // after the service). Built without FChartsLock: the pane reads the object through this
  // service; registered under it, so that the release sees every registered pane in its lists.
  template <class TPane>
  std::shared_ptr<TPane> PaneOf(std::map<TDeverirHandle, std::shared_ptr<TPane>>& panes, int32_t list,
                                TDeverirHandle object, int32_t rootProperty)
  {
    if (!Holds(list, object))
      return nullptr;
    {
      const std::lock_guard lock(FChartsLock);
      if (FPanesReleased)
        return nullptr;
      if (const auto it = panes.find(object); it != panes.end())
        return it->second;
    }
    auto made = std::make_shared<TPane>(Context(), object, *this);
    std::shared_ptr<TPane> kept;
    {
      const std::lock_guard lock(FChartsLock);
      if (!FPanesReleased) {
        kept = panes.try_emplace(object, made).first->second;
        if (kept == made)
          RegisterControlPane(Context(), made->Root(), made);
      }
    }
    if (kept != made) {
      made->Detach();
      return kept;
    }
    WriteValue(object, rootProperty, THandleRef{made->Root()});
    return made;
  }
  // Shows the object's settings as state gives them in its pane, when it has one.
  template <class TPane, class TState>
  void RefreshPaneOf(const std::map<TDeverirHandle, std::shared_ptr<TPane>>& panes, TDeverirHandle object,
                     const std::function<std::optional<TState>()>& state)
  {
    std::shared_ptr<TPane> pane;
    {
      const std::lock_guard lock(FChartsLock);
      if (const auto it = panes.find(object); it != panes.end())
        pane = it->second;
    }
    if (!pane)
      return;
    if (const std::optional<TState> shown = state())
      pane->Refresh(*shown);
  }
  // An edit of one setting of a chart: read gives its value (with FChartsLock held), apply sets
  // one and adds its posts. Recorded for undo unless the value is the one it has.
  template <class T>
  bool EditChartSetting(TDeverirHandle chart, const T& value, const std::function<T(TDeverirHandle)>& read,
                        const std::function<void(TDeverirHandle, const T&, TPosts&)>& apply)
  {
    if (!Holds(ChartsProp::Charts, chart))
      return false;
    TPosts posts;
    {
      const std::lock_guard lock(FChartsLock);
      const T old = read(chart);
      if (old == value)
        return true;
      apply(chart, value, posts);
      FHistory.Record({[this, chart, old, apply] { apply(Resolve(chart), old, *FSink); },
                       [this, chart, value, apply] { apply(Resolve(chart), value, *FSink); }});
      PostUndoInfo(posts);
    }
    PostAll(posts);
    return true;
  }
  // Announces a changed setting of the chart and redraws it.
  void PostChartSetting(TDeverirHandle chart, TPosts& posts);
  // An edit of a dashboard's setting: read gives the value that stands (nothing when what holds
  // it is gone), apply sets one, under FChartsLock. Recorded for undo and announced.
  template <class T>
  bool EditDashboardSetting(TDeverirHandle dashboard, const T& value, const std::function<std::optional<T>()>& read,
                            const std::function<void(const T&)>& apply);
  void PostDashboardSetting(TDeverirHandle dashboard, TPosts& posts);
  // A change of a dashboard's pages or their objects, already made, as one step of the history:
  // undo runs undo and redo redo, each then telling "ChartsDashboardObjectListChanged" and
  // redrawing the dashboard; the change itself is told now, and redrawn when redrawNow. With
  // refilter, charts came or went: the dashboard's controls filter its charts again each time.
  void RecordDashboardObjectsStep(TDeverirHandle dashboard, std::function<void()> undo, std::function<void()> redo,
                                  bool redrawNow, bool refilter);
  // Redraws the dashboard's pages and shows its settings in its pane.
  void RedrawDashboard(TDeverirHandle dashboard);
  // An edit of one setting of a data source, as for a dashboard's; readsData when the setting
  // changes what its charts and preview read.
  template <class T>
  bool EditDataSourceSetting(TDeverirHandle source, const T& value, const std::function<std::optional<T>()>& read,
                             const std::function<void(const T&)>& apply, bool readsData);
  // Reads again what a data source's new setting changes: the charts drawn from it whose request
  // differs now, and its preview when one is shown.
  void RereadDataSource(TDeverirHandle source);
  // Shows the chart's settings as they are now in its pane, when it has one.
  void RefreshChartPane(TDeverirHandle chart);
  bool EditChartFields(TDeverirHandle chart,
                       const std::function<bool(TChartFieldsState&, const std::vector<TChartShelfRule>&)>& edit);
  void ApplyChartFields(TDeverirHandle chart, const TChartFieldsState& state, TPosts& posts);
  // Edits and their steps; called with FChartsLock held.
  void ApplyName(TDeverirHandle object, const QString& name, TPosts& posts);
  std::optional<TRemovedObject> RemoveTop(TDeverirHandle object, TPosts& posts);
  TDeverirHandle RestoreTop(const TRemovedObject& removed, TPosts& posts);
  void RecordAddition(TDeverirHandle object);
  TDeverirHandle AddTop(const TChartsDefinition& definition, TPosts& posts);
  TSourceRequest SourceRequest(TDeverirHandle source);
  // The settings of the data source's connection, its password asked when it has none yet.
  // With a data source given, a missing SQLite file is asked for through the window's callback.
  QString ConnectionSettings(const QString& connection, TConnectionSettings& settings, TDeverirHandle source = 0);
  // The settings of a data source's connection, asked before an edit takes its lock: a password
  // question waits for the user, and no other edit may wait on the lock meanwhile. Nothing is
  // asked of a source that reads documents.
  struct TAskedConnection {
    QString Name;
    TConnectionSettings Settings;
    QString Error;
  };
  TAskedConnection AskSourceConnection(TDeverirHandle source);
  // The workspace connection a connection object stands for, and its name; FChartsLock held.
  std::vector<TConnection>::iterator HeldConnectionOf(TDeverirHandle server, QString& name);
  // Asks the window for another file for the data source's SQLite connection, once at a time and
  // not again after the user declined, until the file is re-linked or the user retries a read;
  // true when it was re-linked.
  bool AskForLinkedFile(TDeverirHandle source, const QString& connection);
  // The user retried a read: a file declined before is asked for again.
  void ForgetDeclinedLinkedFiles();
  // A lease on the settings' database for a read of the data source: when no connection to it is
  // open yet and it is one of the data source's connections, the window hears that it starts
  // connecting and then whether it opened.
  TConnectionPool::TLease AcquireSourceConnection(TDeverirHandle source, const TConnectionSettings& settings,
                                                  QString& error);
  // The data source's connection object whose database the settings reach; nil for none (an
  // archive).
  QString MongoDbCollections(const QString& connection, std::vector<TSourceObject>& objects);
  TDeverirHandle SourceServerOfSettings(TDeverirHandle source, const TConnectionSettings& settings);
  void ReportConnecting(TDeverirHandle source, TDeverirHandle server);
  void ReportConnected(TDeverirHandle source, TDeverirHandle server, bool connected);
  // Holds the data source's preview dataset, announces it, then frees the one shown before.
  void ShowPreviewDataset(TDeverirHandle source, TDeverirHandle dataset);
  // Holds the first rows of the page being read, announces them, then frees the source's first
  // rows before (shown once, long replaced by their page).
  void ShowPreviewFirstRows(TDeverirHandle source, TDeverirHandle dataset);
  // Marks the data source's custom fields named in uncomputed broken, each with its reason, and
  // the others whole.
  void MarkBrokenCustomFields(TDeverirHandle source, const std::vector<std::pair<QString, QString>>& uncomputed);
  // Whether each of the data source's filter, sort and projection lists can be applied to the
  // columns of the preview shown now.
  std::array<bool, 3> CriteriaListsValid(TDeverirHandle source);
  // Reads again the preview, when shown, and the data of the charts, when read, of a data source
  // whose snapshot was taken anew.
  void RereadSnapshot(TDeverirHandle source);
  // Points the request of an archived data source at its snapshot.
  void UseArchiveWhenArchived(TDeverirHandle source, TChartSource& chartSource, TConnectionSettings& connection);
  std::mutex FArchiveLock;                      // one snapshot at a time
  std::map<TDeverirHandle, int64_t> FReadTimes; // data source to when its preview was read last

  // The data source's join tree becomes definition's: its node and join objects are built
  // anew. FChartsLock held.
  void ApplyJoinTree(TDeverirHandle source, const TDataSource& definition, TPosts& posts);
  // A node renamed between the held tree and definition (same place, same table or query, other
  // name): the charts of the data source that name its columns "node.column" name them after
  // the new name, in their definitions and their field objects. FChartsLock held.
  void RenameChartFieldsOfNodes(const TDataSource& held, const TDataSource& definition, TPosts& posts);
  // The post that rereads a data source (its subject); nothing is posted.
  static constexpr const char* DataSourceRereadPost = "+DataSourceReread";
  std::mutex FJoinTreeEditLock;

  // Custom fields: the working fields and what each edits (nothing for a new field, which is
  // placed after After); guarded by FChartsLock.
  struct TWorkingField {
    TDeverirHandle Source = 0;
    std::optional<QString> Original;
    QString After;
  };
  std::map<TDeverirHandle, TWorkingField> FWorkingFields;
  // The data source's custom fields become fields: their objects are built anew, the change is
  // announced by comparing the names. FChartsLock held.
  void ApplyCustomFields(TDeverirHandle source, const std::vector<TCustomField>& fields, TPosts& posts);
  // The charts that show or filter by a custom field of the data source; empty when none does.
  QStringList CustomFieldInUse(TDeverirHandle source, const QString& field);
  // Why the custom field of the list (the data source's fields as edited) may not be removed or
  // renamed (action: "removed", "renamed"): the charts that use it, directly or through the
  // custom fields built on it, or else those fields; empty when nothing uses it.
  QString CustomFieldUseRefusal(TDeverirHandle source, const std::vector<TCustomField>& fields, const QString& field,
                                const QString& action);
  // An edit of a data source's custom fields on a copy, checked and recorded as described above.
  QString EditCustomFields(TDeverirHandle source, const std::function<QString(std::vector<TCustomField>&)>& edit);
  // The first distinct values of a field of the source computed with fields as its custom fields,
  // over the source's first rows when firstRows is given, else over all its rows.
  QString ComputeFieldValues(TDeverirHandle source, const std::vector<TCustomField>& fields, const QString& field,
                             int64_t limit, QVariantList& values, std::optional<int64_t> firstRows);
  // The distinct values of a field as texts, NULL left out.
  QStringList FieldSampleTexts(TDeverirHandle source, const TDataSource& definition, const QString& field,
                               int64_t limit, QString& error);
  // The same for the distinct rows of several fields side by side.
  QString ComputeFieldRows(TDeverirHandle source, const std::vector<TCustomField>& fields, const QStringList& columns,
                           int64_t limit, QList<QVariantList>& rows, std::optional<int64_t> firstRows);

  // Queues work for a thread of the service; every exception ends there.
  void StartWorker(std::function<void()> work);
  // Waits for the work queued and running, then closes the connections it used.
  void JoinWorkers();
  // Reads the chart's data on a thread of the service, keeps it, announces it, and then starts
  // the read that asked meanwhile, if any.
  void StartChartRead(TDeverirHandle chart, const TChartDataRequest& request);
  // The chart's snapshot picture, drawn from the data last read, and the workspace's pictures while
  // the workspace holds no edit that its file does not (EngineSnapshots.h).
  void WriteSnapshot(TDeverirHandle chart);
  // What the chart's picture shows, as a text: two charts of one text draw alike from one data.
  QString ChartPictureKey(TDeverirHandle chart);
  // Gives the data of a bar and line chart with a series its lines' rows, or their read's error.
  static void AddLineRows(TChartData& data, TChartData lines);
  TChartData ReadChartData(const TChartDataRequest& request);
  // The same for a worker of the service: a read that throws gives data with its error.
  TChartData ReadChartDataOnWorker(const TChartDataRequest& request);
  void AnnounceChartData(TDeverirHandle chart, TDeverirHandle context, const QString& error, int64_t rows);
  // Reads the chart's data again when it has data that its request no longer asks for (a new
  // type that leaves dimensions out).
  void RereadChangedChart(TDeverirHandle chart);

  std::mutex FChartsLock;
  const TDeverirHandle FCharts;
  QString FFilePath;
  bool FIsSample = false;
  QString FError;
  std::vector<TConnection> FConnections;
  std::map<TDeverirHandle, TChartsDefinition> FDefinitions;
  // The definitions of removed objects, by their original handles.
  std::map<TDeverirHandle, TChartsDefinition> FRemovedDefinitions;
  THandleMap FRebuilt; // a handle that was removed and rebuilt, to its new handle
  TEditHistory FHistory;
  // While the history runs a step: where its notifications go, and the object to select after.
  TPosts* FSink = nullptr;
  TDeverirHandle FSelect = 0;
  int32_t FPendingActions = 0;
  TCCChartsAskPasswordCallback FAskPassword = nullptr;
  std::map<QString, QString> FPasswords;
  struct TChangeFilePathCallback {
    void* Window = nullptr;
    int64_t FormID = 0;
    TCCChartsChangeFilePathCallback Ask = nullptr;
  } FChangeFilePath;
  template <class TCallback>
  struct TServerStatusCallback {
    void* Window = nullptr;
    int64_t FormID = 0;
    TCallback Call = nullptr;
  };
  TServerStatusCallback<TCCChartsServerStatusCallback> FServerBeginConnecting;
  TServerStatusCallback<TCCChartsServerEndConnectingCallback> FServerEndConnecting;
  TServerStatusCallback<TCCChartsServerStatusCallback> FServerStatusBecomeClosed;
  bool FAskingLinkedFile = false;
  std::set<QString> FDeclinedLinkedFiles; // connections whose new file the user did not give
  struct TLinkedFileOrigin {
    QString Database;
    QString DatabasePath;
  };
  std::map<QString, TLinkedFileOrigin> FLinkedFileOrigins; // a re-linked connection's own file
  QString FWorkspaceFile; // the full path of the workspace file read last; the key of its kept files
  // Points the connections named in files (connection name to file) at those files.
  void UseCachedLinkedFiles(const std::map<QString, QString>& files);
  // Drops the typed passwords of the connections and closes them. No lock held.
  void ForgetConnectionSessions(const std::set<QString>& names);
  std::vector<TDeverirHandle> FImportServers;           // prepared, not yet added
  struct TImportFileSession {
    TDeverirHandle Server = 0;      // the prepared SQLite server the file goes into
    TDeverirHandle FormService = 0; // the import form service
    TDeverirHandle FileServer = 0;  // the file connection imported again; nil for a new file
  };
  std::map<TDeverirHandle, TImportFileSession> FImportFileSessions; // by the session object
  // Takes the session out of the service and frees its objects; the database file goes too
  // unless keepDatabase. No lock held.
  void EndImportFileSession(TDeverirHandle session, bool keepDatabase);
  // Frees the objects of a session already taken out of the service.
  void FreeImportFileSession(TDeverirHandle session, const TImportFileSession& held, bool keepDatabase);
  // The session's import as the workspace connection keeps it (its file, its kind and its
  // name), written into its server before the server is taken; the reason when it did not run.
  QString StampImportedFile(const TImportFileSession& session);
  // Writes the file a file connection was imported from and its kind into every property of the
  // connection object that shows them, its import's file dialog extension and filters too (the
  // import is made with the first write).
  static void WriteImportedFileOf(TDeverirHandle fileServer, const QString& location, const QString& type);
  // Destroys a connection object, a file connection's import with it.
  static void DestroyFileServer(TDeverirHandle server);
  // A new session (PrepareImportFile); fileServer's starts from startFile. Nil, with the reason in
  // error, when refused.
  TDeverirHandle OpenImportFileSession(TDeverirHandle fileServer, const QString& startFile, QString& error);
  // The file connection reads the session's database from now on (UpdateImportFileInDataSource);
  // the reason when refused.
  QString TakeImportedDatabase(TDeverirHandle source, TDeverirHandle fileServer, const TImportFileSession& held);
  // Imports the file at path, read as the connection's kind unless its name says another, into a
  // new database that the file connection reads from then on, once every table the data source
  // reads (tables) came in; the reason when refused, the connection left as it was.
  QString ReimportLinkedFile(TDeverirHandle source, TDeverirHandle fileServer, const QString& path,
                             const QStringList& tables);
  // An add or update takes the session out of the service for as long as it runs, so a second
  // one asked meanwhile finds none; a refused one puts it back.
  std::optional<TImportFileSession> TakeImportFileSession(TDeverirHandle session);
  void ReturnImportFileSession(TDeverirHandle session, const TImportFileSession& held);
  // Puts a refused session back and reports why (nothing when the reason was reported already).
  bool RefuseImportFile(TDeverirHandle session, const TImportFileSession& held, const QString& error);
  void ReleaseImportFileSessions();
  struct TEditedImportServer {
    TDeverirHandle Server = 0;
    QJsonObject Settings; // as they were when the edit began
  };
  std::optional<TEditedImportServer> FEditedImportServer;
  std::vector<TDeverirHandle> FDuplicatedServers;       // prepared copies for the saved connections
  std::map<QString, TDeverirHandle> FConnectionServers; // a workspace connection's object
  // The workspace connection for a server's settings, named after the server (a taken name with
  // other settings gets a number); its name, or empty with the reason in error. FChartsLock held.
  QString TakeConnection(TDeverirHandle server, QString& error);
  TDeverirHandle ConnectionServer(const QString& name);
  // The object of a connection a data source names that the workspace does not hold, named so:
  // made on the first ask, of the kind the data source's nodes read (a MongoDB folder for
  // pipelines and collections, else SQLite), and kept while a data source names it. FChartsLock held.
  TDeverirHandle DanglingServer(const QString& name, const TDataSource& source);
  std::map<QString, TDeverirHandle> FDanglingServers;
  QString ReplaceDanglingServer(TDeverirHandle source, TDeverirHandle server, TDeverirHandle replacement);
  // Why the connection, reached with the settings, cannot give the data source what its join tree
  // reads (its tables and views, or its collections); empty when it can.
  QString MissingSourceObjects(const TDataSource& source, const TConnection& connection,
                               const TConnectionSettings& settings);
  // The workspace connection a connection object stands for; nothing for any other object.
  std::optional<TConnection> ConnectionOfServer(TDeverirHandle server);
  // Takes the servers' connections into the data source: the first empty place is its main
  // connection, the others are further ones; prepared gets the prepared servers among them.
  // FChartsLock held.
  bool LinkServers(TDataSource& source, const TObjectList& servers, std::vector<TDeverirHandle>& prepared,
                   QString& error);
  void ReleaseServerObjects();
  std::map<TDeverirHandle, TDeverirHandle> FPreviewDatasets;        // data source to dataset shown
  std::map<TDeverirHandle, TDeverirHandle> FRetiredPreviewDatasets; // data source to dataset shown before
  std::map<TDeverirHandle, TDeverirHandle> FPreviewFirstRows;       // data source to its page's first rows
  // Data source to the number of the last read of its preview begun: a read that a later one
  // overtook shows nothing, so the page shown is that of the last settings; guarded by
  // FPreviewReadsLock.
  std::mutex FPreviewReadsLock;
  std::map<TDeverirHandle, uint64_t> FPreviewReads;
  // Data source to the number of its preview's reads running; guarded by FPreviewReadsLock.
  std::map<TDeverirHandle, int> FPreviewReadsRunning;
  // Whether read is still the last read begun of the source's preview.
  bool IsLastPreviewRead(TDeverirHandle source, uint64_t read);
  // A read of the source's preview has ended; true when no other read of it runs.
  bool EndPreviewRead(TDeverirHandle source);
  // The preview counts running, by data source, and the data sources with a design open, each
  // with how many of its designs are open; guarded by FPreviewCountsLock. FChartsLock may be
  // taken while it is held, never the other way round.
  std::mutex FPreviewCountsLock;
  struct TPreviewCount {
    TExecutorJob Job;
    bool Total = true;
  };
  std::multimap<TDeverirHandle, TPreviewCount> FPreviewCounts;
  std::map<TDeverirHandle, int> FDesignedSources;
  // Ends one design of the source, or every design with nil; true when the source (or with nil
  // any) has none open any more.
  bool EndDataSourceDesign(TDeverirHandle source);
  // The jobs of the source's counts running (nil: every source's), or of its total counts only;
  // FPreviewCountsLock held.
  std::vector<TExecutorJob> PreviewCountJobs(TDeverirHandle source, bool totalsOnly) const;
  std::map<TDeverirHandle, TDeverirHandle> FSourceProfilings;       // data source to its profiling
  // Data source to its filters, sorts and projection as applied last: the lists' texts (empty:
  // nothing applied yet; a projection's with its include/exclude choice) and what the preview
  // reads; guarded by FChartsLock.
  struct TAppliedCriteria {
    QString FiltersText;
    QString SortsText;
    QString ProjectionsText;
    TPageCriteria Criteria;
  };
  std::map<TDeverirHandle, TAppliedCriteria> FAppliedCriteria;
  // Chart to what its bars applied last: the three lists' texts (empty: nothing applied yet) and
  // what its statement reads; guarded by FChartsLock.
  struct TAppliedChartCriteria {
    QString FiltersText;
    QString HavingFiltersText;
    QString SortsText;
    TChartBarCriteria Bars;
    bool operator==(const TAppliedChartCriteria& other) const
    {
      return FiltersText == other.FiltersText && HavingFiltersText == other.HavingFiltersText &&
             SortsText == other.SortsText;
    }
  };
  std::map<TDeverirHandle, TAppliedChartCriteria> FAppliedChartCriteria;
  TAppliedChartCriteria AppliedChartCriteria(TDeverirHandle chart);
  bool ApplyChartCriteria(TDeverirHandle chart);
  bool DiscardChartCriteria(TDeverirHandle chart);
  // Puts the applied criteria's texts back into the chart's lists and announces them.
  void RestoreChartLists(TDeverirHandle chart, const TAppliedChartCriteria& applied, TPosts& posts);
  std::optional<QString> ChartCriteriaListError(TDeverirHandle chart, TDeverirHandle list);
  // The data source whose Filters, Sorts or Projections property names the list; nil for none.
  TDeverirHandle CriteriaOwner(TDeverirHandle list);
  std::map<TDeverirHandle, TChartData> FChartData;                  // chart to its data computed last
  // A dashboard's filter controls: per dashboard and control chart, the ticked category texts
  // with their values; the data of the charts they filter, per dashboard and chart, with the
  // number of the filtering it answers (only the newest is kept).
  std::map<TDeverirHandle, std::map<TDeverirHandle, std::map<QString, QVariant>>> FControlTicks;
  std::map<std::pair<TDeverirHandle, TDeverirHandle>, TChartData> FFilteredChartData;
  std::map<TDeverirHandle, int64_t> FFilterings;
  std::optional<QList<TChartFilter>> ControlFilters(TDeverirHandle dashboard, TDeverirHandle source);
  // The holder of FControlTicks under which the charts' own views keep their ticks: no dashboard.
  static constexpr TDeverirHandle ChartViewTicks = 0;
  // Ticks the control's value under holder, or takes the tick off; false when it cannot be ticked.
  bool ToggleTick(TDeverirHandle holder, TDeverirHandle control, const QString& category);
  // Marks the scene's values that the control chart has ticked under holder.
  void ShowTicks(TChartScene& scene, TDeverirHandle holder, TDeverirHandle chart);
  std::map<TDeverirHandle, QString> FChartDataReadings;             // chart to what its data was read for
  std::map<TDeverirHandle, QString> FChartErrors;                   // chart to why its last read failed
  std::map<TDeverirHandle, int> FDashboardRefreshes; // dashboard to its refreshes starting their reads
  std::map<TDeverirHandle, int64_t> FChartReadTimes;                // chart to when its data was read last
  std::map<TDeverirHandle, TDeverirHandle> FDiagrams;               // chart to the diagram that shows it
  std::map<TDeverirHandle, TDeverirHandle> FPresentationDashboards; // a chart's presenting dashboard to the chart
  std::map<TDeverirHandle, std::map<QString, QRgb>> FColourChoices; // chart to the colours its user chose
  std::map<TDeverirHandle, TChartAppearance> FAppearances;          // chart to the look its user chose
  // Set as the service releases its panes: no pane is made after (guarded by FChartsLock).
  bool FPanesReleased = false;
  // Chart to its property pane.
  std::map<TDeverirHandle, std::shared_ptr<TChartPropertiesPane>> FPanes;
  // Dashboard to its property pane.
  std::map<TDeverirHandle, std::shared_ptr<TDashboardPropertiesPane>> FDashboardPanes;
  // Data source to its property pane.
  std::map<TDeverirHandle, std::shared_ptr<TDataSourcePropertiesPane>> FDataSourcePanes;
  // The chart reads under way: what each reads (a text of its request) and the request that
  // asked since, if it differs; guarded by FChartsLock.
  struct TChartRead {
    QString Reading;
    std::optional<TChartDataRequest> Next;
  };
  std::map<TDeverirHandle, TChartRead> FChartReads;
  std::recursive_mutex FRelationLock;
  std::map<TDeverirHandle, TDeverirHandle> FRelationTrees; // object to the root of its tree
  TConnectionPool FConnectionPool;
  QThreadPool FWorkers;
  // The external file the workspace was read from, while the service is open.
  std::mutex FFileWatchLock;
  std::unique_ptr<TWorkspaceFileWatch> FFileWatch;
  void WatchFile(const QString& path);
  // Guarded by FChartsLock.
  std::optional<int32_t> FCloudRevisionRead;
};

// The charts-workspace service of the handle; nil when the handle names no service or one of
// another kind.
std::shared_ptr<TChartsWorkspaceService> FindChartsWorkspaceService(TDeverirHandle service);
// The chart as it reads its data: its fields whose column or custom field is missing left out,
// with the data filters on such columns, and its sorts and display filters counted again over
// the fields kept.
TChart ChartWithoutMissingFields(const TChart& chart, const std::set<QString>& missing);
// The chart with only the fields keeps holds, its sorts and display filters counted again over
// them.
TChart ChartWithFields(const TChart& chart, const std::function<bool(const TChartField&)>& keeps);
// What the lines of a bar and line chart with a series read: its first dimension and its line
// measures, so that a line has one value per category of the bars, over every series; nothing
// for another chart, one without a series or one whose measures are all lines or all bars.
std::optional<TChart> ChartOfLines(const TChart& chart);
// What the chart's bars applied as its read takes it: without the data filter's conditions on
// missing columns and the display filter's conditions and sorts on the chart's fields left out.
TChartBarCriteria BarCriteriaWithoutMissingFields(const TChartBarCriteria& bars, const TChart& chart,
                                                  const std::set<QString>& missing);
// The same, and nil as well when the context is gone or the service belongs to another context.
std::shared_ptr<TChartsWorkspaceService> FindChartsWorkspaceService(TDeverirHandle context, TDeverirHandle service);
// The sample values of a field for a working custom field of that service, as a new string
// vector; nothing for another service.
void ChartsWorkspaceFormWorkingFieldSampleValues(TDeverirHandle hCMFormService, TDeverirHandle customField,
                                                 const QString& fieldName, TDeverirHandle* vector);

// The value a parameter takes from a text (a number written with "." for a number), when it
// allows it: of its type, in its list or within its range.
std::optional<QVariant> AllowedParameterValue(const TParameter& parameter, const QString& text);

// Private export for tests and diagnostics: the scene of a chart of a charts-workspace service as
// JSON (EngineChartScene.h); empty for handles that are not such a service and chart.
QByteArray ChartSceneJson(TDeverirHandle formService, TDeverirHandle chart);

} // namespace Engine
