/*
 * Keeps one open charts workspace: its file is read into objects below FCharts and into
 * FDefinitions, the parsed definitions keyed by object handle that queries are made from. Edits
 * change both under FChartsLock, record an undo step and gather posts, which PostAll acts on or
 * sends once the lock is released. For data, a request is made on the calling thread, since it may
 * ask for a password; a worker reads it over a pooled connection or from collection files, stores
 * the result and announces it. Workers capture the service, so they are joined before its state
 * goes.
 */
#include "services/EngineChartsFormService.h"
#include "services/EngineSavedServers.h"
#include "store/EngineDataFiles.h"
#include "store/EngineLinkedFileCache.h"

#include "store/EngineAskPassword.h"
#include "store/EngineCallbacks.h"
#include "model/EngineChartsRelations.h"
#include "scene/EngineChartsRightClick.h"
#include "services/EngineChartsUIResponses.h"
#include "store/EngineContext.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagrams.h"
#include "query/EngineJoinTree.h"
#include "store/EngineLogs.h"
#include "model/EngineRecents.h"
#include "scene/EngineSnapshots.h"
#include "sql/EngineServerConnections.h"
#include "store/EngineNotifications.h"
#include "documents/EnginePipeline.h"
#include "query/EnginePipelineCharts.h"
#include "query/EnginePipelineJoins.h"
#include "services/EnginePipelineForm.h"
#include "cc_engine.h"
#include "store/EngineTexts.h"

#include "ProductInfo.h"

#include <optional>
#include <bson/bson.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstddef>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The form object with its charts object below it.
TDeverirHandle NewFormObject()
{
  // The types are registered before the first object of them is created. The charts object is
  // owned through OwnedCharts, while the Charts property only refers to it; the service's
  // constructor reads that reference back to find the object all its lists hang on.
  RegisterChartsObjectTypes();
  const TDeverirHandle form = CreateObject(TObjectType(ChartsType::WorkspaceForm), 0);
  const TDeverirHandle accessor = BeginAccess(form, TAccessKind::ReadWrite);
  const TDeverirHandle charts = InsertNewObject(accessor, FormProp::OwnedCharts, ChartsType::Charts, -1);
  WriteProperty(accessor, FormProp::Charts, THandleRef{charts}, -1);
  EndAccess(accessor);
  return form;
}

// The folder of the engine library: the library folder of the program.
QString LibraryFolder()
{
  Dl_info info{};
  // dladdr looks up the shared object that holds this function's own address, so the answer does
  // not depend on the working directory or on where the program itself lies. When the lookup fails
  // the path is empty.
  if (!dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) || !info.dli_fname)
    return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The word that new objects of a list are named after.
QString KindWord(int32_t list)
{
  switch (list) {
  case ChartsProp::DataSources:
    return LocaliseText(u"Data Source"_s);
  case ChartsProp::Charts:
    return LocaliseText(u"Chart"_s);
  case ChartsProp::Dashboards:
    return LocaliseText(u"Dashboard"_s);
  // Any list not named above gets the word for a parameter, so a new kind of named list needs a
  // case of its own here, or NewName would number its objects as parameters.
  default:
    return LocaliseText(u"Parameter"_s);
  }
}

// Gives a reference, not a copy, so that ApplyName and Duplicate can assign the new name in place.
// It compiles only while each kind of definition in the variant has a text member called Name.
QString& NameOf(TChartsDefinition& definition)
{
  return std::visit([](auto& item) -> QString& { return item.Name; }, definition);
}

// Relies on the order of the enumeration: the date parts have to stay one unbroken run from Year
// to ExtractSecond. A date part added outside that run would be dropped from dimensions by
// QueryOf.
bool IsDatePart(TChartsAggregateType type)
{
  return type >= TChartsAggregateType::Year && type <= TChartsAggregateType::ExtractSecond;
}

// The values of a filter: its own, or the current value of the parameter it names.
QVariantList FilterValues(const TWorkspaceChartFilter& filter, const std::vector<TParameter>& parameters)
{
  // A filter that names a parameter does not fall back to its own values: if the parameter has no
  // current value, or no parameter has that name, the list is empty.
  if (filter.Parameter.isEmpty())
    return filter.Values;
  for (const TParameter& parameter : parameters)
    if (parameter.Name == filter.Parameter)
      return parameter.CurrentValue.isValid() ? QVariantList{parameter.CurrentValue} : QVariantList();
  return {};
}

// The rank of a dimension shelf in the order the scene reads dimensions: the categories first,
// then the series, then what is drawn across.
int ShelfRank(TChartShelf shelf) { return shelf == TChartShelf::Category ? 0 : shelf == TChartShelf::Series ? 1 : 2; }

// The indexes of the chart's dimensions on shelves its type has, in shelf order.
std::vector<size_t> QueriedDimensions(const TChart& chart)
{
  // A dimension on a shelf the current type lacks is left out of the result but stays in the
  // chart's definition, so it is queried again once the chart gets a type that has the shelf. The
  // result holds indexes into chart.Dimensions, not copies.
  const std::vector<TChartShelfRule> rules = ChartShelfRules(chart.Type);
  std::vector<size_t> kept;
  for (size_t i = 0; i < chart.Dimensions.size(); ++i)
    if (std::any_of(rules.begin(), rules.end(),
                    [&](const TChartShelfRule& rule) { return rule.Shelf == chart.Dimensions[i].Shelf; }))
      kept.push_back(i);
  // The sort is stable, so dimensions of one shelf keep the order the chart gives them. With
  // shelves Columns, Series, Category, Category at 0 to 3 the ranks are 2, 1, 0, 0 and the result
  // is 2, 3, 1, 0.
  std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) {
    return ShelfRank(chart.Dimensions[a].Shelf) < ShelfRank(chart.Dimensions[b].Shelf);
  });
  return kept;
}

// The chart's request. The dimensions on shelves its type has come in shelf order (a type
// without them, such as a value or a KPI, aggregates over all the rows its filters keep); sorts
// follow their fields. Error says why no request can be made.
TChartQuery QueryOf(const TChart& chart, const TDataSource& source, const std::vector<TParameter>& parameters,
                    QString& error)
{
  TChartQuery query;
  query.Source = ChartSourceOf(source);
  query.Source.Parameters = ExpressionParametersOf(parameters);
  // The chart's sorts name a dimension by its place in the chart, while the request holds a
  // shorter, reordered list. If the dimensions are taken in the order 2, 3, 1, 0, this maps 2 to
  // 0, 3 to 1, 1 to 2 and 0 to 3.
  std::map<int32_t, int32_t> dimensionAt; // index in the chart to index in the request
  for (const size_t i : QueriedDimensions(chart)) {
    const TChartField& field = chart.Dimensions[i];
    // A dimension is grouped by, not aggregated, so of the aggregations only a date part is passed
    // on, such as grouping by year; any other one left on the field is replaced by none.
    TChartDimension dimension{field.Field, IsDatePart(field.Aggregation) ? TCMChartsAggregateType(field.Aggregation)
                                                                         : ChartsAggregateTypeNone};
    if (field.Range) {
      dimension.BinSize = field.Range->BinSize;
      dimension.Stops = QList<double>(field.Range->CustomRanges.begin(), field.Range->CustomRanges.end());
      dimension.TemporalStops = QStringList(field.Range->TemporalStops.begin(), field.Range->TemporalStops.end());
      dimension.StopKind = field.Range->StopKind;
    }
    dimension.Across = field.Shelf == TChartShelf::Columns;
    dimensionAt.emplace(int32_t(i), int32_t(query.Dimensions.size()));
    query.Dimensions.push_back(dimension);
    // One list names both kinds of field: the dimensions come first and the measures are appended
    // after them, so the name of measure m stands at Dimensions.size() + m. Both loops have to
    // keep pushing names in step with their fields.
    query.FieldNames.append(field.Name);
  }
  for (const TChartField& field : chart.Measures) {
    query.Measures.push_back(
      {field.Field, TCMChartsAggregateType(field.Aggregation), TCMChartsValueOperation(field.ValueOperation)});
    query.FieldNames.append(field.Name);
  }
  for (const TWorkspaceChartFilter& filter : chart.Filters)
    query.Filters.push_back({filter.Field, TChartFilterOperator(filter.Criteria), FilterValues(filter, parameters)});
  // These conditions are tied to a measure where the filters above are tied to a field, because
  // they test the aggregated result and not the rows that go into it.
  for (const TWorkspaceChartFilter& filter : chart.HavingFilters)
    query.HavingFilters.push_back(
      {filter.Measure, TChartFilterOperator(filter.Criteria), FilterValues(filter, parameters)});
  for (const TWorkspaceChartSort& sort : chart.Sorts) {
    // A sort by a dimension that was not queried has nothing to sort and is skipped. A measure's
    // index is used as it is, since all measures are taken over in the chart's order.
    const auto at = dimensionAt.find(sort.Index);
    if (!sort.IsMeasure && at == dimensionAt.end())
      continue;
    TChartSort made{sort.IsMeasure ? TChartSort::TTarget::Measure : TChartSort::TTarget::Dimension,
                    sort.IsMeasure ? sort.Index : at->second, TCMTableColumnSortType(sort.Order)};
    const bool total = sort.Category == TChartsSortCategory::RowGrandTotal ||
                       sort.Category == TChartsSortCategory::ColumnGrandTotal;
    if (total && !query.Dimensions.isEmpty() && !query.Measures.isEmpty()) {
      // A dimension's groups by the total of the first measure; a measure's by its total over
      // the rows (the first dimension) or the columns (the first drawn across, else the last).
      made.TotalMeasure = sort.IsMeasure ? sort.Index : 0;
      // Where the sort is by a dimension, the total runs over that dimension itself. For a measure
      // and a column total among three dimensions, a first one drawn across at index 1 gives 1,
      // and with none drawn across the last one, 2, is taken.
      made.TotalOver = made.Index;
      if (sort.IsMeasure) {
        const auto across = std::find_if(query.Dimensions.cbegin(), query.Dimensions.cend(),
                                         [](const TChartDimension& dimension) { return dimension.Across; });
        made.TotalOver = sort.Category == TChartsSortCategory::RowGrandTotal ? 0
                         : across != query.Dimensions.cend() ? int32_t(across - query.Dimensions.cbegin())
                                                             : int32_t(query.Dimensions.size() - 1);
      }
    }
    // A group's own value is what a dimension is sorted by anyway.
    if (sort.Category == TChartsSortCategory::GroupValue && sort.IsMeasure && error.isEmpty())
      error = LocaliseText(u"sorting %1 by group values is not available yet"_s).arg(QuotedName(sort.Field));
    // The sort is added even when it has just set the error. That does no harm, as a request with
    // an error is returned by ReadChartData before its query is used.
    query.Sorts.push_back(made);
  }
  query.Limit = chart.Limit;
  return query;
}

// A column's name as words: the node it comes from left out, each word begun in capitals, words
// split at underscores and where a capital follows a small letter ("order_date" and "orderDate"
// read "Order Date", "customers.segment" reads "Segment").
QString ColumnTitle(const QString& column)
{
  // The part after the last dot is taken, so "orders.customer.name" gives "name" and a column
  // without a dot is taken whole.
  const QString name = column.section(u'.', -1);
  QString title;
  bool wordStart = true;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (c == u'_' || c.isSpace()) {
      // Runs of separators make one space and leading ones make none: "__total__amount" reads
      // "Total Amount".
      if (!title.isEmpty() && !title.endsWith(u' '))
        title.append(u' ');
      wordStart = true;
      continue;
    }
    // A space is put in only where a capital follows a small letter, so a run of capitals stays
    // together: "orderID" becomes "Order ID", as the D follows a capital.
    if (i > 0 && c.isUpper() && name.at(i - 1).isLower() && !title.endsWith(u' '))
      title.append(u' ');
    title.append(wordStart || title.endsWith(u' ') ? c.toUpper() : c);
    wordStart = false;
  }
  // A name made of nothing but underscores or spaces leaves no words. The column is then shown as
  // it came, with its node part, so that a title is not blank.
  return title.trimmed().isEmpty() ? column : title.trimmed();
}

// How a chart shows a field: by its name, except that a field the chart names after its column
// (a dimension without a name of its own) shows the column as words.
QString FieldTitle(const TChartField& field)
{
  // A field without a column keeps its own name, and so does one whose name differs from its
  // column; only a name that merely repeats the column is turned into words.
  return !field.Field.isEmpty() && field.Name == field.Field ? ColumnTitle(field.Field) : field.Name;
}

// The data's columns take the titles of the chart's fields, so that two measures of one column
// stay apart, and the measures on the line shelf are drawn as lines. The measures are named
// whenever the data has one column for each: data read before the chart's type changed what is
// grouped (a bar chart's categories, then a gauge's one value) still names its measures as the
// chart does. Other data keeps the names it came with.
void NameChartData(const TChart& chart, TChartData& data)
{
  const std::vector<size_t> dimensions = QueriedDimensions(chart);
  // Names are matched to columns by position. That works because QueriedDimensions gives the same
  // order here as when QueryOf built the request; if the counts differ, the data comes from an
  // older ask and its dimension names are left alone.
  if (data.DimensionNames.size() == qsizetype(dimensions.size()))
    for (size_t i = 0; i < dimensions.size(); ++i)
      data.DimensionNames[qsizetype(i)] = FieldTitle(chart.Dimensions[dimensions[i]]);
  if (data.MeasureNames.size() != qsizetype(chart.Measures.size()))
    return;
  // Emptied before it is filled, so that naming the same data a second time does not list a
  // measure twice.
  data.LineMeasures.clear();
  for (size_t i = 0; i < chart.Measures.size(); ++i) {
    data.MeasureNames[qsizetype(i)] = FieldTitle(chart.Measures[i]);
    if (chart.Measures[i].Shelf == TChartShelf::LineValue)
      data.LineMeasures.append(qsizetype(i));
  }
}

// What a chart request reads, as a text: two requests of one text read the same data.
QString ReadingOf(const TChartDataRequest& request)
{
  // A refused request reads as its reason. The word in front keeps it apart from the text of a
  // real read, which begins with the number of the connection kind, and two refusals for the same
  // reason count as equal.
  if (!request.Error.isEmpty())
    return u"error\n"_s + request.Error;
  const TConnectionSettings& connection = request.Connection;
  const TChartStatement statement = BuildChartStatement(request.Query, connection.Kind);
  // The password is not part of the text, which is kept beside the chart's data and goes into the
  // picture key. It follows that a changed password alone does not count as a change in what is
  // read. A setting that leads to another database has to be added here, or old data would pass
  // for the new.
  QStringList parts{QString::number(int(connection.Kind)), connection.DatabasePath, connection.Host,
                    QString::number(connection.Port),      connection.Database,     connection.User,
                    connection.OdbcDataSource,             connection.OdbcDriver,   request.Query.Source.DataSource,
                    statement.Sql,                         statement.Error};
  // How a dimension is drawn is written out by itself, so that moving one between along and across
  // counts as another reading even where the SQL text stays the same.
  for (const TChartDimension& dimension : request.Query.Dimensions)
    parts.append(dimension.Across ? u"across"_s : u"along"_s);
  // The type's name goes before the value, because the same characters can be bound as different
  // types: the number 1 reads "int:1" and the text 1 reads "QString:1".
  for (const QVariant& value : statement.Bindings)
    parts.append(QString::fromLatin1(value.typeName()) + u':' + value.toString());
  if (request.LineQuery) {
    const TChartStatement lines = BuildChartStatement(*request.LineQuery, connection.Kind);
    parts << u"lines"_s << lines.Sql << lines.Error;
    for (const QVariant& value : lines.Bindings)
      parts.append(QString::fromLatin1(value.typeName()) + u':' + value.toString());
  }
  // A pipeline's stages are no part of the statement: a saved pipeline change reads again.
  parts.append(QString::fromUtf8(request.Query.Source.Stages));
  for (const TChartJoin& join : request.Query.Source.Joins)
    parts.append(QString::fromUtf8(join.Right.Stages));
  return parts.join(u'\n');
}

// Turns a connection of the workspace into what a reader opens. No password is set here;
// ConnectionSettings adds one where the connection needs it. Only the fields that belong to the
// kind are filled, the others keep their defaults.
TConnectionSettings SettingsOf(const TConnection& connection)
{
  if (connection.Kind == TWorkspaceConnectionKind::SQLITE) {
    TConnectionSettings settings = SqliteConnection(connection.DatabasePath);
    settings.Encrypted = connection.Encrypted;
    settings.CipherName = connection.CipherName;
    settings.CipherLegacyPageSize = connection.CipherLegacyPageSize;
    return settings;
  }
  if (connection.Kind == TWorkspaceConnectionKind::MONGODB) {
    // The folder of the collection files; the pipeline evaluator reads them, no database.
    TConnectionSettings settings;
    settings.DatabasePath = connection.FolderPath;
    return settings;
  }
  TConnectionSettings settings;
  // Any kind not tested for ends up as MySql. ConnectionSettings turns away the kinds for which
  // ClientlessKindName gives a name, so a new kind needs either a branch here or a name there.
  settings.Kind = connection.Kind == TWorkspaceConnectionKind::PGSQL  ? TConnectionKind::PostgreSql
                  : connection.Kind == TWorkspaceConnectionKind::ODBC ? TConnectionKind::Odbc
                                                                      : TConnectionKind::MySql;
  settings.OdbcDataSource = connection.DataSourceName;
  settings.OdbcDriver = connection.Driver;
  settings.Host = connection.Host;
  settings.Port = connection.Port;
  settings.Database = connection.Database;
  settings.User = connection.User;
  return settings;
}

// Copies the bytes of a struct so that a post can carry them until PostAll sends it. T must be a
// plain, trivially copyable struct; a pointer in it would be copied as an address, without what it
// points to.
template <class T>
std::vector<std::byte> RecordOf(const T& record)
{
  std::vector<std::byte> bytes(sizeof(T));
  std::memcpy(bytes.data(), &record, sizeof(T));
  return bytes;
}

} // namespace

// The base class is built first, with the new form object, so FormRef() can already be asked for
// the charts object when FCharts is set.
TChartsWorkspaceService::TChartsWorkspaceService()
    : TFormService(FormTypeChartsWorkspace, NewFormObject()), FCharts(ReadHandle(FormRef(), FormProp::Charts))
{
  // The number of workers is held to the pool's bound, so that no more reads run at once than the
  // pool is meant to serve.
  FWorkers.setMaxThreadCount(FConnectionPool.Bound());
  // The dashboards reach their workspace through the handle of its form service.
  SetDashboardHostFinder(
    [](TDeverirHandle service) -> std::shared_ptr<TDashboardHost> { return FindChartsWorkspaceService(service); });
}

// The order matters. The file watch and the workers stop first, because the workers use the
// members released below; then the UI responses go, as their retry actions hold this service.
// After that nothing started here can reach the trees and working fields while they are freed.
TChartsWorkspaceService::~TChartsWorkspaceService()
{
  WatchFile(QString());
  JoinWorkers();
  ForgetUIResponses(this);
  for (const auto& [object, root] : FRelationTrees)
    FreeRelationTree(root);
  ReleaseServerObjects();
  // Working custom fields that no editor committed or cancelled belong to no list.
  for (const auto& [working, edit] : FWorkingFields)
    DestroyObject(working);
}

// Replaces the watch on the workspace file; an empty path just ends it. The new watch is made
// before the lock is taken. Its report captures the context and the form by value rather than the
// service, so a report that is still running does not touch the service's members.
void TChartsWorkspaceService::WatchFile(const QString& path)
{
  std::unique_ptr<TWorkspaceFileWatch> watch;
  if (!path.isEmpty()) {
    const TDeverirHandle context = Context();
    const TDeverirHandle formRef = FormRef();
    watch = std::make_unique<TWorkspaceFileWatch>(path, [context, formRef](TWorkspaceFileChange change) {
      NotificationPostToContext(context, "DeverirCloudFileUpdated", formRef,
                                reinterpret_cast<void*>(static_cast<quintptr>(change)));
    });
  }
  // The old watch stops outside the lock: its last report may still be running.
  {
    const std::lock_guard lock(FFileWatchLock);
    // After the swap the local variable holds the old watch, which is destroyed at the end of the
    // function, when the lock has already been released.
    FFileWatch.swap(watch);
  }
}

// Sends the same notification as the file watch, for a change learnt in another way. The kind of
// change travels as a number in the pointer argument, so the receiver must not follow it as an
// address.
void TChartsWorkspaceService::TellWorkspaceChanged(TWorkspaceFileChange change)
{
  NotificationPostToContext(Context(), "DeverirCloudFileUpdated", FormRef(),
                            reinterpret_cast<void*>(static_cast<quintptr>(change)));
}

std::optional<int32_t> TChartsWorkspaceService::CloudRevisionRead()
{
  const std::lock_guard lock(FChartsLock);
  return FCloudRevisionRead;
}

// Moves the revision on only from the value the caller believes it has. With 5 read, a call with 5
// and 6 makes it 6, and a late call with 4 and 5 changes nothing; an empty revision is never equal
// to from and stays empty.
void TChartsWorkspaceService::AdvanceCloudRevisionRead(int32_t from, int32_t to)
{
  const std::lock_guard lock(FChartsLock);
  if (FCloudRevisionRead == from)
    FCloudRevisionRead = to;
}

// Waits for the workers before the pool is cleared, since a running read still holds a lease on a
// connection. It must not be called with FChartsLock held: the workers take that lock to store
// their results, and the wait would not end.
void TChartsWorkspaceService::JoinWorkers()
{
  FWorkers.waitForDone();
  FConnectionPool.Clear();
}

void TChartsWorkspaceService::Close()
{
  WatchFile(QString());
  JoinWorkers();
  ForgetUIResponses(this);
  TFormService::Close();
}

// Lets go of what the service made for the objects, then of the charts object itself. Each map is
// swapped into a local one under the lock and its items are released after the lock is dropped, so
// that no pane, diagram or dataset is taken apart while this method holds it.
void TChartsWorkspaceService::ReleaseKindItems()
{
  JoinWorkers();
  std::map<TDeverirHandle, std::shared_ptr<TChartPropertiesPane>> panes;
  {
    const std::lock_guard lock(FChartsLock);
    // Set in the same locked step that empties the map, so that code looking at both under the
    // lock sees either the old panes or the released state, not a mix.
    FPanesReleased = true;
    panes.swap(FPanes);
  }
  for (const auto& [chart, pane] : panes)
    pane->Detach();
  std::map<TDeverirHandle, std::shared_ptr<TDashboardPropertiesPane>> dashboardPanes;
  {
    const std::lock_guard lock(FChartsLock);
    dashboardPanes.swap(FDashboardPanes);
  }
  for (const auto& [dashboard, pane] : dashboardPanes)
    pane->Detach();
  std::map<TDeverirHandle, std::shared_ptr<TDataSourcePropertiesPane>> sourcePanes;
  {
    const std::lock_guard lock(FChartsLock);
    sourcePanes.swap(FDataSourcePanes);
  }
  for (const auto& [source, pane] : sourcePanes)
    pane->Detach();
  std::map<TDeverirHandle, TDeverirHandle> diagrams;
  {
    const std::lock_guard lock(FChartsLock);
    diagrams.swap(FDiagrams);
  }
  for (const auto& [chart, diagram] : diagrams)
    VfDiagramFree(diagram);
  std::map<TDeverirHandle, TDeverirHandle> datasets;
  std::map<TDeverirHandle, TDeverirHandle> retired;
  std::map<TDeverirHandle, TDeverirHandle> firstRows;
  {
    const std::lock_guard lock(FChartsLock);
    datasets.swap(FPreviewDatasets);
    retired.swap(FRetiredPreviewDatasets);
    firstRows.swap(FPreviewFirstRows);
  }
  // An entry may hold 0: a preview read that failed is stored as no dataset. Those have nothing to
  // release.
  for (const auto* kept : {&datasets, &retired, &firstRows})
    for (const auto& [source, dataset] : *kept)
      if (dataset)
        TakeItem(dataset);
  std::map<TDeverirHandle, TDeverirHandle> profilings;
  {
    const std::lock_guard lock(FChartsLock);
    profilings.swap(FSourceProfilings);
  }
  for (const auto& [source, profiling] : profilings)
    TakeItem(profiling);
  decltype(FSourceObjects) sourceObjects;
  {
    const std::lock_guard lock(FChartsLock);
    sourceObjects.swap(FSourceObjects);
  }
  for (const auto& [listing, objects] : sourceObjects)
    for (const TDeverirHandle object : objects)
      DestroyObject(object);
  std::map<TDeverirHandle, std::map<QString, TDeverirHandle>> sourceFields;
  {
    const std::lock_guard lock(FChartsLock);
    sourceFields.swap(FSourceFields);
  }
  for (const auto& [source, fields] : sourceFields)
    for (const auto& [name, field] : fields)
      DestroyObject(field);
  // The charts object goes last, after the panes, diagrams, datasets and fields that belong to its
  // objects.
  const TDeverirHandle accessor = BeginAccess(FormRef(), TAccessKind::ReadWrite);
  RemoveAllObjects(0, accessor, FormProp::OwnedCharts, false);
  EndAccess(accessor);
}

// Notes the path and nothing more; the file is read by a later Fetch. Path and sample flag are set
// in one locked step, because Fetch copies them as a pair.
void TChartsWorkspaceService::PrepareExternalFileSource(const QString& filePath, TDeverirHandle parent)
{
  SetUsingHolder(parent);
  const std::lock_guard lock(FChartsLock);
  FFilePath = filePath;
  FIsSample = false;
}

bool TChartsWorkspaceService::IsUsingExternalFileSource()
{
  const std::lock_guard lock(FChartsLock);
  return !FFilePath.isEmpty() && !FIsSample;
}

void TChartsWorkspaceService::PrepareSampleFileSource()
{
  const std::lock_guard lock(FChartsLock);
  FFilePath = QDir::cleanPath(QDir(LibraryFolder()).filePath(SampleWorkspaceFromLibraryFolder.toString()));
  FIsSample = true;
}

QString TChartsWorkspaceService::LastError()
{
  const std::lock_guard lock(FChartsLock);
  return FError;
}

// The UTF-8 bytes live only for the length of the call, so the callback has to copy what it wants
// to keep. Without a callback the error is shown to nobody, though Fetch's failures also stay
// readable through LastError.
void TChartsWorkspaceService::ReportError(const QString& error)
{
  if (const auto popError = Callbacks().PopError)
    popError(nullptr, 0, error.toUtf8().constData());
}

// The error goes to the error bar of the chart's designer, with a retry that fetches again and
// asks again for a missing database file the user declined to give before.
void TChartsWorkspaceService::ReportChartError(TDeverirHandle chart, const QString& error)
{
  TUIResponse response;
  response.Object = chart;
  response.Message = error;
  // The action keeps a plain pointer to this service. Close and the destructor call
  // ForgetUIResponses, so that a retry pressed later does not run on a service that is gone.
  response.Actions.push_back({LocaliseText(u"Retry"_s), [this, chart] { RefreshDataOnRequest(chart); }});
  PostUIResponse(Context(), this, FCharts, std::move(response));
}

// Builds the tree of what an object is related to and hands its root to the UI. The tree stays
// owned by FRelationTrees: the next call for the same object frees it and the destructor frees the
// rest. If no tree can be built, the old one is gone and nothing is announced.
void TChartsWorkspaceService::PostObjectRelation(TDeverirHandle object)
{
  TDeverirHandle root = 0;
  {
    const std::lock_guard lock(FRelationLock);
    if (const auto it = FRelationTrees.find(object); it != FRelationTrees.end()) {
      FreeRelationTree(it->second);
      FRelationTrees.erase(it);
    }
    root = BuildRelationTree(FCharts, object);
    if (!root)
      return;
    FRelationTrees[object] = root;
  }
  // The object's designer follows the object, the workspace window the whole workspace.
  for (const TDeverirHandle subject : {object, FCharts})
    NotificationPostToContext(Context(), "ChartsObjectRelationFetched", subject, reinterpret_cast<void*>(root));
}

TObjectList TChartsWorkspaceService::RelatedObjects(TDeverirHandle object) { return DirectRelations(FCharts, object); }

// Lets a reader walk a tree that PostObjectRelation announced. While the lock is held no tree is
// freed or replaced, but every PostObjectRelation waits too, so it should be held briefly and
// released with UnlockObjectRelations on the same thread.
void TChartsWorkspaceService::LockObjectRelations() { FRelationLock.lock(); }

void TChartsWorkspaceService::UnlockObjectRelations() { FRelationLock.unlock(); }

bool TChartsWorkspaceService::RunUIResponseAction(TDeverirHandle action)
{
  // The qualified name reaches the free function, which the method of the same name hides.
  return Engine::RunUIResponseAction(this, action);
}

// Loads the workspace the service was prepared for. A path given by one of the Prepare methods
// comes first; without one, a form that edits an existing object takes the path from that object
// or goes to the cloud service. Returns false when the form is closed, no path is known or reading
// fails.
bool TChartsWorkspaceService::Fetch()
{
  if (!IsOpen())
    return false;
  QString path;
  bool isSample = false;
  {
    const std::lock_guard lock(FChartsLock);
    path = FFilePath;
    isSample = FIsSample;
  }
  // An existing workspace object names its file, or is read from its cloud service.
  if (path.isEmpty() && Mode() == TDesignFormMode::EditObject) {
    const TDeverirHandle object = ContextObject();
    if (ReadPlain<bool>(object, WorkspaceProp::IsCloudObject).value_or(false))
      return FetchCloudWorkspace(object);
    path = ReadText(object, WorkspaceProp::Path);
  }
  if (path.isEmpty())
    return false;
  return Build(path, isSample);
}

namespace {
// Null until a finder is set. It is atomic so that it can be set on one thread while a workspace
// is being fetched on another.
std::atomic<TCloudWorkspaceFileFinder> CloudWorkspaceFileFinder{nullptr};

// What the service told of a cloud workspace and its sync state, which the window's information
// pane shows as the start page does: from the project's workspace object onto the form's.
void CopyCloudDetails(TDeverirHandle from, TDeverirHandle accessor)
{
  using namespace WorkspaceProp;
  // Details the source object does not have are skipped, so they stay unset on the form's
  // workspace rather than being written as empty values.
  for (const int32_t property : {CloudCreatedUnixTimestamp, CloudModifiedUnixTimestamp, CloudFileSizeInByte,
                                 CloudModifiedUser, CloudModifiedUserUUID, CloudObjectUUID, CloudSyncStatus,
                                 CloudExistInServer})
    if (const std::optional<TPropertyValue> value = ReadObjectProperty(from, property))
      WriteProperty(accessor, property, *value, -1);
}
} // namespace

void SetCloudWorkspaceFileFinder(TCloudWorkspaceFileFinder finder) { CloudWorkspaceFileFinder = finder; }

// Asks the finder for a local file of the workspace and builds from that. Without a finder, or
// when it finds no file, the reason goes to LastError and the error popup, and the objects of an
// earlier fetch stay as they are.
bool TChartsWorkspaceService::FetchCloudWorkspace(TDeverirHandle workspace)
{
  QString error = u"This build has no cloud client to read the workspace from."_s;
  // Taken into a local once, so that the test for null and the call below see the same finder even
  // if another is set in between.
  const TCloudWorkspaceFileFinder finder = CloudWorkspaceFileFinder;
  // The revision the finder reads: a newer one on the service is told to the program later.
  const int32_t revision = ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision).value_or(0);
  const std::optional<QString> path = finder ? finder(workspace, error) : std::nullopt;
  if (path && Build(*path, false, true)) {
    const std::lock_guard lock(FChartsLock);
    FCloudRevisionRead = revision;
    return true;
  }
  // Build has already stored and reported why the file could not be read, so nothing is reported a
  // second time here.
  if (path)
    return false;
  {
    const std::lock_guard lock(FChartsLock);
    FError = error;
  }
  ReportError(error);
  return false;
}

// Reads the file and replaces the whole content of the workspace with it. The file is parsed
// before anything is cleared, so a file that cannot be read leaves the present objects and history
// untouched and only sets the error.
bool TChartsWorkspaceService::Build(const QString& path, bool isSample, bool fromCloud)
{
  const TWorkspaceReadResult read = ReadWorkspaceFile(path);
  if (!read.Document) {
    {
      const std::lock_guard lock(FChartsLock);
      FError = read.Error;
    }
    ReportError(read.Error);
    return false;
  }
  const QFileInfo file(read.Document->FilePath);
  // This object carries the workspace's name, file details and flags. It is filled before it is
  // set as the form's object further down, so nobody sees it half written.
  const TDeverirHandle dirty = CreateObject(TObjectType(ChartsType::Workspace), UsingHolder());
  {
    using namespace WorkspaceProp;
    // A cloud workspace keeps its name on the service; its cached file is named by its UUID.
    const QString name = fromCloud ? ReadText(ContextObject(), Name) : file.completeBaseName();
    const TDeverirHandle accessor = BeginAccess(dirty, TAccessKind::ReadWrite);
    WriteProperty(accessor, OldName, name, -1);
    WriteProperty(accessor, Name, name, -1);
    WriteProperty(accessor, DisplayName, name, -1);
    WriteProperty(accessor, FileSize, int64_t(file.size()), -1);
    // Where the file system keeps no birth time, the last change of the file's entry stands for it.
    WriteProperty(accessor, CreateTime,
                  FileTimeText(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime()), -1);
    WriteProperty(accessor, ModifyTime, FileTimeText(file.lastModified()), -1);
    WriteProperty(accessor, AccessTime, FileTimeText(file.lastRead()), -1);
    WriteProperty(accessor, Path, file.absoluteFilePath(), -1);
    WriteProperty(accessor, IsCloudObject, fromCloud, -1);
    WriteProperty(accessor, IsExternalWorkspace, !isSample && !fromCloud, -1);
    WriteProperty(accessor, IsSample, isSample, -1);
    WriteProperty(accessor, WorkspaceVersionStr, QString::number(WorkspaceFormatVersion), -1);
    WriteProperty(accessor, TargetDirectory, file.absolutePath(), -1);
    if (fromCloud)
      CopyCloudDetails(ContextObject(), accessor);
    EndAccess(accessor);
  }
  const std::map<QString, QString> cachedFiles = CachedLinkedFiles(file.absoluteFilePath());
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // The order in this block counts: the old objects go before the new definitions are stored,
    // and FConnections has to be filled before UseCachedLinkedFiles can redirect entries in it.
    // Everything happens under one lock, so other threads see the old workspace or the new one.
    ClearObjects();
    FError.clear();
    FWorkspaceFile = file.absoluteFilePath();
    FConnections = read.Document->Connections;
    UseCachedLinkedFiles(cachedFiles);
    FDefinitions = BuildWorkspaceObjects(*read.Document, FCharts);
    // A chart's look as the file gives it; edits replace it in memory only.
    for (const auto& [object, definition] : FDefinitions)
      if (const TChart* chart = std::get_if<TChart>(&definition); chart && chart->Look != TChartAppearance())
        FAppearances[object] = chart->Look;
    posts.push_back({"ChartsObjectListFetched", FCharts, {}, nullptr});
    PostUndoInfo(posts);
  }
  // Set before the posts go out, so that whoever hears that the list was fetched already finds the
  // new workspace object.
  SetDirtyObject(dirty);
  PostAll(posts);
  // A workspace the user opened from a file is one to offer again on the start page; the
  // bundled sample has a command of its own.
  if (!isSample && !fromCloud) {
    AddRecentWorkspace(Context(), file.absoluteFilePath());
    // Watching is for a file the user opened; the bundled sample and the local copy of a cloud
    // workspace are not watched by this call.
    WatchFile(file.absoluteFilePath());
  }
  return true;
}

// Called with FChartsLock held. A file connection the user pointed at another file in an earlier
// start reads that file again while it is there; the workspace's own file stays what the Clear
// command puts back.
void TChartsWorkspaceService::UseCachedLinkedFiles(const std::map<QString, QString>& files)
{
  FLinkedFileOrigins.clear();
  FDeclinedLinkedFiles.clear();
  for (const auto& [name, path] : files) {
    const auto connection = std::find_if(FConnections.begin(), FConnections.end(),
                                         [&](const TConnection& held) { return held.Name == name; });
    // A remembered file is passed over when the workspace no longer has a connection of that name,
    // when the connection is not SQLite, or when the file is gone. The connection then keeps the
    // path the workspace gives.
    if (connection == FConnections.end() || connection->Kind != TWorkspaceConnectionKind::SQLITE ||
        !QFileInfo(path).isFile())
      continue;
    // The workspace's own path has to be noted before the next two lines overwrite it, or there
    // would be nothing to put back.
    FLinkedFileOrigins.try_emplace(name, TLinkedFileOrigin{connection->Database, connection->DatabasePath});
    connection->Database = path;
    connection->DatabasePath = path;
  }
}

// Called with FChartsLock held.
void TChartsWorkspaceService::ClearObjects()
{
  // Empties all lists of the charts object, including the objects of unknown kind, and then drops
  // what the service holds by their handles. An object's data, errors and definition are keyed by
  // handle and mean nothing once the object is gone.
  const TDeverirHandle accessor = BeginAccess(FCharts, TAccessKind::ReadWrite);
  for (const int32_t list : {ChartsProp::DataSources, ChartsProp::Charts, ChartsProp::Dashboards,
                             ChartsProp::Parameters, ChartsProp::UnknownObjects})
    RemoveAllObjects(0, accessor, list, false);
  EndAccess(accessor);
  for (const auto* kept : {&FPreviewDatasets, &FRetiredPreviewDatasets, &FPreviewFirstRows})
    for (const auto& [source, dataset] : *kept)
      if (dataset)
        TakeItem(dataset);
  FPreviewDatasets.clear();
  FRetiredPreviewDatasets.clear();
  FPreviewFirstRows.clear();
  FChartData.clear();
  FChartDataReadings.clear();
  FChartErrors.clear();
  FDefinitions.clear();
  FRemovedDefinitions.clear();
  // The dashboards that present a single chart are made by PresentationDashboardOf and stand on
  // none of the lists emptied above, so they are destroyed one by one.
  for (const auto& [dashboard, chart] : FPresentationDashboards)
    DestroyObject(dashboard);
  FPresentationDashboards.clear();
  FRebuilt.clear();
  // The recorded steps name objects that no longer exist, so the history starts afresh together
  // with FRebuilt, which only served to follow those handles.
  FHistory = TEditHistory();
}

int32_t TChartsWorkspaceService::Save(bool /*saveAs*/) { return CC_DESIGN_FORM_SAVE_NOT_AVAILABLE; }

TObjectList TChartsWorkspaceService::Objects(int32_t list) { return ReadChildren(FCharts, list); }

bool TChartsWorkspaceService::Holds(int32_t list, TDeverirHandle object)
{
  const TObjectList objects = Objects(list);
  return object && std::find(objects.begin(), objects.end(), object) != objects.end();
}

bool TChartsWorkspaceService::HoldsAny(TDeverirHandle object) { return KindOf(object).has_value(); }

void TChartsWorkspaceService::RequestOpen(TDeverirHandle object)
{
  TPosts posts;
  PostObject(posts, "ChartsObjectNewContentUpdated", object);
  PostAll(posts);
}

// Names are compared without regard to case within one list, so "sales" is taken when "Sales"
// exists, while a chart and a dashboard may share a name. The object passed in is left out of the
// comparison, which lets it change only the case of its own name. A blank name is refused.
bool TChartsWorkspaceService::IsNameAvailable(int32_t list, const QString& name, TDeverirHandle object)
{
  if (name.trimmed().isEmpty())
    return false;
  for (const TDeverirHandle other : Objects(list))
    if (other != object && ReadText(other, TopObjectProp::Name).compare(name, Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

// Takes the lowest number that is free, so gaps are filled: with "Chart 1" and "Chart 3" in the
// list the result is "Chart 2". The name is not reserved; the caller has to add the object before
// asking again.
QString TChartsWorkspaceService::NewName(int32_t list)
{
  const QString word = KindWord(list);
  for (int number = 1;; ++number) {
    const QString name = word + u' ' + QString::number(number);
    if (IsNameAvailable(list, name))
      return name;
  }
}

// Restoring a deleted object gives it a new handle, and undo steps still hold the old one. If 10
// came back as 25, and 25 after another delete as 31, the entries 10 to 25 and 25 to 31 lead from
// 10 to 31. A handle that was not rebuilt is returned unchanged.
TDeverirHandle TChartsWorkspaceService::Resolve(TDeverirHandle handle)
{
  for (auto it = FRebuilt.find(handle); it != FRebuilt.end(); it = FRebuilt.find(handle))
    handle = it->second;
  return handle;
}

// Knows only direct children of the charts object. Something nested deeper, such as a field of a
// chart, or an object of another workspace, has no kind here, which is what HoldsAny builds on.
std::optional<TChartsObjectKind> TChartsWorkspaceService::KindOf(TDeverirHandle object)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents || contents->Parent != FCharts)
    return std::nullopt;
  return KindOfType(contents->Type);
}

// Reads the object's type at the moment of the call, so for a deletion it has to run while the
// object still exists. The post goes to the charts object, with the object itself named in the
// record.
void TChartsWorkspaceService::PostObject(TPosts& posts, const char* name, TDeverirHandle object)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  const std::optional<TChartsObjectKind> kind = contents ? KindOfType(contents->Type) : std::nullopt;
  posts.push_back(
    {name, FCharts, RecordOf(TChartsObjectInfo{object, int32_t(kind.value_or(TChartsObjectKind{})), 0}), nullptr});
}

// Unlike PostObject, this addresses the object itself, so it reaches those who observe that one
// object, such as its designer.
void TChartsWorkspaceService::PostPropertyChanged(TPosts& posts, TDeverirHandle object)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  const std::optional<TChartsObjectKind> kind = contents ? KindOfType(contents->Type) : std::nullopt;
  posts.push_back({"ChartsObjectPropertyChanged", object,
                   RecordOf(TChartsObjectInfo{object, int32_t(kind.value_or(TChartsObjectKind{})), 0}), nullptr});
}

// Called with FChartsLock held, as it takes the counts from the history. Edits add it last, so the
// counts already include the step just recorded.
void TChartsWorkspaceService::PostUndoInfo(TPosts& posts)
{
  posts.push_back({"UndoInfoChanged", FCharts,
                   RecordOf(TChartsUndoInfo{FHistory.UndoCount(), FHistory.RedoCount(), FHistory.Modified()}),
                   nullptr});
}

// Sends the posts of an edit in their order. It must run after FChartsLock is released, because
// several posts do work here that takes the lock again or asks for a password. Some names are
// internal orders that are carried out and not sent on; a change of chart type or metric is both
// acted on and sent.
void TChartsWorkspaceService::PostAll(const TPosts& posts)
{
  const TDeverirHandle context = Context();
  for (const TPost& post : posts) {
    // A chart's setting changed: it is drawn again, its data read again when what it asks of the
    // database changed, and its pane shows the setting.
    if (post.Name == DashboardRedrawPost) {
      RedrawDashboard(post.Subject);
      continue;
    }
    if (post.Name == DashboardRefilterPost) {
      RefilterDashboard(post.Subject);
      continue;
    }
    if (post.Name == DataSourceRereadPost) {
      RereadDataSource(post.Subject);
      continue;
    }
    if (post.Name == DataSourceSettingPost || post.Name == DataSourceSamplingPost) {
      RefreshDataSourcePane(post.Subject);
      // The sampled rows may not reach the page shown: the preview starts again at page 1.
      if (post.Name == DataSourceSamplingPost) {
        WriteValue(post.Subject, DataSourceProp::PreviewPage, int64_t(1));
        RereadDataSource(post.Subject);
      }
      continue;
    }
    // A post without a name comes from PostChartSetting or ApplyColourChoice. The reread is
    // started before the diagram is updated, so that UpdateChartDiagram can tell whether the data
    // it holds is about to be replaced.
    if (post.Name.empty()) {
      RereadChangedChart(post.Subject);
      UpdateChartDiagram(post.Subject);
      RefreshChartPane(post.Subject);
      continue;
    }
    // A chart's new type redraws it, also when an undo or redo brings the type back, and reads
    // its data again where the type changes what is read; the read starts first, so that the
    // view waits for it rather than drawing the new type from the old type's data.
    if (post.Name == "ChartsChartTypeChanged") {
      RereadChangedChart(post.Subject);
      UpdateChartDiagram(post.Subject);
    }
    // New fields on its shelves: the chart's data is computed again.
    if (post.Name == "ChartsChartMetricChanged")
      OpenChartDesign(post.Subject);
    // The record is copied because the notification takes a pointer to data it may write to, while
    // the posts are constant. A post without a record passes its pointer field, which here is
    // often a plain number or handle.
    std::vector<std::byte> record = post.Record;
    NotificationPostToContext(context, post.Name, post.Subject, record.empty() ? post.Pointer : record.data());
  }
}

// The one place where a name is written, for Rename and for its undo and redo alike. The object's
// property and the definition have to change together: the UI reads the first, requests and names
// are taken from the second. The relations are refreshed because they may show or follow names.
void TChartsWorkspaceService::ApplyName(TDeverirHandle object, const QString& name, TPosts& posts)
{
  WriteValue(object, TopObjectProp::Name, name);
  if (const auto it = FDefinitions.find(object); it != FDefinitions.end())
    NameOf(it->second) = name;
  RefreshObjectRelations(FCharts);
  PostObject(posts, "ChartsObjectNameChanged", object);
}

// Refuses an object that is not directly in the workspace and a name that is taken. Giving an
// object the name it has succeeds without adding a step to the history.
bool TChartsWorkspaceService::Rename(TDeverirHandle object, const QString& name)
{
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const std::optional<TObjectContents> contents = ReadObjectContents(object);
    if (!KindOf(object) || !IsNameAvailable(TopListOf(contents->Type), name, object))
      return false;
    const QString old = ReadText(object, TopObjectProp::Name);
    if (old == name)
      return true;
    ApplyName(object, name, posts);
    // The steps keep the names as values and look the object up through Resolve when they run,
    // because by then it may have been deleted and restored under another handle. They write their
    // posts to *FSink, which StepHistory points at its own list while a step runs.
    FHistory.Record({[this, object, old] { ApplyName(Resolve(object), old, *FSink); },
                     [this, object, name] { ApplyName(Resolve(object), name, *FSink); }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// The post is made before the removal, since it reads the object, and is taken back if the removal
// fails. The definition moves to FRemovedDefinitions under the old handle, where RestoreTop finds
// it; without that, a restored chart would have an object but nothing to query by.
std::optional<TRemovedObject> TChartsWorkspaceService::RemoveTop(TDeverirHandle object, TPosts& posts)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents || contents->Parent != FCharts)
    return std::nullopt;
  PostObject(posts, "ChartsObjectDeleted", object);
  std::optional<TRemovedObject> removed = RemoveChild(FCharts, FCharts, TopListOf(contents->Type), object);
  if (!removed) {
    posts.pop_back();
    return std::nullopt;
  }
  if (const auto it = FDefinitions.find(object); it != FDefinitions.end()) {
    FRemovedDefinitions.insert_or_assign(object, it->second);
    FDefinitions.erase(it);
  }
  return removed;
}

// Rebuilds a removed object with all that was below it, under new handles. Every pair of old and
// new handle goes into FRebuilt so that older steps still reach their objects, and the definition
// moves back from the old handle to the new one. Returns 0 when the object could not be rebuilt.
TDeverirHandle TChartsWorkspaceService::RestoreTop(const TRemovedObject& removed, TPosts& posts)
{
  THandleMap made;
  const TDeverirHandle object = RestoreRemoved(
    removed, [this](TDeverirHandle h) { return Resolve(h); }, made);
  if (!object)
    return 0;
  for (const auto& [original, rebuilt] : made)
    FRebuilt[original] = rebuilt;
  const TDeverirHandle original = removed.Tree.Original;
  if (const auto it = FRemovedDefinitions.find(original); it != FRemovedDefinitions.end()) {
    FDefinitions.insert_or_assign(object, it->second);
    FRemovedDefinitions.erase(it);
  }
  PostObject(posts, "ChartsObjectAdded", object);
  return object;
}

// Removes several objects as one undo step. Objects that cannot be removed are passed over; if
// none could be, nothing is recorded and the result is false.
bool TChartsWorkspaceService::Delete(const TObjectList& objects)
{
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    auto removed = std::make_shared<std::vector<TRemovedObject>>();
    for (const TDeverirHandle object : objects)
      if (std::optional<TRemovedObject> taken = RemoveTop(object, posts))
        removed->push_back(std::move(*taken));
    if (removed->empty())
      return false;
    RefreshObjectRelations(FCharts);
    const auto undo = [this, removed] {
      TDeverirHandle first = 0;
      // Restored last first, so that each object returns to a list as it was when the object was
      // taken out. After A and then B were deleted from A, B, C, undo puts B back beside C and
      // then A beside both. The object deleted first comes back last and is the one selected.
      for (auto it = removed->rbegin(); it != removed->rend(); ++it)
        first = RestoreTop(*it, *FSink);
      RefreshObjectRelations(FCharts);
      FSelect = first;
    };
    const auto redo = [this, removed] {
      // Undo gave the objects new handles, so redo resolves the old ones and keeps the freshly
      // removed trees in place of the earlier ones. The next undo would otherwise map from handles
      // that are out of date.
      std::vector<TRemovedObject> again;
      for (const TRemovedObject& item : *removed)
        if (std::optional<TRemovedObject> taken = RemoveTop(Resolve(item.Tree.Original), *FSink))
          again.push_back(std::move(*taken));
      *removed = std::move(again);
      RefreshObjectRelations(FCharts);
    };
    FHistory.Record({undo, redo});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// An object added by an edit: taking the edit back removes it, making it again rebuilds it.
void TChartsWorkspaceService::RecordAddition(TDeverirHandle object)
{
  // Undo and redo share this pair: the object's present handle, and its removed tree while the
  // addition is undone. Undo fills the tree; redo rebuilds the object from it and stores the new
  // handle, so the two can alternate any number of times.
  auto state = std::make_shared<std::pair<TDeverirHandle, std::optional<TRemovedObject>>>(object, std::nullopt);
  FHistory.Record({[this, state] {
                     state->second = RemoveTop(Resolve(state->first), *FSink);
                     RefreshObjectRelations(FCharts);
                   },
                   [this, state] {
                     if (state->second)
                       FSelect = state->first = RestoreTop(*state->second, *FSink);
                     RefreshObjectRelations(FCharts);
                   }});
}

// Adds an object with its definition and its undo step, for charts, dashboards and parameters. The
// caller holds FChartsLock, has checked the name, and sends the posts afterwards. When the object
// cannot be built, neither a definition nor a step is left behind.
TDeverirHandle TChartsWorkspaceService::AddTop(const TChartsDefinition& definition, TPosts& posts)
{
  const TDeverirHandle object = BuildTopObject(FCharts, definition, FConnections);
  if (!object)
    return 0;
  FDefinitions.insert_or_assign(object, definition);
  RefreshObjectRelations(FCharts);
  PostObject(posts, "ChartsObjectAdded", object);
  RecordAddition(object);
  PostUndoInfo(posts);
  return object;
}

TDeverirHandle TChartsWorkspaceService::AddChart(const QString& name, TDeverirHandle dataSource)
{
  TPosts posts;
  TDeverirHandle object = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // The data source may be left out, which gives a chart without data until one is chosen. If a
    // handle is given it has to be a data source of this workspace. The name check and the
    // addition share one lock, so two calls cannot both take the same name.
    if (!IsNameAvailable(ChartsProp::Charts, name) || (dataSource && !Holds(ChartsProp::DataSources, dataSource)))
      return 0;
    TChart chart;
    chart.Name = name;
    // A definition refers to its data source by name, not by handle.
    chart.DataSource = dataSource ? ReadText(dataSource, DataSourceProp::Name) : QString();
    chart.CreateTime = chart.ModifyTime = QDateTime::currentSecsSinceEpoch();
    object = AddTop(chart, posts);
  }
  PostAll(posts);
  return object;
}

TDeverirHandle TChartsWorkspaceService::AddDashboard(const QString& name)
{
  TPosts posts;
  TDeverirHandle object = 0;
  {
    const std::lock_guard lock(FChartsLock);
    if (!IsNameAvailable(ChartsProp::Dashboards, name))
      return 0;
    TDashboard dashboard;
    dashboard.Name = name;
    dashboard.CreateTime = dashboard.ModifyTime = QDateTime::currentSecsSinceEpoch();
    // A new dashboard starts with one empty page, so its designer has something to lay charts on.
    dashboard.Pages.push_back({});
    object = AddTop(dashboard, posts);
  }
  PostAll(posts);
  return object;
}

TDeverirHandle TChartsWorkspaceService::Duplicate(TDeverirHandle object)
{
  TPosts posts;
  TDeverirHandle copy = 0;
  {
    const std::lock_guard lock(FChartsLock);
    const std::optional<TObjectContents> contents = ReadObjectContents(object);
    if (!KindOf(object))
      return 0;
    const int32_t list = TopListOf(contents->Type);
    // Copies of "Sales" are called "Sales Copy", then "Sales Copy 2", "Sales Copy 3" and so on,
    // since the numbering starts at 2 when the plain form is taken.
    const QString base = ReadText(object, TopObjectProp::Name) + u' ' + LocaliseText(u"Copy"_s);
    QString name = base;
    for (int number = 2; !IsNameAvailable(list, name); ++number)
      name = base + u' ' + QString::number(number);
    const TObjectList siblings = Objects(list);
    // The copy goes directly below its original. For an object at index 1 of four the place is 2;
    // for the last one the place would be 4, which is past the list, and -1 is passed instead.
    const int64_t below = std::find(siblings.begin(), siblings.end(), object) - siblings.begin() + 1;
    THandleMap made;
    copy = RebuildSnapshot(
      TakeSnapshot(object), FCharts, list, below < int64_t(siblings.size()) ? below : -1,
      [this](TDeverirHandle h) { return Resolve(h); }, made);
    if (!copy)
      return 0;
    WriteValue(copy, TopObjectProp::Name, name);
    // The copy needs a definition of its own under its own handle, with the new name. Sharing or
    // omitting it would leave the copy without a query, or named like the original.
    if (const auto it = FDefinitions.find(object); it != FDefinitions.end()) {
      TChartsDefinition definition = it->second;
      NameOf(definition) = name;
      FDefinitions.insert_or_assign(copy, definition);
    }
    RefreshObjectRelations(FCharts);
    PostObject(posts, "ChartsObjectAdded", copy);
    RecordAddition(copy);
    PostUndoInfo(posts);
    // The workspace window lists the copy when the list is fetched again, with the copy selected.
    posts.push_back({"ChartsObjectListFetched", FCharts, {}, reinterpret_cast<void*>(copy)});
  }
  PostAll(posts);
  return copy;
}

bool TChartsWorkspaceService::Undo() { return StepHistory(true); }

bool TChartsWorkspaceService::Redo() { return StepHistory(false); }

// Takes one step back or forward in the history and announces the list with the object to
// select afterwards.
bool TChartsWorkspaceService::StepHistory(bool back)
{
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // The steps run inside Undo or Redo below, with FChartsLock held, and send nothing themselves:
    // they add their posts here and leave the object to select in FSelect. FSink is valid only for
    // that call, so it is cleared directly afterwards.
    FSink = &posts;
    FSelect = 0;
    const bool done = back ? FHistory.Undo() : FHistory.Redo();
    FSink = nullptr;
    if (!done)
      return false;
    PostSteppedObject(posts);
    posts.push_back({"ChartsObjectListFetched", FCharts, {}, reinterpret_cast<void*>(FSelect)});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// Climbs from parent to parent until it stands on a direct child of the charts object, so a field
// on a chart's shelf leads to the chart. Gives 0 for the charts object itself, for an object
// outside it and for a child of unknown type.
TDeverirHandle TChartsWorkspaceService::TopObjectOf(TDeverirHandle object)
{
  for (std::optional<TObjectContents> contents = ReadObjectContents(object); contents && object != FCharts;
       contents = ReadObjectContents(object)) {
    if (contents->Parent == FCharts)
      return KindOfType(contents->Type) ? object : 0;
    object = contents->Parent;
  }
  return 0;
}

// The first object the step's posts are about; a step that only added or removed objects of
// the workspace shows no design (the object list selects them).
void TChartsWorkspaceService::PostSteppedObject(TPosts& posts)
{
  // Posts whose subject is the charts object, as for added, deleted or renamed objects, give no
  // top object and are passed over. The function returns straight after adding its own post,
  // because the addition may move the very list this loop walks.
  for (const TPost& post : posts)
    if (const TDeverirHandle object = TopObjectOf(post.Subject)) {
      const std::optional<TChartsObjectKind> kind = KindOf(object);
      posts.push_back({"ChartsObjectUndoContentUpdated", FCharts,
                       RecordOf(TChartsUndoContentInfo{object, int32_t(*kind), 0, 0}), nullptr});
      return;
    }
}

// Tells observers that the design of one object is closed, or with 0 the designs of all data
// sources, charts and dashboards. Parameters are not listed. A handle that is not in the workspace
// is refused.
bool TChartsWorkspaceService::CloseObjectDesigns(TDeverirHandle object)
{
  if (object && !HoldsAny(object))
    return false;
  TObjectList objects{object};
  if (!object) {
    objects.clear();
    for (const int32_t list : {ChartsProp::DataSources, ChartsProp::Charts, ChartsProp::Dashboards})
      for (const TDeverirHandle each : Objects(list))
        objects.push_back(each);
  }
  // The end of a data source's older design that arrives after a newer one began closes
  // nothing: the newer design keeps its counts, and its observers their views of it.
  if (!EndDataSourceDesign(object))
    return true;
  // Runs after the design's entry has been taken out. A count that is about to register in between
  // then finds no open design and cancels itself, so none slips past this call.
  CancelPreviewCounts(object);
  TPosts posts;
  for (const TDeverirHandle each : objects)
    PostObject(posts, "ChartsObjectClosed", each);
  PostAll(posts);
  return true;
}

// Closes all designs but one, or all of them when kept is 0. Here a data source's entry is erased
// outright, however many designs of it were counted, whereas CloseObjectDesigns takes off one at a
// time.
bool TChartsWorkspaceService::CloseObjectDesignsExcept(TDeverirHandle kept)
{
  if (kept && !HoldsAny(kept))
    return false;
  TPosts posts;
  for (const int32_t list : {ChartsProp::DataSources, ChartsProp::Charts, ChartsProp::Dashboards})
    for (const TDeverirHandle each : Objects(list)) {
      if (each == kept)
        continue;
      {
        const std::lock_guard lock(FPreviewCountsLock);
        FDesignedSources.erase(each);
      }
      CancelPreviewCounts(each);
      PostObject(posts, "ChartsObjectClosed", each);
    }
  PostAll(posts);
  return true;
}

// FDesignedSources counts the open designs of a data source. If one was opened twice, the first
// end brings the count from 2 to 1 and gives false, the second removes the entry and gives true.
// An object without an entry, such as a chart, gives true, and 0 clears all.
bool TChartsWorkspaceService::EndDataSourceDesign(TDeverirHandle source)
{
  const std::lock_guard lock(FPreviewCountsLock);
  if (!source) {
    FDesignedSources.clear();
    return true;
  }
  const auto designed = FDesignedSources.find(source);
  if (designed == FDesignedSources.end())
    return true;
  if (--designed->second > 0)
    return false;
  FDesignedSources.erase(designed);
  return true;
}

void TChartsWorkspaceService::MarkChangedOutsideHistory()
{
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    FHistory.MarkChangedOutside();
    PostUndoInfo(posts);
  }
  PostAll(posts);
}

void TChartsWorkspaceService::BeginUndoSession() { PostAll({{"UndoBegin", FCharts, {}, nullptr}}); }

void TChartsWorkspaceService::EndUndoSession() { PostAll({{"UndoEnd", FCharts, {}, nullptr}}); }

void TChartsWorkspaceService::NotifyActionBegin()
{
  const std::lock_guard lock(FChartsLock);
  ++FPendingActions;
}

void TChartsWorkspaceService::NotifyActionDone()
{
  const std::lock_guard lock(FChartsLock);
  // A done without a matching begin is ignored, so the count stays at zero or above.
  if (FPendingActions > 0)
    --FPendingActions;
}

int32_t TChartsWorkspaceService::PendingActions()
{
  const std::lock_guard lock(FChartsLock);
  return FPendingActions;
}

// Whether to offer saving follows from the history alone. The close itself is not held back.
void TChartsWorkspaceService::PrepareClose(bool& needSave, bool& canClose)
{
  const std::lock_guard lock(FChartsLock);
  needSave = FHistory.Modified();
  canClose = true;
}

// Fills the settings for a named connection and returns an empty text, or the reason why it cannot
// be read. It may open a dialog for a password or a missing file, so it must be called without
// FChartsLock held. Given a source, it can ask for a missing database file; it then calls itself
// without one, so the question is put at most once per call.
QString TChartsWorkspaceService::ConnectionSettings(const QString& name, TConnectionSettings& settings,
                                                    TDeverirHandle source)
{
  TConnection connection;
  bool held = false;
  {
    const std::lock_guard lock(FChartsLock);
    const auto found = std::find_if(FConnections.begin(), FConnections.end(),
                                    [&](const TConnection& item) { return item.Name == name; });
    held = found != FConnections.end();
    // Copied out, so that the questions to the user below run without the lock and without a
    // reference into a list that may change meanwhile.
    if (held)
      connection = *found;
  }
  if (!held) {
    if (name.isEmpty())
      return LocaliseText(u"The data source has no connection."_s);
    // A connection the workspace does not hold is read where the user saved it.
    if (const TDeverirHandle saved = SavedServerNamed(Context(), name)) {
      QString error;
      return ServerConnectionSettings(saved, QString(), settings, error) ? QString() : error;
    }
    return LocaliseText(u"The workspace holds no connection named %1: choose another connection "
                        "for the data source."_s)
      .arg(name);
  }
  settings = SettingsOf(connection);
  if (const QString kind = ClientlessKindName(connection.Kind); !kind.isEmpty())
    return LocaliseText(u"The %1 client is not available in this build."_s).arg(kind);
  if (connection.Kind == TWorkspaceConnectionKind::MONGODB)
    return connection.FolderPath.isEmpty()
             ? LocaliseText(u"MongoDB servers are not available in this build; a MongoDB connection reads the "
                            "collection files of a folder."_s)
             : QString();
  // A missing file is asked for once; the reader then reports it missing or reads the new one.
  if (connection.Kind == TWorkspaceConnectionKind::SQLITE && source && settings.DatabasePath != u":memory:"_s &&
      !QFileInfo(settings.DatabasePath).isFile() && AskForLinkedFile(source, name))
    return ConnectionSettings(name, settings);
  // An ODBC source without a user signs in as its data source or driver says, without a password;
  // a plain SQLite file needs none, an encrypted one its key.
  if ((connection.Kind == TWorkspaceConnectionKind::SQLITE && !connection.Encrypted) ||
      (connection.Kind == TWorkspaceConnectionKind::ODBC && connection.User.isEmpty()))
    return {};
  const std::optional<QString> password = ConnectionPassword(connection);
  // No value means the question was cancelled or there is nobody to ask. An empty password is a
  // value and is used as given.
  if (!password)
    return LocaliseText(u"No password was given."_s);
  settings.Password = *password;
  return {};
}

// Gathers all that a chart's read needs: the query, an optional second query for its lines, and
// the connection with its password. The definitions are read under the lock and the connection is
// settled after it. The result is a value of its own, so a worker can use it while the chart is
// being edited.
TChartDataRequest TChartsWorkspaceService::ChartDataRequest(TDeverirHandle chart)
{
  TChartDataRequest request;
  QString connection;
  TDeverirHandle sourceObject = 0;
  {
    const std::lock_guard lock(FChartsLock);
    const auto chartDefinition = FDefinitions.find(chart);
    sourceObject = ReadHandle(chart, ChartProp::DataSource);
    const auto sourceDefinition = FDefinitions.find(sourceObject);
    if (chartDefinition == FDefinitions.end() || !std::holds_alternative<TChart>(chartDefinition->second)) {
      request.Error = LocaliseText(u"The object is no chart of this workspace."_s);
      return request;
    }
    if (sourceDefinition == FDefinitions.end() || !std::holds_alternative<TDataSource>(sourceDefinition->second)) {
      request.Error = LocaliseText(u"The chart has no data source."_s);
      return request;
    }
    // All parameters are collected, since filters find theirs by name and expressions may read
    // them as well.
    std::vector<TParameter> parameters;
    for (const auto& [object, definition] : FDefinitions)
      if (const TParameter* parameter = std::get_if<TParameter>(&definition))
        parameters.push_back(*parameter);
    const TDataSource& source = std::get<TDataSource>(sourceDefinition->second);
    const TChart& definition = std::get<TChart>(chartDefinition->second);
    // Fields the data source no longer has are left out of this copy only; the chart's definition
    // keeps them, so they count again when the source offers them again.
    const std::set<QString> missing = MissingChartFields(chart);
    const TChart read = ChartWithoutMissingFields(definition, missing);
    request.Query = QueryOf(read, source, parameters, request.Error);
    if (const std::optional<TChart> lines = ChartOfLines(read); lines && request.Error.isEmpty())
      request.LineQuery = QueryOf(*lines, source, parameters, request.Error);
    if (const auto applied = FAppliedChartCriteria.find(chart); applied != FAppliedChartCriteria.end()) {
      request.Query.Bars = BarCriteriaWithoutMissingFields(applied->second.Bars, definition, missing);
      // The bar's conditions on the data source's rows hold for the lines too; those on the
      // chart's result name its groups, which the lines' rows do not have.
      if (request.LineQuery)
        request.LineQuery->Bars.RowFilters = request.Query.Bars.RowFilters;
    }
    connection = source.Connection;
  }
  if (!request.Error.isEmpty())
    return request;
  request.Error = ConnectionSettings(connection, request.Connection, sourceObject);
  UseArchiveWhenArchived(sourceObject, request.Query.Source, request.Connection);
  return request;
}

// The counterpart of ChartDataRequest for a data source's own rows, used by the preview, its row
// counts and pipelines. Criteria are added only if FAppliedCriteria holds some for the source.
TSourceRequest TChartsWorkspaceService::SourceRequest(TDeverirHandle source)
{
  TSourceRequest request;
  QString connection;
  {
    const std::lock_guard lock(FChartsLock);
    const auto definition = FDefinitions.find(source);
    if (definition == FDefinitions.end() || !std::holds_alternative<TDataSource>(definition->second)) {
      request.Error = LocaliseText(u"The object is no data source of this workspace."_s);
      return request;
    }
    request.Source = ChartSourceOf(std::get<TDataSource>(definition->second));
    // The parameters that its custom fields' expressions read, with their current values.
    std::vector<TParameter> parameters;
    for (const auto& [object, held] : FDefinitions)
      if (const TParameter* parameter = std::get_if<TParameter>(&held))
        parameters.push_back(*parameter);
    request.Source.Parameters = ExpressionParametersOf(parameters);
    connection = std::get<TDataSource>(definition->second).Connection;
    if (const auto applied = FAppliedCriteria.find(source); applied != FAppliedCriteria.end())
      request.Criteria = applied->second.Criteria;
  }
  request.Error = ConnectionSettings(connection, request.Connection, source);
  UseArchiveWhenArchived(source, request.Source, request.Connection);
  return request;
}

// Reads page and limit from the object's properties. One that was never written takes the default
// of the struct, so a source opened for the first time needs no setup.
TChartsWorkspaceService::TPreviewState TChartsWorkspaceService::PreviewState(TDeverirHandle source)
{
  const TPreviewState defaults;
  return {ReadPlain<int64_t>(source, DataSourceProp::PreviewPage).value_or(defaults.Page),
          ReadPlain<bool>(source, DataSourceProp::PreviewUseLimit).value_or(defaults.UseLimit),
          ReadPlain<int64_t>(source, DataSourceProp::PreviewLimit).value_or(defaults.Limit)};
}

bool TChartsWorkspaceService::OpenDataSourceDesign(TDeverirHandle source)
{
  if (!Holds(ChartsProp::DataSources, source))
    return false;
  {
    const std::lock_guard lock(FPreviewCountsLock);
    // The design is counted before its preview is read, because CountPreviewRows registers a count
    // only for a source that has an open design.
    ++FDesignedSources[source];
  }
  return ReadPreviewAgain(source, true);
}

// Reads the preview with the page and limit as they stand on the object, after its properties pane
// has been asked for.
bool TChartsWorkspaceService::ReadPreviewAgain(TDeverirHandle source, bool firstRowsEarly)
{
  DataSourcePane(source);
  const TPreviewState state = PreviewState(source);
  return UpdatePreview(source, state.Page, state.UseLimit, state.Limit, firstRowsEarly);
}

// Runs a pipeline with the page's criteria turned into further stages behind its own. The limit
// bounds the documents that come out; a row count passes -1 to get them all. Criteria that cannot
// be turned into stages give an error without running anything.
Docs::TPipelineResult RunPipelineCriteria(const TSourceRequest& request, int64_t limit)
{
  Docs::TValue stages = Docs::TValue::Array({});
  if (QString error = PageCriteriaStages(request.Criteria, stages.MutableArray(), request.Source.Parameters);
      !error.isEmpty()) {
    Docs::TPipelineResult refused;
    refused.Error = error;
    return refused;
  }
  Docs::TPipelineOptions options;
  options.OutputLimit = limit;
  return RunPipelineSource(request.Source, request.Connection.DatabasePath, stages, options);
}

namespace {

// The fields of a row the projection leaves: those it includes, in its order, or all but those
// it leaves out.
Docs::TDocument Projected(Docs::TDocument row, const TProjectionItems& projection)
{
  if (projection.IsEmpty())
    return row;
  Docs::TDocument kept;
  // Excluding keeps the row's order and including takes the projection's. For a row with a, b, c,
  // leaving out b gives a, c, while including c, a gives c, a; a field the row lacks is skipped.
  if (projection.Exclude) {
    for (auto& [name, value] : row.Fields)
      if (!projection.Fields.contains(QString::fromStdString(name)))
        kept.Fields.emplace_back(name, std::move(value));
    return kept;
  }
  for (const QString& field : projection.Fields)
    if (const Docs::TValue* value = row.Find(field.toStdString()))
      kept.Fields.emplace_back(field.toStdString(), *value);
  return kept;
}

// A page of a pipeline data source's output: its stages run over its collection file, or the
// rows of its joined nodes with a "node.field" column for each node's field; then the filters and
// sorts of the page's criteria, and its projection picks the columns.
TDatasetPage ReadPipelinePage(const TSourceRequest& request, int64_t firstRow, int32_t pageSize)
{
  TDatasetPage page;
  // One document past the page tells whether a next page has any.
  const int64_t pageEnd = firstRow + pageSize;
  Docs::TPipelineResult result =
    RunPipelineCriteria(request, pageEnd < std::numeric_limits<int64_t>::max() ? pageEnd + 1 : pageEnd);
  page.Error = result.Error;
  if (!page.Error.isEmpty())
    return page;
  // Both ends are cut to what was found, so a page beyond the end is empty instead of reaching
  // outside the list. With first row 200 and size 100 the run is limited to 301 documents: finding
  // 301 shows 200 to 299 and tells of a next page, finding 150 shows none.
  const int64_t found = int64_t(result.Documents.size());
  std::vector<Docs::TDocument> rows;
  for (auto at = result.Documents.begin() + std::min(firstRow, found),
            end = result.Documents.begin() + std::min(pageEnd, found);
       at != end; ++at)
    rows.push_back(Projected(request.Source.Joins.isEmpty() ? std::move(*at) : FlattenJoinedDocument(*at),
                             request.Criteria.Projection));
  page.Dataset = DocumentsDataset(rows, firstRow, found > pageEnd);
  return page;
}

} // namespace

// Puts the folder of a pipeline's collection files into folder, or returns why there is none. A
// data source without nodes cannot be judged by its kind yet, so its connection alone decides and
// has to name an existing folder; any other one has to be a pipeline.
QString TChartsWorkspaceService::PipelineSourceFolder(TDeverirHandle source, QString& folder)
{
  if (const std::optional<TDataSource> definition = DataSourceDefinition(source);
      definition && definition->Nodes.empty()) {
    TConnectionSettings settings;
    if (QString error = ConnectionSettings(definition->Connection, settings); !error.isEmpty())
      return error;
    if (settings.DatabasePath.isEmpty() || !QFileInfo(settings.DatabasePath).isDir())
      return LocaliseText(u"The connection of the data source names no folder of collections."_s);
    folder = settings.DatabasePath;
    return {};
  }
  const TSourceRequest request = SourceRequest(source);
  if (!request.Error.isEmpty())
    return request.Error;
  if (request.Source.Kind != TChartNodeKind::Pipeline)
    return LocaliseText(u"The data source is no pipeline data source."_s);
  if (request.Connection.DatabasePath.isEmpty())
    return LocaliseText(u"The connection of the data source names no folder of collections."_s);
  folder = request.Connection.DatabasePath;
  return {};
}

// Stores page and limit on the source, then reads that page on a worker. False means the arguments
// were refused; a failed read still returns true here and tells its reason later through
// RefreshErrorMsg. Several reads of one source may overlap, and only the latest one shows its
// page.
bool TChartsWorkspaceService::UpdatePreview(TDeverirHandle source, int64_t page, bool useLimit, int64_t limit,
                                            bool firstRowsEarly)
{
  if (!Holds(ChartsProp::DataSources, source) || page < 1 || limit < 1)
    return false;
  {
    using namespace DataSourceProp;
    const TDeverirHandle accessor = BeginAccess(source, TAccessKind::ReadWrite);
    WriteProperty(accessor, PreviewPage, page, -1);
    WriteProperty(accessor, PreviewUseLimit, useLimit, -1);
    WriteProperty(accessor, PreviewLimit, limit, -1);
    EndAccess(accessor);
  }
  // As for chart data, the request (and its password) is made on the caller's thread.
  const TSourceRequest request = SourceRequest(source);
  const TDeverirHandle context = Context();
  const TDeverirHandle previewInfo = ReadHandle(source, DataSourceProp::PreviewInfo);
  // With page 3 and a limit of 1000 the read starts at row 2000 and takes 1000 rows. Without a
  // limit the page number is ignored: it starts at row 0 and takes as many rows as a 32-bit count
  // allows.
  const int32_t pageSize = useLimit ? int32_t(std::min<int64_t>(limit, std::numeric_limits<int32_t>::max()))
                                    : std::numeric_limits<int32_t>::max();
  const int64_t firstRow = useLimit ? (page - 1) * limit : 0;
  uint64_t read = 0;
  {
    const std::lock_guard lock(FPreviewReadsLock);
    // The number tells a worker whether it has been overtaken, the second counter how many reads
    // are still to end. Both are raised before the worker starts, so an earlier read that finishes
    // now already sees that it is no longer the latest.
    read = ++FPreviewReads[source];
    ++FPreviewReadsRunning[source];
  }
  StartWorker([this, source, context, previewInfo, request, pageSize, firstRow, read, firstRowsEarly] {
    // The rows read so far, for the designer's status line while it waits.
    const auto rowsRead = [source](int64_t rows) {
      const TDeverirHandle accessor = BeginAccess(source, TAccessKind::ReadWrite);
      WriteProperty(accessor, DataSourceProp::DatasetFetchedRowsInOperation, uint64_t(rows), -1);
      EndAccess(accessor);
    };
    rowsRead(0);
    TChartsRefreshingInfo refreshing{1, {}, previewInfo};
    NotificationPostToContext(context, "ChartsObjectRefreshingStatusChanged", source, &refreshing);
    QString error = request.Error;
    TDeverirHandle dataset = 0;
    if (error.isEmpty()) {
      if (request.Source.Kind == TChartNodeKind::Pipeline) {
        // A pipeline is evaluated from its collection files, so it takes no connection from the
        // pool and reports no connecting.
        const TDatasetPage read = ReadPipelinePage(request, firstRow, pageSize);
        error = read.Error;
        if (error.isEmpty())
          dataset = AddItem(std::make_shared<TPreviewDatasetItem>(read.Dataset));
      } else if (TConnectionPool::TLease lease = AcquireSourceConnection(source, request.Connection, error)) {
        TFirstRows firstRows;
        if (firstRowsEarly)
          firstRows = {PreviewFirstRows, [this, source, number = read](TDataset rows) {
                         if (IsLastPreviewRead(source, number))
                           ShowPreviewFirstRows(source, AddItem(std::make_shared<TPreviewDatasetItem>(std::move(rows))));
                       }};
        const TDatasetPage read = ReadDatasetPage(lease.Executor(), request.Source, firstRow, pageSize,
                                                  request.Criteria, rowsRead, std::move(firstRows));
        error = read.Error;
        if (error.isEmpty())
          dataset = AddItem(std::make_shared<TPreviewDatasetItem>(read.Dataset, read.SourceColumns));
        else
          lease.Drop();
      }
    }
    // Settings changed again while this page was read (a sample size, then at once a mode): the
    // later read shows its page and ends the refresh; this one would show rows of old settings.
    if (!IsLastPreviewRead(source, read)) {
      // An overtaken page was not put into any of the service's maps, so it has to be released
      // here.
      TakeItem(dataset);
      // A worker that began late may have told its start after the later read's end: the last
      // read to end tells the end, or the design would stay refreshing.
      if (EndPreviewRead(source)) {
        // Say reads 7 and 8 overlap and 8 ends first, telling the end, while 7 tells its start
        // only afterwards. The design then shows refreshing again, and it is 7, as the last one
        // running, that has to tell the end once more.
        refreshing.IsRefreshing = 0;
        NotificationPostToContext(context, "ChartsObjectRefreshingStatusChanged", source, &refreshing);
      }
      return;
    }
    EndPreviewRead(source);
    const TDeverirHandle accessor = BeginAccess(source, TAccessKind::ReadWrite);
    WriteProperty(accessor, DataSourceProp::RefreshErrorMsg, error, -1);
    // No preview read: no rows.
    const auto item = Find<TPreviewDatasetItem>(dataset);
    WriteProperty(accessor, DataSourceProp::DatasetFetchedRows, uint64_t(item ? item->Dataset.RowCount() : 0), -1);
    EndAccess(accessor);
    if (dataset) {
      // The time is noted only for a read that brought a dataset; after a failure the time of the
      // last good read stays.
      const std::lock_guard lock(FChartsLock);
      FReadTimes[source] = QDateTime::currentSecsSinceEpoch();
    }
    // A pipeline's page computes no custom field over source columns: its fields stay as they are.
    if (item && request.Source.Kind != TChartNodeKind::Pipeline)
      MarkBrokenCustomFields(source,
                             UncomputedCustomFields(request.Source, request.Connection.Kind, item->SourceColumns));
    // Showing new columns can make a filter, sort or projection valid or invalid. The state is
    // taken before and after, and only a list whose state flipped is announced. The sum in the
    // loop needs the validity kinds to follow the order filters, sorts, projections.
    const std::array<bool, 3> validBefore = CriteriaListsValid(source);
    ShowPreviewDataset(source, dataset);
    const std::array<bool, 3> validAfter = CriteriaListsValid(source);
    for (int32_t list = 0; list < 3; ++list)
      if (validBefore[list] != validAfter[list]) {
        TChartsValidityInfo validity{ValidityKindFilters + list};
        NotificationPostToContext(context, "ChartsObjectValidityChanged", source, &validity);
      }
    TDeverirHandle ended = dataset;
    NotificationPostToContext(context, "ChartsDataSourceEndOperation", source, &ended);
    refreshing.IsRefreshing = 0;
    NotificationPostToContext(context, "ChartsObjectRefreshingStatusChanged", source, &refreshing);
  });
  return true;
}

bool TChartsWorkspaceService::IsLastPreviewRead(TDeverirHandle source, uint64_t read)
{
  const std::lock_guard lock(FPreviewReadsLock);
  return FPreviewReads[source] == read;
}

// True when no read of the source is left running. With two running, the first end lowers the
// count to 1 and gives false; the second reaches 0, removes the entry and gives true. A source
// without an entry gives true as well.
bool TChartsWorkspaceService::EndPreviewRead(TDeverirHandle source)
{
  const std::lock_guard lock(FPreviewReadsLock);
  const auto running = FPreviewReadsRunning.find(source);
  if (running == FPreviewReadsRunning.end() || --running->second > 0)
    return running == FPreviewReadsRunning.end();
  FPreviewReadsRunning.erase(running);
  return true;
}

// The time in seconds at which the chart's data was current: that of the archive when its source
// reads from one, else that of its last successful read. 0 stands for no read so far.
int64_t TChartsWorkspaceService::ChartDataTime(TDeverirHandle chart)
{
  if (const TDeverirHandle source = ReadHandle(chart, ChartProp::DataSource); source && IsArchiveMode(source))
    return LastUpdateTime(source);
  const std::lock_guard lock(FChartsLock);
  const auto read = FChartReadTimes.find(chart);
  return read == FChartReadTimes.end() ? 0 : read->second;
}

void TChartsWorkspaceService::UpdateDashboardsUpdateTime(TDeverirHandle chart)
{
  for (const TDeverirHandle dashboard : Objects(ChartsProp::Dashboards)) {
    // Only a dashboard the dashboard library laid out shows charts; its state is read under the
    // library's lock.
    const auto laidOut = TDeverirHandle(ReadPlain<int64_t>(dashboard, DashboardProp::DVDashboard).value_or(0));
    const std::vector<TDeverirHandle> shown = laidOut ? DVDashboardCharts(laidOut) : std::vector<TDeverirHandle>();
    if (std::find(shown.begin(), shown.end(), chart) == shown.end())
      continue;
    // Charts without a time are left out of the minimum: times of 0, 500 and 300 give 300. If none
    // has a time, 0 is written.
    int64_t earliest = 0;
    for (const TDeverirHandle each : shown)
      if (const int64_t time = ChartDataTime(each); time > 0 && (earliest == 0 || time < earliest))
        earliest = time;
    const TDeverirHandle accessor = BeginAccess(dashboard, TAccessKind::ReadWrite);
    WriteProperty(accessor, DashboardProp::DataSourcesEarliestUpdateTime, earliest, -1);
    EndAccess(accessor);
  }
}

// Counts the rows of the preview with its criteria and blocks until the count is done, so it
// belongs on a worker thread. Gives -1 for anything that keeps it from an answer: an unknown
// source, a failed connection or statement, a design closed meanwhile or a cancelled count.
int64_t TChartsWorkspaceService::CountPreviewRows(TDeverirHandle source, bool total, TDeverirHandle shown)
{
  if (!Holds(ChartsProp::DataSources, source))
    return -1;
  const TSourceRequest request = SourceRequest(source);
  if (!request.Error.isEmpty())
    return -1;
  if (request.Source.Kind == TChartNodeKind::Pipeline) {
    const Docs::TPipelineResult result = RunPipelineCriteria(request, -1);
    return result.Error.isEmpty() ? int64_t(result.Documents.size()) : -1;
  }
  QString error;
  TConnectionPool::TLease lease = AcquireSourceConnection(source, request.Connection, error);
  if (!lease)
    return -1;
  int64_t rows = -1;
  // The job runs on the connection's thread and writes to local variables of this function through
  // references. The function must therefore not return before job.Wait() has, not even for a job
  // it has cancelled.
  TExecutorJob job = lease.Executor().Post([&, kind = lease.Executor().Kind()](QSqlDatabase& database) {
    QString sql;
    QVariantList bindings;
    QStringList sourceColumns;
    if (QString failed = CriteriaRowsStatement(database, request.Source, kind, request.Criteria, sql, bindings,
                                               sourceColumns);
        !failed.isEmpty())
      return failed;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // The very statement of the preview is counted as a subquery, so the number fits the rows
    // shown. The name after AS is needed because servers such as MySQL insist on one for a
    // subquery in FROM.
    if (!query.prepare(u"SELECT COUNT(*) FROM ("_s + sql + u") AS "_s + QuoteIdentifier(u"counted"_s, kind)))
      return query.lastError().text();
    for (const QVariant& value : std::as_const(bindings))
      query.addBindValue(value);
    if (!query.exec() || !query.next())
      return query.lastError().text();
    rows = query.value(0).toLongLong();
    return QString();
  });
  // Registered only while the design is open and its page is still shown: a design closed
  // meanwhile, or a page left, has nobody to show the count. A total count overtakes the ones
  // registered before it in the same step, so that a count asked for a page left long ago, which
  // reaches here late from its worker, stops no count of a later page.
  std::optional<std::multimap<TDeverirHandle, TPreviewCount>::iterator> running;
  std::vector<TExecutorJob> overtaken;
  {
    const std::lock_guard lock(FPreviewCountsLock);
    if (FDesignedSources.count(source) > 0 && (!shown || PreviewDataset(source) == shown)) {
      if (total)
        overtaken = PreviewCountJobs(source, true);
      // While it stands in this map the job can be stopped from another thread through
      // CancelPreviewCounts. The iterator stays valid when other counts are added or removed, as
      // is the rule for a multimap.
      running = FPreviewCounts.emplace(source, TPreviewCount{job, total});
    }
  }
  for (TExecutorJob& earlier : overtaken)
    earlier.Cancel();
  if (!running)
    job.Cancel();
  // Waits also after a cancel, because the job may already be running and using the locals above.
  job.Wait();
  if (running) {
    const std::lock_guard lock(FPreviewCountsLock);
    FPreviewCounts.erase(*running);
  }
  return running && job.Error().isEmpty() ? rows : -1;
}

// The caller holds FPreviewCountsLock. It gets copies of the jobs, so it can release the lock
// before cancelling them. A source of 0 stands for all sources.
std::vector<TExecutorJob> TChartsWorkspaceService::PreviewCountJobs(TDeverirHandle source, bool totalsOnly) const
{
  std::vector<TExecutorJob> jobs;
  for (const auto& [counted, count] : FPreviewCounts)
    if ((!source || counted == source) && (count.Total || !totalsOnly))
      jobs.push_back(count.Job);
  return jobs;
}

void TChartsWorkspaceService::CancelPreviewCounts(TDeverirHandle source, bool totalsOnly)
{
  // Cancelled outside the lock: a cancel on a server database sends its request over the network.
  std::vector<TExecutorJob> jobs;
  {
    const std::lock_guard lock(FPreviewCountsLock);
    jobs = PreviewCountJobs(source, totalsOnly);
  }
  for (TExecutorJob& job : jobs)
    job.Cancel();
}

int TChartsWorkspaceService::PreviewCountsRunning(TDeverirHandle source)
{
  const std::lock_guard lock(FPreviewCountsLock);
  return int(FPreviewCounts.count(source));
}

// The dataset is held before it is announced, so that an edit made as the announcement arrives
// reads the preview again; the dataset shown before goes once its successor has been announced.
void TChartsWorkspaceService::ShowPreviewDataset(TDeverirHandle source, TDeverirHandle dataset)
{
  // The window shows the new page once the notice reaches its main thread; until then it shows
  // the page before and reads it (a copy, a spotlight), so that one is kept one read longer and
  // the one before it goes.
  TDeverirHandle released = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // If B replaces A, A moves to the retired map and the one retired before it is released. When
    // C follows, B is retired and A goes. So two datasets per source are held at a time, and a
    // first page simply retires a 0.
    const TDeverirHandle previous = std::exchange(FPreviewDatasets[source], dataset);
    released = std::exchange(FRetiredPreviewDatasets[source], previous);
  }
  NotificationPostToContext(Context(), "ChartsShowPreviewDataset", source, reinterpret_cast<void*>(dataset));
  if (released)
    TakeItem(released);
}

void TChartsWorkspaceService::ShowPreviewFirstRows(TDeverirHandle source, TDeverirHandle dataset)
{
  TDeverirHandle released = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // The first rows of an earlier read are replaced under the lock and released only after the
    // new ones have been announced.
    released = std::exchange(FPreviewFirstRows[source], dataset);
  }
  NotificationPostToContext(Context(), "ChartsShowPreviewFirstRows", source, reinterpret_cast<void*>(dataset));
  if (released)
    TakeItem(released);
}

// The answers come in the order filters, sorts, projections, which UpdatePreview relies on when it
// announces a change. A list for which no error is given counts as valid.
std::array<bool, 3> TChartsWorkspaceService::CriteriaListsValid(TDeverirHandle source)
{
  std::array<bool, 3> valid{};
  const int32_t properties[] = {DataSourceProp::Filters, DataSourceProp::Sorts, DataSourceProp::Projections};
  for (size_t list = 0; list < valid.size(); ++list)
    valid[list] = CriteriaListError(ReadHandle(source, properties[list])).value_or(QString()).isEmpty();
  return valid;
}

TDeverirHandle TChartsWorkspaceService::PreviewDataset(TDeverirHandle source)
{
  const std::lock_guard lock(FChartsLock);
  const auto it = FPreviewDatasets.find(source);
  return it == FPreviewDatasets.end() ? 0 : it->second;
}

// Starts reading a chart's data, with at most one read per chart at a time. Edits in quick
// succession so cost one read under way and one more at the end, instead of a read for each.
bool TChartsWorkspaceService::OpenChartDesign(TDeverirHandle chart)
{
  if (!Holds(ChartsProp::Charts, chart))
    return false;
  ChartPane(chart);
  // Made here, on the caller's thread: asking for a password may wait for the main thread,
  // which may itself be waiting for the service's threads.
  const TChartDataRequest request = ChartDataRequest(chart);
  const QString reading = ReadingOf(request);
  {
    const std::lock_guard lock(FChartsLock);
    // The entry itself marks a running read, and idle is true when there was none. If A is being
    // read and B and then C are asked for, only C is kept to follow; asking for A again drops what
    // was waiting, since the running read will answer it.
    const auto [read, idle] = FChartReads.try_emplace(chart);
    if (!idle) {
      // The read under way answers an equal ask; the latest other ask follows it.
      if (read->second.Reading == reading)
        read->second.Next.reset();
      else
        read->second.Next = request;
      return true;
    }
    read->second.Reading = reading;
  }
  StartChartRead(chart, request);
  return true;
}

// Reads on a worker, stores the result, announces it and goes on with the ask that came in
// meanwhile, if there is one. Called only when the chart's entry in FChartReads has been set for
// this request.
void TChartsWorkspaceService::StartChartRead(TDeverirHandle chart, const TChartDataRequest& request)
{
  const TDeverirHandle context = Context();
  StartWorker([this, chart, request, context] {
    TChartData data = ReadChartDataOnWorker(request);
    const QString error = data.Error;
    // Error and row count are taken now, because the data is moved into the map below.
    const auto rows = int64_t(data.Rows.size());
    // The read is over before anyone hears of it: an ask from then on reads anew.
    std::optional<TChartDataRequest> next;
    {
      const std::lock_guard lock(FChartsLock);
      // Data that failed is stored too: its error text is what the chart's view then shows. The
      // time of the last read, by contrast, moves on only after a success. Result, reading and
      // read state change in one locked step, so RereadChangedChart does not compare a reading
      // with other data.
      FChartData.insert_or_assign(chart, std::move(data));
      FChartDataReadings.insert_or_assign(chart, ReadingOf(request));
      if (error.isEmpty())
        FChartReadTimes.insert_or_assign(chart, QDateTime::currentSecsSinceEpoch());
      if (const auto read = FChartReads.find(chart); read != FChartReads.end()) {
        next.swap(read->second.Next);
        if (next)
          read->second.Reading = ReadingOf(*next);
        else
          FChartReads.erase(read);
      }
    }
    if (error.isEmpty())
      WriteSnapshot(chart);
    UpdateDashboardsUpdateTime(chart);
    AnnounceChartData(chart, context, error, rows);
    if (next)
      StartChartRead(chart, *next);
  });
}

// Turns an exception into an error in the data. StartWorker swallows what is thrown, so without
// this the entry in FChartReads would stay, later asks would wait behind a read that has ended,
// and no error would be shown.
TChartData TChartsWorkspaceService::ReadChartDataOnWorker(const TChartDataRequest& request)
{
  try {
    return ReadChartData(request);
  } catch (...) {
    TChartData failed;
    failed.Error = LocaliseText(u"The chart's data could not be read."_s);
    return failed;
  }
}

// Computes the main query and, where the chart has one, the query for its lines. A pipeline is
// computed from its folder; for a database both queries use one lease. The first error ends the
// work and is returned in the data.
TChartData TChartsWorkspaceService::ReadChartData(const TChartDataRequest& request)
{
  TChartData data;
  data.Error = request.Error;
  if (!data.Error.isEmpty())
    return data;
  if (request.Query.Source.Kind == TChartNodeKind::Pipeline) {
    data = ComputePipelineChartData(request.Query, request.Connection.DatabasePath);
    if (request.LineQuery && data.Error.isEmpty())
      AddLineRows(data, ComputePipelineChartData(*request.LineQuery, request.Connection.DatabasePath));
    return data;
  }
  TConnectionPool::TLease lease = FConnectionPool.Acquire(request.Connection, data.Error);
  if (!lease)
    return data;
  const QString connection = ConnectionLogName(request.Connection);
  // Statement and error are logged separately, so a failed statement can show up in the history
  // log and in the diagnostic log.
  const auto read = [&](const TChartQuery& query) {
    TChartData read = ComputeChartData(lease.Executor(), query);
    if (!read.Statement.isEmpty())
      WriteEngineLog(Context(), TEngineLog::History, connection, read.Statement);
    if (!read.Error.isEmpty())
      WriteEngineLog(Context(), TEngineLog::Diagnostic, connection, read.Error);
    return read;
  };
  data = read(request.Query);
  if (request.LineQuery && data.Error.isEmpty())
    AddLineRows(data, read(*request.LineQuery));
  if (!data.Error.isEmpty())
    lease.Drop();
  return data;
}

// Joins the result of the second query to the first. If the lines failed, the chart as a whole
// takes their error, so it is not drawn with its lines silently missing.
void TChartsWorkspaceService::AddLineRows(TChartData& data, TChartData lines)
{
  if (!lines.Error.isEmpty())
    data.Error = lines.Error;
  else
    data.LineRows = std::move(lines.Rows);
}

// Decides after a setting changed whether the data must be read again. A chart that was not read
// and is not being read is left alone; one being read passes its new ask to OpenChartDesign; for
// one with data the readings are compared, and if they are equal only the picture is written anew.
void TChartsWorkspaceService::RereadChangedChart(TDeverirHandle chart)
{
  std::optional<QString> reading;
  {
    const std::lock_guard lock(FChartsLock);
    // A read under way will replace the data it would be compared with: the chart's read decides
    // whether the new ask follows it, also when the ask comes back to what the data held before.
    const bool underWay = FChartReads.count(chart) > 0;
    const auto it = FChartDataReadings.find(chart);
    if (!underWay && it == FChartDataReadings.end())
      return;
    if (!underWay)
      reading = it->second;
  }
  // An empty reading stands for a read under way, and then no request is made just to compare. The
  // request is built outside the lock, as it may ask for a password.
  if (!reading || ReadingOf(ChartDataRequest(chart)) != *reading) {
    OpenChartDesign(chart);
    return;
  }
  bool failed = false;
  {
    const std::lock_guard lock(FChartsLock);
    failed = FChartErrors.contains(chart);
  }
  // The data stays; the chart's picture shows the change (another type, look or colour).
  if (!failed)
    StartWorker([this, chart] { WriteSnapshot(chart); });
}

void TChartsWorkspaceService::AnnounceChartData(TDeverirHandle chart, TDeverirHandle context, const QString& error,
                                                int64_t rows)
{
  // The view shows the new data before the designer hears that it came; a chart without data
  // says why in its view.
  UpdateChartDiagram(chart);
  RefreshChartPane(chart);
  NotificationPostToContext(context, "ChartsChartDataFetched", chart, reinterpret_cast<void*>(rows));
  if (error.isEmpty())
    CompleteUIResponse(context, this, FCharts, chart, UIResponseCloseErrorBar);
  else
    ReportChartError(chart, error);
  {
    // The error is stored before the dashboards are told, because ReportDashboardErrors gathers
    // its message from this map.
    const std::lock_guard lock(FChartsLock);
    if (error.isEmpty())
      FChartErrors.erase(chart);
    else
      FChartErrors.insert_or_assign(chart, error);
  }
  for (const TDeverirHandle dashboard : Objects(ChartsProp::Dashboards))
    if (const TObjectList shown = DashboardSourceCharts(dashboard);
        std::find(shown.begin(), shown.end(), chart) != shown.end())
      ReportDashboardErrors(dashboard);
  PostObjectRelation(chart);
}

// Gives the charts in the order of the dashboard's items. A chart placed twice appears once, so it
// is neither refreshed nor reported twice.
TObjectList TChartsWorkspaceService::DashboardSourceCharts(TDeverirHandle dashboard)
{
  TObjectList charts;
  for (const TDeverirHandle item : ReadChildren(dashboard, DashboardProp::DashboardCharts))
    if (const TDeverirHandle chart = ReadHandle(item, DashboardChartProp::SourceChart);
        chart && std::find(charts.begin(), charts.end(), chart) == charts.end())
      charts.push_back(chart);
  return charts;
}

// A dashboard whose charts cannot read their data says why in its designer's error bar, each
// reason once, with a retry that asks again for a missing database file the user declined to
// give; once every chart has read its data the bar goes. The bar is told once the dashboard's
// reads under way have ended, so that its Retry is not replaced while the user reaches for it.
void TChartsWorkspaceService::ReportDashboardErrors(TDeverirHandle dashboard)
{
  const TObjectList charts = DashboardSourceCharts(dashboard);
  QStringList errors;
  {
    const std::lock_guard lock(FChartsLock);
    // Leaving here loses no message: each read that ends comes through AnnounceChartData, which
    // asks again, and RefreshData asks once more after it has started its reads.
    if (FDashboardRefreshes.contains(dashboard) ||
        std::any_of(charts.begin(), charts.end(), [this](TDeverirHandle chart) { return FChartReads.contains(chart); }))
      return;
    for (const TDeverirHandle chart : charts)
      if (const auto it = FChartErrors.find(chart); it != FChartErrors.end() && !errors.contains(it->second))
        errors << it->second;
  }
  if (errors.isEmpty()) {
    CompleteUIResponse(Context(), this, FCharts, dashboard, UIResponseCloseErrorBar);
    return;
  }
  TUIResponse response;
  response.Object = dashboard;
  response.Message = errors.join(u'\n');
  response.Actions.push_back({LocaliseText(u"Retry"_s), [this, dashboard] { RefreshDataOnRequest(dashboard); }});
  PostUIResponse(Context(), this, FCharts, std::move(response));
}

// Writes the picture of the chart, and lets it stand for the whole workspace only if the chart is
// first in the list and there are no unsaved edits. The key goes with it, so that ChartPicturePath
// can later tell whether the picture still fits the chart.
void TChartsWorkspaceService::WriteSnapshot(TDeverirHandle chart)
{
  const TObjectList charts = Objects(ChartsProp::Charts);
  // The workspace's pictures stand for its file on the start page: with edits not in the file
  // they would show what the file does not hold, so they are left as they are.
  bool saved = false;
  {
    const std::lock_guard lock(FChartsLock);
    saved = !FHistory.Modified();
  }
  WriteChartSnapshot(ReadText(DirtyObject(), WorkspaceProp::Path), ReadText(chart, ChartProp::Name), ChartScene(chart),
                     saved && !charts.empty() && charts.front() == chart, ChartPictureKey(chart));
}

// Puts into one text what the chart's picture depends on: its type, what it reads, its look and
// its chosen colours. A new look setting has to be added here as well, or a picture drawn before
// that setting changed would still be taken as current.
QString TChartsWorkspaceService::ChartPictureKey(TDeverirHandle chart)
{
  TChartAppearance look;
  std::map<QString, QRgb> chosen;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FAppearances.find(chart); it != FAppearances.end())
      look = it->second;
    if (const auto it = FColourChoices.find(chart); it != FColourChoices.end())
      chosen = it->second;
  }
  QStringList parts{QString::number(ReadPlain<int32_t>(chart, ChartProp::ChartType).value_or(0)),
                    ReadingOf(ChartDataRequest(chart)),
                    look.TitleText,
                    look.XAxisTitle,
                    look.YAxisTitle,
                    look.AxisMinimum,
                    look.AxisMaximum};
  for (const int32_t number : {int32_t(look.TitleShown), look.TitleSize, look.TitleAlignment, look.ColourTemplate,
                               int32_t(look.XAxisShown), int32_t(look.YAxisShown), int32_t(look.GridLines),
                               look.Decimals, int32_t(look.DataLabels), int32_t(look.LegendShown),
                               look.LegendPosition})
    parts.append(QString::number(number));
  // The map runs in the order of the names, so the same choices give the same key whatever order
  // they were made in.
  for (const auto& [name, colour] : chosen)
    parts << name << QString::number(colour, 16);
  return parts.join(u'\n');
}

// An empty path means there is no picture that fits the chart as it is now; one drawn from an
// earlier state does not count.
QString TChartsWorkspaceService::ChartPicturePath(TDeverirHandle chart)
{
  const QString path = ChartSnapshotPath(ReadText(DirtyObject(), WorkspaceProp::Path), ReadText(chart, ChartProp::Name));
  return IsChartSnapshotOf(path, ChartPictureKey(chart)) ? path : QString();
}

// Works on a copy of the data, so building the scene does not hold the lock. A chart not read so
// far gets an error text in its scene rather than an empty drawing.
TChartScene TChartsWorkspaceService::ChartScene(TDeverirHandle chart)
{
  TChartData data;
  {
    const std::lock_guard lock(FChartsLock);
    const auto it = FChartData.find(chart);
    if (it != FChartData.end())
      data = it->second;
    else
      data.Error = LocaliseText(u"The chart's data has not been fetched."_s);
  }
  return SceneOf(chart, std::move(data));
}

TChartScene TChartsWorkspaceService::SceneOf(TDeverirHandle chart, TChartData data)
{
  std::map<QString, QRgb> chosen;
  TChartAppearance look;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto definition = FDefinitions.find(chart); definition != FDefinitions.end())
      if (const TChart* fields = std::get_if<TChart>(&definition->second))
        NameChartData(ChartWithoutMissingFields(*fields, MissingChartFields(chart)), data);
    if (const auto it = FColourChoices.find(chart); it != FColourChoices.end())
      chosen = it->second;
    if (const auto it = FAppearances.find(chart); it != FAppearances.end())
      look = it->second;
  }
  TChartScene scene = BuildChartScene(ReadPlain<int32_t>(chart, ChartProp::ChartType).value_or(0),
                                      ReadText(chart, ChartProp::Name), data, true);
  // The look first: a colour chosen for a name wins over the template's.
  ApplyAppearance(scene, look);
  // The scene keeps names and colour indexes in two lists side by side, and the loop ends with the
  // shorter one. A choice for a name the data does not show has no effect, but it is kept for when
  // the name comes back.
  for (qsizetype i = 0; i < scene.ColourNames.size() && i < scene.ColourIndexes.size(); ++i)
    if (const auto it = chosen.find(scene.ColourNames.at(i)); it != chosen.end())
      scene.CustomColours.insert(scene.ColourIndexes.at(i), it->second);
  return scene;
}

// Sets a colour for a name, or with no value takes the choice away so that the template's colour
// applies again. That is how undoing a first choice works. The caller holds FChartsLock, and the
// nameless post makes PostAll redraw the chart.
void TChartsWorkspaceService::ApplyColourChoice(TDeverirHandle chart, const QString& name, std::optional<QRgb> colour,
                                                TPosts& posts)
{
  if (colour)
    FColourChoices[chart][name] = *colour;
  else if (const auto it = FColourChoices.find(chart); it != FColourChoices.end())
    it->second.erase(name);
  posts.push_back({{}, chart, {}, nullptr});
}

TChartAppearance TChartsWorkspaceService::Appearance(TDeverirHandle chart)
{
  const std::lock_guard lock(FChartsLock);
  const auto it = FAppearances.find(chart);
  return it == FAppearances.end() ? TChartAppearance() : it->second;
}

std::optional<TChartPaneState> TChartsWorkspaceService::PaneState(TDeverirHandle chart)
{
  if (!Holds(ChartsProp::Charts, chart))
    return std::nullopt;
  TChartPaneState state;
  state.Look = Appearance(chart);
  state.GroupLimit = ReadPlain<int64_t>(chart, ChartProp::Limit).value_or(0);
  state.Remarks = ReadText(chart, ChartProp::Remarks);
  const TChartScene scene = ChartScene(chart);
  state.SeriesNames = scene.ColourNames;
  // Takes the colours the scene would paint, chosen or from the template, so the pane shows what
  // the chart shows.
  for (qsizetype i = 0; i < scene.ColourNames.size(); ++i)
    state.SeriesColours.append(DiagramPainter::SceneColour(scene, scene.ColourIndexes.value(i), false).rgb());
  return state;
}

void TChartsWorkspaceService::PostChartSetting(TDeverirHandle chart, TPosts& posts)
{
  PostPropertyChanged(posts, chart);
  // The first post tells observers of the change. This one, without a name, is an order to PostAll
  // to reread, redraw and refresh the pane.
  posts.push_back({{}, chart, {}, nullptr});
}

// The shared edit routine gets one function that reads the setting and one that writes it. Both
// take the chart as an argument instead of capturing it, so they can be applied to the object that
// replaced it after a delete was undone.
bool TChartsWorkspaceService::SetAppearance(TDeverirHandle chart, const TChartAppearance& look)
{
  return EditChartSetting<TChartAppearance>(
    chart, look,
    [this](TDeverirHandle target) {
      const auto it = FAppearances.find(target);
      return it == FAppearances.end() ? TChartAppearance() : it->second;
    },
    [this](TDeverirHandle target, const TChartAppearance& value, TPosts& posts) {
      FAppearances[target] = value;
      PostChartSetting(target, posts);
    });
}

// A negative limit is refused. The value is written to the object, from which the pane reads it,
// and to the definition, from which QueryOf takes it; if only one changed, pane and query would
// disagree.
bool TChartsWorkspaceService::SetGroupLimit(TDeverirHandle chart, int64_t limit)
{
  if (limit < 0)
    return false;
  return EditChartSetting<int64_t>(
    chart, limit, [](TDeverirHandle target) { return ReadPlain<int64_t>(target, ChartProp::Limit).value_or(0); },
    [this](TDeverirHandle target, const int64_t& value, TPosts& posts) {
      WriteValue(target, ChartProp::Limit, value);
      if (const auto it = FDefinitions.find(target); it != FDefinitions.end())
        if (auto* definition = std::get_if<TChart>(&it->second))
          definition->Limit = value;
      PostChartSetting(target, posts);
    });
}

bool TChartsWorkspaceService::SetRemarks(TDeverirHandle chart, const QString& remarks)
{
  return EditChartSetting<QString>(
    chart, remarks, [](TDeverirHandle target) { return ReadText(target, ChartProp::Remarks); },
    [this](TDeverirHandle target, const QString& value, TPosts& posts) {
      WriteValue(target, ChartProp::Remarks, value);
      if (const auto it = FDefinitions.find(target); it != FDefinitions.end())
        if (auto* definition = std::get_if<TChart>(&it->second))
          definition->Remarks = value;
      PostChartSetting(target, posts);
    });
}

bool TChartsWorkspaceService::SetSeriesColour(TDeverirHandle chart, const QString& name, QRgb colour)
{
  // The colour is rebuilt from its three parts, which makes it opaque: 0x80336699 is stored as
  // 0xff336699.
  return EditChartSetting<std::optional<QRgb>>(
    chart, qRgb(qRed(colour), qGreen(colour), qBlue(colour)),
    [this, name](TDeverirHandle target) -> std::optional<QRgb> {
      if (const auto it = FColourChoices.find(target); it != FColourChoices.end())
        if (const auto chosen = it->second.find(name); chosen != it->second.end())
          return chosen->second;
      // No value stands for no choice. Undo hands it back to ApplyColourChoice, which then removes
      // the entry instead of fixing the colour the template had at the time.
      return std::nullopt;
    },
    [this, name](TDeverirHandle target, const std::optional<QRgb>& value, TPosts& posts) {
      ApplyColourChoice(target, name, value, posts);
      PostPropertyChanged(posts, target);
    });
}

std::shared_ptr<TChartPropertiesPane> TChartsWorkspaceService::ChartPane(TDeverirHandle chart)
{
  return PaneOf(FPanes, ChartsProp::Charts, chart, ChartProp::PropertiesScrollBox);
}

TDeverirHandle TChartsWorkspaceService::ChartPropertiesPane(TDeverirHandle chart)
{
  const std::shared_ptr<TChartPropertiesPane> pane = ChartPane(chart);
  return pane ? pane->Root() : 0;
}

void TChartsWorkspaceService::RefreshChartPane(TDeverirHandle chart)
{
  RefreshPaneOf<TChartPropertiesPane, TChartPaneState>(FPanes, chart, [this, chart] { return PaneState(chart); });
}

// Returns false for an action that is not a colour choice, and for one whose diagram no longer
// belongs to a chart, so the caller knows it was not dealt with. The action names a diagram, hence
// the search for the chart it shows.
bool TChartsWorkspaceService::RunRightClickAction(TDeverirHandle action)
{
  const std::optional<TColourChoice> choice = ColourChoiceOf(action);
  if (!choice)
    return false;
  TPosts posts;
  TDeverirHandle chart = 0;
  {
    const std::lock_guard lock(FChartsLock);
    for (const auto& [shown, diagram] : FDiagrams)
      if (diagram == choice->Diagram)
        chart = shown;
    if (!chart)
      return false;
    if (choice->Chosen == choice->Offered)
      return true;
    // The old colour is looked up among the choices and not taken from what the menu offered. If
    // the name had no choice of its own, undo removes the new one and the template's colour
    // returns.
    std::optional<QRgb> old;
    if (const auto it = FColourChoices.find(chart); it != FColourChoices.end())
      if (const auto colour = it->second.find(choice->Name); colour != it->second.end())
        old = colour->second;
    ApplyColourChoice(chart, choice->Name, choice->Chosen, posts);
    FHistory.Record({[this, chart, name = choice->Name, old] { ApplyColourChoice(Resolve(chart), name, old, *FSink); },
                     [this, chart, name = choice->Name, colour = choice->Chosen] {
                       ApplyColourChoice(Resolve(chart), name, colour, *FSink);
                     }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// Gives the dashboard that presents a single chart and makes it on first use. The handle on the
// chart counts only if FPresentationDashboards ties it to this very chart, so one that belongs to
// another chart or to an earlier load is not used.
TDeverirHandle TChartsWorkspaceService::PresentationDashboardOf(TDeverirHandle chart)
{
  if (!Holds(ChartsProp::Charts, chart))
    return 0;
  const TDeverirHandle named = ReadHandle(chart, ChartProp::DashboardForPresent);
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FPresentationDashboards.find(named);
        it != FPresentationDashboards.end() && it->second == chart)
      return named;
  }
  // Written outside the service's lock: the write waits for the chart's readers, which may wait
  // for that lock.
  const TDeverirHandle dashboard = CreateObject(TObjectType(ChartsType::Dashboard), FCharts);
  if (!dashboard)
    return 0;
  WriteValue(dashboard, DashboardProp::Name, ReadText(chart, ChartProp::Name));
  TObjectWriter(chart).Set(ChartProp::DashboardForPresent, THandleRef{dashboard});
  const std::lock_guard lock(FChartsLock);
  FPresentationDashboards[dashboard] = chart;
  return dashboard;
}

// Gives the one diagram kept for a chart, made on first use. The service owns it and frees it in
// ReleaseKindItems, so callers must not free the handle. It is built without the lock, as building
// its scene takes that lock itself.
TDeverirHandle TChartsWorkspaceService::ChartDiagram(TDeverirHandle chart)
{
  if (!Holds(ChartsProp::Charts, chart))
    return 0;
  // A designer that shows the chart finds the dashboard that presents it.
  PresentationDashboardOf(chart);
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FDiagrams.find(chart); it != FDiagrams.end())
      return it->second;
  }
  const TDeverirHandle made = VfDiagramCreate();
  SetDiagramScene(made, ChartViewScene(chart));
  // The diagram is freed with the service, so its clicks never reach a service that is gone.
  UpdateViewDiagram(made, [this, chart](TViewDiagramState& state) {
    state.TickOption = [this, chart](const QString& category) { ToggleChartViewValue(chart, category); };
  });
  TDeverirHandle kept = made;
  {
    const std::lock_guard lock(FChartsLock);
    // Two threads asking at once: the first diagram kept wins.
    kept = FDiagrams.try_emplace(chart, made).first->second;
  }
  if (kept != made)
    VfDiagramFree(made);
  return kept;
}

// Called with FChartsLock held. If the data held is A: a running read of A gives false, a running
// read of B gives true, and a running A with B waiting gives true as well, because B is what the
// chart will finally show.
bool TChartsWorkspaceService::AwaitsOtherChartData(TDeverirHandle chart) const
{
  const auto read = FChartReads.find(chart);
  if (read == FChartReads.end())
    return false;
  const QString awaited = read->second.Next ? ReadingOf(*read->second.Next) : read->second.Reading;
  const auto held = FChartDataReadings.find(chart);
  return held == FChartDataReadings.end() || held->second != awaited;
}

void TChartsWorkspaceService::UpdateChartDiagram(TDeverirHandle chart)
{
  TDeverirHandle diagram = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // The data held answers an older ask (another type's, or the shelves before a change) that a
    // read under way replaces: the chart drawn from it would show numbers it does not have, so
    // the view keeps its picture until the chart's own data comes.
    if (AwaitsOtherChartData(chart))
      return;
    // A chart nobody has shown has no diagram yet, and none is made here; ChartDiagram draws it
    // from the then current data when asked.
    if (const auto it = FDiagrams.find(chart); it != FDiagrams.end())
      diagram = it->second;
  }
  if (diagram)
    SetDiagramScene(diagram, ChartViewScene(chart));
}

TChartScene TChartsWorkspaceService::ChartViewScene(TDeverirHandle chart)
{
  TChartScene scene = ChartScene(chart);
  ShowTicks(scene, ChartViewTicks, chart);
  return scene;
}

// Built once from the table of chart kinds and shared afterwards. UpdateChartType accepts only
// what is listed here, so a type missing from the table cannot be set.
const std::vector<int32_t>& TChartsWorkspaceService::SupportedChartTypes()
{
  // Every type of the format, in the order of their numbers.
  static const std::vector<int32_t> types = [] {
    std::vector<int32_t> all;
    for (const TChartKindRow& row : ChartKinds)
      all.push_back(row.Kind);
    return all;
  }();
  return types;
}

// Writes the type to the object, which the scene is drawn from, and to the definition, which
// decides which shelves are queried. The post carries the type as a number in its pointer and
// makes PostAll read and draw the chart again.
void TChartsWorkspaceService::ApplyChartType(TDeverirHandle chart, int32_t chartType, TPosts& posts)
{
  WriteValue(chart, ChartProp::ChartType, chartType);
  if (const auto it = FDefinitions.find(chart); it != FDefinitions.end())
    if (auto* definition = std::get_if<TChart>(&it->second))
      definition->Type = TChartKind(chartType);
  posts.push_back({"ChartsChartTypeChanged", chart, {}, reinterpret_cast<void*>(intptr_t(chartType))});
}

bool TChartsWorkspaceService::UpdateChartType(TDeverirHandle chart, int32_t chartType)
{
  const auto& supported = SupportedChartTypes();
  if (!Holds(ChartsProp::Charts, chart) || std::find(supported.begin(), supported.end(), chartType) == supported.end())
    return false;
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const int32_t old = ReadPlain<int32_t>(chart, ChartProp::ChartType).value_or(0);
    if (old == chartType)
      return true;
    ApplyChartType(chart, chartType, posts);
    FHistory.Record({[this, chart, old] { ApplyChartType(Resolve(chart), old, *FSink); },
                     [this, chart, chartType] { ApplyChartType(Resolve(chart), chartType, *FSink); }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// An empty text means the object is valid, a filled one says what is wrong. No value at all can
// come only from CriteriaListError, for an object that does not stand directly in the workspace. A
// missing field is reported ahead of anything else.
std::optional<QString> TChartsWorkspaceService::InvalidObjectError(TDeverirHandle object)
{
  if (std::optional<QString> missing = MissingFieldError(object))
    return missing;
  if (!HoldsAny(object))
    return CriteriaListError(object);
  if (ObjectTypeOf(object) == ChartsType::Chart && !ReadHandle(object, ChartProp::DataSource))
    return LocaliseText(u"The chart has no data source."_s);
  return QString();
}

QByteArray ChartSceneJson(TDeverirHandle formService, TDeverirHandle chart)
{
  const auto service = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(formService));
  // A handle of another kind of form fails the cast and gives an empty result, as does a chart of
  // another workspace.
  return service && service->Holds(ChartsProp::Charts, chart) ? SceneToJson(service->ChartScene(chart)) : QByteArray();
}

// An exception must not leave a thread of the pool, as that would end the program, so it is caught
// and dropped here. Work that has to report its failure must catch it itself, as
// ReadChartDataOnWorker does.
void TChartsWorkspaceService::StartWorker(std::function<void()> work)
{
  FWorkers.start([work = std::move(work)] {
    try {
      work();
    } catch (...) {
    }
  });
}

// For a refresh the user asked for. Forgetting the declined files first lets the question for a
// missing database file come up again; RefreshData alone leaves them declined, so automatic
// refreshes do not repeat it.
bool TChartsWorkspaceService::RefreshDataOnRequest(TDeverirHandle object)
{
  ForgetDeclinedLinkedFiles();
  return RefreshData(object);
}

// Without an object the previews of all data sources are read again. A data source that reads from
// an archive has its archive refreshed instead of its preview, a chart is read again, and a
// dashboard has all its charts read and is filtered again.
bool TChartsWorkspaceService::RefreshData(TDeverirHandle object)
{
  if (!object) {
    for (const TDeverirHandle source : Objects(ChartsProp::DataSources))
      ReadPreviewAgain(source);
    return true;
  }
  if (Holds(ChartsProp::DataSources, object)) {
    if (!IsArchiveMode(object))
      return ReadPreviewAgain(object);
    RefreshArchive(object);
    return true;
  }
  if (Holds(ChartsProp::Charts, object))
    return OpenChartDesign(object);
  if (!Holds(ChartsProp::Dashboards, object))
    return false;
  {
    const std::lock_guard lock(FChartsLock);
    // While this count stands, ReportDashboardErrors stays silent, so a chart that fails fast does
    // not put up a bar before the other reads have been started. It is a count and not a flag
    // because two refreshes of one dashboard may overlap; the entry goes when the last one is
    // through.
    ++FDashboardRefreshes[object];
  }
  for (const TDeverirHandle chart : DashboardSourceCharts(object))
    OpenChartDesign(chart);
  {
    const std::lock_guard lock(FChartsLock);
    if (--FDashboardRefreshes[object] == 0)
      FDashboardRefreshes.erase(object);
  }
  // Reads that ended while the others were being started left the bar to this.
  ReportDashboardErrors(object);
  RefilterDashboard(object);
  return true;
}

void TChartsWorkspaceService::SetAskPasswordCallback(TCCChartsAskPasswordCallback callback)
{
  const std::lock_guard lock(FChartsLock);
  FAskPassword = callback;
}

// Asks once per connection name and keeps the answer for later reads. The dialog runs without the
// lock, as it may take any length of time. A cancelled question is not kept, so the next read asks
// again.
std::optional<QString> TChartsWorkspaceService::ConnectionPassword(const TConnection& connection)
{
  TCCChartsAskPasswordCallback ask = nullptr;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FPasswords.find(connection.Name); it != FPasswords.end())
      return it->second;
    ask = FAskPassword ? FAskPassword : Callbacks().PopAskConnPasswordDialog;
  }
  if (!ask)
    return std::nullopt;
  // An SQLite file is named where a server's address would be.
  const bool file = connection.Kind == TWorkspaceConnectionKind::SQLITE;
  const std::optional<QString> password = AskConnectionPassword(
    ask, connection.Name, file ? QDir::toNativeSeparators(connection.DatabasePath) : connection.Host,
    file ? 0 : connection.Port, connection.User);
  if (password) {
    const std::lock_guard lock(FChartsLock);
    FPasswords.insert_or_assign(connection.Name, *password);
  }
  return password;
}

namespace {

// Whether an open database of the pool is the one the settings reach, whatever password it
// signed in with.
bool SameDatabase(const TConnectionSettings& open, const TConnectionSettings& wanted)
{
  // A setting that tells two databases apart has to be compared here, or closing one would close
  // the other and an unopened one would count as open.
  return open.Kind == wanted.Kind && open.DatabasePath == wanted.DatabasePath && open.Host == wanted.Host &&
         open.Port == wanted.Port && open.Database == wanted.Database && open.User == wanted.User &&
         open.OdbcDataSource == wanted.OdbcDataSource && open.OdbcDriver == wanted.OdbcDriver;
}

// Says whether the user can change the password of a connection. An encrypted SQLite file is left
// out, although ConnectionSettings asks for its key; an ODBC source counts only when it names a
// user, in line with when a password is asked for.
bool TakesPassword(const TConnection& connection)
{
  switch (connection.Kind) {
  case TWorkspaceConnectionKind::SQLITE:
  case TWorkspaceConnectionKind::MONGODB:
    return false;
  case TWorkspaceConnectionKind::ODBC:
    return !connection.User.isEmpty();
  default:
    return true;
  }
}

// The settings a saved connection opens with, as the data sources that name it read it; nothing
// for any object that is not one of the user's saved connections.
std::optional<TConnectionSettings> SavedServerSettings(TDeverirHandle context, TDeverirHandle server)
{
  TConnectionSettings settings;
  QString error;
  if (!server || !IsSavedServer(context, server) || !ServerConnectionSettings(server, QString(), settings, error))
    return std::nullopt;
  return settings;
}

} // namespace

// A workspace connection, or a saved connection that data sources read by its name.
bool TChartsWorkspaceService::IsSourceServerOpen(TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  // The saved connections are searched only when the server is not one of the workspace's own, so
  // exactly one of the two values is set after the check below.
  const std::optional<TConnectionSettings> saved =
    connection ? std::nullopt : SavedServerSettings(Context(), server);
  if (!connection && !saved)
    return false;
  const TConnectionSettings wanted = connection ? SettingsOf(*connection) : *saved;
  return FConnectionPool.IsOpen([&](const TConnectionSettings& open) { return SameDatabase(open, wanted); });
}

// A workspace connection, or a saved connection that data sources read by its name.
bool TChartsWorkspaceService::CloseSourceServer(TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  const std::optional<TConnectionSettings> saved =
    connection ? std::nullopt : SavedServerSettings(Context(), server);
  if (!connection && !saved)
    return false;
  const TConnectionSettings wanted = connection ? SettingsOf(*connection) : *saved;
  const QString name = connection ? connection->Name : ObjectNameOf(server);
  const auto same = [&](const TConnectionSettings& open) { return SameDatabase(open, wanted); };
  const bool wasOpen = FConnectionPool.IsOpen(same);
  FConnectionPool.ForgetMatching(same);
  // Nothing was open, so no status changes and no callback is called. The call still counts as
  // successful, since the server is closed as wanted.
  if (!wasOpen)
    return true;
  // Every data source on the connection shows it closed.
  TObjectList sources;
  TServerStatusCallback<TCCChartsServerStatusCallback> closed;
  {
    const std::lock_guard lock(FChartsLock);
    // The callback is copied under the lock and called after it, because it runs code of the
    // window, which may well call back into the service.
    closed = FServerStatusBecomeClosed;
    for (const auto& [object, definition] : FDefinitions)
      if (const TDataSource* held = std::get_if<TDataSource>(&definition))
        if (held->UsesConnection(name))
          sources.push_back(object);
  }
  if (closed.Call)
    for (const TDeverirHandle source : sources)
      closed.Call(closed.Window, closed.FormID, source, server);
  return true;
}

// Each of the three status callbacks has one slot: setting it again replaces the earlier window,
// and passing null turns it off, since the callers test it first.
void TChartsWorkspaceService::SetServerBeginConnectingCallback(void* window, int64_t formID,
                                                               TCCChartsServerStatusCallback callback)
{
  const std::lock_guard lock(FChartsLock);
  FServerBeginConnecting = {window, formID, callback};
}

void TChartsWorkspaceService::SetServerEndConnectingCallback(void* window, int64_t formID,
                                                             TCCChartsServerEndConnectingCallback callback)
{
  const std::lock_guard lock(FChartsLock);
  FServerEndConnecting = {window, formID, callback};
}

void TChartsWorkspaceService::SetServerStatusBecomeClosedCallback(void* window, int64_t formID,
                                                                  TCCChartsServerStatusCallback callback)
{
  const std::lock_guard lock(FChartsLock);
  FServerStatusBecomeClosed = {window, formID, callback};
}

void TChartsWorkspaceService::ReportConnecting(TDeverirHandle source, TDeverirHandle server)
{
  TServerStatusCallback<TCCChartsServerStatusCallback> begin;
  {
    const std::lock_guard lock(FChartsLock);
    begin = FServerBeginConnecting;
  }
  if (begin.Call && source && server)
    begin.Call(begin.Window, begin.FormID, source, server);
}

void TChartsWorkspaceService::ReportConnected(TDeverirHandle source, TDeverirHandle server, bool connected)
{
  TServerStatusCallback<TCCChartsServerEndConnectingCallback> end;
  {
    const std::lock_guard lock(FChartsLock);
    end = FServerEndConnecting;
  }
  if (end.Call && source && server)
    end.Call(end.Window, end.FormID, source, server, connected ? 1 : 0);
}

// Finds the way back from settings to the server object that the callbacks name. The password
// plays no part in the match. With 0, AcquireSourceConnection still opens the connection but
// reports nothing.
TDeverirHandle TChartsWorkspaceService::SourceServerOfSettings(TDeverirHandle source,
                                                               const TConnectionSettings& settings)
{
  for (const TDeverirHandle server : SourceServers(source))
    if (const std::optional<TConnection> connection = ConnectionOfServer(server);
        connection && SameDatabase(SettingsOf(*connection), settings))
      return server;
  return 0;
}

TConnectionPool::TLease TChartsWorkspaceService::AcquireSourceConnection(TDeverirHandle source,
                                                                         const TConnectionSettings& settings,
                                                                         QString& error)
{
  const TDeverirHandle server = SourceServerOfSettings(source, settings);
  // Has to be found out before the lease is taken, since afterwards the connection would be open
  // in any case. The same answer decides about both reports, so a begin is followed by its end,
  // also when connecting failed.
  const bool connecting =
    server && !FConnectionPool.IsOpen([&](const TConnectionSettings& open) { return SameDatabase(open, settings); });
  if (connecting)
    ReportConnecting(source, server);
  TConnectionPool::TLease lease = FConnectionPool.Acquire(settings, error);
  if (connecting)
    ReportConnected(source, server, bool(lease));
  return lease;
}

bool TChartsWorkspaceService::OpenSourceServer(TDeverirHandle source, TDeverirHandle server)
{
  // A server that the data source does not use is refused, even if the workspace holds it.
  const TObjectList servers = SourceServers(source);
  const std::optional<TConnection> connection =
    std::find(servers.begin(), servers.end(), server) == servers.end() ? std::nullopt : ConnectionOfServer(server);
  if (!connection) {
    ReportError(LocaliseText(u"The connection is no source of the data source."_s));
    return false;
  }
  TConnectionSettings settings;
  QString error = ConnectionSettings(connection->Name, settings, source);
  if (error.isEmpty() && connection->Kind == TWorkspaceConnectionKind::MONGODB) {
    // A MongoDB connection is its folder of collection files: nothing stays open.
    ReportConnecting(source, server);
    if (!QFileInfo(settings.DatabasePath).isDir())
      error = LocaliseText(u"The folder %1 of the connection %2 does not exist."_s)
                .arg(QDir::toNativeSeparators(settings.DatabasePath), connection->Name);
    ReportConnected(source, server, error.isEmpty());
  } else if (error.isEmpty()) {
    // The opened connection goes back to the service's pool, where later reads find it.
    const TConnectionPool::TLease lease = AcquireSourceConnection(source, settings, error);
  }
  if (!error.isEmpty())
    ReportError(error);
  return error.isEmpty();
}

bool TChartsWorkspaceService::IsSourceServerPasswordChangeable(TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  return connection && TakesPassword(*connection);
}

// Asks for a new password and puts it to use. False means that the server takes none, that there
// is nobody to ask or that the user cancelled; the old password and the open connections then stay
// as they were.
bool TChartsWorkspaceService::ChangeConnectionPassword(TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  if (!connection || !TakesPassword(*connection))
    return false;
  TCCChartsAskPasswordCallback ask = nullptr;
  {
    const std::lock_guard lock(FChartsLock);
    ask = FAskPassword ? FAskPassword : Callbacks().PopAskConnPasswordDialog;
  }
  // Asked with no lock held: the dialog waits for the main thread.
  const std::optional<QString> password =
    ask ? AskConnectionPassword(ask, connection->Name, connection->Host, connection->Port, connection->User)
        : std::nullopt;
  if (!password)
    return false;
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // The order from here on matters: the new password is stored, then the old connections are
    // closed, and the posts that read the data sources again go out last. Reading earlier could
    // pick up a connection signed in with the old password.
    FPasswords.insert_or_assign(connection->Name, *password);
    for (const auto& [object, definition] : FDefinitions)
      if (const TDataSource* held = std::get_if<TDataSource>(&definition))
        if (held->UsesConnection(connection->Name))
          posts.push_back({DataSourceRereadPost, object, {}, nullptr});
  }
  CloseSourceServer(server);
  PostAll(posts);
  return true;
}

} // namespace Engine

namespace Engine {

// Gives a copy, so the caller can use it without the lock. A dashboard made to present a chart has
// no stored definition; one is put together on each call from the chart's present name, so it
// needs no updating after a rename.
std::optional<TChartsDefinition> TChartsWorkspaceService::Definition(TDeverirHandle object)
{
  const std::lock_guard lock(FChartsLock);
  if (const auto it = FDefinitions.find(object); it != FDefinitions.end())
    return it->second;
  const auto presented = FPresentationDashboards.find(object);
  if (presented == FPresentationDashboards.end())
    return std::nullopt;
  // The presenting dashboard's one page, which its chart fills.
  TDashboardItem item;
  item.Kind = TDashboardItemKind::Chart;
  item.Width = DefaultDashboardPageSize.width();
  item.Height = DefaultDashboardPageSize.height();
  item.Chart = ReadText(presented->second, ChartProp::Name);
  TDashboardPage page;
  page.Width = item.Width;
  page.Height = item.Height;
  page.Items.push_back(item);
  TDashboard dashboard;
  dashboard.Name = item.Chart;
  dashboard.Pages.push_back(page);
  return dashboard;
}

// Turns the text typed for a parameter into a value of its type, or gives nothing if the text is
// not acceptable. A number may have spaces around it: " 12.5 " becomes 12.5, while "abc" is
// refused.
std::optional<QVariant> AllowedParameterValue(const TParameter& parameter, const QString& text)
{
  const TChartsFieldType type = parameter.DataType;
  QVariant value = text;
  if (IsNumberType(type)) {
    bool isNumber = false;
    value = text.trimmed().toDouble(&isNumber);
    if (!isNumber)
      return std::nullopt;
  }
  if (!ParameterValueFault(value, type).isEmpty())
    return std::nullopt;
  // Numbers and other ordered types are compared by their order key, so two ways of writing one
  // value match; texts have to match the list exactly. Bounds are inclusive: with 0 and 100, 100
  // passes and 100.5 does not. A missing bound is not checked, and a range does not restrict
  // texts.
  const bool ordered = type != TChartsFieldType::String;
  const double key = ParameterOrderKey(value, type);
  if (parameter.AllowedValueType == TAllowedValueType::List &&
      std::none_of(parameter.AllowedValues.begin(), parameter.AllowedValues.end(), [&](const QVariant& allowed) {
        return ordered ? ParameterOrderKey(allowed, type) == key : allowed.toString() == text;
      }))
    return std::nullopt;
  if (parameter.AllowedValueType == TAllowedValueType::Range && ordered &&
      ((parameter.Minimum.isValid() && key < ParameterOrderKey(parameter.Minimum, type)) ||
       (parameter.Maximum.isValid() && key > ParameterOrderKey(parameter.Maximum, type))))
    return std::nullopt;
  return value;
}

namespace {

bool UsesParameter(const TChart& chart, const QString& name)
{
  const auto names = [&](const TWorkspaceChartFilter& filter) { return filter.Parameter == name; };
  return std::any_of(chart.Filters.begin(), chart.Filters.end(), names) ||
         std::any_of(chart.HavingFilters.begin(), chart.HavingFilters.end(), names);
}

} // namespace

// Sets a parameter's current value and reads again the charts whose filters name it. The
// definition gets the converted value that queries bind, the object the text as it was typed. No
// undo step is recorded. False means no such parameter, or a value it does not allow.
bool TChartsWorkspaceService::SetParameterValue(TDeverirHandle parameter, const QString& value)
{
  TObjectList dependents;
  {
    const std::lock_guard lock(FChartsLock);
    const auto it = FDefinitions.find(parameter);
    TParameter* definition = it == FDefinitions.end() ? nullptr : std::get_if<TParameter>(&it->second);
    const auto allowed = definition ? AllowedParameterValue(*definition, value) : std::nullopt;
    if (!allowed)
      return false;
    definition->CurrentValue = *allowed;
    for (const auto& [object, each] : FDefinitions)
      if (const TChart* chart = std::get_if<TChart>(&each); chart && UsesParameter(*chart, definition->Name))
        dependents.push_back(object);
  }
  WriteValue(parameter, ParameterProp::CurrentValue, value);
  WriteValue(parameter, ParameterProp::DisplayCurrentValue, value);
  // Comes after the definition was changed and the lock released, because ChartDataRequest takes
  // the parameter's value from the definition and locks for it.
  for (const TDeverirHandle chart : dependents)
    OpenChartDesign(chart);
  return true;
}

// Returns an empty text on success and otherwise the reason to show; added is 0 unless the
// parameter was made. The checks that need no workspace come before the lock. An empty value is
// not checked and leaves the parameter's current value as it was passed in.
QString TChartsWorkspaceService::AddParameter(TParameter parameter, const QString& value, TDeverirHandle& added)
{
  added = 0;
  parameter.Name = parameter.Name.trimmed();
  if (parameter.Name.isEmpty())
    return LocaliseText(u"Give the parameter a name."_s);
  // A control character would vanish on screen and let two names that show alike stand apart.
  if (std::any_of(parameter.Name.begin(), parameter.Name.end(),
                  [](QChar c) { return c.category() == QChar::Other_Control; }))
    return LocaliseText(u"The name \"%1\" holds a control character."_s).arg(parameter.Name);
  if (!value.isEmpty()) {
    const std::optional<QVariant> allowed = AllowedParameterValue(parameter, value);
    if (!allowed)
      return LocaliseText(u"The current value \"%1\" is not a value of the parameter's data type."_s).arg(value);
    parameter.CurrentValue = *allowed;
  }
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // Checked under the same lock that covers the addition, so that two threads cannot both find
    // the name free.
    if (!IsNameAvailable(ChartsProp::Parameters, parameter.Name))
      return LocaliseText(u"A parameter named \"%1\" exists already."_s).arg(parameter.Name);
    added = AddTop(parameter, posts);
  }
  if (!added)
    return LocaliseText(u"The parameter could not be added."_s);
  PostAll(posts);
  return {};
}

std::shared_ptr<TChartsWorkspaceService> FindChartsWorkspaceService(TDeverirHandle service)
{
  return std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(service));
}

// Finds the service only for the context it belongs to. A context without an object, or a service
// that lives in another one, gives null, so a mixed-up pair of handles does not reach a foreign
// workspace.
std::shared_ptr<TChartsWorkspaceService> FindChartsWorkspaceService(TDeverirHandle context, TDeverirHandle service)
{
  if (!ContextObject(context))
    return nullptr;
  auto found = FindChartsWorkspaceService(service);
  return found && found->Context() == context ? found : nullptr;
}

} // namespace Engine
